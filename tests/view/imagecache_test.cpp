#include <gtest/gtest.h>

#include <string>

#include "kit/image.h"
#include "kit/test_driver.h"
#include "tests/support/tempfolder.h"
#include "view/imagecache.h"

// Entries live as long as the program: each test uses addresses of its own.

TEST(ImageCache, OneEntryForEachResolvedAddress) {
    ImageCacheEntry* entry = ImageGetEntry("pics/a.gif", "http://h/share/page.html", nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->url, "http://h/share/pics/a.gif");
    EXPECT_EQ(entry->image, ImagePendingIcon());
    EXPECT_EQ(entry->flags, 0);
    EXPECT_EQ(entry->localCopy, nullptr);
    struct Case {
        const char* ref;
        const char* base;
        const char* fallback;
        bool same;
    } cases[] = {
        {"http://h/share/pics/a.gif", nullptr, nullptr, true},
        {"./pics/../pics/a.gif", "http://h/share/other.html", nullptr, true},
        {"a.gif#part", "http://h/share/pics/", nullptr, true},
        {"pics/a.gif", "http://h/elsewhere/page.html", "http://h/share/", true},  // the BASE counts
        {"pics/A.gif", "http://h/share/page.html", nullptr, false},               // with case
        {"pics/a.gif", "http://h/elsewhere/page.html", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageGetEntry(c.ref, c.base, c.fallback) == entry, c.same) << c.ref << " in " << c.base;
}

TEST(ImageCache, LocalPathsCompareWithCase) {
    testsupport::TempFolder folder;
    ImageCacheEntry* lower = ImageGetEntry("pic.gif", (folder / "page.html").c_str(), nullptr);
    EXPECT_EQ(std::string(lower->url), folder / "pic.gif");
    EXPECT_EQ(ImageGetEntry((folder / "pic.gif").c_str(), nullptr, nullptr), lower);
    EXPECT_NE(ImageGetEntry("PIC.GIF", (folder / "page.html").c_str(), nullptr), lower);
}

TEST(ImageCache, NewEntriesComeFirstAndLookUpsMeetTheNewest) {
    ImageCacheEntry* first = ImageNewEntry("http://h/newest/b.gif", nullptr, nullptr);
    ImageCacheEntry* second = ImageNewEntry("b.gif", "http://h/newest/page.html", nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(ImageGetEntry("http://h/newest/b.gif", nullptr, nullptr), second);
}

TEST(ImageCache, FindAnswersOnlyEntriesWithAPicture) {
    EXPECT_EQ(ImageFind("http://h/find/none.gif", nullptr, nullptr), nullptr);
    ImageCacheEntry* entry = ImageGetEntry("http://h/find/c.gif", nullptr, nullptr);
    EXPECT_EQ(ImageFind("c.gif", "http://h/find/page.html", nullptr), nullptr);  // still pending
    entry->image = xvt_image_create(IMAGE_MONO, 4, 4);
    entry->flags = IMAGE_LOADED;
    EXPECT_EQ(ImageFind("c.gif", "http://h/find/page.html", nullptr), entry);
    // A broken picture is a picture too: it was loaded and is shown.
    ImageCacheEntry* broken = ImageGetEntry("http://h/find/broken.gif", nullptr, nullptr);
    broken->image = ImageBrokenIcon();
    broken->flags = IMAGE_BROKEN | IMAGE_LOADED;
    EXPECT_EQ(ImageFind("http://h/find/broken.gif", nullptr, nullptr), broken);
    EXPECT_EQ(ImageFind("http://h/find/d.gif", nullptr, nullptr), nullptr);
}

TEST(ImageCache, AskingForAPictureFindsItsEntryAndLeavesItPending) {
    ImageCacheEntry* entry = ImageLoad("pics/e.gif", "http://h/ask/page.html", nullptr, nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->url, "http://h/ask/pics/e.gif");
    EXPECT_EQ(ImageGetAndRequest("http://h/ask/pics/e.gif", nullptr, nullptr, nullptr, 1), entry);
    ImageRequest(entry, nullptr, 0);
    // Nothing fetches pictures yet: the entry keeps the pending placeholder.
    EXPECT_EQ(entry->image, ImagePendingIcon());
    EXPECT_EQ(entry->flags, 0);
    EXPECT_EQ(ImageFind("http://h/ask/pics/e.gif", nullptr, nullptr), nullptr);
}
