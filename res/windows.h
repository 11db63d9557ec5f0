// The program's window and dialog definitions: the page window (101), the
// Hot List window (250), the About window (310), and the dialogs: Global
// History (117) and the style sheet dialogs (120, 307, 309).
#pragma once

void ResRegisterWindows();
