#include "kit/widget.h"

#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>

#include "kit/input.h"
#include "kit/surface.h"
#include "kit/win.h"

namespace {

// The close box, Alt+F4 and the system menu only ask: the program decides.
void AskToClose(WINDOW handle, QCloseEvent* event) {
    event->ignore();
    EVENT ev{};
    ev.type = E_CLOSE;
    KitSend(handle, ev);
}

}  // namespace

KitCanvas::KitCanvas(WINDOW handle, QWidget* parent) : QWidget(parent), handle_(handle) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void KitCanvas::paintEvent(QPaintEvent* event) {
    KitObject* obj = KitObjectFind(handle_);
    if (!obj || !obj->surface) return;
    QPainter p(this);
    for (const QRect& r : event->region()) {
        QRect part = r.intersected(obj->surface->image.rect());
        if (!part.isEmpty()) p.drawImage(part.topLeft(), KitSurfaceShown(*obj->surface, part));
    }
}

void KitCanvas::mousePressEvent(QMouseEvent* event) { KitInputMouse(handle_, E_MOUSE_DOWN, *event); }
void KitCanvas::mouseReleaseEvent(QMouseEvent* event) { KitInputMouse(handle_, E_MOUSE_UP, *event); }
void KitCanvas::mouseDoubleClickEvent(QMouseEvent* event) { KitInputMouse(handle_, E_MOUSE_DBL, *event); }
void KitCanvas::mouseMoveEvent(QMouseEvent* event) { KitInputMouse(handle_, E_MOUSE_MOVE, *event); }
void KitCanvas::keyPressEvent(QKeyEvent* event) { KitInputKey(handle_, *event); }

void KitCanvas::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty()) KitInputText(handle_, event->commitString());
    event->accept();
}

void KitCanvas::focusInEvent(QFocusEvent*) { KitInputFocus(handle_, true); }
void KitCanvas::focusOutEvent(QFocusEvent*) { KitInputFocus(handle_, false); }
bool KitCanvas::focusNextPrevChild(bool) { return false; }

KitContainer::KitContainer(WINDOW handle, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), handle_(handle) {}

void KitContainer::resizeEvent(QResizeEvent*) { KitWinLayout(handle_); }
void KitContainer::closeEvent(QCloseEvent* event) { AskToClose(handle_, event); }

KitSubWindow::KitSubWindow(WINDOW handle) : handle_(handle) { setAttribute(Qt::WA_DeleteOnClose, false); }
void KitSubWindow::closeEvent(QCloseEvent* event) { AskToClose(handle_, event); }

KitMainWindow::KitMainWindow() { setAttribute(Qt::WA_DeleteOnClose, false); }
void KitMainWindow::closeEvent(QCloseEvent* event) { AskToClose(handle_, event); }

void KitWidgetRetire(KitObject& obj) {
    QWidget* frame = obj.frame;
    if (!frame) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame))
        if (QMdiArea* area = sub->mdiArea()) area->removeSubWindow(sub);
    frame->hide();
    frame->deleteLater();
    obj.frame = nullptr;
}
