// The program's window and dialog definitions: the page window (101), the
// Sitebox window (102), the Hot List window (250), the HTML source window
// (131), the About window (310), and the dialogs: Global History (117),
// HTML Error (118), the style sheet dialogs (120, 307, 309), General
// Preferences (301) and the list preferences (303).
#pragma once

void ResRegisterWindows();
