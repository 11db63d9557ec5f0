// Kit events: what a window's handler receives.  Every handler gets every
// event kind; the event mask given at creation is accepted and ignored.
#pragma once
#include "kit/types.h"

// The numbers are ours, but for E_CONTROL's.
enum EVENT_TYPE : int {
    E_CREATE = 0,  // before the creating call returns; children and app data exist
    E_DESTROY = 1,  // children first; the handle dies afterwards
    E_FOCUS = 2,
    E_SIZE = 3,
    E_UPDATE = 4,
    E_CLOSE = 5,
    E_MOUSE_DOWN = 6,
    E_MOUSE_UP = 7,
    E_MOUSE_MOVE = 8,
    E_MOUSE_DBL = 9,  // takes the place of the second down: down, up, dbl, up
    E_CHAR = 10,
    E_VSCROLL = 11,
    E_HSCROLL = 12,
    E_COMMAND = 13,
    E_FONT = 14,
    E_CONTROL = 15,  // fixed: the program builds control events itself
    E_TIMER = 16,
    E_QUIT = 17,
    E_HELP = 18,
    E_USER = 19,
};

// What a scroll action asks for.
enum SCROLL_CONTROL : int {
    SC_NONE = 0,
    SC_LINE_UP = 1,  // or left
    SC_LINE_DOWN = 2,  // or right
    SC_PAGE_UP = 3,
    SC_PAGE_DOWN = 4,
    SC_THUMB = 5,  // the thumb was released at pos
    SC_THUMBTRACK = 6,  // the thumb is being dragged, now at pos
};

// Mouse buttons (our numbering).
constexpr short MOUSE_LEFT = 0;
constexpr short MOUSE_RIGHT = 1;
constexpr short MOUSE_MIDDLE = 2;

// Key codes of E_CHAR besides the bytes: 32-255 are printable host bytes,
// 1-26 Ctrl+letter (control set), 8 backspace, 9 tab (Shift+Tab: 9 with
// shift), 13 enter, 27 escape, 127 delete.
constexpr int K_BS = 8;
constexpr int K_TAB = 9;
constexpr int K_ENTER = 13;
constexpr int K_ESC = 27;
constexpr int K_DEL = 127;
constexpr int K_UP = 301;
constexpr int K_DOWN = 302;
constexpr int K_RIGHT = 303;
constexpr int K_LEFT = 304;
constexpr int K_PGUP = 305;
constexpr int K_PGDN = 306;
constexpr int K_LINE_HOME = 307;  // never produced by the keyboard
constexpr int K_LINE_END = 308;   // never produced by the keyboard
constexpr int K_HOME = 309;
constexpr int K_END = 310;
constexpr int K_INS = 312;
constexpr int K_WORD_LEFT = 313;   // never produced by the keyboard
constexpr int K_WORD_RIGHT = 314;  // never produced by the keyboard
constexpr int K_COPY = 328;
constexpr int K_CUT = 329;
constexpr int K_PASTE = 330;
constexpr int K_UNDO = 401;
constexpr int K_REDO = 402;
constexpr int K_FIND = 403;
constexpr int K_OPEN = 404;
constexpr int K_STOP = 405;
constexpr int K_MULTI = 500;  // multi-character input: never produced

// The sub-record of a control event.
struct CONTROL_INFO {
    WIN_TYPE type;
    WINDOW win;
    union {
        // Edits and list-edits: focus_change FALSE means the user changed
        // the text; TRUE reports focus gained (active) or lost.
        struct {
            BOOLEAN focus_change;
            BOOLEAN active;
        } edit;
        // Lists and drop-downs: a selection by the user, or a double click.
        struct {
            BOOLEAN dbl_click;
        } lbox;
        // Scroll-bar controls, as E_VSCROLL and E_HSCROLL.
        struct {
            SCROLL_CONTROL what;
            short pos;
        } scroll;
        // A text edit of a dialog (type CTL_TEXTEDIT, win the dialog) gained
        // or lost the keyboard focus; focus_change is always TRUE.
        struct {
            BOOLEAN focus_change;
            BOOLEAN active;
            TXEDIT tx;
        } tx;
    } v;
};

struct EVENT {
    EVENT_TYPE type;
    union {
        struct {
            BOOLEAN active;  // gained or lost
        } active;  // E_FOCUS
        struct {
            short width, height;  // of the client area
        } size;
        struct {
            RCT rct;  // bounding rectangle of the invalid region
        } update;
        struct {
            PNT where;  // client coordinates; beyond the client while trapped
            BOOLEAN shift, control;
            short button;
        } mouse;
        struct {
            int ch;
            BOOLEAN shift, control;
        } chr;
        struct {
            SCROLL_CONTROL what;
            short pos;  // for SC_THUMB and SC_THUMBTRACK
        } scroll;
        struct {
            long tag;
            BOOLEAN shift, control;
        } cmd;
        struct {
            FONT_OBJ font;
        } font;
        struct {
            long id;
            CONTROL_INFO ci;
        } ctl;
        struct {
            long id;
        } timer;
        struct {
            long id;
            union {
                void* ptr;
                long l;
            };
        } user;
        struct {
            WINDOW obj;
            long tag;
        } help;
        BOOLEAN query;  // E_QUIT: asked as a question (the program may refuse)
    } v;
};

// A window's event handler; the program always answers 0.
using EVENT_HANDLER = long (*)(WINDOW win, EVENT* ev);
