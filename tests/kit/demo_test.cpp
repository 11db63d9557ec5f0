#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/kit/canvas.h"

namespace {

using kitcanvas::SetTools;

constexpr COLOR kPaper = 0xF0F0E8, kRed = 0xD02020, kBlue = 0x2040C0, kBlack = 0;

void Rect(WINDOW win, short top, short left, short bottom, short right) {
    RCT r{top, left, bottom, right};
    xvt_dwin_draw_rect(win, &r);
}

void Text(WINDOW win, int x, int y, const char* family, long points, unsigned long style, const char* text) {
    xvt_dwin_set_font_family(win, family);
    xvt_dwin_set_font_size(win, points);
    xvt_dwin_set_font_style(win, style);
    xvt_dwin_draw_text(win, x, y, text, -1);
}

// A sample of every primitive, drawn in the window's update.
long Sampler(WINDOW win, EVENT* ev) {
    if (ev->type != E_UPDATE) return 0;
    const CPEN black{1, PAT_SOLID, P_SOLID, kBlack}, none{1, PAT_HOLLOW, P_SOLID, 0};
    const CBRUSH hollow{PAT_HOLLOW, 0};
    xvt_dwin_clear(win, kPaper);

    // Rectangles: filled with an outline, a dashed and a dotted outline, a thick one.
    SetTools(win, black, CBRUSH{PAT_SOLID, kRed});
    Rect(win, 10, 10, 50, 70);
    SetTools(win, CPEN{1, PAT_SOLID, P_DASH, kBlue}, hollow);
    Rect(win, 10, 80, 50, 140);
    SetTools(win, CPEN{1, PAT_SOLID, P_DOT, kBlack}, hollow);
    Rect(win, 10, 150, 50, 210);
    SetTools(win, CPEN{3, PAT_SOLID, P_SOLID, 0x208020}, CBRUSH{PAT_SOLID, 0xC0E0C0});
    Rect(win, 10, 220, 50, 280);
    // Ovals.
    SetTools(win, black, CBRUSH{PAT_SOLID, kBlue});
    RCT oval{10, 290, 50, 390};
    xvt_dwin_draw_oval(win, &oval);
    // A polyline, lines with arrow heads, a structure bar.
    SetTools(win, CPEN{1, PAT_SOLID, P_SOLID, 0x804000}, hollow);
    const PNT zigzag[] = {{70, 10}, {90, 30}, {70, 50}, {90, 70}, {70, 90}, {90, 110}};
    xvt_dwin_draw_polyline(win, zigzag, 6);
    SetTools(win, black, hollow);
    xvt_dwin_draw_set_pos(win, PNT{80, 130});
    xvt_dwin_draw_aline(win, PNT{80, 220}, TRUE, TRUE);
    xvt_dwin_draw_set_pos(win, PNT{65, 240});
    xvt_dwin_draw_aline(win, PNT{95, 300}, FALSE, TRUE);
    SetTools(win, CPEN{1, PAT_SOLID, P_DASH, COLOR_GRAY}, hollow);
    const PNT bar[] = {{100, 6}, {100, 394}};
    xvt_dwin_draw_polyline(win, bar, 2);

    // Text in fonts at sizes and styles, one run opaque.
    xvt_dwin_set_fore_color(win, kBlack);
    Text(win, 10, 125, "times", 12, 0, "Times 12: Pelicarte \xe9t\xe9");
    Text(win, 10, 145, "helvetica", 14, FS_BOLD, "Helvetica 14 bold");
    Text(win, 10, 163, "courier", 10, FS_ITALIC, "Courier 10 italic");
    DRAW_CTOOLS t;
    xvt_dwin_get_draw_ctools(win, &t);
    t.back_color = 0xFFFF80;
    t.opaque_text = TRUE;
    xvt_dwin_set_draw_ctools(win, &t);
    Text(win, 200, 125, "system", 10, 0, "opaque text");
    t.opaque_text = FALSE;
    xvt_dwin_set_draw_ctools(win, &t);
    // An exclusive-or caret after the opaque text, and a highlight over a word.
    SetTools(win, none, CBRUSH{PAT_SOLID, COLOR_BLACK}, M_XOR);
    Rect(win, 112, 290, 128, 291);
    Rect(win, 131, 10, 149, 90);
    SetTools(win, black, hollow);

    // An 8-bit image through its colour table and a 24-bit one, both scaled.
    IMAGE mapped = xvt_image_create(IMAGE_MAPPED, 8, 8);
    xvt_image_set_ncolors(mapped, 8);
    for (short i = 0; i < 8; ++i) xvt_image_set_clut(mapped, i, KitRgb(i * 36, 255 - i * 30, 128));
    for (short y = 0; y < 8; ++y)
        for (short x = 0; x < 8; ++x) xvt_image_get_scanline(mapped, y)[x] = static_cast<unsigned char>((x + y) % 8);
    RCT dest{180, 10, 228, 58}, whole{0, 0, 8, 8};
    xvt_dwin_draw_image(win, mapped, &dest, &whole);
    xvt_image_destroy(mapped);
    IMAGE rgb = xvt_image_create(IMAGE_RGB, 16, 16);
    for (short y = 0; y < 16; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(xvt_image_get_scanline(rgb, y));
        for (short x = 0; x < 16; ++x) row[x] = KitRgb(x * 16, y * 16, 200);
    }
    RCT rgb_dest{180, 70, 244, 166}, rgb_src{0, 0, 16, 16};
    xvt_dwin_draw_image(win, rgb, &rgb_dest, &rgb_src);
    xvt_image_destroy(rgb);

    // A pixmap tile drawn with a source offset, as a background tile cut at its left.
    WINDOW tile = xvt_pmap_create(win, IMAGE_MAPPED, 20, 20, 0);
    xvt_dwin_clear(tile, 0xFFFFFF);
    SetTools(tile, none, CBRUSH{PAT_SOLID, 0x8040A0});
    Rect(tile, 0, 0, 10, 10);
    Rect(tile, 10, 10, 20, 20);
    for (short col = 0; col < 4; ++col) {
        RCT d{180, static_cast<short>(180 + col * 20 - (col ? 7 : 0)), 200, static_cast<short>(200 + col * 20 - 7)};
        RCT s{0, static_cast<short>(col ? 0 : 7), 20, 20};
        xvt_dwin_draw_pmap(win, tile, &d, &s);
    }
    xvt_pmap_destroy(tile);
    // A square for the scroll below.
    SetTools(win, none, CBRUSH{PAT_SOLID, 0x40A0A0});
    Rect(win, 210, 260, 240, 290);
    return 0;
}

}  // namespace

TEST(KitDemonstration, EveryPrimitiveDrawnInAnMdiChildIsSavedAsAPicture) {
    kittest::Options options;
    options.fixed_metrics = false;  // real fonts: this picture is for looking at
    kittest::App app(nullptr, options);
    RCT r{20, 20, 270, 420};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "Every primitive", 0, app.task(), 0, 0, Sampler, 0);
    ASSERT_NE(win, NULL_WIN);
    app.run_pending();
    // A strip scrolled within its rectangle; the uncovered part is painted again.
    RCT strip{205, 250, 245, 390};
    xvt_dwin_scroll_rect(win, &strip, 60, 0);
    app.run_pending();
    QImage pixels = kittest::grab(win);
    ASSERT_EQ(pixels.size(), QSize(400, 250));
    const char* build = std::getenv("PELICARTE_BUILD_DIR");
    std::string dir = build ? build : ".";
    EXPECT_TRUE(pixels.save(QString::fromStdString(dir + "/kit_demo.png"), "PNG"));
    QImage framed = kittest::grab_frame(app.task());
    EXPECT_TRUE(framed.save(QString::fromStdString(dir + "/kit_demo_task.png"), "PNG"));

    // Geometry (never the glyphs): each figure where it was asked.
    struct Case {
        const char* what;
        int x, y;
        COLOR want;
    };
    const Case cases[] = {
        {"fill", 40, 30, kRed},
        {"outline inside the rectangle", 69, 30, kBlack},
        {"outside the rectangle", 70, 30, kPaper},
        {"dashed outline, first dash", 80, 10, kBlue},
        {"dashed outline, first gap", 84, 10, kPaper},
        {"oval centre", 340, 30, kBlue},
        {"oval corner", 291, 11, kPaper},
        {"mapped image, scaled 6 times", 10 + 6 * 3 + 2, 180 + 6 * 2 + 2, KitRgb(5 * 36, 255 - 5 * 30, 128)},
        {"rgb image, scaled 6 times", 70 + 6 * 4 + 1, 180 + 4 * 2 + 1, KitRgb(4 * 16, 2 * 16, 200)},
        {"pixmap cut at its left: the dark square starts at the cut", 180, 180, 0x8040A0},
        {"pixmap cut at its left: 3 pixels of it", 183, 180, 0xFFFFFF},
        {"scrolled strip", 330, 220, 0x40A0A0},
        {"uncovered by the scroll, kept", 260, 220, 0x40A0A0},
    };
    for (const Case& c : cases) EXPECT_EQ(kittest::pixel(win, c.x, c.y), c.want) << c.what;
    EXPECT_EQ(kittest::pixel(win, 385, 220), kPaper);
    // The frame the attributes give is the one the platform draws.
    RCT outer, client;
    xvt_vobj_get_outer_rect(win, &outer);
    xvt_vobj_get_client_rect(win, &client);
    EXPECT_EQ(outer.left, 20 - xvt_vobj_get_attr(NULL_WIN, ATTR_FRAME_WIDTH));
    EXPECT_EQ(outer.bottom, 270 + xvt_vobj_get_attr(NULL_WIN, ATTR_FRAME_HEIGHT));
    EXPECT_EQ(outer.top, 20 - xvt_vobj_get_attr(NULL_WIN, ATTR_TITLE_HEIGHT) - xvt_vobj_get_attr(NULL_WIN, ATTR_FRAME_HEIGHT));
    // The screen shows exactly the backing image.
    QImage screen = kittest::grab_frame(win).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(screen.copy(QRect(kittest::client_origin(win), pixels.size())), pixels);
}
