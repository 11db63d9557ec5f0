// Reads arbitrary bytes as the texts a style sheet brings: the first byte
// picks a colour text (the rest, cut at a NUL) or two family names (split at
// the first newline).  A colour is a table name (any case) with its tag, a
// "#" text of 3, 6 or 12 hexadecimal digits, three numbers as scanf's
// "%lld %lld %lld" reads them with each low byte kept, or else the error
// answer (black without the flag).  A family pattern matches where the text
// without blanks, letters folded, begins with the pattern so treated, and a
// text holds it when it is not empty and holds it so anywhere.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "view/color.h"
#include "view/fontmap.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Folded(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ') continue;
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out;
}

const char* const NAMES[] = {"red",  "green", "blue", "cyan",      "magenta",   "yellow",   "black",
                             "darkgray", "darkgrey", "gray", "grey", "lightgray", "lightgrey", "white"};
const COLOR NAME_COLORS[] = {COLOR_RED,    COLOR_GREEN,  COLOR_BLUE,   COLOR_CYAN,   COLOR_MAGENTA,
                             COLOR_YELLOW, COLOR_BLACK,  COLOR_DKGRAY, COLOR_DKGRAY, COLOR_GRAY,
                             COLOR_GRAY,   COLOR_LTGRAY, COLOR_LTGRAY, COLOR_WHITE};

bool Hex(const std::string& text, COLOR* out) {
    size_t digits = text.size() == 13 ? 4 : text.size() == 7 ? 2 : text.size() == 4 ? 1 : 0;
    if (!digits || text[0] != '#') return false;
    unsigned c[3] = {0, 0, 0};
    for (size_t i = 1; i < text.size(); ++i) {
        const char* hex = "0123456789abcdef";
        char lower = (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] - 'A' + 'a') : text[i];
        const char* at = lower ? std::strchr(hex, lower) : nullptr;
        if (!at) return false;
        c[(i - 1) / digits] = c[(i - 1) / digits] * 16 + unsigned(at - hex);
    }
    for (unsigned& v : c) v = digits == 4 ? v >> 8 : digits == 1 ? v * 16 : v;
    *out = c[0] << 16 | c[1] << 8 | c[2];
    return true;
}

COLOR Expected(const std::string& text) {
    for (size_t i = 0; i < std::size(NAMES); ++i) {
        if (Folded(text) == NAMES[i] && text.size() == std::strlen(NAMES[i])) return NAME_COLORS[i];
    }
    COLOR hex;
    if (Hex(text, &hex)) return hex;
    long long r, g, b;
    if (std::sscanf(text.c_str(), "%lld %lld %lld", &r, &g, &b) == 3)
        return COLOR((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
    return COLOR_PARSE_ERROR;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    bytes = bytes.substr(0, bytes.find('\0'));
    if (data[0] % 2 == 0) {
        COLOR expected = Expected(bytes);
        Check(ColorParse(bytes.c_str(), true) == expected);
        Check(ColorParse(bytes.c_str(), false) == (expected == COLOR_PARSE_ERROR ? COLOR_BLACK : expected));
        return 0;
    }
    size_t nl = bytes.find('\n');
    std::string pattern = bytes.substr(0, nl);
    std::string text = nl == std::string::npos ? std::string() : bytes.substr(nl + 1);
    std::string p = Folded(pattern), t = Folded(text);
    Check(StyleNameMatchAt(pattern.c_str(), text.c_str()) == (t.compare(0, p.size(), p) == 0));
    Check(StyleNameContains(pattern.c_str(), text.c_str()) == (!text.empty() && t.find(p) != std::string::npos));
    return 0;
}
