#include "view/scroll.h"

#include <algorithm>

#include "kit/dwin.h"
#include "kit/scroll.h"
#include "view/embeddedobj.h"
#include "view/formctl.h"
#include "view/pageview.h"
#include "view/services.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

// Never 0: a client of one pixel over an empty page has no half.
int64_t Span(int32_t client, int32_t extent) { return std::max<int64_t>(1, int64_t(client) / 2 + std::max(extent, 0)); }

// One axis of a view: the fields scrolling reads and writes.
struct Axis {
    SCROLL_TYPE bar;
    int32_t client;
    int32_t extent;
    int32_t* origin;
    int32_t step;
};

Axis Vertical(PageView* view) {
    return {VSCROLL, view->clientHeight, view->docHeight, &view->yOrigin, VIEW_LINE_STEP_Y};
}
Axis Horizontal(PageView* view) {
    return {HSCROLL, view->clientWidth, view->docWidth, &view->xOrigin, VIEW_LINE_STEP_X};
}

int32_t SetThumb(PageView* view, const Axis& a) {
    int32_t p = ViewThumbProportion(a.client, a.extent, a.bar == VSCROLL);
    xvt_sbar_set_proportion(view->viewWindow, a.bar, p);
    return p;
}

void SetBar(PageView* view, const Axis& a) {
    xvt_sbar_set_range(view->viewWindow, a.bar, 0, std::max(a.client, 0));
    int32_t p = SetThumb(view, a);
    xvt_sbar_set_pos(view->viewWindow, a.bar, ViewThumbPosition(a.client, a.extent, *a.origin, p));
}

void ScrollTo(PageView* view, const Axis& a, int32_t to) {
    if (PageWinIsPrintView(view)) return;
    int64_t target = std::min<int64_t>(to, int64_t(a.extent) - a.client / 2);
    target = std::max<int64_t>(target, 0);
    if (target == *a.origin) return;
    int64_t delta = int64_t(*a.origin) - target;
    WINDOW win = view->viewWindow;
    xvt_dwin_update(win);
    CaretErase(view->window);
    *a.origin = int32_t(target);
    // The page's controls are windows of their own over the drawing
    // window: they move with the pixels, or they would stay where the
    // page was.
    ViewMoveControls(view, view->root, view->yOrigin, view->xOrigin);
    // The system's scroll moves by 16-bit amounts; past a whole window
    // nothing shown stays anyway, so the window is painted again instead.
    if (delta >= a.client || -delta >= a.client) {
        xvt_dwin_invalidate_rect(win, nullptr);
        xvt_dwin_update(win);
    } else if (a.bar == VSCROLL) {
        ViewHostGet().platScrollWindow(win, 0, int(delta));
    } else {
        ViewHostGet().platScrollWindow(win, int(delta), 0);
    }
    SelShowCaret(view);
    int32_t p = SetThumb(view, a);
    xvt_sbar_set_pos(win, a.bar, ViewThumbPosition(a.client, a.extent, *a.origin, p));
}

int32_t Amount(PageView* view, const Axis& a, const EVENT* ev) {
    switch (ev->v.scroll.what) {
        case SC_LINE_UP: ViewScrollStepHook(view); return -a.step;
        case SC_LINE_DOWN: ViewScrollStepHook(view); return a.step;
        case SC_PAGE_UP: ViewScrollStepHook(view); return -a.client;
        case SC_PAGE_DOWN: ViewScrollStepHook(view); return a.client;
        case SC_THUMB:
        case SC_THUMBTRACK: {
            if (ev->v.scroll.what == SC_THUMB) ViewScrollEndHook(view);
            else ViewScrollTrackHook(view);
            int64_t d = int64_t(ViewThumbOriginAtEnd(a.client, a.extent, ev->v.scroll.pos, a.bar == VSCROLL)) - *a.origin;
            return int32_t(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
        }
        default: return 0;
    }
}

}  // namespace

int32_t ViewThumbProportion(int32_t client, int32_t extent, bool vertical) {
    if (client <= 0) return 1;
    int64_t p = int64_t(client) * client / Span(client, extent);
    p = std::max<int64_t>(p, 1);
    if (p >= client) p = vertical ? std::max(client - 1, 1) : client;
    return int32_t(p);
}

int32_t ViewThumbPosition(int32_t client, int32_t extent, int32_t origin, int32_t proportion) {
    if (client <= 0) return 0;
    int64_t end = std::max<int64_t>(int64_t(client) - proportion, 0);
    // At the last origin the thumb is at the bar's end, though the formula
    // may round it short, so that letting it go there stays at the end.
    int64_t last = int64_t(extent) - client / 2;
    if (last > 0 && origin >= last) return int32_t(end);
    int64_t pos = int64_t(client) * origin / Span(client, extent);
    return int32_t(std::clamp<int64_t>(pos, 0, end));
}

int32_t ViewThumbOrigin(int32_t client, int32_t extent, int32_t pos) {
    if (client <= 0) return 0;
    return int32_t(std::clamp<int64_t>(Span(client, extent) * pos / client, INT32_MIN, INT32_MAX));
}

int32_t ViewThumbOriginAtEnd(int32_t client, int32_t extent, int32_t pos, bool vertical) {
    // A thumb held at one pixel stands for more than its share of a long
    // page, so the places short of the end step by more than a window: at
    // its end it stands for the end, where the arrows and the wheel stop.
    int64_t last = int64_t(extent) - client / 2;
    if (client > 0 && last > 0 && pos >= client - ViewThumbProportion(client, extent, vertical)) return int32_t(last);
    return ViewThumbOrigin(client, extent, pos);
}

void ViewUpdateScrollBars(PageView* view) {
    if (PageWinIsPrintView(view)) return;
    int32_t y = view->yOrigin, x = view->xOrigin;
    int64_t maxY = int64_t(view->docHeight) + view->clientHeight / 2;
    view->yOrigin = int32_t(std::max<int64_t>(std::min<int64_t>(view->yOrigin, maxY), 0));
    SetBar(view, Vertical(view));
    if (view->xOrigin > view->docWidth) view->xOrigin = view->docWidth - VIEW_OVERSCROLL_X;
    view->xOrigin = std::max(view->xOrigin, 0);
    SetBar(view, Horizontal(view));
    if (view->yOrigin != y || view->xOrigin != x) ViewMoveControls(view, view->root, view->yOrigin, view->xOrigin);
}

int32_t ViewSetVThumb(PageView* view) { return SetThumb(view, Vertical(view)); }
int32_t ViewSetHThumb(PageView* view) { return SetThumb(view, Horizontal(view)); }

void ViewScrollToY(PageView* view, int32_t y) { ScrollTo(view, Vertical(view), y); }
void ViewScrollToX(PageView* view, int32_t x) { ScrollTo(view, Horizontal(view), x); }

int32_t ViewVScrollAmount(PageView* view, EVENT* ev) { return Amount(view, Vertical(view), ev); }
int32_t ViewHScrollAmount(PageView* view, EVENT* ev) { return Amount(view, Horizontal(view), ev); }

void ViewMoveControls(PageView* view, VPara* first, int32_t yOrigin, int32_t xOrigin) {
    if (view->state & VIEW_STATE_CONTROLS_PLACED) return;
    // Every scroll comes here: a view that never made a control has none to move.
    if (view->nextControlId == 0) return;
    // Down the whole tree and back up without recursion: pages nest deeply,
    // and a form's paragraphs may hold a form of their own.
    VPara* stop = first ? first->parent : nullptr;
    VPara* v = first;
    while (v) {
        for (int32_t i = 0; i < v->objectCount; ++i) FormCtlMove(view, &v->objects[i], yOrigin, xOrigin);
        if (v->firstChild) {
            v = v->firstChild;
            continue;
        }
        while (v && !v->next) {
            v = v->parent;
            if (v == stop) return;
        }
        if (v) v = v->next;
    }
}

void ViewScrollStepHook(PageView*) {}
void ViewScrollTrackHook(PageView*) {}
void ViewScrollEndHook(PageView*) {}
