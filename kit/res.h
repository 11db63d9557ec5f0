// The kit's resources.  The program registers its tables at start-up; the kit
// itself holds none.  Tests register their own.
#pragma once
#include <cstddef>

#include "kit/types.h"

struct KitStringRes {
    long id;
    const char* text;  // exactly as the program shows it
};

// Adds a table of strings; an id registered again takes the newer text.
void KitResRegisterStrings(const KitStringRes* table, size_t count);
// Forgets every registered string.
void KitResClearStrings();

// The string of the id into buf, cut to size - 1 bytes; null when the id has no
// string (buf is then "").
char* xvt_res_get_str(long id, char* buf, long size);

// One record of a window or dialog definition: the window or dialog first,
// then one per control, ended by a record of kind WIN_NONE.  Positions and
// sizes are pixels.
struct WIN_DEF {
    WIN_TYPE kind;
    RCT rct;           // windows: the client area (see xvt_win_create); dialogs: dlg.h
    const char* text;  // title, label or text; may be null
    long id;           // the window's resource id, or the control's id
    long flags;        // window flags (WSF_*) or control flags (CTL_FLAG_*)
    long menu_bar;     // windows: the menu bar's resource id, 0 for none
    long placement = 0;  // dialogs: how the program places it (the program's numbers; 0 centred)
    // Text edits (CTL_TEXTEDIT): the font (null: the default font) and the
    // right margin.  flags are its attribute bits, text its first paragraphs.
    FONT_OBJ font = nullptr;
    short margin = 0;
};

// Where a layout is given in dialog units: 1.5 pixels across and 1.625
// down per unit, so that a Windows-style template keeps its proportions.
constexpr short KitDluX(int units) { return static_cast<short>(units * 3 / 2); }
constexpr short KitDluY(int units) { return static_cast<short>(units * 13 / 8); }
// The rectangle of a template's x, y, width and height in dialog units.
constexpr RCT KitDluRect(int x, int y, int width, int height) {
    return RCT{KitDluY(y), KitDluX(x), KitDluY(y + height), KitDluX(x + width)};
}

struct KitWinRes {
    long id;
    const WIN_DEF* defs;  // ended by a record of kind WIN_NONE
};

// Adds window definitions; an id registered again takes the newer one.  The
// tables must outlive the program's use of them.
void KitResRegisterWindows(const KitWinRes* table, size_t count);
void KitResClearWindows();

// An editable copy of the definition and its controls (the texts inside the
// same block), or null when there is none.  The caller may change the kind,
// rectangle, flags and menu bar before creating; it frees the copy with
// xvt_res_free_win_def.
WIN_DEF* xvt_res_get_win_def(long id);
void xvt_res_free_win_def(WIN_DEF* def);

// Dialog definitions (the same records; dlg.h), registered and copied as
// window definitions are.
void KitResRegisterDialogs(const KitWinRes* table, size_t count);
void KitResClearDialogs();
WIN_DEF* xvt_res_get_dlg_def(long id);
void xvt_res_free_dlg_def(WIN_DEF* def);

// Menu bars, written as an outline: one line per item in order, its depth
// giving the nesting (0 for the bar's own entries, 1 for their items, 2 for
// the items of a submenu ...).  A line with items below it is a submenu.
// Separators are lines with MI_SEPARATOR and no text (menu.h has the flags).
struct KIT_MENU_LINE {
    int depth;
    long tag;          // the command id sent as E_COMMAND; a submenu: 0, or an id to grey it by
    const char* text;  // as shown: "&" marks the mnemonic, shortcut texts stay as written
    long flags = 0;    // MI_*
};

struct KitMenuRes {
    long id;
    const KIT_MENU_LINE* lines;
    size_t count;
};

void KitResRegisterMenus(const KitMenuRes* table, size_t count);
void KitResClearMenus();
const KitMenuRes* KitResMenu(long id);
// The menu bar as a tree the caller may change (menu.h); null when the id
// has none.  Freed with xvt_res_free_menu_tree.
MENU_ITEM* xvt_res_get_menu(long id);
void xvt_res_free_menu_tree(MENU_ITEM* tree);

// Accelerators: a key with its modifiers gives a command id.  The kit uses
// the table KIT_ACCEL_TABLE (menu.h tells how).
struct KIT_ACCEL {
    int key;        // 'A'..'Z', '0'..'9', K_BS, K_DEL, K_INS, K_ENTER, K_TAB, K_ESC, K_UP .. K_END, K_F(1..12)
    int modifiers;  // ACCEL_CTRL | ACCEL_SHIFT | ACCEL_ALT, exactly as pressed
    long tag;
};

struct KitAccelRes {
    long id;
    const KIT_ACCEL* keys;  // the first entry of a key wins
    size_t count;
};

void KitResRegisterAccelerators(const KitAccelRes* table, size_t count);
void KitResClearAccelerators();
const KitAccelRes* KitResAccelerators(long id);

// Toolbar texts (toolbar.h), by id.
void KitResRegisterToolbars(const KitStringRes* table, size_t count);
void KitResClearToolbars();
// The registered text, or null.
const char* xvt_res_get_toolbar_text(long id);

// Pictures and cursors: PNG or BMP bytes compiled into the program.
struct KitPictureRes {
    long id;
    const unsigned char* data;
    size_t size;
    short hot_x, hot_y;  // cursors: the hot spot
};

void KitResRegisterPictures(const KitPictureRes* table, size_t count);
void KitResRegisterCursors(const KitPictureRes* table, size_t count);
void KitResClearPictures();
// The registered bytes of a picture or cursor, or null.
const KitPictureRes* KitResPicture(long id);
const KitPictureRes* KitResCursor(long id);
