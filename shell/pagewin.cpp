/*
 * Builds and runs the frame of a page window: toolbar, location and title rows, drawing window and
 * status window. PageWinOpen makes a view and hands it to the new window as its record; the create
 * event then registers the window and makes the children, which ends in PageWinShowView. That same
 * method later swaps in another view, handing over the child windows and the tools. Because the
 * record can change, the methods look the view up from the window. Layout and painting measure the
 * rows with the same helper, so that both agree on the places.
 */
#include "shell/pagewin.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/attr.h"
#include "kit/cursor.h"
#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/image.h"
#include "kit/menu.h"
#include "kit/picbutton.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/timer.h"
#include "kit/toolbar.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"
#include "shell/cmddispatch.h"
#include "shell/services.h"
#include "shell/winplace.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The handlers the toolbar and its buttons had before, taken from the first
// page window: every toolbar of the kit has the same ones.
EVENT_HANDLER g_toolbarHandler = nullptr;
EVENT_HANDLER g_buttonHandler = nullptr;
// Stays -1 until the first page window is given its children. The layout takes a negative value as
// 0, but StatusRect adds it as it is, so it must be read before that is called.
int g_scrollThickness = -1;

// The buttons that get the page window's behaviour; ids without a button
// are passed over.
const long SUBCLASSED_BUTTONS[] = {1, 2, 3, 17, 18, 40, 41, 42, 43, 20, 21, 22, 0};

// Tracking data of a held button: bit 2 tracking, bit 1 the pointer inside.
constexpr long TRACK_INSIDE = 1;
constexpr long TRACKING = 2;

int TextWidth(WINDOW win, const char* text) { return xvt_dwin_get_text_width(win, text, int(std::strlen(text))); }

// A missing object or a failed read gives an empty string, and a title that does not fit the
// buffer comes back cut.
std::string Title(WINDOW obj) {
    char buffer[256];
    if (!obj || !xvt_vobj_get_title(obj, buffer, sizeof buffer)) return std::string();
    return buffer;
}

// A missing object gives an all-zero rectangle, so its height counts as 0 and measuring can go on.
RCT OuterRect(WINDOW obj) {
    RCT r{};
    if (obj) xvt_vobj_get_outer_rect(obj, &r);
    return r;
}

PageView* ViewOfRecord(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view && view->tag == PAGEVIEW_TAG ? view : nullptr;
}

// The page window that holds a toolbar or one of its buttons.
WINDOW FrameOf(WINDOW obj) {
    // The walk starts with the object itself, so a registered page window passed in is returned as
    // it is.
    for (WINDOW w = obj; w; w = xvt_vobj_get_parent(w))
        if (WinIsRegistered(w)) return w;
    return NULL_WIN;
}

// The vertical places and the label column of the two header rows, in the page window's client
// coordinates. They depend on the title field's height and the label texts, not on the window's
// size.
struct FrameRows {
    int rowHeight;
    int titleTop, titleBottom;
    int locationTop, locationBottom;
    int column;
    int titleWidth, locationWidth;
};

FrameRows MeasureRows(WINDOW win) {
    FrameRows rows{};
    RCT title = OuterRect(xvt_win_get_ctl(win, PAGE_CTL_TITLE));
    int fieldHeight = title.bottom - title.top;
    // A row is at least 32 high and a lower field is centred in it: a field of 24 gives a row of
    // 32 and an offset of 4, a field of 40 gives 40 and 0.
    rows.rowHeight = std::max(fieldHeight, 32);
    int offset = fieldHeight < 32 ? (32 - fieldHeight) / 2 : 0;
    rows.titleWidth = TextWidth(win, Title(xvt_win_get_ctl(win, PAGE_CTL_TITLE_LABEL)).c_str()) + 4;
    rows.locationWidth = TextWidth(win, Title(xvt_win_get_ctl(win, PAGE_CTL_LOCATION_LABEL)).c_str()) + 4;
    // The wider label sets the column where both fields start. With widths of 34 for the title and
    // 50 for the location it is 102, and the labels then start at 44 and 64, clear of the Sitebox
    // button that ends at 43.
    rows.column = rows.titleWidth > rows.locationWidth ? rows.titleWidth + 55 : rows.locationWidth + 52;
    // For a field 24 high the location row runs from 54 to 86 and the title field from 94 to 118.
    rows.locationTop = 50 + offset;
    rows.locationBottom = rows.locationTop + rows.rowHeight;
    rows.titleTop = rows.locationBottom + 8;
    rows.titleBottom = rows.titleTop + fieldHeight;
    return rows;
}

void MoveTo(WINDOW obj, int top, int left, int bottom, int right) {
    if (!obj) return;
    RCT r{short(top), short(left), short(bottom), short(right)};
    xvt_vobj_move(obj, &r);
}

RCT StatusRect(const RCT& drawing) {
    // The drawing rectangle excludes its scroll bars, so the status line starts below the
    // horizontal one and reaches under the vertical one. With a bottom of 300 and bars of 16 it
    // starts at 316.
    int top = drawing.bottom + g_scrollThickness;
    return RCT{short(top), drawing.left, short(top + PAGE_STATUS_HEIGHT), short(drawing.right + g_scrollThickness)};
}

// Paints the text of a label whose control the layout has hidden; the control still supplies the
// place and the words.
void DrawLabel(WINDOW win, WINDOW label, int baselineOffset) {
    if (!label) return;
    RCT r = OuterRect(label);
    std::string text = Title(label);
    int leading = 0, ascent = 0, descent = 0;
    xvt_dwin_get_font_metrics(win, &leading, &ascent, &descent);
    xvt_dwin_set_fore_color(win, COLOR_BLACK);
    xvt_dwin_draw_text(win, r.left, r.top + ascent + baselineOffset, text.c_str(), int(text.size()));
}

// The id of a page toolbar button, 0 for another window.
long ToolButtonId(WINDOW button) {
    // A button does not know its id here, so the toolbar is asked for the window of each listed id
    // until one matches.
    WINDOW toolbar = xvt_vobj_get_parent(button);
    for (const long* id = SUBCLASSED_BUTTONS; *id; ++id)
        if (toolbar_get_ctl_window(toolbar, *id) == button) return *id;
    return 0;
}

// Runs the command of a toolbar button.
void RunToolButton(WINDOW win, long button) {
    switch (button) {
        case 1: ClipCut(win, 0); break;
        case 2: ClipCopy(win); break;
        case 3:
        case 18: ClipPaste(win, false); break;
        case 17: ClipCopyURL(win); break;
        case 41: ServerSearch(win); break;
        case 42: ServerRequestLinks(win); break;
        case 43: PageWinReload(win); break;
        case 20: PageWinBack(win); break;
        case 21: PageWinForward(win); break;
        case 22: PageWinStop(win); break;
        default: break;
    }
}

}  // namespace

int PageWinIconState(const Doc* doc) {
    if (!doc) return 0;
    // New or untitled comes before modified: an untitled page with changes gets 2, not 1.
    if (doc->flags & (DOC_IS_NEW | DOC_UNTITLED)) return 2;
    if ((doc->flags & DOC_MODIFIED) || (doc->flags2 & DOC2_TITLE_EDITING)) return 1;
    return 0;
}

WINDOW PageWinOpen(Doc* doc) {
    // The view is made before the window, because the create event already reads it as the
    // window's record.
    PageView* view = PageWinCreateView(doc);
    WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
    WINDOW win = WinCreate(PAGE_WIN_RES, task, 0, PageWinEventHandler, reinterpret_cast<long>(view));
    if (win) return win;
    xvt_dm_post_error("Can't open window");
    PageWinFreeView(view, false);
    // A page that is new, untitled or failed is closed when no view holds it after the failure;
    // other pages stay open.
    if (doc && (doc->flags & (DOC_IS_NEW | DOC_UNTITLED | DOC_FAILED)) && !doc->views) DocClose(doc);
    return NULL_WIN;
}

void PageWinOpenURL(const char* url) {
    Doc* doc = DocFindOrLoadAsync(url, "", nullptr, nullptr);
    // A window is opened at once just for a page that is already loaded; one still on its way gets
    // none here.
    if (doc && (doc->flags & DOC_LOADED)) PageWinOpen(doc);
}

long PageWinEventHandler(WINDOW win, EVENT* ev) {
    // The toolbar follows the window's width through the custom-control layer.
    if (ev->type == E_SIZE) xvtcm_process_event(win, ev);
    // Read before the event is handled, so a case that may change the shown view has to look it up
    // again.
    PageView* view = ViewOfRecord(win);
    switch (ev->type) {
        case E_CREATE: {
            xvtcm_create_toolbar(win, PAGE_CTL_TOOLBAR, xvt_res_get_toolbar_text(PAGE_WIN_RES));
            RCT r{0, 5, 32, 43};
            xvtcm_create_picbutton(win, PAGE_CTL_SITEBOX, 1200, &r);
            WinRegisterPageWin(win);
            // Once the window is listed: stand-ins that list a page window
            // of their own making keep their own children.
            PageWinCreateChildren(win);
            break;
        }
        case E_DESTROY:
            HelpForgetWindow(win);
            // The registry frees the history, the tools and their timers.
            WinUnregisterPageWin(win);
            return 0;
        case E_FOCUS: PageWinFocusHook(win, ev->v.active.active); break;
        case E_SIZE: PageWinFrameResized(win); break;
        case E_UPDATE: PageWinPaintHeader(win, &ev->v.update.rct); break;
        case E_CLOSE: PageWinClose(win); break;
        case E_MOUSE_DOWN:
            // Activation comes first, so that the mouse handling and the menus work with this
            // window as the current one.
            PageWinActivate(win);
            PageWinIconMouseDown(win, ev);
            break;
        case E_MOUSE_UP: PageWinIconMouseUp(win, ev); break;
        case E_MOUSE_MOVE: PageWinIconMouseMove(win, ev); break;
        case E_MOUSE_DBL:
            PageWinActivate(win);
            PageWinIconDoubleClick(win, ev);
            break;
        case E_CHAR: PageWinFrameKey(win, ev); break;
        case E_COMMAND:
            PageWinActivate(win);
            CmdDispatchPageMenu(win, ev);
            break;
        case E_CONTROL: {
            const CONTROL_INFO& ci = ev->v.ctl.ci;
            if (ev->v.ctl.id == PAGE_CTL_TITLE) {
                // The title field reports three things: an edit, the focus gained and the focus
                // lost. The last one commits the text and then tells the Sitebox side about the
                // title.
                if (!ci.v.edit.focus_change) PageWinTitleEdited(win);
                else if (ci.v.edit.active) PageWinSyncFocus(win);
                else {
                    PageWinCommitTitle(win);
                    if (view) SiteboxDocTitleChanged(view->doc);
                }
            } else if (ev->v.ctl.id == PAGE_CTL_LOCATION) {
                // Gaining the focus is told apart; every other notice of the location field,
                // losing the focus included, goes to the history handling.
                if (ci.v.edit.focus_change && ci.v.edit.active) PageWinSyncFocus(win);
                else PageWinHistoryPicked(win);
            }
            break;
        }
        case E_USER:
            if (ev->v.user.id == PAGE_CTL_TOOLBAR) {
                // The button is put up before its command runs, while the window still shows the
                // view it was pressed for.
                PageWinResetToolButton(win, ev->v.user.l);
                RunToolButton(win, ev->v.user.l);
                // A command such as Back or Reload may replace the view or close the window, so
                // the keyboard focus goes to the drawing window of whatever view is found now.
                if ((view = ViewOfRecord(win)) && view->viewWindow) CaretSetFocus(view->viewWindow);
            } else if (ev->v.user.id == PAGE_CTL_SITEBOX) {
                xvtcm_picbutton_set_state(xvtcm_get_ctl_window(win, PAGE_CTL_SITEBOX), PB_UP);
                if (view) SiteboxOpenForDoc(view->doc);
            }
            break;
        default: break;
    }
    return 0;
}

// Runs once per window, after it is registered. Until viewWindow is set, PageWinFrameResized
// ignores size events, so those that arrive during this method do no harm to half-made children.
void PageWinCreateChildren(WINDOW win) {
    PageView* view = ViewOfRecord(win);
    if (!view) return;
    PageWinSubclassToolbar(win);
    if (PrefMenuType == 1) xvt_vobj_set_visible(xvtcm_get_ctl_window(win, PAGE_CTL_SITEBOX), FALSE);
    if (g_scrollThickness < 0) g_scrollThickness = int(xvt_vobj_get_attr(NULL_WIN, ATTR_VSCROLL_WIDTH));
    RCT rct;
    xvt_vobj_get_client_rect(win, &rct);
    // The layout turns the client rectangle into the drawing area, and the status rectangle is
    // derived from that result, so the order matters.
    PageWinLayoutFrame(win, &rct);
    RCT status = StatusRect(rct);
    view->window = win;
    view->statusWindow = xvt_win_create(WIN_PLAIN, &status, "", 0, win, 0, 0, PageWinStatusEventHandler,
                                        reinterpret_cast<long>(view));
    PageWinInitStatusLine(view->statusWindow);
    WINDOW drawing = xvt_win_create(WIN_PLAIN, &rct, "", 0, win, WSF_VSCROLL | WSF_HSCROLL, 0,
                                    PageWinViewEventHandler, reinterpret_cast<long>(view));
    view->viewWindow = view->outputWindow = drawing;
    RCT client;
    xvt_vobj_get_client_rect(drawing, &client);
    view->clientWidth = client.right - client.left;
    view->clientHeight = client.bottom - client.top;
    PageWinUpdateCursor(view);
    // Here the view is already the window's record, so PageWinShowView finds no older view to take
    // windows from and goes on to the tools, the title and the first layout.
    PageWinShowView(view, win);
}

// Takes the client rectangle in rct and leaves the drawing area there, without scroll bars and
// status line. A window that is too small is asked to grow; the result is then 0 with rct
// unchanged, and nothing has been moved.
int PageWinLayoutFrame(WINDOW win, RCT* rct) {
    FrameRows rows = MeasureRows(win);
    WINDOW titleLabel = xvt_win_get_ctl(win, PAGE_CTL_TITLE_LABEL);
    RCT labelWas = OuterRect(titleLabel);
    int formerLeft = labelWas.left;
    // With a title field of 24 this is 118 + 32 + 48 = 198.
    int minBottom = rows.titleBottom + rows.rowHeight + 48;
    if (rct->right < formerLeft + 80 || rct->bottom < minBottom) {
        // The borders come on top of the client area asked for.
        RCT outer = OuterRect(win), client;
        xvt_vobj_get_client_rect(win, &client);
        int extraW = (outer.right - outer.left) - (client.right - client.left);
        int extraH = (outer.bottom - outer.top) - (client.bottom - client.top);
        WinEnsureMinSize(win, std::max(formerLeft + 160, int(rct->right)) + extraW,
                         std::max(minBottom, int(rct->bottom)) + extraH);
        return 0;
    }
    int labelHeight = labelWas.bottom - labelWas.top;
    if (titleLabel) {
        // The label controls stay hidden but are still moved, because PageWinPaintHeader draws
        // their text at their rectangles.
        xvt_vobj_set_visible(titleLabel, FALSE);
        MoveTo(titleLabel, rows.titleTop - 4, rows.column - rows.titleWidth - 4, rows.titleTop - 4 + labelHeight,
               rows.column - 4);
    }
    MoveTo(xvt_win_get_ctl(win, PAGE_CTL_TITLE), rows.titleTop, rows.column, rows.titleBottom, rct->right - 4);
    MoveTo(xvtcm_get_ctl_window(win, PAGE_CTL_SITEBOX), rows.titleTop - 6, 5, rows.titleTop + 26, 43);
    if (WINDOW label = xvt_win_get_ctl(win, PAGE_CTL_LOCATION_LABEL)) {
        RCT was = OuterRect(label);
        xvt_vobj_set_visible(label, FALSE);
        MoveTo(label, rows.locationTop - 4, rows.column - rows.locationWidth - 8, rows.locationTop - 4 + (was.bottom - was.top),
               rows.column - 4);
    }
    if (WINDOW combo = xvt_win_get_ctl(win, PAGE_CTL_LOCATION)) {
        // The text is read before the move and set again after it, so that the field shows the
        // same URL whatever the move does to it.
        std::string text = Title(combo);
        MoveTo(combo, rows.locationTop, rows.column, rows.locationBottom + 200, rct->right - 4);
        xvt_vobj_set_title(combo, text.c_str());
        PageView* view = ViewOfRecord(win);
        if (view && (view->state & VIEW_STATE_PAINTED)) {
            // The view owns this string: the former one is freed before a new copy takes its
            // place.
            MemFree(view->savedUrlField);
            view->savedUrlField = StrDup(text.c_str());
        }
    }
    int thickness = std::max(g_scrollThickness, 0);
    int bottom = rct->bottom - thickness - PAGE_STATUS_HEIGHT;
    rct->top = short(rows.titleBottom + 7);
    // The drawing area stays at least 20 high: with the title field ending at 118 it starts at 125
    // and ends at 145 or lower.
    rct->bottom = short(std::max(bottom, rct->top + 20));
    rct->right = short(rct->right - thickness);
    return 1;
}

void PageWinFrameResized(WINDOW win) {
    PageView* view = ViewOfRecord(win);
    // Passes over size events that come before the children exist, and a view that does not name
    // this window.
    if (!view || !view->viewWindow || view->window != win) return;
    RCT rct;
    xvt_vobj_get_client_rect(win, &rct);
    if (!PageWinLayoutFrame(win, &rct)) return;
    // The drawing area's top and left do not depend on the window's size, so comparing width and
    // height is enough to tell whether the children must move.
    if (rct.right - rct.left != view->clientWidth || rct.bottom - rct.top != view->clientHeight) {
        xvt_vobj_move(view->viewWindow, &rct);
        RCT status = StatusRect(rct);
        if (view->statusWindow) xvt_vobj_move(view->statusWindow, &status);
    }
    xvt_dwin_invalidate_rect(win, nullptr);
}

// Makes the view the record of the window and its children, brings the frame up to date and lays
// the page out. The former view is fetched first, because setting the window's data below loses
// it.
void PageWinShowView(PageView* view, WINDOW win) {
    PageView* old = ViewOfRecord(win);
    PlatViewDetached(win);
    if (old && old != view) {
        view->viewWindow = old->viewWindow;
        view->outputWindow = old->outputWindow;
        view->statusWindow = old->statusWindow;
        // The status window still shows the former view's text. The new buffer must hold the same,
        // or PageWinSetStatusLine would compare with the wrong text and leave old characters
        // standing.
        std::memcpy(view->statusText, old->statusText, sizeof view->statusText);
    }
    view->window = win;
    xvt_vobj_set_data(win, reinterpret_cast<long>(view));
    // The children find their view through their own data, so all three windows must change
    // together; one left out would go on working with the former view.
    if (view->viewWindow) xvt_vobj_set_data(view->viewWindow, reinterpret_cast<long>(view));
    if (view->statusWindow) xvt_vobj_set_data(view->statusWindow, reinterpret_cast<long>(view));
    // The window's tools go with the view it shows: from the view shown
    // until now, else from a neighbour entry that holds them.  A new entry
    // need not be the shown one's neighbour (it may go after forward
    // entries that were kept).
    PageView* neighbour = old && old != view && old->tools ? old
                          : view->historyBack && view->historyBack->tools ? view->historyBack
                          : view->historyForward && view->historyForward->tools ? view->historyForward
                                                                                 : nullptr;
    if (neighbour) {
        // The tools have one owner at a time: they are moved, not copied, and the giver's pointer
        // is cleared so that they are not freed twice. The open dialogs are then pointed at the
        // new view.
        view->tools = neighbour->tools;
        neighbour->tools = nullptr;
        WinRetargetPageTools(view->tools, view);
    } else if (!view->tools) {
        view->tools = PageWinCreateTools();
        // Puts the Stop button and the new busy counter into the idle state.
        PageWinSetBusy(view, false);
    }
    if (view->viewWindow) {
        RCT client;
        xvt_vobj_get_client_rect(view->viewWindow, &client);
        // A view from the history may have been measured at another window size, so its client
        // size is taken anew before the layout uses it.
        view->clientWidth = client.right - client.left;
        view->clientHeight = client.bottom - client.top;
    }
    Doc* doc = view->doc;
    view->styleSheet = doc && doc->styleSheet ? doc->styleSheet : StyleDefault;
    if (doc && !doc->styleSheet) doc->styleSheet = StyleDefault;
    // A page without a title is named by its URL; without a Doc the title is empty.
    WinSetPageWinTitle(win, doc ? (doc->title ? doc->title : doc->url) : "");
    PageWinFocusChanged(view);
    if (view->viewWindow) CaretEnable(view->viewWindow, 1);
    PageWinFillHistoryList(view);
    WINDOW title = xvt_win_get_ctl(win, PAGE_CTL_TITLE);
    if (title) {
        xvt_vobj_set_title(title, doc && doc->title ? doc->title : "");
        xvt_vobj_set_enabled(title, TRUE);
    }
    if (WINDOW label = xvt_win_get_ctl(win, PAGE_CTL_TITLE_LABEL)) xvt_vobj_set_enabled(label, TRUE);
    if (doc && doc->url) PlatSetIconTitle(win, NameLast(doc->url));
    // The layout precedes the scroll to the fragment, since the place to scroll to is known once
    // the paragraphs are laid out.
    PageWinRelayout(view, true);
    PageWinUpdateMenus(view, true);
    PageWinScrollToFragment(view);
    WinTrimImageMemory();
    PageWinSyncReadOnly(view);
    EditNoteSelChange(view);
    if (doc && !(doc->flags & (DOC_LOADED | DOC_LOADING))) {
        PageWinReload(win);
        // The reload's wait lets events through: the window may be gone.
        if (!xvt_vobj_is_valid(win) || PageWinViewOf(win) != view) return;
    }
    // A formIndex of -1 means that there is no form to fill; otherwise the values kept in the
    // pending request are put back into the form's controls.
    if (view->pendingRequest && view->formIndex != -1) {
        if (VPara* form = ViewFindVPara(view, nullptr, view->formIndex)) FormCtlRestoreValues(view, view->pendingRequest, form);
    }
    view->lastFormPara = nullptr;
    if (view->viewWindow && doc) {
        xvt_dwin_set_back_color(view->viewWindow, doc->bgColor);
        xvt_dwin_set_fore_color(view->viewWindow, doc->textColor);
        xvt_dwin_clear(view->viewWindow, doc->bgColor);
        xvt_dwin_invalidate_rect(view->viewWindow, nullptr);
    }
    ColorSetViewPalette(view);
}

void PageWinReplaceView(PageView* view, WINDOW win, PageView* old) {
    // The former view's paragraphs are freed before the new view is laid out, and are kept when
    // both are the same view.
    if (old && old != view) ViewFreeParas(old);
    PageWinShowView(view, win);
}

void PageWinPaintHeader(WINDOW win, const RCT* update) {
    PageView* view = ViewOfRecord(win);
    RCT client;
    xvt_vobj_get_client_rect(win, &client);
    // Without an update rectangle the whole client area is painted.
    RCT clip = update ? *update : client;
    xvt_dwin_set_clip(win, &clip);
    FrameRows rows = MeasureRows(win);
    // With a row of 32 this is 86: the grey band covers rows 0 to 86, the dark double line lies on
    // 85 and 86, and the page's background colour starts at 87. The areas are filled before the
    // labels, the icon and the lines that lie on them.
    int bandBottom = rows.rowHeight + 54;
    PageWinFillRect(win, RCT{0, client.left, short(bandBottom + 1), client.right}, PAGE_LIGHT_GREY);
    DrawLabel(win, xvt_win_get_ctl(win, PAGE_CTL_LOCATION_LABEL), 8);
    if (IMAGE icon = GraphDocStateIcon(PageWinIconState(view ? view->doc : nullptr))) {
        short w = 0, h = 0;
        xvt_image_get_dimensions(icon, &w, &h);
        RCT source{0, 0, h, w};
        xvt_dwin_draw_image(win, icon, &PAGE_ICON_RECT, &source);
    }
    PageWinFillRect(win, RCT{short(bandBottom + 1), client.left, client.bottom, client.right}, SysBackColor);
    DrawLabel(win, xvt_win_get_ctl(win, PAGE_CTL_TITLE_LABEL), 8);
    if (view && view->viewWindow) {
        RCT drawing = OuterRect(view->viewWindow);
        PageWinDrawLine(win, short(clip.left), short(drawing.top - 2), short(clip.right), short(drawing.top - 2), COLOR_BLACK);
    }
    PageWinDrawLine(win, short(clip.left), short(rows.rowHeight + 53), short(clip.right), short(rows.rowHeight + 53), PAGE_DARK_GREY);
    PageWinDrawLine(win, short(clip.left), short(rows.rowHeight + 54), short(clip.right), short(rows.rowHeight + 54), PAGE_DARK_GREY);
    xvt_dwin_set_clip(win, nullptr);
}

void PageWinRedrawPageIcon(PageView* view) {
    if (view && view->window) xvt_dwin_invalidate_rect(view->window, &PAGE_ICON_RECT);
}

void PageWinSubclassToolbar(WINDOW win) {
    WINDOW toolbar = xvtcm_get_ctl_window(win, PAGE_CTL_TOOLBAR);
    if (!toolbar) return;
    // The former handler is saved once, before the hook is put in. Saving it again from a window
    // that already has the hook would make the hook call itself without end.
    if (!g_toolbarHandler) g_toolbarHandler = xvt_win_get_handler(toolbar);
    xvt_win_set_handler(toolbar, PageWinToolbarEventHook);
    for (const long* id = SUBCLASSED_BUTTONS; *id; ++id) {
        WINDOW button = toolbar_get_ctl_window(toolbar, *id);
        if (!button) continue;
        if (!g_buttonHandler) g_buttonHandler = xvt_win_get_handler(button);
        xvt_win_set_handler(button, PageWinToolButtonEventHook);
    }
}

// Keys go to the page and stop here. A pointer move over the bare toolbar brings the page state
// back in place of a button's name, and then goes on to the former handler like the other events.
long PageWinToolbarEventHook(WINDOW toolbar, EVENT* ev) {
    PageView* view = ViewOfRecord(FrameOf(toolbar));
    if (ev->type == E_CHAR && view) {
        PageWinHandleKey(view, ev);
        return 0;
    }
    if (ev->type == E_MOUSE_MOVE && view) PageWinShowPageState(view);
    return g_toolbarHandler ? g_toolbarHandler(toolbar, ev) : 0;
}

const char* PageWinToolName(long buttonId) {
    switch (buttonId) {
        case 1: return "Cut";
        case 2: return "Copy";
        case 3: return "Paste";
        case 17: return "Copy URL";
        case 18: return "Paste URL";
        case 40: return "Describe Page";
        case 41: return "Search Server";
        case 42: return "Peli Links";
        case 43: return "Reload";
        case 20: return "Back";
        case 21: return "Forward";
        case 22: return "Abort Communication";
        default: return "";
    }
}

// Tracks a press itself, and lets the former handler see just the release that ends inside the
// button. The state between the events is kept in the button's own data: 3 while held with the
// pointer inside, 2 while held outside, 0 when free.
long PageWinToolButtonEventHook(WINDOW button, EVENT* ev) {
    WINDOW frame = FrameOf(button);
    PageView* view = ViewOfRecord(frame);
    switch (ev->type) {
        case E_CHAR:
            if (view) PageWinHandleKey(view, ev);
            return 0;
        case E_MOUSE_DOWN:
        case E_MOUSE_DBL: {
            int state = xvtcm_picbutton_get_state(button);
            // A disabled button swallows the press, so no tracking starts and the release that
            // follows finds 0.
            if (state == PB_DISABLED || state == PB_DISABLED_LATCHED) return 0;
            xvtcm_picbutton_set_data(button, TRACKING | TRACK_INSIDE);
            xvtcm_picbutton_set_state(button, PB_DOWN);
            // The trap comes after the new look, which would end it.
            xvt_win_trap_pointer(button);
            return 0;
        }
        case E_MOUSE_MOVE: {
            long data = xvtcm_picbutton_get_data(button);
            if (data & TRACKING) {
                PNT p = ev->v.mouse.where;
                long inside = p.v >= 0 && p.v <= 34 && p.h >= 0 && p.h <= 34 ? TRACK_INSIDE : 0;
                // Acts just when the pointer crosses the edge: a move from 34 to 35 takes the data
                // from 3 to 2 and lifts the button, the way back presses it again. The trap is
                // renewed after each change of look.
                if (inside != (data & TRACK_INSIDE)) {
                    xvtcm_picbutton_set_state(button, inside ? PB_DOWN : PB_UP);
                    xvtcm_picbutton_set_data(button, inside + TRACKING);
                    xvt_win_trap_pointer(button);
                }
            } else if (view && CurrentWinRecord == view) {
                PageWinSetStatus(view, PageWinToolName(ToolButtonId(button)));
                view->state |= VIEW_STATE_TOOL_TEXT;
            }
            return 0;
        }
        case E_MOUSE_UP: {
            long data = xvtcm_picbutton_get_data(button);
            xvt_win_release_pointer();
            // The press is over before the former handler runs, so a move that arrives during the
            // command is not taken for tracking.
            xvtcm_picbutton_set_data(button, 0);
            // A release outside lifts the button and runs nothing; one without a press changes no
            // look. With the data at 3 the event goes on to the former handler.
            if (!(data & TRACK_INSIDE)) {
                if (data & TRACKING) xvtcm_picbutton_set_state(button, PB_UP);
                return 0;
            }
            break;
        }
        default: break;
    }
    return g_buttonHandler ? g_buttonHandler(button, ev) : 0;
}

// The toolbar and its buttons are windows of their own, so each is invalidated by itself along
// with the frame, the drawing window and the status window.
void PageWinInvalidateAll(PageView* view) {
    if (!view) return;
    if (view->window) {
        xvt_dwin_invalidate_rect(view->window, nullptr);
        WINDOW toolbar = xvtcm_get_ctl_window(view->window, PAGE_CTL_TOOLBAR);
        if (toolbar) {
            xvt_dwin_invalidate_rect(toolbar, nullptr);
            for (const long* id = SUBCLASSED_BUTTONS; *id; ++id)
                if (WINDOW button = toolbar_get_ctl_window(toolbar, *id)) xvt_dwin_invalidate_rect(button, nullptr);
        }
    }
    if (view->viewWindow) xvt_dwin_invalidate_rect(view->viewWindow, nullptr);
    if (view->statusWindow) xvt_dwin_invalidate_rect(view->statusWindow, nullptr);
}

void PageWinActivate(WINDOW win) {
    PageView* view = ViewOfRecord(win);
    if (!view) return;
    // The tools of the window that showed them are hidden before this window's appear. This is
    // checked even when the view is already current, since new tools may not be shown yet.
    if (view->tools && !(view->tools->toolFlags & TOOLS_SHOWN)) {
        WinHideActiveTools();
        WinShowViewTools(view);
        view->tools->toolFlags |= TOOLS_SHOWN;
    }
    // Called on every click and menu command, so the menus and the status text are refreshed just
    // when the current view changes.
    if (CurrentWinRecord == view) return;
    CurrentWinRecord = view;
    PageWinUpdateMenus(view, false);
    PageWinShowPageState(view);
}

void PageWinFocusHook(WINDOW, int) {}

void PageWinContentChanged(long, long) {}
void PageWinContentChanged(PageView*) {}
