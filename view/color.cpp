#include "view/color.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/attr.h"
#include "kit/list.h"
#include "kit/res.h"
#include "lib/strings.h"

namespace {

struct ColorRow {
    const char* name;
    COLOR color;
    long stringId;
};

const ColorRow COLOR_ROWS[COLOR_NAME_COUNT] = {
    {"red", COLOR_RED, 299},          {"green", COLOR_GREEN, 301},       {"blue", COLOR_BLUE, 303},
    {"cyan", COLOR_CYAN, 305},        {"magenta", COLOR_MAGENTA, 307},   {"yellow", COLOR_YELLOW, 309},
    {"black", COLOR_BLACK, 311},      {"darkgray", COLOR_DKGRAY, 319},   {"darkgrey", COLOR_DKGRAY, 317},
    {"gray", COLOR_GRAY, 315},        {"grey", COLOR_GRAY, 313},         {"lightgray", COLOR_LTGRAY, 323},
    {"lightgrey", COLOR_LTGRAY, 321}, {"white", COLOR_WHITE, 325},
};

// The longest colour name read from the string table.
constexpr long COLOR_NAME_MAX = 60;
constexpr long DISPLAY_UNKNOWN = -1;

bool g_namesLoaded = false;
std::string g_names[COLOR_NAME_COUNT];
long g_displayType = DISPLAY_UNKNOWN;

// Reads n hexadecimal digits (n of 1, 2 or 4); false unless all are digits.
bool HexComponent(const char* text, int n, unsigned* value) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i) {
        int d = StrHexDigit(text[i]);
        if (d < 0) return false;
        v = v * 16 + unsigned(d);
    }
    *value = v;
    return true;
}

bool ParseHex(const char* text, COLOR* out) {
    size_t length = std::strlen(text);  // the '#' included
    int digits = length == 13 ? 4 : length == 7 ? 2 : length == 4 ? 1 : 0;
    if (!digits) return false;
    unsigned c[3];
    for (int i = 0; i < 3; ++i)
        if (!HexComponent(text + 1 + i * digits, digits, &c[i])) return false;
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
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    text = end;
    *value = static_cast<unsigned>(static_cast<unsigned long long>(v) & 0xFF);
    return true;
}

bool ParseDecimal(const char* text, COLOR* out) {
    unsigned c[3];
    for (unsigned& v : c)
        if (!DecimalComponent(text, &v)) return false;
    *out = COLOR(c[0] << 16 | c[1] << 8 | c[2]);
    return true;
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
        for (int i = 0; i < COLOR_NAME_COUNT; ++i)
            if (StrICmp(text, g_names[i].c_str()) == 0) return COLOR_ROWS[i].color;
        if (text[0] == '#' && ParseHex(text, &color)) return color;
        if (ParseDecimal(text, &color)) return color;
    }
    return reportErrors ? COLOR_PARSE_ERROR : COLOR_BLACK;
}

PALETTE ColorDefaultPalette() {
    static PALETTE palette = xvt_palet_default();
    return palette;
}

bool ColorNeedsNoPalette() {
    if (g_displayType == DISPLAY_UNKNOWN) g_displayType = xvt_vobj_get_attr(NULL_WIN, ATTR_DISPLAY_TYPE);
    return g_displayType == DISPLAY_MONO || g_displayType == DISPLAY_DIRECT;
}

// No page window exists yet to give a palette.
void ColorSetViewPalette(PageView*) {}

// No page exists yet to take colours from.
void ColorFillPalette(PageView*, PALETTE) {}

// No paragraphs are laid out yet, so none holds a picture.
int ColorCountImagePalettes(VPara*) { return 0; }
int ColorCollectImagePalettes(VPara*, ImageCacheEntry**, int start) { return start; }

// Image cache entries hold no pictures yet.
int ColorAddImagePalettes(PALETTE, ImageCacheEntry**, int, int) { return 0; }

void ColorReset() {
    g_namesLoaded = false;
    g_displayType = DISPLAY_UNKNOWN;
}
