// HTML help: the help pages, shown in page windows, chosen by the window,
// control or menu item a help request comes from, by the Help buttons of
// dialogs and windows and by the Help menus.  A page comes from the "help"
// folder of the home when it is there, else from the web help base.
#pragma once
#include <string>
#include <vector>

#include "kit/event.h"
#include "kit/help.h"
#include "kit/types.h"

// Where help pages missing from the home come from: $PELICARTE_HELP_URL when
// set, else this (a name that never resolves).  It ends with '/'.
constexpr const char* HELP_WEB_BASE = "http://help.pelicarte.invalid/Pelicarte/";
// Every context topic lies in this subfolder of the help.
constexpr const char* HELP_CONTEXT_FOLDER = "Refer";
constexpr const char* HELP_DEFAULT_TOPIC = "Refer.htm";

// The web help base in force, ending with '/'.
std::string HelpWebBase();
// Opens the help page (under the subfolder of the home's "help" when one is
// given) in a page window.  A page may name an anchor ("PageMenu.htm#Insert"):
// the local file is looked for without it and opens at it.  A page the home
// lacks is opened from the web help base, under the subfolder.
void HelpShowPage(const char* subdirectory, const char* page);
// The kit's help hook while the program runs: a help request (E_HELP) opens
// the topic of its object (HelpTopicForWindow), else of its menu item
// (HelpTopicForMenu), else Refer.htm, in the Refer folder, and ends there
// (0); every other event, the Help menu's commands too, goes on to its window
// (1).
long HelpContextHook(XVT_HELP_INFO info, WINDOW win, EVENT* ev);
// A Help button of a dialog or window: the window's topic, else Refer.htm.
void HelpShowWindowTopic(WINDOW win);
// The topic page of the top-level window above win (the last before the task
// or screen window), found by its event handler; for the page window the
// toolbar and its buttons 1 to 16 have a page of their own.  Null when the
// window has none.  A modal dialog is closed first, since the help page
// cannot be used beside it: for "Edit Style" and "New Style" also the
// "Styles Sheet" dialog their application data names.
const char* HelpTopicForWindow(WINDOW win, WINDOW obj);
// The topic page of the window's menu command; null when it has none.
const char* HelpTopicForMenu(WINDOW win, long command);
// Every page the two tables name, each with its anchor when it has one, and
// the default topic: the context help pages that must exist.
std::vector<std::string> HelpTopicPages();
