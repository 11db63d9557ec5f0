// The Windows window calls the program makes past the kit's own calls, as
// thin calls over the kit: here a window handle is the kit window itself.
#pragma once
#include "kit/types.h"

using HWND = WINDOW;

// Screen coordinates and rectangles in the Windows order (right and bottom
// lie just outside).
struct POINT {
    long x, y;
};
struct RECT {
    long left, top, right, bottom;
};

// How ShowWindow shows; other values show the window as SW_SHOW does.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;  // shows it and brings it to the front
constexpr int SW_SHOW = 5;        // shows it and brings it to the front
constexpr int SW_SHOWNA = 8;      // shows it where it lies in the stacking order
constexpr int SW_RESTORE = 9;     // as SW_SHOWNORMAL

// Answers whether the window was visible before.
BOOLEAN ShowWindow(HWND win, int how);
// Paints what is pending now (the window's E_UPDATE).
void UpdateWindow(HWND win);
// Moves the client area's pixels (those in scroll, null for all of it) by dx
// and dy; the uncovered part becomes invalid.  The clip rectangle, when
// given, narrows the part that moves.
void ScrollWindow(HWND win, int dx, int dy, const RECT* scroll, const RECT* clip);
// The deepest kit window under the screen point, or null.
HWND WindowFromPoint(POINT at);
// True when win lies below parent (a child, a child's child ...).
BOOLEAN IsChild(HWND parent, HWND win);
