// The program's window and dialog definitions: the page window (101), the
// Hot List window (250), the About window (310) and the Global History
// dialog (117).
#pragma once

void ResRegisterWindows();
