// The image map editor's canvas.
#include "editor/mapcanvas.h"

#include <algorithm>

#include "editor/mapeditor.h"
#include "editor/mapregions.h"
#include "kit/attr.h"
#include "kit/cursor.h"
#include "kit/dwin.h"
#include "kit/image.h"
#include "kit/scroll.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "view/services.h"

namespace {

// Paints the image with its outlines, turns mouse drags into the current rectangle, and scrolls.
// Anchor, drag point and regions are held in image coordinates; the scroll offsets turn them into
// canvas coordinates at drawing time. A press starts a drag, each move takes the band off, scrolls
// if needed and draws it again, and the release hands the band's corners to the current rectangle.
// Because outlines toggle pixels, the flags for the current rectangle and the band must match the
// screen whenever Paint or a second draw can run.
constexpr COLOR CANVAS_GREY = 0x808080;

// The tools are handed over even when the mode is unchanged, so the pen and brush in the state
// also apply to the next draw.
void UseMode(MapEdState* state, DRAW_MODE mode) {
    if (state->tools.mode != mode) state->tools.mode = mode;
    xvt_dwin_set_draw_ctools(state->canvas, &state->tools);
}

// An image point under a canvas point, inside the image.
MapPoint ImagePoint(const MapEdState* state, PNT where) {
    MapPoint p{where.v + state->scrollY, where.h + state->scrollX};
    // A 200-pixel-wide image gives h from 0 to 199. The inner max keeps the upper bound from
    // falling below 0 for an empty image, which std::clamp does not allow.
    p.h = std::clamp(p.h, 0, std::max(state->imageWidth - 1, 0));
    p.v = std::clamp(p.v, 0, std::max(state->imageHeight - 1, 0));
    return p;
}

// Sorts the corners, so a drag up and to the left works too: (v 50, h 80) and (v 10, h 20) give
// top 10, left 20, bottom 50, right 80.
MapRect Spanned(MapPoint p, MapPoint q) {
    return MapRect{std::min(p.v, q.v), std::min(p.h, q.h), std::max(p.v, q.v), std::max(p.h, q.h)};
}

// The largest offset is image size less canvas size: 500 and 300 allow 0 to 200. An image smaller
// than the canvas gives a negative limit, which the outer max turns into 0.
void LimitOffsets(MapEdState* state, int32_t* x, int32_t* y) {
    *x = std::max(std::min(*x, state->imageWidth - state->canvasWidth), 0);
    *y = std::max(std::min(*y, state->imageHeight - state->canvasHeight), 0);
}

void Paint(MapEdState* state, const RCT& area) {
    WINDOW canvas = state->canvas;
    // Everything below is drawn in full, but the clip confines it to the area just cleared.
    // Without it, outlines still standing elsewhere would be toggled off.
    xvt_dwin_set_clip(canvas, &area);
    xvt_dwin_clear(canvas, CANVAS_GREY);
    IMAGE image = state->image ? state->image->image : nullptr;
    if (image) {
        RCT source{}, dest{};
        int32_t x = state->scrollX, y = state->scrollY;
        // Source and destination have equal sizes, so nothing is stretched. A 500-pixel image in a
        // 300-pixel canvas at offset 120 copies columns 120 to 420 to 0 to 300. The height is
        // decided separately below.
        if (state->imageWidth < state->canvasWidth) {
            source.left = 0, source.right = short(state->imageWidth);
            dest.left = short(-x), dest.right = short(state->imageWidth - x);
        } else {
            source.left = short(x), source.right = short(x + state->canvasWidth);
            dest.left = 0, dest.right = short(state->canvasWidth);
        }
        if (state->imageHeight < state->canvasHeight) {
            source.top = 0, source.bottom = short(state->imageHeight);
            dest.top = short(-y), dest.bottom = short(state->imageHeight - y);
        } else {
            source.top = short(y), source.bottom = short(y + state->canvasHeight);
            dest.top = 0, dest.bottom = short(state->canvasHeight);
        }
        // Outline drawing leaves the tools in exclusive-or mode, which would mix the image with
        // the grey.
        UseMode(state, M_COPY);
        xvt_dwin_draw_image(canvas, image, &dest, &source);
    }
    for (const MapRect& r : state->rects) MapEdDrawRect(state, r);
    if (state->flags & MAP_CURRENT_DRAWN) MapEdDrawRect(state, state->current);
    // A band on the screen is part of what the canvas shows: a strip painted
    // afresh under it must show it too, or removing it later leaves a trace.
    if ((state->flags & MAP_DRAGGING) && !(state->flags & MAP_BAND_UNDRAWN))
        MapEdDrawBand(state, state->anchor, state->drag);
    xvt_dwin_set_clip(canvas, nullptr);
}

void StartDrag(MapEdState* state, PNT where) {
    MapEdChooseRect(state->editor);
    // The flag goes with the outline, so a repaint during the drag does not bring the old
    // rectangle back.
    if (state->flags & MAP_CURRENT_DRAWN) {
        MapEdDrawRect(state, state->current);
        state->flags &= ~MAP_CURRENT_DRAWN;
    }
    // Moves and the release must arrive even from outside the canvas; automatic scrolling depends
    // on them.
    xvt_win_trap_pointer(state->canvas);
    state->anchor = ImagePoint(state, where);
    state->drag = state->anchor;
    // No band is on the screen yet, so the first MapEdDragTo must not try to remove one.
    state->flags |= MAP_DRAGGING | MAP_BAND_UNDRAWN;
}

}  // namespace

WINDOW MapEdCreateCanvas(WINDOW editor, MapEdState* state) {
    int32_t m = int32_t(xvt_vobj_get_attr(NULL_WIN, ATTR_VSCROLL_WIDTH));
    RCT list{}, label{};
    xvt_vobj_get_outer_rect(xvt_win_get_ctl(editor, MAP_LIST), &list);
    xvt_vobj_get_outer_rect(xvt_win_get_ctl(editor, MAP_LABEL_LOCATION), &label);
    // The right and bottom edges stop short of the list by the scroll bar width m and a small gap.
    RCT r{short(list.top + 1), short(label.left + 3), short(list.bottom - m - 4), short(list.left - m - 10)};
    // Until the new window is stored here, the event handler's comparison fails and events sent
    // during creation are ignored.
    state->canvas = NULL_WIN;
    WINDOW canvas = xvt_win_create(WIN_PLAIN, &r, "", 0, editor, WSF_HSCROLL | WSF_VSCROLL, 0, MapEdCanvasEvent,
                                   reinterpret_cast<long>(state));
    if (!canvas) return NULL_WIN;
    state->canvas = canvas;
    RCT client{};
    xvt_vobj_get_client_rect(canvas, &client);
    state->canvasWidth = client.right - client.left;
    state->canvasHeight = client.bottom - client.top;
    xvt_dwin_get_draw_ctools(canvas, &state->tools);
    // A filled brush would invert the inside of each rectangle as well as its edge.
    state->tools.brush.pat = PAT_HOLLOW;
    state->tools.pen.width = 1;
    state->tools.pen.pat = PAT_SOLID;
    state->tools.pen.style = P_SOLID;
    state->tools.pen.color = 0x000000;
    state->tools.mode = M_XOR;
    xvt_dwin_set_draw_ctools(canvas, &state->tools);
    xvt_win_set_cursor(canvas, CURSOR_CROSS);
    return canvas;
}

long MapEdCanvasEvent(WINDOW canvas, EVENT* ev) {
    auto* state = reinterpret_cast<MapEdState*>(xvt_vobj_get_data(canvas));
    if (!state || !MapEdStateIsLive(state) || state->canvas != canvas) return 0;
    switch (ev->type) {
    case E_UPDATE: Paint(state, ev->v.update.rct); break;
    case E_MOUSE_DOWN:
    case E_MOUSE_DBL: StartDrag(state, ev->v.mouse.where); break;
    case E_MOUSE_MOVE:
        if (state->flags & MAP_DRAGGING) MapEdDragTo(state, ev);
        break;
    case E_MOUSE_UP:
        if (state->flags & MAP_DRAGGING) {
            state->flags &= ~MAP_DRAGGING;
            xvt_win_release_pointer();
            MapEdDragTo(state, ev);
            MapEdEndDrag(state);
        }
        break;
    case E_CHAR: MapEdKey(state->editor, ev->v.chr.ch); break;
    case E_VSCROLL: MapEdScrollTo(state, state->scrollX, state->scrollY + MapEdVScrollDelta(state, ev)); break;
    case E_HSCROLL: MapEdScrollTo(state, state->scrollX + MapEdHScrollDelta(state, ev), state->scrollY); break;
    default: break;
    }
    return 0;
}

void MapEdSetScrollBars(MapEdState* state) {
    if (!state->canvas) return;
    RCT client{};
    xvt_vobj_get_client_rect(state->canvas, &client);
    state->canvasWidth = client.right - client.left;
    state->canvasHeight = client.bottom - client.top;
    // Limits come after measuring: with a 500-pixel image at offset 200, growing the canvas from
    // 300 to 400 pulls the offset back to 100. Nothing is repainted here; MapEdResize invalidates
    // the canvas itself.
    LimitOffsets(state, &state->scrollX, &state->scrollY);
    xvt_sbar_set_range(state->canvas, VSCROLL, 0, state->imageHeight + 1);
    xvt_sbar_set_proportion(state->canvas, VSCROLL, std::min(state->canvasHeight, state->imageHeight));
    xvt_sbar_set_pos(state->canvas, VSCROLL, state->scrollY);
    xvt_sbar_set_range(state->canvas, HSCROLL, 0, state->imageWidth + 1);
    xvt_sbar_set_proportion(state->canvas, HSCROLL, std::min(state->canvasWidth, state->imageWidth));
    xvt_sbar_set_pos(state->canvas, HSCROLL, state->scrollX);
}

void MapEdScrollTo(MapEdState* state, int32_t x, int32_t y) {
    LimitOffsets(state, &x, &y);
    if (x == state->scrollX && y == state->scrollY) return;
    WINDOW canvas = state->canvas;
    // Pending updates are painted at the old offsets first, since the scroll below moves the
    // pixels as they stand.
    xvt_dwin_update(canvas);
    RCT client{};
    xvt_vobj_get_client_rect(canvas, &client);
    xvt_dwin_scroll_rect(canvas, &client, state->scrollX - x, state->scrollY - y);
    // The offsets must change before the second update, because Paint reads them.
    state->scrollX = x;
    state->scrollY = y;
    xvt_sbar_set_pos(canvas, HSCROLL, x);
    xvt_sbar_set_pos(canvas, VSCROLL, y);
    // The uncovered strip is painted now, before any outline is drawn over
    // what it shows: an exclusive-or outline over stale pixels would not
    // come off again.
    xvt_dwin_update(canvas);
}

int32_t MapEdVScrollDelta(const MapEdState* state, const EVENT* ev) {
    switch (ev->v.scroll.what) {
    case SC_LINE_UP: return -MAP_LINE_STEP_V;
    case SC_LINE_DOWN: return MAP_LINE_STEP_V;
    case SC_PAGE_UP: return -state->canvasHeight;
    case SC_PAGE_DOWN: return state->canvasHeight;
    case SC_THUMB:
    // The thumb reports an absolute position, so the offset is subtracted: 180 at offset 100 gives
    // 80. MapEdScrollTo does the limiting.
    case SC_THUMBTRACK: return ev->v.scroll.pos - state->scrollY;
    default: return 0;
    }
}

int32_t MapEdHScrollDelta(const MapEdState* state, const EVENT* ev) {
    switch (ev->v.scroll.what) {
    case SC_LINE_UP: return -MAP_LINE_STEP_H;
    case SC_LINE_DOWN: return MAP_LINE_STEP_H;
    case SC_PAGE_UP: return -state->canvasWidth;
    case SC_PAGE_DOWN: return state->canvasWidth;
    case SC_THUMB:
    case SC_THUMBTRACK: return ev->v.scroll.pos - state->scrollX;
    default: return 0;
    }
}

void MapEdAutoScroll(MapEdState* state, EVENT* ev) {
    PNT& where = ev->v.mouse.where;
    int32_t stepV = 0, stepH = 0;
    if (where.v > state->canvasHeight) {
        // The step grows with the distance: 20 pixels below the edge gives (20 + 12) / 4 = 8.
        stepV = (where.v - state->canvasHeight + 12) / 4;
        where.v = short(state->canvasHeight - 1);
    } else if (where.v < 0) {
        stepV = where.v / 4;
        where.v = 0;
    }
    if (where.h > state->canvasWidth) {
        stepH = (where.h - state->canvasWidth + 12) / 4;
        where.h = short(state->canvasWidth - 1);
    } else if (where.h < 0) {
        stepH = where.h / 4;
        where.h = 0;
    }
    if (stepV || stepH) MapEdScrollTo(state, state->scrollX + stepH, state->scrollY + stepV);
}

void MapEdDrawRect(MapEdState* state, const MapRect& r) {
    if (!state->canvas) return;
    // Inclusive of its last row and column, so that a point region shows.
    RCT kit{short(r.top - state->scrollY), short(r.left - state->scrollX), short(r.bottom + 1 - state->scrollY),
            short(r.right + 1 - state->scrollX)};
    // A second draw still meets the first after a scroll, because MapEdScrollTo moves pixels and
    // offsets by the same amount.
    UseMode(state, M_XOR);
    xvt_dwin_draw_rect(state->canvas, &kit);
}

void MapEdDrawBand(MapEdState* state, MapPoint p, MapPoint q) { MapEdDrawRect(state, Spanned(p, q)); }

void MapEdDragTo(MapEdState* state, EVENT* ev) {
    // The old band comes off before the scroll, and the flag keeps Paint from drawing it while the
    // offsets change.
    if (!(state->flags & MAP_BAND_UNDRAWN)) {
        MapEdDrawBand(state, state->anchor, state->drag);
        state->flags |= MAP_BAND_UNDRAWN;
    }
    MapEdAutoScroll(state, ev);
    state->drag = ImagePoint(state, ev->v.mouse.where);
    MapEdDrawBand(state, state->anchor, state->drag);
    state->flags &= ~MAP_BAND_UNDRAWN;
}

void MapEdEndDrag(MapEdState* state) {
    // Both points were already confined to the image by ImagePoint, so the rectangle needs no
    // further limiting.
    state->current = Spanned(state->anchor, state->drag);
    state->flags |= MAP_CURRENT_DRAWN;
    MapEdShowCoords(state);
    MapEdDrawRect(state, state->current);
    MapEdCheckButtons(state);
}
