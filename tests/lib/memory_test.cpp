#include <gtest/gtest.h>

#include <cstring>

#include "kit/mem.h"
#include "kit/test_driver.h"
#include "lib/memory.h"

TEST(Memory, AllocationsUpToTheBlockLimitAreZeroFilledWithoutWarning) {
    kittest::BoxRecorder boxes;
    auto* p = static_cast<unsigned char*>(myalloc(65535));
    for (size_t i = 0; i < 65535; ++i) ASSERT_EQ(p[i], 0u) << "at " << i;
    MemFree(p);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(Memory, LargeRequestsWarnAndAreMetInFull) {
    kittest::BoxRecorder boxes;
    auto* p = static_cast<unsigned char*>(myalloc(65536));
    p[65535] = 1;  // the whole block is there: the sanitizer would catch a short one
    MemFree(p);
    void* q = myrealloc(nullptr, 70000);
    static_cast<unsigned char*>(q)[69999] = 1;
    MemFree(q);
    EXPECT_EQ(boxes.texts(KIT_BOX_WARNING),
              (std::vector<std::string>{"truncating myalloc request", "truncating myrealloc request"}));
}

TEST(Memory, ReallocKeepsContentsAndNullIsAllocatedZeroFilled) {
    auto* p = static_cast<char*>(myrealloc(nullptr, 16));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
    std::memcpy(p, "pelicarte", 10);
    p = static_cast<char*>(myrealloc(p, 4000));
    EXPECT_STREQ(p, "pelicarte");
    MemFree(p);
    MemFree(nullptr);
}

TEST(Memory, ExhaustedHeapEndsWithOutOfMemoryButReallocAnswersNull) {
    kittest::BoxRecorder boxes;
    void* keep = myalloc(8);
    KitHeapFailAfter(0, 0);
    EXPECT_EQ(myrealloc(keep, 64), nullptr);  // the old block stays the caller's
    EXPECT_THROW(myalloc(8), kittest::FatalExit);
    KitHeapFailNever();
    EXPECT_EQ(boxes.texts(KIT_BOX_FATAL), std::vector<std::string>{"out of memory"});
    MemFree(keep);
}
