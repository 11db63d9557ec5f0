#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "lib/memory.h"
#include "lib/store.h"
#include "shell/alloc.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/replies.h"

namespace {

using shelltest::OpenDocs;
using shelltest::ProgramRun;

const char PREFS[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";
const char CACHED_URL[] = "http://cache.test/page.html";

// A page in the store's cache, as a finished retrieve leaves it.
void CachePage() {
    StoreCacheAdd(testsupport::StoredDocument("<P>cached", "text/html"), CACHED_URL, 0);
    ASSERT_NE(StoreCacheFind(CACHED_URL, 0, false), 0);
}

}  // namespace

TEST(MemoryPurge, AnAllocationTheHeapRefusesEndsInOutOfMemoryWithNoDocClosed) {
    ProgramRun run({"-page"}, PREFS);
    // Without a view and unmodified: the first a whole purge may close.
    Doc* unshown = DocCreate("/srv/unshown.html", nullptr, nullptr, nullptr);
    const std::vector<Doc*> before = OpenDocs();
    CachePage();
    {
        kittest::FailingHeap heap(-1, 4096);
        EXPECT_THROW(myalloc(8192), kittest::FatalExit);
        // Small blocks still come: only the one refused is given up.
        MemFree(myalloc(16));
    }
    const std::vector<kittest::Box>& boxes = run.app().boxes().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, KIT_BOX_FATAL);
    EXPECT_EQ(boxes[0].text, "out of memory");
    EXPECT_EQ(OpenDocs(), before);
    EXPECT_EQ(DocFindById(unshown->id), unshown);
    // What can be fetched again went: the store's cache.
    EXPECT_EQ(StoreCacheFind(CACHED_URL, 0, false), 0);
}

TEST(MemoryPurge, ARefusedResizeKeepsTheOldBlockAndAPurgeOutsideAllocationsEmptiesTheCache) {
    ProgramRun run({"-page"}, PREFS);
    char* block = static_cast<char*>(myalloc(64));
    block[63] = 'k';
    CachePage();
    {
        kittest::FailingHeap heap(0, 0);
        EXPECT_EQ(myrealloc(block, 8192), nullptr);
    }
    EXPECT_EQ(block[63], 'k');
    MemFree(block);
    EXPECT_EQ(StoreCacheFind(CACHED_URL, 0, false), 0);

    CachePage();
    // Nothing that a retry could use was freed: the cache does not count.
    EXPECT_EQ(MemPurge(0), 0);
    EXPECT_EQ(StoreCacheFind(CACHED_URL, 0, false), 0);
    EXPECT_TRUE(run.app().boxes().boxes().empty());
}
