// The window registry: the lists of open page and Sitebox windows, what must
// reach all of them, and the window work of the tick.
#pragma once
#include <cstdint>

#include "kit/types.h"

struct Doc;
struct PageView;
struct PageWinTools;
struct StyleSheet;

// The two lists, in the order of registration; a window stays in its list
// from its create event to its destroy event.
//
// Appends the page window and readies it: the program's text colour taken
// from the first window, the "system" font and the editable hook.  Its view
// is its application data; the page window makes its children once it is
// listed.
void WinRegisterPageWin(WINDOW win);
// Appends the Sitebox window (its SiteboxWin is its application data).
void WinRegisterSiteboxWin(WINDOW win);
// Takes the page window out: the caret leaves it, its tool dialogs and its
// whole history of views are freed, and pictures no window shows any more
// may be trimmed.  Its application data is cleared.
void WinUnregisterPageWin(WINDOW win);
void WinUnregisterSiteboxWin(WINDOW win);

// Once for the program, from the first window registered: the text colour
// of the window's drawing tools, unless it is the page background colour;
// then black on a light background and white on a dark one (any of red,
// green or blue 128 or more is light).
void WinInitColors(WINDOW win);
// The window's font family becomes "system".
void WinSetSystemFont(WINDOW win);
void WinSetPageWinTitle(WINDOW win, const char* title);
void WinSetSiteboxWinTitle(WINDOW win, const char* title);

// Queries.
// True when the window is in either list.
bool WinIsRegistered(WINDOW win);
// The page and Sitebox windows open together.
int WinCount();
// The page windows in order, with their count; the array is the registry's
// and changes with the next registration or removal: a loop that may close
// windows walks a copy.
WINDOW* WinGetPageWins(int* count);
// The first page window, else the first Sitebox window, else null.
WINDOW WinFirstWindow();
// The Sitebox window when exactly one is open, else null.
WINDOW WinOnlySiteboxWin();
// The window record (PageView or SiteboxWin) under the screen point: the one
// given when its drawing window holds the point, else the first page window
// whose drawing window does, else the first Sitebox window whose graph does;
// null when none.
void* WinFindAtPoint(void* record, PNT screenPoint);
// Shows and raises page window n (from 0); beeps when there is none.
void WinRaisePageWin(int n);

// Operations over all windows.
// Aborts the loads of every page window's views (its whole history) and of
// every Sitebox window, sparing copies to files.
void WinStopAllLoads();
// The first step of the shutdown: stops every load, closes the page windows
// in order (each may ask to save) and then every Sitebox.  0 when the user
// kept something open: the shutdown is abandoned.
int WinCloseAll();
// Destroys the windows still registered: every page window, then every
// Sitebox window, the first each time, the kit's pending events dispatched
// after each.
void WinDestroyAll();
// After the Doc changed: every other page window showing it lays it out and
// paints it again, and every page window repaints the visible links to it.
void WinRefreshDocViews(Doc* doc, WINDOW spared);
// The links to the Doc in every page window take their new colour.
void WinRefreshLinksTo(Doc* doc);
// The sheet is going: every view using it (history entries too) switches to
// the default sheet; a shown one is laid out again and repainted.
void WinReplaceStyleSheet(StyleSheet* sheet);
// Refills the recent-link lists of the open Link dialogs, or else of the
// open image map editors.
void WinRefreshLinkLists();
// Releases the pointer trap of the first page window that holds one (one
// trap per call), so that a message box or a dialog can take the mouse.
void WinReleasePointer();
// Every page window's drawing window paints what is pending now.
void WinUpdateAllViews();
// Every window between short menus (non-zero) and full ones: page windows
// get menu bar 1291 or 1012, their menus refreshed from scratch and the
// Sitebox button hidden under short menus; Sitebox windows 1313 or 1031;
// the task window 1239 or 1000.  A bar that cannot be loaded leaves its
// windows as they are.
void WinSwitchMenuSet(bool shortMenus);

// The tool dialogs of a page window, held in its PageWinTools.
// Shows or hides the window's tools (the field palette only when it belongs
// to the shown set; the link suggestions, the image map editor and the
// source window stay as they are) and answers the show flag it kept.
int WinShowPageTools(PageWinTools* tools, bool show);
// The first page window whose tools are shown hides them.
void WinHideActiveTools();
// Shows the tools of the view's window.
void WinShowViewTools(PageView* view);
// The window shows another view: the open tools follow it; the Check Link
// dialog, the HTML error dialog and the source window, which belong to the
// page they were made for, are closed.  An open link suggestions dialog is
// an internal error and stays.
void WinRetargetPageTools(PageWinTools* tools, PageView* view);
// Destroys every open tool dialog and frees the record.
void WinDestroyPageTools(PageWinTools* tools);
// Show HTML... and HTML Errors... of a page window: its source window
// (131) or its HTML error dialog (118), made on the view it shows unless
// it has one, raised.  "Can't open window" or "Can't open dialog" when the
// kit cannot make it.
void WinShowSourceWindow(WINDOW win);
void WinShowHtmlErrors(WINDOW win);

// The Hot List window's list: the text inserted at the index and selected;
// the line at the index removed and the line now there selected (the one
// before when it was the last).  Nothing while the window is closed.
void WinHotlistAddLine(int index, const char* text);
void WinHotlistRemoveLine(int index);

// Drops the decoded pictures that no page window shows once they have aged
// enough (age times width times height above 1000, each pass unshown adding
// 1 to the age); 1 when memory was freed.
int WinTrimImageMemory();

// The tick's steps, outside a pass over the task tree.
// Closes the page windows and runs the Sitebox closes and saves asked for
// during a pass.
void WinRunDeferredCloses();
// Each window's request status in its status line with a step of its busy
// animation; the menus and palettes of a page window whose selection changed.
void WinTickWindows();
// Advances the busy animation of a page view or Sitebox window record:
// frames 1 to 13 in turn, drawn at the toolbar's right end when it is wide
// enough, else over the Stop button.  Nothing for another record or a
// negative counter.
void WinStepThrobber(void* record);
// Reloads, bypassing the cache, the pages whose timed reload is due, and
// counts the next period from now.  A page with changes of its own waits
// (modified, locked or its title being edited): the reload would throw them
// away.
void WinReloadDueDocs();
// Does nothing: the place where another system does its idle work.
inline void WinIdleHook() {}

// The registry's life: made at start-up with the busy animation's pictures,
// freed at exit once every window is gone.
void WinInitRegistry();
void WinFreeRegistry();
// The 14 pictures of the busy animation: slot 0 the still picture 540, 1 to
// 13 the frames 1000, 1010 ... 1120.  A missing picture leaves its slot
// empty.
void WinLoadThrobber();
void WinFreeThrobber();
// The picture in a slot, or null (for tests).
IMAGE WinThrobberImage(int slot);

