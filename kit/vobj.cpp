/*
 * Answers calls on a kit object by turning its handle into a record with KitObjectFind and then
 * branching on where the object lives (its place), on whether it is a control and on whether it
 * has a container. A dead handle gives a neutral answer: zero, an empty rectangle, empty text or
 * no action. Windows with a container hand moving and showing to the window code, which keeps the
 * backing image and E_SIZE in step; controls hand text and geometry to the control code. What
 * remains is done directly on the Qt frame.
 */
#include "kit/vobj.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "kit/attr.h"
#include "kit/control.h"
#include "kit/object.h"
#include "kit/surface.h"
#include "kit/task.h"
#include "kit/text.h"
#include "kit/widget.h"
#include "kit/win.h"

namespace {

// RCT lists top, left, bottom, right, so the height comes before the width.
RCT ScreenRect() {
    return RCT{0, 0, static_cast<short>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_HEIGHT)),
               static_cast<short>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WIDTH))};
}

// A point of the object's client area in screen coordinates, and back.
QPoint ToScreen(const KitObject* obj, QPoint p) {
    // Screen points are already global, and a pixmap has no position on the screen, so both pass
    // through unchanged, as does an object without a client widget.
    if (!obj || obj->place == KitPlace::Screen || obj->place == KitPlace::Pixmap || !obj->client) return p;
    return obj->client->mapToGlobal(p);
}

QPoint FromScreen(const KitObject* obj, QPoint p) {
    if (!obj || obj->place == KitPlace::Screen || obj->place == KitPlace::Pixmap || !obj->client) return p;
    return obj->client->mapFromGlobal(p);
}

bool HasNativeTitle(const KitObject& obj) {
    return obj.place == KitPlace::Mdi || obj.place == KitPlace::Tool || obj.place == KitPlace::Own ||
           obj.place == KitPlace::Task || obj.place == KitPlace::Dialog;
}

}  // namespace

void xvt_vobj_destroy(WINDOW obj) { KitObjectDestroy(obj); }

long xvt_vobj_get_data(WINDOW obj) {
    KitObject* o = KitObjectFind(obj);
    return o ? o->data : 0;
}

void xvt_vobj_set_data(WINDOW obj, long data) {
    if (KitObject* o = KitObjectFind(obj)) o->data = data;
}

RCT* xvt_vobj_get_outer_rect(WINDOW obj, RCT* rct) {
    if (!rct) return rct;
    *rct = RCT{0, 0, 0, 0};
    KitObject* o = KitObjectFind(obj);
    if (!o) return rct;
    switch (o->place) {
    case KitPlace::Screen: *rct = ScreenRect(); break;
    case KitPlace::Pixmap: xvt_vobj_get_client_rect(obj, rct); break;
    case KitPlace::Task:
    case KitPlace::Tool:
    case KitPlace::Own:
    case KitPlace::Dialog:
        // frameGeometry takes in the native title bar and borders, which geometry leaves out.
        if (o->frame) *rct = KitRectFromQt(o->frame->frameGeometry());
        break;
    default:
        if (o->frame) *rct = KitRectFromQt(o->frame->geometry());
        break;
    }
    return rct;
}

RCT* xvt_vobj_get_client_rect(WINDOW obj, RCT* rct) {
    if (!rct) return rct;
    *rct = RCT{0, 0, 0, 0};
    KitObject* o = KitObjectFind(obj);
    if (!o) return rct;
    // Controls are asked first: their client rectangle comes from the control code, whatever their
    // place says.
    if (KitControlIs(*o)) {
        *rct = KitControlClientRect(*o);
        return rct;
    }
    QSize size;
    switch (o->place) {
    case KitPlace::Screen: *rct = ScreenRect(); return rct;
    case KitPlace::Task: size = o->client ? o->client->size() : QSize(); break;
    case KitPlace::Pixmap: size = o->surface ? o->surface->image.size() : QSize(); break;
    // For a drawing window this is the recorded client_size, not the canvas's present size. The
    // two can differ while KitWinPlace is still resizing, and the record matches the backing
    // image.
    default: size = o->canvas ? o->client_size : (o->frame ? o->frame->size() : QSize()); break;
    }
    *rct = KitRectFromQt(QRect(QPoint(0, 0), size));
    return rct;
}

void xvt_vobj_move(WINDOW obj, const RCT* rct) {
    KitObject* o = KitObjectFind(obj);
    if (!o || !rct) return;
    if (o->place == KitPlace::Task) {
        KitTaskMoveClient(KitRectToQt(*rct));
        return;
    }
    if (o->place == KitPlace::Screen || o->place == KitPlace::Pixmap) return;
    // This must come before the plain setGeometry below, which would bypass the layout of canvas
    // and scroll bars.
    if (o->container) {
        KitWinPlace(obj, *rct);
        return;
    }
    if (KitControlIs(*o)) {
        KitControlMove(*o, *rct);
        return;
    }
    if (o->frame) o->frame->setGeometry(KitRectToQt(*rct));
}

char* xvt_vobj_get_title(WINDOW obj, char* buf, long size) {
    KitObject* o = KitObjectFind(obj);
    return KitTextCopyOut(o ? (KitControlIs(*o) ? KitControlText(*o) : o->title) : std::string(), buf, size);
}

void xvt_vobj_set_title(WINDOW obj, const char* title) {
    KitObject* o = KitObjectFind(obj);
    if (!o) return;
    if (KitControlIs(*o)) {
        KitControlSetText(*o, title);
        return;
    }
    o->title = title ? title : "";
    // The title is kept for every window, so it can be read back even where no title bar shows it.
    if (HasNativeTitle(*o) && o->frame) o->frame->setWindowTitle(KitTextToQt(o->title.c_str()));
}

void xvt_vobj_set_visible(WINDOW obj, BOOLEAN visible) {
    KitObject* o = KitObjectFind(obj);
    if (!o) return;
    if (o->container) {
        KitWinSetVisible(obj, visible);
        return;
    }
    // For the task window only the flag changes; its frame is left alone, which is why
    // xvt_vobj_is_visible asks that frame and not the flag.
    o->visible = visible;
    if (o->frame && o->place != KitPlace::Task) o->frame->setVisible(visible);
}

BOOLEAN xvt_vobj_is_visible(WINDOW obj) {
    KitObject* o = KitObjectFind(obj);
    if (!o) return FALSE;
    if (o->place == KitPlace::Task) return o->frame && o->frame->isVisible();
    return o->visible ? TRUE : FALSE;
}

void xvt_vobj_set_enabled(WINDOW obj, BOOLEAN enabled) {
    KitObject* o = KitObjectFind(obj);
    if (!o) return;
    o->enabled = enabled;
    if (o->frame) o->frame->setEnabled(enabled);
}

BOOLEAN xvt_vobj_is_enabled(WINDOW obj) {
    KitObject* o = KitObjectFind(obj);
    // Tells the object's own flag only; a disabled parent does not change the answer.
    return o && o->enabled ? TRUE : FALSE;
}

void xvt_vobj_raise(WINDOW obj) {
    KitObject* o = KitObjectFind(obj);
    if (!o || !o->frame || o->place == KitPlace::Utility) return;
    o->frame->raise();
    if (o->place == KitPlace::Mdi) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(o->frame.data()); sub && KitTaskMdiArea())
            KitTaskMdiArea()->setActiveSubWindow(sub);
    } else if (o->frame->isWindow()) {
        // Only native windows are activated; a child window or control just rises above its
        // siblings.
        o->frame->activateWindow();
    }
}

WINDOW xvt_vobj_get_parent(WINDOW obj) {
    KitObject* o = KitObjectFind(obj);
    return o ? o->parent : NULL_WIN;
}

WIN_TYPE xvt_vobj_get_type(WINDOW obj) {
    KitObject* o = KitObjectFind(obj);
    return o ? o->type : WIN_NONE;
}

BOOLEAN xvt_vobj_is_valid(WINDOW obj) { return KitObjectFind(obj) ? TRUE : FALSE; }

void xvt_vobj_translate_points(WINDOW from, WINDOW to, PNT* points, int count) {
    if (!points || count <= 0) return;
    KitObject* a = KitObjectFind(from);
    KitObject* b = KitObjectFind(to);
    // Both handles must be live, otherwise the points stay as they were.
    if (!a || !b) return;
    for (int i = 0; i < count; ++i) {
        // Goes by way of the screen. With client origins at (100, 50) and (30, 20), the point (5,
        // 5) becomes (105, 55) on the screen and (75, 35) in the target.
        QPoint p = FromScreen(b, ToScreen(a, QPoint(points[i].h, points[i].v)));
        // Clamped because the cast alone would wrap: 40000 becomes 32767 instead of -25536.
        points[i].h = static_cast<short>(std::clamp(p.x(), -32768, 32767));
        points[i].v = static_cast<short>(std::clamp(p.y(), -32768, 32767));
    }
}
