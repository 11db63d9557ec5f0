/*
 * Watches the whole application's key presses and turns some into kit events before the focused
 * widget gets them. The filter tries plain F1 first, as help, and then looks the key up in the
 * accelerator table, sending E_COMMAND on a match. Answering true from the filter swallows the
 * key; false lets it go on to its widget. KitAccelInstall must run after the application object
 * exists.
 */
#include "kit/accel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include "kit/attr.h"
#include "kit/control.h"
#include "kit/event.h"
#include "kit/help.h"
#include "kit/menu.h"
#include "kit/object.h"
#include "kit/res.h"
#include "kit/task.h"

namespace {

// Turns a Qt key code into the kit's, or 0 for a key the tables can't name. Letters come out as
// capitals whether or not Shift is down: Qt::Key_C gives 'C', and Qt::Key_F5 gives K_F(5), which
// is 0x1005.
int AccelKey(int qt_key) {
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return '0' + (qt_key - Qt::Key_0);
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return K_F(qt_key - Qt::Key_F1 + 1);
    switch (qt_key) {
    case Qt::Key_Backspace: return K_BS;
    case Qt::Key_Delete: return K_DEL;
    case Qt::Key_Insert: return K_INS;
    case Qt::Key_Return:
    case Qt::Key_Enter: return K_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return K_TAB;
    case Qt::Key_Escape: return K_ESC;
    case Qt::Key_Up: return K_UP;
    case Qt::Key_Down: return K_DOWN;
    case Qt::Key_Left: return K_LEFT;
    case Qt::Key_Right: return K_RIGHT;
    case Qt::Key_Home: return K_HOME;
    case Qt::Key_End: return K_END;
    case Qt::Key_PageUp: return K_PGUP;
    case Qt::Key_PageDown: return K_PGDN;
    default: return 0;
    }
}

// Writes the tag only when it answers true.
bool Lookup(const QKeyEvent& e, long* tag) {
    const KitAccelRes* table = KitResAccelerators(KIT_ACCEL_TABLE);
    int key = AccelKey(e.key());
    if (!table || !key) return false;
    Qt::KeyboardModifiers m = e.modifiers();
    // Qt reports Shift+Tab as Key_Backtab, so that key counts as shifted. The modifiers must match
    // exactly: Ctrl+Shift+Z gives 0x3 and doesn't match an entry with ACCEL_CTRL alone. Other
    // modifiers, such as the keypad's, are ignored.
    int mods = ((m & Qt::ControlModifier) ? ACCEL_CTRL : 0) | ((m & Qt::AltModifier) ? ACCEL_ALT : 0) |
               ((m & Qt::ShiftModifier) || e.key() == Qt::Key_Backtab ? ACCEL_SHIFT : 0);
    for (size_t i = 0; i < table->count; ++i)
        if (table->keys[i].key == key && table->keys[i].modifiers == mods) {
            *tag = table->keys[i].tag;
            return true;
        }
    return false;
}

// Climbs from the object through its parents, so a control nested at any depth in a dialog counts
// as inside it.
bool InDialog(const KitObject* obj) {
    for (; obj; obj = KitObjectFind(obj->parent))
        if (obj->type == WIN_MODAL || obj->type == WIN_MODELESS || obj->place == KitPlace::Dialog) return true;
    return false;
}

// The help key: E_HELP to the window (or dialog) that has the focus, naming
// the focused object, or for an item of an open menu to the menu's window.
bool HelpKey(QObject* receiver, const QKeyEvent& e) {
    // F1 with a modifier isn't help and can still be an accelerator.
    if (e.key() != Qt::Key_F1 || e.modifiers() != Qt::NoModifier) return false;
    // The platform's own modal dialogs (file, font, page setup) keep the key.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // The modal widget must itself be the frame of a kit object.
        KitObject* m = KitObjectOfWidget(modal);
        if (!m || m->frame != modal) return false;
    }
    EVENT ev{};
    ev.type = E_HELP;
    WINDOW target = NULL_WIN;
    if (auto* menu = qobject_cast<QMenu*>(receiver)) {
        long tag;
        // An open menu with no tagged item highlighted leaves the key to the menu.
        if (!KitMenuActionTag(menu->activeAction(), &tag)) return false;
        target = KitMenuShownOwner();
        ev.v.help.tag = tag;
    } else {
        KitObject* owner = KitObjectOfWidget(static_cast<QWidget*>(receiver));
        if (!owner) return false;
        ev.v.help.obj = owner->handle;
        // A control's help goes to its parent, with help.obj still naming the control; a window's
        // goes to the window itself.
        target = KitControlIs(*owner) ? owner->parent : owner->handle;
    }
    if (!KitObjectFind(target)) return false;
    KitHelpDeliver(target, ev);
    return true;
}

// Sees every key press before the widget it is meant for.
class AccelFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
        // Help comes before the dialog tests below, since it must also work inside the kit's own
        // dialogs.
        if (HelpKey(receiver, *static_cast<QKeyEvent*>(event))) return true;
        // A modal dialog of the kit or of the platform has the keys.
        if (QApplication::activeModalWidget()) return false;
        KitObject* owner = KitObjectOfWidget(static_cast<QWidget*>(receiver));
        // activeModalWidget doesn't report modeless dialogs, so the parent chain is searched for
        // them here.
        if (!owner || InDialog(owner)) return false;
        long tag;
        if (!Lookup(*static_cast<QKeyEvent*>(event), &tag)) return false;
        WINDOW target = KitTaskActiveChild();
        if (!target) target = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
        EVENT ev{};
        ev.type = E_COMMAND;
        ev.v.cmd.tag = tag;
        ev.v.cmd.shift = (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier) ? TRUE : FALSE;
        ev.v.cmd.control = (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier) ? TRUE : FALSE;
        KitHelpDeliver(target, ev);
        return true;
    }
};

// Clears itself when the application deletes the filter, its child, so a later application can
// install a new one.
QPointer<AccelFilter> g_filter;

}  // namespace

void KitAccelInstall() {
    // A second filter would handle each unclaimed key twice, so repeated calls do nothing.
    if (g_filter || !QCoreApplication::instance()) return;
    g_filter = new AccelFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_filter);
}
