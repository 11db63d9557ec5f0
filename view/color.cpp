/*
 * Turns colour texts into kit colours and builds the palette of a page window. ColorParse tries
 * the loaded names, then "#" with hexadecimal digits, then three decimal numbers.
 * ColorSetViewPalette either takes the shared default palette or creates one and has
 * ColorFillPalette add the page's plain colours, then those of its pictures, which are collected
 * by a walk over the VPara tree. The names, the display type and the current palette are kept in
 * globals until ColorReset, so a change of string table or display is not noticed before that.
 */
#include "view/color.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/attr.h"
#include "kit/image.h"
#include "kit/list.h"
#include "kit/res.h"
#include "lib/strings.h"
#include "res/strings.h"
#include "view/embeddedobj.h"
#include "view/pageview.h"
#include "view/services.h"
#include "view/stylesheet.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

// A row's name is used only when the string table has no text for its id.
struct ColorRow {
    const char* name;
    COLOR color;
    long stringId;
};

// The row's index is also its item number in the list control, so the order matters. The grey rows
// come in two spellings with the same colour.
const ColorRow COLOR_ROWS[COLOR_NAME_COUNT] = {
    {"red", COLOR_RED, STR_COLOR_RED},                  {"green", COLOR_GREEN, STR_COLOR_GREEN},
    {"blue", COLOR_BLUE, STR_COLOR_BLUE},               {"cyan", COLOR_CYAN, STR_COLOR_CYAN},
    {"magenta", COLOR_MAGENTA, STR_COLOR_MAGENTA},      {"yellow", COLOR_YELLOW, STR_COLOR_YELLOW},
    {"black", COLOR_BLACK, STR_COLOR_BLACK},            {"darkgray", COLOR_DKGRAY, STR_COLOR_DARKGRAY},
    {"darkgrey", COLOR_DKGRAY, STR_COLOR_DARKGREY},     {"gray", COLOR_GRAY, STR_COLOR_GRAY},
    {"grey", COLOR_GRAY, STR_COLOR_GREY},               {"lightgray", COLOR_LTGRAY, STR_COLOR_LIGHTGRAY},
    {"lightgrey", COLOR_LTGRAY, STR_COLOR_LIGHTGREY},   {"white", COLOR_WHITE, STR_COLOR_WHITE},
};

// The longest colour name read from the string table.
constexpr long COLOR_NAME_MAX = 60;
constexpr long DISPLAY_UNKNOWN = -1;

bool g_namesLoaded = false;
std::string g_names[COLOR_NAME_COUNT];
long g_displayType = DISPLAY_UNKNOWN;
// The palette the last page window was given: the default one or the one
// made for it.
PALETTE g_palette = nullptr;

// Reads n hexadecimal digits (n of 1, 2 or 4); false unless all are digits.
bool HexComponent(const char* text, int n, unsigned* value) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i) {
        int d = StrHexDigit(text[i]);
        if (d < 0) return false;
        // "3f" gives 3 * 16 + 15 = 63.
        v = v * 16 + unsigned(d);
    }
    *value = v;
    return true;
}

bool ParseHex(const char* text, COLOR* out) {
    size_t length = std::strlen(text);  // the '#' included
    // A text is the '#' and three components of equal length, so only 1 + 3 * 4, 1 + 3 * 2 and 1 +
    // 3 * 1 characters are taken; any other length is refused before a digit is read.
    int digits = length == 13 ? 4 : length == 7 ? 2 : length == 4 ? 1 : 0;
    if (!digits) return false;
    unsigned c[3];
    for (int i = 0; i < 3; ++i)
        if (!HexComponent(text + 1 + i * digits, digits, &c[i])) return false;
    // Each component is brought to 8 bits: "#8f0" gives 0x80F000, and a component of four digits
    // 12ab gives 0x12.
    for (unsigned& v : c) v = digits == 4 ? v >> 8 : digits == 1 ? v * 16 : v;
    *out = COLOR(c[0] << 16 | c[1] << 8 | c[2]);
    return true;
}

// One decimal number as "%d" reads it: blanks, an optional sign, digits.
// A number beyond long's range keeps the low byte of the nearest long.
bool DecimalComponent(const char*& text, unsigned* value) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    const char* digits = text;
    if (*digits == '+' || *digits == '-') ++digits;
    // Tested beforehand because strtoll answers 0 for a text without digits, which would pass for
    // a real zero.
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    char* end = nullptr;
    // 300 becomes 44 and -1 becomes 255, as only the low byte is kept below.
    long long v = std::strtoll(text, &end, 10);
    text = end;
    *value = static_cast<unsigned>(static_cast<unsigned long long>(v) & 0xFF);
    return true;
}

// "255 128 0" gives 0xFF8000. Only blanks may part the numbers, so "255,128,0" fails at the comma;
// what follows the third number is not looked at.
bool ParseDecimal(const char* text, COLOR* out) {
    unsigned c[3];
    for (unsigned& v : c)
        if (!DecimalComponent(text, &v)) return false;
    *out = COLOR(c[0] << 16 | c[1] << 8 | c[2]);
    return true;
}

// The format is asked only of an entry that is loaded and has an image, so entries still without a
// picture are passed over.
bool HasMappedPicture(const ImageCacheEntry* entry) {
    return entry && (entry->flags & IMAGE_LOADED) && entry->image &&
           xvt_image_get_format(entry->image) == IMAGE_MAPPED;
}

// Calls visit with the entry of every image object of the list and its
// descendants, in document order, whose picture is loaded and 8-bit.
// Without recursion: a page may nest deeply.
template <typename Visit>
void ForEachImageEntry(VPara* first, Visit visit) {
    // Holds the next sibling of each paragraph whose children are being walked; the walk goes on
    // there once a list of children ends.
    std::vector<VPara*> resume;
    VPara* vpara = first;
    while (vpara || !resume.empty()) {
        if (!vpara) {
            vpara = resume.back();
            resume.pop_back();
            continue;
        }
        for (int32_t i = 0; i < vpara->objectCount; ++i) {
            const EmbeddedObj& obj = vpara->objects[i];
            if ((obj.kind == OBJ_IMAGE || obj.kind == OBJ_IMAGE_INPUT) && HasMappedPicture(obj.image))
                visit(obj.image);
        }
        if (vpara->firstChild) {
            // Pushed only when there is a sibling to come back to, so no null is ever taken from
            // the stack.
            if (vpara->next) resume.push_back(vpara->next);
            vpara = vpara->firstChild;
        } else {
            vpara = vpara->next;
        }
    }
}

}  // namespace

void ColorLoadNames() {
    if (g_namesLoaded) return;
    g_namesLoaded = true;
    for (int i = 0; i < COLOR_NAME_COUNT; ++i) {
        char buf[COLOR_NAME_MAX + 1];
        g_names[i] = xvt_res_get_str(COLOR_ROWS[i].stringId, buf, sizeof buf) ? buf : COLOR_ROWS[i].name;
    }
}

// The list is suspended while it is emptied and filled, and resumed once all items are in.
void ColorFillList(WINDOW list, bool withNormal) {
    ColorLoadNames();
    xvt_list_suspend(list);
    xvt_list_clear(list);
    for (int i = 0; i < COLOR_NAME_COUNT; ++i) xvt_list_add(list, i, g_names[i].c_str());
    if (withNormal) xvt_list_add(list, COLOR_NAME_COUNT, "Normal");
    xvt_list_resume(list);
}

COLOR ColorParse(const char* text, bool reportErrors) {
    ColorLoadNames();
    COLOR color = 0;
    if (text) {
        // The loaded names are compared, not the built-in ones: where the string table gives
        // another word for a row, that word is the one found.
        for (int i = 0; i < COLOR_NAME_COUNT; ++i)
            if (StrICmp(text, g_names[i].c_str()) == 0) return COLOR_ROWS[i].color;
        // A '#' text that isn't valid hexadecimal also fails as a decimal, since '#' is no digit,
        // and so ends at the error answer or black.
        if (text[0] == '#' && ParseHex(text, &color)) return color;
        if (ParseDecimal(text, &color)) return color;
    }
    return reportErrors ? COLOR_PARSE_ERROR : COLOR_BLACK;
}

PALETTE ColorDefaultPalette() {
    // Made at the first call and kept for the program's life.
    static PALETTE palette = xvt_palet_default();
    return palette;
}

bool ColorNeedsNoPalette() {
    if (g_displayType == DISPLAY_UNKNOWN) g_displayType = xvt_vobj_get_attr(NULL_WIN, ATTR_DISPLAY_TYPE);
    return g_displayType == DISPLAY_MONO || g_displayType == DISPLAY_DIRECT;
}

void ColorSetViewPalette(PageView* view) {
    if (!view) return;
    // The old palette is remembered and destroyed only at the end, after the windows have been
    // given the new one.
    PALETTE previous = g_palette;
    if (ColorNeedsNoPalette()) {
        g_palette = ColorDefaultPalette();
    } else {
        PALETTE palette = xvt_palet_create(PALETTE_USER, 0);
        // Without a new palette the view keeps the one it has, and nothing is repainted.
        if (!palette) return;
        ColorFillPalette(view, palette);
        g_palette = palette;
    }
    // Here a window's output is quantised to its own palette, so the
    // drawing window needs it as much as the frame.
    PageWinTools* tools = view->tools;
    // A drawing window that is the frame itself is replaced by no window, so that the palette
    // isn't set twice.
    const WINDOW targets[] = {view->window, view->viewWindow != view->window ? view->viewWindow : NULL_WIN,
                              tools ? tools->offscreen : NULL_WIN, tools ? tools->backgroundPixmap : NULL_WIN};
    for (WINDOW target : targets)
        if (target) xvt_vobj_set_palet(target, g_palette);
    if (tools) tools->backgroundImage = nullptr;
    ViewHostGet().pageWinInvalidateAll(view);
    // Painted over what it shows, antialiased text would be drawn on itself
    // and come out darker than a scroll or a repaint shows it; the window
    // draws into its backing picture, so erasing first shows no flash.
    if (view->viewWindow) xvt_dwin_update(view->viewWindow);
    // On a display that needs no palette both may be the shared default, which must not be
    // destroyed.
    if (previous && previous != g_palette) xvt_palet_destroy(previous);
}

void ColorFillPalette(PageView* view, PALETTE palette) {
    if (!view || !palette) return;
    std::vector<COLOR> colors;
    // Type styles without a colour text add nothing; one that can't be read adds black.
    if (const StyleSheet* sheet = view->styleSheet)
        for (const TypeStyle& style : sheet->type)
            if (style.color && style.color[0]) colors.push_back(ColorParse(style.color, false));
    colors.push_back(COLOR_LTGRAY);
    const Doc* doc = view->doc;
    if (doc) {
        colors.push_back(ViewDocRead(doc).bgColor);
        colors.push_back(ViewDocRead(doc).textColor);
    }
    // The tolerance is set before the colours are added, so that it holds for them.
    xvt_palet_set_tolerance(palette, 1);
    xvt_palet_add_colors(palette, colors.data(), int(colors.size()));

    int count = ColorCountImagePalettes(view->root);
    // One slot more than the tree's pictures need, for the background image; it also keeps the
    // array from being empty on a page without pictures.
    std::vector<ImageCacheEntry*> entries(size_t(count) + 1);
    int n = ColorCollectImagePalettes(view->root, entries.data(), 0, count);
    if (doc && HasMappedPicture(ViewDocRead(doc).bgImage)) entries[size_t(n++)] = ViewDocRead(doc).bgImage;
    // The same pictures are gone through at each tolerance, coarse first; this order is what
    // shares the places out fairly among them.
    for (int tolerance : {15, 5, 1}) ColorAddImagePalettes(palette, entries.data(), n, tolerance);
}

int ColorCountImagePalettes(VPara* first) {
    int count = 0;
    ForEachImageEntry(first, [&](ImageCacheEntry*) { ++count; });
    return count;
}

int ColorCollectImagePalettes(VPara* first, ImageCacheEntry** entries, int start, int capacity) {
    int next = start;
    ForEachImageEntry(first, [&](ImageCacheEntry* entry) {
        // Entries beyond the capacity are dropped, and without an array nothing is stored; the
        // answer then stays at the last index reached.
        if (entries && next < capacity) entries[next++] = entry;
    });
    return next;
}

int ColorAddImagePalettes(PALETTE palette, ImageCacheEntry** entries, int count, int tolerance) {
    if (!palette || !entries) return 0;
    xvt_palet_set_tolerance(palette, tolerance);
    int added = 0;
    for (int i = 0; i < count; ++i)
        if (entries[i] && entries[i]->image) added += xvt_palet_set_colors_from_image(palette, entries[i]->image);
    return added;
}

// After this the names and the display type are read again at their next use.
void ColorReset() {
    g_namesLoaded = false;
    g_displayType = DISPLAY_UNKNOWN;
    xvt_palet_destroy(g_palette);
    g_palette = nullptr;
}
