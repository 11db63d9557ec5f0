/*
 * Decodes the registered pictures and cursors through the kit and checks their sizes, their pixels
 * and how they are drawn. Decoded and Pixels load an image by id and destroy it again, and give 0
 * x 0 or an empty list when there is none, so a missing picture fails the comparison in the test.
 * AsPicture registers a cursor's bytes under a picture id so that the same two helpers can read
 * it. Each test holds a restest::Tables for the resources and a kittest::App for the kit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/pictures.h"
#include "tests/res/tables.h"

namespace {

// The members are short because xvt_image_get_dimensions writes straight into them.
struct Size {
    short width, height;
};

// The decoded picture's size, or 0 x 0 when there is none.
Size Decoded(long id) {
    IMAGE image = xvt_res_get_image(id);
    Size s{0, 0};
    if (!image) return s;
    xvt_image_get_dimensions(image, &s.width, &s.height);
    xvt_image_destroy(image);
    return s;
}

// Ids run in steps of ten from 1000 to 1120, both included, which makes thirteen.
std::vector<long> BusyFrames() {
    std::vector<long> ids;
    for (long id = 1000; id <= 1120; id += 10) ids.push_back(id);
    return ids;
}

// The pixels of a decoded picture, row by row.
std::vector<COLOR> Pixels(long id) {
    std::vector<COLOR> out;
    IMAGE image = xvt_res_get_image(id);
    if (!image) return out;
    short w, h;
    xvt_image_get_dimensions(image, &w, &h);
    // The pixel at column x of row y ends up at index y * w + x. PNT takes the vertical position
    // first.
    for (short y = 0; y < h; ++y)
        for (short x = 0; x < w; ++x) out.push_back(xvt_image_get_pixel(image, PNT{y, x}));
    xvt_image_destroy(image);
    return out;
}

// A cursor's bytes, registered as a picture to be decoded as one.
long AsPicture(long cursor) {
    const KitPictureRes* res = KitResCursor(cursor);
    if (!res) return 0;
    // The new entry points at the cursor's own bytes and leaves the hot spot behind, so callers
    // that need it must read it from KitResCursor.
    const KitPictureRes copy[] = {{cursor + 8000, res->data, res->size, 0, 0}};
    KitResRegisterPictures(copy, 1);
    return cursor + 8000;
}

}  // namespace

TEST(ResPictures, EveryPictureDecodesToItsSize) {
    restest::Tables tables;
    kittest::App app;
    struct Case {
        long id;
        Size size;
    };
    std::vector<Case> cases = {
        {410, {32, 32}}, {420, {32, 32}}, {426, {32, 32}}, {428, {32, 32}},  {430, {32, 32}},
        {434, {32, 32}}, {436, {32, 32}}, {440, {32, 32}}, {520, {32, 32}},  {530, {32, 32}},
        {540, {32, 32}}, {1200, {32, 32}}, {1300, {64, 64}},
    };
    for (long id = 300; id <= 370; id += 10) cases.push_back({id, {32, 32}});
    for (long id : BusyFrames()) cases.push_back({id, {32, 32}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Size s = Decoded(c.id);
        EXPECT_EQ(s.width, c.size.width);
        EXPECT_EQ(s.height, c.size.height);
    }
    EXPECT_EQ(xvt_res_get_image(1130), nullptr);  // the animation has thirteen frames
}

TEST(ResPictures, BusyFramesAreThirteenDifferentPictures) {
    restest::Tables tables;
    kittest::App app;
    std::vector<std::vector<COLOR>> frames;
    for (long id : BusyFrames()) frames.push_back(Pixels(id));
    std::vector<COLOR> still = Pixels(540);
    ASSERT_EQ(frames.size(), 13u);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        // Checked before any comparison, because an empty list from a failed decode would count as
        // different from every real picture.
        ASSERT_EQ(frames[i].size(), 32u * 32u);
        EXPECT_NE(frames[i], still);
        // Comparing only with earlier frames covers each pair once, 78 pairs for thirteen frames.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(frames[i], frames[j]) << j;
    }
}

TEST(ResPictures, CursorsPointWithTheTipOfTheirArrow) {
    restest::Tables tables;
    kittest::App app;
    for (long cursor : {CURSOR_RES_LINK_HELD, CURSOR_RES_LINK_FOLLOWED}) {
        SCOPED_TRACE(cursor);
        const KitPictureRes* res = KitResCursor(cursor);
        ASSERT_NE(res, nullptr);
        long id = AsPicture(cursor);
        Size s = Decoded(id);
        EXPECT_EQ(s.width, 32);
        EXPECT_EQ(s.height, 32);
        std::vector<COLOR> pixels = Pixels(id);
        ASSERT_EQ(pixels.size(), 32u * 32u);
        // A hot spot at column 3 of row 2 would read index 2 * 32 + 3 = 67. The mask drops the top
        // byte and keeps the 24 colour bits. The size check above keeps the index in range for a
        // hot spot inside the picture.
        EXPECT_EQ(pixels[res->hot_y * 32 + res->hot_x] & 0xFFFFFF, 0u);  // black
        // A window given the cursor keeps it (the kit shows the arrow for an unknown one).
        RCT r{10, 10, 100, 100};
        WINDOW win = xvt_win_create(WIN_DOC, &r, "cursor", 0, app.task(), 0, 0, kittest::ignore_events, 0);
        xvt_win_set_cursor(win, cursor);
        EXPECT_EQ(kittest::cursor(win), cursor);
    }
}

TEST(ResPictures, SeeThroughPixelsShowTheButtonFace) {
    restest::Tables tables;
    kittest::App app;
    const COLOR yellow = 0xFFFF00;
    // All six colours are the same, so the test need not know which of them the button uses for
    // its face.
    const COLOR faces[6] = {yellow, yellow, yellow, yellow, yellow, yellow};
    xvtcm_set_button_colors(faces);
    RCT r{10, 10, 100, 100};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "button", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    WINDOW button = xvtcm_create_picbutton(win, 1, 410, nullptr);
    ASSERT_NE(button, NULL_WIN);
    app.run_pending();
    // The 32-pixel scissors sit one pixel in from the 35-pixel face: their
    // top left corner is see-through, the blade's edge 7 pixels on is black.
    EXPECT_EQ(kittest::pixel(button, 1, 1), yellow);
    EXPECT_EQ(kittest::pixel(button, 8, 1), 0u);
    // The colours are set without naming a window, so they would outlast this one; grey takes the
    // place of yellow for whatever runs next.
    const COLOR grey[6] = {0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0};
    xvtcm_set_button_colors(grey);
}

// Every picture and cursor drawn in one window, with the page toolbar above
// them, saved as res_pictures.png in the build folder to be looked at.
TEST(ResPictures, DemonstrationSheetShowsEveryPicture) {
    restest::Tables tables;
    kittest::App app;
    RCT r{10, 10, 230, 610};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "Pictures", 0, app.task(), 0, 0,
                                [](WINDOW w, EVENT* ev) -> long {
                                    // Events are passed on to the xvtcm controls, since the
                                    // toolbar made below lives in this window.
                                    xvtcm_process_event(w, ev);
                                    return 0;
                                },
                                0);
    ASSERT_NE(xvtcm_create_toolbar(win, 3, xvt_res_get_toolbar_text(PAGE_TOOLBAR)), NULL_WIN);
    app.run_pending();
    std::vector<std::vector<long>> rows = {
        {410, 420, 426, 428, 430, 434, 436, 440, 520, 530, 540, 1200, AsPicture(CURSOR_RES_LINK_HELD), AsPicture(CURSOR_RES_LINK_FOLLOWED)},
        BusyFrames(),
        {300, 310, 320, 330, 340, 350, 360, 370},
        {1300},
    };
    // The first row starts at 60 to leave room for the toolbar. Pictures stand 8 pixels apart, so
    // the fourteen of the first row end at 8 + 14 * 40 - 8 = 560, within the window's width of
    // 600.
    short top = 60;
    for (const std::vector<long>& row : rows) {
        short left = 8, height = 0;
        for (long id : row) {
            IMAGE image = xvt_res_get_image(id);
            ASSERT_NE(image, nullptr) << id;
            short w, h;
            xvt_image_get_dimensions(image, &w, &h);
            // Rectangles are given as top, left, bottom, right. Source and destination have the
            // same size, so nothing is scaled.
            RCT source{0, 0, h, w}, dest{top, left, static_cast<short>(top + h), static_cast<short>(left + w)};
            xvt_dwin_draw_image(win, image, &dest, &source);
            xvt_image_destroy(image);
            left = static_cast<short>(left + w + 8);
            height = std::max(height, h);
        }
        top = static_cast<short>(top + height + 8);
    }
    QImage sheet = kittest::grab_frame(win);
    const char* build = std::getenv("PELICARTE_BUILD_DIR");
    // Without the variable the sheet goes to the current folder. A folder that cannot be written
    // to makes save return false and fails the test.
    std::string dir = build ? build : ".";
    EXPECT_TRUE(sheet.save(QString::fromStdString(dir + "/res_pictures.png"), "PNG"));
}
