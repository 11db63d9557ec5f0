/*
 * Supplies the small pictures that stand for pages in the graph. Each is drawn on a canvas of grey
 * values from a family, a variant and a mark, then converted to an image in greys or two colours.
 * The finished set is kept in one static record, built at first need and again when MonoDisplay
 * changes, so each look-up calls Ensure first. A look-up by type tries the user's images before
 * the built-in rows. The images handed out stay owned here and die when their set is freed or
 * replaced.
 */
#include "sitebox/nodeicons.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/image.h"
#include "lib/gif.h"
#include "lib/mime.h"
#include "lib/strings.h"
#include "lib/xlocal/filespec.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// The packing below relies on this being a multiple of 8: Grey puts two pixels in a byte, Mono
// eight.
constexpr int SIDE = 32;

// Tried from the top, the first prefix with an image winning, so the general "ghost" must stand
// below "ghost/image": "ghost/image/gif" stops at row 4, while a ghost of a type not listed gets
// as far as row 24. Build fills its rows by these positions, so a row moved here must move there
// too.
const char* const PATTERNS[GRAPH_ICON_ROWS] = {
    "text/html",
    "ghost/text/html",
    "external/text/html",
    "image",
    "ghost/image",
    "external/image",
    "application/x-pelistyle",
    "ghost/application/x-pelistyle",
    "external/application/x-pelistyle",
    "audio",
    "ghost/audio",
    "external/audio",
    "video",
    "ghost/video",
    "external/video",
    "application/x-pelimap",
    "ghost/application/x-pelimap",
    "external/application/x-pelimap",
    "application/x-pelidir",
    "ghost/application/x-pelidir",
    "external/application/x-pelidir",
    "application/x-pelidoc",
    "ghost/application/x-pelidoc",
    "external/application/x-pelidoc",
    "ghost",
    "external",
    "",
};

// The artwork's families, one for every three rows but the last three.
enum Family { HTML, PICTURE, STYLE, AUDIO, VIDEO, MAP, GENERIC };
// In the order of the three rows of a family, which is also the order of the kinds
// GraphIconForType takes: 1 for a ghost, 2 for an external page.
enum Variant { MEMBER, GHOST, EXTERNAL };
// Member HTML marks.
enum Mark { PLAIN, MODIFIED, NEW };

// A 32 x 32 picture of 16 greys as ImageFrom4Bit reads them: 0 black, 7 mid
// grey, 11 the frame's light grey (the ground), 13 a lighter grey, 15 white.
class Canvas {
public:
    Canvas() {
        for (auto& row : g_)
            for (auto& v : row) v = 11;
    }
    // Points off the canvas are dropped, so the shapes need no bounds checks of their own.
    void Set(int x, int y, int v) {
        if (x >= 0 && y >= 0 && x < SIDE && y < SIDE) g_[y][x] = uint8_t(v);
    }
    int Get(int x, int y) const { return g_[y][x]; }
    // Both edges belong to the area: Fill(9, 11, 14, 11, v) sets six pixels of one row.
    void Fill(int l, int t, int r, int b, int v) {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) Set(x, y, v);
    }
    // An outline; dashed leaves every other pixel out.
    void Frame(int l, int t, int r, int b, int v, bool dashed) {
        // The dashes go by the canvas coordinate, not by the distance from the corner, so opposite
        // sides are dashed in step.
        for (int x = l; x <= r; ++x)
            if (!dashed || (x & 1) == 0) Set(x, t, v), Set(x, b, v);
        for (int y = t; y <= b; ++y)
            if (!dashed || (y & 1) == 0) Set(l, y, v), Set(r, y, v);
    }
    // Bresenham's line for any direction, both ends included. From (1, 22) to (7, 16) dx is 6 and
    // dy is -6, the error starts at 0 and each turn steps both ways, a plain diagonal.
    void Line(int x0, int y0, int x1, int y1, int v) {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int err = dx + dy;;) {
            Set(x0, y0, v);
            if (x0 == x1 && y0 == y1) return;
            // Taken once for both tests, because the first of them already changes the error.
            int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    void Disc(int cx, int cy, int r, int v) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) Set(cx + x, cy + y, v);
    }
    void Ring(int cx, int cy, int r, int v) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                // The band lies between the squares of r - 1 and r: for r = 3 the pixels with a
                // squared distance of 5 to 9.
                int d = x * x + y * y;
                if (d <= r * r && d > (r - 1) * (r - 1)) Set(cx + x, cy + y, v);
            }
    }
    IMAGE Grey() const {
        // Sixteen bytes a row, the left pixel of each pair in the high half; a value above 15
        // would spill into its neighbour.
        uint8_t pixels[SIDE * SIDE / 2] = {};
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; x += 2) pixels[y * SIDE / 2 + x / 2] = uint8_t(g_[y][x] << 4 | g_[y][x + 1]);
        return ImageFrom4Bit(pixels, SIDE, SIDE);
    }
    // Two colours: the darker greys in the text colour, the light ground
    // and fills in the background.
    IMAGE Mono() const {
        // The lowest bit is the leftmost pixel: x = 10, y = 1 sets bit 2 of byte 5. Values up to 9
        // count as ink, so a ghost's greys 7 and 9 still show while its fill of 13 does not.
        uint8_t bits[SIDE * SIDE / 8] = {};
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x)
                if (g_[y][x] <= 9) bits[y * SIDE / 8 + x / 8] |= uint8_t(1 << (x % 8));
        return ImageFromBitmap(bits, SIDE, SIDE);
    }

private:
    uint8_t g_[SIDE][SIDE];
};

// A sheet with a folded corner; a ghost's is a dashed outline on a light fill.
void Sheet(Canvas& c, Variant v) {
    const int left = 6, right = 25, top = 2, bottom = 29, fold = 6;
    int ink = v == GHOST ? 7 : 0, paper = v == GHOST ? 13 : 15;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            // Leaves the cut corner as ground. At x = 22, three past the fold's start at 19, the
            // rows above y = 5 are skipped and the slanted edge lies at y = 5.
            if (x > right - fold && y < top + (x - (right - fold))) continue;
            bool edge = x == left || x == right || y == top || y == bottom ||
                        (x > right - fold && y == top + (x - (right - fold)));
            bool dash = v == GHOST && ((x + y) & 1);
            c.Set(x, y, edge ? (dash ? paper : ink) : paper);
        }
    for (int i = 0; i <= fold; ++i) c.Set(right - fold, top + i, ink), c.Set(right - fold + i, top + fold, ink);
}

void Marks(Canvas& c, Family f, Variant v) {
    // A ghost's softer grey is 9, the lightest that Mono still draws.
    int ink = v == GHOST ? 7 : 0, soft = v == GHOST ? 9 : 7;
    switch (f) {
    case HTML:
        Sheet(c, v);
        for (int y = 11; y <= 25; y += 4) c.Fill(9, y, 22, y, soft);
        // Goes over the start of the first text line, so it has to follow the loop.
        c.Fill(9, 11, 14, 11, ink);
        break;
    case STYLE:
        Sheet(c, v);
        // Three swatches of a sheet's styles.
        c.Fill(9, 10, 22, 13, 3);
        c.Fill(9, 16, 22, 19, soft);
        c.Fill(9, 22, 22, 25, v == GHOST ? 11 : 10);
        // The swatches reach right to the edges of this frame, so it is drawn after them.
        c.Frame(9, 10, 22, 25, ink, v == GHOST);
        break;
    case MAP:
        Sheet(c, v);
        // A picture cut into regions.
        c.Frame(9, 10, 22, 25, ink, v == GHOST);
        c.Line(9, 18, 22, 18, soft);
        c.Line(15, 10, 15, 25, soft);
        c.Ring(19, 22, 3, ink);
        break;
    case GENERIC:
        Sheet(c, v);
        c.Fill(10, 14, 21, 14, soft);
        c.Fill(10, 18, 21, 18, soft);
        break;
    case PICTURE: {
        int paper = v == GHOST ? 13 : 15;
        c.Fill(3, 6, 28, 25, paper);
        c.Frame(3, 6, 28, 25, ink, v == GHOST);
        c.Disc(21, 11, 3, soft);
        // Fans of lines from the base, x 6 to 15 and 24 to 15, towards the peak fill both slopes;
        // the outline goes on top.
        for (int i = 0; i <= 9; ++i) c.Line(6 + i, 23, 15, 13 + i / 2, soft), c.Line(24 - i, 23, 15, 13 + i / 2, soft);
        c.Line(6, 23, 15, 13, ink);
        c.Line(15, 13, 24, 23, ink);
        break;
    }
    case AUDIO:
        // A note.
        c.Disc(11, 23, 4, ink);
        c.Fill(14, 5, 15, 23, ink);
        c.Line(15, 5, 23, 10, ink);
        // The same stroke one row lower makes the flag two pixels thick.
        c.Line(15, 6, 23, 11, ink);
        if (v == GHOST) c.Disc(11, 23, 2, 13);
        break;
    case VIDEO: {
        int paper = v == GHOST ? 13 : 7;
        c.Fill(4, 7, 27, 24, paper);
        c.Frame(4, 7, 27, 24, ink, v == GHOST);
        for (int x = 6; x <= 24; x += 4) c.Fill(x, 9, x + 1, 10, 15), c.Fill(x, 21, x + 1, 22, 15);
        c.Fill(8, 13, 23, 18, v == GHOST ? 11 : 15);
        break;
    }
    }
    // Drawn last, over the picture of any family. The white disc clears its ground first, and with
    // centre 25 and radius 6 it just reaches pixel 31.
    if (v == EXTERNAL) {
        // A globe in the lower right: the page lies elsewhere.
        c.Disc(25, 25, 6, 15);
        c.Ring(25, 25, 6, 0);
        c.Line(19, 25, 31, 25, 7);
        c.Line(25, 19, 25, 31, 7);
        c.Ring(25, 25, 3, 7);
    }
}

// A house in the lower left: the home page.
void House(Canvas& c) {
    // Rows narrowing by one pixel at each end, from x 1 to 13 at y = 22 up to the single point (7,
    // 16); the lowest is black and serves as the eaves.
    for (int i = 0; i <= 6; ++i) c.Line(1 + i, 22 - i, 13 - i, 22 - i, i == 0 ? 0 : 4);
    c.Line(1, 22, 7, 16, 0);
    c.Line(7, 16, 13, 22, 0);
    c.Fill(3, 23, 11, 30, 15);
    c.Frame(3, 22, 11, 30, 0, false);
    c.Fill(6, 26, 8, 30, 0);
}

// A plain mark draws nothing, a modified one a slanting stroke two pixels wide, and a new one a
// star of eight arms around (12, 8).
void Stamp(Canvas& c, Mark mark) {
    if (mark == MODIFIED)
        for (int i = 0; i < 16; ++i) c.Set(8 + i, 26 - i, 0), c.Set(9 + i, 26 - i, 0);
    if (mark == NEW)
        for (int i = -4; i <= 4; ++i)
            c.Set(12 + i, 8, 0), c.Set(12, 8 + i, 0), c.Set(12 + i, 8 + i, 0), c.Set(12 + i, 8 - i, 0);
}

struct Icons {
    bool built = false;
    // The value of MonoDisplay this set was built for; Ensure compares it with the present one.
    int mono = 0;
    IMAGE rows[GRAPH_ICON_ROWS] = {};
    // These images are also in owned, so they are not destroyed by these names.
    IMAGE modified = nullptr, fresh = nullptr, home = nullptr, homeModified = nullptr, homeNew = nullptr;
    // Not in owned: GraphFreeIcons destroys these two by name.
    IMAGE sitebox = nullptr, siteboxModified = nullptr;
    // Images made for the rows, destroyed at the end (rows 18 to 21 share
    // the Sitebox picture; two-colour ghost and external rows share theirs).
    std::vector<IMAGE> owned;
};
Icons g_icons;

IMAGE Keep(IMAGE image) {
    if (image) g_icons.owned.push_back(image);
    return image;
}

IMAGE Art(Family f, Variant v, bool mono) {
    Canvas c;
    Marks(c, f, v);
    return Keep(mono ? c.Mono() : c.Grey());
}

IMAGE HtmlArt(Mark mark, bool home, bool mono) {
    Canvas c;
    Marks(c, HTML, MEMBER);
    Stamp(c, mark);
    // After the stamp, so that the house covers the lower end of a modified page's stroke.
    if (home) House(c);
    return Keep(mono ? c.Mono() : c.Grey());
}

// Adds to whatever owned holds, so the old set must be freed first, as Ensure does.
void Build() {
    bool mono = MonoDisplay != 0;
    Icons& icons = g_icons;
    icons.mono = MonoDisplay;
    const Family families[] = {HTML, PICTURE, STYLE, AUDIO, VIDEO, MAP};
    // The list follows the order of PATTERNS: STYLE at f = 2 fills row 6 for members, 7 for ghosts
    // and 8 for external pages.
    for (int f = 0; f < 6; ++f) {
        int row = f * 3;
        // Members in their 16 greys on any display.
        icons.rows[row] = f == 0 ? HtmlArt(PLAIN, false, false) : Art(families[f], MEMBER, false);
        if (mono) {
            // One two-colour picture for the ghost and the external page.
            icons.rows[row + 1] = icons.rows[row + 2] = Art(families[f], GHOST, true);
        } else {
            icons.rows[row + 1] = Art(families[f], GHOST, false);
            icons.rows[row + 2] = Art(families[f], EXTERNAL, false);
        }
    }
    icons.sitebox = xvt_res_get_image(1200);
    icons.siteboxModified = xvt_res_get_image(1210);
    for (int row = 18; row <= 21; ++row) icons.rows[row] = icons.sitebox;
    // Left without an image on purpose: the look-up passes over them, and a ghost or external
    // manifest gets the general row 24 or 25.
    icons.rows[22] = icons.rows[23] = nullptr;
    if (mono) {
        icons.rows[24] = icons.rows[25] = Art(GENERIC, GHOST, true);
    } else {
        icons.rows[24] = Art(GENERIC, GHOST, false);
        icons.rows[25] = Art(GENERIC, EXTERNAL, false);
    }
    icons.rows[26] = Art(GENERIC, MEMBER, false);
    // These two stay in greys on any display, like the plain member rows, while the home pictures
    // below follow the display.
    icons.modified = HtmlArt(MODIFIED, false, false);
    icons.fresh = HtmlArt(NEW, false, false);
    icons.home = HtmlArt(PLAIN, true, mono);
    icons.homeModified = HtmlArt(MODIFIED, true, mono);
    icons.homeNew = HtmlArt(NEW, true, mono);
    icons.built = true;
}

void Ensure() {
    if (g_icons.built && g_icons.mono == MonoDisplay) return;
    // Every built-in image handed out before a change of display is dead after this, so callers
    // should ask again rather than keep one.
    GraphFreeIcons();
    Build();
}

// The user's rows and the image read for each.
PrefPair g_noUserIcons[1] = {};
PrefPairTable g_userIcons(g_noUserIcons);
// One entry for each user row at the same index, null where the file could not be read.
std::vector<IMAGE> g_userImages;

IMAGE ReadUserImage(const char* file) {
    // A file that is not there is passed over quietly.
    if (!file || !*file || access(file, R_OK) != 0) return nullptr;
    // The decoder is chosen by the file's name, not its content; a type other than GIF or JPEG
    // goes to the toolkit's own reader.
    const char* type = MimeTypeOfName(file);
    if (StrIPrefix("image/gif", type)) return GifLoadFile(file);
    if (StrIPrefix("image/jpeg", type)) return ImageReadJpeg(file);
    FILE_SPEC spec{};
    return NameToFileSpec(file, &spec) ? xvt_image_read(&spec) : nullptr;
}

void FreeUserImages() {
    for (IMAGE image : g_userImages)
        if (image) xvt_image_destroy(image);
    g_userImages.clear();
}

}  // namespace

const char* GraphIconPattern(int row) { return row >= 0 && row < GRAPH_ICON_ROWS ? PATTERNS[row] : nullptr; }

IMAGE GraphIconOfRow(int row) {
    Ensure();
    return row >= 0 && row < GRAPH_ICON_ROWS ? g_icons.rows[row] : nullptr;
}

void GraphLoadIcons() { Ensure(); }

void GraphFreeIcons() {
    Icons& icons = g_icons;
    // Goes by owned, not by the rows, because several rows may share one image, which must be
    // destroyed once.
    for (IMAGE image : icons.owned) xvt_image_destroy(image);
    if (icons.sitebox) xvt_image_destroy(icons.sitebox);
    if (icons.siteboxModified) xvt_image_destroy(icons.siteboxModified);
    // Back to the unbuilt state, so a second call finds nothing to destroy and the next look-up
    // builds the set again. The user's images are not touched.
    icons = Icons();
}

IMAGE GraphIconForType(const char* mimeType, int kind, int state) {
    Ensure();
    std::string key = kind == 1 ? "ghost/" : kind == 2 ? "external/" : "";
    key += mimeType ? mimeType : "";
    const PrefPair* user = g_userIcons.rows();
    // Bounded by the images as well as by the rows. A row whose image was not read is passed over,
    // so a later row or a built-in one can still serve.
    for (size_t i = 0; user[i].first && i < g_userImages.size(); ++i)
        if (g_userImages[i] && StrIPrefix(user[i].first, key.c_str())) return g_userImages[i];
    for (int row = 0; row < GRAPH_ICON_ROWS; ++row) {
        // A row without an image is passed over, as an unread user row is.
        if (!g_icons.rows[row] || !StrIPrefix(PATTERNS[row], key.c_str())) continue;
        // Only a member HTML page shows its state: 4 stands for the home page, to which 1 for
        // modified or 2 for new is added, so 5 is a modified home page. Other values give the
        // plain picture.
        if (row != 0) return g_icons.rows[row];
        switch (state) {
        case 1: return g_icons.modified;
        case 2: return g_icons.fresh;
        case 4: return g_icons.home;
        case 5: return g_icons.homeModified;
        case 6: return g_icons.homeNew;
        default: return g_icons.rows[0];
        }
    }
    return nullptr;
}

// For a document on its own: 0 is plain, 1 modified, and any other state gives the new page's
// picture; the home pictures are not used.
IMAGE GraphDocStateIcon(int state) {
    Ensure();
    return state == 0 ? g_icons.rows[0] : state == 1 ? g_icons.modified : g_icons.fresh;
}

const PrefPair* GraphGetUserIcons() { return g_userIcons.rows(); }

void GraphSetUserIcons(PrefPair* rows) {
    // The images belong to the old rows by index, so they go before the rows are replaced.
    FreeUserImages();
    g_userIcons.install(rows);
    // With no rows the image list stays empty, which alone ends the user part of a look-up.
    if (!rows) return;
    // A failed read is pushed as null too, to keep the indexes in step. The files are read here
    // once, so a later change to one shows only after the rows are set again.
    for (const PrefPair* row = g_userIcons.rows(); row->first; ++row) g_userImages.push_back(ReadUserImage(row->second));
}
