// Colours: colour texts of style sheets made into kit colours, the table of
// colour names the style dialogs offer, and the palette of a page window.
//
// A colour text is a name of the table (any case), "#" with 3, 6 or 12
// hexadecimal digits, or three decimal numbers (red, green, blue).
//
// On displays with a fixed palette of 16 or 256 colours a page window's
// palette is made from the colours its page uses: the style sheet's text
// colours, the page's background and text colours, and the colour tables of
// its 8-bit pictures, added in passes of falling tolerance so that every
// picture's main colours get a place before any picture's nuances.
#pragma once
#include <cstdint>

#include "kit/palette.h"
#include "kit/types.h"
#include "view/imagecache.h"

struct PageView;
struct VPara;

// The colour name table: 14 rows, in list order.
constexpr int COLOR_NAME_COUNT = 14;

// What ColorParse answers for an unreadable text when the caller asked for
// errors.
constexpr COLOR COLOR_PARSE_ERROR = 0xFFFFFFFF;

// Once: each row's name becomes the string table's text of it (the same
// word, perhaps in another language); a row without one keeps its name.
void ColorLoadNames();
// Fills the list control with the 14 names in table order (item number =
// row), and "Normal" as item 14 when withNormal is set; the old items go.
void ColorFillList(WINDOW list, bool withNormal);
// The kit colour of a colour text.  A name gives the table's colour, with its
// tag; "#" with 3, 6 or 12 hexadecimal digits gives each component from its
// digit d (16 * d), its two digits or the high byte of its four, without a
// tag; otherwise three decimal numbers give red, green and blue, each its
// low byte.  Anything else (fewer than three numbers too) is black
// (COLOR_BLACK), or COLOR_PARSE_ERROR when reportErrors is set.
COLOR ColorParse(const char* text, bool reportErrors);
// The kit's default palette, the same every time.
PALETTE ColorDefaultPalette();
// True when the display needs no palette: monochrome or direct colour.  The
// display type is read from the kit once.
bool ColorNeedsNoPalette();

// Gives the view's page window its palette: the shared default one on a
// display that needs none, else a new palette of the page's colours
// (ColorFillPalette).  The frame, the drawing window and the window's
// off-screen and background pixmaps get it (each window keeps a copy), the
// background pixmap is marked to be made again, and the window is
// invalidated and painted again without erasing.  The palette made for the
// view before, if any, is destroyed: one palette of the program's own
// exists at a time.
void ColorSetViewPalette(PageView* view);
// Adds the colours of the view's page to the palette: at tolerance 1 the
// colour texts of the style sheet's type styles, light grey, and the page's
// background and text colours; then the colour tables of the page's 8-bit
// pictures (its inline images and image inputs, and its background image)
// three times, at tolerances 15, 5 and 1, so that every picture's main
// colours get a place before any picture's nuances.
void ColorFillPalette(PageView* view, PALETTE palette);
// The entries of loaded images whose pictures are 8-bit colour-mapped,
// shown by the image objects (IMG and image inputs) of a VPara list and all
// its descendants, in document order: how many, and each stored in entries
// from index start on, while below capacity (answers the next index).
int ColorCountImagePalettes(VPara* first);
int ColorCollectImagePalettes(VPara* first, ImageCacheEntry** entries, int start, int capacity);
// Adds the colours of the entries' pictures to the palette at the
// tolerance; answers how many were added.
int ColorAddImagePalettes(PALETTE palette, ImageCacheEntry** entries, int count, int tolerance);

// Forgets the display type and the loaded names and destroys the palette
// made last: for tests, which change the kit's attributes and string table
// between runs.
void ColorReset();
