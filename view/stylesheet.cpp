/*
 * Keeps the loaded style sheets as a singly linked list headed by a static built-in sheet, and
 * makes, copies, looks up and frees them. A new sheet starts as a deep copy of another one, is
 * linked at the list's end and becomes current; the file reader then overwrites its entries.
 * Entries own their fonts and strings, while image pointers are only borrowed. StyleInit must run
 * before the rest, since it fills the name tables and the built-in sheet that copies are taken
 * from. StyleRelayoutUsers carries a changed sheet to the pages that use it.
 */
#include "view/stylesheet.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/font.h"
#include "kit/list.h"
#include "kit/res.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "lib/xlocal/filespec.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "view/services.h"
#include "view/stylefile.h"
#include "view/viewhost.h"

namespace {

// Head of the list and fallback for both global pointers. It is static storage, so its contents
// may be freed but the record itself must never reach MemFree.
StyleSheet g_builtIn{};

// The longest display name read from the string table.
constexpr long STYLE_NAME_MAX = 500;
// The list control of the Styles Sheet dialog that lists the loaded sheets.
constexpr long STYLE_DLG_SHEET_LIST = 7;

// One row of the paragraph defaults. StyleSetDefaults turns family, points and style into a new
// font for each sheet, so no two sheets share a handle.
struct ParaDefault {
    const char* family;
    int32_t points;
    uint32_t style;
    int32_t firstIndent;
    int32_t otherIndent;
    int32_t alignment;
};

// Every paragraph kind has 12 points above it and no colour.
constexpr int32_t PARA_SPACE_BEFORE = 12;
// The row number is the paragraph kind: it also indexes a sheet's para array, StyleParaKeys and
// PARA_NAME_IDS, so a row can only be moved or added in all of them together.
const ParaDefault PARA_DEFAULTS[STYLE_PARA_COUNT] = {
    {"times", 12, 0, 0, 0, STYLE_ALIGN_LEFT},                 // Normal
    {"times", 24, STYLE_EMPH_BOLD, 0, 0, STYLE_ALIGN_CENTRE},  // Header1
    {"times", 18, STYLE_EMPH_BOLD, 0, 0, STYLE_ALIGN_LEFT},
    {"times", 18, 0, 0, 0, STYLE_ALIGN_LEFT},
    {"times", 14, STYLE_EMPH_BOLD, 0, 0, STYLE_ALIGN_LEFT},
    {"times", 14, 0, 0, 0, STYLE_ALIGN_LEFT},
    {"times", 12, 0, 18, 18, STYLE_ALIGN_LEFT},                 // Header6
    {"times", 12, 0, 24, 24, STYLE_ALIGN_LEFT},                 // BlockQuote
    {"courier", 12, 0, 0, 0, STYLE_ALIGN_LEFT},                 // Pre
    {"courier", 10, 0, 0, 0, STYLE_ALIGN_LEFT},                 // Listing
    {"times", 12, STYLE_EMPH_ITALIC, 24, 24, STYLE_ALIGN_LEFT},  // Address
};

// A colour is a literal text or, where the defaults name a colour word, the
// string table's text of that word.
struct TypeDefault {
    uint32_t emphasis;
    bool courier;  // a 12-point plain "courier" font; no font otherwise
    // Zero means that the color text is used as it stands; otherwise color is the fallback when
    // the string table lacks this id.
    long colorId;
    const char* color;
};

// Rows run parallel to StyleTypeKeys, TYPE_NAME_IDS and a sheet's type array.
const TypeDefault TYPE_DEFAULTS[STYLE_TYPE_COUNT] = {
    {STYLE_EMPH_BOLD, false, 0, nullptr},                               // B
    {STYLE_EMPH_ITALIC, false, 0, nullptr},                             // I
    {STYLE_EMPH_UNDERLINE, false, 0, nullptr},                          // U
    {0, true, 0, nullptr},                                              // TT
    {STYLE_EMPH_ITALIC, false, 0, nullptr},                             // Citation
    {0, true, 0, nullptr},                                              // Code
    {STYLE_EMPH_BOLD, false, 0, nullptr},                               // Definition
    {STYLE_EMPH_BOLD, false, 0, nullptr},                               // Emphasis
    {0, true, 0, nullptr},                                              // KeyBoard
    {0, true, 0, nullptr},                                              // Sample
    {STYLE_EMPH_BOLD, false, STR_COLOR_RED, "red"},                     // Strong
    {STYLE_EMPH_SUBSCRIPT, false, 0, nullptr},                          // Sub
    {STYLE_EMPH_SUPERSCRIPT, false, 0, nullptr},                        // Sup
    {0, true, 0, nullptr},                                              // Variable
    {STYLE_EMPH_UNDERLINE | STYLE_EMPH_ITALIC, false, STR_COLOR_BLUE, "blue"},  // Anchor
    {STYLE_EMPH_DASHED | STYLE_EMPH_ITALIC, false, 0, "0 128 128"},    // CachedAnchor
    {STYLE_EMPH_ITALIC, false, 0, "magenta"},                          // AnchorPoint
};

// One bullet per nesting level, outermost first.
const int32_t BULLET_DEFAULTS[STYLE_LEVEL_COUNT] = {STYLE_BULLET_DISC, STYLE_BULLET_CIRCLE, STYLE_BULLET_SQUARE,
                                                    STYLE_BULLET_HOLLOW_SQUARE};

// The string ids of the display names, in table order.
const long PARA_NAME_IDS[STYLE_PARA_COUNT] = {
    STR_STYLE_NORMAL, STR_STYLE_HEADING_1, STR_STYLE_HEADING_2, STR_STYLE_HEADING_3, STR_STYLE_HEADING_4,
    STR_STYLE_HEADING_5, STR_STYLE_HEADING_6, STR_STYLE_BLOCKQUOTE, STR_STYLE_PREFORMATTED, STR_STYLE_LISTING,
    STR_STYLE_ADDRESS,
};
const long TYPE_NAME_IDS[STYLE_TYPE_COUNT] = {
    STR_STYLE_BOLD, STR_STYLE_ITALIC, STR_STYLE_UNDERLINE, STR_STYLE_FIXED, STR_STYLE_CITATION, STR_STYLE_CODE,
    STR_STYLE_DEFINITION, STR_STYLE_EMPHASIS, STR_STYLE_KEYBOARD, STR_STYLE_SAMPLE, STR_STYLE_STRONG,
    STR_STYLE_SUBSCRIPT, STR_STYLE_SUPERSCRIPT, STR_STYLE_VARIABLE, STR_STYLE_ANCHOR, STR_STYLE_CACHED_ANCHOR,
    STR_STYLE_ANCHOR_POINT,
};
// The emphasis names stand at every second id from Normal to Superscript.
constexpr long EMPHASIS_FIRST_ID = STR_STYLE_NORMAL;
// Stops the build if ids are inserted or renumbered so that stepping by two no longer ends on
// Superscript, which would put wrong names in the table without any other sign.
static_assert(STR_STYLE_NORMAL + 2 * (STYLE_EMPHASIS_COUNT - 1) == STR_STYLE_SUPERSCRIPT);

// Indexed like StyleEmphasisNames; an entry joins the bits of a combination, as 0x40003 at index
// 10 is 0x40000, 0x2 and 0x1 together.
const uint32_t EMPHASIS_CODES[STYLE_EMPHASIS_COUNT] = {
    0,       0x1,     0x2,     0x40000, 0x8000,  0x3,     0x40001,
    0x8001,  0x40002, 0x8002,  0x40003, 0x8003,  0x10000, 0x20000,
};

// Tried in this order, so that a code answers its richest combination.
struct EmphasisTest {
    uint32_t bits;
    int index;
};
// Each row's index leads back to the same bits in EMPHASIS_CODES, so the two tables must change
// together.
const EmphasisTest EMPHASIS_TESTS[] = {
    {0x8003, 11}, {0x40003, 10}, {0x8002, 9}, {0x40002, 8}, {0x8001, 7}, {0x40001, 6},
    {0x3, 5},     {0x8000, 4},   {0x40000, 3}, {0x2, 2},    {0x1, 1},
};

// Answers the string table's text, or the fallback when the id cannot be read; a null fallback
// gives an empty string, so callers need no null check.
std::string StringText(long id, const char* fallback) {
    char buf[STYLE_NAME_MAX + 1];
    if (xvt_res_get_str(id, buf, sizeof buf)) return buf;
    return fallback ? fallback : "";
}

// The table needs count + 1 slots, the last for the null that ends searches such as
// StyleFindName's. Old entries are freed first, so filling a table again leaks nothing.
void FillNames(char** table, const long* ids, int count) {
    for (int i = 0; i < count; ++i) {
        MemFree(table[i]);
        table[i] = StrDup(StringText(ids[i], "").c_str());
    }
    table[count] = nullptr;
}

void FreeNames(char** table, int count) {
    for (int i = 0; i < count; ++i) {
        MemFree(table[i]);
        table[i] = nullptr;
    }
}

// The copy comes first: text may be the field's own string.
void ReplaceText(char*& field, const char* text) {
    char* copy = text ? StrDup(text) : nullptr;
    MemFree(field);
    field = copy;
}

// An entry without a font stays without one. The mask -1 has every bit set, so all attributes are
// copied.
FONT_OBJ FontCopy(FONT_OBJ source) {
    if (!source) return nullptr;
    FONT_OBJ font = xvt_font_create();
    xvt_font_copy(font, source, -1);
    return font;
}

bool IsBuiltIn(const StyleSheet* sheet) { return sheet == &g_builtIn; }

// Resolves into a string sized from the inputs; false when it cannot be.
bool ResolveReference(const char* reference, const char* base, const char* fallback, std::string& out) {
    // The buffer has room for all three inputs and 32 bytes more: a reference of 8 characters, a
    // base of 20 and no fallback give 60 bytes.
    if (!reference) return false;
    size_t size = std::strlen(reference) + (base ? std::strlen(base) : 0) + (fallback ? std::strlen(fallback) : 0) + 32;
    std::string buf(size, '\0');
    if (!UrlResolve(reference, base, fallback, buf.data(), buf.size(), nullptr, 0)) return false;
    // Going through c_str() ends the text at its first NUL; assigning buf itself would keep the
    // unused zero bytes and spoil later comparisons.
    out = buf.c_str();
    // With neither base UrlResolve copies the reference whole.
    if (size_t hash = out.find('#'); hash != std::string::npos) out.erase(hash);
    return true;
}

}  // namespace

// The sheet last appended or otherwise made current; like StyleDefault it is never null here,
// falling back to the built-in sheet when its own is unloaded.
StyleSheet* StyleCurrent = &g_builtIn;
StyleSheet* StyleDefault = &g_builtIn;

char* StyleParaNames[STYLE_PARA_COUNT + 1];
char* StyleTypeNames[STYLE_TYPE_COUNT + 1];
char* StyleEmphasisNames[STYLE_EMPHASIS_COUNT + 1];

// Fixed keys of the file format, unlike the display names, which come from the string table.
// Changing one makes lines of existing files unreadable.
const char* const StyleParaKeys[STYLE_PARA_COUNT + 1] = {
    "Normal", "Header1", "Header2", "Header3", "Header4", "Header5",
    "Header6", "BlockQuote", "Pre", "Listing", "Address", nullptr,
};
const char* const StyleTypeKeys[STYLE_TYPE_COUNT + 1] = {
    "B",      "I",      "U",   "TT",  "Citation", "Code",   "Definition",   "Emphasis",    "KeyBoard",
    "Sample", "Strong", "Sub", "Sup", "Variable", "Anchor", "CachedAnchor", "AnchorPoint", nullptr,
};
const char* const StyleLevelKeys[STYLE_LEVEL_COUNT + 1] = {"1", "2", "3", "4", nullptr};

StyleSheet* StyleBuiltIn() { return &g_builtIn; }

// Fills the name tables, then the built-in sheet, and last loads the user's sheet if a path is
// given, because that load begins as a copy of the built-in one.
void StyleInit(const char* path) {
    FillNames(StyleParaNames, PARA_NAME_IDS, STYLE_PARA_COUNT);
    FillNames(StyleTypeNames, TYPE_NAME_IDS, STYLE_TYPE_COUNT);
    long emphasisIds[STYLE_EMPHASIS_COUNT];
    // Every second id: index 3 takes the first id plus 6.
    for (int i = 0; i < STYLE_EMPHASIS_COUNT; ++i) emphasisIds[i] = EMPHASIS_FIRST_ID + 2 * i;
    FillNames(StyleEmphasisNames, emphasisIds, STYLE_EMPHASIS_COUNT);

    ReplaceText(g_builtIn.name, "Normal");
    StyleSetDefaults(&g_builtIn);
    StyleCurrent = StyleDefault = &g_builtIn;
    if (path) {
        StyleLoad(path, NULL_WIN, nullptr, nullptr);
        // A successful load has made its sheet current. After a failed one StyleCurrent is still
        // the built-in sheet, so the default stays valid either way.
        StyleDefault = StyleCurrent;
    }
    // StyleSetDefaults marked the sheet modified, but filling it at start is no change of the
    // user's.
    g_builtIn.flags &= ~STYLE_MODIFIED;
}

// Detaches the list and resets the globals before freeing, so that nothing reachable points at a
// freed record meanwhile. Afterwards the built-in sheet has neither name nor fonts, and StyleInit
// must run before sheets are used again.
void StyleFreeAll() {
    FreeNames(StyleParaNames, STYLE_PARA_COUNT);
    FreeNames(StyleTypeNames, STYLE_TYPE_COUNT);
    FreeNames(StyleEmphasisNames, STYLE_EMPHASIS_COUNT);
    StyleSheet* sheet = g_builtIn.next;
    g_builtIn.next = nullptr;
    StyleCurrent = StyleDefault = &g_builtIn;
    while (sheet) {
        // Read before the record that holds it is freed.
        StyleSheet* next = sheet->next;
        StyleFree(sheet);
        sheet = next;
    }
    StyleFree(&g_builtIn);
    // StyleFree leaves the built-in sheet before it comes to the name, so the name is freed here.
    MemFree(g_builtIn.name);
    g_builtIn.name = nullptr;
}

// Resets every entry and measure but keeps the sheet's name and its place in the list. The setters
// release the old fonts and colours, so it serves a zeroed record as well as a filled one.
void StyleSetDefaults(StyleSheet* sheet) {
    if (!sheet) return;
    for (int i = 0; i < STYLE_PARA_COUNT; ++i) {
        const ParaDefault& d = PARA_DEFAULTS[i];
        StyleSetParaEntry(&sheet->para[i], StyleMakeFont(d.family, d.style, d.points), d.firstIndent, d.otherIndent,
                          PARA_SPACE_BEFORE, d.alignment, nullptr);
    }
    for (int i = 0; i < STYLE_TYPE_COUNT; ++i) {
        const TypeDefault& d = TYPE_DEFAULTS[i];
        // Strong asks the string table for its red and falls back to "red"; CachedAnchor has id 0
        // and takes "0 128 128" directly. The local string need only last until the setter has
        // copied it.
        std::string color = d.color ? (d.colorId ? StringText(d.colorId, d.color) : d.color) : std::string();
        StyleSetTypeEntry(&sheet->type[i], d.courier ? StyleMakeFont("courier", 0, 12) : nullptr, d.emphasis,
                          d.color ? color.c_str() : nullptr);
    }
    for (int i = 0; i < STYLE_LEVEL_COUNT; ++i) {
        sheet->numbering[i] = STYLE_NUMBER_DECIMAL;
        sheet->bullets[i].style = BULLET_DEFAULTS[i];
        ReplaceText(sheet->bullets[i].imageUrl, nullptr);
        // The pointer belonged to the URL just dropped; the image itself is not the sheet's to
        // free.
        sheet->bullets[i].image = nullptr;
    }
    sheet->listFirstIndent = 40;
    sheet->listOtherIndent = 40;
    sheet->listFirstSpace = 12;
    sheet->listItemSpace = 10;
    sheet->ruleSpaceAbove = 9;
    sheet->ruleSpaceBelow = 9;
    ReplaceText(sheet->ruleImageUrl, nullptr);
    sheet->ruleImage = nullptr;
    sheet->flags |= STYLE_MODIFIED;
}

// The caller owns the new font, usually handing it on to an entry setter.
FONT_OBJ StyleMakeFont(const char* family, uint32_t style, int32_t points) {
    FONT_OBJ font = xvt_font_create();
    xvt_font_set_family(font, family);
    xvt_font_set_size(font, points);
    xvt_font_set_style(font, style);
    return font;
}

// The entry takes over the font but copies the colour. Passing the entry's own font or colour back
// is allowed: the same handle is not destroyed, and ReplaceText copies before it frees.
void StyleSetParaEntry(ParaStyle* entry, FONT_OBJ font, int32_t firstIndent, int32_t otherIndent,
                       int32_t spaceBefore, int32_t alignment, const char* color) {
    if (entry->font != font) xvt_font_destroy(entry->font);
    entry->font = font;
    entry->firstIndent = firstIndent;
    entry->otherIndent = otherIndent;
    entry->spaceBefore = spaceBefore;
    entry->alignment = alignment;
    ReplaceText(entry->color, color);
}

void StyleSetTypeEntry(TypeStyle* entry, FONT_OBJ font, uint32_t emphasis, const char* color) {
    if (entry->font != font) xvt_font_destroy(entry->font);
    entry->font = font;
    entry->emphasis = emphasis;
    ReplaceText(entry->color, color);
}

// The copy is not linked into the list; the caller appends it or frees it. Image pointers stay
// shared with the source.
StyleSheet* StyleCopy(const char* name, const StyleSheet* source) {
    if (!source) return nullptr;
    auto* copy = static_cast<StyleSheet*>(myalloc(sizeof(StyleSheet)));
    *copy = *source;
    copy->name = StrDup(name ? name : "");
    copy->next = nullptr;
    // After the plain assignment these pointers are still the source's. Each must be replaced by a
    // copy, or freeing one sheet would leave the other with dead fonts and strings.
    for (ParaStyle& p : copy->para) {
        p.font = FontCopy(p.font);
        p.color = StrDup(p.color);
    }
    for (TypeStyle& t : copy->type) {
        t.font = FontCopy(t.font);
        t.color = StrDup(t.color);
    }
    for (BulletStyle& b : copy->bullets) b.imageUrl = StrDup(b.imageUrl);
    copy->ruleImageUrl = StrDup(copy->ruleImageUrl);
    // A transfer that is filling the source does not fill the copy, so the copy must not count as
    // pending.
    copy->flags = (copy->flags | STYLE_MODIFIED | STYLE_COPY) & ~STYLE_PENDING;
    return copy;
}

// Links the sheet at the end and makes it current. A sheet already listed, the built-in one
// included, only becomes current and the dialog is left alone.
void StyleAppend(StyleSheet* sheet, WINDOW dialog) {
    if (!sheet) return;
    int position = 1;
    StyleSheet* last = &g_builtIn;
    // Counts the sheets passed, which gives the new row in the dialog's list: with the built-in
    // sheet at 0 and two more at 1 and 2, position ends at 3.
    for (; last != sheet && last->next; last = last->next) ++position;
    // Linked again, a listed sheet would cut off the sheets after it.
    if (last == sheet) {
        StyleCurrent = sheet;
        return;
    }
    last->next = sheet;
    sheet->next = nullptr;
    if (dialog && xvt_vobj_is_valid(dialog)) {
        if (WINDOW list = xvt_win_get_ctl(dialog, STYLE_DLG_SHEET_LIST)) {
            xvt_list_add(list, position, sheet->name ? sheet->name : "");
            xvt_list_set_sel(list, position, TRUE);
        }
        // The host is called while StyleCurrent still names the previous sheet; it changes only
        // afterwards.
        ViewHostGet().styleDlgSelectSheet(dialog);
    }
    StyleCurrent = sheet;
}

// Names are not checked for duplicates; of two sheets with the same name StyleFind answers the
// earlier.
StyleSheet* StyleCopyAndAppend(const char* name, const StyleSheet* source, WINDOW dialog) {
    StyleSheet* sheet = StyleCopy(name, source);
    StyleAppend(sheet, dialog);
    return sheet;
}

// Nulls what it frees, so a second call finds nothing left to release. Name, link and image
// pointers are not touched.
void StyleFreeContents(StyleSheet* sheet) {
    if (!sheet) return;
    for (ParaStyle& p : sheet->para) {
        xvt_font_destroy(p.font);
        p.font = nullptr;
        ReplaceText(p.color, nullptr);
    }
    for (TypeStyle& t : sheet->type) {
        xvt_font_destroy(t.font);
        t.font = nullptr;
        ReplaceText(t.color, nullptr);
    }
    for (BulletStyle& b : sheet->bullets) ReplaceText(b.imageUrl, nullptr);
    ReplaceText(sheet->ruleImageUrl, nullptr);
}

// Does not unlink: the sheet must already be out of the list and out of the globals, as
// StyleUnload and StyleFreeAll see to.
void StyleFree(StyleSheet* sheet) {
    if (!sheet) return;
    StyleFreeContents(sheet);
    if (IsBuiltIn(sheet)) return;
    MemFree(sheet->name);
    MemFree(sheet);
}

void StyleUnload(StyleSheet* sheet) {
    if (!sheet || IsBuiltIn(sheet)) return;
    // Starting at the built-in head means every other sheet has a predecessor, so removing the
    // first one needs no special case. A sheet that was never listed is simply not found and is
    // still freed below.
    for (StyleSheet* s = &g_builtIn; s->next; s = s->next)
        if (s->next == sheet) {
            s->next = sheet->next;
            break;
        }
    sheet->next = nullptr;
    // No global may point at the record freed below.
    if (StyleCurrent == sheet) StyleCurrent = &g_builtIn;
    if (StyleDefault == sheet) StyleDefault = &g_builtIn;
    // The host is told while the record can still be read, and after the globals have moved on, so
    // it can switch its users to StyleCurrent or StyleDefault.
    ViewHostGet().styleSheetGone(sheet);
    StyleFree(sheet);
}

// Compares the resolved reference, without its fragment, with each name from the built-in sheet
// on: "a.stl#x" with no base finds a sheet named "a.stl".
StyleSheet* StyleFind(const char* reference, const char* base, const char* fallback) {
    std::string resolved;
    if (!ResolveReference(reference, base, fallback, resolved)) return nullptr;
    for (StyleSheet* s = &g_builtIn; s; s = s->next)
        if (s->name && NameCompare(s->name, resolved.c_str()) == 0) return s;
    return nullptr;
}

// A sheet already loaded is answered without changing StyleCurrent, but one loaded here becomes
// current through StyleAppend. For a URL the answer comes at once, holding the built-in values
// until the transfer fills it.
StyleSheet* StyleGet(const char* reference, const char* base, const char* fallback) {
    if (StyleSheet* found = StyleFind(reference, base, fallback)) return found;
    std::string resolved;
    if (!ResolveReference(reference, base, fallback, resolved)) return nullptr;
    return StyleLoad(resolved.c_str(), NULL_WIN, nullptr, base);
}

// Exact and case-sensitive; the table must end in null. The result indexes the sheet's arrays
// directly, so key "Header2" gives 2 and level key "3" gives 2.
int StyleFindName(const char* const* table, const char* key) {
    if (!table || !key) return -1;
    for (int i = 0; table[i]; ++i)
        if (std::strcmp(table[i], key) == 0) return i;
    return -1;
}

// A row matches when all its bits are present, whatever others are set. For 0x40003 the test for
// 0x8003 fails and the next one answers 10; tried first, the row for 0x1 would have answered 1.
int StyleEmphasisIndex(uint32_t code) {
    for (const EmphasisTest& t : EMPHASIS_TESTS)
        if ((code & t.bits) == t.bits) return t.index;
    return 0;
}

// Index 5 gives 0x3; index 0 and anything out of range mean no emphasis.
uint32_t StyleEmphasisCode(int index) {
    if (index < 1 || index >= STYLE_EMPHASIS_COUNT) return 0;
    return EMPHASIS_CODES[index];
}

char* StyleDefaultPath(char* buf, size_t size) {
    char* path = NameHomeFile("default.stl");
    bool fits = path && StrCopyFits(path, std::strlen(path), buf, size);
    // Leaves an empty string instead of a partial path for a caller that looks only at the buffer.
    if (!fits && buf && size > 0) buf[0] = '\0';
    MemFree(path);
    return fits ? buf : nullptr;
}

// Lays out and repaints each open page that uses the sheet, to be called after its entries change.
void StyleRelayoutUsers(StyleSheet* sheet) {
    if (!sheet) return;
    int count = 0;
    WINDOW* wins = ViewHostGet().winGetPageWins(&count);
    // Laying a page out may open or close no window, but the list is the
    // registry's own: the windows are taken first.
    std::vector<WINDOW> pages(wins, wins + std::max(count, 0));
    for (WINDOW win : pages) {
        PageView* view = PageWinViewOf(win);
        // Skips windows without a live page view and pages under other sheets, which need no new
        // layout.
        if (!view || view->tag != PAGEVIEW_TAG || view->styleSheet != sheet) continue;
        ViewLayout(view);
        if (view->selection.start.flags & POS_COLLAPSED) {
            // The caret keeps its place in the text, but the layout may have moved that place on
            // the screen, so its geometry is worked out anew.
            view->caret.flags = uint16_t((view->caret.flags | POS_PARA_VALID) & ~POS_GEOMETRY_VALID);
            SelShowCaret(view);
        } else {
            // A range needs both ends placed again before the repaint, since the highlight is
            // drawn from their geometry.
            for (TextPos* pos : {&view->selection.start, &view->selection.end}) {
                pos->flags = uint16_t((pos->flags | POS_PARA_VALID) & ~POS_GEOMETRY_VALID);
                ViewPositionToGeometry(view, pos);
            }
        }
        ViewRepaint(view);
    }
}

bool StyleUsesImage(const StyleSheet* sheet, const ImageCacheEntry* entry) {
    // Without the null test, a null entry would match each bullet or rule that has no image
    // loaded.
    if (!sheet || !entry) return false;
    if (sheet->ruleImage == entry) return true;
    for (const BulletStyle& b : sheet->bullets)
        if (b.image == entry) return true;
    return false;
}
