// The program's window definitions: the page window (101) and the About
// window (310).
#pragma once

void ResRegisterWindows();
