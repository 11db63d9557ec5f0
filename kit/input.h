// Inside the kit: mouse, key and focus events of a window's client area as
// kit events.  While a window holds the pointer, every mouse event goes to it
// in its client coordinates, wherever the pointer is.
#pragma once
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "kit/event.h"
#include "kit/types.h"

void KitInputMouse(WINDOW win, EVENT_TYPE type, const QMouseEvent& event);
// The key press as E_CHARs to win (none for keys the kit does not pass on).
void KitInputKey(WINDOW win, const QKeyEvent& event);
void KitInputText(WINDOW win, const QString& committed);
void KitInputFocus(WINDOW win, bool gained);
