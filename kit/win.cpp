/*
 * Creates windows, keeps their geometry and backing images in step, and finds the window under a
 * point. A window is a record plus nested widgets: a container holding the canvas and scroll bars,
 * itself inside a sub-window for MDI children. KitWinBuild makes these silently and KitWinFinish
 * sends E_CREATE and shows the window. Geometry runs from KitWinPlace through KitWinLayout to
 * KitWinSyncSize, which resizes the image, marks new parts invalid and sends E_SIZE. A handler may
 * destroy its window during an event, so the code looks the handle up again after such calls
 * instead of keeping the pointer.
 */
#include "kit/win.h"

#include <QMdiArea>
#include <QScrollBar>

#include "kit/attr.h"
#include "kit/control.h"
#include "kit/menu.h"
#include "kit/object.h"
#include "kit/scroll.h"
#include "kit/surface.h"
#include "kit/task.h"
#include "kit/text.h"
#include "kit/update.h"
#include "kit/widget.h"

namespace {

// The screen window stands for a missing parent.
KitObject* ParentOf(WINDOW parent) {
    if (KitObject* p = KitObjectFind(parent)) return p;
    // A handle that is given but dead is an error and makes creation fail; only a null handle
    // falls back to the screen window.
    if (parent) return nullptr;
    return KitObjectFind(reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)));
}

// WSF_UTILITY wins over ATTR_TOOL_WINDOW and counts only directly under the task or screen window;
// under another parent the result is a child window whatever the flags. The attribute is read at
// creation, so changing it later does not alter existing windows.
KitPlace PlaceFor(const KitObject& parent, long flags) {
    switch (parent.type) {
    case WIN_TASK:
        if (flags & WSF_UTILITY) return KitPlace::Utility;
        return xvt_vobj_get_attr(NULL_WIN, ATTR_TOOL_WINDOW) ? KitPlace::Tool : KitPlace::Mdi;
    case WIN_SCREEN: return (flags & WSF_UTILITY) ? KitPlace::Utility : KitPlace::Own;
    default: return KitPlace::Child;
    }
}

// Zero without a bar, so callers can add or subtract the extent without testing for one.
int BarExtent(const KitObject& obj, SCROLL_TYPE type) {
    if (!obj.bars[type].widget) return 0;
    return static_cast<int>(xvt_vobj_get_attr(NULL_WIN, type == VSCROLL ? ATTR_VSCROLL_WIDTH : ATTR_HSCROLL_HEIGHT));
}

void AddBar(KitObject& obj, SCROLL_TYPE type) {
    auto* bar = new QScrollBar(type == VSCROLL ? Qt::Vertical : Qt::Horizontal, obj.container);
    KitScrollAttach(obj, type, bar);
}

}  // namespace

WINDOW KitWinBuild(WIN_TYPE kind, const RCT* rct, const char* title, long menu_bar, WINDOW parent_handle,
                   long flags, EVENT_HANDLER handler, long app_data, long res_id) {
    KitObject* parent = ParentOf(parent_handle);
    if (!parent || parent->dying) return NULL_WIN;
    KitPlace place = PlaceFor(*parent, flags);
    QWidget* host = nullptr;  // the widget the new window lives in
    switch (place) {
    case KitPlace::Mdi:
        // The host stays null for an MDI child, because its sub-window takes the container over
        // further down.
        if (!KitTaskMdiArea()) return NULL_WIN;
        break;
    case KitPlace::Tool:
    case KitPlace::Own:
    case KitPlace::Utility: host = KitTaskMainWindow(); break;
    default:
        host = parent->client;
        if (!host || parent->place == KitPlace::Pixmap) return NULL_WIN;
        break;
    }

    // Every refusal lies above this line, so a failed call leaves no half-made object behind.
    KitObject* obj = KitObjectNew(kind, parent->handle);
    WINDOW h = obj->handle;
    obj->handler = handler;
    obj->data = app_data;
    obj->title = title ? title : "";
    obj->flags = flags;
    obj->res_id = res_id;
    obj->place = place;

    Qt::WindowFlags wflags;
    if (place == KitPlace::Tool) wflags = Qt::Tool;
    if (place == KitPlace::Own) wflags = Qt::Window;
    auto* container = new KitContainer(h, place == KitPlace::Mdi ? nullptr : host, wflags);
    obj->container = container;
    obj->frame = container;
    if (place == KitPlace::Mdi) {
        auto* sub = new KitSubWindow(h);
        sub->setWidget(container);
        KitTaskMdiArea()->addSubWindow(sub);
        // For an MDI child the frame is the sub-window and the container lies inside it; elsewhere
        // both are the same widget. Code that shows, raises or retires a window uses the frame,
        // while layout uses the container.
        obj->frame = sub;
    }
    if (place == KitPlace::Mdi || place == KitPlace::Tool || place == KitPlace::Own)
        obj->frame->setWindowTitle(KitTextToQt(obj->title.c_str()));
    auto* canvas = new KitCanvas(h, container);
    obj->canvas = canvas;
    obj->client = canvas;
    // The bars must exist before KitWinPlace below, which adds their extents to the outer size.
    if (flags & WSF_VSCROLL) AddBar(*obj, VSCROLL);
    if (flags & WSF_HSCROLL) AddBar(*obj, HSCROLL);
    KitObjectTagWidget(obj->frame, h);
    KitObjectTagWidget(container, h);
    // A placeholder size: KitWinPlace below brings the image to the client size. The surface must
    // exist by then, as KitWinSyncSize returns without one. No E_SIZE goes out yet, because
    // created is still false.
    obj->surface = std::make_unique<KitSurface>(h, QSize(1, 1));
    obj->surface->view = canvas;
    obj->surface->ppi_x = static_cast<int>(xvt_vobj_get_attr(NULL_WIN, ATTR_PPI_X));
    obj->surface->ppi_y = static_cast<int>(xvt_vobj_get_attr(NULL_WIN, ATTR_PPI_Y));
    KitWinPlace(h, rct ? *rct : RCT{0, 0, 0, 0});
    KitMenuSetBar(h, menu_bar);
    return h;
}

WINDOW KitWinFinish(WINDOW h) {
    KitObject* obj = KitObjectFind(h);
    if (!obj) return NULL_WIN;
    // Set before E_CREATE, so that a handler resizing its window there already gets E_SIZE.
    obj->created = true;
    EVENT ev{};
    ev.type = E_CREATE;
    KitSend(h, ev);
    obj = KitObjectFind(h);
    if (!obj) return NULL_WIN;  // destroyed by its own E_CREATE
    // Sends the first regular E_SIZE and then shows the window. If the E_CREATE handler has
    // already shown it, the call finds nothing to change.
    if (!(obj->flags & WSF_INVISIBLE)) KitWinSetVisible(h, true);
    // The E_SIZE handler may have destroyed the window too, so the handle is checked once more.
    return KitObjectFind(h) ? h : NULL_WIN;
}

bool KitWinShowing(WINDOW win) {
    // Climbs through the parents and stops at the first hidden one, so a visible child in a hidden
    // MDI window counts as not showing. A dialog answers by its own flag without looking further
    // up. Reaching the task or screen window means yes, without a look at that window's own flag.
    for (KitObject* obj = KitObjectFind(win); obj; obj = KitObjectFind(obj->parent)) {
        if (obj->place == KitPlace::Task || obj->place == KitPlace::Screen) return true;
        if (obj->place == KitPlace::Dialog) return obj->visible;
        if (obj->place == KitPlace::Utility || obj->place == KitPlace::Pixmap || !obj->visible) return false;
    }
    return false;
}

void KitWinSetVisible(WINDOW win, bool visible) {
    KitObject* obj = KitObjectFind(win);
    // Asking for the present state does nothing, so showing a window twice sends no second E_SIZE.
    if (!obj || !obj->frame || obj->place == KitPlace::Utility || obj->visible == visible) return;
    obj->visible = visible;
    if (!visible) {
        obj->frame->hide();
        return;
    }
    // The size first, then the window appears (and an MDI child is activated),
    // then the whole client area is painted.
    KitWinSyncSize(win, true);
    // The E_SIZE handler may have destroyed the window or hidden it again; either way it must not
    // be shown now.
    if (!(obj = KitObjectFind(win)) || !obj->visible) return;
    obj->frame->show();
    if (!(obj = KitObjectFind(win))) return;
    KitUpdateInvalidate(*obj, QRegion(QRect(QPoint(0, 0), obj->client_size)));
}

void KitWinPlace(WINDOW win, const RCT& rct) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !obj->container) return;
    QPoint at(rct.left, rct.top);
    // Right and bottom lie just outside: left 10 and right 110 give a width of 100. A reversed
    // rectangle gives 0, not a negative size.
    QSize size(std::max(0, rct.right - rct.left), std::max(0, rct.bottom - rct.top));
    QSize bars(BarExtent(*obj, VSCROLL), BarExtent(*obj, HSCROLL));
    // Qt resizes in steps (the frame, then the client inside it); the size
    // is announced once, at the end, so that a handler moving the window
    // again from its E_SIZE is not undone by a step still to come.
    ++obj->placing;
    switch (obj->place) {
    case KitPlace::Mdi: {
        // The rectangle is the client area; the frame lies around it.
        QSize outer = size + bars;
        // Example: a client of 300 x 200 with a 16 wide vertical bar gives an outer size of 316 x
        // 200. With margins of 4, and 24 at the top, the frame becomes 324 x 228 and starts 4 left
        // of and 24 above the given corner.
        QMargins m = obj->frame->contentsMargins();
        obj->container->resize(outer);
        obj->frame->setGeometry(QRect(at - QPoint(m.left(), m.top()),
                                      outer + QSize(m.left() + m.right(), m.top() + m.bottom())));
        // The frame lays its contents out only once it shows: until then the
        // client would lie at the frame's corner, and points translated
        // there would miss by the frame.
        obj->container->move(m.left(), m.top());
        break;
    }
    case KitPlace::Tool:
    // On a native window setGeometry sets the area inside the title bar and borders, so no margins
    // are added here.
    case KitPlace::Own: obj->container->setGeometry(QRect(at, size + bars)); break;
    default:
        // Children: the rectangle holds the window's own scroll bars too.
        obj->container->setGeometry(QRect(at, size));
        break;
    }
    // A counter and not a flag, so that nested placements hold the size back until the outermost
    // one ends.
    if ((obj = KitObjectFind(win))) --obj->placing;
    // Called outright because the layouts run from resize events above could not pass their size
    // on while placing was set, and Qt sends no resize event when the size stays the same.
    KitWinLayout(win);
}

void KitWinLayout(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    // Resize events can arrive while KitWinBuild is still assembling the widgets; without a canvas
    // there is nothing to lay out yet.
    if (!obj || !obj->container || !obj->canvas) return;
    int w = obj->container->width(), h = obj->container->height();
    int vb = BarExtent(*obj, VSCROLL), hb = BarExtent(*obj, HSCROLL);
    int b = obj->border;
    // The border is taken off on both sides. A container of 316 x 200 with a 16 wide vertical bar
    // and border 1 leaves a canvas of 298 x 198; the bar then covers columns 299 to 314 and column
    // 315 stays free for the border.
    int cw = std::max(0, w - vb - 2 * b), ch = std::max(0, h - hb - 2 * b);
    obj->canvas->setGeometry(b, b, cw, ch);
    // Each bar is only as long as the canvas, so with two bars the corner between them stays
    // empty.
    if (QScrollBar* bar = obj->bars[VSCROLL].widget) bar->setGeometry(b + cw, b, vb, ch);
    if (QScrollBar* bar = obj->bars[HSCROLL].widget) bar->setGeometry(b, b + ch, cw, hb);
    KitWinSyncSize(win, false);
}

void KitWinSyncSize(WINDOW win, bool announce) {
    KitObject* obj = KitObjectFind(win);
    // While placing is above zero the size may be an intermediate step, so neither the image nor
    // the program hears of it.
    if (!obj || !obj->canvas || !obj->surface || obj->placing > 0) return;
    QSize size = obj->canvas->size();
    bool changed = size != obj->client_size;
    if (changed) {
        QSize old = obj->client_size;
        // Recorded before E_SIZE goes out, so the handler reads the new size and a nested call
        // with the same size sees no change.
        obj->client_size = size;
        obj->surface->Resize(size, KitQtRgb(obj->surface->tools.back_color));
        // Only the newly gained area needs painting: growing from 100 x 50 to 120 x 50 invalidates
        // columns 100 to 119, and shrinking adds nothing.
        KitUpdateInvalidate(*obj, QRegion(QRect(QPoint(0, 0), size)) - QRegion(QRect(QPoint(0, 0), old)));
    }
    // Announce sends E_SIZE even for an unchanged size, which showing a window relies on; before
    // KitWinFinish sets created nothing is sent at all.
    if (!obj->created || !(changed || announce)) return;
    EVENT ev{};
    ev.type = E_SIZE;
    // The event holds shorts, so larger sizes are capped at 32767 instead of wrapping to negative
    // numbers.
    ev.v.size.width = static_cast<short>(std::min(size.width(), 32767));
    ev.v.size.height = static_cast<short>(std::min(size.height(), 32767));
    KitSend(win, ev);
}

WINDOW xvt_win_create(WIN_TYPE kind, const RCT* rct, const char* title, long menu_bar, WINDOW parent, long flags,
                      unsigned long, EVENT_HANDLER handler, long app_data) {
    WINDOW h = KitWinBuild(kind, rct, title, menu_bar, parent, flags, handler, app_data, 0);
    return h ? KitWinFinish(h) : NULL_WIN;
}

WINDOW xvt_win_create_def(const WIN_DEF* def, WINDOW parent, unsigned long, EVENT_HANDLER handler, long app_data) {
    if (!def || def->kind == WIN_NONE) return NULL_WIN;
    WINDOW h = KitWinBuild(def->kind, &def->rct, def->text, def->menu_bar, parent, def->flags, handler, app_data,
                           def->id);
    if (!h) return NULL_WIN;
    // The controls' records follow the window's own. Making them before KitWinFinish lets the
    // E_CREATE handler find them with xvt_win_get_ctl.
    KitControlCreateAll(def + 1, h);
    return KitWinFinish(h);
}

EVENT_HANDLER xvt_win_get_handler(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    return obj ? obj->handler : nullptr;
}

void xvt_win_set_handler(WINDOW win, EVENT_HANDLER handler) {
    if (KitObject* obj = KitObjectFind(win)) obj->handler = handler;
}

void xvt_win_dispatch_event(WINDOW win, EVENT* ev) {
    if (ev) KitSend(win, *ev);
}

WINDOW xvt_win_get_ctl(WINDOW win, long id) {
    KitObject* obj = KitObjectFind(win);
    // Id 0 never matches, even if a child carries it.
    if (!obj || id == 0) return NULL_WIN;
    // Only direct children are searched, and the first match wins when an id occurs twice.
    for (WINDOW child : obj->children)
        if (KitObject* c = KitObjectFind(child); c && c->ctl_id == id) return child;
    return NULL_WIN;
}

namespace {

QRect GlobalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The deepest visible child window of obj under the global point, or obj.
WINDOW Deepest(KitObject* obj, QPoint g) {
    // A point on the title bar, border or scroll bars is outside the client area and belongs to
    // the window itself.
    if (!obj->client || !GlobalRect(obj->client).contains(g)) return obj->handle;
    const QObjectList kids = obj->client->children();
    // Later siblings lie on top.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* w = qobject_cast<QWidget*>(*it);
        KitObject* c = w ? KitObjectOfWidget(w) : nullptr;
        // The client may also hold widgets that are not kit children of this object; those and
        // hidden children are passed over.
        if (!c || c->parent != obj->handle || !c->visible || !c->frame) continue;
        // The topmost child hit decides. Siblings below it are not tried, even if the search
        // inside it goes no deeper.
        if (GlobalRect(c->frame).contains(g)) return Deepest(c, g);
    }
    return obj->handle;
}

}  // namespace

WINDOW xvt_win_get_at_point(PNT screen_point) {
    QPoint g(screen_point.h, screen_point.v);
    std::vector<KitObject*> objects = KitObjectList();
    // Windows with a native frame of their own are tried before anything inside the task window.
    // Where they overlap, the later entry in the list wins.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        KitObject* obj = *it;
        if ((obj->place == KitPlace::Tool || obj->place == KitPlace::Own || obj->place == KitPlace::Dialog) &&
            obj->visible && obj->frame &&
            obj->frame->frameGeometry().contains(g))
            return Deepest(obj, g);
    }
    if (QMdiArea* area = KitTaskMdiArea()) {
        QRect view = GlobalRect(area->viewport());
        const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::StackingOrder);
        // Stacking order lists the topmost sub-window last, hence the backward walk. Sub-windows
        // are clipped to the viewport, so a point outside it cannot hit one even if its rectangle
        // reaches there.
        for (auto it = subs.rbegin(); it != subs.rend() && view.contains(g); ++it) {
            KitObject* obj = KitObjectOfWidget(*it);
            if (obj && obj->visible && GlobalRect(*it).contains(g)) return Deepest(obj, g);
        }
    }
    // What is left of the main window, such as its menu bar or the empty MDI background, answers
    // the task window.
    if (QWidget* main = KitTaskMainWindow(); main && main->isVisible() && main->frameGeometry().contains(g)) {
        KitObject* task = KitObjectOfWidget(main);
        return task ? task->handle : NULL_WIN;
    }
    return NULL_WIN;
}

BOOLEAN xvt_win_is_at_point(WINDOW win, PNT screen_point) {
    // Climbs from the window hit to its ancestors. A point on a child window of an MDI child is
    // thus also at the MDI child and at the task window, but not at a sibling. When nothing is
    // hit, the loop does not run and the answer is FALSE.
    for (KitObject* obj = KitObjectFind(xvt_win_get_at_point(screen_point)); obj; obj = KitObjectFind(obj->parent))
        if (obj->handle == win) return TRUE;
    return FALSE;
}
