// The kit's own types, shared by every kit call.
#pragma once
#include <cstddef>
#include <cstdint>

using BOOLEAN = int;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A kit object handle (window, control, dialog, pixmap, print window): opaque,
// never dereferenced by the program, and never reused while the program runs.
using WINDOW = struct KitObjectTag*;
constexpr WINDOW NULL_WIN = nullptr;

// Kinds of kit objects, as xvt_vobj_get_type answers them and as window
// definitions name them.  1, 2, 9, 10, 11, 16, 18, 19, 20 and 22 are the
// program's own numbers; the others are ours.
enum WIN_TYPE : int {
    WIN_NONE = 0,  // ends a definition array
    WIN_DOC = 1,   // a document window
    WIN_PLAIN = 2,
    WIN_SCREEN = 3,
    WIN_TASK = 4,
    WIN_PIXMAP = 5,
    WIN_PRINT = 6,
    WIN_MODAL = 9,
    WIN_MODELESS = 10,
    CTL_RADIO = 11,
    CTL_BUTTON = 12,
    CTL_CHECKBOX = 13,
    CTL_HSCROLL = 14,
    CTL_VSCROLL = 15,
    CTL_EDIT = 16,
    CTL_TEXT = 17,
    CTL_LIST = 18,
    CTL_DROPDOWN = 19,
    CTL_LISTEDIT = 20,
    CTL_GROUPBOX = 21,
    CTL_TEXTEDIT = 22,
    CTL_ICON = 23,
    CTL_TOOLBAR = 24,
    CTL_PICBUTTON = 25,
};

// A rectangle in pixels.  Right and bottom lie just outside it: a rectangle
// of width w has right = left + w.
struct RCT {
    short top, left, bottom, right;
};

// A point: v down, h across.
struct PNT {
    short v, h;
};

// A colour: 0x00RRGGBB, with an optional named-colour tag in bits 24-31.
// Drawing uses bits 0-23; getters answer the value as it was stored.
using COLOR = uint32_t;
constexpr COLOR KitRgb(unsigned r, unsigned g, unsigned b) {
    return ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
constexpr COLOR KitColorRgb(COLOR c) { return c & 0x00FFFFFF; }
constexpr COLOR COLOR_RED = 0x01FF0000;
constexpr COLOR COLOR_GREEN = 0x0200FF00;
constexpr COLOR COLOR_BLUE = 0x030000FF;
constexpr COLOR COLOR_CYAN = 0x0400FFFF;
constexpr COLOR COLOR_MAGENTA = 0x05FF00FF;
constexpr COLOR COLOR_YELLOW = 0x06FFFF00;
constexpr COLOR COLOR_BLACK = 0x07000000;
constexpr COLOR COLOR_DKGRAY = 0x08404040;
constexpr COLOR COLOR_GRAY = 0x09808080;
constexpr COLOR COLOR_LTGRAY = 0x0AC0C0C0;
constexpr COLOR COLOR_WHITE = 0x0BFFFFFF;

// Objects the kit owns and the program holds by pointer: fonts, images,
// palettes.  The print record belongs to the kit's printing calls.
struct KitFont;
using FONT_OBJ = KitFont*;
struct KitImage;
using IMAGE = KitImage*;
struct KitPalette;
using PALETTE = KitPalette*;
struct PRINT_RCD;
// A menu bar or submenu: an array of items ended by an all-zero record (menu.h).
struct MENU_ITEM;
// A text edit (textedit.h): a handle of its own kind, never reused.
using TXEDIT = struct KitTextEditTag*;
constexpr TXEDIT BAD_TXEDIT = nullptr;

// A directory as the kit holds it: the path bytes as given, '/' separated.
constexpr size_t KIT_PATH_MAX = 4096;
constexpr size_t KIT_NAME_MAX = 256;
struct DIRECTORY {
    char path[KIT_PATH_MAX];
};

// A file record (FILE_SPEC): directory, type, name and creator.  The type and creator
// are the platform's file attributes, which this platform does not keep.
struct FILE_SPEC {
    DIRECTORY dir;
    char type[16];
    char name[KIT_NAME_MAX];
    char creator[16];
};
