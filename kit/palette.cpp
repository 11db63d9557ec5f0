/*
 * Keeps lists of colours and uses them to reduce what a display of few colours shows. Add puts
 * colours into a palette unless they lie too close to one already there, and xvt_vobj_set_palet
 * copies the list into a window's surface, so later changes to the palette reach the window only
 * when it is set again. At paint time KitSurfacePaint either draws the surface's image directly or
 * goes through KitSurfaceShown, which maps a copy of the pixels to the nearest of ShownColors. The
 * image itself keeps its full colours.
 */
#include "kit/palette.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "kit/attr.h"
#include "kit/surface.h"

// The colours stay in the order they were added. The shared flag marks the default palette, which
// the functions that change or destroy a palette leave alone.
struct KitPalette {
    PALETTE_TYPE type = PALETTE_USER;
    int tolerance = 0;
    std::vector<COLOR> colors;
    bool shared = false;
};

namespace {

// Palettes made by xvt_palet_create and not yet destroyed, those from xvt_vobj_get_palet included.
// The shared default is not counted.
long g_live = 0;

// The sixteen colours every display has.
const COLOR STANDARD_COLORS[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The largest difference in any one channel: 0x102030 and 0x122530 differ by 2, 5 and 0, which
// gives 5.
int Distance(COLOR a, COLOR b) {
    int dr = std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF));
    int dg = std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF));
    int db = std::abs(int(a & 0xFF) - int(b & 0xFF));
    return std::max(dr, std::max(dg, db));
}

bool Add(KitPalette& p, COLOR c) {
    c = KitColorRgb(c);
    if (static_cast<int>(p.colors.size()) >= PALETTE_MAX) return false;
    // Tolerance 0 still refuses exact duplicates. The order of adding matters: with tolerance 10
    // the greys 0, 8, 16 leave 0 and 16, but 8, 0, 16 leave only 8.
    for (COLOR e : p.colors)
        if (Distance(e, c) <= p.tolerance) return false;
    p.colors.push_back(c);
    return true;
}

// The list must not be empty, as the index is used unchecked; ShownColors gives at least 16
// entries. The result is made opaque.
QRgb Nearest(QRgb rgb, const std::vector<COLOR>& colors) {
    int i = KitPaletteNearest(rgb, colors.data(), static_cast<int>(colors.size()));
    return 0xFF000000u | colors[static_cast<size_t>(i)];
}

// The colours a display of few colours can show for a window: greys, or the
// standard colours with the window's palette.
std::vector<COLOR> ShownColors(long display, const std::vector<COLOR>& palette) {
    std::vector<COLOR> out;
    if (display == DISPLAY_GRAY_16 || display == DISPLAY_GRAY_256) {
        int levels = display == DISPLAY_GRAY_16 ? 16 : 256;
        for (int i = 0; i < levels; ++i) {
            // Spreads the levels evenly from black to white: 16 levels step by 17 (0, 17, ...
            // 255), 256 levels by 1.
            unsigned g = static_cast<unsigned>(i * 255 / (levels - 1));
            out.push_back(KitRgb(g, g, g));
        }
        return out;
    }
    out.assign(std::begin(STANDARD_COLORS), std::end(STANDARD_COLORS));
    // The 16 standard colours come first, so at most 240 of the palette's own fit and the rest are
    // dropped.
    if (display == DISPLAY_COLOR_256)
        for (COLOR c : palette)
            if (out.size() < PALETTE_MAX) out.push_back(KitColorRgb(c));
    return out;
}

}  // namespace

PALETTE xvt_palet_create(PALETTE_TYPE type, long) {
    auto* p = new KitPalette;
    p->type = type;
    ++g_live;
    return p;
}

PALETTE xvt_palet_default() {
    static KitPalette shared = [] {
        KitPalette p;
        p.colors.assign(std::begin(STANDARD_COLORS), std::end(STANDARD_COLORS));
        p.shared = true;
        return p;
    }();
    return &shared;
}

void xvt_palet_destroy(PALETTE palette) {
    // The shared palette is a static object and must not reach delete.
    if (!palette || palette->shared) return;
    --g_live;
    delete palette;
}

void xvt_palet_set_tolerance(PALETTE palette, int tolerance) {
    // Only later additions are measured with the new tolerance; colours already present stay.
    if (palette && !palette->shared) palette->tolerance = std::max(0, tolerance);
}

int xvt_palet_get_tolerance(PALETTE palette) { return palette ? palette->tolerance : 0; }

int xvt_palet_add_colors(PALETTE palette, const COLOR* colors, int count) {
    if (!palette || palette->shared || !colors) return 0;
    int added = 0;
    for (int i = 0; i < count; ++i) added += Add(*palette, colors[i]) ? 1 : 0;
    return added;
}

int xvt_palet_set_colors_from_image(PALETTE palette, IMAGE image) {
    if (!palette || palette->shared || !image) return 0;
    short w = 0, h = 0;
    xvt_image_get_dimensions(image, &w, &h);
    int added = 0;
    if (xvt_image_get_format(image) == IMAGE_MAPPED) {
        int n = xvt_image_get_ncolors(image);
        // A mapped image gives its colour table without a look at the pixels; a count of 0 or less
        // is read as 256 entries.
        for (int i = 0; i < (n > 0 ? n : 256); ++i)
            added += Add(*palette, xvt_image_get_clut(image, static_cast<short>(i))) ? 1 : 0;
        return added;
    }
    // Pixels go row by row from the top, so the first colours met win, and the scan ends once the
    // palette is full.
    for (short y = 0; y < h && palette->colors.size() < PALETTE_MAX; ++y)
        for (short x = 0; x < w && palette->colors.size() < PALETTE_MAX; ++x)
            added += Add(*palette, xvt_image_get_pixel(image, PNT{y, x})) ? 1 : 0;
    return added;
}

int xvt_palet_get_ncolors(PALETTE palette) { return palette ? static_cast<int>(palette->colors.size()) : 0; }

int xvt_palet_get_colors(PALETTE palette, COLOR* colors, int max) {
    if (!palette || !colors) return 0;
    int n = std::min(max, static_cast<int>(palette->colors.size()));
    for (int i = 0; i < n; ++i) colors[i] = palette->colors[static_cast<size_t>(i)];
    return n;
}

void xvt_vobj_set_palet(WINDOW win, PALETTE palette) {
    KitSurface* s = KitSurfaceOf(win);
    if (!s) return;
    s->palette = palette ? palette->colors : std::vector<COLOR>();
    s->palette_tolerance = palette ? palette->tolerance : 0;
    // The whole surface is reported, because a new palette can change how any pixel is shown.
    s->Touched(s->image.rect());
}

PALETTE xvt_vobj_get_palet(WINDOW win) {
    // A window without a surface still yields a new, empty palette, so the caller has one to
    // destroy in either case.
    PALETTE p = xvt_palet_create(PALETTE_USER, 0);
    if (KitSurface* s = KitSurfaceOf(win)) {
        p->colors = s->palette;
        p->tolerance = s->palette_tolerance;
    }
    return p;
}

long KitPaletteLiveCount() { return g_live; }

int KitPaletteNearest(COLOR rgb, const COLOR* colors, int count) {
    int best = 0;
    // -1 means that no colour has been measured yet, so the first one is taken whatever its
    // distance.
    long best_d = -1;
    for (int i = 0; i < count; ++i) {
        long dr = long((colors[i] >> 16) & 0xFF) - long((rgb >> 16) & 0xFF);
        long dg = long((colors[i] >> 8) & 0xFF) - long((rgb >> 8) & 0xFF);
        long db = long(colors[i] & 0xFF) - long(rgb & 0xFF);
        long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) best = i, best_d = d;
    }
    return best;
}

namespace {

// Relies on the display types with few colours having consecutive values.
bool DisplayQuantises(long display) { return display >= DISPLAY_GRAY_16 && display <= DISPLAY_COLOR_256; }

}  // namespace

void KitSurfacePaint(QPainter& painter, const KitSurface& s, const QRect& rect) {
    // In true colour the screen shows the image itself: it is drawn from
    // where it lies, with no copy of the part made at every paint.
    if (!DisplayQuantises(xvt_vobj_get_attr(NULL_WIN, ATTR_DISPLAY_TYPE)))
        painter.drawImage(rect.topLeft(), s.image, rect);
    else
        painter.drawImage(rect.topLeft(), KitSurfaceShown(s, rect));
}

QImage KitSurfaceShown(const KitSurface& s, const QRect& rect) {
    QImage part = s.image.copy(rect);
    long display = xvt_vobj_get_attr(NULL_WIN, ATTR_DISPLAY_TYPE);
    if (!DisplayQuantises(display)) return part;
    std::vector<COLOR> colors = ShownColors(display, s.palette);
    bool grey = display == DISPLAY_GRAY_16 || display == DISPLAY_GRAY_256;
    for (int y = 0; y < part.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            QRgb px = line[x];
            // Brightness is taken first, so that colours of different brightness stay apart. Pure
            // green has grey 127 and shows as 119 of 16 levels; matched directly it would land on
            // 85, as pure blue would.
            if (grey) {
                int g = qGray(px);
                px = qRgb(g, g, g);
            }
            line[x] = Nearest(px, colors);
        }
    }
    return part;
}
