/*
 * Keeps the pointer state of the whole program: which window holds the trap, and whether a busy or
 * a hidden override cursor is up. Each of the two flags lets its cursor go onto Qt's override
 * stack once, however often the program asks, so one restore takes it off again. A window's own
 * cursor number stays in its object, where a later trap finds it.
 */
#include "kit/cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QTimer>

#include "kit/object.h"
#include "kit/res.h"
#include "kit/widget.h"

namespace {

WINDOW g_trap = NULL_WIN;
long g_busy_count = 0;
long g_hide_count = 0;
bool g_busy_shown = false;
bool g_hidden = false;

QCursor CursorFor(CURSOR cursor) {
    switch (cursor) {
    case CURSOR_IBEAM: return QCursor(Qt::IBeamCursor);
    case CURSOR_CROSS: return QCursor(Qt::CrossCursor);
    case CURSOR_LINK: return QCursor(Qt::PointingHandCursor);
    case CURSOR_WAIT: return QCursor(Qt::WaitCursor);
    default: break;
    }
    // A missing resource, one without data or a picture Qt cannot decode falls through to the
    // arrow.
    if (const KitPictureRes* res = KitResCursor(cursor)) {
        QPixmap picture;
        if (res->data && picture.loadFromData(res->data, static_cast<uint>(res->size)))
            return QCursor(picture, res->hot_x, res->hot_y);
    }
    return QCursor(Qt::ArrowCursor);
}

}  // namespace

void xvt_win_set_cursor(WINDOW win, CURSOR cursor) {
    KitObject* obj = KitObjectFind(win);
    if (!obj) return;
    obj->cursor = cursor;
    if (!obj->canvas) return;
    QCursor shape = CursorFor(cursor);
    obj->canvas->setCursor(shape);
    // The shape given to grabMouse wins over the widget's own cursor, so a window holding the trap
    // must grab again to show the new one.
    if (g_trap == win) obj->canvas->grabMouse(shape);
}

void xvt_scr_set_busy_cursor() {
    // Counts every call, even one that returns early below.
    ++g_busy_count;
    if (g_busy_shown || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    g_busy_shown = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The program never takes it back: the next return to the event loop does.
    QTimer::singleShot(0, [] {
        // KitCursorResetCounters may have restored the cursor already; a second restore would pop
        // someone else's override.
        if (!g_busy_shown) return;
        g_busy_shown = false;
        QGuiApplication::restoreOverrideCursor();
    });
}

void xvt_scr_hide_cursor() {
    ++g_hide_count;
    if (g_hidden || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    g_hidden = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

void KitCursorPointerMoved() {
    if (!g_hidden) return;
    g_hidden = false;
    QGuiApplication::restoreOverrideCursor();
}

void xvt_win_trap_pointer(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    if (!obj || !obj->canvas) return;
    // Must come before g_trap changes, because the release finds the old canvas through it.
    if (g_trap && g_trap != win) xvt_win_release_pointer();
    g_trap = win;
    obj->canvas->grabMouse(CursorFor(obj->cursor));
}

void xvt_win_release_pointer() {
    if (KitObject* obj = KitObjectFind(g_trap); obj && obj->canvas) obj->canvas->releaseMouse();
    g_trap = NULL_WIN;
}

CURSOR KitCursorOf(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    return obj ? obj->cursor : CURSOR_ARROW;
}

WINDOW KitPointerTrapOwner() { return KitObjectFind(g_trap) ? g_trap : NULL_WIN; }
long KitBusyCursorCount() { return g_busy_count; }
long KitHideCursorCount() { return g_hide_count; }
bool KitBusyCursorShown() { return g_busy_shown; }
bool KitPointerHidden() { return g_hidden; }

void KitCursorResetCounters() {
    g_busy_count = 0;
    g_hide_count = 0;
    if (g_busy_shown) QGuiApplication::restoreOverrideCursor();
    if (g_hidden) QGuiApplication::restoreOverrideCursor();
    g_busy_shown = g_hidden = false;
}

void KitPointerForget(WINDOW win) {
    if (g_trap == win) xvt_win_release_pointer();
}
