/*
 * Turns Qt mouse, key, text and focus input into kit events and passes them to KitSend. Mouse
 * events can be redirected to the window that holds the pointer, while keys and committed text
 * become characters sent one E_CHAR at a time.
 */
#include "kit/input.h"

#include <algorithm>

#include "kit/cursor.h"
#include "kit/key.h"
#include "kit/object.h"

namespace {

short Clamp16(int v) { return static_cast<short>(std::clamp(v, -32768, 32767)); }

short ButtonOf(Qt::MouseButtons buttons) {
    if (buttons & Qt::LeftButton) return MOUSE_LEFT;
    if (buttons & Qt::RightButton) return MOUSE_RIGHT;
    if (buttons & Qt::MiddleButton) return MOUSE_MIDDLE;
    return MOUSE_LEFT;
}

void SendKeys(WINDOW win, const std::vector<KitKey>& keys) {
    for (const KitKey& k : keys) {
        // Checked before each character, since the handler of the previous one may have destroyed
        // the window.
        if (!KitObjectFind(win)) return;
        EVENT ev{};
        ev.type = E_CHAR;
        ev.v.chr.ch = k.ch;
        ev.v.chr.shift = k.shift;
        ev.v.chr.control = k.control;
        KitSend(win, ev);
    }
}

}  // namespace

void KitInputMouse(WINDOW win, EVENT_TYPE type, const QMouseEvent& event) {
    if (type == E_MOUSE_MOVE) KitCursorPointerMoved();
    WINDOW target = win;
    QPoint pos = event.position().toPoint();
    WINDOW trap = KitPointerTrapOwner();
    if (trap && trap != win) {
        KitObject* owner = KitObjectFind(trap);
        if (owner && owner->client) {
            target = trap;
            // The event's own position is relative to win, so the global position is converted
            // instead.
            pos = owner->client->mapFromGlobal(event.globalPosition().toPoint());
        }
    }
    // Extra buttons, such as back and forward, are dropped; moves pass whatever is held.
    if (type != E_MOUSE_MOVE && event.button() != Qt::LeftButton && event.button() != Qt::RightButton &&
        event.button() != Qt::MiddleButton)
        return;
    EVENT ev{};
    ev.type = type;
    // PNT takes the row first: x 30, y 40000 becomes v 32767, h 30.
    ev.v.mouse.where = PNT{Clamp16(pos.y()), Clamp16(pos.x())};
    ev.v.mouse.shift = (event.modifiers() & Qt::ShiftModifier) ? TRUE : FALSE;
    ev.v.mouse.control = (event.modifiers() & Qt::ControlModifier) ? TRUE : FALSE;
    // On a release buttons() no longer includes the released button, so button() is used. A move
    // reports the held buttons, left before right before middle, and MOUSE_LEFT when none is held.
    ev.v.mouse.button = ButtonOf(type == E_MOUSE_MOVE ? event.buttons() : Qt::MouseButtons(event.button()));
    KitSend(target, ev);
}

void KitInputKey(WINDOW win, const QKeyEvent& event) {
    SendKeys(win, KitKeysFromQt(event.key(), event.modifiers(), event.text()));
}

void KitInputText(WINDOW win, const QString& committed) { SendKeys(win, KitKeysFromText(committed)); }

void KitInputFocus(WINDOW win, bool gained) {
    KitObject* obj = KitObjectFind(win);
    // Top-level windows hear of activation instead (task.cpp).
    if (!obj || obj->place != KitPlace::Child) return;
    EVENT ev{};
    ev.type = E_FOCUS;
    ev.v.active.active = gained ? TRUE : FALSE;
    KitSend(win, ev);
}
