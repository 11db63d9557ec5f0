// The program's window and dialog definitions: the page window (101), the
// Hot List window (250), the HTML source window (131), the About window
// (310), and the dialogs: Global History (117), HTML Error (118) and the
// style sheet dialogs (120, 307, 309).
#pragma once

void ResRegisterWindows();
