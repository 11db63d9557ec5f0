/*
 * Encodes pictures with JpegEncode, writes them to a temporary folder or wraps them in a memory
 * stream, and reads them back through the decoder, at one go or in steps. Results are held against
 * a plain libjpeg decode, a known flat colour, or the shared broken placeholder. Reading needs a
 * live kittest::App, whose display type decides whether the image comes out as RGB or mapped.
 * Around the reads, counts of live images, open descriptors or image bytes are taken before and
 * after, so an image must be destroyed before the second count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/attr.h"
#include "kit/image.h"
#include "kit/test_driver.h"
#include "lib/gif.h"
#include "shell/services.h"
#include "tests/support/jpegwriter.h"
#include "tests/support/descriptors.h"
#include "tests/support/tempfolder.h"
#include "view/imagecache.h"
#include "view/jpeg.h"

using testsupport::JpegEncode;
using testsupport::JpegPlain;
using testsupport::JpegSpec;

namespace {

// The display type is handed over when the App is built, so a test that needs several displays
// builds an App for each case.
kittest::Options Display(long type) {
    kittest::Options options;
    options.attrs[ATTR_DISPLAY_TYPE] = type;
    return options;
}

// The placeholders exist before a count is taken: they live for the whole run.
long LiveImages() {
    ImageBrokenIcon();
    ImagePendingIcon();
    return kittest::live_images();
}

JpegSpec Spec(int width, int height) {
    JpegSpec s;
    s.width = width;
    s.height = height;
    return s;
}

// Takes the spec by value, so a shared one such as `photo` stays as it was. In the case names 1,1
// stands for 4:4:4 and 2,1 for 4:2:2; an untouched spec is 4:2:0.
JpegSpec Sampled(JpegSpec s, int h, int v) {
    s.hSample = h;
    s.vSample = v;
    return s;
}

JpegSpec Progressive(JpegSpec s) {
    s.progressive = true;
    return s;
}

JpegSpec Grey(JpegSpec s) {
    s.components = 1;
    return s;
}

JpegSpec Exif(JpegSpec s) {
    s.exif = true;
    s.comments = {"made for a test"};
    return s;
}

// Markers the decoder skips, longer than it reads at once.
JpegSpec LongComments(JpegSpec s) {
    // Each comment stays below the 65533 bytes that one JPEG segment can carry, so two are needed
    // to pass that length.
    s.comments = {std::string(60000, 'a'), std::string(60000, 'b')};
    return s;
}

// The scans number 64 * (1 + refinements), by the cases below: 0 gives 64, 6 gives 448 and 10
// gives 704. The `progressive` flag is not set here.
JpegSpec Scans(int refinements) {
    JpegSpec s = Grey(Spec(16, 16));
    s.refinements = refinements;
    return s;
}

// Packs pixel i as 0xRRGGBB, so 10, 20, 30 becomes 0x0A141E. It needs a colour decode with three
// bytes a pixel; a grey one has a single byte and is indexed by i directly.
COLOR Rgb(const JpegPlain& plain, size_t i) {
    return COLOR(plain.pixels[3 * i]) << 16 | COLOR(plain.pixels[3 * i + 1]) << 8 | plain.pixels[3 * i + 2];
}

}  // namespace

// For each case the file is decoded twice, by plain libjpeg and by ImageReadJpeg, and the two are
// compared pixel by pixel in the way the case names.
TEST(JpegReader, DecodesEachKindInTheColoursOfTheDisplay) {
    // How the image must compare with a plain libjpeg decode of the file.
    enum Compare { SAME_RGB, SAME_GREY, MAPPED_COLOUR, MAPPED_GREY };
    struct Case {
        const char* name;
        JpegSpec spec;
        long display;
        IMAGE_FORMAT format;
        Compare compare;
        // Upper bound on the palette of a mapped image; RGB cases leave it 0 because it is not
        // checked for them.
        int maxColours;
        // For mapped colours: the most a channel may differ from the plain
        // decode on average (two greys can only keep the brightness).
        int maxError;
    };
    const JpegSpec photo = Spec(96, 64);
    JpegSpec large = Progressive(Sampled(Spec(640, 480), 1, 1));
    // High quality at full colour resolution pushes the file past 65536 bytes, which the loop
    // verifies.
    large.quality = 95;
    const Case cases[] = {
        {"baseline 4:2:0, direct colour", photo, DISPLAY_DIRECT, IMAGE_RGB, SAME_RGB, 0, 0},
        {"baseline 4:4:4, direct colour", Sampled(photo, 1, 1), DISPLAY_DIRECT, IMAGE_RGB, SAME_RGB, 0, 0},
        {"4:2:2 of odd size, direct colour", Sampled(Spec(33, 17), 2, 1), DISPLAY_DIRECT, IMAGE_RGB, SAME_RGB, 0, 0},
        {"progressive above 64 KB, direct colour", large, DISPLAY_DIRECT, IMAGE_RGB, SAME_RGB, 0, 0},
        {"Exif and a comment, direct colour", Exif(photo), DISPLAY_DIRECT, IMAGE_RGB, SAME_RGB, 0, 0},
        {"two comments of 60000 bytes, direct colour", LongComments(photo), DISPLAY_DIRECT, IMAGE_RGB, SAME_RGB, 0, 0},
        {"greyscale, direct colour", Grey(photo), DISPLAY_DIRECT, IMAGE_MAPPED, SAME_GREY, 256, 0},
        {"greyscale, 256 colours", Grey(photo), DISPLAY_COLOR_256, IMAGE_MAPPED, SAME_GREY, 256, 0},
        {"greyscale, 16 colours", Grey(photo), DISPLAY_COLOR_16, IMAGE_MAPPED, MAPPED_GREY, 16, 12},
        {"448 scans, direct colour", Scans(6), DISPLAY_DIRECT, IMAGE_MAPPED, SAME_GREY, 256, 0},
        {"baseline, 256 colours", photo, DISPLAY_COLOR_256, IMAGE_MAPPED, MAPPED_COLOUR, 256, 12},
        {"progressive, 256 colours", large, DISPLAY_COLOR_256, IMAGE_MAPPED, MAPPED_COLOUR, 256, 12},
        {"baseline, 16 colours", photo, DISPLAY_COLOR_16, IMAGE_MAPPED, MAPPED_COLOUR, 16, 24},
        {"colour, 256 greys", photo, DISPLAY_GRAY_256, IMAGE_MAPPED, SAME_GREY, 256, 0},
        {"colour, 16 greys", photo, DISPLAY_GRAY_16, IMAGE_MAPPED, MAPPED_GREY, 16, 12},
        {"colour, monochrome", photo, DISPLAY_MONO, IMAGE_MAPPED, MAPPED_GREY, 2, 128},
    };
    testsupport::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kittest::App app(nullptr, Display(c.display));
        std::string bytes = JpegEncode(c.spec);
        ASSERT_FALSE(bytes.empty());
        // Keeps the case name true: if the encoder made a smaller file, the test would no longer
        // cover input above 64 KB.
        if (c.spec.progressive) {
            EXPECT_GT(bytes.size(), 65536u);
        }
        // Chooses one byte a pixel for the reference. A colour picture on a grey display is thus
        // compared with the brightness libjpeg itself derives.
        bool grey = c.compare == SAME_GREY || c.compare == MAPPED_GREY;
        JpegPlain plain;
        ASSERT_TRUE(testsupport::JpegDecodePlain(bytes, grey, &plain));
        // A reference decoded with warnings might itself be damaged, and a comparison with it
        // would prove nothing.
        ASSERT_EQ(plain.warnings, 0);
        std::string path = dir.Write("picture.jpg", bytes);
        // Both counts are taken after the App and the file exist, so that a later difference can
        // come only from the read.
        long before = LiveImages();
        int open = testsupport::OpenDescriptorCount();

        IMAGE image = ImageReadJpeg(path.c_str());
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image, ImageBrokenIcon());
        EXPECT_EQ(testsupport::OpenDescriptorCount(), open);
        short w, h;
        xvt_image_get_dimensions(image, &w, &h);
        ASSERT_EQ(w, c.spec.width);
        ASSERT_EQ(h, c.spec.height);
        ASSERT_EQ(xvt_image_get_format(image), c.format);
        int ncolors = xvt_image_get_ncolors(image);
        if (c.format == IMAGE_MAPPED) {
            EXPECT_GE(ncolors, 2);
            EXPECT_LE(ncolors, c.maxColours);
        }
        // Exact cases count pixels in `differ`; mapped cases sum absolute errors in `error` and
        // signed ones in `drift`. Whatever a case does not use stays 0, so the same three checks
        // after the loop fit every case.
        size_t differ = 0;
        long error = 0, drift = 0;
        for (short y = 0; y < h; ++y) {
            const uint8_t* row = xvt_image_get_scanline(image, y);
            for (short x = 0; x < w; ++x) {
                size_t i = size_t(y) * size_t(w) + size_t(x);
                // PNT takes the row first and the column second.
                COLOR got = xvt_image_get_pixel(image, PNT{y, x});
                if (c.format == IMAGE_MAPPED) {
                    // The row holds palette indexes for a mapped image, and an index at or past
                    // ncolors would have no colour.
                    ASSERT_LT(row[x], ncolors) << x << "," << y;
                }
                switch (c.compare) {
                case SAME_RGB: differ += got != Rgb(plain, i); break;
                // Asks for an identity palette as well as the right colour: grey 100 must be
                // stored as index 100 and read back as 0x646464.
                case SAME_GREY: differ += row[x] != plain.pixels[i] || got != plain.pixels[i] * 0x010101u; break;
                case MAPPED_GREY:
                    ASSERT_EQ(got, (got & 0xFF) * 0x010101u) << "not a grey at " << x << "," << y;
                    error += std::abs(int(got & 0xFF) - plain.pixels[i]);
                    drift += int(got & 0xFF) - plain.pixels[i];
                    break;
                case MAPPED_COLOUR:
                    for (int k = 0; k < 3; ++k) {
                        // k runs red, green, blue with shifts of 16, 8 and 0, matching the byte
                        // order of the plain decode.
                        int d = int(got >> (16 - 8 * k) & 0xFF) - plain.pixels[3 * i + size_t(k)];
                        error += std::abs(d);
                        drift += d;
                    }
                    break;
                }
            }
        }
        EXPECT_EQ(differ, 0u);
        // For 96 by 64 in colour this is 18432 channels, so a maxError of 12 allows a total error
        // of 221184 and a drift of 36864. The drift bound matters most in monochrome, where an
        // average error of 128 is let through but an overall shift of more than 2 levels is not.
        long channels = long(w) * h * (c.compare == MAPPED_COLOUR ? 3 : 1);
        EXPECT_LE(error, long(c.maxError) * channels);
        // Dithering keeps the picture's brightness.
        EXPECT_LE(std::abs(drift), 2 * channels);
        xvt_image_destroy(image);
        EXPECT_EQ(kittest::live_images(), before);
    }
}

// Every bad file must give the shared placeholder, with no message box, no extra image and no
// descriptor left open. Each file's kind is first confirmed with libjpeg, so that a case cannot
// pass for another reason than its name gives.
TEST(JpegReader, AbandonsBadFilesForTheBrokenPlaceholderAndClosesThem) {
    const std::string good = JpegEncode(Spec(320, 240));
    std::string marked = good;
    // A restart marker where none may stand: libjpeg warns of corrupt data.
    marked.insert(marked.size() / 2, "\xFF\xD3", 2);
    // Whole-image buffers: 6000 x 4000 progressive coefficients at 4:4:4 take
    // 144 MB.  The same picture in one scan needs no such buffer.
    JpegSpec big = Sampled(Spec(6000, 4000), 1, 1);
    // Every channel is 100, so the expected pixel is 0x646464 wherever one looks.
    std::vector<uint8_t> flat(size_t(big.width) * size_t(big.height) * 3, 100);
    // What the file is to libjpeg itself.
    enum Kind {
        REFUSED,   // libjpeg stops with an error
        WARNS,     // libjpeg warns and goes on
        ANNOUNCED, // the header announces the size the case names
        SOUND,     // libjpeg decodes it without a warning: only the limits stop it
    };
    struct Case {
        const char* name;
        std::string bytes;
        Kind kind;
        // Filled in for ANNOUNCED cases alone; the others leave them 0.
        int width = 0, height = 0;
    };
    const Case cases[] = {
        {"empty", "", REFUSED},
        {"not a JPEG", "GIF89a is what this is", REFUSED},
        {"truncated", good.substr(0, good.size() / 2), WARNS},
        {"without its end", good.substr(0, good.size() - 2), WARNS},
        {"corrupt data", marked, WARNS},
        {"20000 by 20000 announced", testsupport::JpegWithSize(good, 20000, 20000), ANNOUNCED, 20000, 20000},
        {"a side of 16385", testsupport::JpegWithSize(good, 16385, 8), ANNOUNCED, 16385, 8},
        {"704 scans", JpegEncode(Scans(10)), SOUND},
        {"progressive past the memory limit", JpegEncode(Progressive(big), flat), SOUND},
    };
    testsupport::TempFolder dir;
    kittest::App app(nullptr, Display(DISPLAY_DIRECT));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the header is read here, since a full RGB decode of 20000 by 20000 would take 1.2
        // GB.
        if (c.kind == ANNOUNCED) {
            int w = 0, h = 0;
            EXPECT_TRUE(testsupport::JpegHeaderSize(c.bytes, &w, &h));
            EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({c.width, c.height}));
        } else {
            JpegPlain plain;
            // WARNS and SOUND files must both decode to the end; the warning count then tells them
            // apart. A REFUSED file must fail without having warned.
            EXPECT_EQ(testsupport::JpegDecodePlain(c.bytes, false, &plain), c.kind != REFUSED);
            EXPECT_EQ(plain.warnings > 0, c.kind == WARNS);
        }
        std::string path = dir.Write("bad.jpg", c.bytes);
        long before = LiveImages();
        int open = testsupport::OpenDescriptorCount();
        // The placeholder is shared, so it is compared by handle and not destroyed.
        EXPECT_EQ(ImageReadJpeg(path.c_str()), ImageBrokenIcon());
        EXPECT_EQ(kittest::live_images(), before);
        EXPECT_EQ(testsupport::OpenDescriptorCount(), open);
        EXPECT_TRUE(app.boxes().boxes().empty());
    }
    // What stops the progressive file is its buffers, not its size.
    std::string path = dir.Write("big.jpg", JpegEncode(big, flat));
    IMAGE image = ImageReadJpeg(path.c_str());
    ASSERT_NE(image, ImageBrokenIcon());
    ASSERT_NE(image, nullptr);
    // This is the last column of the last row, so the decode must have reached the end of the
    // picture.
    EXPECT_EQ(xvt_image_get_pixel(image, PNT{3999, 5999}), 0x646464u);
    xvt_image_destroy(image);
}

// Unlike a bad file, a missing one gives a null image instead of the placeholder, and an error box
// naming the path.
TEST(JpegReader, AMissingFileShowsCantOpenAndGivesNone) {
    kittest::App app;
    testsupport::TempFolder dir;
    std::string path = dir / "absent.jpg";
    int open = testsupport::OpenDescriptorCount();
    EXPECT_EQ(ImageReadJpeg(path.c_str()), nullptr);
    EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR), std::vector<std::string>{"can't open " + path + "\n"});
    EXPECT_EQ(testsupport::OpenDescriptorCount(), open);
}

TEST(JpegReader, ReadsAnOpenFileFromWhereItStands) {
    kittest::App app(nullptr, Display(DISPLAY_DIRECT));
    std::string bytes = "leading bytes" + JpegEncode(Spec(16, 8));
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(file, nullptr);
    // "leading bytes" is 13 characters long, so the stream stands on the first byte of the JPEG. A
    // reader that rewound would meet text and give the placeholder.
    std::fseek(file, 13, SEEK_SET);
    IMAGE image = ImageReadJpegFile(file);
    ASSERT_NE(image, ImageBrokenIcon());
    short w, h;
    xvt_image_get_dimensions(image, &w, &h);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({16, 8}));
    xvt_image_destroy(image);
    // The caller still owns the stream after the read and closes it. `bytes` backs the stream and
    // has to outlive it.
    std::fclose(file);
}

// A decoding moved on a little at a time (as between the program's passes)
// gives the picture one go gives, and answers that it has not ended until
// its last row is in.
TEST(JpegReader, DecodingInStepsGivesThePictureOfOneGo) {
    struct Case {
        const char* name;
        JpegSpec spec;
        long display;
    } cases[] = {
        {"baseline", Spec(320, 200), DISPLAY_DIRECT},
        {"progressive", Progressive(Spec(320, 200)), DISPLAY_DIRECT},
        {"progressive greyscale", Grey(Progressive(Spec(200, 120))), DISPLAY_DIRECT},
        {"448 scans", Scans(6), DISPLAY_DIRECT},
        {"progressive, 256 colours", Progressive(Spec(160, 100)), DISPLAY_COLOR_256},
        {"baseline, 16 greys", Spec(160, 100), DISPLAY_GRAY_16},
    };
    testsupport::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kittest::App app(nullptr, Display(c.display));
        std::string path = dir.Write("steps.jpg", JpegEncode(c.spec));
        IMAGE whole = ImageReadJpeg(path.c_str());
        ASSERT_NE(whole, ImageBrokenIcon());
        // `whole` is already alive and included in this count, which is why the later checks
        // expect one fewer once it and `stepped` are destroyed.
        long before = LiveImages();
        FILE* file = std::fopen(path.c_str(), "rb");
        // The order is Begin, Continue until it answers true, then End, which hands over the
        // image. The stream stays open until End has returned, and the test closes it.
        ImageJpegDecode* decode = ImageJpegBegin(file);
        int steps = 0;
        while (!ImageJpegContinue(decode, 1000)) ++steps;
        // Had the first call done all the work, steps would be 0 and the comparison would say
        // nothing about resuming.
        EXPECT_GT(steps, 3);
        IMAGE stepped = ImageJpegEnd(decode);
        std::fclose(file);
        ASSERT_NE(stepped, ImageBrokenIcon());
        EXPECT_TRUE(testsupport::JpegSameImage(whole, stepped));
        xvt_image_destroy(whole);
        xvt_image_destroy(stepped);
        EXPECT_EQ(LiveImages(), before - 1);
        // Ended early, the decoding leaves nothing behind.
        file = std::fopen(path.c_str(), "rb");
        decode = ImageJpegBegin(file);
        EXPECT_FALSE(ImageJpegContinue(decode, 1000));
        // An unfinished decoding yields the shared placeholder, so there is no image to destroy
        // and the count must stay where it was.
        EXPECT_EQ(ImageJpegEnd(decode), ImageBrokenIcon());
        std::fclose(file);
        EXPECT_EQ(LiveImages(), before - 1);
    }
}

// The scan limit bounds scans, not work: 64 scans of 4200 by 4200 pixels
// are refused (a little more than the limit), where 64 of 4096 by 4096
// (the limit itself), 448 of a small picture and one of the larger size are
// read.
TEST(JpegReader, RefusesScansWhosePixelsPassTheWorkLimit) {
    kittest::App app(nullptr, Display(DISPLAY_DIRECT));
    struct Case {
        int side;
        bool progressive;
        bool read;
    } cases[] = {{4200, true, false}, {4096, true, true}, {4200, false, true}};
    // Work is pixels times scans: 4200 * 4200 * 64 is 1128960000, above the limit, and 4096 * 4096
    // * 64 is 1073741824, exactly on it. The equality pins the limit as inclusive; if the constant
    // changes, the sides in the table must change too.
    ASSERT_GT(int64_t(4200) * 4200 * 64, IMAGE_JPEG_MAX_WORK);
    ASSERT_EQ(int64_t(4096) * 4096 * 64, IMAGE_JPEG_MAX_WORK);
    testsupport::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + (c.progressive ? " in 64 scans" : " in one"));
        JpegSpec spec = Grey(Spec(c.side, c.side));
        // Zero refinements still means 64 scans; leaving the field untouched gives the single scan
        // of the last case.
        if (c.progressive) spec.refinements = 0;
        std::vector<uint8_t> flat(size_t(c.side) * size_t(c.side), 90);
        std::string path = dir.Write("scans.jpg", JpegEncode(spec, flat));
        long before = LiveImages();
        IMAGE image = ImageReadJpeg(path.c_str());
        if (!c.read) {
            EXPECT_EQ(image, ImageBrokenIcon());
            EXPECT_EQ(LiveImages(), before);
            continue;
        }
        ASSERT_NE(image, ImageBrokenIcon());
        // The flat value 90 is 0x5A, checked at the last pixel to show that the whole picture was
        // read.
        EXPECT_EQ(xvt_image_get_pixel(image, PNT{short(c.side - 1), short(c.side - 1)}), 0x5A5A5Au);
        xvt_image_destroy(image);
    }
}

// The budget is asked with the output's size and format before any pixel
// memory is taken: a sound file it refuses gives the broken placeholder.
TEST(JpegReader, APictureTheBudgetRefusesIsBrokenAndNothingIsMade) {
    kittest::App app(nullptr, Display(DISPLAY_DIRECT));
    testsupport::TempFolder dir;
    std::string colour = dir.Write("colour.jpg", JpegEncode(Spec(1024, 1024)));
    std::string grey = dir.Write("grey.jpg", JpegEncode(Grey(Spec(1024, 1024))));
    long before = LiveImages();
    // Read after LiveImages has made the placeholders, so their memory is part of the starting
    // figure and does not eat into the room given below.
    int64_t bytes = KitImageBytes();
    // Room for a megapixel of greys (a byte each), not of colour (four).
    ImageMemoryBudget = bytes + (2 << 20);
    EXPECT_EQ(ImageReadJpeg(colour.c_str()), ImageBrokenIcon());
    EXPECT_EQ(LiveImages(), before);
    IMAGE image = ImageReadJpeg(grey.c_str());
    // The budget is global, so it is restored before the ASSERT, which would leave the test on
    // failure and let the small budget reach later tests.
    ImageMemoryBudget = IMAGE_MEMORY_DEFAULT;
    ASSERT_NE(image, ImageBrokenIcon());
    EXPECT_EQ(xvt_image_get_format(image), IMAGE_MAPPED);
    xvt_image_destroy(image);
    EXPECT_EQ(KitImageBytes(), bytes);
}
