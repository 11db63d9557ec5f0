// Font objects, the window font and font metrics.
#pragma once
#include <string>

#include "kit/types.h"

// Style bits: the kit renders and measures only bold and italic; the others
// (0x8000 and 0x40000 underlines, 0x10000 and 0x20000 sub- and superscript)
// are kept verbatim for the program, which draws them itself.
constexpr unsigned long FS_BOLD = 0x1;
constexpr unsigned long FS_ITALIC = 0x2;

// The parts xvt_font_copy takes (mask -1: all).
constexpr long FONT_PART_FAMILY = 0x1;
constexpr long FONT_PART_SIZE = 0x2;
constexpr long FONT_PART_STYLE = 0x4;

// A new font, and the font of a new window (our choice): family "system",
// 10 points, no style.
FONT_OBJ xvt_font_create();
void xvt_font_destroy(FONT_OBJ font);
void xvt_font_copy(FONT_OBJ dst, FONT_OBJ src, long mask);
void xvt_font_set_family(FONT_OBJ font, const char* family);
// The family as set, cut to size - 1 bytes; answers buf.
char* xvt_font_get_family(FONT_OBJ font, char* buf, long size);
void xvt_font_set_size(FONT_OBJ font, long points);
long xvt_font_get_size(FONT_OBJ font);
void xvt_font_set_style(FONT_OBJ font, unsigned long style);
unsigned long xvt_font_get_style(FONT_OBJ font);
// Binds the font to the device of a window (its resolution).
void xvt_font_map(FONT_OBJ font, WINDOW win);
// The family really drawn for the font's family name; answers buf.
char* xvt_font_get_family_mapped(FONT_OBJ font, char* buf, long size);
// Metrics at the resolution of the window the font was mapped to (the screen
// when none).
void xvt_font_get_metrics(FONT_OBJ font, int* leading, int* ascent, int* descent);
// The installed families (printer null: the screen's): each slot of families
// gets a copy from xvt_mem_alloc that the caller frees; answers the count.
long xvt_fmap_get_families(PRINT_RCD* printer, char** families, long max);

// The window font is the window's own copy of a font.
void xvt_dwin_set_font(WINDOW win, FONT_OBJ font);
// A new font object with the window font; the caller destroys it.
FONT_OBJ xvt_dwin_get_font(WINDOW win);
void xvt_dwin_set_font_family(WINDOW win, const char* family);
void xvt_dwin_set_font_size(WINDOW win, long points);
void xvt_dwin_set_font_style(WINDOW win, unsigned long style);
void xvt_dwin_get_font_metrics(WINDOW win, int* leading, int* ascent, int* descent);

// Inside the kit: what a font object or a window font holds.
struct KitFontSpec {
    std::string family = "system";
    long size = 10;  // points
    unsigned long style = 0;
};
// The description of a font object (the default font's for null), and a new font
// object of a description at a resolution.
KitFontSpec KitFontSpecOf(FONT_OBJ font);
FONT_OBJ KitFontMake(const KitFontSpec& spec, int ppi);
