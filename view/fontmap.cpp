/*
 * Settles which family a font is really drawn in, working on the kit's font object in place.
 * StyleMapFont drives it: it maps the font in a window, reads back the family the kit chose, and
 * only on a mismatch sets other names and maps again. The installed families are shared state,
 * filled by the first mapping and kept until StyleFontMapReset; the probe window is kept apart
 * from them and outlives a reset. Every name test goes through StyleNameMatchAt, so blanks and
 * case count nowhere.
 */
#include "view/fontmap.h"

#include <string>
#include <vector>

#include "kit/attr.h"
#include "kit/font.h"
#include "kit/mem.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "view/stylesheet.h"
#include "view/viewhost.h"

namespace {

enum FontClass { CLASS_NONE, CLASS_SERIF, CLASS_SANS, CLASS_FIXED };

struct KnownFamily {
    const char* name;
    // Used only when the fallback is reached; a family found installed is taken whatever its
    // class.
    FontClass fontClass;
    uint32_t adds;  // style bits the name implies
    bool lookUp;    // false: it only classifies
};

// Tried in this order: the first whose name occurs in the requested family
// decides, so "NHelvetica" stands before "Helvetica".
const KnownFamily KNOWN_FAMILIES[] = {
    {"Century Sch", CLASS_SERIF, 0, true},
    {"Avant Garde", CLASS_SANS, 0, true},
    {"Bookman", CLASS_SERIF, 0, true},
    {"NHelvetica", CLASS_SANS, 0, true},
    {"Helvetica", CLASS_SANS, 0, true},
    {"Palatino", CLASS_SERIF, 0, true},
    {"times", CLASS_SERIF, 0, true},
    {"Courier", CLASS_FIXED, 0, true},
    {"Zapf Chancery", CLASS_SERIF, STYLE_EMPH_ITALIC, true},
    {"lucidatypewriter", CLASS_FIXED, 0, true},
    {"lucidabright", CLASS_SERIF, 0, true},
    {"lucida", CLASS_SANS, 0, true},
    {"charter", CLASS_SERIF, 0, true},
    {"terminal", CLASS_FIXED, 0, true},
    {"Chicago", CLASS_FIXED, STYLE_EMPH_BOLD, true},
    {"Monaco", CLASS_FIXED, 0, true},
    {"New York", CLASS_SERIF, 0, false},
    {"Geneva", CLASS_SANS, 0, false},
    {"Arial", CLASS_SANS, 0, true},
    {"Impact Bold", CLASS_SANS, STYLE_EMPH_BOLD, true},
    {"MS Sans Serif", CLASS_SANS, 0, true},
    {"Book Rounded", CLASS_SERIF, 0, true},
    {"Book Antiqua", CLASS_SERIF, 0, true},
    {"Footlight MT Light", CLASS_SERIF, 0, true},
    {"MS Linedraw", CLASS_SERIF, 0, true},
    {"MS Serif", CLASS_SERIF, 0, true},
    {"Wide Latin", CLASS_SERIF, 0, true},
    {"Gothic", CLASS_SANS, 0, true},
    {"Bembo", CLASS_SERIF, 0, true},
    {"Bodoni", CLASS_SERIF, 0, true},
    {"Caslon", CLASS_SERIF, 0, true},
    {"Cheltenham", CLASS_SERIF, 0, true},
    {"ChelthmITC", CLASS_SERIF, 0, true},
    {"Eurostyle", CLASS_SANS, 0, true},
    {"Futura", CLASS_SANS, 0, true},
    {"Galliard", CLASS_SERIF, 0, true},
    {"Garamond", CLASS_SERIF, 0, true},
    {"Gill Sans", CLASS_SANS, 0, true},
    {"Goudy", CLASS_SERIF, 0, true},
    {"Grotesque", CLASS_SERIF, 0, true},
    {"Melior", CLASS_SERIF, 0, true},
    {"Optima", CLASS_SANS, 0, true},
    {"Univers", CLASS_SANS, 0, true},
};

// Family names read back from the kit; longer ones are cut, which only makes
// a comparison fail.
constexpr long FAMILY_MAX = 256;

bool g_familiesAsked = false;
std::vector<std::string> g_families;
// Filled only once g_families is complete: growing that vector may move its strings, and these
// pointers with them.
std::vector<const char*> g_familyNames;  // into g_families, for StyleNameLookup
WINDOW g_probe = NULL_WIN;

// Every installed family, not the first hundred: a cut list would make the
// answer depend on the order fontconfig lists them in.
void AskFamilies() {
    // Set before asking, so an empty answer also counts and is not asked for again.
    g_familiesAsked = true;
    std::vector<char*> slots(STYLE_FONT_FAMILIES_MAX, nullptr);
    long n = xvt_fmap_get_families(nullptr, slots.data(), STYLE_FONT_FAMILIES_MAX);
    g_families.clear();
    for (long i = 0; i < n; ++i) {
        if (slots[size_t(i)]) g_families.emplace_back(slots[size_t(i)]);
        // The kit allocated each name; g_families holds its own copy by now.
        xvt_mem_free(slots[size_t(i)]);
    }
    g_familyNames.clear();
    for (const std::string& f : g_families) g_familyNames.push_back(f.c_str());
}

bool IsSpaceByte(char c) { return c == ' '; }

// Folds ASCII letters only; other bytes must be equal to match.
char Folded(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string Family(FONT_OBJ font) {
    char buf[FAMILY_MAX];
    return xvt_font_get_family(font, buf, sizeof buf);
}

// The mapping must come first, since the mapped family read back is its result.
std::string MappedFamily(FONT_OBJ font, WINDOW win) {
    xvt_font_map(font, win);
    char buf[FAMILY_MAX];
    return xvt_font_get_family_mapped(font, buf, sizeof buf);
}

bool AnyInstalledHolds(const char* pattern) {
    for (const std::string& f : g_families)
        if (StyleNameContains(pattern, f.c_str())) return true;
    return false;
}

// CLASS_NONE takes the default too, so a name the table doesn't know ends as "courier".
const char* Fallback(FontClass fontClass) {
    switch (fontClass) {
    case CLASS_SERIF: return "times";
    case CLASS_SANS: return AnyInstalledHolds("helvetica") ? "helvetica" : "Arial";
    default: return "courier";
    }
}

}  // namespace

// A prefix test: "New York" matches at the start of "newyorker". An empty or all-blank pattern
// matches at once.
bool StyleNameMatchAt(const char* pattern, const char* text) {
    if (!pattern || !text) return false;
    for (;;) {
        while (IsSpaceByte(*pattern)) ++pattern;
        if (!*pattern) return true;
        while (IsSpaceByte(*text)) ++text;
        if (!*text || Folded(*pattern) != Folded(*text)) return false;
        ++pattern;
        ++text;
    }
}

bool StyleNameContains(const char* pattern, const char* text) {
    if (!pattern || !text) return false;
    for (; *text; ++text)
        if (StyleNameMatchAt(pattern, text)) return true;
    return false;
}

// Null and "" differ: null says the pattern has no bearing on the request, "" that it has but
// nothing installed holds it.
const char* StyleNameLookup(const char* pattern, const char* requested, const char* const* installed,
                            size_t count) {
    if (!StyleNameContains(pattern, requested)) return nullptr;
    for (size_t i = 0; installed && i < count; ++i)
        if (StyleNameContains(pattern, installed[i])) return installed[i];
    return "";
}

long StyleJunkWinHandler(WINDOW, EVENT*) { return 0; }

WINDOW StyleFontProbeWindow() {
    if (WINDOW first = ViewHostGet().winFirstWindow()) return first;
    // The kept handle may have died with its window, so it is checked with the kit before reuse.
    if (g_probe && xvt_vobj_is_valid(g_probe)) return g_probe;
    RCT rct{-2, -2, 1, 1};
    auto task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
    g_probe = xvt_win_create(WIN_DOC, &rct, "Junk", 0, task, WSF_UTILITY | WSF_INVISIBLE, 0, StyleJunkWinHandler, 0);
    return g_probe;
}

void StyleMapFont(FONT_OBJ font, uint32_t* style) {
    if (!font) return;
    if (!g_familiesAsked) AskFamilies();
    WINDOW win = StyleFontProbeWindow();
    std::string requested = Family(font);
    std::string chosen = MappedFamily(font, win);
    // Containment is enough: "times" asked and "Times New Roman" drawn is accepted. Leaving here
    // skips the table, so an installed "Chicago" gets no bold bit.
    if (StyleNameContains(requested.c_str(), chosen.c_str())) return;

    const char* const* installed = g_familyNames.data();
    size_t count = g_familyNames.size();
    const KnownFamily* deciding = nullptr;
    std::string candidate;
    // The full requested name is tried before the table. When it is found, deciding stays null, so
    // no style bits are added.
    if (const char* own = StyleNameLookup(requested.c_str(), requested.c_str(), installed, count)) candidate = own;
    if (candidate.empty()) {
        for (const KnownFamily& known : KNOWN_FAMILIES) {
            if (!StyleNameContains(known.name, requested.c_str())) continue;
            deciding = &known;
            // With lookUp false the candidate stays empty, so "Geneva" goes straight to the sans
            // fallback.
            if (known.lookUp)
                if (const char* found = StyleNameLookup(known.name, requested.c_str(), installed, count))
                    candidate = found;
            // The first matching entry ends the search even if nothing installed holds it. So
            // "Lucida Typewriter" is settled as fixed by "lucidatypewriter" and never reaches
            // "lucida", which would make it sans.
            break;
        }
    }
    if (!candidate.empty()) {
        xvt_font_set_family(font, candidate.c_str());
        // The check below must compare with the name now set. For "Helvetica Narrow" with only
        // "Helvetica" installed, the candidate is "Helvetica"; tested against the old name, a good
        // mapping would be thrown away.
        requested = candidate;
        chosen = MappedFamily(font, win);
    }
    // Without a candidate neither name has changed since the first test failed, so the fallback is
    // certain.
    if (!StyleNameContains(requested.c_str(), chosen.c_str())) {
        xvt_font_set_family(font, Fallback(deciding ? deciding->fontClass : CLASS_NONE));
        xvt_font_map(font, win);
    }
    // The bits are added even after a fallback: "Chicago" drawn as "courier" still becomes bold.
    // Bits the caller had set stay.
    if (deciding && style) *style |= deciding->adds;
}

void StyleFontMapReset() {
    g_familiesAsked = false;
    g_families.clear();
    // Cleared together with g_families, whose strings these pointers refer to.
    g_familyNames.clear();
}
