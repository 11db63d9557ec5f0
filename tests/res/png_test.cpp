/*
 * Encodes generated pixels with PngEncode, lets the kit decode the result as a registered picture
 * and compares the two pixel by pixel. A second test expects an empty result for sizes that are
 * not positive or that need more pixels than were given.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/png.h"

namespace {

// A pattern in which every pixel of a row differs from its neighbours.
std::vector<uint32_t> Pattern(int width, int height) {
    // Each channel steps differently with x and y, so swapped channels or axes show up: x = 1, y =
    // 0 gives 0xFF250701, while x = 0, y = 1 gives 0xFF65000D.
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(0xFF000000u | static_cast<uint32_t>((x * 37 + y * 101) & 0xFF) << 16 |
                          static_cast<uint32_t>((x * 7) & 0xFF) << 8 | static_cast<uint32_t>((y * 13 + x) & 0xFF));
    return out;
}

}  // namespace

TEST(ResPng, EncodedPixelsDecodeBackExactly) {
    kittest::App app;
    struct Case {
        int width, height;
    };
    // 200 x 100 needs more than one stored block of the deflate stream.
    const Case cases[] = {{1, 1}, {3, 2}, {32, 32}, {200, 100}, {1, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 1000 + c.height);
        std::vector<uint32_t> pixels = Pattern(c.width, c.height);
        std::vector<unsigned char> file = PngEncode(c.width, c.height, pixels);
        ASSERT_FALSE(file.empty());
        // The entry points into file, which must therefore stay alive and unchanged until the
        // picture is decoded.
        const KitPictureRes res[] = {{9000, file.data(), file.size(), 0, 0}};
        KitResRegisterPictures(res, 1);
        IMAGE image = xvt_res_get_image(9000);
        ASSERT_NE(image, nullptr);
        short width, height;
        xvt_image_get_dimensions(image, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // Mismatches are counted, so a broken picture gives one failure and not up to 20000.
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (xvt_image_get_pixel(image, PNT{static_cast<short>(y), static_cast<short>(x)}) !=
                    (pixels[y * c.width + x] & 0xFFFFFF))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
        xvt_image_destroy(image);
        // Removes the entry before file is destroyed at the end of this round, and frees id 9000
        // for the next.
        KitResClearPictures();
    }
}

TEST(ResPng, SizesThePixelsCannotFillGiveNoFile) {
    struct Case {
        int width, height;
        size_t pixels;
    };
    // Sixteen pixels would fill 4 x 4, so the first four cases fail on their size alone; the last
    // two have a good size but too few pixels.
    const Case cases[] = {{0, 4, 16}, {4, 0, 16}, {-1, 4, 16}, {4, -1, 16}, {4, 4, 15}, {4, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        EXPECT_TRUE(PngEncode(c.width, c.height, std::vector<uint32_t>(c.pixels, 0xFF000000u)).empty());
    }
}
