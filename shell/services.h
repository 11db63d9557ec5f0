// What the application shell serves the other upper folders: the home
// directory, the allocation hooks and purge, the page background colour,
// the text colour, the preferences, the window registry, the message boxes
// and the platform layer.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

#include "kit/dm.h"
#include "kit/event.h"
#include "kit/types.h"
#include "shell/alloc.h"
#include "shell/app.h"
#include "shell/prefs.h"
#include "shell/winreg.h"

// The page text colour (kit colour, no name tag).  Black for now: nothing
// takes it from the first window's drawing tools yet.
inline COLOR SysTextColor = 0x000000;

// An error box with the formatted text.  For now it formats the whole text
// and shows it in the kit's error box.
inline void MsgErrorf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline void MsgErrorf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, again);
    va_end(again);
    xvt_dm_post_error("%s", text.c_str());
}

// The platform layer: what the program asks of the system past the kit.
//
// Whether the display shows no colour.  0 for now: nothing reads the display
// kind at start-up yet.
inline int MonoDisplay = 0;
// Set by PlatEnableTrace; MsgTrace writes only while it is.
extern int TraceEnabled;
struct PageView;
// The selection callbacks a page view hands PlatOwnSelection; no system
// selection exists here, so they are never called.
using PlatSelectionLoseFn = void (*)(PageView* view);
using PlatSelectionTextFn = char* (*)(PageView* view);

// The 3-D control library: there is none on this system, so loading finds
// nothing and unloading has nothing to free.
void PlatLoadCtl3d();
void PlatUnloadCtl3d();
// Refuses a new page or Sitebox window when the system runs short of
// resources or more than 20 are open, after telling the user why: 1; else 0.
int PlatTooManyWindows();
// While the home's corvanel.ini says "aux" in its section "debug" (read on
// the first call only), formats the text to the debug output.  Answers the
// switch.
int PlatDebugLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Reads the switch again on the next call (for tests).
void PlatDebugLogReset();
void PlatEnableTrace();
// Shows the window, brings it to the front and gives it the keyboard focus.
void PlatShowWindow(WINDOW win);
void PlatFocus(WINDOW obj);
void PlatFocusControl(WINDOW win, long id);
// True when the window under the screen point is win or lies inside it.
int PlatPointInWindow(WINDOW win, PNT screenPoint);
// Paints what is pending, moves the window's contents by dx and dy, and
// paints the uncovered part at once.
void PlatScrollWindow(WINDOW win, int dx, int dy);
// Whether the clipboard holds the format (name: a private format's).
int PlatClipboardHasFormat(int format, const char* name);
// Starts the command line as a program (plat/spawn.h: never through a
// shell); true when it started.
int PlatRunProgram(const char* commandLine);
// The pointer over the window: 2 the wait cursor, 3 the pointing hand, 4 and
// 5 the program's cursors 1400 and 1401, any other the arrow.
void PlatSetCursor(WINDOW win, int kind);
// The title of a window or the text of a control, cut to size - 1 bytes.
void PlatGetText(WINDOW obj, char* buffer, int size);
void PlatSetText(WINDOW obj, const char* text);
// A middle grey image of the size that the window can show: two-colour on a
// display without colour, 24-bit on a direct-colour one, else 8-bit with
// the window's palette.  Null when it cannot be made.
IMAGE PlatCreateWindowImage(WINDOW win, int width, int height);

// Hooks for what another system would do at these moments; nothing here.
void PlatViewDetached(WINDOW win);
void PlatWindowEditable(WINDOW win);
void PlatWindowReadOnly(WINDOW win);
void PlatSiteboxWinCreated(WINDOW win);
void PlatSetIconTitle(WINDOW win, const char* title);
void PlatPageControlCreated(WINDOW ctl);
void PlatViewKeyHandled(WINDOW win);
void PlatWindowBusy(WINDOW win);
void PlatWindowIdle(WINDOW obj);
void PlatClearFieldSelection(WINDOW ctl);
void PlatSelectionChanged(WINDOW obj);
void PlatRefreshButton(WINDOW ctl);
// Claims the system selection for the view: answers 1.
int PlatOwnSelection(WINDOW win, PageView* view, PlatSelectionLoseFn lose, PlatSelectionTextFn text);
// The text of a multi-character input (key code 500): none here, null.
const char* PlatGetInputString(WINDOW win);
