/*
 * Writes small XBM texts to a temporary file, reads them with ImageReadXbm and compares the
 * resulting pictures pixel by pixel. A table of cases covers both the texts that give a picture,
 * damaged ones among them, and those that must give none; around each read the open descriptors
 * are counted, and for refused texts the live images too. Two further tests check the colours the
 * picture takes from the system colour globals and the silent answer for a file that doesn't
 * exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/image.h"
#include "kit/test_driver.h"
#include "shell/services.h"
#include "tests/support/descriptors.h"
#include "tests/support/tempfolder.h"
#include "view/xbm.h"

namespace {

// The image's pixels as rows of '#' (text colour) and '.' (background).
std::vector<std::string> Rows(IMAGE image) {
    short w, h;
    xvt_image_get_dimensions(image, &w, &h);
    std::vector<std::string> rows;
    for (short y = 0; y < h; ++y) {
        const uint8_t* row = xvt_image_get_scanline(image, y);
        std::string text;
        // An index other than 0 or 1 becomes '?', which no expected row contains, so a stray pixel
        // value fails the comparison visibly.
        for (short x = 0; x < w; ++x) text += row[x] == 1 ? '#' : row[x] == 0 ? '.' : '?';
        rows.push_back(text);
    }
    return rows;
}

// Puts a CR before each LF, so that the same picture can be tested with both kinds of line ends.
std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The rows of a picture of background only, for cases whose bits are not read or are 0.
std::vector<std::string> Blank(int width, int height) { return std::vector<std::string>(size_t(height), std::string(size_t(width), '.')); }

// Ten pixels need two bytes a row, so the four bytes make two rows, and six bits of each second
// byte are left over.
const char kWidthTen[] =
    "#define t_width 10\n#define t_height 2\nstatic char t_bits[] = {\n   0x01, 0xfd, 0x80, 0x02};\n";

}  // namespace

TEST(XbmReader, ReadsTheBitArrayTheWayItsFormatsSay) {
    // One text and the picture it must give; the name labels failures through the trace.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;  // empty: no image
    };
    // The lowest bit is the leftmost pixel. Row 0: 0x01 sets pixel 0, and 0xfd has bit 0 set and
    // bit 1 clear, giving pixels 8 and 9 as "#.". Row 1: 0x80 sets pixel 7 and 0x02 sets pixel 9.
    const std::vector<std::string> widthTen = {"#.......#.", ".......#.#"};
    // The limits are tested from both sides: a side of 16384 is read and 16385 refused, while
    // 16384 by 4097 has allowed sides but too many pixels. 4294967304 is 2 to the 32nd plus 8, so
    // a reader keeping only 32 bits would take it for a good width of 8.
    const Case cases[] = {
        {"width 10: two bytes a row, bits 2 to 7 of the second ignored", kWidthTen, widthTen},
        {"CR LF line ends", Crlf(kWidthTen), widthTen},
        {"no blanks, capital hexadecimal digits, any names",
         "#define a 8\n#define b 2\nstatic char c[] = {0xFF,0x0F};", {"########", "####...."}},
        {"an array name run into its brace takes the array with it",
         "#define a 8\n#define b 1\nstatic char c[]={0xFF};", Blank(8, 1)},
        {"a short array repeats its last byte",
         "#define s_width 8\n#define s_height 3\nstatic char s_bits[] = { 0x81, 0x18 };\n",
         {"#......#", "...##...", "...##..."}},
        {"the array ends with the file",
         "#define s_width 8\n#define s_height 3\nstatic char s_bits[] = { 0x81, 0x18",
         {"#......#", "...##...", "...##..."}},
        {"static unsigned char: none of the bytes is read",
         "#define u_width 12\n#define u_height 2\nstatic unsigned char u_bits[] = {\n 0xff, 0xff, 0xff, 0xff };\n",
         Blank(12, 2)},
        {"hot-spot defines before the array",
         "#define h_width 8\n#define h_height 2\n#define h_x_hot 1\n#define h_y_hot 1\n"
         "static char h_bits[] = { 0xff, 0xff };\n",
         Blank(8, 2)},
        {"an unreadable first byte is 0", "#define z_width 8\n#define z_height 1\nstatic char z_bits[] = { zz, 0xff };",
         Blank(8, 1)},
        {"an unreadable later byte repeats the one before, and so does the rest",
         "#define r_width 8\n#define r_height 3\nstatic char r_bits[] = { 0x0f, 0xzz, 0xf0 };",
         {"####....", "####....", "####...."}},
        {"a side of 16384", "#define w 16384\n#define h 1\nstatic char b[] = { 0x00 };", Blank(16384, 1)},
        {"no header", "static char n_bits[] = { 0x01 };\n", {}},
        {"one header line", "#define o_width 8\nstatic char o_bits[] = { 0x01 };\n", {}},
        {"a width of 0", "#define w 0\n#define h 1\nstatic char b[] = { 0x01 };\n", {}},
        {"a negative height", "#define w 8\n#define h -3\nstatic char b[] = { 0x01 };\n", {}},
        {"a side of 16385", "#define w 16385\n#define h 1\nstatic char b[] = { 0x01 };\n", {}},
        {"more pixels than any image", "#define w 16384\n#define h 4097\nstatic char b[] = { 0x01 };\n", {}},
        {"a side of twenty digits", "#define w 99999999999999999999\n#define h 1\n", {}},
        {"a side past 32 bits that wraps to 8", "#define w 4294967304\n#define h 1\n", {}},
    };
    testsupport::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("picture.xbm", c.text);
        // Both counts are taken just before the read, so that each case is judged only by what it
        // leaves behind itself.
        long before = kittest::live_images();
        int open = testsupport::OpenDescriptorCount();
        IMAGE image = ImageReadXbm(path.c_str());
        EXPECT_EQ(testsupport::OpenDescriptorCount(), open);
        // A refused text must give no image and also free any it had begun to build.
        if (c.rows.empty()) {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(kittest::live_images(), before);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(xvt_image_get_format(image), IMAGE_MAPPED);
        EXPECT_EQ(Rows(image), c.rows);
        xvt_image_destroy(image);
    }
}

TEST(XbmReader, PaintsInThePageColours) {
    // The two colours are globals shared with other tests, so they are kept here and put back at
    // the end.
    const COLOR back = SysBackColor, text = SysTextColor;
    SysBackColor = 0xFFFFE0;
    SysTextColor = 0x000080;
    testsupport::TempFolder dir;
    std::string path = dir.Write("picture.xbm", kWidthTen);
    IMAGE image = ImageReadXbm(path.c_str());
    ASSERT_NE(image, nullptr);
    // Compared in one go: two colours, background at index 0 and text at index 1, then a pixel
    // whose bit is set (the first of 0x01) and one whose bit is clear.
    EXPECT_EQ(std::vector<COLOR>({COLOR(xvt_image_get_ncolors(image)), xvt_image_get_clut(image, 0),
                                  xvt_image_get_clut(image, 1), xvt_image_get_pixel(image, PNT{0, 0}),
                                  xvt_image_get_pixel(image, PNT{0, 1})}),
              std::vector<COLOR>({2, 0xFFFFE0, 0x000080, 0x000080, 0xFFFFE0}));
    xvt_image_destroy(image);
    SysBackColor = back;
    SysTextColor = text;
}

TEST(XbmReader, AMissingFileGivesNoneWithoutABox) {
    kittest::App app;
    testsupport::TempFolder dir;
    EXPECT_EQ(ImageReadXbm((dir / "absent.xbm").c_str()), nullptr);
    EXPECT_TRUE(app.boxes().boxes().empty());
}
