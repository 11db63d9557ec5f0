// The events of a page's drawing child: clicks and their counts, dragging
// the selection, keys and the command key table, pointer shapes, focus
// bookkeeping; the page-state icon's mouse handling and the frame's keys.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

struct PageView;

// The multi-click window and the distance below which clicks count together.
constexpr int PAGE_CLICK_MS = 300;
constexpr int PAGE_CLICK_SLOP = 6;
// Document x below which a click selects lines.
constexpr int PAGE_LINE_MARGIN = 14;

long PageWinViewEventHandler(WINDOW win, EVENT* ev);
// The key chain: cursor keys, command keys, typing; a beep when none takes it.
void PageWinHandleKey(PageView* view, EVENT* ev);
int PageWinCommandKey(PageView* view, EVENT* ev);
void PageWinUpdateCursor(PageView* view);
void PageWinUpdateFrameCursor(PageView* view);
// Lays the view out again at its client width; preserve keeps the caret's
// and the selection's geometry.
void PageWinRelayout(PageView* view, bool preserve);
void PageWinFocusChanged(PageView* view);
void PageWinCheckFocus(PageView* view);
void PageWinSyncFocus(WINDOW win);
// Element (1106) and Format (1015), or short 1368 and 1383.
void PageWinEnableEditMenus(WINDOW win, bool on);
void PageWinIconMouseDown(WINDOW win, EVENT* ev);
void PageWinIconDoubleClick(WINDOW win, EVENT* ev);
void PageWinIconMouseMove(WINDOW win, EVENT* ev);
void PageWinIconMouseUp(WINDOW win, EVENT* ev);
// The frame's keys: Enter and Tab in the location and title fields.
void PageWinFrameKey(WINDOW win, EVENT* ev);
// Loads the location field's text into the window's view.
void PageWinGoFieldURL(WINDOW win);
