/*
 * Draws the graph of a Sitebox window from nodes that already have their places. Content
 * coordinates become window coordinates by dividing by the zoom and then taking off the origin. A
 * repaint clears the update rectangle, draws the edges, lays the nodes with opaque titles over
 * them and puts the selection on top. Small changes go the same way from redraw bits instead of a
 * rectangle, with nothing cleared. One working pen is handed from edge to edge and must match the
 * pen installed in the window, since it is installed again only when it changes.
 */
#include "sitebox/graphpaint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/services.h"
#include "kit/image.h"
#include "kit/rect.h"
#include "kit/vobj.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/graph.h"
#include "sitebox/nodeicons.h"

namespace {

// What the kit's 16-bit coordinates are held to, as page views hold theirs.
constexpr int64_t WINDOW_LIMIT = 16000;

// Needed before a cast to short: 40000 would wrap to -25536, held it becomes 16000.
int32_t Hold(int64_t v) { return int32_t(std::clamp<int64_t>(v, -WINDOW_LIMIT, WINDOW_LIMIT)); }

// Callers divide and multiply by the result, so a stored zoom outside the range is pulled into it
// first.
int32_t Zoom(const SiteboxWin* win) { return std::clamp<int32_t>(win->zoom, SITEBOX_ZOOM_MIN, SITEBOX_ZOOM_MAX); }

// The sum is taken in 64 bits so that two large coordinates cannot overflow; a node from 32 to 64
// has its centre at 48.
GraphPoint Centre(const SiteboxRect& r) {
    return {int32_t((int64_t(r.left) + r.right) / 2), int32_t((int64_t(r.top) + r.bottom) / 2)};
}

// Tests the box round both nodes, not the line between them: an edge may pass and still miss the
// rectangle, which costs only a needless draw. Touching borders count as meeting.
bool BoxMeets(const SiteboxPage* a, const SiteboxPage* b, const SiteboxRect& rect) {
    int32_t top = std::min(a->node.top, b->node.top), bottom = std::max(a->node.bottom, b->node.bottom);
    int32_t left = std::min(a->node.left, b->node.left), right = std::max(a->node.right, b->node.right);
    return top <= rect.bottom && bottom >= rect.top && left <= rect.right && right >= rect.left;
}

// Unlike BoxMeets, rectangles that only share a border do not meet.
bool Meets(const SiteboxRect& a, const SiteboxRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A link that would draw an Up edge twice: to the page's own Up page, or to
// a page whose Up page it is.
bool DoublesUp(const SiteboxPage* page, const SiteboxPage* target) {
    // A null target equals a missing Up page and gives true, so callers test the link's page
    // first.
    return target == page->upPage || (target && target->upPage == page);
}

// The order of the tests decides when several bits are set: a link with both the back and the
// source bit is drawn as a back link.
int LinkKind(uint16_t flags) {
    if (flags & SITEBOX_LINK_UP_BACK) return GRAPH_EDGE_UP_BACK;
    if (flags & SITEBOX_LINK_BACK) return GRAPH_EDGE_LINK_BACK;
    if (flags & SITEBOX_LINK_SOURCE) return GRAPH_EDGE_SOURCE;
    if (flags & SITEBOX_LINK_ACTION) return GRAPH_EDGE_ACTION;
    return GRAPH_EDGE_LINK;
}

// External is tested first and wins over member; a page with neither flag gets the ghost colour.
COLOR TitleColor(const SiteboxPage* page) {
    if (page->flags & SITEBOX_PAGE_EXTERNAL) return GRAPH_TITLE_EXTERNAL;
    return page->flags & SITEBOX_PAGE_MEMBER ? GRAPH_TITLE_MEMBER : GRAPH_TITLE_GHOST;
}

// 0 is no document or an unchanged one, 1 modified or its title being edited, 2 new or untitled,
// which wins over modified. The first page adds 4, so a modified first page gives 5.
int DocState(const Sitebox* box, const SiteboxPage* page) {
    int state = 0;
    if (const Doc* doc = page->document) {
        if (doc->flags & (DOC_IS_NEW | DOC_UNTITLED)) state = 2;
        else if ((doc->flags & DOC_MODIFIED) || (doc->flags2 & DOC2_TITLE_EDITING)) state = 1;
    }
    return page == box->firstPage ? state + 4 : state;
}

bool Shown(const SiteboxWin* win) { return win && win->graph && xvt_vobj_is_valid(win->graph); }

// The part of the segment a to b (window coordinates) inside the rectangle,
// by Liang and Barsky; false when none is.  An end moved to the border says
// so: its arrow head would stand at the border.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, const RCT& r, bool& aMoved, bool& bMoved) {
    // The segment is a + t * (b - a), with t from 0 to 1. Each border narrows that range: p is the
    // movement towards the border, q the distance still inside it. From x = -10 to 30 with borders
    // 0 and 20, left gives t0 = 10/40 = 0.25 and right t1 = 30/40 = 0.75, so x runs from 0 to 20
    // and both ends count as moved.
    double t0 = 0, t1 = 1, dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - r.left, r.right - ax, ay - r.top, r.bottom - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            // Parallel to this border: the segment is wholly outside it or the border sets no
            // limit. This also keeps the division below from a zero p.
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        // A negative p means the line enters across this border and raises the start; a positive
        // one means it leaves and lowers the end.
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    aMoved = t0 > 0, bMoved = t1 < 1;
    // Both ends are worked out before either is stored, because the second still needs the
    // unclipped ax and ay.
    double x0 = ax + t0 * dx, y0 = ay + t0 * dy, x1 = ax + t1 * dx, y1 = ay + t1 * dy;
    ax = x0, ay = y0, bx = x1, by = y1;
    return true;
}

// A copy of the window's tools with opaque text, installed; the window's own
// are put back by the destructor.
class OpaqueTools {
public:
    explicit OpaqueTools(WINDOW graph) : graph_(graph) {
        xvt_dwin_get_draw_ctools(graph, &saved_);
        tools_ = saved_;
        tools_.opaque_text = TRUE;
        xvt_dwin_set_draw_ctools(graph, &tools_);
    }
    ~OpaqueTools() { xvt_dwin_set_draw_ctools(graph_, &saved_); }
    // A copy would put the saved tools back a second time, at the end of its own life.
    OpaqueTools(const OpaqueTools&) = delete;
    OpaqueTools& operator=(const OpaqueTools&) = delete;
    // Drawing code changes this copy, pen and colours alike, so saved_ stays as the window had it.
    DRAW_CTOOLS* tools() { return &tools_; }

private:
    WINDOW graph_;
    DRAW_CTOOLS saved_{}, tools_{};
};

}  // namespace

COLOR GraphEdgeColor(int kind) {
    switch (kind) {
    case GRAPH_EDGE_LINK_BACK: return KitRgb(0, 255, 255);
    case GRAPH_EDGE_UP_BACK:
    case GRAPH_EDGE_UP: return KitRgb(255, 0, 0);
    case GRAPH_EDGE_SOURCE: return KitRgb(0, 0, 255);
    case GRAPH_EDGE_ACTION: return KitRgb(0, 255, 0);
    case GRAPH_EDGE_STYLE: return KitRgb(192, 192, 192);
    default: return KitRgb(0, 0, 0);
    }
}

// The origin counts zoomed pixels, so the division comes first: x = 640 at divisor 2 with originX
// 100 gives 320 - 100 = 220. PNT takes the vertical value first.
PNT GraphToWindow(const SiteboxWin* win, int64_t x, int64_t y) {
    int32_t d = Zoom(win);
    return PNT{short(Hold(y / d - win->originY)), short(Hold(x / d - win->originX))};
}

// The larger of the two distances picks the side where the line leaves, which fits a square icon
// with a at its centre. For an icon from 0 to 32, a = (16, 16) and b = (116, 66), the line is wide
// and leaves at x = 32, y = 16 + 16 * 50 / 100 = 24.
GraphPoint GraphClipToIcon(GraphPoint a, GraphPoint b, const SiteboxRect& icon) {
    int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    // These two returns also keep the divisions below from a zero. Equal points end here, at the
    // left side.
    if (dy == 0) return {dx > 0 ? icon.right : icon.left, a.y};
    if (dx == 0) return {a.x, dy < 0 ? icon.top : icon.bottom};
    auto onVertical = [&](int64_t e) { return GraphPoint{int32_t(e), int32_t(a.y + (e - a.x) * dy / dx)}; };
    auto onHorizontal = [&](int64_t e) { return GraphPoint{int32_t(a.x + (e - a.y) * dx / dy), int32_t(e)}; };
    bool wide = std::llabs(dx) > std::llabs(dy);
    if (dx < 0 && dy < 0) return wide ? onVertical(icon.left) : onHorizontal(icon.top);
    // Steeply down to the left the line leaves where the title begins, 15
    // rows under the icon.
    if (dx < 0) return wide ? onVertical(icon.left) : onHorizontal(int64_t(icon.bottom) + 15);
    if (dy < 0) return wide ? onVertical(icon.right) : onHorizontal(icon.top);
    return wide ? onVertical(icon.right) : onHorizontal(icon.bottom);
}

// Moves the end from under the icon to under the title, so that the line does not run through the
// text. The x is where the line crosses the title's top; with no crossing within the title's width
// the icon's point stands.
GraphPoint GraphClipToTitle(GraphPoint a, GraphPoint b, GraphPoint clipped, const SiteboxPage* page) {
    const SiteboxRect& t = page->titleRect;
    if (b.y <= t.bottom || b.y == a.y) return clipped;
    int64_t x = a.x + (int64_t(b.x) - a.x) * (int64_t(t.top) - a.y) / (int64_t(b.y) - a.y);
    if (t.left <= x && x <= t.right) return {int32_t(x), t.bottom};
    return clipped;
}

// Each end is clipped from its own centre towards the other, a first. The pen must describe what
// the window has installed, or a needed change is missed. The arrow head stands at b; the two back
// kinds have one at a as well.
void GraphDrawEdge(SiteboxWin* win, SiteboxPage* a, SiteboxPage* b, int kind, CPEN* pen) {
    if (a == b || !Shown(win)) return;
    GraphPoint ca = Centre(a->node), cb = Centre(b->node);
    GraphPoint start = GraphClipToTitle(ca, cb, GraphClipToIcon(ca, cb, a->node), a);
    GraphPoint end = GraphClipToTitle(cb, ca, GraphClipToIcon(cb, ca, b->node), b);
    // Window coordinates, not held yet: the clip below keeps the line's slope.
    int32_t d = Zoom(win);
    // Whole-number division as in GraphToWindow, so edge ends and nodes round alike when zoomed.
    double ax = double(start.x / d) - win->originX, ay = double(start.y / d) - win->originY;
    double bx = double(end.x / d) - win->originX, by = double(end.y / d) - win->originY;
    bool changed = false;
    COLOR color = GraphEdgeColor(kind);
    if (!MonoDisplay && KitColorRgb(pen->color) != color) {
        pen->color = color;
        changed = true;
    }
    PEN_STYLE style = kind == GRAPH_EDGE_STYLE ? P_DOT : P_SOLID;
    if (pen->style != style) {
        pen->style = style;
        changed = true;
    }
    if (changed) xvt_dwin_set_cpen(win->graph, pen);
    // Tested after the pen is installed, so pen and window agree even when no line follows.
    if (ax == bx && ay == by) return;
    // Only the part that can show is drawn (a line of a large graph may run
    // thousands of pixels beyond the window); the margin keeps the arrow
    // heads of ends just outside.
    RCT client{};
    xvt_vobj_get_client_rect(win->graph, &client);
    constexpr short MARGIN = 16;
    RCT visible{short(client.top - MARGIN), short(client.left - MARGIN), short(client.bottom + MARGIN),
                short(client.right + MARGIN)};
    bool startCut = false, endCut = false;
    if (!ClipSegment(ax, ay, bx, by, visible, startCut, endCut)) return;
    // The clip has brought the ends to within the margin of the client rectangle, so they fit a
    // short here.
    PNT from{short(std::lround(ay)), short(std::lround(ax))}, to{short(std::lround(by)), short(std::lround(bx))};
    xvt_dwin_draw_set_pos(win->graph, from);
    bool arrowStart = (kind == GRAPH_EDGE_LINK_BACK || kind == GRAPH_EDGE_UP_BACK) && !startCut;
    // Rounding can bring two different ends to one pixel, which leaves no direction for an arrow
    // head.
    if (from.v == to.v && from.h == to.h) return;
    if (arrowStart || !endCut) xvt_dwin_draw_aline(win->graph, to, arrowStart, !endCut);
    else xvt_dwin_draw_line(win->graph, to);
}

// The bit goes even when the link has no page or nothing of the edge was visible.
void GraphDrawLinkEdge(SiteboxWin* win, SiteboxPage* page, SiteboxLink* link, CPEN* pen) {
    if (link->page) GraphDrawEdge(win, page, link->page, LinkKind(link->flags), pen);
    link->flags &= uint16_t(~SITEBOX_LINK_REDRAW);
}

void GraphDrawEdges(SiteboxWin* win, const SiteboxRect& rect) {
    if (!Shown(win)) return;
    DRAW_CTOOLS tools{};
    xvt_dwin_get_draw_ctools(win->graph, &tools);
    // Starts equal to the installed pen, as GraphDrawEdge requires.
    CPEN pen = tools.pen;
    for (SiteboxPage* p = win->sitebox->firstPage; p; p = p->next) {
        if (SiteboxPage* up = p->upPage) {
            if (BoxMeets(p, up, rect))
                GraphDrawEdge(win, p, up, p->flags & SITEBOX_PAGE_UP_LINKS_HERE ? GRAPH_EDGE_UP_BACK : GRAPH_EDGE_UP,
                              &pen);
            p->flags &= uint16_t(~SITEBOX_PAGE_UP_REDRAW);
        }
        if (SiteboxPage* style = p->stylePage) {
            if (BoxMeets(p, style, rect)) GraphDrawEdge(win, p, style, GRAPH_EDGE_STYLE, &pen);
            p->flags &= uint16_t(~SITEBOX_PAGE_STYLE_REDRAW);
        }
        for (SiteboxLink* l = p->linksOut; l; l = l->next)
            if (l->page && !DoublesUp(p, l->page) && BoxMeets(p, l->page, rect)) GraphDrawLinkEdge(win, p, l, &pen);
    }
    // The window's own pen again: its colour, and its style too, or the
    // rectangles of a zoomed graph would come out dotted after a Style edge.
    if (KitColorRgb(pen.color) != KitColorRgb(tools.pen.color) || pen.style != tools.pen.style)
        xvt_dwin_set_cpen(win->graph, &tools.pen);
}

// The tools must be the ones installed: the title colour is compared with theirs and set only when
// it differs, so neighbours in the list with one colour share a call.
void GraphDrawNode(SiteboxWin* win, SiteboxPage* page, DRAW_CTOOLS* tools) {
    page->flags &= uint16_t(~SITEBOX_PAGE_REDRAW);
    if (!Shown(win)) return;
    int32_t d = Zoom(win);
    PNT at = GraphToWindow(win, page->node.left, page->node.top);
    if (d == 1) {
        // Icon kinds: 2 external, 0 member, 1 ghost, with external winning as in TitleColor.
        int kind = page->flags & SITEBOX_PAGE_EXTERNAL ? 2 : page->flags & SITEBOX_PAGE_MEMBER ? 0 : 1;
        if (IMAGE icon = GraphIconForType(page->mimeType, kind, DocState(win->sitebox, page))) {
            short w = 0, h = 0;
            xvt_image_get_dimensions(icon, &w, &h);
            RCT source{0, 0, h, w};
            RCT dest{at.v, at.h, short(Hold(int64_t(at.v) + h)), short(Hold(int64_t(at.h) + w))};
            xvt_dwin_draw_image(win->graph, icon, &dest, &source);
        }
        if (!MonoDisplay && KitColorRgb(tools->fore_color) != TitleColor(page)) {
            tools->fore_color = TitleColor(page);
            xvt_dwin_set_draw_ctools(win->graph, tools);
        }
        const char* text = page->name ? NameLastPart(page->name) : "";
        xvt_dwin_draw_text(win->graph, Hold(int64_t(page->titleRect.left) - win->originX),
                           Hold(int64_t(page->titleRect.top) - win->originY + page->titleBaseline), text, -1);
    } else {
        short side = short(SITEBOX_NODE_SIZE / d);
        RCT r{at.v, at.h, short(at.v + side), short(at.h + side)};
        xvt_dwin_draw_rect(win->graph, &r);
    }
}

void GraphPaint(SiteboxWin* win, const RCT* update) {
    if (!Shown(win) || !update) return;
    // The held zoom is stored back, so the record and this repaint use the same divisor.
    win->zoom = Zoom(win);
    int32_t d = win->zoom;
    WINDOW graph = win->graph;
    xvt_dwin_set_clip(graph, update);
    xvt_dwin_clear(graph, SysBackColor);
    // The reverse of GraphToWindow: update left 10 with originX 100 at divisor 2 is content x 220.
    SiteboxRect rect{(int32_t(update->top) + win->originY) * d, (int32_t(update->left) + win->originX) * d,
                     (int32_t(update->bottom) + win->originY) * d, (int32_t(update->right) + win->originX) * d};
    GraphDrawEdges(win, rect);
    {
        // The block ends before the selection is drawn, so the window's own tools are back by
        // then.
        OpaqueTools tools(graph);
        for (SiteboxPage* p = win->sitebox->firstPage; p; p = p->next) {
            // A page not placed yet has no node to show.
            if (p->flags & SITEBOX_PAGE_NEW) continue;
            if (Meets(p->node, rect) || Meets(p->titleRect, rect)) GraphDrawNode(win, p, tools.tools());
        }
    }
    if (win->selected) GraphDrawSelection(win, win->selected);
    xvt_dwin_set_clip(graph, nullptr);
}

void GraphRedrawNode(Sitebox* box, SiteboxPage* page) {
    SiteboxWin* win = box ? box->window : nullptr;
    if (!Shown(win) || !page || (page->flags & SITEBOX_PAGE_NEW)) return;
    OpaqueTools tools(win->graph);
    GraphDrawNode(win, page, tools.tools());
}

void GraphRedrawDirty(Sitebox* box) {
    SiteboxWin* win = box ? box->window : nullptr;
    if (!Shown(win)) return;
    OpaqueTools tools(win->graph);
    // The pen inside the tools copy is used, not a separate one: a node that installs the tools
    // for its title colour installs this pen too, and the destructor restores the window's own.
    CPEN* pen = &tools.tools()->pen;
    for (SiteboxPage* p = box->firstPage; p; p = p->next) {
        if (p->upPage && (p->flags & SITEBOX_PAGE_UP_REDRAW)) {
            // Always the plain Up edge: one arrow head, at the Up page.
            GraphDrawEdge(win, p, p->upPage, GRAPH_EDGE_UP, pen);
            p->flags &= uint16_t(~SITEBOX_PAGE_UP_REDRAW);
        }
        if (p->stylePage && (p->flags & SITEBOX_PAGE_STYLE_REDRAW)) {
            GraphDrawEdge(win, p, p->stylePage, GRAPH_EDGE_STYLE, pen);
            p->flags &= uint16_t(~SITEBOX_PAGE_STYLE_REDRAW);
        }
        for (SiteboxLink* l = p->linksOut; l; l = l->next)
            if (l->page && !DoublesUp(p, l->page) && (l->flags & SITEBOX_LINK_REDRAW)) GraphDrawLinkEdge(win, p, l, pen);
    }
    // A second pass, so that nodes cover the edges just drawn, whichever page those belong to.
    for (SiteboxPage* p = box->firstPage; p; p = p->next) {
        if (!(p->flags & SITEBOX_PAGE_REDRAW) || (p->flags & SITEBOX_PAGE_NEW)) continue;
        GraphDrawNode(win, p, tools.tools());
        // Drawing the node has painted over its selection mark.
        if (p == win->selected) GraphDrawSelection(win, p);
    }
}

void GraphInvalidate(Sitebox* box) {
    SiteboxWin* win = box ? box->window : nullptr;
    if (Shown(win)) xvt_dwin_invalidate_rect(win->graph, nullptr);
}
