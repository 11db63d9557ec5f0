// Help: the help pages of the home directory, opened by the help key, the
// Help menus and the command line.  So far the least forms.
#pragma once
#include "kit/event.h"
#include "kit/help.h"
#include "kit/types.h"

// Opens the help page (under the subdirectory of the home's "help" when
// one is given) in a page window.  For now only the local page is opened,
// as a document of its path: there is no web help base yet.
void HelpShowPage(const char* subdirectory, const char* page);
// The kit's help hook while the program runs: a help request (E_HELP)
// opens the reference page "Refer/Refer.htm" and ends there (0); every
// other event, the Help menu's commands too, goes on to its window (1).
// For now every request opens that page: the topics of windows and menu
// items come with the help tables.
long HelpContextHook(XVT_HELP_INFO info, WINDOW win, EVENT* ev);
// The native help's hook, installed when the task window is made, and the
// help file closed when it goes.  For now neither has anything to do: no
// native help file is opened.
inline void HelpInstallKitHook() {}
inline void HelpCloseFile() {}
