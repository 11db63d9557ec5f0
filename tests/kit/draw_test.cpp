/*
 * Checks the kit's drawing and font calls, mostly by drawing on a small canvas and reading pixels
 * back. A typical test starts a kittest::App, gets a window 120 wide and 100 high from Canvas,
 * chooses pen, brush and mode with SetTools, draws, and compares single pixels, a Row string or a
 * whole grabbed image. Tools and clip belong to the window and stay in force until changed, so the
 * order of calls matters. Rectangles are written top, left, bottom, right and points row first,
 * while pixel takes x before y.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/kit/canvas.h"
#include "tests/support/rects.h"

namespace {

using kitcanvas::Canvas;
using kitcanvas::SetTools;
using kitrects::Corners;

constexpr COLOR kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

// Stripes of many colours, so that every pixel under a figure differs from
// its neighbours.
void Stripes(WINDOW win) {
    SetTools(win, CPEN{1, PAT_HOLLOW, P_SOLID, 0}, CBRUSH{PAT_SOLID, 0});
    for (short x = 0; x < 120; ++x) {
        // With x at most 119, the first two parts stay within a byte unmasked (238 at most, 136 at
        // least); x * 37 does not, so column 7 gets 259 & 0xFF = 3.
        CBRUSH b{PAT_SOLID, KitRgb(x * 2, 255 - x, (x * 37) & 0xFF)};
        xvt_dwin_set_cbrush(win, &b);
        RCT r{0, x, 100, static_cast<short>(x + 1)};
        xvt_dwin_draw_rect(win, &r);
    }
}

// Turns the pixels of line y, from x = from to x = to - 1, into text, so that a failed comparison
// prints as a picture. Whatever is not exactly white becomes '#', so colours need a separate
// check.
std::string Row(WINDOW win, int y, int from, int to) {
    std::string out;
    for (int x = from; x < to; ++x) out += kittest::pixel(win, x, y) == kWhite ? '.' : '#';
    return out;
}

}  // namespace

// Runs each figure through two checks, because the first alone is too weak: a figure that misses
// some of its pixels still cancels itself when drawn twice over the stripes. The second compares
// it with the same figure drawn in copy mode.
TEST(KitDrawing, ExclusiveOrDrawnTwiceRestoresEveryPixel) {
    const PNT closed[] = {{10, 10}, {10, 90}, {60, 90}, {60, 10}, {10, 10}};
    const PNT crossing[] = {{5, 5}, {80, 100}, {80, 5}, {5, 100}, {40, 2}, {40, 110}, {2, 50}, {95, 50}, {5, 5}};
    const PNT bar[] = {{30, 6}, {30, 114}};
    struct Case {
        const char* name;
        PAT_STYLE pen;
        PEN_STYLE style;
        PAT_STYLE brush;
        COLOR color;
        std::function<void(WINDOW)> draw;
    };
    auto rect = [](WINDOW w) {
        RCT r{12, 15, 70, 95};
        xvt_dwin_draw_rect(w, &r);
    };
    auto thin = [](WINDOW w) {
        // Its top and bottom edges fall on the same row, y = 40, so an outline drawn edge by edge
        // would cancel itself under exclusive-or.
        RCT r{40, 3, 41, 117};  // a one-pixel-high rectangle: a line
        xvt_dwin_draw_rect(w, &r);
    };
    // The returned function holds the array's address, not a copy, so the point arrays must
    // outlive it; they are locals of the same test.
    auto poly = [](const PNT* pts, int n) { return [pts, n](WINDOW w) { xvt_dwin_draw_polyline(w, pts, n); }; };
    const Case cases[] = {
        {"black fill", PAT_HOLLOW, P_SOLID, PAT_SOLID, kBlack, rect},
        {"coloured fill", PAT_HOLLOW, P_SOLID, PAT_SOLID, 0x3366CC, rect},
        {"black outline", PAT_SOLID, P_SOLID, PAT_HOLLOW, kBlack, rect},
        {"coloured dashed outline", PAT_SOLID, P_DASH, PAT_HOLLOW, 0xCC3300, rect},
        {"thin rectangle", PAT_SOLID, P_SOLID, PAT_HOLLOW, kBlack, thin},
        {"closed dashed polyline", PAT_SOLID, P_DASH, PAT_HOLLOW, kBlack, poly(closed, 5)},
        {"crossing polyline", PAT_SOLID, P_SOLID, PAT_HOLLOW, 0x00AA55, poly(crossing, 9)},
        {"dotted bar", PAT_SOLID, P_DOT, PAT_HOLLOW, 0x808080, poly(bar, 2)},
    };
    kittest::App app;
    WINDOW win = Canvas(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stripes(win);
        QImage before = kittest::grab(win);
        const CPEN pen{1, c.pen, c.style, c.color};
        const CBRUSH brush{c.brush, c.color};
        SetTools(win, pen, brush, M_XOR);
        c.draw(win);
        // Without this check a call that draws nothing would pass the restore test below.
        EXPECT_NE(kittest::grab(win), before);
        c.draw(win);
        EXPECT_EQ(kittest::grab(win), before);
        // On white, exclusive-or in a colour draws that colour: a pixel touched
        // twice (a joint, a corner, a closing point) would stay white.
        xvt_dwin_clear(win, kWhite);
        // This copy-mode image is the model for the one below. Plain XOR turns white into a colour
        // c only with the mask 0xFFFFFF ^ c, so 0x3366CC needs 0xCC9933.
        SetTools(win, pen, brush);
        c.draw(win);
        QImage copied = kittest::grab(win);
        xvt_dwin_clear(win, kWhite);
        SetTools(win, pen, brush, M_XOR);
        c.draw(win);
        EXPECT_EQ(kittest::grab(win), copied);
    }
}

TEST(KitDrawing, BlackCaretInvertsWhiteAndBlack) {
    kittest::App app;
    WINDOW win = Canvas(app);
    SetTools(win, CPEN{1, PAT_HOLLOW, P_SOLID, 0}, CBRUSH{PAT_SOLID, COLOR_BLACK}, M_XOR);
    RCT caret{10, 20, 26, 21};
    xvt_dwin_draw_rect(win, &caret);
    EXPECT_EQ(kittest::pixel(win, 20, 10), kBlack);
    EXPECT_EQ(kittest::pixel(win, 20, 25), kBlack);
    EXPECT_EQ(kittest::pixel(win, 21, 10), kWhite);
    EXPECT_EQ(kittest::pixel(win, 20, 26), kWhite);
    // Covers x = 15 to 29 and y = 5 to 29, caret included: (20, 10) is inverted a second time and
    // (16, 10) for the first time.
    RCT wide{5, 15, 30, 30};
    xvt_dwin_draw_rect(win, &wide);  // black becomes white, white black
    EXPECT_EQ(kittest::pixel(win, 20, 10), kWhite);
    EXPECT_EQ(kittest::pixel(win, 16, 10), kBlack);
}

TEST(KitDrawing, ClipLimitsEveryCallAndCanBePutBack) {
    kittest::App app;
    WINDOW win = Canvas(app);
    RCT clip{10, 10, 20, 30};
    xvt_dwin_set_clip(win, &clip);
    RCT got;
    EXPECT_TRUE(xvt_dwin_get_clip(win, &got));
    EXPECT_EQ(Corners(got), (std::vector<int>{10, 10, 20, 30}));
    // Clearing obeys the clip too: the area inside turns red and the rest stays white.
    xvt_dwin_clear(win, kRed);
    SetTools(win, CPEN{1, PAT_SOLID, P_SOLID, kBlue}, CBRUSH{PAT_HOLLOW, 0});
    PNT line[] = {{15, 0}, {15, 119}};
    xvt_dwin_draw_polyline(win, line, 2);
    EXPECT_EQ(kittest::pixel(win, 10, 10), kRed);
    EXPECT_EQ(kittest::pixel(win, 29, 19), kRed);
    EXPECT_EQ(kittest::pixel(win, 30, 19), kWhite);
    EXPECT_EQ(kittest::pixel(win, 9, 10), kWhite);
    EXPECT_EQ(Row(win, 15, 8, 32), "..####################..");
    EXPECT_EQ(kittest::pixel(win, 20, 15), kBlue);
    xvt_dwin_set_clip(win, nullptr);
    // With no clip the call answers FALSE but still fills got, with the whole client area, 100
    // high and 120 wide.
    EXPECT_FALSE(xvt_dwin_get_clip(win, &got));
    EXPECT_EQ((std::vector<int>{got.bottom, got.right}), (std::vector<int>{100, 120}));
    xvt_dwin_draw_polyline(win, line, 2);
    EXPECT_EQ(kittest::pixel(win, 0, 15), kBlue);
    EXPECT_EQ(kittest::pixel(win, 119, 15), kBlue);
}

TEST(KitDrawing, PenStylesAndBrushes) {
    kittest::App app;
    WINDOW win = Canvas(app);
    struct Case {
        PEN_STYLE style;
        const char* row;
    };
    const Case cases[] = {
        {P_SOLID, "################"},
        {P_DASH, "####....####...."},
        {P_DOT, "#.#.#.#.#.#.#.#."},
    };
    short y = 5;
    for (const Case& c : cases) {
        SetTools(win, CPEN{1, PAT_SOLID, c.style, kBlack}, CBRUSH{PAT_HOLLOW, 0});
        xvt_dwin_draw_set_pos(win, PNT{y, 10});
        // The line includes its end point: x = 10 to 25 makes 16 pixels, the length of the
        // expected strings. Each pattern starts with ink; P_DASH repeats every 8 pixels and P_DOT
        // every 2.
        xvt_dwin_draw_line(win, PNT{y, 25});
        EXPECT_EQ(Row(win, y, 10, 26), c.row) << "style " << c.style;
        y += 3;
    }
    // The outline lies inside the rectangle; a hollow brush leaves the inside.
    SetTools(win, CPEN{1, PAT_SOLID, P_SOLID, kBlack}, CBRUSH{PAT_HOLLOW, 0});
    RCT box{20, 10, 24, 16};
    xvt_dwin_draw_rect(win, &box);
    EXPECT_EQ(Row(win, 19, 9, 17), "........");
    EXPECT_EQ(Row(win, 20, 9, 17), ".######.");
    EXPECT_EQ(Row(win, 21, 9, 17), ".#....#.");
    EXPECT_EQ(Row(win, 23, 9, 17), ".######.");
    EXPECT_EQ(Row(win, 24, 9, 17), "........");
    // A solid brush fills; a hollow pen draws no outline.
    SetTools(win, CPEN{1, PAT_HOLLOW, P_SOLID, kBlack}, CBRUSH{PAT_SOLID, kRed});
    RCT fill{30, 10, 34, 16};
    xvt_dwin_draw_rect(win, &fill);
    EXPECT_EQ(kittest::pixel(win, 10, 30), kRed);
    EXPECT_EQ(kittest::pixel(win, 15, 33), kRed);
    EXPECT_EQ(kittest::pixel(win, 16, 33), kWhite);
    // An oval is inscribed in its rectangle.
    SetTools(win, CPEN{1, PAT_SOLID, P_SOLID, kBlack}, CBRUSH{PAT_SOLID, kBlue});
    // The centre is at (70, 60). Points such as (41, 41) lie in the box but outside the curve, so
    // they stay white.
    RCT oval{40, 40, 80, 100};
    xvt_dwin_draw_oval(win, &oval);
    EXPECT_EQ(kittest::pixel(win, 70, 60), kBlue);
    EXPECT_EQ(kittest::pixel(win, 41, 41), kWhite);
    EXPECT_EQ(kittest::pixel(win, 98, 78), kWhite);
    EXPECT_EQ(kittest::pixel(win, 100, 60), kWhite);
    // Tools go back whole.
    DRAW_CTOOLS saved, now;
    xvt_dwin_get_draw_ctools(win, &saved);
    xvt_dwin_set_fore_color(win, kRed);
    xvt_dwin_set_draw_mode(win, M_XOR);
    xvt_dwin_set_draw_ctools(win, &saved);
    xvt_dwin_get_draw_ctools(win, &now);
    EXPECT_EQ(now.fore_color, saved.fore_color);
    EXPECT_EQ(now.mode, M_COPY);
}

// A solid pen of any width draws rings inward from the rectangle's edge,
// as many as fit (a narrow rectangle fills whole), in the pen's colour over
// whatever lies there; the clip cuts them.
TEST(KitDrawing, WideSolidOutlinesAreRingsInsideTheRectangle) {
    kittest::App app;
    WINDOW win = Canvas(app);
    struct Case {
        short width;
        RCT rect;
        RCT clip;  // all zero: none
    };
    const Case cases[] = {
        {1, {10, 10, 20, 30}, {}}, {3, {10, 10, 30, 40}, {}}, {3, {10, 10, 14, 40}, {}},
        {4, {10, 10, 40, 13}, {}}, {9, {10, 10, 15, 15}, {}}, {2, {10, 10, 30, 40}, {15, 0, 25, 25}},
        {1, {10, 10, 11, 40}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " rect " << c.rect.left << "," << c.rect.top
                                        << "," << c.rect.right << "," << c.rect.bottom);
        // The window keeps its clip between cases; left in place it would limit the white fill and
        // the next outline.
        xvt_dwin_set_clip(win, nullptr);
        SetTools(win, CPEN{1, PAT_HOLLOW, P_SOLID, 0}, CBRUSH{PAT_SOLID, kWhite});
        RCT all{0, 0, 100, 120};
        xvt_dwin_draw_rect(win, &all);
        const bool clipped = c.clip.right > c.clip.left;
        if (clipped) xvt_dwin_set_clip(win, &c.clip);
        SetTools(win, CPEN{c.width, PAT_SOLID, P_SOLID, kRed}, CBRUSH{PAT_HOLLOW, 0});
        xvt_dwin_draw_rect(win, &c.rect);
        const int w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
        // A side of h pixels has room for (h + 1) / 2 rings, an odd middle line counting as one.
        // Width 9 on the 5 by 5 square gives min(9, 3, 3) = 3, which fills it; width 3 on a height
        // of 4 gives min(3, 15, 2) = 2.
        const int rings = std::min<int>({c.width, (w + 1) / 2, (h + 1) / 2});
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                const bool inside = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
                // Distance to the nearest side, 0 on the outermost ring. It goes negative outside
                // the rectangle, which is why inside is tested as well.
                const int edge = std::min({x - c.rect.left, c.rect.right - 1 - x, y - c.rect.top,
                                           c.rect.bottom - 1 - y});
                const bool inClip = !clipped || (x >= c.clip.left && x < c.clip.right && y >= c.clip.top &&
                                                 y < c.clip.bottom);
                const COLOR want = inside && edge < rings && inClip ? kRed : kWhite;
                ASSERT_EQ(kittest::pixel(win, x, y), want) << "at " << x << "," << y;
            }
    }
    xvt_dwin_set_clip(win, nullptr);
}

TEST(KitDrawing, NewWindowsStartWithTheDefaultTools) {
    kittest::App app;
    WINDOW win = Canvas(app);
    DRAW_CTOOLS t;
    xvt_dwin_get_draw_ctools(win, &t);
    EXPECT_EQ(t.pen.width, 1);
    EXPECT_EQ(t.pen.pat, PAT_SOLID);
    EXPECT_EQ(t.pen.style, P_SOLID);
    EXPECT_EQ(KitColorRgb(t.pen.color), kBlack);
    EXPECT_EQ(t.brush.pat, PAT_HOLLOW);
    EXPECT_EQ(t.mode, M_COPY);
    EXPECT_EQ(KitColorRgb(t.fore_color), kBlack);
    EXPECT_EQ(KitColorRgb(t.back_color), kWhite);
    EXPECT_FALSE(t.opaque_text);
    // Named colours keep their tag for the getters and draw their RGB.
    xvt_dwin_set_fore_color(win, COLOR_GRAY);
    xvt_dwin_get_draw_ctools(win, &t);
    EXPECT_EQ(t.fore_color, COLOR_GRAY);
}

TEST(KitFonts, FixedMetricsFollowTheFormula) {
    struct Case {
        const char* family;
        long points;
        unsigned long style;
        int leading, ascent, descent, char_width;
    };
    // The figures fit a pixel size s: ascent plus descent equals s, the width is half of s rounded
    // down but at least 1, and the leading is an eighth of s rounded down. For s = 13 that gives
    // 10 + 3, 6 and 1. Family and style play no part, as the two rows at 12 points show.
    const Case cases[] = {
        {"Times", 12, 0, 2, 12, 4, 8},
        {"Helvetica", 12, FS_BOLD | FS_ITALIC, 2, 12, 4, 8},
        {"courier", 10, 0, 1, 10, 3, 6},  // s = 13
        {"system", 1, 0, 0, 1, 0, 1},     // s = 1: at least one pixel wide
    };
    kittest::App app;
    WINDOW win = Canvas(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        xvt_dwin_set_font_family(win, c.family);
        xvt_dwin_set_font_size(win, c.points);
        xvt_dwin_set_font_style(win, c.style);
        int leading, ascent, descent;
        xvt_dwin_get_font_metrics(win, &leading, &ascent, &descent);
        EXPECT_EQ((std::vector<int>{leading, ascent, descent}), (std::vector<int>{c.leading, c.ascent, c.descent}));
        // The -1 asks for the whole string up to its null. The byte 0xE9 counts as one character,
        // so 12 points give 4 * 8 = 32.
        EXPECT_EQ(xvt_dwin_get_text_width(win, "abc\xe9", -1), 4 * c.char_width);
        EXPECT_EQ(xvt_dwin_get_text_width(win, "abcdef", 2), 2 * c.char_width);
        EXPECT_EQ(xvt_dwin_get_text_width(win, "abc", 0), 0);
    }
}

TEST(KitFonts, StyleBitsAreKeptWholeAndFontsCopyByParts) {
    kittest::App app;
    WINDOW win = Canvas(app);
    xvt_dwin_set_font_family(win, "times");
    xvt_dwin_set_font_size(win, 14);
    xvt_dwin_set_font_style(win, FS_BOLD | 0x8000 | 0x40000);
    FONT_OBJ f = xvt_dwin_get_font(win);
    char family[80];
    EXPECT_STREQ(xvt_font_get_family(f, family, sizeof family), "times");
    EXPECT_EQ(xvt_font_get_size(f), 14);
    EXPECT_EQ(xvt_font_get_style(f), FS_BOLD | 0x8000u | 0x40000u);
    FONT_OBJ g = xvt_font_create();
    // Only the named parts move over: the size becomes 14 while the family stays "system", with
    // which a new font starts.
    xvt_font_copy(g, f, FONT_PART_SIZE | FONT_PART_STYLE);
    EXPECT_STREQ(xvt_font_get_family(g, family, sizeof family), "system");
    EXPECT_EQ(xvt_font_get_size(g), 14);
    xvt_font_copy(g, f, -1);
    EXPECT_STREQ(xvt_font_get_family(g, family, 4), "tim");
    xvt_font_destroy(f);
    xvt_font_destroy(g);
}

TEST(KitFonts, FakeFamiliesMapByTheirRule) {
    kittest::Options options;
    options.font_families = {"Times", "Courier", "Helvetica Narrow"};
    kittest::App app(nullptr, options);
    WINDOW win = Canvas(app);
    char* names[100];
    long n = xvt_fmap_get_families(nullptr, names, 100);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(names[2], "Helvetica Narrow");
    for (long i = 0; i < n; ++i) xvt_mem_free(names[i]);
    FONT_OBJ f = xvt_font_create();
    // Mapped to the window once, before a family is set; the loop expects the mapped name to
    // follow each later change.
    xvt_font_map(f, win);
    char mapped[80];
    // A listed family is found whatever its case and reported in the listed spelling; one that is
    // not there falls back to "System", though the options do not name it.
    const std::pair<const char*, const char*> cases[] = {{"times", "Times"}, {"Palatino", "System"}};
    for (auto [asked, drawn] : cases) {
        xvt_font_set_family(f, asked);
        EXPECT_STREQ(xvt_font_get_family_mapped(f, mapped, sizeof mapped), drawn) << asked;
    }
    xvt_font_destroy(f);
}

TEST(KitFonts, OpaqueTextFillsItsCellsWithTheBackColour) {
    kittest::App app;
    WINDOW win = Canvas(app);
    xvt_dwin_set_font_family(win, "Times");
    xvt_dwin_set_font_size(win, 12);  // cells 8 wide, 12 up and 4 down
    DRAW_CTOOLS t;
    xvt_dwin_get_draw_ctools(win, &t);
    t.fore_color = kBlack;
    t.back_color = kRed;
    t.opaque_text = TRUE;
    xvt_dwin_set_draw_ctools(win, &t);
    // The 40 is the baseline. Two cells cover x = 10 to 25, and y runs from 40 - 12 = 28 to 43.
    xvt_dwin_draw_text(win, 10, 40, "ii", -1);
    EXPECT_EQ(kittest::pixel(win, 10, 28), kRed);  // top left of the cells
    EXPECT_EQ(kittest::pixel(win, 25, 43), kRed);  // bottom right
    EXPECT_EQ(kittest::pixel(win, 10, 27), kWhite);
    EXPECT_EQ(kittest::pixel(win, 10, 44), kWhite);
    int ink = 0;
    for (int x = 10; x < 26; ++x)
        for (int y = 28; y < 44; ++y) ink += kittest::pixel(win, x, y) == kBlack;
    EXPECT_GT(ink, 0);
    // Transparent text leaves what is behind the glyphs.
    t.opaque_text = FALSE;
    xvt_dwin_set_draw_ctools(win, &t);
    xvt_dwin_draw_text(win, 10, 80, "ii", 1);
    EXPECT_EQ(kittest::pixel(win, 10, 68), kWhite);
}

TEST(KitDrawing, TheRecorderSeesEachCallWithItsToolsAndClip) {
    kittest::App app;
    WINDOW win = Canvas(app);
    WINDOW other = Canvas(app);
    app.record_draws(win);
    SetTools(win, CPEN{1, PAT_SOLID, P_DASH, kRed}, CBRUSH{PAT_HOLLOW, 0}, M_XOR);
    RCT r{1, 2, 3, 4};
    xvt_dwin_draw_rect(win, &r);
    xvt_dwin_draw_rect(other, &r);  // not recorded
    RCT clip{0, 0, 50, 60};
    xvt_dwin_set_clip(win, &clip);
    xvt_dwin_draw_text(win, 5, 20, "status", -1);
    const std::vector<kittest::DrawCall>& calls = app.draws();
    // SetTools and xvt_dwin_set_clip leave no entries of their own; the list holds just the two
    // figures drawn on win.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call, "draw_rect");
    EXPECT_EQ(calls[0].args, (std::vector<long>{1, 2, 3, 4}));
    EXPECT_EQ(calls[0].tools.mode, M_XOR);
    EXPECT_EQ(calls[0].tools.pen.style, P_DASH);
    // An entry keeps the state at the time of its call: the clip was set later, so this one still
    // says unclipped.
    EXPECT_FALSE(calls[0].clipped);
    EXPECT_EQ(calls[1].call, "draw_text");
    EXPECT_EQ(calls[1].text, "status");
    EXPECT_TRUE(calls[1].clipped);
    EXPECT_EQ((std::vector<int>{calls[1].clip.bottom, calls[1].clip.right}), (std::vector<int>{50, 60}));
    app.clear_draws();
    EXPECT_TRUE(app.draws().empty());
}
