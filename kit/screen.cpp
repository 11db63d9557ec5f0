/*
 * Moves the keyboard focus to a kit object, finds the object that holds it, and beeps while
 * keeping a count. Objects are reached by handle, and a handle that finds no object leaves the
 * focus alone.
 */
#include "kit/screen.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "kit/object.h"
#include "kit/task.h"
#include "kit/widget.h"

namespace {

long g_beeps = 0;

}  // namespace

void xvt_scr_set_focus_vobj(WINDOW obj_handle) {
    KitObject* obj = KitObjectFind(obj_handle);
    if (!obj) return;
    // A window inside an MDI child needs its child active first.
    for (KitObject* up = obj; up; up = KitObjectFind(up->parent))
        if (up->place == KitPlace::Mdi) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(up->frame.data()); sub && KitTaskMdiArea())
                KitTaskMdiArea()->setActiveSubWindow(sub);
            break;
        }
    // Activating the child can run handlers that destroy the object, so the earlier pointer is not
    // trusted and the handle is looked up again.
    if (!(obj = KitObjectFind(obj_handle))) return;
    QWidget* target = obj->canvas ? static_cast<QWidget*>(obj->canvas) : obj->frame.data();
    if (target) target->setFocus(Qt::OtherFocusReason);
}

WINDOW xvt_scr_get_focus_vobj() {
    KitObject* obj = KitObjectOfWidget(QApplication::focusWidget());
    return obj ? obj->handle : NULL_WIN;
}

void xvt_scr_beep() {
    ++g_beeps;
    // The count rises even without an application object; only the sound needs one.
    if (QCoreApplication::instance()) QApplication::beep();
}

long KitScrBeepCount() { return g_beeps; }
void KitScrResetCounters() { g_beeps = 0; }
