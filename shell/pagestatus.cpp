/*
 * Keeps the status line, the Stop button, the toolbar looks and the menu items in step with the
 * record a window shows. Callers hand in an untyped record; its tag decides whether it is a page
 * view or a Sitebox window, and anything else is passed over. Status text goes through one
 * comparison with the view's own buffer, which also serves repaints, so buffer and screen must
 * change together. Several switches remember what they last told the window and act on a change
 * alone.
 */
#include "shell/pagestatus.h"

#include <cstring>

#include "document/services.h"
#include "editor/services.h"
#include "kit/clipboard.h"
#include "kit/cursor.h"
#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/menu.h"
#include "kit/picbutton.h"
#include "kit/res.h"
#include "kit/toolbar.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "res/menus.h"
#include "res/strings.h"
#include "shell/pagewin.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The tag is read through the cast pointer, so a record that is not null must point at readable
// memory holding one of the tagged structs.
PageView* ViewRecord(void* record) {
    auto* view = static_cast<PageView*>(record);
    return view && view->tag == PAGEVIEW_TAG ? view : nullptr;
}

SiteboxWin* SiteboxRecord(void* record) {
    auto* win = static_cast<SiteboxWin*>(record);
    return win && win->tag == SITEBOX_WIN_TAG ? win : nullptr;
}

}  // namespace

// Pen and brush get the same colour, so the outline of the rectangle does not stand out from its
// filling.
void PageWinFillRect(WINDOW win, const RCT& r, COLOR color) {
    DRAW_CTOOLS saved;
    xvt_dwin_get_draw_ctools(win, &saved);
    DRAW_CTOOLS tools = saved;
    tools.pen = CPEN{1, PAT_SOLID, P_SOLID, color};
    tools.brush = CBRUSH{PAT_SOLID, color};
    tools.mode = M_COPY;
    xvt_dwin_set_draw_ctools(win, &tools);
    xvt_dwin_draw_rect(win, &r);
    xvt_dwin_set_draw_ctools(win, &saved);
}

void PageWinDrawLine(WINDOW win, short x1, short y1, short x2, short y2, COLOR color) {
    DRAW_CTOOLS saved;
    xvt_dwin_get_draw_ctools(win, &saved);
    DRAW_CTOOLS tools = saved;
    tools.pen = CPEN{1, PAT_SOLID, P_SOLID, color};
    tools.mode = M_COPY;
    xvt_dwin_set_draw_ctools(win, &tools);
    // PNT takes the vertical coordinate first, hence y before x in both points.
    xvt_dwin_draw_set_pos(win, PNT{y1, x1});
    xvt_dwin_draw_line(win, PNT{y2, x2});
    xvt_dwin_set_draw_ctools(win, &saved);
}

namespace {

// The status text of the record the status window shows.
char* StatusBuffer(WINDOW status) {
    // A record without the page view tag gives null; the callers here then draw the frame alone
    // and leave the text out.
    void* record = reinterpret_cast<void*>(xvt_vobj_get_data(status));
    PageView* view = ViewRecord(record);
    return view ? view->statusText : nullptr;
}

}  // namespace

void PageWinInitStatusLine(WINDOW status) {
    xvt_dwin_set_font_family(status, "System");
    COLOR back = MonoDisplay ? COLOR_WHITE : PAGE_LIGHT_GREY;
    xvt_dwin_set_back_color(status, back);
    xvt_dwin_clear(status, PAGE_LIGHT_GREY);
    PageWinDrawStatusFrame(status);
    // The buffer is emptied along with the window, so that the next text is compared with what is
    // really shown and drawn from its first character.
    if (char* buffer = StatusBuffer(status)) buffer[0] = '\0';
}

long PageWinStatusEventHandler(WINDOW status, EVENT* ev) {
    switch (ev->type) {
        case E_SIZE: xvt_dwin_clear(status, PAGE_LIGHT_GREY); break;
        case E_UPDATE:
            PageWinDrawStatusFrame(status);
            if (char* buffer = StatusBuffer(status)) PageWinDrawStatusText(status, buffer, 0);
            break;
        case E_CHAR:
            // Keys typed while the status window has the focus are handled as keys of the page.
            if (PageView* view = ViewRecord(reinterpret_cast<void*>(xvt_vobj_get_data(status))))
                PageWinHandleKey(view, ev);
            break;
        default: break;
    }
    return 0;
}

// A sunken bevel: dark grey along the top and left, white along the bottom
// and right, on the light grey ground.
void PageWinDrawStatusFrame(WINDOW status) {
    RCT r;
    xvt_vobj_get_client_rect(status, &r);
    PageWinFillRect(status, r, PAGE_LIGHT_GREY);
    // The bevel lies one pixel inside the client area: with a width of 100 its sides are at
    // columns 1 and 98. The white lines come last and take the two corners where they start on a
    // dark line.
    short right = short(r.right - 2), bottom = short(r.bottom - 2);
    PageWinDrawLine(status, 1, 1, right, 1, PAGE_DARK_GREY);
    PageWinDrawLine(status, 1, 1, 1, bottom, PAGE_DARK_GREY);
    PageWinDrawLine(status, 1, bottom, right, bottom, COLOR_WHITE);
    PageWinDrawLine(status, right, 1, right, bottom, COLOR_WHITE);
}

void PageWinDrawStatusText(WINDOW status, const char* text, int firstChanged) {
    RCT client;
    xvt_vobj_get_client_rect(status, &client);
    // The clip keeps a long text off the bevel. It is taken away again at the end, since the frame
    // is drawn over the whole client area.
    RCT clip{short(client.top + STATUS_INSET), short(client.left + STATUS_INSET),
             short(client.bottom - STATUS_INSET), short(client.right - STATUS_INSET)};
    xvt_dwin_set_clip(status, &clip);
    int leading = 0, ascent = 0, descent = 0;
    xvt_dwin_get_font_metrics(status, &leading, &ascent, &descent);
    // The changed part starts where the unchanged part ends, so firstChanged must not exceed the
    // length of the text. With 0 the text starts at 9; if the first four characters are 30 pixels
    // wide, the fifth starts at 39.
    int x = STATUS_TEXT_LEFT + (firstChanged > 0 ? xvt_dwin_get_text_width(status, text, firstChanged) : 0);
    // Centres the line of text: with leading 1, ascent 12 and descent 3 it takes 16 pixels, and
    // half of the remaining height goes above it.
    int baseline = (PAGE_STATUS_HEIGHT - ascent - descent - leading) / 2 + ascent;
    const char* tail = text + firstChanged;
    int length = int(std::strlen(tail));
    // Behind the changed part first, so that a shorter text leaves nothing of
    // the longer one.
    PageWinFillRect(status, RCT{clip.top, short(x), clip.bottom, clip.right}, PAGE_LIGHT_GREY);
    if (length) {
        xvt_dwin_set_fore_color(status, COLOR_BLACK);
        xvt_dwin_draw_text(status, x, baseline, tail, length);
    }
    xvt_dwin_set_clip(status, nullptr);
}

void PageWinSetStatusLine(WINDOW status, char* buffer, const char* text) {
    if (!text) text = "";
    int i = 0;
    while (i < VIEW_STATUS_TEXT_SIZE - 1 && buffer[i] == text[i] && text[i]) ++i;
    // Nothing is drawn for an equal text. Reaching the last usable byte also counts as equal,
    // because whatever follows in the new text would be cut off anyway. Going from "Read" to
    // "Ready" stops at 4 and draws just the "y".
    if (i == VIEW_STATUS_TEXT_SIZE - 1 || (buffer[i] == '\0' && text[i] == '\0')) return;
    std::strncpy(buffer, text, VIEW_STATUS_TEXT_SIZE - 1);
    buffer[VIEW_STATUS_TEXT_SIZE - 1] = '\0';
    // Without a window the buffer still takes the text, and a later repaint can show it.
    if (status) PageWinDrawStatusText(status, buffer, i);
}

void PageWinSetStatus(PageView* view, const char* text) {
    if (!view) return;
    PageWinSetStatusLine(view->statusWindow, view->statusText, text);
    // A text set here is no longer a button's name. The toolbar button hook therefore sets this
    // flag after its call, not before.
    view->state &= uint16_t(~VIEW_STATE_TOOL_TEXT);
}

void WinSetStatusText(void* record, const char* text) {
    if (PageView* view = ViewRecord(record)) {
        if (WinIsRegistered(view->window)) PageWinSetStatus(view, text);
    } else if (SiteboxWin* win = SiteboxRecord(record)) {
        if (WinIsRegistered(win->window)) SiteboxWinStatus(win, text);
    }
}

// The result points into one static buffer that the next call overwrites, so it must be used or
// copied at once. The first matching state wins: a locked page that also failed is reported as
// locked.
const char* PageWinPageStateText(Doc* doc) {
    static char text[128];
    long id = 0;
    if (doc->flags & DOC_JUST_CREATED) {
        id = STR_CREATED;
        // Asking uses the flag up: the "created" text appears once, and the next call reports the
        // state that lies beneath it.
        doc->flags &= uint16_t(~DOC_JUST_CREATED);
    } else if (doc->flags & DOC_LOCKED) {
        id = STR_TEMPORARILY_LOCKED;
    } else if ((doc->flags & DOC_FAILED) || (doc->flags2 & DOC2_IMAGE_PAGE)) {
        id = STR_NOT_NORMAL_PAGE;
    } else if (doc->flags & DOC_EDITABLE) {
        return "";
    } else {
        id = STR_READ_ONLY_PAGE;
    }
    if (!xvt_res_get_str(id, text, sizeof text)) text[0] = '\0';
    return text;
}

void PageWinShowPageState(PageView* view) {
    if (!view || !view->doc) return;
    PageWinSetStatus(view, PageWinPageStateText(view->doc));
}

// The counter is -1 when idle and 0 or more when busy. A view without tools has no counter, and
// the call then changes nothing.
void PageWinSetBusy(void* record, bool busy) {
    int32_t* counter = nullptr;
    WINDOW win = NULL_WIN;
    PageView* view = ViewRecord(record);
    if (view) {
        if (view->tools) counter = &view->tools->busy;
        win = view->window;
    }
    // A Sitebox window's record keeps no busy counter yet.
    if (!counter || !win) return;
    WINDOW button = toolbar_get_ctl_window(xvtcm_get_ctl_window(win, PAGE_CTL_TOOLBAR), PAGE_BUTTON_STOP);
    if (!button) return;
    // A repeated request ends here: busy with the counter at 0, or idle with it at -1. The button
    // is not redrawn, which matters because a new look disturbs a pointer trap.
    if (busy ? *counter >= 0 : *counter == -1) return;
    PageWinSetToolState(record, PAGE_BUTTON_STOP, busy ? PB_UP : PB_DISABLED);
    if (view) xvt_menu_set_item_enabled(win, CMD_PAGE_STOP, busy ? TRUE : FALSE);
    *counter = busy ? 0 : -1;
}

void PageWinStop(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view) return;
    // The loads are aborted before the busy state is worked out again, so that the Stop button
    // reflects what is left after the abort.
    AppAbortViewLoads(view, ABORT_ALL);
    LoadSetViewBusy(view);
    PageWinSetStatus(view, "Aborted");
}

void PageWinSetToolState(void* record, long button, int state) {
    WINDOW win = NULL_WIN;
    PageView* view = ViewRecord(record);
    if (view) win = view->window;
    else if (SiteboxWin* sw = SiteboxRecord(record)) win = sw->window;
    if (!win) return;
    // The Sitebox button is a direct child of the window; the other buttons are reached through
    // the toolbar. A button that does not exist is skipped.
    WINDOW ctl = button == PAGE_CTL_SITEBOX ? xvtcm_get_ctl_window(win, PAGE_CTL_SITEBOX)
                                            : toolbar_get_ctl_window(xvtcm_get_ctl_window(win, PAGE_CTL_TOOLBAR), button);
    if (!ctl) return;
    xvtcm_picbutton_set_state(ctl, state);
    // A button's new look ends the pointer trap of whoever held it.
    if (view && (view->state & VIEW_STATE_VIEW_TRAP)) xvt_win_trap_pointer(view->viewWindow);
    else if (view && (view->state & VIEW_STATE_FRAME_TRAP)) xvt_win_trap_pointer(view->window);
}

void PageWinResetToolButton(WINDOW win, long button) {
    if (PageView* view = PageWinViewOf(win)) PageWinSetToolState(view, button, PB_UP);
}

// A partial refresh leaves undo, redo and the history buttons as they are; activation asks for
// that one, showing another view for the full one.
void PageWinUpdateMenus(PageView* view, bool full) {
    if (!view || !view->window) return;
    WINDOW win = view->window;
    BOOLEAN link = PlatClipboardHasFormat(CB_APPL, "LINK") ? TRUE : FALSE;
    xvt_menu_set_item_enabled(win, CMD_PASTE_URL, link);
    PageWinSetToolState(view, PAGE_BUTTON_PASTE_URL, link ? PB_UP : PB_DISABLED);
    xvt_menu_set_item_enabled(win, CMD_PAGE_FIND_NEXT, FindHasSearchText() ? TRUE : FALSE);
    // Every refresh renames the item, a partial one too (Show Border's own
    // asks only that); the short bar has no such item.
    if (PrefMenuType != 1 && view->tools) {
        bool bars = (view->flags & VIEW_SHOW_BARS) != 0;
        // The flag stands for the title the item has now: set means it offers to hide the border.
        // The exclusive or below runs when the two differ, so it brings them together.
        bool cached = (view->tools->toolFlags & TOOLS_HIDE_BORDER) != 0;
        if (bars != cached) {
            char text[64];
            if (xvt_res_get_str(bars ? STR_HIDE_BORDER : STR_SHOW_BORDER, text, sizeof text))
                xvt_menu_set_item_title(win, CMD_PAGE_BORDER, text);
            view->tools->toolFlags ^= TOOLS_HIDE_BORDER;
        }
    }
    Doc* doc = view->doc;
    bool sitebox = doc && (doc->siteboxUrl || doc->sitebox);
    PageWinSetToolState(view, PAGE_CTL_SITEBOX, sitebox ? PB_UP : PB_DISABLED);
    LoadSetViewBusy(view);
    if (full) {
        xvt_menu_set_item_enabled(win, CMD_PAGE_UNDO, doc && doc->undo ? TRUE : FALSE);
        xvt_menu_set_item_enabled(win, CMD_PAGE_REDO, doc && doc->redo ? TRUE : FALSE);
        PageWinUpdateNavButtons(view);
    }
}

void PageWinUpdateNavButtons(PageView* view) {
    if (!view || !view->window) return;
    // A locked page offers neither direction, even when the history has entries.
    bool open = view->doc && !(view->doc->flags & DOC_LOCKED);
    bool back = open && view->historyBack;
    bool forward = open && view->historyForward;
    xvt_menu_set_item_enabled(view->window, CMD_PAGE_BACK, back ? TRUE : FALSE);
    xvt_menu_set_item_enabled(view->window, CMD_PAGE_FORWARD, forward ? TRUE : FALSE);
    PageWinSetToolState(view, PAGE_BUTTON_BACK, back ? PB_UP : PB_DISABLED);
    PageWinSetToolState(view, PAGE_BUTTON_FORWARD, forward ? PB_UP : PB_DISABLED);
}

namespace {

// Views left behind in the history may still name the window, so a view counts as shown just when
// the window's record is that view. The next link is read after fn, which must not free the view.
template <typename Fn>
void ForShownViews(Doc* doc, Fn fn) {
    if (!doc) return;
    for (PageView* view = doc->views; view; view = view->nextView)
        if (view->window && PageWinViewOf(view->window) == view) fn(view);
}

}  // namespace

void PageWinUpdateDocMenus(Doc* doc, bool full) {
    ForShownViews(doc, [full](PageView* view) { PageWinUpdateMenus(view, full); });
}

void PageWinUpdateDocNavButtons(Doc* doc) { ForShownViews(doc, PageWinUpdateNavButtons); }

void PageWinSyncReadOnly(PageView* view) {
    if (!view || !view->doc || !view->tools) return;
    // The two platform calls follow the modified flag, not DOC_EDITABLE, and are made just when
    // that flag differs from what was last told.
    bool modified = (view->doc->flags & DOC_MODIFIED) != 0;
    bool told = (view->tools->toolFlags & TOOLS_WAS_MODIFIED) != 0;
    if (modified == told) return;
    if (modified) PlatWindowReadOnly(view->window);
    else PlatWindowEditable(view->window);
    view->tools->toolFlags ^= TOOLS_WAS_MODIFIED;
}
