// Inside the kit: the task window, a main window whose centre is the MDI area
// that holds the program's top-level windows.  Its client area is the MDI
// area; activation changes there reach the MDI children as E_FOCUS.
#pragma once
#include <QMainWindow>
#include <QMargins>
#include <QMdiArea>

#include "kit/event.h"
#include "kit/types.h"

// Makes the task window (hidden) as the screen window's child.
WINDOW KitTaskCreate(WINDOW screen, const char* title, EVENT_HANDLER handler);
QMainWindow* KitTaskMainWindow();
QMdiArea* KitTaskMdiArea();
// Puts the task window's client area at rect (screen coordinates).
void KitTaskMoveClient(const QRect& rect);
// The frame an MDI child has around its client area.
QMargins KitTaskChildMargins();
// The active MDI child, or null.
WINDOW KitTaskActiveChild();
void KitTaskForget(WINDOW win);
