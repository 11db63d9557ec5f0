// Inside the kit: the record of every kit object (window, child window,
// control, dialog, pixmap, the task and screen windows) and the registry that
// turns handles into records.  Handles come from a counter and are never
// reused, so a stale handle can never name a newer object.
#pragma once
#include <QEventLoop>
#include <QPointer>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/event.h"
#include "kit/types.h"

struct KitSurface;
class KitCanvas;

// One of a window's own scroll bars (or a scroll-bar control's bar): the
// values as the program set them, which the getters answer unchanged.
struct KitScrollBar {
    QPointer<QScrollBar> widget;
    long min = 0;
    long max = 0;
    long prop = 0;
    long pos = 0;
};

// Where an object lives among the native widgets.
enum class KitPlace {
    Screen,   // the screen window: no widget
    Task,     // the task window: the main window with its MDI area
    Mdi,      // an MDI child of the task window
    Tool,     // a small floating tool window
    Own,      // a native window of its own (a child of the screen window)
    Dialog,   // a dialog: a native window of its own, listed under the task window
    Utility,  // a hidden utility window: never shown, activated or listed
    Child,    // a child window or control inside its parent's client area
    Pixmap,   // an off-screen drawing target
};

// What a module keeps on an object of its kind; it goes with the object.
struct KitPart {
    virtual ~KitPart() = default;
};

struct KitObject {
    WINDOW handle = NULL_WIN;
    WIN_TYPE type = WIN_NONE;
    WINDOW parent = NULL_WIN;
    std::vector<WINDOW> children;  // in creation order
    uint64_t sequence = 0;  // creation order over all objects
    EVENT_HANDLER handler = nullptr;
    long data = 0;
    long res_id = 0;  // the window definition it was made from, 0 for none
    long ctl_id = 0;  // the id that xvt_win_get_ctl finds it by
    long flags = 0;   // creation flags
    std::string title;  // host bytes exactly as set
    bool dying = false;  // destruction has begun: only E_DESTROY still reaches it
    bool visible = false;  // the program's wish; the widget follows it
    bool enabled = true;
    bool created = false;  // E_CREATE has gone out: size changes are announced
    KitPlace place = KitPlace::Child;
    QSize client_size;     // as last announced
    int placing = 0;       // inside KitWinPlace: Qt's resize events wait for its end
    QPointer<QWidget> frame;      // outermost native widget (sub-window, top-level or container)
    QPointer<QWidget> container;  // holds the client area and the window's own scroll bars
    QPointer<QWidget> client;     // the client area (the canvas; the task window's MDI viewport)
    QPointer<KitCanvas> canvas;
    KitScrollBar bars[2];  // indexed by SCROLL_TYPE
    std::unique_ptr<KitSurface> surface;
    long cursor = 0;
    QRegion invalid;  // waiting for an E_UPDATE, client coordinates
    int border = 0;   // a line around the client area, inside the rectangle (picture buttons)
    std::unique_ptr<KitPart> control;  // a control's own state
    std::unique_ptr<KitPart> menu;     // the window's own menu bar (menu.h)
    QPointer<QEventLoop> modal_loop;   // a modal dialog's nested loop: it ends with the dialog

    KitObject();
    ~KitObject();
};

// The live object of a handle; null for NULL_WIN, unknown and destroyed handles.
KitObject* KitObjectFind(WINDOW handle);
// A new object with a fresh handle, listed under its parent.
KitObject* KitObjectNew(WIN_TYPE type, WINDOW parent);
// Destroys the object and its children: E_DESTROY to the children first, then
// to the object, whose handle dies at once.  The widgets go later, so that a
// handler may destroy its own window.
void KitObjectDestroy(WINDOW handle);
// Every live object, in creation order.
std::vector<KitObject*> KitObjectList();
// The kit object a widget belongs to (the widget or its nearest ancestor that
// carries a handle), or null.
KitObject* KitObjectOfWidget(const QWidget* widget);
void KitObjectTagWidget(QWidget* widget, WINDOW handle);

// Calls the object's handler with the event (nothing for dead objects, and
// nothing but E_DESTROY for dying ones).  Records are freed only when no
// handler is running, so kit code may hold a record across a call, but must
// find the handle again before it trusts the object is still alive.
long KitSend(WINDOW handle, EVENT& ev);
// True while some handler is running.
bool KitInHandler();

// Sees every event before the handler does (the test driver's log).
using KitEventObserver = void (*)(WINDOW handle, const EVENT& ev);
KitEventObserver KitSetEventObserver(KitEventObserver observer);
