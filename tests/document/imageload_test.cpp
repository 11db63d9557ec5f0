/*
 * Checks how LoadImage fills a cache entry from a local file or over the network. Sample pictures
 * are built in memory, written to a temporary folder or put on a local server, and then loaded
 * through an entry from ImageGetEntry. The first test runs a table of good and bad files and
 * compares picture and descriptor counts around each load. The second looks at repeated and remote
 * loads through the debug log.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "document/services.h"
#include "kit/image.h"
#include "kit/test_driver.h"
#include "tests/support/debuglog.h"
#include "tests/support/descriptors.h"
#include "tests/support/gifwriter.h"
#include "tests/support/jpegwriter.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

std::string Gif(int width, int height) {
    testsupport::GifFile file;
    file.globalColours = testsupport::GifPalette(4);
    file.frames.push_back(testsupport::GifNoiseFrame(width, height, 2, 7));
    return testsupport::GifWrite(file);
}

std::string Jpeg(int width, int height) {
    testsupport::JpegSpec spec;
    spec.width = width;
    spec.height = height;
    return testsupport::JpegEncode(spec);
}

// Writes the low byte first, as BMP headers need: 54 in four bytes is 36 00 00 00 in hex.
std::string Little(uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
    return out;
}

// A 24-bit BMP of the size, all one grey.
std::string Bmp(int width, int height) {
    // BMP rows are padded to a multiple of four bytes. A width of 3 gives 9 bytes of colour,
    // rounded up to 12, so two rows take 24.
    uint32_t rowBytes = uint32_t(width * 3 + 3) & ~3u;
    uint32_t pixels = rowBytes * uint32_t(height);
    // The file header is 14 bytes and the info header 40, so the pixels start at 54. The 3 by 2
    // picture makes a file of 78 bytes.
    std::string out = "BM" + Little(54 + pixels, 4) + Little(0, 4) + Little(54, 4);
    out += Little(40, 4) + Little(uint32_t(width), 4) + Little(uint32_t(height), 4) + Little(1, 2) + Little(24, 2);
    out += Little(0, 4) + Little(pixels, 4) + Little(2835, 4) + Little(2835, 4) + Little(0, 4) + Little(0, 4);
    return out + std::string(pixels, char(0x80));
}

// Ten pixels need two bytes a row in XBM, so two rows take the four bytes given.
const char kXbm[] = "#define x_width 10\n#define x_height 2\nstatic char x_bits[] = {0x01, 0x02, 0x03, 0x04};\n";

}  // namespace

TEST(LoadImage, ALocalFileIsDecodedAtOnceByItsType) {
    kittest::App app;
    kittest::BoxRecorder boxes;
    testsupport::TempFolder folder;
    // Both icons are asked for before the loop, so that creating them cannot change the picture
    // counts taken inside it.
    ImageBrokenIcon();
    ImagePendingIcon();
    enum Make { BYTES, NOTHING, FOLDER, FIFO };
    struct Case {
        const char* name;
        const char* file;
        Make make;
        std::string bytes;
        int width, height;  // 0: broken
    };
    const std::string jpeg = Jpeg(16, 8);
    // A known extension decides first: f.html holds a valid GIF and still ends up broken. The
    // bytes decide only where the extension says nothing, as for "photo" and "anim". A picture
    // extension does not save content that fails to decode, as e.gif and the halved JPEG show.
    const Case cases[] = {
        {"a GIF by its extension", "a.gif", BYTES, Gif(5, 3), 5, 3},
        {"a JPEG by its extension", "b.jpg", BYTES, jpeg, 16, 8},
        {"an XBM by its extension", "c.xbm", BYTES, kXbm, 10, 2},
        {"any other picture through the kit's reader", "d.bmp", BYTES, Bmp(3, 2), 3, 2},
        {"a JPEG of no known extension, told by its bytes", "photo", BYTES, jpeg, 16, 8},
        {"a GIF of no known extension", "anim", BYTES, Gif(2, 9), 2, 9},
        {"a page named as a picture", "e.gif", BYTES, "<HTML><BODY>no</BODY></HTML>", 0, 0},
        {"text of no known extension", "notes", BYTES, "just words", 0, 0},
        {"a page by its extension", "f.html", BYTES, Gif(4, 4), 0, 0},
        {"a truncated JPEG", "g.jpg", BYTES, jpeg.substr(0, jpeg.size() / 2), 0, 0},
        {"a missing file, without an error box", "h.jpg", NOTHING, "", 0, 0},
        {"a folder", "i.gif", FOLDER, "", 0, 0},
        {"a FIFO, without waiting for a writer", "j.jpg", FIFO, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder / c.file;
        if (c.make == BYTES) folder.Write(c.file, c.bytes);
        if (c.make == FOLDER) mkdir(path.c_str(), 0755);
        // Nobody opens the other end, so an open that waits for a writer would hang the test.
        if (c.make == FIFO) mkfifo(path.c_str(), 0600);
        ImageCacheEntry* entry = ImageGetEntry(path.c_str(), nullptr, nullptr);
        // Both counts are taken after the entry exists, so a difference can only come from the
        // load.
        long images = kittest::live_images();
        int descriptors = testsupport::OpenDescriptorCount();
        // The result is non-zero for broken files too; success or failure has to be read from the
        // flags.
        EXPECT_NE(LoadImage(entry, nullptr, false), 0);
        EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors);
        if (c.width) {
            EXPECT_EQ(entry->flags, IMAGE_LOADED);
            EXPECT_EQ(entry->width, c.width);
            EXPECT_EQ(entry->height, c.height);
            short w = 0, h = 0;
            xvt_image_get_dimensions(entry->image, &w, &h);
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(kittest::live_images(), images + 1);
        } else {
            // A failed load is finished as well, so both bits are set. The entry shows the shared
            // broken icon and adds no picture of its own.
            EXPECT_EQ(entry->flags, IMAGE_BROKEN | IMAGE_LOADED);
            EXPECT_EQ(entry->image, ImageBrokenIcon());
            EXPECT_EQ(kittest::live_images(), images) << "nothing left alive";
        }
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(LoadImage, ALoadedEntryNeedsNothingAndANetworkOneIsFetched) {
    kittest::App app;
    testsupport::TempFolder folder;
    testsupport::NetworkPrefs prefs;
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("load/pic.gif", Gif(3, 2));
    std::string url = nginx.Url("/load/pic.gif");
    std::string path = folder.Write("once.gif", Gif(3, 3));
    ImageCacheEntry* local = ImageGetEntry(path.c_str(), nullptr, nullptr);
    ImageCacheEntry* remote = ImageGetEntry(url.c_str(), nullptr, nullptr);
    testsupport::DebugLog log;
    EXPECT_NE(LoadImage(local, nullptr, false), 0);
    IMAGE picture = local->image;
    // The entry is already loaded, so the picture pointer must stay the same.
    EXPECT_NE(LoadImage(local, nullptr, true), 0);
    EXPECT_EQ(local->image, picture) << "not decoded again";
    EXPECT_NE(LoadImage(remote, nullptr, true), 0);
    EXPECT_EQ(remote->flags, IMAGE_LOADED);
    EXPECT_EQ(remote->width, 3);
    EXPECT_EQ(remote->height, 2);
    std::vector<std::string> readins;
    // A find from the end limited to position 0 is a prefix test; other log lines are skipped.
    for (const std::string& text : log.texts())
        if (text.rfind("Image readin of ", 0) == 0) readins.push_back(text);
    // The local path appears twice because the line is logged even when the entry is already
    // loaded and nothing is decoded.
    EXPECT_EQ(readins, (std::vector<std::string>{"Image readin of " + path + "\n", "Image readin of " + path + "\n",
                                                 "Image readin of " + url + "\n"}));
    // Without an entry there is nothing to load, and the result is 0.
    EXPECT_EQ(LoadImage(nullptr, nullptr, false), 0);
}
