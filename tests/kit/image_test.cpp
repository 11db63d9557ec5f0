/*
 * Checks the kit's images, pixmaps and palettes, from making or reading them to drawing on a
 * canvas and reading the pixels. An image is filled through its scanlines and colour table and
 * reaches the window with a destination and a source rectangle, which set scale and crop; a pixmap
 * is drawn on like a window and copied the same way. The tests destroy what they make or fetch,
 * and several end by counting what is still live.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/kit/canvas.h"
#include "tests/kit/solidpng.h"
#include "tests/support/tempfolder.h"

namespace {

using kitcanvas::Canvas;

constexpr COLOR kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// Both copies stop one byte short of the field, and spec starts zeroed, so a closing null is left
// even when a long name is cut.
FILE_SPEC SpecIn(const std::string& dir, const std::string& name) {
    FILE_SPEC spec{};
    std::strncpy(spec.dir.path, dir.c_str(), sizeof spec.dir.path - 1);
    std::strncpy(spec.name, name.c_str(), sizeof spec.name - 1);
    return spec;
}

}  // namespace

TEST(KitImages, MappedImagesDrawScaledThroughTheirColourTable) {
    kittest::App app;
    WINDOW win = Canvas(app);
    IMAGE img = xvt_image_create(IMAGE_MAPPED, 3, 2);
    ASSERT_NE(img, nullptr);
    xvt_image_set_ncolors(img, 2);
    xvt_image_set_clut(img, 0, kRed);
    xvt_image_set_clut(img, 1, COLOR_BLUE);  // a named colour draws its RGB
    // Bytes at or above the colour count show as they are written: black
    // where the table has no colour set.
    const unsigned char rows[2][3] = {{0, 1, 200}, {1, 0, 0}};
    for (short y = 0; y < 2; ++y) std::memcpy(xvt_image_get_scanline(img, y), rows[y], 3);
    RCT dest{10, 10, 14, 16}, src{0, 0, 2, 3};  // twice the size
    xvt_dwin_draw_image(win, img, &dest, &src);
    struct Case {
        int x, y;
        COLOR want;
    };
    // Each image pixel becomes a 2 by 2 block. (12, 13) falls in column (12 - 10) / 2 = 1 and row
    // (13 - 10) / 2 = 1, where rows[1][1] is 0, so red. The value 200 is beyond the two colours
    // and gives black at (14, 10). The last two points lie just outside.
    const Case cases[] = {{10, 10, kRed},  {11, 11, kRed},   {12, 10, kBlue},  {13, 11, kBlue},  {14, 10, kBlack},
                          {15, 11, kBlack}, {10, 12, kBlue}, {12, 13, kRed},   {16, 10, kWhite}, {10, 14, kWhite}};
    for (const Case& c : cases) EXPECT_EQ(kittest::pixel(win, c.x, c.y), c.want) << c.x << "," << c.y;
    short w, h;
    xvt_image_get_dimensions(img, &w, &h);
    EXPECT_EQ((std::vector<int>{w, h, xvt_image_get_format(img), xvt_image_get_ncolors(img)}),
              (std::vector<int>{3, 2, IMAGE_MAPPED, 2}));
    // Pixels set by colour take the nearest table entry.
    xvt_image_set_pixel(img, PNT{1, 2}, 0xF01010);
    EXPECT_EQ(xvt_image_get_scanline(img, 1)[2], 0);
    xvt_image_destroy(img);
    EXPECT_EQ(kittest::live_images(), 0);
}

TEST(KitImages, RgbImagesTakeTheProgramsWordsAndDrawScaled) {
    kittest::App app;
    WINDOW win = Canvas(app);
    IMAGE img = xvt_image_create(IMAGE_RGB, 2, 1);
    auto* row = reinterpret_cast<uint32_t*>(xvt_image_get_scanline(img, 0));
    row[0] = 0x00123456;  // the top byte stays 0, as the program writes it
    row[1] = 0x00ABCDEF;
    // Three times the size: the first pixel covers x = 0 to 2 and the second x = 3 to 5.
    RCT dest{0, 0, 3, 6}, src{0, 0, 1, 2};
    xvt_dwin_draw_image(win, img, &dest, &src);
    EXPECT_EQ(kittest::pixel(win, 0, 0), 0x123456u);
    EXPECT_EQ(kittest::pixel(win, 2, 2), 0x123456u);
    EXPECT_EQ(kittest::pixel(win, 3, 0), 0xABCDEFu);
    EXPECT_EQ(kittest::pixel(win, 5, 2), 0xABCDEFu);
    EXPECT_EQ(kittest::pixel(win, 6, 0), kWhite);
    // The row stays where it was across drawing: rows arrive over many calls.
    EXPECT_EQ(xvt_image_get_scanline(img, 0), reinterpret_cast<unsigned char*>(row));
    // Written through the old pointer with no call to tell the kit, so the next drawing must read
    // the row again and not reuse a scaled copy from before.
    row[0] = 0x00FF0000;
    xvt_dwin_draw_image(win, img, &dest, &src);
    EXPECT_EQ(kittest::pixel(win, 1, 1), kRed);
    // Only the part the source names is drawn, and the clip holds.
    RCT clip{0, 0, 100, 40};
    xvt_dwin_set_clip(win, &clip);
    // The source is the second pixel alone, stretched over x = 30 to 49; the clip ends after x =
    // 39, so 35 is drawn and 45 is not.
    RCT wide{50, 30, 60, 50}, right_half{0, 1, 1, 2};
    xvt_dwin_draw_image(win, img, &wide, &right_half);
    EXPECT_EQ(kittest::pixel(win, 35, 55), 0xABCDEFu);
    EXPECT_EQ(kittest::pixel(win, 45, 55), kWhite);
    xvt_image_destroy(img);
}

TEST(KitImages, BadSizesAndFormatsMakeNoImage) {
    kittest::App app;
    struct Case {
        IMAGE_FORMAT format;
        short w, h;
    };
    // In the last row each side fits a short, but at four bytes a pixel the image would take
    // 4,294,705,156 bytes.
    const Case cases[] = {{IMAGE_MAPPED, 0, 5}, {IMAGE_RGB, 5, -1}, {IMAGE_NONE, 5, 5}, {IMAGE_RGB, 32767, 32767}};
    for (const Case& c : cases) EXPECT_EQ(xvt_image_create(c.format, c.w, c.h), nullptr) << c.w << "x" << c.h;
    IMAGE img = xvt_image_create(IMAGE_MAPPED, 4, 4);
    EXPECT_EQ(xvt_image_get_scanline(img, 4), nullptr);
    EXPECT_EQ(xvt_image_get_scanline(img, -1), nullptr);
    xvt_image_set_pixel(img, PNT{9, 9}, kRed);  // outside: ignored
    xvt_image_destroy(img);
}

TEST(KitImages, PixmapsTakeDrawingAndDrawWithASourceOffset) {
    kittest::App app;
    WINDOW win = Canvas(app);
    WINDOW pmap = xvt_pmap_create(win, IMAGE_MAPPED, 20, 10, 0);
    ASSERT_NE(pmap, NULL_WIN);
    RCT client;
    xvt_vobj_get_client_rect(pmap, &client);
    EXPECT_EQ((std::vector<int>{client.bottom, client.right}), (std::vector<int>{10, 20}));
    CPEN none{1, PAT_HOLLOW, P_SOLID, 0};
    xvt_dwin_set_cpen(pmap, &none);
    CBRUSH red{PAT_SOLID, kRed}, blue{PAT_SOLID, kBlue};
    RCT left{0, 0, 10, 10}, right{0, 10, 10, 20};
    xvt_dwin_set_cbrush(pmap, &red);
    xvt_dwin_draw_rect(pmap, &left);
    xvt_dwin_set_cbrush(pmap, &blue);
    xvt_dwin_draw_rect(pmap, &right);
    // A tile cut at its left: the source starts as far into the pixmap.
    RCT dest{0, 0, 10, 15}, src{0, 5, 10, 20};
    xvt_dwin_draw_pmap(win, pmap, &dest, &src);
    EXPECT_EQ(kittest::pixel(win, 0, 0), kRed);
    EXPECT_EQ(kittest::pixel(win, 4, 9), kRed);
    EXPECT_EQ(kittest::pixel(win, 5, 0), kBlue);
    EXPECT_EQ(kittest::pixel(win, 14, 9), kBlue);
    EXPECT_EQ(kittest::pixel(win, 15, 0), kWhite);
    xvt_vobj_set_attr(NULL_WIN, ATTR_PMAP_DESTROYING, 1);
    xvt_pmap_destroy(pmap);
    xvt_vobj_set_attr(NULL_WIN, ATTR_PMAP_DESTROYING, 0);
    EXPECT_FALSE(xvt_vobj_is_valid(pmap));
    xvt_dwin_draw_pmap(win, pmap, &dest, &src);  // a dead pixmap draws nothing
    EXPECT_EQ(kittest::live_objects(), 1u);
}

TEST(KitImages, OnlyBmpFilesAreRead) {
    kittest::App app;
    testsupport::TempFolder dir;
    QImage eight(4, 3, QImage::Format_Indexed8);
    eight.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    eight.fill(1);
    ASSERT_TRUE(eight.save(QString::fromStdString(dir / "eight.bmp"), "BMP"));
    QImage rgb(5, 2, QImage::Format_RGB32);
    rgb.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(rgb.save(QString::fromStdString(dir / "rgb.bmp"), "BMP"));
    ASSERT_TRUE(rgb.save(QString::fromStdString(dir / "png.bmp"), "PNG"));
    {
        std::string bytes = dir.Read("rgb.bmp");
        // A BMP starts with a 14-byte file header and then an info header, so 30 bytes end inside
        // the second.
        dir.Write("cut.bmp", bytes.substr(0, 30));
        std::string huge = bytes;
        // Offsets 18 and 22 hold the low bytes of width and height. The file still carries pixels
        // for 5 by 2 alone, so the size it claims cannot be met.
        huge[18] = huge[19] = huge[22] = huge[23] = '\x7f';  // 32639 x 32639 claimed
        dir.Write("huge.bmp", huge);
    }
    struct Case {
        const char* name;
        IMAGE_FORMAT format;
        COLOR corner;
    };
    const Case cases[] = {
        {"eight.bmp", IMAGE_MAPPED, kBlue}, {"rgb.bmp", IMAGE_RGB, 0x00C800}, {"png.bmp", IMAGE_NONE, 0},
        {"cut.bmp", IMAGE_NONE, 0},        {"huge.bmp", IMAGE_NONE, 0},      {"missing.bmp", IMAGE_NONE, 0},
    };
    for (const Case& c : cases) {
        FILE_SPEC spec = SpecIn(dir.path(), c.name);
        IMAGE img = xvt_image_read(&spec);
        // A failed read gives a null image, whose format is expected to be IMAGE_NONE, so one
        // check serves good and bad files alike.
        EXPECT_EQ(xvt_image_get_format(img), c.format) << c.name;
        if (img) {
            EXPECT_EQ(xvt_image_get_pixel(img, PNT{0, 0}), c.corner) << c.name;
        }
        xvt_image_destroy(img);
    }
    EXPECT_EQ(kittest::live_images(), 0);
}

TEST(KitImages, PictureResourcesComeAsNewImages) {
    const std::vector<unsigned char> png = kitpicture::SolidPng(6, 4, qRgb(10, 20, 30));
    const KitPictureRes table[] = {{1300, png.data(), png.size(), 0, 0}};
    KitResRegisterPictures(table, 1);
    kittest::App app;
    IMAGE a = xvt_res_get_image(1300), b = xvt_res_get_image(1300);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    short w, h;
    xvt_image_get_dimensions(a, &w, &h);
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{6, 4}));
    EXPECT_EQ(xvt_image_get_pixel(a, PNT{3, 5}), KitRgb(10, 20, 30));
    EXPECT_EQ(xvt_res_get_image(1301), nullptr);
    xvt_image_destroy(a);
    xvt_image_destroy(b);
    // The registered table points into png, and both are locals of this test, so the registration
    // is cleared before they go.
    KitResClearPictures();
}

TEST(KitPalettes, ColoursJoinOnlyBeyondTheTolerance) {
    kittest::App app;
    PALETTE p = xvt_palet_create(PALETTE_USER, 0);
    xvt_palet_set_tolerance(p, 5);
    const COLOR colours[] = {0x102030, 0x142434, 0x152535, 0x102030, 0xFF0000};
    // 0x142434 lies within 5 of 0x102030; 0x152535 is 5 away in each: still within.
    EXPECT_EQ(xvt_palet_add_colors(p, colours, 5), 2);
    IMAGE img = xvt_image_create(IMAGE_MAPPED, 2, 2);
    xvt_image_set_ncolors(img, 3);
    xvt_image_set_clut(img, 0, 0xFF0000);
    xvt_image_set_clut(img, 1, 0x00FF00);
    xvt_image_set_clut(img, 2, 0x0000FF);
    // Colours are added to those already there: red is present, green and blue are new, which
    // makes 2 + 2 = 4.
    EXPECT_EQ(xvt_palet_set_colors_from_image(p, img), 2);
    EXPECT_EQ(xvt_palet_get_ncolors(p), 4);
    xvt_image_destroy(img);

    WINDOW win = Canvas(app);
    xvt_vobj_set_palet(win, p);
    // The window keeps a palette of its own, so destroying p leaves it whole; the one fetched next
    // belongs to the caller and is destroyed too.
    xvt_palet_destroy(p);
    PALETTE copy = xvt_vobj_get_palet(win);
    COLOR got[8];
    EXPECT_EQ(xvt_palet_get_colors(copy, got, 8), 4);
    EXPECT_EQ(got[1], 0xFF0000u);
    xvt_palet_destroy(copy);
    xvt_palet_destroy(xvt_palet_default());  // the shared palette stays
    EXPECT_GT(xvt_palet_get_ncolors(xvt_palet_default()), 0);
    EXPECT_EQ(kittest::live_palettes(), 0);
}

TEST(KitPalettes, FewColourDisplaysShowTheWindowsPalette) {
    kittest::Options options;
    options.attrs[ATTR_DISPLAY_TYPE] = DISPLAY_COLOR_256;
    kittest::App app(nullptr, options);
    EXPECT_EQ(xvt_vobj_get_attr(NULL_WIN, ATTR_DISPLAY_TYPE), DISPLAY_COLOR_256);
    WINDOW win = Canvas(app);
    PALETTE p = xvt_palet_create(PALETTE_USER, 0);
    const COLOR teal = 0x20A0A0;
    xvt_palet_add_colors(p, &teal, 1);
    xvt_vobj_set_palet(win, p);
    xvt_palet_destroy(p);
    xvt_dwin_clear(win, 0x22A2A4);
    EXPECT_EQ(kittest::pixel(win, 0, 0), 0x22A2A4u);  // the backing image keeps the colour
    // The colour drawn differs from teal by 2, 2 and 4, and the display shows the palette's entry
    // instead. The mask drops the alpha byte that a QImage pixel carries.
    EXPECT_EQ(kittest::shown(win).pixel(0, 0) & 0xFFFFFF, teal);
}
