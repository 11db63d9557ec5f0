#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/image.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "shell/services.h"
#include "shell/tick.h"
#include "tests/shell/programrun.h"
#include "tests/support/gifwriter.h"
#include "tests/support/jpegwriter.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

using shelltest::ProgramRun;

namespace {

const char PREFS[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// A page of the pictures, each by its absolute path.
std::string PictureFiles(const testsupport::TempFolder& folder, const std::string& name, int count,
                         const std::string& bytes, std::vector<std::string>* paths) {
    std::string page = "<P>";
    for (int i = 0; i < count; ++i) {
        std::string path = folder.Write(name + std::to_string(i) + (bytes[0] == 'G' ? ".gif" : ".jpg"), bytes);
        paths->push_back(path);
        page += "<IMG SRC=\"" + path + "\"> ";
    }
    return folder.Write(name + ".html", page);
}

// The program's one page window, shown the page typed into its location
// field: true once the page is its view's.
class Browser {
public:
    explicit Browser(const std::string& prefs) : run_({"-page"}, prefs) {
        int count = 0;
        WINDOW* wins = WinGetPageWins(&count);
        if (count == 1) win_ = wins[0];
    }
    bool Open(const std::string& path) {
        if (!win_) return false;
        WINDOW location = xvt_win_get_ctl(win_, PAGE_CTL_LOCATION);
        kittest::focus(location);
        run_.app().run_pending();
        xvt_vobj_set_title(location, path.c_str());
        kittest::press_key(location, Qt::Key_Return);
        return run_.TickUntil([&] {
            PageView* v = view();
            return v && v->doc && v->doc->url && path == v->doc->url && (v->doc->flags & DOC_LOADED);
        });
    }
    PageView* view() const { return PageWinViewOf(win_); }
    WINDOW window() const { return win_; }
    ProgramRun& run() { return run_; }

private:
    ProgramRun run_;
    WINDOW win_ = NULL_WIN;
};

ImageCacheEntry* EntryOf(const std::string& path) { return ImageGetEntry(path.c_str(), nullptr, nullptr); }

struct Shown {
    int loaded = 0, broken = 0, pending = 0;
};

Shown Count(const std::vector<std::string>& paths) {
    Shown s;
    for (const std::string& path : paths) {
        ImageCacheEntry* e = EntryOf(path);
        if (e->image == ImageBrokenIcon())
            ++s.broken;
        else if (e->image == ImagePendingIcon())
            ++s.pending;
        else
            ++s.loaded;
    }
    return s;
}

}  // namespace

// Pictures of a few dozen bytes each that claim 16384 by 4096 pixels (64 MB
// decoded): each is refused when its size is read, before its image is made.
TEST(PictureBudget, PicturesClaimingHugeSizesAreBrokenBeforeTheyTakeMemory) {
    testsupport::TempFolder folder;
    std::vector<std::string> paths;
    std::string claim = testsupport::GifFlat(4, 4, 16384, 4096);
    ASSERT_LT(claim.size(), 64u);
    std::string page = PictureFiles(folder, "huge", 3, claim, &paths);
    Browser browser(PREFS);
    int64_t before = KitImageBytes();
    ASSERT_TRUE(browser.Open(page));
    Shown s = Count(paths);
    EXPECT_EQ(s.broken, 3);
    EXPECT_LT(KitImageBytes() - before, int64_t(1) << 20);
    EXPECT_TRUE(browser.run().app().boxes().boxes().empty());
}

// With a budget of 16 MB, pictures of 4 MB each: a page's pictures take the
// room of those no window shows any more; what still does not fit is
// broken, and the pictures held never pass the budget.
TEST(PictureBudget, PicturesNoWindowShowsMakeRoomAndTheRestAreRefused) {
    testsupport::TempFolder folder;
    std::string gif = testsupport::GifFlat(2048, 2048);
    std::vector<std::string> first, second, third;
    std::string pageA = PictureFiles(folder, "a", 3, gif, &first);
    std::string pageB = PictureFiles(folder, "b", 3, gif, &second);
    std::string pageC = PictureFiles(folder, "c", 5, gif, &third);
    Browser browser(std::string("1 1 0\nStartup type: 0\nImageMemory: 16\n\nCopyURLs 0\n\n"));
    EXPECT_EQ(ImageMemoryBudget, int64_t(16) << 20);
    ASSERT_TRUE(browser.Open(pageA));
    EXPECT_EQ(Count(first).loaded, 3);
    // A's pictures are no longer shown once B is: they go for B's.
    ASSERT_TRUE(browser.Open(pageB));
    EXPECT_EQ(Count(second).loaded, 3);
    EXPECT_EQ(Count(first).loaded, 0);
    EXPECT_LE(KitImageBytes(), ImageMemoryBudget);
    // Five on one page: room for three after B's go, the other two broken.
    ASSERT_TRUE(browser.Open(pageC));
    Shown c = Count(third);
    EXPECT_EQ(c.loaded, 3);
    EXPECT_EQ(c.broken, 2);
    EXPECT_LE(KitImageBytes(), ImageMemoryBudget);
}

namespace {

// A progressive greyscale JPEG of 64 scans, 2048 pixels square: about a
// dozen slices of work.
std::string ManyScansJpeg() {
    testsupport::JpegSpec spec;
    spec.width = spec.height = 2048;
    spec.components = 1;
    spec.refinements = 0;
    return testsupport::JpegEncode(spec);
}

}  // namespace

// Such a picture is decoded a slice a tick: between the slices the window
// answers, the page counts as busy (Stop is enabled), and Stop abandons the
// decoding, leaving the picture to be fetched again.
TEST(PictureDecoding, AManyScannedJpegIsDecodedBetweenTicksAndStopAbandonsIt) {
    testsupport::TempFolder folder;
    std::string jpeg = ManyScansJpeg();
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "decoded");
        std::vector<std::string> paths;
        std::string page = PictureFiles(folder, stop ? "stopped" : "decoded", 1, jpeg, &paths);
        Browser browser(PREFS);
        kittest::App& app = browser.run().app();
        ASSERT_TRUE(browser.Open(page));
        ImageCacheEntry* entry = EntryOf(paths[0]);
        EXPECT_EQ(entry->image, ImagePendingIcon());
        EXPECT_TRUE(entry->flags & IMAGE_FETCHING);
        EXPECT_TRUE(kittest::menu_item(browser.window(), CMD_PAGE_STOP).enabled);
        app.advance(TICK_MILLIS);
        EXPECT_EQ(entry->image, ImagePendingIcon()) << "decoded in one tick";
        if (stop) {
            PageWinStop(browser.window());
            EXPECT_EQ(entry->flags & (IMAGE_FETCHING | IMAGE_LOADED), 0);
            EXPECT_FALSE(kittest::menu_item(browser.window(), CMD_PAGE_STOP).enabled);
            app.advance(40 * TICK_MILLIS);
            EXPECT_EQ(entry->image, ImagePendingIcon());
            continue;
        }
        int ticks = 1;
        while (entry->image == ImagePendingIcon() && ticks < 200) {
            app.advance(TICK_MILLIS);
            ++ticks;
        }
        EXPECT_GT(ticks, 3);
        EXPECT_EQ(entry->width, 2048);
        EXPECT_EQ(entry->flags & (IMAGE_FETCHING | IMAGE_LOADED | IMAGE_BROKEN), IMAGE_LOADED);
        // Laid out again with its size.
        EXPECT_GT(browser.view()->docHeight, 2048);
        app.advance(TICK_MILLIS);
        EXPECT_FALSE(kittest::menu_item(browser.window(), CMD_PAGE_STOP).enabled);
    }
}

// The session ends while such a decoding goes on: it is abandoned, nothing
// asks, and the program ends.
TEST(PictureDecoding, TheSessionsEndAbandonsADecodingUnderWay) {
    testsupport::TempFolder folder;
    std::vector<std::string> paths;
    std::string page = PictureFiles(folder, "ending", 1, ManyScansJpeg(), &paths);
    Browser browser(PREFS);
    ASSERT_TRUE(browser.Open(page));
    ASSERT_TRUE(EntryOf(paths[0])->flags & IMAGE_FETCHING);
    EXPECT_TRUE(browser.run().app().quit(FALSE));
    EXPECT_TRUE(browser.run().app().destroyed());
    EXPECT_TRUE(browser.run().app().boxes().boxes().empty());
    EXPECT_EQ(EntryOf(paths[0])->flags & IMAGE_FETCHING, 0);
}

// Two such pictures on a page: decoded one after the other, only the one
// under way holding its picture (and libjpeg's buffers), and both shown at
// the end.
TEST(PictureDecoding, DecodingsRunOneAfterAnotherAndOnlyTheOneUnderWayHoldsItsPicture) {
    testsupport::TempFolder folder;
    std::vector<std::string> paths;
    std::string page = PictureFiles(folder, "two", 2, ManyScansJpeg(), &paths);
    Browser browser(PREFS);
    kittest::App& app = browser.run().app();
    int64_t before = KitImageBytes();
    ASSERT_TRUE(browser.Open(page));
    // The page's own small images aside (its placeholders), one picture.
    int64_t one = ImageBytes(2048, 2048, IMAGE_MAPPED);
    auto held = [&] { return (KitImageBytes() - before) / one; };
    EXPECT_EQ(held(), 1);
    int ticks = 0;
    while (Count(paths).loaded < 2 && ticks < 400) {
        app.advance(TICK_MILLIS);
        ++ticks;
        if (Count(paths).loaded == 0) {
            EXPECT_EQ(held(), 1);
        }
    }
    EXPECT_EQ(Count(paths).loaded, 2);
    EXPECT_EQ(held(), 2);
}
