// Menu command dispatch: the command ids of the task, page, Sitebox and
// source windows' menu bars (full and short) and of the accelerators turned
// into the calls that carry them out.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

// Each takes the window's command event.  The page, Sitebox and source
// dispatchers pass an id they do not know on to the task window, whose
// dispatcher ignores the ids it does not know.  A command whose work is not
// built gives the note of CmdNoteUnavailable, named as its item reads in the
// window's menu bar.
void CmdDispatchTaskMenu(WINDOW win, EVENT* ev);
void CmdDispatchPageMenu(WINDOW win, EVENT* ev);
void CmdDispatchSiteboxMenu(WINDOW win, EVENT* ev);
void CmdDispatchSourceMenu(WINDOW win, EVENT* ev);

// The About window (310, under the task window); the kit's error "Can't
// open window" when it cannot be made.
void CmdOpenAbout();

// The anchors (4000 + n) and the page windows (5000 + n) of a page window's
// command ids.
constexpr long CMD_FIRST_MARKER = 4000;
constexpr long CMD_LAST_MARKER = 4100;
constexpr long CMD_FIRST_WINDOW = 5000;
constexpr long CMD_LAST_WINDOW = 5100;
