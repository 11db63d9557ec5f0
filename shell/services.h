// What the application shell serves the other upper folders: the home
// directory and the library's and page view's services, the program's
// start-up state and its quit, the waits on requests with the watchers of
// the request queue, the preferences and the server list, the window
// registry, the page window with its history, status and commands, the hot
// list, the global history, help, the command notes, the message boxes and
// the platform layer.
#pragma once
#include "kit/app.h"
#include "kit/event.h"
#include "kit/screen.h"
#include "kit/types.h"
#include "kit/vobj.h"
#include "shell/app.h"
#include "shell/cmdnote.h"
#include "shell/cmdopen.h"
#include "shell/help.h"
#include "shell/helpfile.h"
#include "shell/history.h"
#include "shell/hotlist.h"
#include "shell/pageevents.h"
#include "shell/pageformat.h"
#include "shell/pageguard.h"
#include "shell/pageunlink.h"
#include "shell/pagelinks.h"
#include "shell/pagehistory.h"
#include "shell/pagestatus.h"
#include "shell/pagewin.h"
#include "shell/quit.h"
#include "shell/requestwait.h"
#include "shell/requestwatch.h"
#include "shell/startup.h"
#include "shell/tick.h"
#include "shell/winreg.h"

// The preferences file and its settings, and the server list.
#include "shell/prefs.h"
#include "shell/serverlist.h"
#include "shell/winhandlers.h"
#include "shell/winplace.h"

// The page text colour (kit colour, no name tag): black until the first
// window registered gives it (WinInitColors).
inline COLOR SysTextColor = 0x000000;

// Set to 1 by the page window while it reloads a page and its views: no
// image fetch starts while it is.
inline int ImageFetchSuspended = 0;

// Message boxes.  Texts are formatted whole, by the printf rules; a format
// named by id is the string table's text of that id ("" when it has none).
// Every box but MsgErrorf's first releases a pointer trap a page window
// holds, which would otherwise keep the mouse from the box.
//
// A note, an error and a warning box from a string-table format.
void MsgNote(long formatId, ...);
void MsgError(long formatId, ...);
void MsgWarning(long formatId, ...);
// An error box with the formatted text.
void MsgErrorf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A line of the debug trace, while tracing is on (PlatEnableTrace).
void MsgTrace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The question box, built in memory: the title ("Pelicarte" when null), the
// buttons (an array ended by a null entry; a null first entry starts them
// with the second, numbering still counting it), the text (at most five
// lines) and, when entry is not null, a one-line field showing entry that
// takes the user's text back (at most size - 1 bytes and a NUL).  Answers
// the chosen button's number: its index in the array plus 1; 0 when the box
// was closed without a choice, or not shown since the session is ending.
int MsgBox(const char* title, const char* const* buttons, const char* text, char* entry, int size);
// A question box with up to five buttons (null for an absent one).
int MsgAsk(const char* title, const char* button1, const char* button2, const char* button3,
           const char* button4, const char* button5, const char* fmt, ...)
    __attribute__((format(printf, 7, 8)));
// The same from string-table texts: title (0 for the default), buttons (0 for
// an absent one) and format by id.
int MsgAskIds(long titleId, long button1, long button2, long button3, long button4, long button5,
              long formatId, ...);
// Asks for a line of text under OK and Cancel: OK answers the buffer with the
// text typed, Cancel empties it and answers null.
char* MsgPrompt(const char* title, const char* prompt, char* buffer, int size);
// The question box's handler; its application data is a MsgBoxResult*.
struct MsgBoxResult {
    long id;       // the button chosen, 0 until then
    char* entry;   // the entry's buffer, or null
    int size;
};
long MsgBoxEventHandler(WINDOW win, EVENT* ev);
// The id of the question box's definition, and of its entry field.
constexpr long MSG_BOX_DIALOG = 32100;
constexpr long MSG_BOX_ENTRY = 100;

// The platform layer: what the program asks of the system past the kit.
//
// Whether the display shows no colour: read at start-up from the kit's
// display kind; 0 until then.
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
// The kinds of pointer PlatSetCursor shows; any other kind is the arrow.
enum PlatCursorKind : int {
    PLAT_CURSOR_ARROW = 0,
    PLAT_CURSOR_WAIT = 2,
    PLAT_CURSOR_HAND = 3,
    PLAT_CURSOR_LINK_HELD = 4,      // the program's cursor CURSOR_RES_LINK_HELD
    PLAT_CURSOR_LINK_FOLLOWED = 5,  // and CURSOR_RES_LINK_FOLLOWED
};
// The pointer over the window, of a PlatCursorKind.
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

struct Doc;

// The record (PageView or SiteboxWin) of the page or Sitebox window activated
// last; commands without a window of their own act on it.  Null when none,
// and again once that record is freed.
inline void* CurrentWinRecord = nullptr;
