// The Sitebox window: one Sitebox shown with its word, its modified
// indicator and its list of home pages in a header under the toolbar, the
// graph of its pages below, and a status line; its opening, layout, keys,
// menu states and the commands on the page selected in the graph.
#pragma once
#include "kit/event.h"
#include "kit/types.h"
#include "sitebox/sitebox.h"

struct Doc;

// The window's definition and its controls.
constexpr long SITEBOX_WIN_RES = 102;
constexpr long SITEBOX_CTL_WORD = 1;        // hidden: its title is drawn in the header
constexpr long SITEBOX_CTL_TOOLBAR = 3;
constexpr long SITEBOX_CTL_HOME_LABEL = 4;  // "Home Page:"
// Toolbar buttons.
constexpr long SITEBOX_BUTTON_NEW_SITEBOX = 1;
constexpr long SITEBOX_BUTTON_NEW_PAGE = 2;
constexpr long SITEBOX_BUTTON_OPEN = 3;
constexpr long SITEBOX_BUTTON_IMPORT = 4;
constexpr long SITEBOX_BUTTON_SAVE_AS = 5;
constexpr long SITEBOX_BUTTON_STOP = 22;
// Header geometry: the list's row, the least top of the graph, the status
// line's height.
constexpr int SITEBOX_HEADER_ROW = 52;
constexpr int SITEBOX_HEADER_BOTTOM = 88;
constexpr int SITEBOX_STATUS_HEIGHT = 28;
// Pictures of the indicator: the plain Sitebox and one with unsaved changes.
constexpr long SITEBOX_PICTURE = 1200;
constexpr long SITEBOX_PICTURE_MODIFIED = 1210;

// The window record a kit window carries, or null.
SiteboxWin* SiteboxWinRecord(WINDOW win);

// Raises the Sitebox's window when it has one and answers it; otherwise
// makes one from definition 102 under the task window, placed at near's
// corner when near is given, else at the next cascade place.  Null after
// "Can't open window".
WINDOW SiteboxOpenWindow(Sitebox* box, WINDOW near);
// The page window's Sitebox button: the Doc's Sitebox, loaded when only its
// URL is known ("Cannot open Sitebox" when there is none), in its window
// with the Doc's page shown.
void SiteboxOpenForDoc(Doc* doc);

// Events of the window.
// After the handler made the toolbar: the window is listed and laid out,
// its graph and status line made, its title, menus and list set.
void SiteboxWinCreate(WINDOW win);
// The window goes: off the list, and its record with it when the Sitebox
// still holds it.
void SiteboxWinDestroyed(WINDOW win);
// Gained (also before each menu command): the record becomes the current
// one, another window's tools are hidden, the menus follow its selection.
void SiteboxWinFocus(WINDOW win, int gained);
// The list's right end follows the window; a window made too small for its
// graph grows back; else the graph and the status line follow.
void SiteboxWinSize(WINDOW win);
// The header when the update reaches it: the word and the indicator.
void SiteboxWinDrawIndicator(WINDOW win, const RCT* update);
// The close box and Close: closes the Sitebox, which may ask to save it.
void SiteboxWinClose(SiteboxWin* record);
// A key of the window, its graph or its toolbar buttons.
void SiteboxWinKey(WINDOW win, EVENT* ev);
// The user picked a page of the list: it becomes the home page.
void SiteboxWinPickHome(WINDOW win);
// A toolbar button's action (the button set back first).
void SiteboxWinToolButton(WINDOW win, long button);

// The graph's rectangle in the window's client area: under the header (at
// least 88 down), clear of the scroll bars and of the status line.  The
// rectangle given holds the client area and receives the graph's.
void SiteboxWinGraphRect(WINDOW win, RCT* rect);
// "Sitebox: " and the base, or "...", and at most its last 150 characters
// of the base's last component when the base is longer than 150.
void SiteboxWinSetTitle(SiteboxWin* record);
// The list of home page candidates again: the first page, then every other
// page inside the base that is an HTML page, by title or else name.
void SiteboxWinFillPageList(WINDOW win);
// Copy and Clear need a selected page, Cut one that has a name of the
// user's; Paste and Paste URL a copied link on the clipboard.
void SiteboxWinUpdateMenus(SiteboxWin* record);
// The text (null: none) in the status line, 199 characters at most; the
// record keeps it.
void SiteboxWinStatus(SiteboxWin* record, const char* text);
// "Document manifest has been corrupted" for a Sitebox whose manifest could
// not be read whole, else an empty line.
void SiteboxWinStatusCorrupt(SiteboxWin* record);

// The toolbar's hooks: a mouse move over the bar between buttons shows the
// corrupted note or nothing; its buttons take keys to SiteboxWinKey, track a
// press (acting only when released inside) and show their hover texts.
void SiteboxWinHookToolbar(WINDOW win);
long SiteboxToolbarAreaHook(WINDOW toolbar, EVENT* ev);
long SiteboxToolbarHook(WINDOW button, EVENT* ev);
// The hover text of a toolbar button, by its title ("#700" ... "#740",
// "#540"); "" for another.
const char* SiteboxToolName(const char* title);

// Commands on the selected page.
// Copy URL: without a selection the base, with the Sitebox's title; an
// untitled page's note 595; an external page its name; any other the base
// joined with its name.
void SiteboxWinCopyURL(WINDOW win);
// Copy: Copy URL of the selected page; a beep without one.
void SiteboxWinCopy(WINDOW win);
// Cut: Copy, then Clear without asking (its content saved for Paste first).
void SiteboxWinCut(WINDOW win);
// Clear: a new page's Doc closed and its page removed; a saved page's file
// deleted after the question (its page goes when the delete is done).  A
// beep without a selected page or for an external one.
void SiteboxWinDelete(WINDOW win);
// Paste: a copied link imported into the Sitebox, or a cut page's content
// written into its folder under the page's name.  A beep without either.
void SiteboxWinPaste(WINDOW win);
// Set Stationery: the selected member page becomes the stationery, none
// without a selection; an error for a page outside the Sitebox.
void SiteboxWinSetStationery(WINDOW win);
