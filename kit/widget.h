// Inside the kit: the Qt widgets that stand for kit windows.  Each carries its
// kit handle and turns Qt's events into kit events; the widgets never decide
// anything themselves (a close box only asks the program).
#pragma once
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QWidget>

#include "kit/object.h"
#include "kit/types.h"

// The client area of a drawing window: shows its backing image and passes
// mouse, key and focus events to the kit.
class KitCanvas : public QWidget {
public:
    KitCanvas(WINDOW handle, QWidget* parent);
    WINDOW handle() const { return handle_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The wheel scrolls as the window's bars do, by line steps.
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab belongs to the program as a key, not to Qt's focus chain.
    bool focusNextPrevChild(bool next) override;

private:
    WINDOW handle_;
    int wheel_rest_[2] = {0, 0};  // by SCROLL_TYPE
};

// Holds a window's client area and its own scroll bars; for tool windows and
// windows of their own it is also the native window.
class KitContainer : public QWidget {
public:
    KitContainer(WINDOW handle, QWidget* parent, Qt::WindowFlags flags);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The window's border line, when it has one (KitObject::border).
    void paintEvent(QPaintEvent* event) override;

private:
    WINDOW handle_;
};

class KitSubWindow : public QMdiSubWindow {
public:
    explicit KitSubWindow(WINDOW handle);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WINDOW handle_;
};

class KitMainWindow : public QMainWindow {
public:
    KitMainWindow();
    void setHandle(WINDOW handle) { handle_ = handle; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WINDOW handle_ = NULL_WIN;
};

// The object is going: its widgets hide now and are deleted once control is
// back in the event loop, so that a handler may destroy its own window.
void KitWidgetRetire(KitObject& obj);
