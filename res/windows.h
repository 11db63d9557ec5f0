// The program's window and dialog definitions: the page window (101), the
// HTML source window (131), the About window (310), the HTML error dialog
// (118) and the style sheet dialogs (120, 307, 309).
#pragma once

void ResRegisterWindows();
