// The status line of page and Sitebox windows, the page state texts, the
// busy state behind the Stop button, the toolbar button looks and the
// refresh of the page window's menu items and buttons.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

struct Doc;
struct PageView;

// The kit's greys of the frame and the status line.
constexpr COLOR PAGE_LIGHT_GREY = 0xC0C0C0;
constexpr COLOR PAGE_DARK_GREY = 0x404040;
// Toolbar buttons of the page window.
constexpr long PAGE_BUTTON_PASTE_URL = 18;
constexpr long PAGE_BUTTON_BACK = 20;
constexpr long PAGE_BUTTON_FORWARD = 21;
constexpr long PAGE_BUTTON_STOP = 22;
// The status text's place: left of the text, and its inset on every side.
constexpr int STATUS_TEXT_LEFT = 9;
constexpr int STATUS_INSET = 3;

void PageWinInitStatusLine(WINDOW status);
long PageWinStatusEventHandler(WINDOW status, EVENT* ev);
void PageWinDrawStatusFrame(WINDOW status);
// Draws the text from its first changed character on.
void PageWinDrawStatusText(WINDOW status, const char* text, int firstChanged);
// Changes the shown text with the least drawing; buffer holds
// VIEW_STATUS_TEXT_SIZE bytes.
void PageWinSetStatusLine(WINDOW status, char* buffer, const char* text);
void PageWinSetStatus(PageView* view, const char* text);
// For a registered page or Sitebox window's record; else nothing.
void WinSetStatusText(void* record, const char* text);
void PageWinShowPageState(PageView* view);
// The page state text of the Doc (the string table's), "" for none.
const char* PageWinPageStateText(Doc* doc);
// The Stop button and menu item: busy enables them.
void PageWinSetBusy(void* record, bool busy);
void PageWinStop(WINDOW win);
void PageWinSetToolState(void* record, long button, int state);
void PageWinResetToolButton(WINDOW win, long button);
void PageWinUpdateMenus(PageView* view, bool full);
void PageWinUpdateDocMenus(Doc* doc, bool full);
void PageWinUpdateNavButtons(PageView* view);
void PageWinUpdateDocNavButtons(Doc* doc);
void PageWinSyncReadOnly(PageView* view);
// A solid rectangle, and a one-pixel line, in the colour whatever the
// window's tools; the tools are put back after.
void PageWinFillRect(WINDOW win, const RCT& r, COLOR color);
void PageWinDrawLine(WINDOW win, short x1, short y1, short x2, short y2, COLOR color);
