/*
 * Turns Qt's events into kit calls and paints windows from their backing images. Widgets hold a
 * handle, not an object pointer, so painting looks the object up each time and does nothing once
 * it is gone. Input goes straight on to the input and scroll code, a container's resize starts
 * KitWinLayout, and a close request becomes an E_CLOSE event. KitWidgetRetire ends a widget tree
 * in two steps, hiding it now and deleting it later.
 */
#include "kit/widget.h"

#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include "kit/input.h"
#include "kit/scroll.h"
#include "kit/surface.h"
#include "kit/win.h"

namespace {

// The close box, Alt+F4 and the system menu only ask: the program decides.
void AskToClose(WINDOW handle, QCloseEvent* event) {
    // An ignored close event leaves the window open, so it goes away only if the handler destroys
    // it.
    event->ignore();
    EVENT ev{};
    ev.type = E_CLOSE;
    KitSend(handle, ev);
}

}  // namespace

KitCanvas::KitCanvas(WINDOW handle, QWidget* parent) : QWidget(parent), handle_(handle) {
    // Tells Qt not to erase the background first, since paintEvent covers it from the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void KitCanvas::paintEvent(QPaintEvent* event) {
    KitObject* obj = KitObjectFind(handle_);
    if (!obj || !obj->surface) return;
    QPainter p(this);
    for (const QRect& r : event->region()) {
        // The canvas can be larger than the image for a moment during a resize, so only the part
        // the image covers is painted.
        QRect part = r.intersected(obj->surface->image.rect());
        if (!part.isEmpty()) KitSurfacePaint(p, *obj->surface, part);
    }
}

void KitCanvas::mousePressEvent(QMouseEvent* event) { KitInputMouse(handle_, E_MOUSE_DOWN, *event); }
void KitCanvas::mouseReleaseEvent(QMouseEvent* event) { KitInputMouse(handle_, E_MOUSE_UP, *event); }
void KitCanvas::mouseDoubleClickEvent(QMouseEvent* event) { KitInputMouse(handle_, E_MOUSE_DBL, *event); }
void KitCanvas::mouseMoveEvent(QMouseEvent* event) { KitInputMouse(handle_, E_MOUSE_MOVE, *event); }
void KitCanvas::keyPressEvent(QKeyEvent* event) { KitInputKey(handle_, *event); }

void KitCanvas::wheelEvent(QWheelEvent* event) {
    event->accept();
    // The second scroll call uses wheel_rest_, which lives in this widget. The guard turns null if
    // the first call leads to the canvas being deleted.
    QPointer<KitCanvas> alive = this;
    QPoint d = event->angleDelta();
    // Shift turns the wheel sideways (where the platform has not turned the
    // delta already); a tilting wheel or a touch pad goes sideways by itself.
    int down = d.y(), across = d.x();
    // With Shift, a delta of (0, -120) gives across -120 and down 0; a delta the platform already
    // turned to (-120, 0) gives the same.
    if (event->modifiers() & Qt::ShiftModifier) {
        across = d.y() ? d.y() : d.x();
        down = 0;
    }
    if (down) KitScrollWheel(handle_, VSCROLL, down, wheel_rest_[VSCROLL]);
    if (across && alive) KitScrollWheel(handle_, HSCROLL, across, wheel_rest_[HSCROLL]);
}

void KitCanvas::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is passed on; an event that merely changes the composition sends
    // nothing.
    if (!event->commitString().isEmpty()) KitInputText(handle_, event->commitString());
    event->accept();
}

void KitCanvas::focusInEvent(QFocusEvent*) { KitInputFocus(handle_, true); }
void KitCanvas::focusOutEvent(QFocusEvent*) { KitInputFocus(handle_, false); }
// Answering false tells Qt that focus did not move, so Tab goes on to keyPressEvent.
bool KitCanvas::focusNextPrevChild(bool) { return false; }

KitContainer::KitContainer(WINDOW handle, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), handle_(handle) {}

void KitContainer::resizeEvent(QResizeEvent*) { KitWinLayout(handle_); }

void KitContainer::paintEvent(QPaintEvent*) {
    KitObject* obj = KitObjectFind(handle_);
    if (!obj || obj->border <= 0) return;
    QPainter p(this);
    // With a pen, drawRect would add an outline and make each strip a pixel too large.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    int b = obj->border;
    QRect r = rect();
    p.drawRect(QRect(r.left(), r.top(), r.width(), b));
    // QRect::bottom() is the last row inside, hence the + 1: with height 100 and border 2 the
    // strip starts at row 98 and fills rows 98 and 99.
    p.drawRect(QRect(r.left(), r.bottom() - b + 1, r.width(), b));
    p.drawRect(QRect(r.left(), r.top(), b, r.height()));
    p.drawRect(QRect(r.right() - b + 1, r.top(), b, r.height()));
}
void KitContainer::closeEvent(QCloseEvent* event) { AskToClose(handle_, event); }

KitSubWindow::KitSubWindow(WINDOW handle) : handle_(handle) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The system menu's shortcuts would take keys the program owns (Ctrl+W
    // closes a sub-window on this platform): only Ctrl+F4 closes, as it asks.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions()) {
            // An action that has Ctrl+F4 among several shortcuts keeps just that one. The others
            // lose their keys but still work from the menu.
            bool closes = action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4));
            action->setShortcuts(closes ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_F4)}
                                        : QList<QKeySequence>{});
        }
}
void KitSubWindow::closeEvent(QCloseEvent* event) { AskToClose(handle_, event); }

KitMainWindow::KitMainWindow() { setAttribute(Qt::WA_DeleteOnClose, false); }
void KitMainWindow::closeEvent(QCloseEvent* event) { AskToClose(handle_, event); }

void KitWidgetRetire(KitObject& obj) {
    QWidget* frame = obj.frame;
    if (!frame) return;
    // The sub-window leaves its area first, so the area no longer manages a widget about to be
    // deleted.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame))
        if (QMdiArea* area = sub->mdiArea()) area->removeSubWindow(sub);
    frame->hide();
    // Deleting the frame also deletes the container, canvas and scroll bars inside it, as they are
    // its Qt children.
    frame->deleteLater();
    // Clearing the pointer makes a second call do nothing.
    obj.frame = nullptr;
}
