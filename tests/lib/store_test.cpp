/*
 * Drives the document store from both ends: a writer begins a document, takes bytes and is
 * finished, flushed or abandoned, and the resulting StoreId is opened by readers or first entered
 * in the cache under a URL and key. The tests watch where a body lives, in memory or in a
 * temporary file, and when the document and that file go away. An uncached document goes with its
 * last reader, so tests close the readers they open, and many close one just to release a
 * document. The store is shared by the whole process, which is why the fixture empties the cache
 * after each of its tests. The failure tests make memory, file size or length run out and expect a
 * replacement page in place of the body.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "kit/mem.h"
#include "kit/test_driver.h"
#include "lib/respages.h"
#include "lib/store.h"
#include "lib/xlocal/tempdir.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"

namespace {

// Bytes that differ from their neighbours, so that a shifted or lost byte shows.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    // Since 7 and 26 share no factor, a run of 26 bytes holds every letter once, and i / 26 shifts
    // the next run by one. Index 0 gives 'a', 1 gives 'h', and 26 gives (182 + 1) % 26 = 1, 'b'.
    // The text repeats only after 676 bytes.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

std::string Binary(size_t n) {
    std::string s(n, '\0');
    // The odd factor puts all 256 byte values into a run of 256, so NUL, newline and 0xFF all
    // occur. Index 2 gives 262 & 0xFF = 6, and index 256 gives 1, so the second run is not a copy
    // of the first.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    return s;
}

// Goes through the flat interface, where the writer is a handle that must not be used after
// StoreFinish. The document has no reader yet, so it waits until one is opened and closed or the
// cache drops it. A null type is allowed and is then decided from the bytes.
StoreId WriteDoc(const std::string& body, int status = 200, const char* type = "text/html") {
    StoreWriter* w = StoreCreate(status, type);
    StoreWriterWrite(w, static_cast<int32_t>(body.size()), body.data());
    return StoreFinish(w);
}

// A zero in any of the three times means that the reply did not give it. The expiry tests rely on
// this to choose which rule applies.
StoreId WriteDated(uint32_t date, uint32_t modified, uint32_t expires) {
    StoredDocInfo info;
    info.status = 200;
    info.type = "text/html";
    info.date = date;
    info.modified = modified;
    info.expires = expires;
    StoreWriter w;
    StoreWriterBeginFrom(&w, info);
    StoreWriterPuts(&w, "<P>dated");
    return StoreWriterFinish(&w);
}

// A document still being written, its first n bytes flushed.
StoreId BeginFlushed(StoreWriter* w, const std::string& body, int32_t n) {
    StoreWriterBegin(w, 200, "text/plain");
    StoreWriterWrite(w, n, body.data());
    // The flush gives out the id early, so readers can open the document while the caller still
    // owns the writer, which must later be finished or abandoned.
    return StoreWriterFlush(w);
}

std::string ReadAll(StoreReader* r) {
    std::string s;
    // The int keeps a 0xFF byte, which arrives as 255, apart from the -1 that ends the data.
    // Reading starts wherever the reader stands, so a second call after another flush returns just
    // the new bytes.
    for (int c; (c = StoreGetc(r)) != -1;) s += static_cast<char>(c);
    return s;
}

// Reads the whole document and closes the reader, which releases an uncached one.
std::string ReadId(StoreId id) {
    StoreReader* r = StoreOpen(id, nullptr);
    // An id that is gone yields a null reader. The marker text then makes the comparison fail
    // legibly, and StoreClose accepts the null.
    std::string s = r ? ReadAll(r) : "<no document>";
    StoreClose(r);
    return s;
}

// A body held in memory has an empty file name, which counts here as no file.
bool Exists(const std::string& path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a match with a non-empty body also
    // proves that the file is there.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t TempFileCount() {
    // Every entry in the directory counts, whoever made it, so callers compare the result with an
    // earlier count and not with a fixed number.
    auto it = std::filesystem::directory_iterator(NameTempDir());
    return static_cast<size_t>(std::distance(it, std::filesystem::directory_iterator()));
}

// The common start of the replacement page. The tests append the reason, low memory or low disk
// space, to get the whole text.
const std::string kOutOfResources = "<HEAD><TITLE>Out of Resources</TITLE></HEAD><BODY><H1>Out of Resources</H1>";

class Store : public ::testing::Test {
protected:
    // Drops what the test left in the cache, so that the next one cannot find it by URL. Documents
    // that still have readers would survive this.
    void TearDown() override { StoreFlush(nullptr); }
};

}  // namespace

// A body that grows without an announced length moves to a file on its 16385th byte. An announced
// 20000 raises that limit to exactly 20000, while an announced 32768 or more starts in a file at
// once, however few bytes follow.
TEST_F(Store, BodiesStayInMemoryUpToTheirSizeAndMoveToATemporaryFileBeyond) {
    struct Case {
        const char* what;
        bool announce;
        uint32_t announced;
        size_t bytes;
        // The storage expected when all but the last byte is written, and after the finish.
        StoreStorage beforeLast, after;
    } cases[] = {
        {"grown to 16384 bytes", false, 0, 16384, STORE_IN_MEMORY, STORE_IN_MEMORY},
        {"grown to 16385 bytes", false, 0, 16385, STORE_IN_MEMORY, STORE_IN_FILE},
        {"announced 20000, written 20000", true, 20000, 20000, STORE_IN_MEMORY, STORE_IN_MEMORY},
        {"announced 20000, written 20001", true, 20000, 20001, STORE_IN_MEMORY, STORE_IN_FILE},
        {"announced 32768", true, 32768, 10, STORE_IN_FILE, STORE_IN_FILE},
        {"announced 3000000000", true, 3000000000u, 10, STORE_IN_FILE, STORE_IN_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body = Pattern(c.bytes);
        StoreWriter w;
        StoredDocInfo info;
        info.status = 200;
        info.type = "text/plain";
        info.length = c.announced;
        if (c.announce)
            StoreWriterBeginFrom(&w, info);
        else
            StoreWriterBegin(&w, 200, "text/plain");
        // An announced length never reserves more memory than a small body needs.
        if (c.announced >= STORE_SPILL_SIZE) {
            EXPECT_EQ(w.doc->buffer, nullptr);
        }
        // Holding back one byte pins the move to the exact byte. In the 16385 case the first 16384
        // leave the body in memory and the single StoreWriterPutc pushes it out.
        StoreWriterWrite(&w, static_cast<int32_t>(body.size() - 1), body.data());
        EXPECT_EQ(w.doc->storage, c.beforeLast);
        StoreWriterPutc(&w, body.back());
        StoreId id = StoreWriterFinish(&w);
        StoredDoc* doc = StoreFindById(id);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->storage, c.after);
        // Copied, because ReadId below closes the last reader, after which neither doc nor its
        // file name may be touched.
        std::string path = doc->file;
        EXPECT_EQ(Exists(path), c.after == STORE_IN_FILE);
        EXPECT_EQ(ReadId(id), body);
        EXPECT_EQ(StoreFindById(id), nullptr);
        EXPECT_FALSE(Exists(path));
    }
}

TEST_F(Store, LocalPathGivesTheDocumentsOwnFileWhichEndsWithIt) {
    // The 100 bytes sit in memory until a path is asked for and must then be written out, while
    // the 40000 bytes are in a file already.
    for (size_t n : {100, 40000}) {
        std::string body = Pattern(n);
        StoreReader* r = StoreOpen(WriteDoc(body, 200, "text/plain"), nullptr);
        // Moves the reader off the start, to show that asking for the path neither rewinds it nor
        // skips anything: the rest read later begins at byte 10.
        for (int i = 0; i < 10; ++i) StoreGetc(r);
        const char* p = StoreLocalPath(r);
        ASSERT_NE(p, nullptr);
        // The text is needed after the close, when the document that the pointer belongs to is
        // gone.
        std::string path = p;
        EXPECT_EQ(FileText(path), body);
        EXPECT_EQ(StoreLocalPath(r), path);  // asked again: the same file
        EXPECT_EQ(ReadAll(r), body.substr(10));
        StoreClose(r);
        EXPECT_FALSE(Exists(path));
    }
}

TEST_F(Store, AnUncachedDocumentEndsWithItsLastReader) {
    std::string body = Pattern(20000);
    StoreId id = WriteDoc(body);
    ASSERT_NE(StoreFindById(id), nullptr);  // finished, never opened: it waits
    StoreReader* a = StoreOpen(id, nullptr);
    StoreGetc(a);
    // The reader is the only one, so letting go of the old document before taking the new one
    // would destroy it here. The reopening also goes back to the first byte, as the full read
    // below shows.
    ASSERT_TRUE(StoreReaderOpenId(a, id));  // opened again on its own document: it keeps it
    StoreReader* b = StoreOpen(id, nullptr);
    // One for each of a and b: the reopening did not count a twice.
    EXPECT_EQ(StoreFindById(id)->readers, 2);
    std::string path = StoreFindById(id)->file;
    EXPECT_EQ(ReadAll(a), body);
    StoreClose(a);
    EXPECT_NE(StoreFindById(id), nullptr);
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(ReadAll(b), body);
    StoreClose(b);
    EXPECT_EQ(StoreFindById(id), nullptr);
    EXPECT_FALSE(Exists(path));
    // An id is not reused for a document that has ended, so opening it gives null.
    EXPECT_EQ(StoreOpen(id, nullptr), nullptr);

    StoreId cached = StoreCacheAdd(WriteDoc("kept"), "http://host/kept", 1);
    EXPECT_EQ(ReadId(cached), "kept");
    EXPECT_EQ(ReadId(cached), "kept");  // a cached document outlives its readers
}

// An older reply to the same URL is not replaced but hidden: all three stay in the cache, and a
// search takes the newest whose key fits. URLs are compared exactly, so another case of the host
// or a missing last letter finds nothing.
TEST_F(Store, TheCacheFindsTheNewestReplyOfAUrlUnderItsCredential) {
    const char* url = "http://host/page.html";
    StoreId first = StoreCacheAdd(WriteDoc("one"), url, 7);
    StoreId second = StoreCacheAdd(WriteDoc("two"), url, 7);
    StoreId third = StoreCacheAdd(WriteDoc("three"), url, 9);
    struct Case {
        const char* url;
        StoreCacheKey key;
        StoreId want;
    } cases[] = {
        {url, STORE_ANY_KEY, third},
        {url, 7, second},
        {url, 9, third},
        {url, 8, 0},
        {"http://HOST/page.html", STORE_ANY_KEY, 0},
        {"http://host/page.htm", STORE_ANY_KEY, 0},
        {nullptr, STORE_ANY_KEY, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoreCacheFind(c.url, c.key, false), c.want) << (c.url ? c.url : "null") << " key " << c.key;
        EXPECT_EQ(StoreCacheLookup(c.url, c.key, false), c.want);
    }
    EXPECT_EQ(StoreFindById(first)->list, StoreList::Cache);
    // The count covers every entry of the URL under any key, including the first one, which
    // searches no longer reached.
    EXPECT_EQ(StoreFlushUrl(url), 3);
    EXPECT_EQ(StoreCacheFind(url, STORE_ANY_KEY, false), 0);
    EXPECT_EQ(StoreFindById(first), nullptr);  // nobody held them
    EXPECT_EQ(StoreFlushUrl(url), 0);
}

// A refused document is not lost: StoreCacheAdd gives back the id it was handed and leaves the
// document on the open list. The zero and negative ids of a failed write pass through in the same
// way, so calls can be nested without a check between them.
TEST_F(Store, OnlyA200ReplyWithAUrlIsCached) {
    struct Case {
        int status;
        const char* url;
    } cases[] = {{404, "http://host/missing"}, {302, "http://host/moved"}, {500, "http://host/x"}, {200, nullptr}};
    for (const Case& c : cases) {
        StoreId id = WriteDoc("reply", c.status);
        EXPECT_EQ(StoreCacheAdd(id, c.url, 1), id);
        EXPECT_EQ(StoreFindById(id)->list, StoreList::Open) << c.status;
        // Opening and closing is what releases a document that never entered the cache.
        ReadId(id);
    }
    EXPECT_EQ(StoreCacheAdd(0, "http://host/none", 1), 0);
    EXPECT_EQ(StoreCacheAdd(-3, "http://host/none", 1), -3);
    EXPECT_EQ(StoreCacheFind("http://host/none", STORE_ANY_KEY, false), 0);
}

TEST_F(Store, IdsStayPositivePast32767AndTheCacheGoesOnWorking) {
    StoreId last = 0;
    // Enough documents to carry the ids past the range of a signed 16-bit number, where a narrow
    // type would turn negative.
    for (int i = 0; i < 33000; ++i) {
        StoreId id = StoreNoContent();
        ASSERT_GT(id, last);
        last = id;
        // Releases the document at once, so that 33000 of them do not pile up.
        StoreClose(StoreOpen(id, nullptr));
    }
    EXPECT_GT(last, 32767);
    StoreId id = StoreCacheAdd(WriteDoc("late"), "http://host/late", 1);
    EXPECT_GT(id, last);
    EXPECT_EQ(StoreCacheFind("http://host/late", 1, false), id);
}

// Without an expiry time, a document is trusted for as long again as it had been unchanged when
// sent: date 3000 and modified 1000 give 3000 + (3000 - 1000) = 5000. With no modification time
// the date itself is the limit, so the document is stale from the start.
TEST_F(Store, ExpiryComesFromExpiresElseFromLastModifiedElseFromTheDate) {
    double now = static_cast<double>(std::time(nullptr));
    struct Case {
        uint32_t date, modified, expires;
        double want;
    } cases[] = {
        {3000, 1000, 9000, 9000},
        {3000, 1000, 0, 5000},  // unchanged for as long again
        {3000, 0, 0, 3000},
        {0, 1000, 0, 2 * now - 1000},  // no date: now
    };
    for (const Case& c : cases) {
        StoredDocInfo info;
        StoreReader* r = StoreOpen(WriteDated(c.date, c.modified, c.expires), &info);
        // The clock may tick between taking now and opening the document, and the last case counts
        // each second twice, hence the tolerance of 4.
        EXPECT_NEAR(info.expires, c.want, 4) << c.date << " " << c.modified << " " << c.expires;
        EXPECT_EQ(StoreDocExpires(r), info.expires);
        StoreClose(r);
    }
}

// Two conditions must both hold before an entry is dropped: it has been opened at least once, and
// its expiry lies strictly before the given time.
TEST_F(Store, ExpiryDropsEntriesThatWereReadAndArePastTheirTime) {
    const char* url = "http://host/e.html";
    StoreId old = StoreCacheAdd(WriteDated(1000, 0, 2000), url, 1);
    EXPECT_FALSE(StoreIsFresh(url));
    StoreExpire();
    EXPECT_EQ(StoreCacheFind(url, STORE_ANY_KEY, false), old);  // never read (prefetched): it stays
    // The entry is cached, so this close leaves it in place, but it now counts as read and the
    // next StoreExpire takes it.
    ReadId(old);
    StoreExpire();
    EXPECT_EQ(StoreCacheFind(url, STORE_ANY_KEY, false), 0);
    EXPECT_EQ(StoreFindById(old), nullptr);

    StoreId edge = StoreCacheAdd(WriteDated(1000, 0, 5000), url, 1);
    ReadId(edge);
    // The edge is exclusive: an expiry of 5000 is not before 5000, so the entry stays, and one
    // second later it goes.
    StoreExpireBefore(5000);
    EXPECT_EQ(StoreCacheFind(url, STORE_ANY_KEY, false), edge);
    StoreExpireBefore(5001);
    EXPECT_EQ(StoreCacheFind(url, STORE_ANY_KEY, false), 0);

    // An hour ahead of the clock, far enough that a slow run cannot make it stale.
    StoreId fresh = StoreCacheAdd(WriteDated(1000, 0, static_cast<uint32_t>(std::time(nullptr)) + 3600), url, 1);
    ReadId(fresh);
    EXPECT_TRUE(StoreIsFresh(url));
    StoreExpire();
    EXPECT_EQ(StoreCacheFind(url, STORE_ANY_KEY, false), fresh);
    EXPECT_FALSE(StoreIsFresh("http://host/other.html"));
}

TEST_F(Store, AHeaderOnlyReplyKeepsItsHeaderAndServesOnlyHeadRequests) {
    const char* url = "http://host/head.gif";
    // The first length keeps the writer in memory, the second makes it open a file at the
    // beginning, so both kinds of storage have to be given back.
    for (uint32_t announced : {1234u, 123456u}) {
        StoredDocInfo info;
        info.status = 200;
        info.type = "image/gif";
        info.length = announced;
        StoreWriter w;
        StoreWriterBeginFrom(&w, info);
        // These bytes are thrown away by StoreWriterFinishHead, and a file opened for them is
        // removed then, not when a reader closes.
        StoreWriterWrite(&w, 50, Pattern(50).data());
        std::string path = w.doc->file;
        EXPECT_EQ(Exists(path), announced >= STORE_SPILL_SIZE);
        StoreId id = StoreCacheAdd(StoreWriterFinishHead(&w), url, 1);
        EXPECT_FALSE(Exists(path));
        // The last argument says whether a header without a body will do. An ordinary request must
        // not be served an empty page, so it finds nothing, while a head request gets the entry.
        EXPECT_EQ(StoreCacheFind(url, STORE_ANY_KEY, false), 0);
        EXPECT_FALSE(StoreIsFresh(url));
        EXPECT_EQ(StoreCacheFind(url, STORE_ANY_KEY, true), id);

        StoredDocInfo got;
        StoreReader* r = StoreOpen(id, &got);
        // The header still reports the announced length, although there is not a single byte to
        // read.
        EXPECT_EQ(got.length, announced);
        EXPECT_EQ(StoreGetc(r), -1);
        char line[16];
        EXPECT_EQ(StoreReadLine(r, line, sizeof line), -1);
        EXPECT_EQ(StoreLocalPath(r), nullptr);
        StoreClose(r);
        // Flushing by URL does reach header-only entries, which also clears the way for the second
        // round.
        EXPECT_EQ(StoreFlushUrl(url), 1);
    }
}

TEST_F(Store, FlushingTheCacheLeavesADocumentWithReadersToItsLastReader) {
    std::string body = Pattern(20000);
    StoreId held = StoreCacheAdd(WriteDoc(body), "http://host/a", 1);
    StoreId idle = StoreCacheAdd(WriteDoc("b"), "http://host/b", 1);
    StoreReader* r = StoreOpen(held, nullptr);
    std::string path = StoreFindById(held)->file;
    // The idle document is destroyed here. The held one merely leaves the cache for the open list:
    // its URL finds nothing any more, but its id and its reader go on working until the close.
    StoreFlush(nullptr);
    EXPECT_EQ(StoreCacheFind("http://host/a", STORE_ANY_KEY, false), 0);
    EXPECT_EQ(StoreFindById(idle), nullptr);
    ASSERT_NE(StoreFindById(held), nullptr);
    EXPECT_EQ(StoreFindById(held)->list, StoreList::Open);
    EXPECT_EQ(ReadAll(r), body);
    StoreClose(r);
    EXPECT_EQ(StoreFindById(held), nullptr);
    EXPECT_FALSE(Exists(path));
}

// A reader sees up to the last flush and not up to the last write. It is first given 10000 bytes,
// then 40000 after the second flush, and the final 100 become visible with the finish.
TEST_F(Store, ReadersOfAPartialBodySeeEachFlushWhileTheWriterGoesOn) {
    std::string body = Pattern(40100);
    StoreWriter w;
    StoreId id = BeginFlushed(&w, body, 10000);
    ASSERT_GT(id, 0);
    StoreReader* r = StoreOpen(id, nullptr);
    EXPECT_EQ(StoreReaderRemaining(r), 10000u);
    // Half of what is visible, so the reader stands in the middle of the body when its storage
    // changes.
    std::string got(5000, '\0');
    EXPECT_EQ(StoreReaderRead(r, 5000, got.data()), 5000);
    StoreWriterWrite(&w, 30000, body.data() + 10000);  // the body moves to a file meanwhile
    EXPECT_EQ(w.doc->storage, STORE_IN_FILE);
    // The end reached here is not final: the same reader goes on from byte 10000 once the writer
    // has flushed again.
    got += ReadAll(r);
    EXPECT_EQ(got, body.substr(0, 10000));  // no further than the last flush
    EXPECT_EQ(StoreWriterFlush(&w), id);
    got += ReadAll(r);
    EXPECT_EQ(got, body.substr(0, 40000));
    StoreClose(r);
    ASSERT_NE(StoreFindById(id), nullptr);  // its last reader closed, but its writer goes on
    StoreWriterWrite(&w, 100, body.data() + 40000);
    EXPECT_EQ(StoreWriterFinish(&w), id);
    std::string path = StoreFindById(id)->file;
    EXPECT_EQ(ReadId(id), body);
    EXPECT_FALSE(Exists(path));
}

// Giving up a body must undo a flush that has already handed out its id. Without a reader the
// document and its file go at once; with one they stay, flushed bytes included, until that reader
// closes.
TEST_F(Store, ABodyGivenUpGoesWithItsFileEvenWhenItsIdWasHandedOut) {
    kittest::BoxRecorder boxes;  // the limit's failure is reported
    struct Case {
        const char* what;
        size_t size;
        bool readerOpen;    // a reader holds the partial body when it is given up
        bool atTheLimit;    // given up because no length can count one more byte
    } cases[] = {
        {"flushed in memory", 1000, false, false},
        {"flushed in a file", 40000, false, false},
        {"read while written: it goes with its last reader", 40000, true, false},
        {"a body that reaches 4 GiB", 40000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t filesBefore = TempFileCount();
        std::string body = Pattern(c.size);
        StoreWriter w;
        StoreId id = BeginFlushed(&w, body, int32_t(c.size));
        ASSERT_GT(id, 0);
        std::string path = StoreFindById(id)->file;
        EXPECT_EQ(path.empty(), c.size < 16385);
        StoreReader* r = c.readerOpen ? StoreOpen(id, nullptr) : nullptr;
        if (c.atTheLimit) {
            // Sets the counters to the largest 32-bit value by hand, so that one more byte cannot
            // be counted, without having to write 4 GiB.
            w.capacity = w.position = UINT32_MAX;
            EXPECT_EQ(StoreWriterWrite(&w, 1, "x"), -1);
            // After a failed write, finishing yields the replacement page in place of the 40000
            // bytes already written.
            StoreReader* page = StoreOpen(StoreWriterFinish(&w), nullptr);
            EXPECT_EQ(ReadAll(page), kOutOfResources + "perhaps you are low on local disk space?</BODY>");
            StoreClose(page);
        } else {
            StoreWriterAbandon(&w);
        }
        if (r) {
            EXPECT_NE(StoreFindById(id), nullptr) << "taken from under its reader";
            EXPECT_EQ(ReadAll(r), body);
            StoreClose(r);
        }
        EXPECT_EQ(StoreFindById(id), nullptr);
        EXPECT_FALSE(Exists(path));
        // Checks the whole directory as well, which would also show a stray file that no document
        // names.
        EXPECT_EQ(TempFileCount(), filesBefore);
    }
}

TEST_F(Store, BlockReadsStopAtTheLastFlushInMemoryAndInAFile) {
    for (size_t size : {3000, 40000}) {
        std::string body = Binary(size);
        StoreWriter w;
        StoreReader* r = StoreOpen(BeginFlushed(&w, body, int32_t(size / 2)), nullptr);
        // Each read asks for ten bytes more than the whole body, so the count returned shows where
        // the store stopped: 1500 and 1500 for the small body, 20000 and 20000 for the large one.
        std::string got(size + 10, '\0');
        int32_t first = StoreReaderRead(r, int32_t(size + 10), got.data());
        EXPECT_EQ(first, int32_t(size / 2)) << size;
        StoreWriterWrite(&w, int32_t(size - size / 2), body.data() + size / 2);
        StoreWriterFlush(&w);
        int32_t second = StoreReaderRead(r, int32_t(size + 10), got.data() + first);
        EXPECT_EQ(second, int32_t(size - size / 2)) << size;
        got.resize(size_t(first + second));
        EXPECT_EQ(got, body) << size;
        EXPECT_EQ(w.doc->storage, size > 16384 ? STORE_IN_FILE : STORE_IN_MEMORY) << size;
        // A block read at the end answers 0, unlike the byte and line reads, which answer -1.
        EXPECT_EQ(StoreReaderRead(r, 10, got.data()), 0) << size;
        StoreWriterFinish(&w);
        StoreClose(r);  // the last reader of a finished document takes it away
    }
}

// Bytes taken one at a time from a file come a block ahead; every other way
// of reading goes on from the byte after the last one taken.
TEST_F(Store, ByteReadsFromAFileMixWithBlockReadsLinesCopiesAndRewinds) {
    std::string body = Binary(100000);
    for (size_t i = 1000; i < body.size(); i += 997) body[i] = '\n';
    StoreId id = WriteDoc(body, 200, "application/octet-stream");
    StoreReader* r = StoreOpen(id, nullptr);
    ASSERT_EQ(StoreFindById(id)->storage, STORE_IN_FILE);
    std::string got;
    auto take = [&](size_t n) {
        for (size_t i = 0; i < n; ++i) {
            int c = StoreGetc(r);
            // A failed ASSERT leaves only this lambda, not the test, so the comparisons that
            // follow still run.
            ASSERT_NE(c, -1) << got.size();
            got += static_cast<char>(c);
        }
    };
    take(10);
    std::string block(30000, '\0');  // across the block read ahead
    // The ten byte reads have already fetched more of the file than was taken. This read must
    // start at byte 10, use up what was fetched and then continue from the file without a gap.
    ASSERT_EQ(StoreReaderRead(r, 30000, block.data()), 30000);
    got += block;
    take(20000);
    char line[2048];
    int32_t n = StoreReaderReadLine(r, sizeof line, line);
    ASSERT_GE(n, 0);
    size_t end = body.find('\n', got.size());
    ASSERT_NE(end, std::string::npos);
    // The position before the line was 10 + 30000 + 20000 = 50010. The bytes come from the body
    // because the line read drops trailing space, so its result cannot rebuild the data.
    got = body.substr(0, end + 1);  // the line's trailing space is not given back: go on after it
    take(5);
    EXPECT_EQ(got, body.substr(0, got.size()));
    // Counted from the last byte taken, not from how far the file has been read ahead.
    EXPECT_EQ(StoreReaderRemaining(r), uint32_t(body.size() - got.size()));
    std::string path = testing::TempDir() + "store_copy.bin";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(StoreReaderCopyTo(r, out), int64_t(body.size() - got.size()));
    std::fclose(out);
    EXPECT_EQ(got + FileText(path), body);
    std::remove(path.c_str());
    EXPECT_EQ(StoreGetc(r), -1);
    // Rewinding after the end must also forget the block read ahead, or old bytes would come
    // first.
    StoreReaderRewind(r);
    EXPECT_EQ(ReadAll(r), body);
    StoreClose(r);
}

TEST_F(Store, ALocalPathAskedOfAPartialBodyLetsTheWriterGoOnInTheFile) {
    std::string body = Pattern(3000);
    StoreWriter w;
    StoreId id = BeginFlushed(&w, body, 1000);
    StoreWriterWrite(&w, 500, body.data() + 1000);  // not yet flushed
    StoreReader* r = StoreOpen(id, nullptr);
    std::string path = StoreLocalPath(r);
    // The file receives all 1500 bytes written so far, including the 500 that were not flushed.
    EXPECT_EQ(FileText(path), body.substr(0, 1500));
    // The total of 3000 would fit in memory, but once the body has a file the writer keeps
    // appending there, and the path stays good.
    StoreWriterWrite(&w, 1500, body.data() + 1500);
    EXPECT_EQ(StoreWriterFinish(&w), id);
    EXPECT_EQ(ReadAll(r), body);
    StoreClose(r);
    EXPECT_FALSE(Exists(path));
}

// A blank line gives 0 and the end gives -1, repeatedly. The buffer of 256 holds 255 characters
// and the NUL, so the line of 300 is cut at 255 and its other 45 are dropped: the next call
// answers "last".
TEST_F(Store, ReadLineGivesLinesWithoutTrailingSpaceAndCutsLongOnes) {
    std::string text = "abc  \r\n\nxyz\t\n" + std::string(300, 'q') + "\nlast";
    StoreReader* r = StoreOpen(WriteDoc(text, 200, "text/plain"), nullptr);
    struct Want {
        int32_t n;
        std::string line;
    } wants[] = {{3, "abc"}, {0, ""}, {3, "xyz"}, {255, std::string(255, 'q')}, {4, "last"}, {-1, ""}, {-1, ""}};
    char buf[256];
    for (const Want& want : wants) {
        EXPECT_EQ(StoreReadLine(r, buf, sizeof buf), want.n);
        if (want.n >= 0) {
            EXPECT_EQ(buf, want.line);
        }
    }
    StoreClose(r);
}

TEST_F(Store, AnAnyTypeIsDecidedByTheFirstBytesWhenTheDocumentIsFinished) {
    // The explicit count of 13 is needed because the literal contains NULs, at the first of which
    // a plain conversion would stop.
    std::string gif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + std::string(100, '\0');
    // Splits the evidence at byte 256: whoever looks further sees binary data, whoever stops there
    // sees only text. In memory more is examined than in a file, so the same start gets two
    // different types.
    std::string textThenData = std::string(256, 'a') + std::string(256, '\x01');
    struct Case {
        const char* what;
        const char* type;
        std::string body;
        size_t padTo;
        const char* want;
    } cases[] = {
        {"a GIF in memory", "*/*", gif, 0, "image/gif"},
        {"a GIF in a file", "*/*", gif, 20000, "image/gif"},
        {"text then data, in memory", "*/*", textThenData, 0, "application/octet-stream"},
        {"text then data, in a file: 256 bytes decide", "*/*", textThenData, 20000, "text/plain"},
        {"a heading", "*/*", "<H1>hello</H1>", 0, "text/html"},
        {"nothing", "*/*", "", 0, "text/plain"},
        {"no type at all", nullptr, gif, 0, "image/gif"},
        {"a type of its own", "text/plain", gif, 0, "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body = c.body;
        // Padding to 20000 bytes takes the body past 16384 and so into a file.
        if (body.size() < c.padTo) body.resize(c.padTo, '\x01');
        StoredDocInfo info;
        StoreReader* r = StoreOpen(WriteDoc(body, 200, c.type), &info);
        EXPECT_STREQ(info.type, c.want);
        EXPECT_EQ(r->doc->storage, c.padTo ? STORE_IN_FILE : STORE_IN_MEMORY);
        StoreClose(r);
    }
}

TEST_F(Store, AWriterOutOfMemoryFinishesAsAnOutOfResourcesPage) {
    kittest::BoxRecorder boxes;
    StoreWriter w;
    StoreWriterBegin(&w, 200, "text/plain");
    std::string body = Pattern(1000);
    KitHeapFailAfter(-1, 600);  // the buffer grows to 512 bytes, not to 1024
    int32_t wrote = StoreWriterWrite(&w, 1000, body.data());
    // Lifted straight after the write, so that this is the only call to meet the shortage.
    KitHeapFailNever();
    EXPECT_EQ(wrote, -1);
    // Memory is available again, yet the writer stays failed: accepting more bytes would leave a
    // hole in the body. The single box below shows that the second refusal is not reported again.
    EXPECT_EQ(StoreWriterPutc(&w, 'x'), -1);
    EXPECT_EQ(boxes.texts(KIT_BOX_ERROR), std::vector<std::string>{"Internal Error: out of memory?"});
    StoredDocInfo info;
    StoreReader* r = StoreOpen(StoreWriterFinish(&w), &info);
    ASSERT_NE(r, nullptr);
    // The status and type given at the beginning are replaced together with the body, so the page
    // cannot pass for a successful text reply.
    EXPECT_EQ(info.status, 500);
    EXPECT_STREQ(info.type, "text/html");
    EXPECT_EQ(ReadAll(r), kOutOfResources + "perhaps you are low on memory?</BODY>");
    StoreClose(r);
}

TEST_F(Store, AWriterThatCannotWriteItsFileFinishesAsAnOutOfResourcesPage) {
    kittest::BoxRecorder boxes;
    size_t filesBefore = TempFileCount();
    std::string body = Pattern(40000);
    StoreWriter w;
    StoreWriterBegin(&w, 200, "text/plain");
    // The system refuses files above 4096 bytes for a moment: the body's
    // move to its file at 16385 bytes fails.
    int32_t wrote = 0;
    {
        // Holds only inside this block. The checks and the finish below run without the limit.
        testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        wrote = StoreWriterWrite(&w, 40000, body.data());
    }

    EXPECT_EQ(wrote, -1);
    EXPECT_EQ(boxes.texts(KIT_BOX_ERROR), std::vector<std::string>{"Internal Error: can't write to disk?"});
    // The file begun for the move has been removed by the time the failed write returns, before
    // the finish.
    EXPECT_EQ(TempFileCount(), filesBefore);
    StoredDocInfo info;
    StoreReader* r = StoreOpen(StoreWriterFinish(&w), &info);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(info.status, 500);
    EXPECT_EQ(ReadAll(r), kOutOfResources + "perhaps you are low on local disk space?</BODY>");
    StoreClose(r);
}

TEST_F(Store, WholeFilesCopyInAndOut) {
    testsupport::TempFolder folder;
    std::string in = folder / "in.bin", out = folder / "out.bin";
    for (size_t n : {100, 50000}) {
        std::string data = Binary(n);
        // The stream is a temporary that closes at the end of the statement, so the data is on
        // disk before fopen reads it.
        std::ofstream(in, std::ios::binary) << data;
        FILE* src = std::fopen(in.c_str(), "rb");
        StoreWriter w;
        StoreWriterBegin(&w, 200, "application/octet-stream");
        EXPECT_EQ(StoreWriterCopyFrom(&w, src), static_cast<int64_t>(n));
        std::fclose(src);
        StoreReader* r = StoreOpen(StoreWriterFinish(&w), nullptr);
        // The copy must start at byte 10 even when the store has read further ahead, and
        // afterwards the reader stands at the end.
        for (int i = 0; i < 10; ++i) StoreGetc(r);
        FILE* dst = std::fopen(out.c_str(), "wb");
        EXPECT_EQ(StoreReaderCopyTo(r, dst), static_cast<int64_t>(n - 10));
        std::fclose(dst);
        EXPECT_EQ(FileText(out), data.substr(10));
        EXPECT_EQ(StoreGetc(r), -1);
        StoreClose(r);
    }
}

TEST_F(Store, OpenReportsTheHeaderOfTheDocument) {
    StoredDocInfo given;
    given.status = 404;
    given.length = 3;
    given.date = 111;
    given.modified = 222;
    given.expires = 333;
    // Sets every bit to show that only the two known flags are kept.
    given.flags = 0xFF;
    given.name = "pages/x.html";
    StoreWriter w;
    StoreWriterBeginFrom(&w, given);
    StoreWriterPuts(&w, "abc");
    StoreId id = StoreWriterFinish(&w);

    StoredDocInfo got;
    // A value that differs from the given 111, so that an overwritten field would show.
    got.date = 999;
    StoreReader* r = StoreOpen(id, &got);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(got.status, 404);
    EXPECT_STREQ(got.type, "text/plain");  // none given: typed by its bytes
    EXPECT_EQ(got.length, 3u);
    EXPECT_EQ(got.modified, 222u);
    EXPECT_EQ(got.expires, 333u);
    EXPECT_EQ(got.flags, STORE_WRITABLE | STORE_FROM_SERVER);
    EXPECT_STREQ(got.name, "pages/x.html");
    EXPECT_EQ(got.date, 999u);  // left to StoreDocDate
    EXPECT_EQ(StoreDocDate(r), 111u);
    EXPECT_TRUE(StoreDocWritable(r));
    EXPECT_TRUE(StoreDocFromServer(r));
    EXPECT_EQ(StoreReaderId(r), id);
    StoreClose(r);
    EXPECT_EQ(StoreOpen(id, &got), nullptr);
    EXPECT_EQ(StoreOpen(0, &got), nullptr);
}

TEST_F(Store, TheFlatInterfaceFormatsWholeTextsAndIgnoresMissingHandles) {
    StoreWriter* w = StoreCreate(200, "text/plain");
    std::string big(5000, 'z');
    EXPECT_EQ(StorePrintf(w, "%d-%s", 7, "x"), 3);
    // Two brackets and 5000 letters: long output is neither cut nor miscounted.
    EXPECT_EQ(StorePrintf(w, "[%s]", big.c_str()), 5002);
    EXPECT_EQ(StorePuts(w, "."), 1);
    EXPECT_EQ(StorePutc(w, '!'), '!');
    EXPECT_EQ(ReadId(StoreFinish(w)), "7-x[" + big + "].!");

    char buf[8];
    StoreClose(nullptr);
    EXPECT_EQ(StoreReaderId(nullptr), 0);
    EXPECT_EQ(StoreGetc(nullptr), -1);
    EXPECT_EQ(StoreReadLine(nullptr, buf, sizeof buf), -1);
    EXPECT_EQ(StoreLocalPath(nullptr), nullptr);
    // The write calls answer 0 for a missing handle, while the byte and line reads above answer
    // -1, their usual sign for the end.
    EXPECT_EQ(StorePutc(nullptr, 'a'), 0);
    EXPECT_EQ(StorePuts(nullptr, "a"), 0);
    EXPECT_EQ(StorePrintf(nullptr, "%d", 1), 0);
    EXPECT_EQ(StoreFinish(nullptr), 0);
    // A writer that was never begun has no document: a byte is refused, and flush and finish give
    // the id 0.
    StoreWriter never;
    EXPECT_EQ(StoreWriterPutc(&never, 'a'), -1);
    EXPECT_EQ(StoreWriterFlush(&never), 0);
    EXPECT_EQ(StoreWriterFinish(&never), 0);
}

TEST(StoreTrace, TextsGoWholeToTheInstalledHook) {
    // Static, because the hook is a plain function pointer, so the lambda cannot capture a local
    // vector.
    static std::vector<std::string> traced;
    // Kept and put back at the end, since the hook is shared by the whole process.
    StoreTraceHook previous = StoreSetTraceHook(nullptr);
    EXPECT_EQ(StoreTrace("no hook %d", 1), 0);
    StoreSetTraceHook([](const char* text) {
        traced.push_back(text);
        return 5;
    });
    EXPECT_EQ(StoreTrace("content-type: %s (%s)\n", "text/html", "/a/b.html"), 5);
    std::string big(5000, 't');
    StoreTrace("%s", big.c_str());
    EXPECT_EQ(traced, (std::vector<std::string>{"content-type: text/html (/a/b.html)\n", big}));
    StoreSetTraceHook(previous);
}
