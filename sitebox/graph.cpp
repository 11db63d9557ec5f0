/*
 * Handles the pointer, scrolling and zoom of a Sitebox window's graph, which shows pages as nodes
 * that can be selected, moved, opened and dragged out. GraphWinEvent receives the window's events
 * and hands them on; a press, the moves after it and the release form one gesture, whose state
 * lives in the SiteboxWin's pointerFlags, clickKind, pointerPage and grab fields. Nodes are stored
 * in content units and the origins in window pixels, so a window point becomes content by adding
 * the origin and then multiplying by the zoom. Selection and drag frame are drawn by inversion, so
 * each must be drawn a second time, at the same place, to vanish.
 */
#include "sitebox/graph.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/attr.h"
#include "kit/cursor.h"
#include "kit/dwin.h"
#include "kit/menu.h"
#include "kit/scroll.h"
#include "kit/vobj.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"
#include "res/menus.h"
#include "shell/services.h"
#include "sitebox/lifecycle.h"
#include "sitebox/pages.h"
#include "sitebox/window.h"

namespace {

// Window pixels for one line step on either axis, whatever the zoom.
constexpr int32_t SCROLL_LINE = 13;
constexpr int32_t FIX_DISTANCE = 5;  // a node moved further than this is fixed where it was dropped

bool Shown(const SiteboxWin* win) { return win && win->graph && xvt_vobj_is_valid(win->graph); }
// The zoom is a divisor: a larger number gives a smaller picture. The stored value is clamped on
// each read, so the divisions and multiplications below work within the limits even if the field
// is out of range.
int32_t Zoom(const SiteboxWin* win) { return std::clamp<int32_t>(win->zoom, SITEBOX_ZOOM_MIN, SITEBOX_ZOOM_MAX); }

// The area that answers to the pointer reaches GRAPH_HOVER_ROWS content units below the node. The
// inclusive form also takes the right and bottom edges: with right at 40, x = 40 is inside when
// inclusive and outside otherwise.
bool Contains(const SiteboxPage* p, int64_t x, int64_t y, bool inclusive) {
    int64_t right = p->node.right, bottom = int64_t(p->node.bottom) + GRAPH_HOVER_ROWS;
    return p->node.left <= x && p->node.top <= y && (inclusive ? x <= right && y <= bottom : x < right && y < bottom);
}

// An external page, or one whose name is already a URL, goes by its name alone; other names are
// joined to the Sitebox's base, with a null base taken as empty.
std::string PageURL(const Sitebox* box, const SiteboxPage* page) {
    if ((page->flags & SITEBOX_PAGE_EXTERNAL) || NameIsUrl(page->name)) return page->name;
    return NameJoinString(box->base ? box->base : "", page->name);
}

// Node and title move by the same amount, so the label keeps its place relative to its node.
// Widths and heights don't change.
void Shift(SiteboxPage* p, int64_t dx, int64_t dy) {
    auto move = [](SiteboxRect& r, int64_t dx, int64_t dy) {
        r.left = int32_t(r.left + dx), r.right = int32_t(r.right + dx);
        r.top = int32_t(r.top + dy), r.bottom = int32_t(r.bottom + dy);
    };
    move(p->node, dx, dy);
    move(p->titleRect, dx, dy);
}

// The node where the window point puts it, the grab kept inside it.
void MoveTo(SiteboxWin* win, SiteboxPage* p, int32_t x, int32_t y) {
    // The grab is in window pixels, so it is subtracted before scaling. At zoom 2 with origin 0, a
    // node at left 100 pressed at 53 has grab 3; the pointer at 63 gives (63 - 3) * 2 = 120, a
    // shift of 20. The target is absolute, so repeated moves don't add up errors.
    int64_t d = Zoom(win);
    Shift(p, (int64_t(x) + win->originX - win->grabX) * d - p->node.left,
          (int64_t(y) + win->originY - win->grabY) * d - p->node.top);
}

// An inverted figure over the node: filled, or an outline.
void Invert(SiteboxWin* win, SiteboxPage* page, bool filled) {
    // Without a valid graph window nothing is drawn, so callers may pass through here while the
    // window is closed or with a null page.
    if (!Shown(win) || !page) return;
    DRAW_CTOOLS saved{};
    xvt_dwin_get_draw_ctools(win->graph, &saved);
    DRAW_CTOOLS tools = saved;
    // XOR makes the figure its own eraser: a second call with the same node position, origin and
    // zoom restores the pixels. A change to one of these between the two calls would leave traces.
    tools.mode = M_XOR;
    if (filled) {
        tools.pen.pat = PAT_HOLLOW;
        tools.brush.pat = PAT_SOLID;
        tools.brush.color = saved.fore_color;
    } else {
        tools.pen.pat = PAT_SOLID;
        tools.pen.style = P_SOLID;
        tools.pen.width = 1;
        tools.pen.color = saved.fore_color;
        tools.brush.pat = PAT_HOLLOW;
    }
    xvt_dwin_set_draw_ctools(win->graph, &tools);
    PNT at = GraphToWindow(win, page->node.left, page->node.top);
    short side = short(SITEBOX_NODE_SIZE / Zoom(win));
    RCT r{at.v, at.h, short(at.v + side), short(at.h + side)};
    xvt_dwin_draw_rect(win->graph, &r);
    xvt_dwin_set_draw_ctools(win->graph, &saved);
}

// Keeps pointerPage and the status line in step with the pointer. The status is written when the
// page changes, not at each move, and shows the title, or the name when the title is null or
// empty.
void Hover(SiteboxWin* win, PNT where) {
    int64_t d = Zoom(win);
    int64_t x = (int64_t(where.h) + win->originX) * d, y = (int64_t(where.v) + win->originY) * d;
    // The page already under the pointer is tested first and with its edges included, so it keeps
    // the hover on its border and where another node overlaps it.
    if (win->pointerPage && Contains(win->pointerPage, x, y, true)) return;
    SiteboxPage* hit = GraphPageAt(win, where);
    if (hit == win->pointerPage) return;
    win->pointerPage = hit;
    if (hit) SiteboxWinStatus(win, hit->title && *hit->title ? hit->title : hit->name);
    else SiteboxWinStatusCorrupt(win);
}

void Scroll(SiteboxWin* win, SCROLL_TYPE type, EVENT* ev) {
    bool vertical = type == VSCROLL;
    SCROLL_CONTROL what = ev->v.scroll.what;
    int32_t origin = vertical ? win->originY : win->originX;
    // A thumb event carries the new origin itself; the other kinds give a step from the present
    // one. Neither is limited here, since ScrollTo clamps the result.
    if (what == SC_THUMB || what == SC_THUMBTRACK) origin = ev->v.scroll.pos;
    else origin += vertical ? GraphScrollAmountV(win, what) : GraphScrollAmountH(win, what);
    if (vertical) GraphScrollV(win, origin);
    else GraphScrollH(win, origin);
}

// Zooming out raises the number, so that item is enabled below the maximum and zooming in above
// the minimum.
void MenusFollowZoom(SiteboxWin* win) {
    if (!win->window || !xvt_vobj_is_valid(win->window)) return;
    xvt_menu_set_item_enabled(win->window, CMD_SITEBOX_ZOOM_OUT, win->zoom < SITEBOX_ZOOM_MAX ? TRUE : FALSE);
    xvt_menu_set_item_enabled(win->window, CMD_SITEBOX_ZOOM_IN, win->zoom > SITEBOX_ZOOM_MIN ? TRUE : FALSE);
    xvt_menu_update(win->window);
}

// A step of -1 enlarges the picture and +1 shrinks it. At a limit it beeps and changes nothing.
void Zoom(SiteboxWin* win, int32_t step) {
    if (!win || !win->sitebox) return;
    int32_t old = Zoom(win);
    if ((step < 0 && old <= SITEBOX_ZOOM_MIN) || (step > 0 && old >= SITEBOX_ZOOM_MAX)) {
        xvt_scr_beep();
        return;
    }
    // The order matters: GraphRescaleOrigin reads the new zoom from the window and the old one
    // from its argument, and GraphSetScrollBars then clamps the rescaled origin to the new extent
    // before the repaint is asked for.
    win->zoom = old + step;
    GraphRescaleOrigin(win, old);
    GraphSetScrollBars(win);
    MenusFollowZoom(win);
    GraphInvalidate(win->sitebox);
}

// The double click's action on the selected page.
void OpenSelected(SiteboxWin* win, bool control) {
    Sitebox* box = win->sitebox;
    SiteboxPage* page = win->selected;
    if (!page) return;
    if (control) {
        SiteboxWinCopyURL(win->window);
        return;
    }
    std::string url = PageURL(box, page);
    bool external = page->flags & SITEBOX_PAGE_EXTERNAL, member = page->flags & SITEBOX_PAGE_MEMBER;
    // A page that is neither external nor a member is first taken into the Sitebox, if it has a
    // document or its URL exists; this double click does not open it, the next one does. Testing
    // the document first spares the existence check.
    if (!external && !member && (page->document || LoadURLExists(url.c_str()))) {
        page->flags |= SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_REDRAW;
        GraphRedrawNode(box, page);
        SiteboxMarkDirty(box);
    } else if (Doc* doc = page->document) {
        PageView* view = doc->views;
        if (view && view->window && xvt_vobj_is_valid(view->window)) PlatShowWindow(view->window);
        else if (doc->url) SubmitURL(doc->url, nullptr, 1, 0, 0, box->base);
    } else if (member && StrIPrefix("application/x-pelimap", page->mimeType)) {
        if (!MapEdOpenForPage(box, page->name)) xvt_dm_post_error("Can't open window");
    } else if (member || external || StrIPrefix("text/html", page->mimeType)) {
        SubmitURL(url.c_str(), nullptr, 1, 0, 0, box->base);
    }
}

// A page dragged out of the graph and let go at the window point.
void DropOut(SiteboxWin* win, EVENT* ev) {
    Sitebox* box = win->sitebox;
    SiteboxPage* page = win->pointerPage;
    PlatSetCursor(win->graph, PLAT_CURSOR_ARROW);
    if (!page) return;
    // The event's point is relative to the graph, while WinFindAtPoint works in screen
    // coordinates, so a copy is translated and the event stays as it was.
    PNT screen = ev->v.mouse.where;
    xvt_vobj_translate_points(win->graph, reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)),
                              &screen, 1);
    void* target = WinFindAtPoint(win, screen);
    if (target) AppAbortViewLoads(target, ABORT_SPARE_COPIES_AND_NEW_WINDOWS);
    std::string url = PageURL(box, page);
    std::string title = page->title ? page->title : "";
    // Both kinds of window record begin with a 16-bit tag, which is read before the pointer is
    // cast to either type. No target gives 0, which falls through to the last branch.
    uint16_t tag = target ? *static_cast<uint16_t*>(target) : 0;
    if (tag == SITEBOX_WIN_TAG) {
        if (Sitebox* other = static_cast<SiteboxWin*>(target)->sitebox) SiteboxImport(other, url.c_str(), -1, -1);
    } else if (tag == PAGEVIEW_TAG && ev->v.mouse.button != MOUSE_LEFT) {
        PageWinDropLink(static_cast<PageView*>(target), screen.h, screen.v, url.c_str(), title.c_str());
    } else if (tag == PAGEVIEW_TAG) {
        SubmitURL(url.c_str(), static_cast<PageView*>(target), 0, 0, 0, box->base);
    } else {
        SubmitURL(url.c_str(), nullptr, 1, 0, 0, box->base);
    }
}

// The origin clamped into the content, the client area moved with it.
void ScrollTo(SiteboxWin* win, SCROLL_TYPE type, int32_t origin) {
    if (!win) return;
    bool vertical = type == VSCROLL;
    int32_t extent = (vertical ? win->contentHeight : win->contentWidth) / Zoom(win);
    int32_t& current = vertical ? win->originY : win->originX;
    // The lower bound is applied last: when the content is smaller than the window the upper limit
    // is negative and the origin becomes 0. With extent 500 and a window of 300, an origin of 350
    // becomes 200.
    origin = std::max(std::min(origin, extent - (vertical ? win->graphHeight : win->graphWidth)), 0);
    if (origin == current) return;
    // Positive moves the picture down or right: going from origin 100 to 113 gives -13, so it
    // rises by 13. The limit keeps the distance within a 16-bit coordinate.
    int32_t moved = std::clamp(current - origin, -32000, 32000);
    bool shown = Shown(win);
    // What waits to be drawn is drawn at the old origin first.
    if (shown) xvt_dwin_update(win->graph);
    // This writes through the reference into the window's origin, and it happens even when the
    // graph is not shown, so the position is kept for later drawing.
    current = origin;
    if (!shown) return;
    RCT client{};
    xvt_vobj_get_client_rect(win->graph, &client);
    xvt_dwin_scroll_rect(win->graph, &client, vertical ? 0 : moved, vertical ? moved : 0);
    xvt_sbar_set_pos(win->graph, type, origin);
}

}  // namespace

// Of overlapping nodes the last in the list wins, so the loop runs to the end rather than stopping
// at the first hit. Pages still flagged new are passed over. Null when nothing is hit.
SiteboxPage* GraphPageAt(SiteboxWin* win, PNT where) {
    if (!win || !win->sitebox) return nullptr;
    int64_t d = Zoom(win);
    int64_t x = (int64_t(where.h) + win->originX) * d, y = (int64_t(where.v) + win->originY) * d;
    SiteboxPage* hit = nullptr;
    for (SiteboxPage* p = win->sitebox->firstPage; p; p = p->next)
        if (!(p->flags & SITEBOX_PAGE_NEW) && Contains(p, x, y, false)) hit = p;
    return hit;
}

void GraphDrawSelection(SiteboxWin* win, SiteboxPage* page) { Invert(win, page, true); }
void GraphDrawDragFrame(SiteboxWin* win, SiteboxPage* page) { Invert(win, page, false); }

// A null page clears the selection. The old node must still exist and be where it was when it was
// inverted, because it is inverted again here to remove the mark.
void GraphSelectPage(SiteboxWin* win, SiteboxPage* page) {
    if (!win || win->selected == page) return;
    SiteboxPage* old = win->selected;
    // The menu title changes when the selection goes between some page and none; going from one
    // page to another leaves it alone.
    if (!old != !page && win->window && xvt_vobj_is_valid(win->window))
        xvt_menu_set_item_title(win->window, CMD_COPY_URL, page ? "Copy URL of Page" : "Copy URL of Sitebox");
    if (old) GraphDrawSelection(win, old);
    if (page && Shown(win)) {
        GraphDrawSelection(win, page);
        if (Zoom(win) == 1) {
            // The label again over what the inversion may have reached.
            DRAW_CTOOLS saved{};
            xvt_dwin_get_draw_ctools(win->graph, &saved);
            if (!MonoDisplay) {
                COLOR color = page->flags & SITEBOX_PAGE_EXTERNAL ? GRAPH_TITLE_EXTERNAL
                              : page->flags & SITEBOX_PAGE_MEMBER ? GRAPH_TITLE_MEMBER
                                                                  : GRAPH_TITLE_GHOST;
                xvt_dwin_set_fore_color(win->graph, color);
            }
            PNT at = GraphToWindow(win, page->titleRect.left, int64_t(page->titleRect.top) + page->titleBaseline);
            xvt_dwin_draw_text(win->graph, at.h, at.v, page->name ? NameLastPart(page->name) : "", -1);
            xvt_dwin_set_draw_ctools(win->graph, &saved);
        }
    }
    // Set before the menus are updated, so that they are worked out with the new selection in
    // place.
    win->selected = page;
    SiteboxWinUpdateMenus(win);
    if (win->window && xvt_vobj_is_valid(win->window)) xvt_menu_update(win->window);
}

// A page that is already selected is not scrolled to, even when it lies out of view;
// GraphScrollToPage does that unconditionally.
void GraphShowPage(SiteboxWin* win, SiteboxPage* page) {
    if (!win || win->selected == page) return;
    GraphScrollToPage(win, page);
    GraphSelectPage(win, page);
}

void GraphScrollToPage(SiteboxWin* win, SiteboxPage* page) {
    if (!win || !page) return;
    int32_t d = Zoom(win);
    int32_t t = page->node.top / d, b = page->titleRect.bottom / d;
    // Vertically the node's top and the title's bottom must both be in view. If not, the node is
    // put a sixteenth of the window height below the top: at zoom 1 with a height of 320, a node
    // at 1000 gives origin 980, clamped afterwards.
    if (t < win->originY || win->originY + win->graphHeight < b) GraphScrollV(win, t - win->graphHeight / 16);
    // Horizontally the rectangle that starts further left, node or title, stands for the page.
    const SiteboxRect& r = page->node.left <= page->titleRect.left ? page->node : page->titleRect;
    int32_t l = r.left / d, right = r.right / d;
    if (l < win->originX || win->originX + win->graphWidth < right) GraphScrollH(win, l - win->graphWidth / 16);
}

void GraphScrollV(SiteboxWin* win, int32_t origin) { ScrollTo(win, VSCROLL, origin); }
void GraphScrollH(SiteboxWin* win, int32_t origin) { ScrollTo(win, HSCROLL, origin); }

void GraphSetScrollBars(SiteboxWin* win) {
    if (!win) return;
    int32_t d = Zoom(win);
    int32_t a = win->contentWidth / d, b = win->contentHeight / d;
    // The origins are clamped before the check for a shown window, so they are valid for the
    // current content and zoom even when there are no bars to set.
    win->originY = std::max(std::min(win->originY, b - win->graphHeight), 0);
    win->originX = std::max(std::min(win->originX, a - win->graphWidth), 0);
    if (!Shown(win)) return;
    // The range is at least one more than the window's extent, so the proportion stays below it
    // when all the content fits: content 200 high in a window of 300 gives range 301 and
    // proportion 300.
    xvt_sbar_set_range(win->graph, VSCROLL, 0, std::max(b, win->graphHeight + 1));
    xvt_sbar_set_proportion(win->graph, VSCROLL, win->graphHeight);
    xvt_sbar_set_pos(win->graph, VSCROLL, win->originY);
    xvt_sbar_set_range(win->graph, HSCROLL, 0, std::max(a, win->graphWidth + 1));
    xvt_sbar_set_proportion(win->graph, HSCROLL, win->graphWidth);
    xvt_sbar_set_pos(win->graph, HSCROLL, win->originX);
}

// Keeps the same content at the top left corner; the window must already hold the new zoom. Going
// from zoom 2 to 3, origin 300 becomes 300 * 2 / 3 = 200, and both stand for content position 600.
void GraphRescaleOrigin(SiteboxWin* win, int32_t oldZoom) {
    if (!win) return;
    int64_t d = Zoom(win);
    win->originX = int32_t(int64_t(win->originX) * oldZoom / d);
    win->originY = int32_t(int64_t(win->originY) * oldZoom / d);
}

int32_t GraphScrollAmountV(SiteboxWin* win, SCROLL_CONTROL what) {
    switch (what) {
    case SC_LINE_UP: return -SCROLL_LINE;
    case SC_LINE_DOWN: return SCROLL_LINE;
    case SC_PAGE_UP: return -win->graphHeight;
    case SC_PAGE_DOWN: return win->graphHeight;
    // An unlisted control gives 0, so the origin does not move and ScrollTo returns at once.
    default: return 0;
    }
}

int32_t GraphScrollAmountH(SiteboxWin* win, SCROLL_CONTROL what) {
    switch (what) {
    case SC_LINE_UP: return -SCROLL_LINE;
    case SC_LINE_DOWN: return SCROLL_LINE;
    case SC_PAGE_UP: return -win->graphWidth;
    case SC_PAGE_DOWN: return win->graphWidth;
    default: return 0;
    }
}

void GraphMouseDown(SiteboxWin* win, EVENT* ev) {
    // With the pointer trapped, moves and the release still arrive when the pointer leaves the
    // graph, which dragging a page out depends on.
    if (Shown(win)) xvt_win_trap_pointer(win->graph);
    PNT where = ev->v.mouse.where;
    Hover(win, where);
    SiteboxPage* page = GraphPageAt(win, where);
    // Hover may have kept a page by its edge; a press counts strictly, so the page is set again
    // from the exact hit before it is selected and grabbed.
    win->pointerPage = page;
    GraphSelectPage(win, page);
    int32_t d = Zoom(win);
    if (page) {
        win->grabX = where.h + win->originX - page->node.left / d;
        win->grabY = where.v + win->originY - page->node.top / d;
    } else {
        // -1 marks a press on empty ground, and GraphMouseMove then moves nothing. A real grab
        // can't be -1, since the hit test puts the point at or beyond the node's left and top.
        win->grabX = win->grabY = -1;
    }
    win->clickKind = SITEBOX_CLICK_SINGLE;
    win->pointerFlags |= SITEBOX_POINTER_HELD;
    win->clickV = where.v;
    win->clickH = where.h;
}

// Records the kind of click; the page is opened at the release. The grab and click point remain
// those of the press before.
void GraphDoubleClick(SiteboxWin* win, EVENT*) {
    win->clickKind = SITEBOX_CLICK_DOUBLE;
    win->pointerFlags |= SITEBOX_POINTER_HELD;
}

void GraphMouseMove(SiteboxWin* win, EVENT* ev) {
    PNT where = ev->v.mouse.where;
    if (!(win->pointerFlags & SITEBOX_POINTER_HELD)) {
        Hover(win, where);
        return;
    }
    SiteboxPage* page = win->pointerPage;
    if (!page || win->grabX == -1) return;
    // The old frame must be inverted away before MoveTo changes the node, or it would stay on the
    // screen.
    if (win->pointerFlags & SITEBOX_POINTER_MOVING) GraphDrawDragFrame(win, page);
    if (where.h >= 0 && where.h < win->graphWidth && where.v >= 0 && where.v < win->graphHeight) {
        if (win->pointerFlags & SITEBOX_POINTER_DRAGGING) {
            win->pointerFlags &= uint16_t(~SITEBOX_POINTER_DRAGGING);
            PlatSetCursor(win->graph, PLAT_CURSOR_ARROW);
        }
        win->pointerFlags |= SITEBOX_POINTER_MOVING;
        MoveTo(win, page, where.h, where.v);
        GraphDrawDragFrame(win, page);
    } else {
        if (!(win->pointerFlags & SITEBOX_POINTER_DRAGGING)) {
            win->pointerFlags |= SITEBOX_POINTER_DRAGGING;
            PlatSetCursor(win->graph, PLAT_CURSOR_LINK_HELD);
            // Once outside, the node returns to where the press found it, as the gesture has
            // become a drag out of the graph rather than a move. Coming back inside resumes the
            // move from the pointer's position.
            MoveTo(win, page, win->clickH, win->clickV);
        }
        win->pointerFlags &= uint16_t(~SITEBOX_POINTER_MOVING);
    }
}

void GraphMouseUp(SiteboxWin* win, EVENT* ev) {
    if (KitPointerTrapOwner() == win->graph) xvt_win_release_pointer();
    // The release is first treated as a move while the button still counts as held, so the final
    // position and the choice between moving and dragging out are current. Even a still click sets
    // the moving flag here, and the code below undoes it.
    GraphMouseMove(win, ev);
    if (!(win->pointerFlags & SITEBOX_POINTER_HELD)) return;
    win->pointerFlags &= uint16_t(~SITEBOX_POINTER_HELD);
    PNT where = ev->v.mouse.where;
    // Horizontal and vertical window pixels are added: 3 across and 2 down make 5, which puts the
    // node back, while 4 and 2 make 6 and fix it.
    int32_t distance = std::abs(win->clickV - where.v) + std::abs(win->clickH - where.h);
    SiteboxPage* page = win->pointerPage;
    if ((win->pointerFlags & SITEBOX_POINTER_MOVING) && page) {
        GraphDrawDragFrame(win, page);
        win->pointerFlags &= uint16_t(~SITEBOX_POINTER_MOVING);
        if (distance > FIX_DISTANCE) {
            page->flags |= SITEBOX_PAGE_FIXED;
            SiteboxMarkDirty(win->sitebox);
            GraphInvalidate(win->sitebox);
        } else {
            // A node barely moved goes back where it was: it is not fixed,
            // and what it answers to must stay where it shows.
            MoveTo(win, page, win->clickH, win->clickV);
        }
    }
    if (win->pointerFlags & SITEBOX_POINTER_DRAGGING) {
        win->pointerFlags &= uint16_t(~SITEBOX_POINTER_DRAGGING);
        // The id is taken beforehand because neither the Sitebox nor the window record may be
        // touched after the drop until the lookup has found both again.
        uint32_t id = win->sitebox->id;
        DropOut(win, ev);
        // The drop may have closed the Sitebox or its window.
        Sitebox* box = SiteboxFindById(id);
        if (!box || box->window != win) return;
    }
    if (win->clickKind == SITEBOX_CLICK_DOUBLE && win->selected) {
        uint32_t id = win->sitebox->id;
        // Cleared before opening, since the window record may be gone afterwards.
        win->clickKind = SITEBOX_CLICK_NONE;
        OpenSelected(win, ev->v.mouse.control);
        Sitebox* box = SiteboxFindById(id);
        if (!box || box->window != win) return;
    }
    win->clickKind = SITEBOX_CLICK_NONE;
}

void GraphZoomIn(SiteboxWin* win) { Zoom(win, -1); }
void GraphZoomOut(SiteboxWin* win) { Zoom(win, +1); }

void GraphCleanUpCommand(SiteboxWin* win, int16_t kind) {
    if (!win || !win->sitebox) return;
    // A kind of -1 keeps the present graph kind and lays it out again.
    if (kind != -1) win->sitebox->graphKind = kind;
    GraphCleanUp(win->sitebox);
}

long GraphWinEvent(WINDOW graph, EVENT* ev) {
    SiteboxWin* win = SiteboxWinRecord(graph);
    switch (ev->type) {
    case E_UPDATE:
        // Without a record or a Sitebox there is nothing to paint, so the window is filled with
        // the background colour. The mouse handlers likewise rely on the checks made here and
        // don't repeat them.
        if (win && win->sitebox) GraphPaint(win, &ev->v.update.rct);
        else xvt_dwin_clear(graph, SysBackColor);
        break;
    case E_CHAR: SiteboxWinKey(graph, ev); break;
    case E_FOCUS:
        // The window's record is gone while the window is being destroyed.
        if (win) SiteboxWinFocus(xvt_vobj_get_parent(graph), ev->v.active.active);
        break;
    case E_MOUSE_DOWN:
        if (win && win->sitebox) GraphMouseDown(win, ev);
        break;
    case E_MOUSE_UP:
        if (win && win->sitebox) GraphMouseUp(win, ev);
        break;
    case E_MOUSE_MOVE:
        if (win && win->sitebox) GraphMouseMove(win, ev);
        break;
    case E_MOUSE_DBL:
        if (win && win->sitebox) GraphDoubleClick(win, ev);
        break;
    case E_VSCROLL:
        if (win) Scroll(win, VSCROLL, ev);
        break;
    case E_HSCROLL:
        if (win) Scroll(win, HSCROLL, ev);
        break;
    default: break;
    }
    return 0;
}
