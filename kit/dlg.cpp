/*
 * Builds dialogs on QDialog and runs modal ones in an event loop of their own. Create makes the
 * kit object, the widget and the controls, then sends E_CREATE; that handler may destroy the
 * dialog, so the handle is looked up again before going on. Keys that reach the dialog pass
 * through KitDlgKey, which turns Enter into a button click and hands the others to KitInputKey.
 */
#include "kit/dlg.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>

#include "kit/attr.h"
#include "kit/control.h"
#include "kit/ctl.h"
#include "kit/input.h"
#include "kit/object.h"
#include "kit/surface.h"
#include "kit/task.h"
#include "kit/text.h"
#include "kit/win.h"

namespace {

KitModalHook g_hook = nullptr;

void SendSimple(WINDOW win, EVENT_TYPE type, BOOLEAN active = FALSE) {
    EVENT ev{};
    ev.type = type;
    ev.v.active.active = active;
    KitSend(win, ev);
}

// The dialog's window: it decides nothing itself.  Escape does not reject
// it and the close box only asks the program.
class KitDialog : public QDialog {
public:
    KitDialog(WINDOW handle, QWidget* parent) : QDialog(parent), handle_(handle) {}

protected:
    void keyPressEvent(QKeyEvent* event) override { KitDlgKey(handle_, NULL_WIN, *event); }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        SendSimple(handle_, E_CLOSE);
    }
    void reject() override {}
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        if (event->type() != QEvent::ActivationChange) return;
        bool now = isActiveWindow();
        // Sends E_FOCUS only when the state differs from the last one sent; active_ starts false,
        // so the first event is a gain of focus.
        if (now == active_) return;
        active_ = now;
        SendSimple(handle_, E_FOCUS, now ? TRUE : FALSE);
    }

private:
    WINDOW handle_;
    bool active_ = false;
};

WINDOW DefaultButton(const KitObject& dlg) {
    // The first flagged push button in child order wins, even a disabled one; KitDlgKey checks
    // that it is enabled.
    for (WINDOW child : dlg.children) {
        KitObject* c = KitObjectFind(child);
        if (c && c->type == CTL_BUTTON && (c->flags & CTL_FLAG_DEFAULT)) return child;
    }
    return NULL_WIN;
}

// Runs the dialog's own loop until the dialog is destroyed.
WINDOW RunModal(WINDOW h, bool show) {
    KitObject* obj = KitObjectFind(h);
    QEventLoop loop;
    // The loop lives in this stack frame and the object only borrows its address. After exec the
    // object may be gone, so only the handle is used from there on.
    obj->modal_loop = &loop;
    // Has to be set before show: Qt does not apply a new modality to a window already visible.
    obj->frame->setWindowModality(Qt::ApplicationModal);
    if (show) {
        obj->visible = true;
        obj->frame->show();
    }
    // Queued, so that the hook runs inside exec and not before it. By then the dialog or the hook
    // may be gone, hence both are checked again.
    if (g_hook)
        QMetaObject::invokeMethod(
            &loop,
            [h] {
                if (KitObjectFind(h) && g_hook) g_hook(h);
            },
            Qt::QueuedConnection);
    // A dialog destroyed before this point can no longer end the loop, so exec must not start.
    if (KitObjectFind(h)) loop.exec();
    return h;
}

WINDOW Create(const WIN_DEF* def, WIN_TYPE kind, EVENT_HANDLER handler, long app_data, long res_id) {
    if (!def || def->kind == WIN_NONE || (kind != WIN_MODAL && kind != WIN_MODELESS)) return NULL_WIN;
    WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
    KitObject* parent = KitObjectFind(task);
    if (!parent || parent->dying || !KitTaskMainWindow()) return NULL_WIN;
    KitObject* obj = KitObjectNew(kind, task);
    WINDOW h = obj->handle;
    obj->handler = handler;
    obj->data = app_data;
    obj->title = def->text ? def->text : "";
    obj->flags = def->flags;
    obj->res_id = res_id;
    obj->place = KitPlace::Dialog;
    obj->created = true;
    auto* dialog = new KitDialog(h, KitTaskMainWindow());
    obj->frame = dialog;
    obj->client = dialog;
    KitObjectTagWidget(dialog, h);
    dialog->setWindowTitle(KitTextToQt(obj->title.c_str()));
    dialog->setGeometry(KitRectToQt(def->rct));
    KitControlCreateAll(def + 1, h);

    EVENT ev{};
    ev.type = E_CREATE;
    KitSend(h, ev);
    bool show = !(def->flags & WSF_INVISIBLE);
    // The old obj may dangle once the handler has run. A modal dialog destroyed in E_CREATE counts
    // as already finished and answers its old handle; a modeless one answers null.
    if (!(obj = KitObjectFind(h))) return kind == WIN_MODAL ? h : NULL_WIN;
    if (kind == WIN_MODAL) return RunModal(h, show);
    if (show) {
        obj->visible = true;
        dialog->show();
    }
    return KitObjectFind(h) ? h : NULL_WIN;
}

}  // namespace

WINDOW xvt_dlg_create_res(WIN_TYPE kind, long res_id, unsigned long, EVENT_HANDLER handler, long app_data) {
    WIN_DEF* def = xvt_res_get_dlg_def(res_id);
    if (!def) return NULL_WIN;
    WINDOW h = Create(def, kind, handler, app_data, res_id);
    // For a modal dialog Create returns only after its loop has ended, so the definition stays
    // allocated all that time.
    xvt_res_free_dlg_def(def);
    return h;
}

WINDOW xvt_dlg_create_def(const WIN_DEF* def, unsigned long, EVENT_HANDLER handler, long app_data) {
    return def ? Create(def, def->kind, handler, app_data, def->id) : NULL_WIN;
}

void KitDlgKey(WINDOW dlg, WINDOW from, const QKeyEvent& event) {
    KitObject* d = KitObjectFind(dlg);
    if (!d || d->dying) return;
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        // A focused push button takes Enter; else the default button, even
        // one moved out of view.
        KitObject* f = KitObjectFind(from);
        WINDOW button = f && f->type == CTL_BUTTON ? from : DefaultButton(*d);
        if (KitObject* b = KitObjectFind(button); b && b->enabled) KitControlSendClick(button);
        // Enter stops here even when no button was pressed, so it never goes on to KitInputKey.
        return;
    }
    KitInputKey(dlg, event);
}

KitModalHook KitSetModalHook(KitModalHook hook) {
    KitModalHook old = g_hook;
    g_hook = hook;
    return old;
}
