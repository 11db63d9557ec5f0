#include "kit/object.h"

#include <QVariant>
#include <algorithm>
#include <map>

#include "kit/cursor.h"
#include "kit/help.h"
#include "kit/menu.h"
#include "kit/print.h"
#include "kit/surface.h"
#include "kit/task.h"
#include "kit/textedit.h"
#include "kit/timer.h"
#include "kit/widget.h"

namespace {

// Handles start well away from 0 and step by 16, so that a small integer or
// a stray pointer-sized value is never mistaken for one.
uintptr_t g_next_handle = 0x10000;
uint64_t g_next_sequence = 1;
std::map<uintptr_t, std::unique_ptr<KitObject>> g_objects;
// Destroyed records wait here until no handler runs.
std::vector<std::unique_ptr<KitObject>> g_graveyard;
int g_handler_depth = 0;
KitEventObserver g_observer = nullptr;

const char HANDLE_PROPERTY[] = "kit_handle";

void BuryIfIdle() {
    if (g_handler_depth == 0) g_graveyard.clear();
}

}  // namespace

KitObject::KitObject() = default;
KitObject::~KitObject() = default;

KitObject* KitObjectFind(WINDOW handle) {
    if (!handle) return nullptr;
    auto it = g_objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == g_objects.end() ? nullptr : it->second.get();
}

KitObject* KitObjectNew(WIN_TYPE type, WINDOW parent) {
    auto obj = std::make_unique<KitObject>();
    uintptr_t value = g_next_handle;
    g_next_handle += 16;
    obj->handle = reinterpret_cast<WINDOW>(value);
    obj->type = type;
    obj->parent = parent;
    obj->sequence = g_next_sequence++;
    KitObject* raw = obj.get();
    g_objects[value] = std::move(obj);
    if (KitObject* p = KitObjectFind(parent)) p->children.push_back(raw->handle);
    return raw;
}

void KitObjectDestroy(WINDOW handle) {
    KitObject* obj = KitObjectFind(handle);
    if (!obj || obj->dying) return;
    obj->dying = true;
    // Children first: the parent's records may still be needed by theirs.
    std::vector<WINDOW> children = obj->children;
    for (WINDOW child : children) KitObjectDestroy(child);
    EVENT ev{};
    ev.type = E_DESTROY;
    KitSend(handle, ev);

    KitTimerForgetOwner(handle);
    KitPointerForget(handle);
    KitTaskForget(handle);
    KitMenuForget(handle);
    KitTxForgetOwner(handle);
    KitHelpForget(handle);
    KitPrintForget(handle);
    // Destroying a modal dialog ends its loop (once its handlers return).
    if (obj->modal_loop) obj->modal_loop->quit();
    if (KitObject* p = KitObjectFind(obj->parent)) {
        auto& list = p->children;
        list.erase(std::remove(list.begin(), list.end(), handle), list.end());
    }
    KitWidgetRetire(*obj);
    auto it = g_objects.find(reinterpret_cast<uintptr_t>(handle));
    g_graveyard.push_back(std::move(it->second));
    g_objects.erase(it);
    BuryIfIdle();
}

std::vector<KitObject*> KitObjectList() {
    std::vector<KitObject*> out;
    out.reserve(g_objects.size());
    // Handles grow with creation, so map order is creation order.
    for (auto& [value, obj] : g_objects) out.push_back(obj.get());
    return out;
}

void KitObjectTagWidget(QWidget* widget, WINDOW handle) {
    if (widget) widget->setProperty(HANDLE_PROPERTY, QVariant::fromValue(reinterpret_cast<qulonglong>(handle)));
}

KitObject* KitObjectOfWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(HANDLE_PROPERTY);
        if (v.isValid()) return KitObjectFind(reinterpret_cast<WINDOW>(static_cast<uintptr_t>(v.toULongLong())));
    }
    return nullptr;
}

long KitSend(WINDOW handle, EVENT& ev) {
    KitObject* obj = KitObjectFind(handle);
    if (!obj || !obj->handler) return 0;
    if (obj->dying && ev.type != E_DESTROY) return 0;
    if (g_observer) g_observer(handle, ev);
    EVENT_HANDLER handler = obj->handler;
    // A test's fatal box leaves a handler by an exception.
    struct Depth {
        Depth() { ++g_handler_depth; }
        ~Depth() {
            --g_handler_depth;
            BuryIfIdle();
        }
    } depth;
    return handler(handle, &ev);
}

bool KitInHandler() { return g_handler_depth > 0; }

KitEventObserver KitSetEventObserver(KitEventObserver observer) {
    KitEventObserver old = g_observer;
    g_observer = observer;
    return old;
}
