/*
 * Holds font descriptions (family, size, style) in font objects and in window surfaces and copies
 * them by value between the two, so a change to one does not reach the other. Setting a value does
 * no font lookup; the real typeface is found when metrics or the mapped family are asked for. A
 * font object also carries the resolution it is measured at, so xvt_font_map has to come before
 * xvt_font_get_metrics when a window's resolution matters.
 */
#include "kit/font.h"

#include <cstring>

#include "kit/attr.h"
#include "kit/mem.h"
#include "kit/surface.h"
#include "kit/text.h"
#include "kit/typeface.h"

struct KitFont {
    KitFontSpec spec;
    int ppi = 96;  // of the window it was mapped to
};

namespace {

// Null targets are skipped, so a caller may ask for just one of the metrics.
void SetOut(int* out, int value) {
    if (out) *out = value;
}

void MetricsOut(const KitFontMetrics& m, int* leading, int* ascent, int* descent) {
    SetOut(leading, m.leading);
    SetOut(ascent, m.ascent);
    SetOut(descent, m.descent);
}

}  // namespace

FONT_OBJ xvt_font_create() { return new KitFont; }

void xvt_font_destroy(FONT_OBJ font) { delete font; }

void xvt_font_copy(FONT_OBJ dst, FONT_OBJ src, long mask) {
    if (!dst || !src || dst == src) return;
    if (mask & FONT_PART_FAMILY) dst->spec.family = src->spec.family;
    if (mask & FONT_PART_SIZE) dst->spec.size = src->spec.size;
    if (mask & FONT_PART_STYLE) dst->spec.style = src->spec.style;
    // Only -1 also copies the resolution: a mask naming all three parts, 7, leaves dst at the
    // resolution it had.
    if (mask == -1) dst->ppi = src->ppi;
}

void xvt_font_set_family(FONT_OBJ font, const char* family) {
    if (font) font->spec.family = family ? family : "";
}

char* xvt_font_get_family(FONT_OBJ font, char* buf, long size) {
    return KitTextCopyOut(font ? font->spec.family : std::string(), buf, size);
}

void xvt_font_set_size(FONT_OBJ font, long points) {
    if (font) font->spec.size = points;
}

long xvt_font_get_size(FONT_OBJ font) { return font ? font->spec.size : 0; }

void xvt_font_set_style(FONT_OBJ font, unsigned long style) {
    if (font) font->spec.style = style;
}

unsigned long xvt_font_get_style(FONT_OBJ font) { return font ? font->spec.style : 0; }

void xvt_font_map(FONT_OBJ font, WINDOW win) {
    if (!font) return;
    KitSurface* s = KitSurfaceOf(win);
    // Takes the resolution once; the font does not follow the window afterwards. A window without
    // a surface gives the screen's.
    font->ppi = s ? s->ppi_y : static_cast<int>(xvt_vobj_get_attr(NULL_WIN, ATTR_PPI_Y));
}

char* xvt_font_get_family_mapped(FONT_OBJ font, char* buf, long size) {
    return KitTextCopyOut(font ? KitTypefaceMappedFamily(font->spec) : std::string(), buf, size);
}

void xvt_font_get_metrics(FONT_OBJ font, int* leading, int* ascent, int* descent) {
    if (!font) return MetricsOut(KitFontMetrics{0, 0, 0}, leading, ascent, descent);
    MetricsOut(KitTypefaceRealise(font->spec, font->ppi).metrics, leading, ascent, descent);
}

long xvt_fmap_get_families(PRINT_RCD*, char** families, long max) {
    if (!families || max <= 0) return 0;
    long n = 0;
    for (const std::string& f : KitTypefaceFamilies()) {
        if (n >= max) break;
        char* copy = static_cast<char*>(xvt_mem_alloc(f.size() + 1));
        // A failed allocation ends the list early: the n entries before it are valid and belong to
        // the caller, and the slots after them stay untouched.
        if (!copy) break;
        std::memcpy(copy, f.c_str(), f.size() + 1);
        families[n++] = copy;
    }
    return n;
}

KitFontSpec KitFontSpecOf(FONT_OBJ font) { return font ? font->spec : KitFontSpec(); }

FONT_OBJ KitFontMake(const KitFontSpec& spec, int ppi) {
    FONT_OBJ font = xvt_font_create();
    font->spec = spec;
    font->ppi = ppi;
    return font;
}

void xvt_dwin_set_font(WINDOW win, FONT_OBJ font) {
    // Only the description is copied; the font object's own resolution is ignored, as the window
    // measures at its own.
    if (KitSurface* s = KitSurfaceOf(win); s && font) s->SetFont(font->spec);
}

FONT_OBJ xvt_dwin_get_font(WINDOW win) {
    FONT_OBJ font = xvt_font_create();
    if (KitSurface* s = KitSurfaceOf(win)) {
        font->spec = s->Font();
        font->ppi = s->ppi_y;
    }
    return font;
}

// A change only forgets the window's face: the view changes the font at
// every tag, and the face is found again when text is next measured or drawn.
template <typename Change>
void ChangeFont(WINDOW win, Change change) {
    KitSurface* s = KitSurfaceOf(win);
    if (!s) return;
    // Works on a copy and sets the whole font again, so the parts that the change leaves alone
    // keep their values.
    KitFontSpec font = s->Font();
    change(font);
    s->SetFont(font);
}

void xvt_dwin_set_font_family(WINDOW win, const char* family) {
    ChangeFont(win, [&](KitFontSpec& f) { f.family = family ? family : ""; });
}

void xvt_dwin_set_font_size(WINDOW win, long points) {
    ChangeFont(win, [&](KitFontSpec& f) { f.size = points; });
}

void xvt_dwin_set_font_style(WINDOW win, unsigned long style) {
    ChangeFont(win, [&](KitFontSpec& f) { f.style = style; });
}

void xvt_dwin_get_font_metrics(WINDOW win, int* leading, int* ascent, int* descent) {
    KitSurface* s = KitSurfaceOf(win);
    if (!s) return MetricsOut(KitFontMetrics{0, 0, 0}, leading, ascent, descent);
    MetricsOut(s->Face().metrics, leading, ascent, descent);
}
