/*
 * Builds the task window around an MDI area and follows which child window is active. Qt's
 * activation signal ends in one function that turns a change into a focus loss for the old window,
 * a focus gain for the new one and a menu refresh. The main window, the area and the active handle
 * are shared by all the functions here, so the window must be created before the others have
 * anything to work on.
 */
#include "kit/task.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>

#include "kit/attr.h"
#include "kit/menu.h"
#include "kit/object.h"
#include "kit/text.h"
#include "kit/widget.h"

namespace {

// Both pointers turn null when Qt deletes the widgets, so later calls can test them instead of
// holding dangling ones.
QPointer<KitMainWindow> g_main;
QPointer<QMdiArea> g_area;
WINDOW g_active = NULL_WIN;

void SendFocus(WINDOW win, bool gained) {
    EVENT ev{};
    ev.type = E_FOCUS;
    ev.v.active.active = gained ? TRUE : FALSE;
    KitSend(win, ev);
}

void Activated(QMdiSubWindow* sub) {
    KitObject* obj = sub ? KitObjectOfWidget(sub) : nullptr;
    WINDOW now = obj ? obj->handle : NULL_WIN;
    // Qt may report the same window again; without this test it would get a second E_FOCUS.
    if (now == g_active) return;
    WINDOW old = g_active;
    // Set before any event goes out, so a handler that asks for the active child already gets the
    // new one.
    g_active = now;
    if (old) SendFocus(old, false);
    // The handler of the loss event may have changed the activation again. The gain is then out of
    // date and is not sent.
    if (now && g_active == now) SendFocus(now, true);
    KitMenuRefresh();
}

}  // namespace

WINDOW KitTaskCreate(WINDOW screen, const char* title, EVENT_HANDLER handler) {
    KitObject* obj = KitObjectNew(WIN_TASK, screen);
    obj->handler = handler;
    obj->title = title ? title : "";
    obj->place = KitPlace::Task;
    obj->created = true;
    g_main = new KitMainWindow;
    g_main->setHandle(obj->handle);
    g_area = new QMdiArea(g_main);
    g_main->setCentralWidget(g_area);
    g_main->setWindowTitle(KitTextToQt(obj->title.c_str()));
    QObject::connect(g_area, &QMdiArea::subWindowActivated, g_area, Activated);
    obj->frame = g_main;
    // The viewport, not the area itself, is the client: coordinates and moves are measured from
    // it.
    obj->client = g_area->viewport();
    KitObjectTagWidget(g_main, obj->handle);
    g_active = NULL_WIN;

    int width = static_cast<int>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WIDTH));
    int height = static_cast<int>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_HEIGHT));
    if (KitAttrFixedMetrics()) {
        g_main->setGeometry(0, 0, width, height);
    } else {
        // Most of the screen, centred; the program moves it to its saved place.
        QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                       : QRect(0, 0, width, height);
        QSize size = avail.size() * 4 / 5;
        g_main->setGeometry(QRect(avail.center() - QPoint(size.width() / 2, size.height() / 2), size));
    }
    return obj->handle;
}

QMainWindow* KitTaskMainWindow() { return g_main; }
QMdiArea* KitTaskMdiArea() { return g_area; }

void KitTaskMoveClient(const QRect& rect) {
    if (!g_main || !g_area) return;
    // The client is the MDI area's viewport: keep what lies around it (menu
    // bar, the area's frame) as it is.
    QWidget* view = g_area->viewport();
    // With a menu bar 20 pixels high and no other border the offset is (0, 20), so a client wanted
    // at y 100 puts the main window at y 80 and makes it 20 taller than the client.
    QPoint offset = view->mapTo(g_main, QPoint(0, 0));
    QSize extra = g_main->size() - view->size();
    g_main->setGeometry(QRect(rect.topLeft() - offset, rect.size() + extra));
}

QMargins KitTaskChildMargins() {
    if (!g_area) return QMargins();
    // A sub-window has its frame only once it is in an area; this one never shows.
    auto* probe = new QMdiSubWindow;
    g_area->addSubWindow(probe);
    // Read while the probe is still in the area, then the probe is taken out before it is deleted.
    QMargins margins = probe->contentsMargins();
    g_area->removeSubWindow(probe);
    delete probe;
    return margins;
}

// The handle is looked up first, so a window destroyed since its activation is answered as null.
WINDOW KitTaskActiveChild() { return KitObjectFind(g_active) ? g_active : NULL_WIN; }

void KitTaskForget(WINDOW win) {
    if (g_active == win) g_active = NULL_WIN;
}
