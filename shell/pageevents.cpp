/*
 * Turns the raw mouse, key, focus, size and timer events of a page window into selection, link
 * following, editing and scrolling. A press records its document position and click count in the
 * view, moves extend or drag from there, and the release decides what the gesture was; a timer
 * started at the release ends the run of clicks. Flags in the view carry this state from one event
 * to the next. Focus changes drive the caret and the menus, and the icon handlers run a similar
 * press, move and release cycle on the frame window.
 */
#include "shell/pageevents.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/app.h"
#include "kit/attr.h"
#include "kit/cursor.h"
#include "kit/menu.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/timer.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/menus.h"
#include "res/pictures.h"
#include "res/strings.h"
#include "shell/cmdopen.h"
#include "shell/pagelinks.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// Set while the timer event processes pending events, so that a timer event
// among them does not do it again.
bool g_inTimerPump = false;

int ClickCount(const PageView* view) { return (view->flags & VIEW_CLICK_COUNT) >> 1; }

// The count lives in three bits above bit 0 of the flags, so it runs from 0 to 7 and 8 is stored
// as 0.
void SetClickCount(PageView* view, int count) {
    view->flags = uint16_t((view->flags & ~VIEW_CLICK_COUNT) | ((count & 7) << 1));
}

// Manhattan distance in document pixels between the event point and the
// stored click position.
int32_t ClickDistance(const PageView* view, PNT where) {
    // Adding the origin makes both points document positions, so a scroll between two clicks
    // counts as movement. With yOrigin 200, a pointer at h 102, v 53 against a stored click at
    // 100, 250 gives 2 + 3 = 5, still inside the slop of 6.
    return std::abs(where.h + view->xOrigin - view->clickX) + std::abs(where.v + view->yOrigin - view->clickY);
}

void StopClickTimer(PageView* view) {
    if (view->clickTimer) xvt_timer_destroy(view->clickTimer);
    // Timer() compares incoming ids with this field, so a destroyed timer must not leave its id
    // behind.
    view->clickTimer = 0;
}

void ShowFollowText(PageView* view, const char* url, int most) {
    char prefix[64];
    // A missing resource leaves the prefix empty and the URL is shown alone. The URL is cut to the
    // caller's limit first, then the whole text to the status buffer.
    if (!xvt_res_get_str(STR_FOLLOW_LINK, prefix, sizeof prefix)) prefix[0] = '\0';
    char text[VIEW_STATUS_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%s%.*s", prefix, most, url ? url : "");
    PageWinSetStatus(view, text);
}

// A square of 32 by 32 pixels, both edges included, in the frame window's client coordinates.
bool InIcon(PNT p) { return p.h >= 8 && p.h <= 39 && p.v >= 50 && p.v <= 81; }

// The first test keeps a null focus from matching a view that has no drawing window yet.
bool ViewHasFocus(const PageView* view, WINDOW focus) { return focus && focus == view->viewWindow; }

// Decides what a press begins: a link held down, a selection extended, a drag of the selected
// text, or a new selection. What it leaves in the flags, armedLink and the click position is what
// MouseMove and MouseUp work from.
void MouseDown(PageView* view, WINDOW win, EVENT* ev) {
    PNT where = ev->v.mouse.where;
    PlatSelectionChanged(win);
    PageWinCheckFocus(view);
    PageWinTools* tools = view->tools;
    // The first click of this double click has already followed a link, so the window may show
    // another view by now. The distance is therefore taken in followView, which holds that click's
    // position and origin. Returning here leaves VIEW_BUTTON_DOWN unset, and MouseUp then ignores
    // the release.
    if (ev->type == E_MOUSE_DBL && tools && (tools->toolFlags & TOOLS_FOLLOWING) && tools->followView &&
        ClickDistance(tools->followView, where) < PAGE_CLICK_SLOP) {
        PageWinFollowInNewWindow(view);
        return;
    }
    // The timer sets the count to 0 when it runs out, so a late press in the same place becomes 1
    // again. A press in time stops the timer, or it could clear the count in the middle of the
    // click.
    if (ClickDistance(view, where) < PAGE_CLICK_SLOP) {
        SetClickCount(view, ClickCount(view) + 1);
        StopClickTimer(view);
    } else {
        SetClickCount(view, 1);
    }
    // The double click test above reads the following state, so a pending follow is settled only
    // after it.
    if (tools && (tools->toolFlags & TOOLS_FOLLOWING)) PageWinFollowSettled(view);
    view->flags |= VIEW_BUTTON_DOWN;
    view->clickX = where.h + view->xOrigin;
    view->clickY = where.v + view->yOrigin;
    bool onLink = false;
    // With Control held no link is armed, and the press selects text even over a link. Otherwise
    // the press is replayed as a move, so that hoverHotspot belongs to this very point and not to
    // the last move seen.
    if (!ev->v.mouse.control) {
        EVENT move = *ev;
        move.type = E_MOUSE_MOVE;
        PageWinHoverLink(view, &move);
        if (view->hoverHotspot) {
            onLink = true;
            MemFree(view->armedLink);
            // The view keeps its own copy, because a relayout drops hoverHotspot while the button
            // may still be down. A hotspot without a URL arms an empty string.
            view->armedLink = StrDup(view->hoverHotspot->url ? view->hoverHotspot->url : "");
            PageWinUpdateCursor(view);
            ShowFollowText(view, view->armedLink, 80);
        }
    }
    if ((ev->v.mouse.shift || ev->v.mouse.button == 1) && !onLink) {
        SelExtendToPoint(view, where);
    } else if (ClickCount(view) == 1 && ev->v.mouse.button == 0 && SelContainsPoint(view, where)) {
        // A first press inside the selection must not collapse it, since it may be the start of a
        // drag. If the pointer hardly moves, MouseUp collapses it instead.
        if (view->doc) {
            view->flags |= VIEW_DRAGGING;
            PageWinUpdateCursor(view);
        } else {
            xvt_scr_beep();
        }
    } else if (ClickCount(view) == 1) {
        // A second or later press skips this, leaving the selection for the release to widen.
        SelCollapseQuiet(view);
    }
    // The trap brings the release here even when the pointer has left the window. The state bit
    // records it for code that has to know, such as PageWinEditRefused.
    xvt_win_trap_pointer(win);
    view->state |= VIEW_STATE_VIEW_TRAP;
}

// A drag has priority, then extending the selection. While a link is armed, moves go to the hover
// code instead, so that sliding off the link changes the pointer shape and selects nothing.
void MouseMove(PageView* view, EVENT* ev) {
    PNT where = ev->v.mouse.where;
    if (view->flags & VIEW_DRAGGING) SelDragMove(view, where);
    else if ((view->flags & VIEW_BUTTON_DOWN) && !view->armedLink) SelExtendTo(view, where);
    else if (!view->doc || !(view->doc->flags & DOC_LOCKED)) PageWinHoverLink(view, ev);
    if (view->tools) {
        // Kept in window coordinates for PageWinRelayout, which replays a move from them once the
        // layout under a resting pointer has changed.
        view->tools->pointerV = where.v;
        view->tools->pointerH = where.h;
    }
}

// Ends the gesture MouseDown began. The trap is released before anything else, so it goes even
// when the release turns out to have no press.
void MouseUp(PageView* view, WINDOW win, EVENT* ev) {
    PNT where = ev->v.mouse.where;
    xvt_win_release_pointer();
    ViewScrollEndHook(view);
    if (view->tools) {
        view->tools->pointerV = where.v;
        view->tools->pointerH = where.h;
    }
    view->state &= uint16_t(~VIEW_STATE_VIEW_TRAP);
    // The press may have been used up by a double click on a followed link, or cancelled by
    // PageWinEditRefused while a box was open.
    if (!(view->flags & VIEW_BUTTON_DOWN)) return;
    view->flags &= uint16_t(~VIEW_BUTTON_DOWN);
    int32_t distance = ClickDistance(view, where);
    if (view->flags & VIEW_DRAGGING) {
        // Drawn again in its place the outline is gone (it is inverted).
        if (view->flags & VIEW_OUTLINE_DRAWN) SelDrawDragOutline(view, view->outlineX, view->outlineY);
        view->outlineMarker = -1;
        view->flags &= uint16_t(~VIEW_DRAGGING);
        PageWinUpdateCursor(view);
        // A drop needs more than 6 pixels of travel and a target outside the selection. Anything
        // less was a click on selected text: the selection collapses, and the zero distance sends
        // the release down the click path below, which puts the caret there.
        if (distance > PAGE_CLICK_SLOP && !SelContainsPoint(view, where)) {
            EditDragDrop(view, ev);
            return;
        }
        SelCollapse(view);
        view->clickX = where.h + view->xOrigin;
        view->clickY = where.v + view->yOrigin;
        distance = 0;
    }
    if (view->doc) UndoSeal(view->doc);
    if (view->armedLink) {
        PageWinSetStatus(view, " ");
        PageWinFollowLink(view, where.h, where.v, ev->v.mouse.button);
        PageWinUpdateCursor(view);
    } else if (distance >= PAGE_CLICK_SLOP) {
        SelClickAt(view, where, ev->v.mouse.button != 2);
        // The stored click position is still that of the press, so without this a new press near
        // it would count as a double click.
        SetClickCount(view, 0);
    } else if (!FormCtlClickImage(view, where.h, where.v)) {
        // In the text, one to four clicks give caret, word, paragraph and everything. Left of the
        // margin there is no word step: one click gives the line, two the paragraph, three
        // everything. The test uses the document x of the press, so a scrolled page has its margin
        // scrolled too.
        int count = ClickCount(view);
        if (count <= 1 && !FormPalConfirmDeselect(view)) return;
        if (view->clickX < PAGE_LINE_MARGIN) {
            if (count >= 3) SelSelectAll(view);
            else if (count == 2) SelSelectParagraph(view);
            else {
                // SelSelectLine is given no point, so the position has to be set first.
                SelClickAt(view, where, 0);
                SelSelectLine(view);
            }
        } else {
            if (count >= 4) SelSelectAll(view);
            else if (count == 3) SelSelectParagraph(view);
            else if (count == 2) SelSelectWord(view);
            else SelClickAt(view, where, 1);
        }
        StopClickTimer(view);
        // Measured from the release, not the press: the next press has 300 ms to continue the
        // count, however long this one was held.
        view->clickTimer = xvt_timer_create(win, PAGE_CLICK_MS);
    }
    // The caret is shown for a collapsed selection only; a range is its own mark.
    CaretEnable(win, (view->selection.start.flags & POS_COLLAPSED) ? 1 : 0);
}

// Handles both one-shot delays, the end of a click run and the settling of a followed link.
// Pending events are processed first, so a press already waiting in the queue is counted before
// the click timer clears the count.
void Timer(PageView* view, WINDOW win, long id) {
    if (!g_inTimerPump) {
        g_inTimerPump = true;
        xvt_app_process_pending_events();
        g_inTimerPump = false;
        // A close processed just now may have freed the view this handler
        // was called with.
        if (!xvt_vobj_is_valid(win)) return;
        // The window may have survived and now show another history entry, so the view is looked
        // up again and the caller's pointer is not used.
        view = PageWinViewOf(win);
        if (!view || view->tag != PAGEVIEW_TAG) return;
    }
    if (id == view->clickTimer) {
        StopClickTimer(view);
        SetClickCount(view, 0);
    } else if (view->tools && id == view->tools->followTimer) {
        PageWinFollowSettled(view);
    } else {
        // Kit timers repeat: one left behind by another history entry would
        // fire for ever.
        xvt_timer_destroy(id);
    }
}

}  // namespace

// The tag is checked because the window's record may not be a page view. The events handled here
// all return 0.
long PageWinViewEventHandler(WINDOW win, EVENT* ev) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG) return 0;
    switch (ev->type) {
        case E_FOCUS:
            if (ev->v.active.active) {
                if (view->window) PageWinFocusChanged(view);
                view->state |= VIEW_STATE_FOCUS;
            } else {
                CaretLoseFocus(win);
                view->state &= uint16_t(~VIEW_STATE_FOCUS);
            }
            break;
        case E_SIZE: {
            // The kit sizes the drawing window while creating it, before the
            // view knows it as its own: a layout then would make the page's
            // controls on no window, and later layouts only find controls.
            // Its creator takes the size and lays the page out.
            if (view->viewWindow != win) break;
            RCT client;
            xvt_vobj_get_client_rect(win, &client);
            int32_t width = client.right - client.left, height = client.bottom - client.top;
            // A size event that changes nothing must not cost a layout.
            if (width == view->clientWidth && height == view->clientHeight) break;
            bool widthChanged = width != view->clientWidth;
            view->clientWidth = width;
            view->clientHeight = height;
            SelInvalidateGeometry(view);
            // The layout width follows the client width, so a new width needs the full relayout
            // and a repaint. A new height alone needs ViewLayout, and that only once there is a
            // paragraph tree.
            if (widthChanged) {
                PageWinRelayout(view, false);
                ViewRepaint(view);
            } else if (view->root) {
                ViewLayout(view);
            }
            break;
        }
        case E_UPDATE:
            view->state |= VIEW_STATE_PAINTED;
            ViewOnUpdate(win, ev);
            break;
        case E_MOUSE_DOWN:
        case E_MOUSE_DBL: MouseDown(view, win, ev); break;
        case E_MOUSE_MOVE: MouseMove(view, ev); break;
        case E_MOUSE_UP: MouseUp(view, win, ev); break;
        case E_CHAR:
            // Keys belong to the page when it has the focus or when nothing has; otherwise the
            // focus is on a form control, which gets the event. The focus check comes first so
            // that menus and caret are right before the key acts.
            if (ViewHasFocus(view, xvt_scr_get_focus_vobj()) || xvt_scr_get_focus_vobj() == NULL_WIN) {
                PageWinCheckFocus(view);
                PageWinHandleKey(view, ev);
                PlatViewKeyHandled(win);
            } else {
                FormCtlOnEvent(win, ev, xvt_scr_get_focus_vobj());
            }
            break;
        // The scroll amounts are relative, so each is added to the current origin.
        case E_VSCROLL: ViewScrollToY(view, view->yOrigin + ViewVScrollAmount(view, ev)); break;
        case E_HSCROLL: ViewScrollToX(view, view->xOrigin + ViewHScrollAmount(view, ev)); break;
        case E_CONTROL: FormCtlOnEvent(win, ev, ev->v.ctl.ci.win); break;
        case E_TIMER: Timer(view, win, ev->v.timer.id); break;
        default: break;
    }
    return 0;
}

// The order matters: command keys arrive as character codes, and typing would otherwise get them
// first. Without a document the typing step is skipped and the key beeps.
void PageWinHandleKey(PageView* view, EVENT* ev) {
    if (!view) return;
    if (ViewCursorKey(view, ev)) return;
    if (PageWinCommandKey(view, ev)) return;
    if (view->doc && EditTypeChar(view, ev)) return;
    xvt_scr_beep();
}

// Returns 1 once a key is recognised, even if the command then does nothing, so that
// PageWinHandleKey neither types nor beeps. Returning 0 passes the key on.
int PageWinCommandKey(PageView* view, EVENT* ev) {
    WINDOW win = view->window;
    bool shift = ev->v.chr.shift, control = ev->v.chr.control;
    switch (ev->v.chr.ch) {
        case 2: PageWinBack(win); return 1;
        case 4: ViewDeleteCharRight(win); return 1;
        case 6: PageWinForward(win); return 1;
        case K_BS: ViewDeleteCharLeft(win); return 1;
        case K_TAB:
            if (shift || control) PlatFocusControl(win, PAGE_CTL_LOCATION);
            else EditTab(view);
            return 1;
        case 10: EditExitPara(view); return 1;
        case K_ENTER:
            if (shift || control) InsertLineBreak(view);
            else EditNewPara(view);
            return 1;
        case 21: ViewDeleteToLineStart(win); return 1;
        case 23:
            if (shift) WebizeCommand(win);
            else ViewDeleteWordLeft(win);
            return 1;
        // The preference chooses which side of the caret the Delete key removes.
        case K_DEL:
            if (PrefDeleteKey) ViewDeleteCharRight(win);
            else ViewDeleteCharLeft(win);
            return 1;
        // Insert without Shift or Control is not taken and goes on to typing.
        case K_INS:
            if (control) ClipCopy(win);
            else if (shift) ClipPaste(win, false);
            else return 0;
            return 1;
        case K_COPY:
            if (control) ClipCopyURL(win);
            else ClipCopy(win);
            return 1;
        case K_CUT: ClipCut(win, 0); return 1;
        case K_PASTE: ClipPaste(win, false); return 1;
        case K_UNDO: UndoCmd(win); return 1;
        case K_REDO: UndoRedoCmd(win); return 1;
        case K_FIND: CmdFindReplace(win); return 1;
        case K_OPEN: CmdOpen(win); return 1;
        case K_STOP: PageWinStop(win); return 1;
        default: return 0;
    }
}

// The first matching case wins. An armed link shows the held shape while the pointer is on a link,
// and the arrow once it slides off. The I-beam comes last and needs a document that is editable
// and not locked.
void PageWinUpdateCursor(PageView* view) {
    if (!view || !view->viewWindow || PageWinIsPrintView(view)) return;
    CURSOR cursor = CURSOR_ARROW;
    const PageWinTools* tools = view->tools;
    if ((view->flags & VIEW_DRAGGING) || (view->state & VIEW_STATE_IN_SELECTION)) cursor = CURSOR_ARROW;
    else if (view->armedLink && !view->hoverHotspot && !(view->state & VIEW_STATE_POINTER_OUTSIDE)) cursor = CURSOR_ARROW;
    else if (view->armedLink) cursor = CURSOR_RES_LINK_HELD;
    else if (tools && (tools->toolFlags & TOOLS_FOLLOWING)) cursor = CURSOR_RES_LINK_FOLLOWED;
    else if (view->hoverHotspot) cursor = CURSOR_LINK;
    else if (view->doc && (view->doc->flags & DOC_EDITABLE) && !(view->doc->flags & DOC_LOCKED)) cursor = CURSOR_IBEAM;
    xvt_win_set_cursor(view->viewWindow, cursor);
}

void PageWinUpdateFrameCursor(PageView* view) {
    if (!view || !view->window || PageWinIsPrintView(view)) return;
    CURSOR cursor = CURSOR_ARROW;
    // During an icon drag the drag bit stays set while the pointer is outside, so the outside case
    // has to be tested first.
    if (view->state & VIEW_STATE_POINTER_OUTSIDE) cursor = CURSOR_RES_LINK_HELD;
    else if (view->state & VIEW_STATE_ICON_DRAG) cursor = CURSOR_RES_LINK_FOLLOWED;
    else if (view->state & VIEW_STATE_OVER_ICON) cursor = CURSOR_LINK;
    xvt_win_set_cursor(view->window, cursor);
}

void PageWinRelayout(PageView* view, bool preserve) {
    view->docWidth = view->clientWidth;
    ViewLayout(view);
    // The hotspot belonged to the old layout. The replayed move at the end finds the one now under
    // the pointer.
    view->hoverHotspot = nullptr;
    if (!preserve) {
        view->caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
        // A collapsed selection needs no such step, as it is overwritten from the caret below.
        if (!(view->selection.start.flags & POS_COLLAPSED)) {
            view->selection.start.flags &= uint16_t(~POS_GEOMETRY_VALID);
            view->selection.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
        }
    }
    ViewPositionToGeometry(view, &view->caret);
    if (view->selection.start.flags & POS_COLLAPSED) {
        view->selection.start = view->selection.end = view->caret;
        // The copy brought the caret's flags with it, so the collapsed mark is set again.
        view->selection.start.flags |= POS_COLLAPSED;
    } else {
        ViewPositionToGeometry(view, &view->selection.start);
        ViewPositionToGeometry(view, &view->selection.end);
    }
    SelShowCaret(view);
    PageWinShowPageState(view);
    PageWinUpdateCursor(view);
    if (view->tools) {
        EVENT move{};
        move.type = E_MOUSE_MOVE;
        // PNT holds v before h.
        move.v.mouse.where = PNT{short(view->tools->pointerV), short(view->tools->pointerH)};
        PageWinHoverLink(view, &move);
    }
}

// Brings caret, menus and location field in line with where the focus is now. The menu work is
// done only on crossing between page and controls; a move from one field to another leaves the
// items alone. Both branches end in PageWinEnableEditMenus, whose menu update also shows the items
// set before it.
void PageWinFocusChanged(PageView* view) {
    if (!view || !view->window) return;
    WINDOW focus = xvt_scr_get_focus_vobj();
    bool onPage = ViewHasFocus(view, focus);
    CaretSetFocus(onPage ? view->viewWindow : NULL_WIN);
    PageWinActivate(view->window);
    if (!onPage) PlatSelectionChanged(view->window);
    WINDOW win = view->window;
    // No earlier focus counts as the page, so a window that opens with a field focused still gets
    // its page commands turned off.
    bool wasPage = !view->lastFocus || view->lastFocus == view->viewWindow;
    if (!onPage && wasPage) {
        xvt_menu_set_item_enabled(win, CMD_PAGE_SELECT_ALL, TRUE);
        xvt_menu_set_item_enabled(win, CMD_PAGE_UNDO, FALSE);
        xvt_menu_set_item_enabled(win, CMD_PAGE_REDO, FALSE);
        xvt_menu_set_item_enabled(win, CMD_PAGE_FIND, FALSE);
        xvt_menu_set_item_enabled(win, CMD_PAGE_FIND_NEXT, FALSE);
        PageWinEnableEditMenus(win, false);
    } else if (onPage && view->lastFocus != view->viewWindow) {
        // From nothing too: a window shown before anything of it had the
        // focus turned these off above, and nothing else would turn them on.
        bool selectAll = view->tools && (view->tools->toolFlags & TOOLS_SELECT_ALL);
        xvt_menu_set_item_enabled(win, CMD_PAGE_SELECT_ALL, selectAll ? TRUE : FALSE);
        xvt_menu_set_item_enabled(win, CMD_PAGE_UNDO, view->doc && view->doc->undo ? TRUE : FALSE);
        xvt_menu_set_item_enabled(win, CMD_PAGE_REDO, view->doc && view->doc->redo ? TRUE : FALSE);
        xvt_menu_set_item_enabled(win, CMD_PAGE_FIND, TRUE);
        xvt_menu_set_item_enabled(win, CMD_PAGE_FIND_NEXT, FindHasSearchText() ? TRUE : FALSE);
        PageWinEnableEditMenus(win, true);
    }
    // The saved text goes back into the location field once and is then freed, so a later focus
    // change cannot overwrite what the user has typed since.
    if (view->savedUrlField) {
        if (WINDOW combo = xvt_win_get_ctl(win, PAGE_CTL_LOCATION)) xvt_vobj_set_title(combo, view->savedUrlField);
        MemFree(view->savedUrlField);
        view->savedUrlField = nullptr;
    }
    // Set last, because the tests above need the old value.
    view->lastFocus = focus;
}

// Called before mouse and key events are handled, it catches a focus change that came without an
// event and costs one comparison otherwise.
void PageWinCheckFocus(PageView* view) {
    if (view && xvt_scr_get_focus_vobj() != view->lastFocus) PageWinFocusChanged(view);
}

void PageWinSyncFocus(WINDOW win) {
    // The control's page window is the one whose record it shows.
    for (WINDOW w = win; w; w = xvt_vobj_get_parent(w)) {
        // The first registered window on the way up ends the search, whether or not it shows a
        // page.
        if (!WinIsRegistered(w)) continue;
        PageView* view = PageWinViewOf(w);
        if (view && view->tag == PAGEVIEW_TAG) PageWinCheckFocus(view);
        return;
    }
}

void PageWinEnableEditMenus(WINDOW win, bool on) {
    bool shortMenus = PrefMenuType == 1;
    xvt_menu_set_item_enabled(win, shortMenus ? CMD_PAGE_SHORT_ELEMENT_MENU : CMD_PAGE_ELEMENT_MENU, on ? TRUE : FALSE);
    xvt_menu_set_item_enabled(win, shortMenus ? CMD_PAGE_SHORT_FORMAT_MENU : CMD_PAGE_FORMAT_MENU, on ? TRUE : FALSE);
    xvt_menu_update(win);
}

void PageWinIconMouseDown(WINDOW win, EVENT* ev) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG) return;
    // Marks every press on the frame; only one on the icon also starts a drag and traps the
    // pointer.
    view->state |= VIEW_STATE_ICON_DOWN;
    if (InIcon(ev->v.mouse.where)) {
        view->state |= VIEW_STATE_ICON_DRAG;
        xvt_win_trap_pointer(win);
        view->state |= VIEW_STATE_FRAME_TRAP;
    }
    PageWinUpdateFrameCursor(view);
}

void PageWinIconDoubleClick(WINDOW win, EVENT* ev) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG) return;
    if (InIcon(ev->v.mouse.where) && view->doc && view->doc->url) {
        std::string url = view->doc->url;
        SubmitURL(url.c_str(), view, 1, 0, 0, url.c_str());
    }
    // The drag bit is left alone here, so the release of a double click does not start another
    // follow.
    view->state |= VIEW_STATE_ICON_DOWN;
}

void PageWinIconMouseMove(WINDOW win, EVENT* ev) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG) return;
    PNT where = ev->v.mouse.where;
    if ((view->state & VIEW_STATE_FRAME_TRAP) && (view->state & VIEW_STATE_ICON_DRAG)) {
        RCT client;
        xvt_vobj_get_client_rect(win, &client);
        bool outside = where.v < client.top || where.v >= client.bottom || where.h < client.left || where.h >= client.right;
        // Acts only on crossing the window's edge. The two values are known to differ here, so the
        // exclusive or sets or clears the bit as needed.
        if (outside != ((view->state & VIEW_STATE_POINTER_OUTSIDE) != 0)) {
            if (outside) ShowFollowText(view, view->doc ? view->doc->url : "", 280);
            view->state ^= VIEW_STATE_POINTER_OUTSIDE;
            PageWinUpdateFrameCursor(view);
        }
        if (!outside) PageWinShowPageState(view);
        return;
    }
    bool over = InIcon(where);
    if (over != ((view->state & VIEW_STATE_OVER_ICON) != 0)) {
        view->state ^= VIEW_STATE_OVER_ICON;
        PageWinUpdateFrameCursor(view);
    }
    // Text put up for the icon stays while the pointer is on it; otherwise the page state is shown
    // again.
    if (!(view->state & VIEW_STATE_TOOL_TEXT) || !over) PageWinShowPageState(view);
}

void PageWinIconMouseUp(WINDOW win, EVENT* ev) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG) return;
    if (view->state & VIEW_STATE_FRAME_TRAP) xvt_win_release_pointer();
    // Replayed as a move while the trap bit is still set, so that the outside state and the status
    // line match the release point. The bit is cleared only afterwards.
    PageWinIconMouseMove(win, ev);
    view->state &= uint16_t(~VIEW_STATE_FRAME_TRAP);
    PNT where = ev->v.mouse.where;
    if ((view->state & VIEW_STATE_ICON_DRAG) && view->doc && view->doc->url) {
        if (InIcon(where) && ev->v.mouse.control) {
            ClipCopyURL(win);
        } else if (!ev->v.mouse.control) {
            PNT screen = where;
            // The icon can be dropped on another window, so the target is looked up in screen
            // coordinates.
            xvt_vobj_translate_points(win, reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)), &screen, 1);
            void* record = WinFindAtPoint(view, screen);
            RCT client;
            xvt_vobj_get_client_rect(win, &client);
            bool insideOwn = where.v >= client.top && where.v < client.bottom && where.h >= client.left && where.h < client.right;
            std::string url = view->doc->url;
            // Dropped on its own window, the link is not loaded: a fresh follow timer replaces the
            // old one, and Timer() settles it 300 ms later.
            if (record == view || (!record && insideOwn)) {
                if (view->tools) {
                    if (view->tools->followTimer) xvt_timer_destroy(view->tools->followTimer);
                    view->tools->followTimer = xvt_timer_create(view->viewWindow, PAGE_CLICK_MS);
                }
            } else if (record && ev->v.mouse.button > 0 && static_cast<PageView*>(record)->tag == PAGEVIEW_TAG) {
                PageWinDropLink(static_cast<PageView*>(record), screen.h, screen.v, url.c_str(), view->doc->title);
            } else if (record && static_cast<PageView*>(record)->tag == PAGEVIEW_TAG) {
                SubmitURLTitled(url.c_str(), static_cast<PageView*>(record), url.c_str());
            } else {
                SubmitURL(url.c_str(), nullptr, 1, 0, 0, url.c_str());
            }
        }
    }
    view->state &= uint16_t(~(VIEW_STATE_ICON_DOWN | VIEW_STATE_ICON_DRAG | VIEW_STATE_POINTER_OUTSIDE));
    PageWinUpdateFrameCursor(view);
}

void PageWinFrameKey(WINDOW win, EVENT* ev) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG) return;
    WINDOW focus = xvt_scr_get_focus_vobj();
    WINDOW location = xvt_win_get_ctl(win, PAGE_CTL_LOCATION);
    int ch = ev->v.chr.ch;
    // True when a control of the frame has the focus. Enter in the location field loads it and Tab
    // goes on to the title; in other controls both keys commit the title and return to the page.
    // Other keys fall through to the page's key chain.
    if (focus && focus != win && focus != view->viewWindow) {
        if (focus == location && ch == K_ENTER) {
            PageWinGoFieldURL(win);
            return;
        }
        if (focus == location && ch == K_TAB) {
            PlatFocusControl(win, PAGE_CTL_TITLE);
            return;
        }
        if (ch == K_TAB || ch == K_ENTER) {
            PageWinCommitTitle(win);
            SiteboxDocTitleChanged(view->doc);
            PlatFocus(view->viewWindow);
            PlatSelectionChanged(win);
            return;
        }
    }
    PageWinHandleKey(view, ev);
}

void PageWinGoFieldURL(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    WINDOW location = xvt_win_get_ctl(win, PAGE_CTL_LOCATION);
    if (!view || !location) return;
    // Taken whole to its first line end: a URL cut short loads another page.
    std::string text;
    {
        // 65536 bytes, on the heap because that is large for a stack; the block frees them before
        // the load starts.
        std::vector<char> buffer(1 << 16);
        xvt_vobj_get_title(location, buffer.data(), long(buffer.size()));
        text = buffer.data();
    }
    size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    if (text.empty()) {
        xvt_scr_beep();
        return;
    }
    // The typed address is a new request, so a form request still waiting is dropped. The values
    // in the page's controls are saved before the load can replace them.
    FormFree(view->pendingRequest);
    view->pendingRequest = nullptr;
    FormCtlSaveValues(view);
    SubmitURLTitled(text.c_str(), view, "Pelicarte: Open Request");
}
