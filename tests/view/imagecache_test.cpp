/*
 * Exercises the cache that keeps one entry for a picture's address and shares it among views, and
 * the memory budget that can refuse a picture. Requests for pictures resolve an address, find or
 * make its entry, and then load it, queue it or leave it pending, which the tests read from the
 * entry's flags and the debug log. Helpers keep a file busy with a save, ask from inside a task
 * pass, or fill an entry by hand. Entries, settings and the budget are global, so tests use fresh
 * addresses and put changed settings back.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kit/app.h"
#include "kit/image.h"
#include "kit/test_driver.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/store.h"
#include "lib/tasks.h"
#include "shell/services.h"
#include "tests/support/debuglog.h"
#include "tests/support/gifwriter.h"
#include "tests/support/replies.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

// Entries live as long as the program: each test uses addresses of its own.

namespace {

// A GIF of the size in four colours.
std::string Gif(int width, int height) {
    testsupport::GifFile file;
    file.globalColours = testsupport::GifPalette(4);
    // The seed comes from the size, so the same size gives the same picture; tests tell files
    // apart by the width or height they load.
    file.frames.push_back(testsupport::GifNoiseFrame(width, height, 2, uint32_t(width * 31 + height)));
    return testsupport::GifWrite(file);
}

// The debug log gets this line when a picture's reading starts, so counting such lines counts the
// fetches.
std::string Readin(const std::string& url) { return "Image readin of " + url + "\n"; }

short Width(IMAGE image) {
    short w = 0, h = 0;
    xvt_image_get_dimensions(image, &w, &h);
    return w;
}

// A store of a picture to a path, submitted and not yet run: the path is a
// busy destination until the requests run.
class Save {
public:
    Save(const std::string& path, const std::string& bytes) : body_(testsupport::StoredDocument(bytes, "image/gif")) {
        // Submitting only queues the request. The address of reply_ goes along and is written when
        // the request runs, so the object must stay where it is until then.
        CrudSubmit(CrudNewUpdate(path.c_str(), nullptr, body_), testsupport::KeepReplyId, &reply_);
    }
    ~Save() {
        // Runs whatever is queued, not just this save. The end of the scope is thus the moment the
        // file is written and its path free again.
        CrudRunAll();
        testsupport::ReadReply(reply_);
        StoreClose(StoreOpen(body_, nullptr));
    }
    // A copy would have a reply_ the request knows nothing about, and both destructors would
    // release the same stores.
    Save(const Save&) = delete;
    Save& operator=(const Save&) = delete;

private:
    StoreId body_;
    StoreId reply_ = 0;
};

// The settings the image cache reads, put back when it ends.
class Settings {
public:
    // The initializers take the old values before the body overwrites them; the destructor puts
    // those back even when a test returns early.
    Settings(int remoteImages, int suspended) : remote_(PrefLoadRemoteImages), suspended_(ImageFetchSuspended) {
        PrefLoadRemoteImages = remoteImages;
        ImageFetchSuspended = suspended;
    }
    ~Settings() {
        PrefLoadRemoteImages = remote_;
        ImageFetchSuspended = suspended_;
    }
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

private:
    int remote_;
    int suspended_;
};

// A task whose one step asks for a picture, waiting for it or not: a
// request made inside a pass over the task tree.  The tree deletes it once
// it is done; the entry it met is left in *entry.
struct AskingTask : Task {
    AskingTask(std::string url, bool wait, ImageCacheEntry** entry, bool noMemory = false)
        : url_(std::move(url)), wait_(wait), noMemory_(noMemory), entry_(entry) {}
    int Step() override {
        // Declared outside the if so that memory stays short during the whole load below, and is
        // restored when the step returns.
        std::unique_ptr<kittest::FailingHeap> heap;
        if (noMemory_) heap = std::make_unique<kittest::FailingHeap>(0, 0);
        *entry_ = wait_ ? ImageLoadWait(url_.c_str(), nullptr, nullptr, nullptr)
                        : ImageLoad(url_.c_str(), nullptr, nullptr, nullptr);
        // Ends the task after its first step, so one TaskRunRound makes exactly one request.
        return TaskFinish(this, 0);
    }

private:
    std::string url_;
    bool wait_;
    bool noMemory_;
    ImageCacheEntry** entry_;
};

// A loaded entry holding a picture of its own of the size.
ImageCacheEntry* Loaded(const std::string& url, short width, short height) {
    ImageCacheEntry* entry = ImageGetEntry(url.c_str(), nullptr, nullptr);
    entry->image = xvt_image_create(IMAGE_MAPPED, width, height);
    entry->width = width;
    entry->height = height;
    entry->flags = IMAGE_LOADED;
    return entry;
}

}  // namespace

TEST(ImageCache, OneEntryForEachResolvedAddress) {
    ImageCacheEntry* entry = ImageGetEntry("pics/a.gif", "http://h/share/page.html", nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->url, "http://h/share/pics/a.gif");
    // A new entry shows the shared pending icon with no flag set, so a view has something to draw
    // before a fetch is even asked for.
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
    // A relative name is resolved against the page's path much as against an address: the last
    // part is replaced.
    EXPECT_EQ(std::string(lower->url), folder / "pic.gif");
    EXPECT_EQ(ImageGetEntry((folder / "pic.gif").c_str(), nullptr, nullptr), lower);
    EXPECT_NE(ImageGetEntry("PIC.GIF", (folder / "page.html").c_str(), nullptr), lower);
}

TEST(ImageCache, NewEntriesComeFirstAndLookUpsMeetTheNewest) {
    ImageCacheEntry* first = ImageNewEntry("http://h/newest/b.gif", nullptr, nullptr);
    // ImageNewEntry adds an entry even though the address has one already, unlike ImageGetEntry,
    // which looks first. The new one goes to the head of the list, so later lookups reach it
    // before the older one.
    ImageCacheEntry* second = ImageNewEntry("b.gif", "http://h/newest/page.html", nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(ImageFirstEntry(), second);
    EXPECT_EQ(ImageGetEntry("http://h/newest/b.gif", nullptr, nullptr), second);
}

TEST(ImageCache, FindAnswersOnlyEntriesWithAPicture) {
    EXPECT_EQ(ImageFind("http://h/find/none.gif", nullptr, nullptr), nullptr);
    ImageCacheEntry* entry = ImageGetEntry("http://h/find/c.gif", nullptr, nullptr);
    // The entry exists but still has the pending icon, and that gets the same null as an address
    // never seen.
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

TEST(ImageCache, EveryViewOfAPictureSharesItsEntryAndItsOneFetch) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& first = harness.Open("<P>one", "http://h/views/one.html");
    testsupport::ViewPage& second = harness.Open("<P>two", "http://h/views/sub/two.html");
    testsupport::TempFolder folder;
    std::string local = folder.Write("logo.gif", Gif(5, 3));
    testsupport::DebugLog log;

    // Nothing fetches network pictures yet: the fetch stays running.
    ImageCacheEntry* remote = ImageLoad("pics/logo.gif", "http://h/views/one.html", nullptr, first.view());
    // From /views/sub/ the reference leads to /views/pics/logo.gif, the address the first view
    // asked for. The entry is being fetched already, so the second request adds no log line.
    EXPECT_EQ(ImageLoad("../pics/./logo.gif", "http://h/views/sub/two.html", nullptr, second.view()), remote);
    EXPECT_EQ(log.texts(), std::vector<std::string>{Readin("http://h/views/pics/logo.gif")});
    EXPECT_EQ(remote->flags, IMAGE_FETCHING);
    EXPECT_EQ(remote->image, ImagePendingIcon());

    log.clear();
    ImageCacheEntry* file = ImageLoad("logo.gif", (folder / "a.html").c_str(), nullptr, first.view());
    // A file that is not busy is read inside the call, so the entry is complete on return; a
    // network picture stays in IMAGE_FETCHING.
    ASSERT_EQ(file->flags, IMAGE_LOADED);
    IMAGE picture = file->image;
    EXPECT_EQ(ImageLoad("x/../logo.gif", (folder / "b.html").c_str(), nullptr, second.view()), file);
    // The same image handle shows that the second view's request did not read the file again.
    EXPECT_EQ(file->image, picture);
    EXPECT_EQ(log.texts(), std::vector<std::string>{Readin(local)});
    EXPECT_EQ(file->width, 5);
    EXPECT_EQ(file->height, 3);
}

TEST(ImageCache, TheSettingsDecideWhatIsFetched) {
    struct Case {
        const char* name;
        int remoteImages;
        int suspended;
        bool network;
        uint16_t flags;  // after the request; a fetched file is loaded
    };
    // Suspension outranks the other setting and stops files as well, whereas switching remote
    // images off touches network addresses only. A picture that may not be fetched keeps flags 0,
    // so it can be asked for again later.
    const Case cases[] = {
        {"remote images on: a network picture is fetched", 1, 0, true, IMAGE_FETCHING},
        {"remote images off: a network picture stays pending", 0, 0, true, 0},
        {"remote images off: a file still loads", 0, 0, false, IMAGE_LOADED},
        {"suspended: no file is fetched", 1, 1, false, 0},
        {"suspended: no network picture either", 1, 1, true, 0},
    };
    testsupport::TempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name of its own for each case, since an entry from an earlier case would still be in
        // the cache and answer for it.
        std::string name = "p" + std::to_string(n++) + ".gif";
        std::string url = c.network ? "http://h/settings/" + name : folder.Write(name, Gif(2, 2));
        testsupport::DebugLog log;
        // Lives for one turn of the loop, so each case starts from the program's own settings.
        Settings settings(c.remoteImages, c.suspended);
        ImageCacheEntry* entry = ImageLoad(url.c_str(), nullptr, nullptr, nullptr);
        EXPECT_EQ(entry->flags, c.flags);
        // A nonzero flag in the table means a fetch was started, so it also tells whether a log
        // line is due.
        bool fetched = c.flags != 0;
        EXPECT_EQ(log.texts(), fetched ? std::vector<std::string>{Readin(url)} : std::vector<std::string>{});
        EXPECT_EQ(entry->image == ImagePendingIcon(), c.flags != IMAGE_LOADED);
    }
}

TEST(ImageCache, AFileBeingSavedIsQueuedAndLoadsByATickAfterTheSave) {
    testsupport::TempFolder folder;
    std::string path = folder / "saved.gif";
    testsupport::DebugLog log;
    {
        Save save(path, Gif(7, 4));
        ImageCacheEntry* entry = ImageLoad(path.c_str(), nullptr, nullptr, nullptr);
        // Queued and running fetches have the same flag; only the empty log shows that reading has
        // not begun.
        EXPECT_EQ(entry->flags, IMAGE_FETCHING);
        EXPECT_TRUE(log.texts().empty());
        ImageRunFetchQueue();  // a tick while the save still runs
        EXPECT_EQ(entry->flags, IMAGE_FETCHING);
        EXPECT_TRUE(log.texts().empty());
        // Asked again while queued: still one fetch.
        EXPECT_EQ(ImageLoad(path.c_str(), nullptr, nullptr, nullptr), entry);
    }
    // The save was completed at the end of the block above, so this tick finds the path free and
    // reads the file.
    ImageRunFetchQueue();
    ImageCacheEntry* entry = ImageGetEntry(path.c_str(), nullptr, nullptr);
    EXPECT_EQ(entry->flags, IMAGE_LOADED);
    EXPECT_EQ(entry->width, 7);
    EXPECT_EQ(log.texts(), std::vector<std::string>{Readin(path)});
    ImageRunFetchQueue();
    EXPECT_EQ(log.texts().size(), 1u) << "the queue is empty";
}

TEST(ImageCache, QueuedFetchesRunNewestFirstAndABusyHeadHoldsTheRest) {
    testsupport::TempFolder folder;
    const std::vector<std::string> paths = {folder / "a.gif", folder / "b.gif", folder / "c.gif"};
    testsupport::DebugLog log;
    std::vector<ImageCacheEntry*> entries;
    {
        std::vector<std::unique_ptr<Save>> saves;
        for (const std::string& path : paths) saves.push_back(std::make_unique<Save>(path, Gif(3, 3)));
        // All the saves are submitted before the first load, so each load finds its path busy and
        // joins the queue, a first and c last.
        for (const std::string& path : paths) entries.push_back(ImageLoad(path.c_str(), nullptr, nullptr, nullptr));
    }
    {
        // The newest is written again: it stands at the head and holds the
        // two older ones back, though their files are free.
        Save again(paths[2], Gif(6, 6));
        ImageRunFetchQueue();
        EXPECT_TRUE(log.texts().empty());
        for (ImageCacheEntry* entry : entries) EXPECT_EQ(entry->flags, IMAGE_FETCHING);
    }
    ImageRunFetchQueue();
    // The last one queued stands at the head, so the files are read in the order c, b, a.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{Readin(paths[2]), Readin(paths[1]), Readin(paths[0])}));
    for (ImageCacheEntry* entry : entries) EXPECT_EQ(entry->flags, IMAGE_LOADED);
    // The first save wrote a width of 3. Getting 6 shows that the file was read after the second
    // save and not before.
    EXPECT_EQ(entries[2]->width, 6) << "the picture the second save wrote";
}

TEST(ImageCache, AWaitingRequestRunsTheTransfersFirstExceptInsideAPass) {
    kittest::BoxRecorder boxes;
    testsupport::TempFolder folder;
    std::string outside = folder / "outside.gif";
    std::string inside = folder / "inside.gif";
    {
        Save save(outside, Gif(9, 2));
        // The wait runs the queued save itself, while the Save object is still alive, and so
        // returns a loaded picture instead of a queued one.
        ImageCacheEntry* entry = ImageLoadWait(outside.c_str(), nullptr, nullptr, nullptr);
        EXPECT_EQ(entry->flags, IMAGE_LOADED);
        EXPECT_EQ(entry->width, 9);
    }
    ImageCacheEntry* entry = nullptr;
    {
        Save save(inside, Gif(4, 8));
        // Not leaked: the task tree owns and deletes it. The result comes back through entry,
        // since the task may be gone after the round.
        new AskingTask(inside, true, &entry);
        // The request is made during this round, where waiting would mean running the tasks from
        // within a task. It therefore falls back to the queue.
        TaskRunRound();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->flags, IMAGE_FETCHING) << "queued as for a busy file";
    }
    ImageRunFetchQueue();
    EXPECT_EQ(entry->flags, IMAGE_LOADED);
    EXPECT_EQ(entry->height, 8);
    EXPECT_TRUE(boxes.boxes().empty()) << "no recursive wait was tried";
}

TEST(ImageCache, WithoutMemoryForTheQueueAPictureLoadsAtOnce) {
    testsupport::TempFolder folder;
    // An XBM: its reader needs no memory of the program's own.
    std::string path = folder.Write("now.xbm", "#define a 3\n#define b 5\nstatic char c[] = {0x1};\n");
    Save save(path, Gif(8, 8));
    ImageGetEntry(path.c_str(), nullptr, nullptr);  // the entry needs memory too
    // Inside a pass, so that nothing else runs meanwhile: what the file
    // holds now is what loads.
    ImageCacheEntry* entry = nullptr;
    // The last argument makes memory fail during the step, so the fetch cannot be queued although
    // the save keeps the path busy.
    new AskingTask(path, false, &entry, true);
    TaskRunRound();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags, IMAGE_LOADED);
    // Width 3 is that of the XBM on disk; the GIF still to be saved is 8 wide. The picture was
    // thus read before the save ran.
    EXPECT_EQ(entry->width, 3);
}

TEST(ImageCache, MovingToANewAddressTakesThePictureAlong) {
    // What the new address holds before the move: no entry, an entry still pending, or one with a
    // picture.
    enum Target { NONE, PENDING, WITH_PICTURE };
    struct Case {
        const char* name;
        bool oldHasPicture;
        bool oldBroken;
        Target target;
        bool moves;
    };
    const Case cases[] = {
        {"to a new address", true, false, NONE, true},
        {"into the pending entry views of the new address hold", true, false, PENDING, true},
        {"a broken picture stays broken", true, true, NONE, true},
        {"a new address with a picture keeps its own", true, false, WITH_PICTURE, false},
        {"an old entry without a picture moves nothing", false, false, NONE, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = "http://h/move" + std::to_string(n++) + "/";
        std::string newUrl = dir + "new/pic.gif";
        ImageCacheEntry* old = ImageGetEntry("pic.gif", (dir + "page.html").c_str(), nullptr);
        IMAGE picture = nullptr;
        if (c.oldBroken) {
            old->image = picture = ImageBrokenIcon();
            old->flags = IMAGE_BROKEN | IMAGE_LOADED;
        } else if (c.oldHasPicture) {
            // The old entry's full address finds that same entry again, so Loaded gives it a
            // picture 6 wide rather than making another.
            picture = Loaded(old->url, 6, 2)->image;
        }
        // Taken before the move, so that the cases where nothing moves can show the old entry to
        // be unchanged.
        IMAGE oldImage = old->image;
        uint16_t oldFlags = old->flags;
        ImageCacheEntry* held = nullptr;
        if (c.target == PENDING) held = ImageGetEntry(newUrl.c_str(), nullptr, nullptr);
        if (c.target == WITH_PICTURE) held = Loaded(newUrl, 1, 1);
        IMAGE heldImage = held ? held->image : nullptr;

        // The new address comes first, then the old reference and its base. The answer is the
        // entry for the new address, or null when there is nothing to move.
        ImageCacheEntry* moved = ImageMoveToUrl(newUrl.c_str(), "pic.gif", (dir + "page.html").c_str());
        if (c.target == WITH_PICTURE) {
            EXPECT_EQ(moved, held);
            // The picture already there wins, and the old entry keeps its own as well.
            EXPECT_EQ(moved->image, heldImage);
        } else if (!c.moves) {
            EXPECT_EQ(moved, nullptr);
        }
        if (!c.moves) {
            EXPECT_EQ(old->image, oldImage) << "the old entry is left alone";
            EXPECT_EQ(old->flags, oldFlags);
            continue;
        }
        ASSERT_NE(moved, nullptr);
        if (held) {
            // Views may hold a pointer to the pending entry, so the picture must go into that
            // entry and not into a second one for the same address.
            EXPECT_EQ(moved, held);
        }
        EXPECT_STREQ(moved->url, newUrl.c_str());
        EXPECT_EQ(ImageGetEntry(newUrl.c_str(), nullptr, nullptr), moved) << "one entry for the address";
        EXPECT_EQ(moved->image, picture);
        EXPECT_EQ(moved->flags, c.oldBroken ? IMAGE_BROKEN | IMAGE_LOADED : IMAGE_LOADED);
        if (!c.oldBroken) {
            EXPECT_EQ(moved->width, 6);
        }
        EXPECT_EQ(old->image, ImagePendingIcon());
        // The picture has one owner after the move: the old entry is back on the pending icon, is
        // marked as given up, and ImageFind no longer answers it.
        EXPECT_EQ(old->flags, IMAGE_GIVEN_UP);
        EXPECT_EQ(ImageFind(old->url, nullptr, nullptr), nullptr);
    }
}

TEST(ImageCache, UnloadDestroysOnlyRealPictures) {
    kittest::App app;
    struct Case {
        const char* name;
        int kind;  // 0 a picture of its own, 1 the broken placeholder, 2 the pending one
        long destroyed;
    };
    const Case cases[] = {{"a picture", 0, 1}, {"the broken placeholder", 1, 0}, {"the pending one", 2, 0}};
    // The icons are made at first use. Making them now keeps them out of the image counts taken in
    // the loop.
    ImageBrokenIcon();
    ImagePendingIcon();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageCacheEntry* entry = Loaded("http://h/unload/" + std::to_string(n++) + ".gif", 4, 4);
        if (c.kind) {
            // The entry is about to get a placeholder, so its own picture is destroyed first;
            // otherwise it would stay alive with nothing holding it.
            xvt_image_destroy(entry->image);
            entry->image = c.kind == 1 ? ImageBrokenIcon() : ImagePendingIcon();
        }
        entry->flags |= IMAGE_FETCHING | IMAGE_SHOWN;
        long before = kittest::live_images();
        // The result keeps the mark that the picture was on show, while the loaded and fetching
        // flags are dropped from it.
        EXPECT_EQ(ImageUnload(entry), IMAGE_SHOWN);
        // The placeholders are shared by many entries, so unloading one entry may destroy only a
        // picture of its own.
        EXPECT_EQ(kittest::live_images(), before - c.destroyed);
        EXPECT_EQ(entry->image, ImagePendingIcon());
    }
    EXPECT_EQ(Width(ImageBrokenIcon()), IMAGE_ICON_SIDE) << "the placeholders live on";
    EXPECT_EQ(Width(ImagePendingIcon()), IMAGE_ICON_SIDE);
}

TEST(ImageCache, TheTrimmersMarksReachEveryEntry) {
    ImageCacheEntry* a = ImageGetEntry("http://h/trim/a.gif", nullptr, nullptr);
    ImageCacheEntry* b = ImageGetEntry("http://h/trim/b.gif", nullptr, nullptr);
    a->flags = IMAGE_LOADED | IMAGE_SHOWN;
    b->flags = IMAGE_SHOWN;
    a->age = 3;
    ImageClearShownMarks();
    // Only the shown mark goes; the loaded flag on a stays.
    EXPECT_EQ(a->flags, IMAGE_LOADED);
    EXPECT_EQ(b->flags, 0);
    ImageAgeAll();
    // The age is set outright and not counted up, so a, which was at 3, ends up level with b.
    EXPECT_EQ(a->age, IMAGE_AGE_ALL);
    EXPECT_EQ(b->age, IMAGE_AGE_ALL);
    int seen = 0;
    // Walks the whole list and adds one for each of the two entries, so 2 also means that neither
    // is linked twice.
    for (ImageCacheEntry* e = ImageFirstEntry(); e; e = e->next) seen += e == a || e == b;
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(ImageFirstEntry(), b);
}

TEST(ImageCache, BitmapsBecomeTwoColourImagesLowBitLeftmost) {
    kittest::App app;
    COLOR back = SysBackColor, text = SysTextColor;
    // Two colours that differ, so a pixel can be told apart as set or clear.
    SysBackColor = 0x204060;
    SysTextColor = 0xF0E0D0;
    struct Case {
        const char* name;
        std::vector<uint8_t> bits;
        int32_t width, height;
        std::vector<std::string> rows;  // empty: no image
    };
    // The low bit is leftmost: 0x5A is 01011010 in binary and reads .#.##.#. from its low end.
    // Rows start on a whole byte, so a width of 10 takes two, and of 0xFD only the two low bits, 1
    // and 0, are used.
    const Case cases[] = {
        {"one byte a row", {0x01, 0x80, 0x5A}, 8, 3, {"#.......", ".......#", ".#.##.#."}},
        {"width 10: two bytes a row, bits past the width ignored", {0xFF, 0xFD, 0x00, 0x03}, 10, 2,
         {"#########.", "........##"}},
        {"width 1", {0x01, 0x00}, 1, 2, {"#", "."}},
        {"no width", {0x00}, 0, 1, {}},
        {"a negative height", {0x00}, 8, -1, {}},
        {"too wide", {0x00}, 16385, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMAGE image = ImageFromBitmap(c.bits.data(), c.width, c.height);
        if (c.rows.empty()) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(xvt_image_get_format(image), IMAGE_MONO);
        std::vector<std::string> rows;
        for (short y = 0; y < c.height; ++y) {
            std::string row;
            for (short x = 0; x < c.width; ++x) {
                COLOR p = xvt_image_get_pixel(image, PNT{y, x});
                // A question mark stands for a pixel in neither colour, which no expected row has,
                // so a wrong colour fails too.
                row += p == SysTextColor ? '#' : p == SysBackColor ? '.' : '?';
            }
            rows.push_back(row);
        }
        EXPECT_EQ(rows, c.rows);
        xvt_image_destroy(image);
    }
    EXPECT_EQ(ImageFromBitmap(nullptr, 8, 8), nullptr);
    SysBackColor = back;
    SysTextColor = text;
}

TEST(ImageCache, FourBitPixelsMapOntoSixteenGreys) {
    kittest::App app;
    // Three pixels a row: two bytes, the low half of the second unused.
    const uint8_t pixels[] = {0x0F, 0x4F, 0xBD, 0x1F};
    // The high half of a byte is the left pixel: 0x0F, 0x4F gives 0, 15, 4 and a last half that is
    // skipped. The next row starts on a new byte.
    IMAGE image = ImageFrom4Bit(pixels, 3, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(xvt_image_get_format(image), IMAGE_MAPPED);
    EXPECT_EQ(xvt_image_get_ncolors(image), 16);
    std::vector<unsigned> greys;
    for (short i = 0; i < 16; ++i) {
        COLOR c = xvt_image_get_clut(image, i);
        EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
        EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);
        greys.push_back(c & 0xFF);
    }
    // The steps are not quite even: index 4 is 64, where a plain multiple of 17 would give 68. The
    // table has to be kept as listed.
    EXPECT_EQ(greys, (std::vector<unsigned>{0, 17, 34, 51, 64, 85, 102, 119, 136, 153, 170, 192, 204, 224, 238, 255}));
    std::vector<std::vector<int>> rows;
    for (short y = 0; y < 2; ++y) {
        const uint8_t* row = xvt_image_get_scanline(image, y);
        rows.push_back({row[0], row[1], row[2]});
    }
    EXPECT_EQ(rows, (std::vector<std::vector<int>>{{0, 15, 4}, {11, 13, 1}}));
    xvt_image_destroy(image);
    EXPECT_EQ(ImageFrom4Bit(pixels, 0, 2), nullptr);
    EXPECT_EQ(ImageFrom4Bit(nullptr, 2, 2), nullptr);
}

TEST(ImageCache, ThePlaceholdersAreMadeOnceFromTheirBits) {
    kittest::App app;
    IMAGE broken = ImageBrokenIcon();
    IMAGE pending = ImagePendingIcon();
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(pending, nullptr);
    EXPECT_NE(broken, pending);
    struct Case {
        IMAGE icon;
        const std::array<uint8_t, IMAGE_ICON_BYTES>& bits;
    };
    for (const Case& c : {Case{broken, IMAGE_BROKEN_BITS}, Case{pending, IMAGE_PENDING_BITS}}) {
        EXPECT_EQ(xvt_image_get_format(c.icon), IMAGE_MONO);
        short w = 0, h = 0;
        xvt_image_get_dimensions(c.icon, &w, &h);
        EXPECT_EQ(w, IMAGE_ICON_SIDE);
        EXPECT_EQ(h, IMAGE_ICON_SIDE);
        // The icon's two colours are those of its first use; the bits decide
        // which pixel takes which.
        COLOR back = xvt_image_get_pixel(c.icon, PNT{0, 0});
        int set = 0, mismatched = 0;
        for (short y = 0; y < IMAGE_ICON_SIDE; ++y)
            for (short x = 0; x < IMAGE_ICON_SIDE; ++x) {
                // Four bytes a row with the low bit leftmost: x = 9 is bit 1 of the row's second
                // byte.
                bool bit = (c.bits[size_t(y * 4 + x / 8)] >> (x % 8)) & 1;
                set += bit;
                // Counts a set bit drawn in the background colour and also a clear bit drawn in
                // the other.
                mismatched += bit == (xvt_image_get_pixel(c.icon, PNT{y, x}) == back);
            }
        EXPECT_EQ(mismatched, 0);
        EXPECT_GT(set, 60) << "a drawing, not a blank";
    }
    EXPECT_NE(IMAGE_BROKEN_BITS, IMAGE_PENDING_BITS);
    COLOR saved = SysBackColor;
    SysBackColor = saved ^ 0xFFFFFF;
    // The same handles after a colour change show that the icons are kept and not made anew.
    EXPECT_EQ(ImageBrokenIcon(), broken);
    EXPECT_EQ(ImagePendingIcon(), pending);
    SysBackColor = saved;
}

namespace {

// The budget of the test, put back after it.
struct Budget {
    // Sets the global limit, counted in bytes over all images held. The destructor returns it to
    // the default and takes the trimmer out, so TrimAll is not called on behalf of a later test.
    explicit Budget(int64_t bytes) { ImageMemoryBudget = bytes; }
    ~Budget() {
        ImageMemoryBudget = IMAGE_MEMORY_DEFAULT;
        ImageSetTrimmer(nullptr);
    }
};

// The trimmer is a plain function without arguments, so what it may free and how often it ran are
// passed through globals.
std::vector<IMAGE> g_trimmable;
int g_trims = 0;

// Gives up every picture it was handed, as the trimmer gives up those no
// window shows.
int TrimAll() {
    ++g_trims;
    for (IMAGE image : g_trimmable) xvt_image_destroy(image);
    // Noted before the list is cleared: the answer must tell whether anything was freed in this
    // pass.
    bool freed = !g_trimmable.empty();
    g_trimmable.clear();
    return freed;
}

}  // namespace

TEST(ImageBudget, RefusesAPictureTooLargeForItsLimitOrTheBudgetBeforeItIsMade) {
    kittest::App app;
    ImageBrokenIcon();
    ImagePendingIcon();
    int64_t held = KitImageBytes();
    // The budget covers everything held, the two icons too, so the room is set on top of what
    // exists now: exactly 64 MB.
    Budget budget(held + (64 << 20));
    struct Case {
        int32_t width, height;
        IMAGE_FORMAT format;
        bool admitted;
    } cases[] = {
        {4096, 4096, IMAGE_MAPPED, true},   // 16 MB
        {4096, 4096, IMAGE_RGB, true},      // 64 MB: all the budget has left
        {4097, 4096, IMAGE_RGB, false},     // a row more than the budget
        {8192, 8192, IMAGE_MAPPED, false},  // 64 MB, but past the limit of one picture
        {16384, 4096, IMAGE_MAPPED, false}, // what a 33-byte GIF may claim
        {0, 10, IMAGE_MAPPED, false},
        {10, -1, IMAGE_RGB, false},
        {1, 1, IMAGE_MONO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " format " + std::to_string(c.format));
        // The budget's edge is included: 4096 x 4096 at four bytes a pixel is exactly 64 MB and
        // passes. A mapped picture of 8192 x 8192 needs the same but is refused by the limit for
        // one picture. Sizes of zero or below are refused as well.
        EXPECT_EQ(ImageBudgetAdmit(c.width, c.height, c.format), c.admitted);
        EXPECT_EQ(KitImageBytes(), held) << "an admission makes nothing";
    }
    // Rows of a mapped image are padded to a multiple of four bytes, so 4095 pixels take 4096. An
    // RGB pixel takes four, hence 5 x 2 x 4 = 40.
    EXPECT_EQ(ImageBytes(4095, 2, IMAGE_MAPPED), 2 * 4096);
    EXPECT_EQ(ImageBytes(5, 2, IMAGE_RGB), 40);
}

TEST(ImageBudget, PicturesHeldCountAndTheTrimmerRunsBeforeOneIsRefused) {
    kittest::App app;
    ImageBrokenIcon();
    ImagePendingIcon();
    // Room for 24 MB beyond the icons, which is three pictures of 8 MB.
    Budget budget(KitImageBytes() + (24 << 20));
    std::vector<IMAGE> held;
    for (int i = 0; i < 2; ++i) held.push_back(xvt_image_create(IMAGE_RGB, 2048, 1024));  // 8 MB each
    g_trims = 0;
    // 16 MB held, 8 more fit; a fourth does not, and no trimmer is there.
    EXPECT_TRUE(ImageBudgetAdmit(2048, 1024, IMAGE_RGB));
    held.push_back(xvt_image_create(IMAGE_RGB, 2048, 1024));
    EXPECT_FALSE(ImageBudgetAdmit(2048, 1024, IMAGE_RGB));
    // With one that frees nothing: refused after its pass.
    ImageSetTrimmer(TrimAll);
    // 24 MB are held and 8 more are asked for. The trimmer runs once, finds its list empty and
    // returns 0, so the picture is refused.
    EXPECT_FALSE(ImageBudgetAdmit(2048, 1024, IMAGE_RGB));
    EXPECT_EQ(g_trims, 1);
    // Two of them given up by the pass: room again.
    g_trimmable = {held[0], held[1]};
    // The pass frees two pictures of 8 MB and leaves 8 held; 2048 x 2048 needs 16 MB, which just
    // fills the 24.
    EXPECT_TRUE(ImageBudgetAdmit(2048, 2048, IMAGE_RGB));
    EXPECT_EQ(g_trims, 2);
    EXPECT_TRUE(g_trimmable.empty());
    // Within the budget the trimmer is not asked.
    EXPECT_TRUE(ImageBudgetAdmit(16, 16, IMAGE_RGB));
    EXPECT_EQ(g_trims, 2);
    // The first two were destroyed by TrimAll, so only the third is left to release.
    xvt_image_destroy(held[2]);
}

// Pictures of a page laid out once the session is ending are not asked for:
// their decoding would hold the end up.
TEST(ImageCache, NothingIsFetchedOnceTheSessionIsEnding) {
    kittest::App app;
    testsupport::TempFolder tmp;
    std::string path = tmp.Write("ending.gif", Gif(8, 8));
    // Signalled before the request: the file is local and free and would otherwise be read inside
    // the call.
    KitAppSignalSessionEnd();
    ImageCacheEntry* entry = ImageLoad(path.c_str(), nullptr, nullptr, nullptr);
    EXPECT_EQ(entry->image, ImagePendingIcon());
    // No flag at all, not even IMAGE_FETCHING, so the picture was not queued for a later tick
    // either.
    EXPECT_EQ(entry->flags, 0);
}
