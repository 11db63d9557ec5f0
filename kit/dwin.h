// Drawing into windows and pixmaps.  Every call paints into the target's
// backing image at once, from any handler; the screen shows that image.
#pragma once
#include "kit/types.h"

enum PAT_STYLE : int {
    PAT_HOLLOW = 0,
    PAT_SOLID = 1,
};

enum PEN_STYLE : int {
    P_SOLID = 0,
    P_DOT = 1,   // one pixel on, one off
    P_DASH = 2,  // four pixels on, four off
};

enum DRAW_MODE : int {
    M_COPY = 0,
    // Each pixel becomes ~(figure XOR pixel): a black figure inverts what is
    // under it, and the same figure drawn twice restores every pixel.
    M_XOR = 2,
};

struct CPEN {
    short width;
    PAT_STYLE pat;
    PEN_STYLE style;
    COLOR color;
};

struct CBRUSH {
    PAT_STYLE pat;
    COLOR color;
};

// A window's drawing tools.  New windows start with a solid black pen of
// width 1, a hollow brush, copy mode, black text on white, opaque text off.
struct DRAW_CTOOLS {
    CPEN pen;
    CBRUSH brush;
    DRAW_MODE mode;
    COLOR fore_color;  // text
    COLOR back_color;  // behind opaque text
    BOOLEAN opaque_text;
};

// Adds the rectangle (null: the whole client area) to the invalid region.  An
// E_UPDATE for the region follows once pending events are processed.
void xvt_dwin_invalidate_rect(WINDOW win, const RCT* rct);
// Sends the pending E_UPDATE now, when a region is invalid; else nothing.
void xvt_dwin_update(WINDOW win);
// Moves the pixels inside rct by (dx, dy), cut to rct; invalid parts inside rct
// move with them and the uncovered strip becomes invalid.  Paints nothing.
void xvt_dwin_scroll_rect(WINDOW win, const RCT* rct, int dx, int dy);

// Fills the clip (and, during E_UPDATE, the invalid region) with the colour,
// whatever the pen, brush and mode.
void xvt_dwin_clear(WINDOW win, COLOR color);
// The clip for every later call; null means none.  During E_UPDATE the
// effective clip is this one within the invalid region.
void xvt_dwin_set_clip(WINDOW win, const RCT* rct);
// The clip into rct; FALSE when there is none (rct is then the client area).
BOOLEAN xvt_dwin_get_clip(WINDOW win, RCT* rct);

// A copy of the tools into tools; answers tools.
DRAW_CTOOLS* xvt_dwin_get_draw_ctools(WINDOW win, DRAW_CTOOLS* tools);
void xvt_dwin_set_draw_ctools(WINDOW win, const DRAW_CTOOLS* tools);
void xvt_dwin_set_cpen(WINDOW win, const CPEN* pen);
void xvt_dwin_set_cbrush(WINDOW win, const CBRUSH* brush);
void xvt_dwin_set_draw_mode(WINDOW win, DRAW_MODE mode);
// The text colour (not the pen's).
void xvt_dwin_set_fore_color(WINDOW win, COLOR color);
void xvt_dwin_set_back_color(WINDOW win, COLOR color);

// Fills [left, right) x [top, bottom) with the brush unless it is hollow, then
// draws the outline inside the rectangle with the pen unless it is hollow.
void xvt_dwin_draw_rect(WINDOW win, const RCT* rct);
// The ellipse inscribed in rct: brush fill, pen outline.
void xvt_dwin_draw_oval(WINDOW win, const RCT* rct);
// Connected segments through every point, with the pen's colour, style and
// the mode; each pixel of the figure is touched once, joints included.
void xvt_dwin_draw_polyline(WINDOW win, const PNT* points, int count);
void xvt_dwin_draw_set_pos(WINDOW win, PNT pos);
// A line from the pen position to pos, both ends drawn; the pen moves to pos.
void xvt_dwin_draw_line(WINDOW win, PNT pos);
// The same with optional arrow heads at the start and at the end.
void xvt_dwin_draw_aline(WINDOW win, PNT pos, BOOLEAN arrow_start, BOOLEAN arrow_end);
// Host text at x with its baseline at y, in the window font and fore colour;
// len -1 means up to the NUL.  Opaque text fills the cells with the back colour.
void xvt_dwin_draw_text(WINDOW win, int x, int y, const char* text, int len);
// Pixels across in the window font at the window's resolution; 0 for len 0.
int xvt_dwin_get_text_width(WINDOW win, const char* text, int len);
