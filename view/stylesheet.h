// The style sheets in memory: how each paragraph kind, each character style
// and each list level of a page is drawn, the built-in sheet and the list of
// loaded sheets with its current and default sheet.
//
// Every loaded sheet is in one list headed by the built-in sheet, which
// always exists and is never freed (StyleFreeAll only empties it).  A sheet
// enters the list by StyleAppend and leaves it by StyleUnload.  A page view
// lays out and paints with one sheet; a document without a sheet of its own
// gets the default sheet.
//
// Units called points become pixels as points x resolution / 72.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kit/types.h"
#include "view/imagecache.h"

// The sizes of a sheet's tables.
constexpr int STYLE_PARA_COUNT = 11;
constexpr int STYLE_TYPE_COUNT = 17;
constexpr int STYLE_LEVEL_COUNT = 4;
constexpr int STYLE_EMPHASIS_COUNT = 14;

// Paragraph kinds, the index of a sheet's para table.
enum StyleParaKind : int {
    STYLE_PARA_NORMAL = 0,
    STYLE_PARA_HEADER1 = 1,  // to STYLE_PARA_HEADER1 + 5 for Header6
    STYLE_PARA_BLOCKQUOTE = 7,
    STYLE_PARA_PRE = 8,
    STYLE_PARA_LISTING = 9,
    STYLE_PARA_ADDRESS = 10,
};

// Character styles, the index of a sheet's type table.
enum StyleTypeKind : int {
    STYLE_TYPE_B = 0,
    STYLE_TYPE_I = 1,
    STYLE_TYPE_U = 2,
    STYLE_TYPE_TT = 3,
    STYLE_TYPE_CITATION = 4,
    STYLE_TYPE_CODE = 5,
    STYLE_TYPE_DEFINITION = 6,
    STYLE_TYPE_EMPHASIS = 7,
    STYLE_TYPE_KEYBOARD = 8,
    STYLE_TYPE_SAMPLE = 9,
    STYLE_TYPE_STRONG = 10,
    STYLE_TYPE_SUB = 11,
    STYLE_TYPE_SUP = 12,
    STYLE_TYPE_VARIABLE = 13,
    STYLE_TYPE_ANCHOR = 14,         // links
    STYLE_TYPE_CACHED_ANCHOR = 15,  // links whose target is loaded or cached
    STYLE_TYPE_ANCHOR_POINT = 16,   // named anchors
};

// Emphasis bits, added to the current font style by a character style.  The
// kit draws bold and italic itself (FS_BOLD, FS_ITALIC); the view draws the
// others.
constexpr uint32_t STYLE_EMPH_BOLD = 0x1;
constexpr uint32_t STYLE_EMPH_ITALIC = 0x2;
constexpr uint32_t STYLE_EMPH_DASHED = 0x8000;  // dashed underline
constexpr uint32_t STYLE_EMPH_SUBSCRIPT = 0x10000;
constexpr uint32_t STYLE_EMPH_SUPERSCRIPT = 0x20000;
constexpr uint32_t STYLE_EMPH_UNDERLINE = 0x40000;

// Paragraph alignments.
enum StyleAlign : int { STYLE_ALIGN_LEFT = 0, STYLE_ALIGN_CENTRE = 1, STYLE_ALIGN_RIGHT = 2, STYLE_ALIGN_JUSTIFY = 3 };

// Numbering styles of list levels (drawn by the list markers).
enum StyleNumbering : int {
    STYLE_NUMBER_DECIMAL = 0,
    STYLE_NUMBER_LOWER_ROMAN = 1,
    STYLE_NUMBER_UPPER_ROMAN = 2,
    STYLE_NUMBER_LOWER_ALPHA = 3,
    STYLE_NUMBER_UPPER_ALPHA = 4,
};

// Bullet styles of list levels.
enum StyleBullet : int {
    STYLE_BULLET_DISC = 0,
    STYLE_BULLET_SQUARE = 1,
    STYLE_BULLET_CIRCLE = 2,
    STYLE_BULLET_HOLLOW_SQUARE = 3,
    STYLE_BULLET_IMAGE = 4,
};

// Sheet flags.  The style dialogs set and clear 0x2, 0x10 and 0x20.
constexpr unsigned STYLE_MODIFIED = 0x1;        // changed since last saved
constexpr unsigned STYLE_DIALOG_CHANGED = 0x2;  // changed while the style dialog is open
constexpr unsigned STYLE_COPY = 0x4;            // made by StyleCopy
constexpr unsigned STYLE_PENDING = 0x8;         // a transfer is filling the sheet
constexpr unsigned STYLE_CANCELLED = 0x10;      // the style dialog's editing was cancelled
constexpr unsigned STYLE_FONT_WARNED = 0x20;    // told that a chosen font may not be portable

// One paragraph kind.
struct ParaStyle {
    FONT_OBJ font;        // family, size in points and style bits; owned, always present
    int32_t spaceBefore;  // points above the paragraph
    int32_t firstIndent;  // points, first line
    int32_t otherIndent;  // points, other lines
    int32_t alignment;    // a StyleAlign
    char* color;          // owned colour text as ColorParse reads it; null keeps the page's text colour
};

// One character style.
struct TypeStyle {
    uint32_t emphasis;  // style bits added to the current font style
    FONT_OBJ font;      // owned; a font that replaces the current one, or null
    char* color;        // as for ParaStyle
};

// The marker of one list level.
struct BulletStyle {
    int32_t style;           // a StyleBullet
    char* imageUrl;          // owned; the image of STYLE_BULLET_IMAGE, relative to the sheet's name
    ImageCacheEntry* image;  // not owned; filled the first time a marker needs it
};

// One loaded sheet.  It owns its name, fonts, colour texts and image URLs
// (all from myalloc and the kit's font calls); it never owns image cache
// entries.  A copy duplicates everything it owns.
struct StyleSheet {
    char* name;  // its URL or local path; "Normal" for the built-in sheet
    ParaStyle para[STYLE_PARA_COUNT];
    TypeStyle type[STYLE_TYPE_COUNT];
    int32_t numbering[STYLE_LEVEL_COUNT];  // a StyleNumbering per level
    BulletStyle bullets[STYLE_LEVEL_COUNT];
    int32_t listFirstIndent;  // points, the first line of a list item
    int32_t listOtherIndent;  // points, its following lines
    int32_t listFirstSpace;   // points above the first item of a list
    int32_t listItemSpace;    // points above each later item
    int32_t ruleSpaceAbove;   // above a horizontal rule
    int32_t ruleSpaceBelow;   // below it
    char* ruleImageUrl;       // owned; drawn for rules instead of a line, relative to the name
    ImageCacheEntry* ruleImage;  // not owned; filled the first time a rule needs it
    unsigned flags;              // STYLE_MODIFIED ...
    StyleSheet* next;            // in the list of loaded sheets
};

// The built-in sheet, head of the list.
StyleSheet* StyleBuiltIn();
// The sheet the style dialogs work on, and the last one appended.  The
// built-in sheet until something else is appended or chosen.
extern StyleSheet* StyleCurrent;
// The sheet given to documents without one of their own; the preferences
// record its name when it is not the built-in sheet.
extern StyleSheet* StyleDefault;

// The display names the style dialogs list, from the string table, each
// table ended by a null entry: paragraph kinds, character styles (in table
// order) and emphasis codes (by list index).  Filled by StyleInit, freed by
// StyleFreeAll; all null before and after.
extern char* StyleParaNames[STYLE_PARA_COUNT + 1];
extern char* StyleTypeNames[STYLE_TYPE_COUNT + 1];
extern char* StyleEmphasisNames[STYLE_EMPHASIS_COUNT + 1];
// The keys of the .stl file, each table ended by a null entry: "Normal" ...
// "Address", "B" ... "AnchorPoint", and the list levels "1" ... "4".
extern const char* const StyleParaKeys[STYLE_PARA_COUNT + 1];
extern const char* const StyleTypeKeys[STYLE_TYPE_COUNT + 1];
extern const char* const StyleLevelKeys[STYLE_LEVEL_COUNT + 1];

// Start-up: fills the display-name tables, names the built-in sheet "Normal"
// and gives it the built-in defaults; with a path, loads that sheet
// (StyleLoad) and makes the current sheet the default one (a load that fails
// leaves both at the built-in sheet).  The built-in sheet is then not marked
// modified.  Current and default start at the built-in sheet.
void StyleInit(const char* path);
// Shutdown: frees the display-name tables and every sheet of the list; the
// built-in sheet is emptied (its name, fonts and texts freed) and is again
// current, default and alone in the list.  StyleInit may follow.
void StyleFreeAll();

// Fills every entry of the sheet with the built-in defaults (freeing what the
// entries held), drops its bullet and rule images and sets STYLE_MODIFIED.
// The name and the link are left alone.
void StyleSetDefaults(StyleSheet* sheet);
// A new kit font of the family, style bits and size in points.
FONT_OBJ StyleMakeFont(const char* family, uint32_t style, int32_t points);
// Destroys the entry's font and frees its colour, then stores the font handed
// over (owned from now on) and a copy of the colour text (null for none).
void StyleSetParaEntry(ParaStyle* entry, FONT_OBJ font, int32_t firstIndent, int32_t otherIndent,
                       int32_t spaceBefore, int32_t alignment, const char* color);
// The same for a character style; font may be null.
void StyleSetTypeEntry(TypeStyle* entry, FONT_OBJ font, uint32_t emphasis, const char* color);

// A new sheet under a copy of the name, not in the list: every font, colour
// text and image URL of the source copied, the image cache entries shared.
// It is marked STYLE_MODIFIED and STYLE_COPY, and not STYLE_PENDING: no
// transfer fills the copy.
StyleSheet* StyleCopy(const char* name, const StyleSheet* source);
// Links the sheet at the end of the list and makes it current (a sheet
// already in the list only becomes current).  When the
// Styles Sheet dialog is given and the kit still knows it, the sheet's name is
// inserted into its list control 7 at the sheet's place in the list (the
// built-in sheet at 0), selected, and the dialog follows the selection
// (StyleDlgSelectSheet).
void StyleAppend(StyleSheet* sheet, WINDOW dialog);
// StyleCopy, then StyleAppend; answers the new sheet.
StyleSheet* StyleCopyAndAppend(const char* name, const StyleSheet* source, WINDOW dialog);
// Destroys the fonts and frees the colour texts and image URLs of the sheet,
// leaving those fields null.
void StyleFreeContents(StyleSheet* sheet);
// StyleFreeContents; for any sheet but the built-in one also its name and the
// record.
void StyleFree(StyleSheet* sheet);
// Takes a sheet out of use: nothing for null or the built-in sheet.
// Otherwise it leaves the list (if it is there); a current or default sheet
// gives that place to the built-in sheet first; the documents and page views
// that used it take the default sheet (DocStyleSheetGone,
// WinReplaceStyleSheet); a page for it in the open Sitebox of its folder is
// removed and the graph laid out again; then it is freed.
void StyleUnload(StyleSheet* sheet);

// The loaded sheet whose name equals the reference resolved against base and
// fallback (as UrlResolve resolves a link against a page's URL and its BASE
// HREF; the fragment dropped), compared with NameCompare, so with case also
// for local paths; the built-in sheet answers to "Normal".  StyleGet loads
// the sheet (StyleLoad, the base as referrer) when none is loaded; StyleFind
// answers null then.  Both answer null when the reference cannot be
// resolved.
StyleSheet* StyleGet(const char* reference, const char* base, const char* fallback);
StyleSheet* StyleFind(const char* reference, const char* base, const char* fallback);

// The index of the first entry of a null-ended key table equal to the key
// (with case), or -1.
int StyleFindName(const char* const* table, const char* key);
// The line of the emphasis list (0 to 11) for a code: the richest
// combination of bold, italic, underline and dashed underline that the code
// holds all of; subscript and superscript answer 0.
int StyleEmphasisIndex(uint32_t code);
// The code of a line of the emphasis list (0 to 13); 0 for any other number.
uint32_t StyleEmphasisCode(int index);
// The path of "default.stl" in the home directory into buf; null (buf "")
// when it does not fit in size bytes.
char* StyleDefaultPath(char* buf, size_t size);
// Every page window using the sheet is laid out again, its caret or
// selection found again there, and repainted.
void StyleRelayoutUsers(StyleSheet* sheet);
// True when the entry is the sheet's rule image or the image of one of its
// bullets (the same pointer); false for a null entry.
bool StyleUsesImage(const StyleSheet* sheet, const ImageCacheEntry* entry);
