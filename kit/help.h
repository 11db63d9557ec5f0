// Help.  Help requests reach the program's help hook (attribute
// ATTR_HELP_HOOK) before any window: E_HELP, which the help key (F1) gives
// the window or dialog that has the focus (for a control: its window, with
// the control as the object; in an open menu: the menu's window, with the
// item's tag), and E_COMMAND with a tag of the help menu, M_HELP_FIRST to
// M_HELP_LAST.  The hook answers 0 when it handled the event, which then goes
// no further, or 1 to pass it on to the window's handler.
//
// The kit's own help files are HTML pages shown in a viewer window; a topic
// is the anchor named by its number in decimal (<a name="1234">), and topic
// 0 is the top of the page.
#pragma once
#include <string>

#include "kit/event.h"
#include "kit/types.h"

using XVT_HELP_INFO = struct KitHelpFileTag*;  // a handle, never reused
using XVT_HELP_HOOK = long (*)(XVT_HELP_INFO info, WINDOW win, EVENT* ev);

constexpr long M_HELP_FIRST = 32450;
constexpr long M_HELP_LAST = 32462;

// Opens the help file the file record names: its name as it is, else with
// ".html" or ".htm" added; null when none of them can be read.
XVT_HELP_INFO xvt_help_open_helpfile(const FILE_SPEC* spec, unsigned long flags);
// Closes it (and its viewer).
void xvt_help_close_helpfile(XVT_HELP_INFO info);
// Shows the topic of a help request in the viewer: for E_HELP the topic of
// its object (or of the nearest window above it that has one), else of its
// menu item, else the top of the page; for a help menu command the top of the
// page.  FALSE for any other event or a closed file.
BOOLEAN xvt_help_process_event(XVT_HELP_INFO info, WINDOW win, EVENT* ev);
// Binds a topic to a window or control, or to a menu item of a window.
void xvt_help_set_win_assoc(XVT_HELP_INFO info, WINDOW win, long topic, unsigned long flags);
void xvt_help_set_menu_assoc(XVT_HELP_INFO info, WINDOW win, long tag, long topic, unsigned long flags);

// Inside the kit and for its test driver.
// Delivers a help request or command to win: to the help hook first.
void KitHelpDeliver(WINDOW win, EVENT& ev);
// The window is going: its bindings go too.
void KitHelpForget(WINDOW win);
// Every help call as it is made.
struct KitHelpCall {
    std::string call;  // "open", "close", "win_assoc", "menu_assoc", "show"
    WINDOW win;
    long tag;
    long topic;
    std::string file;  // open: the file opened, "" when none could be
};
using KitHelpObserver = void (*)(const KitHelpCall& call);
KitHelpObserver KitSetHelpObserver(KitHelpObserver observer);
// The viewer: whether it shows, its page and anchor, and how far down it is
// scrolled.  False when no viewer exists.
struct KitHelpView {
    bool shown;
    std::string file;
    std::string anchor;
    int scrolled;
    std::string text;  // the page as plain text
};
bool KitHelpViewerState(KitHelpView* view);
