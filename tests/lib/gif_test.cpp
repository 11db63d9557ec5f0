/*
 * Writes GIF files in memory, some of them cut short or damaged, decodes them and compares size,
 * colours and pixels with what went in. Many tests take two paths that must agree: a finished
 * store document decoded in one call, and a growing one whose loader is called again after every
 * chunk. Either way the image is copied into a plain struct and destroyed, so that the fixture can
 * demand that no image is left alive after a test. The fixture also supplies the page background
 * through the application services, and one test puts a size budget in their place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/image.h"
#include "kit/test_driver.h"
#include "lib/appservices.h"
#include "lib/gif.h"
#include "lib/store.h"
#include "tests/support/gifwriter.h"
#include "tests/support/tempfolder.h"

using testsupport::GifFile;
using testsupport::GifFrame;

namespace {

// What a decode gave: the image's size, colour table and pixels.
struct Decoded {
    // False when the decoder gave no image; the size, colours and pixels then keep their empty
    // defaults.
    bool image = false;
    int width = 0, height = 0;
    std::vector<COLOR> colours;
    std::vector<uint8_t> pixels;
    bool complete = false;  // the loader reached the end of the image

    // The complete flag is left out on purpose: decoding in one call has no loader to ask and
    // leaves it false, so a fed result could never equal a whole one.
    bool operator==(const Decoded& o) const {
        return image == o.image && width == o.width && height == o.height && colours == o.colours &&
               pixels == o.pixels;
    }
};

// Takes the image apart and destroys it.
Decoded Take(IMAGE image) {
    Decoded d;
    if (!image) return d;
    d.image = true;
    short w, h;
    xvt_image_get_dimensions(image, &w, &h);
    d.width = w;
    d.height = h;
    for (short i = 0; i < xvt_image_get_ncolors(image); ++i) d.colours.push_back(xvt_image_get_clut(image, i));
    for (short y = 0; y < h; ++y) {
        const uint8_t* row = xvt_image_get_scanline(image, y);
        // One byte per pixel and exactly w bytes per row, so pixel x,y stands at y * width + x,
        // which the pattern tests count on.
        d.pixels.insert(d.pixels.end(), row, row + w);
    }
    xvt_image_destroy(image);
    return d;
}

StoreId Document(const std::string& bytes) {
    StoreWriter* w = StoreCreate(200, "image/gif");
    StoreWriterWrite(w, static_cast<int32_t>(bytes.size()), bytes.data());
    return StoreFinish(w);
}

Decoded DecodeWhole(const std::string& bytes) {
    StoreReader* r = StoreOpen(Document(bytes), nullptr);
    Decoded d = Take(GifDecode(r));
    StoreClose(r);
    return d;
}

// Decodes the bytes while they arrive, chunk by chunk, through one reader of
// a document that grows as a reply does.  Every call that gives an image
// must give the same one.
Decoded DecodeFed(const std::string& bytes, size_t chunk = 1, bool* early = nullptr) {
    StoreWriter w;
    StoreWriterBegin(&w, 200, "image/gif");
    // The flush before any byte is written gives the id under which the reader opens a document
    // that is still empty.
    StoreReader* r = StoreOpen(StoreWriterFlush(&w), nullptr);
    GifLoader* loader = GifOpen(r);
    IMAGE image = nullptr;
    bool shown_early = false;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        // The last chunk may be shorter: 1000 bytes in chunks of 997 come as 997 and 3.
        size_t n = std::min(chunk, bytes.size() - at);
        StoreWriterWrite(&w, static_cast<int32_t>(n), bytes.data() + at);
        StoreWriterFlush(&w);
        IMAGE now = GifDecodeMore(loader);
        // Once an image has been given, a later call that gives another one, or none, fails here.
        EXPECT_TRUE(!image || now == image) << "another image at byte " << at;
        // An image counts as early when bytes were still to come after this chunk.
        if (now && at + n < bytes.size()) shown_early = true;
        image = now;
    }
    StoreWriterFinish(&w);
    // The calls in the loop could not know that no more bytes would come, so one more is made
    // after the writer has finished.
    IMAGE last = GifDecodeMore(loader);
    EXPECT_TRUE(!image || last == image);
    // The loader's row is -1 once it has reached the image's end. It has to be read before the
    // loader is closed, while the image outlives both loader and reader and is taken apart last.
    bool complete = loader->row == -1;
    GifClose(loader);
    StoreClose(r);
    if (early) *early = shown_early;
    Decoded d = Take(last);
    d.complete = complete;
    return d;
}

// What a frame should decode to, with the table in use.
Decoded Expected(const GifFrame& frame, const std::vector<COLOR>& table) {
    Decoded d;
    d.image = true;
    d.width = frame.width;
    d.height = frame.height;
    d.pixels = frame.pixels;
    d.colours = table;
    // The table is filled up with zero entries to a power of two, at least 2, as a GIF stores it:
    // 2 stays 2, 4 stays 4, and 5 would become 8.
    d.colours.resize(size_t(2) << [&] {
        int bits = 0;
        while ((size_t(2) << bits) < table.size()) ++bits;
        return bits;
    }());
    return d;
}

// With the default of 256 colours the global table takes 768 bytes. Tests that cut the file at 13
// + 768 depend on that.
GifFile OneFrame(const GifFrame& frame, int colours = 256) {
    GifFile file;
    file.globalColours = testsupport::GifPalette(colours);
    file.frames.push_back(frame);
    return file;
}

GifFrame Noise(int width, int height, int minCodeSize = 8, uint32_t seed = 1) {
    return testsupport::GifNoiseFrame(width, height, minCodeSize, seed);
}

// A frame whose rows all differ and repeat within, so the LZW table fills
// with long strings.
GifFrame Stripes(int width, int height) {
    // Values stay below 16, so a table of 16 colours covers them. Each lasts three pixels, and a
    // row starts 5 further on than the one above: row 1 begins 5, 5, 5, 6.
    GifFrame f;
    f.width = width;
    f.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) f.pixels.push_back(static_cast<uint8_t>((y * 5 + x / 3) % 16));
    return f;
}

// Greys from black (entry 0, the darkest) to white (255, the lightest).
std::vector<COLOR> Greys() {
    std::vector<COLOR> out;
    // The multiplication puts the same value into all three channels, so 0x80 gives 0x808080.
    for (COLOR i = 0; i < 256; ++i) out.push_back(i * 0x010101);
    return out;
}

// The placeholder pattern's pixel.
uint8_t Pattern(int x, int y, uint8_t light, uint8_t dark) { return x % 4 == y % 4 ? dark : light; }

// Every test runs with services installed that know just the background colour, and has to destroy
// each image it caused to be made.
class GifDecoder : public testing::Test {
protected:
    void SetUp() override {
        AppServices services{};
        // The transparency test looks for this same value in the decoded colour table.
        services.backColor = [] { return COLOR{0x123456}; };
        AppServicesInstall(&services);
    }
    void TearDown() override {
        AppServicesInstall(nullptr);
        EXPECT_EQ(kittest::live_images(), 0);
    }
};

}  // namespace

TEST_F(GifDecoder, DecodesAFileByteAtATimeAsWhole) {
    GifFrame interlaced = Noise(13, 11, 8, 2);
    interlaced.interlaced = true;
    GifFrame transparent = Stripes(20, 7);
    transparent.control = true;
    transparent.transparent = 3;
    transparent.extensions = testsupport::GifExtension(0xFE, "a comment") +
                             testsupport::GifExtension(0xFF, "NETSCAPE2.0");
    GifFrame local = Noise(9, 9, 4, 3);
    local.localColours = testsupport::GifPalette(16);
    // Sub-blocks of 5 bytes make codes run across block ends. The file's global table has 4
    // colours, so the frame's 16 must come from its local one.
    local.subBlockSize = 5;
    // Past the store's memory limit, so the reader follows the body into its file.
    GifFrame large = Noise(200, 150, 8, 4);
    struct Case {
        const char* what;
        GifFile file;
        size_t chunk;
    } cases[] = {
        {"interlaced", OneFrame(interlaced), 1},
        {"transparent, after other extensions", OneFrame(transparent, 16), 1},
        {"local table, short sub-blocks", OneFrame(local, 4), 1},
        {"larger than memory holds", OneFrame(large), 997},
    };
    for (const Case& c : cases) {
        std::string bytes = testsupport::GifWrite(c.file);
        Decoded whole = DecodeWhole(bytes);
        bool early = false;
        Decoded fed = DecodeFed(bytes, c.chunk, &early);
        // Checked before the comparison counts for much, since two decodes that both gave no image
        // would be equal.
        EXPECT_TRUE(whole.image) << c.what;
        EXPECT_EQ(fed, whole) << c.what;
        // Pixels are table indices, so the transparent frame matches too although one of its
        // colours was replaced. The interlaced frame is held in display order, so its rows must be
        // back in their places.
        EXPECT_EQ(whole.pixels, c.file.frames[0].pixels) << c.what;
        EXPECT_TRUE(fed.complete) << c.what;
        EXPECT_TRUE(early) << c.what << ": no image before the end";
    }
}

TEST_F(GifDecoder, TransparentEntryShowsThePageBackground) {
    struct Case {
        const char* what;
        int transparent;
        // Built with an explicit length because of its NUL bytes. In the longer block the first
        // byte sets the transparency bit, the fourth names entry 1, and the fifth, beyond the
        // usual four, must be passed over.
        std::string control;  // raw extension, when not the writer's
        int changed;          // the entry that shows the background, or -1
    } cases[] = {
        {"transparency bit set", 2, "", 2},
        {"bit clear", -1, "", -1},
        {"index past the table", 200, "", -1},
        {"longer block", -1, testsupport::GifExtension(0xF9, std::string("\x01\0\0\x01\x07", 5)), 1},
    };
    for (const Case& c : cases) {
        GifFrame f = Noise(6, 5, 2);
        // The writer's own control extension is left out when a raw one is given, so the two never
        // stand in one file.
        f.control = c.control.empty();
        f.transparent = c.transparent;
        f.extensions = c.control;
        GifFile file = OneFrame(f, 4);
        std::vector<COLOR> table = file.globalColours;
        // Just the colour of that entry changes; the pixels go on pointing to it. Index 200 in a
        // table of 4 changes nothing.
        if (c.changed >= 0) table[size_t(c.changed)] = 0x123456;
        Decoded d = DecodeWhole(testsupport::GifWrite(file));
        EXPECT_EQ(d, Expected(f, table)) << c.what;
    }
}

TEST_F(GifDecoder, FillsEveryRowOfAnInterlacedImageOnce) {
    // The passes start at rows 0, 4, 2 and 1 with steps of 8, 8, 4 and 2. Height 5 comes in the
    // order 0, 4, 2, 1, 3; at heights 1 to 3 some passes have no row and must be skipped.
    for (int height : {1, 2, 3, 5, 9}) {
        GifFrame f;
        f.width = 3;
        f.height = height;
        // Every pixel gets its own value, up to 26 at height 9, so a row that is misplaced,
        // doubled or missing shows.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 3; ++x) f.pixels.push_back(static_cast<uint8_t>(y * 3 + x));
        f.interlaced = true;
        std::string bytes = testsupport::GifWrite(OneFrame(f));
        Decoded d = DecodeFed(bytes);
        EXPECT_TRUE(d.complete) << height;
        EXPECT_EQ(d.pixels, f.pixels) << height;
        EXPECT_EQ(DecodeWhole(bytes), d) << height;
    }
}

TEST_F(GifDecoder, DecodesAFullTwelveBitTableWithoutAClearCode) {
    struct Case {
        const char* what;
        GifFrame frame;
    } cases[] = {
        {"8-bit noise", Noise(120, 100, 8, 5)},
        {"2-bit noise", Noise(200, 150, 2, 6)},
        {"long strings", Stripes(300, 200)},
    };
    for (Case& c : cases) {
        // The encoder goes on with a full table of 4096 entries and sends no clear code. The
        // decoder has to stop adding entries and keep reading 12-bit codes with the table it has.
        c.frame.clearWhenFull = false;
        GifFile file = OneFrame(c.frame);
        Decoded d = DecodeWhole(testsupport::GifWrite(file));
        EXPECT_EQ(d.pixels, c.frame.pixels) << c.what;
        // The same pixels with clear codes, for the contrast.
        c.frame.clearWhenFull = true;
        EXPECT_EQ(DecodeWhole(testsupport::GifWrite(OneFrame(c.frame))), d) << c.what;
    }
}

TEST_F(GifDecoder, ReadsCodesAcrossSubBlockBoundaries) {
    // Codes start at 3 bits for size 2 and at 9 bits for size 8. In sub-blocks of one byte every
    // 9-bit code spans at least two of them; 255 is the most a length byte can state.
    for (int minCodeSize : {2, 8})
        for (int size : {1, 2, 3, 4, 7, 254, 255}) {
            GifFrame f = Noise(40, 30, minCodeSize, uint32_t(size));
            f.subBlockSize = size;
            Decoded d = DecodeWhole(testsupport::GifWrite(OneFrame(f)));
            EXPECT_EQ(d.pixels, f.pixels) << "code size " << minCodeSize << ", sub-blocks of " << size;
        }
}

TEST_F(GifDecoder, LocalColourTableSetsEveryColour) {
    GifFrame only = Noise(16, 16, 8, 7);
    only.localColours = testsupport::GifPalette(256);
    GifFile none;
    // The frame goes into a file without a global table, so the colours can come from nowhere
    // else.
    none.frames.push_back(only);
    Decoded d = DecodeWhole(testsupport::GifWrite(none));
    EXPECT_EQ(d, Expected(only, only.localColours));
    ASSERT_EQ(d.colours.size(), 256u);

    // A local table of 2 in place of a global one of 8.
    GifFrame two = Noise(5, 4, 2, 8);
    // Noise for code size 2 may hold values above 1, which a table of two colours does not have.
    // The code size itself stays at 2, the smallest the decoder accepts.
    for (uint8_t& p : two.pixels) p &= 1;
    two.localColours = {0xFF0000, 0x00FF00};
    GifFile over = OneFrame(two, 8);
    // Exactly two colours are expected: no entry of the global table of 8 may be left behind them.
    EXPECT_EQ(DecodeWhole(testsupport::GifWrite(over)), Expected(two, two.localColours));
}

TEST_F(GifDecoder, AnimatedFileGivesItsFirstFrame) {
    GifFile file = OneFrame(Noise(12, 10, 8, 9));
    // Other seeds give the later frames other pixels, so a decoder that went on to them would be
    // caught.
    for (uint32_t seed : {10u, 11u}) {
        GifFrame next = Noise(12, 10, 8, seed);
        next.control = true;
        file.frames.push_back(next);
    }
    file.frames[0].control = true;
    std::string bytes = testsupport::GifWrite(file);
    Decoded d = DecodeWhole(bytes);
    EXPECT_EQ(d.pixels, file.frames[0].pixels);
    // When fed, the image already exists while the later frames arrive, and they must not draw
    // over it.
    EXPECT_EQ(DecodeFed(bytes), d);
}

TEST_F(GifDecoder, RefusesFilesThatGiveNoImage) {
    // Applies one change to an otherwise good frame of 8 by 6 and gives the file's bytes, so each
    // refusal has a single cause.
    auto with = [](auto change) {
        GifFrame f = Noise(8, 6);
        change(f);
        return testsupport::GifWrite(OneFrame(f));
    };
    std::string good = with([](GifFrame&) {});
    GifFile gif88 = OneFrame(Noise(8, 6));
    gif88.signature = "GIF88a";
    struct Case {
        const char* what;
        // The signature and screen descriptor take 13 bytes and the colour table 768, so the image
        // descriptor starts at 781. The declared sizes change what the header says and leave the
        // pixels alone. 8192 by 8193 keeps both sides within 16384, yet its product is 8192 pixels
        // over 64 M.
        std::string bytes;
    } cases[] = {
        {"GIF88a", testsupport::GifWrite(gif88)},
        {"not a GIF", "<HTML><BODY>Not found</BODY></HTML>"},
        {"trailer before the image", good.substr(0, 13 + 768) + ";" + good.substr(13 + 768)},
        {"foreign byte before the image", good.substr(0, 13 + 768) + "x" + good.substr(13 + 768)},
        {"ends in the screen descriptor", good.substr(0, 10)},
        {"ends before the image descriptor", good.substr(0, 13 + 768)},
        {"ends in the image descriptor", good.substr(0, 13 + 768 + 5)},
        {"minimum code size 0", with([](GifFrame& f) { f.declaredCodeSize = 0; })},
        {"minimum code size 1", with([](GifFrame& f) { f.declaredCodeSize = 1; })},
        {"minimum code size 9", with([](GifFrame& f) { f.declaredCodeSize = 9; })},
        {"minimum code size 12", with([](GifFrame& f) { f.declaredCodeSize = 12; })},
        {"no width", with([](GifFrame& f) { f.declaredWidth = 0; })},
        {"no height", with([](GifFrame& f) { f.declaredHeight = 0; })},
        {"16385 wide", with([](GifFrame& f) { f.declaredWidth = 16385; })},
        {"65535 high", with([](GifFrame& f) { f.declaredHeight = 65535; })},
        {"over 64 M pixels", with([](GifFrame& f) { f.declaredWidth = 8192, f.declaredHeight = 8193; })},
        {"control block of 3 bytes",
         with([](GifFrame& f) { f.extensions = testsupport::GifExtension(0xF9, std::string("\x01\0\0", 3)); })},
        {"control extension without its block",
         with([](GifFrame& f) { f.extensions = testsupport::GifExtension(0xF9, "") + testsupport::GifExtension(0xFE, "abcd"); })},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeWhole(c.bytes).image) << c.what;
        // The loader must not give an image at any step of the feeding either, since one given
        // early would have to be given again at the end.
        EXPECT_FALSE(DecodeFed(c.bytes).image) << c.what << ", fed";
    }
    // The edge that still decodes.
    Decoded wide = DecodeWhole(with([](GifFrame& f) { f.width = 16384, f.height = 1, f.pixels.assign(16384, 5); }));
    // One pixel less than the width refused above, so the two together fix the limit.
    EXPECT_EQ(wide.width, 16384);
}

TEST_F(GifDecoder, TruncatedFileKeepsThePatternRows) {
    // Pixels between the darkest and the lightest grey, which the pattern uses.
    GifFrame f;
    f.width = 24;
    f.height = 16;
    f.pixels = testsupport::GifNoise(24 * 16, 200, 15);
    // The shifted values have to lie between 1 and 254. The pattern here is made of 0 and 255, and
    // the border between decoded and untouched pixels is found at the first one that differs.
    for (uint8_t& p : f.pixels) p = static_cast<uint8_t>(p + 20);
    f.subBlockSize = 16;  // a sub-block is decoded once it is whole
    GifFile file = OneFrame(f);
    file.globalColours = Greys();
    std::string whole = testsupport::GifWrite(file);
    // 792 bytes: signature and screen descriptor, 256 colours of three bytes, the image descriptor
    // and the byte for the minimum code size.
    const size_t data = 13 + 768 + 10 + 1;  // the first sub-block's length byte
    ASSERT_GT(whole.size(), data + 100);
    // The first two cuts leave no data byte, so the whole image is pattern. The cut at data + 20
    // keeps the first sub-block, which takes 17 bytes with its length, and pixels must appear.
    for (size_t cut : {data, data + 1, data + 20, data + 100, whole.size() - 10}) {
        for (bool fed : {false, true}) {
            std::string bytes = whole.substr(0, cut);
            Decoded d = fed ? DecodeFed(bytes) : DecodeWhole(bytes);
            ASSERT_TRUE(d.image) << cut;
            // Asked of the fed decode alone, as the other one never sets the flag.
            EXPECT_FALSE(fed && d.complete) << cut;
            // Decoded pixels first, then the pattern to the end.
            size_t i = 0;
            while (i < d.pixels.size() && d.pixels[i] == f.pixels[i]) ++i;
            EXPECT_TRUE(cut <= data + 1 || i > 0) << cut;
            EXPECT_LT(i, d.pixels.size()) << cut;
            for (; i < d.pixels.size(); ++i) {
                // With a width of 24, index 50 is column 2 of row 2; both leave 2 when divided by
                // 4, so that pixel is dark.
                int x = int(i) % f.width, y = int(i) / f.width;
                ASSERT_EQ(d.pixels[i], Pattern(x, y, 255, 0)) << cut << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(GifDecoder, PatternTakesTheLightestAndDarkestEntries) {
    struct Case {
        const char* what;
        std::vector<COLOR> table;
        // Entry numbers, not colours. With equal whites at 0 and 2 and equal blacks at 1 and 3,
        // the later ones win, which gives 2 and 3.
        uint8_t light, dark;
    } cases[] = {
        {"black and white", {0x000000, 0xFFFFFF}, 1, 0},
        {"green counts most", {0x0000FF, 0xFF0000, 0x00FF00, 0x808080}, 2, 0},
        {"ties go to the higher entry", {0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000}, 2, 3},
        {"all white: none darker than white", {0xFFFFFF, 0xFFFFFF}, 1, 0},
    };
    for (const Case& c : cases) {
        GifFrame f = Noise(9, 7, 2);
        GifFile file = OneFrame(f, int(c.table.size()));
        file.globalColours = c.table;
        // The bytes are cut right after the code size: with two colours that is 13 + 6 + 10 + 1 =
        // 30 bytes.
        std::string bytes = testsupport::GifWrite(file);
        // Up to the code size: the image exists, no pixel has come.
        Decoded d = DecodeWhole(bytes.substr(0, 13 + 3 * c.table.size() + 10 + 1));
        ASSERT_TRUE(d.image) << c.what;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                ASSERT_EQ(d.pixels[size_t(y * f.width + x)], Pattern(x, y, c.light, c.dark))
                    << c.what << " at " << x << "," << y;
    }
}

TEST_F(GifDecoder, DamagedOrEndedDataStopsForGood) {
    GifFrame f = Noise(10, 8, 8, 12);
    GifFile file = OneFrame(f);
    file.globalColours = Greys();
    // Everything up to and including the minimum code size, so that each case can put its own code
    // stream after it.
    const std::string head = testsupport::GifWrite(file).substr(0, 13 + 768 + 10 + 1);
    const std::string all = testsupport::GifLzwEncode(f.pixels, 8, true);
    // The first 30 pixels are three whole rows of 10.
    std::vector<uint8_t> top(f.pixels.begin(), f.pixels.begin() + 30);
    // 9-bit codes, least significant bit first: clear (256), root 5, then
    // 511, far past the next free entry (258).
    const std::string damaged = std::string("\x00\x0B\xFC\x07", 4);
    // Both cases append the codes of a complete image after the point where decoding must stop. A
    // decoder that took them up again would draw pixels where the pattern is expected.
    struct Case {
        const char* what;
        std::string data;
        std::vector<uint8_t> first;  // the pixels that come before the stop
    } cases[] = {
        // Three rows and their end code, then a whole image's codes.
        {"data after the end code", testsupport::GifLzwEncode(top, 8, true) + all, top},
        {"a code past the table", damaged + all, {5}},
    };
    for (const Case& c : cases) {
        std::string bytes = head + testsupport::GifSubBlocks(c.data, 255) + ";";
        for (bool fed : {false, true}) {
            Decoded d = fed ? DecodeFed(bytes) : DecodeWhole(bytes);
            ASSERT_TRUE(d.image) << c.what;
            EXPECT_EQ(std::vector<uint8_t>(d.pixels.begin(), d.pixels.begin() + long(c.first.size())), c.first)
                << c.what;
            // From the stop to the last pixel the pattern must be untouched, with white as entry
            // 255 and black as entry 0.
            for (size_t i = c.first.size(); i < d.pixels.size(); ++i)
                ASSERT_EQ(d.pixels[i], Pattern(int(i) % 10, int(i) / 10, 255, 0)) << c.what << " pixel " << i;
        }
    }
}

TEST_F(GifDecoder, LoadsAFile) {
    testsupport::TempFolder dir;
    GifFrame small = Noise(7, 5, 8, 13);
    GifFrame large = Noise(250, 200, 8, 14);  // beyond a store document's memory
    EXPECT_EQ(Take(GifLoadFile(dir.Write("small.gif", testsupport::GifWrite(OneFrame(small))).c_str())).pixels,
              small.pixels);
    EXPECT_EQ(Take(GifLoadFile(dir.Write("large.gif", testsupport::GifWrite(OneFrame(large))).c_str())).pixels,
              large.pixels);
    // A missing file, a page that is no GIF and a null reader all give no image, and closing a
    // null loader has to be harmless.
    EXPECT_FALSE(Take(GifLoadFile(dir.Path("missing.gif").c_str())).image);
    EXPECT_FALSE(Take(GifLoadFile(dir.Write("page.gif", "<HTML>").c_str())).image);
    EXPECT_FALSE(GifDecode(nullptr));
    EXPECT_FALSE(GifOpen(nullptr));
    GifClose(nullptr);
}

// The program's budget is asked with the image's size before anything is
// made: a small file that claims 16384 by 4096 (64 MB of pixels) gives no
// image when it says no, the same file decodes when it says yes.
TEST_F(GifDecoder, AsksThePicturesBudgetBeforeTheImageIsMade) {
    // Static, so that the callback below reaches it without a capture. It keeps its contents
    // between runs of the test in one process, hence the clearing.
    static std::vector<std::vector<int32_t>> asked;
    asked.clear();
    AppServices services{};
    services.imageAdmit = [](int32_t width, int32_t height, int format) {
        asked.push_back({width, height, format});
        // The limit is 1048576 pixels, which 1024 by 1024 meets exactly and is admitted; the
        // claimed 67108864 are refused.
        return int64_t(width) * height <= 1 << 20;
    };
    // Takes the place of the fixture's services, so there is no background colour in this test.
    AppServicesInstall(&services);
    GifFrame claim = Noise(4, 4);
    // Neither the sides nor the product go past the decoder's own limits, so the refusal is left
    // to the budget.
    claim.declaredWidth = 16384;
    claim.declaredHeight = 4096;
    std::string bytes = testsupport::GifWrite(OneFrame(claim, 4));
    EXPECT_LT(bytes.size(), 100u);
    EXPECT_FALSE(DecodeWhole(bytes).image);
    EXPECT_FALSE(DecodeFed(bytes).image);
    EXPECT_EQ(kittest::live_images(), 0);
    // The first question must carry the size the header claims, not that of the 4 by 4 pixels in
    // the file.
    EXPECT_EQ(asked.front(), (std::vector<int32_t>{16384, 4096, IMAGE_MAPPED}));
    Decoded small = DecodeWhole(testsupport::GifWrite(OneFrame(Noise(1024, 1024), 4)));
    EXPECT_EQ(small.width, 1024);
    EXPECT_EQ(asked.back(), (std::vector<int32_t>{1024, 1024, IMAGE_MAPPED}));
}
