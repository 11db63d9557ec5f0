#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include <malloc.h>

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

// Small blocks freed are kept for later requests of their size: a block
// handed out again is whole, zero-filled when asked so, keeps its bytes when
// reallocated, and a heap that refuses still refuses with blocks kept.
TEST(Memory, BlocksFreedAndAskedForAgainAreWholeAndZeroFilled) {
    const std::vector<size_t> sizes = {1, 8, 15, 16, 17, 24, 56, 64, 100, 255, 256, 257, 496, 497, 511, 512, 513, 600};
    for (int round = 0; round < 3; ++round) {
        std::vector<unsigned char*> dirty;
        for (size_t size : sizes) {
            auto* p = static_cast<unsigned char*>(xvt_mem_alloc(size));
            ASSERT_NE(p, nullptr);
            ASSERT_GE(malloc_usable_size(p), size);
            std::memset(p, 0xAB, size);
            dirty.push_back(p);
        }
        for (unsigned char* p : dirty) xvt_mem_free(p);
        for (size_t size : sizes) {
            auto* p = static_cast<unsigned char*>(myalloc(size));
            ASSERT_GE(malloc_usable_size(p), size) << size;
            for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0u) << "size " << size << " at " << i;
            std::memcpy(p, "pelicarte", std::min<size_t>(size, 10));
            p = static_cast<unsigned char*>(myrealloc(p, size + 700));
            EXPECT_EQ(std::memcmp(p, "pelicarte", std::min<size_t>(size, 10)), 0) << size;
            MemFree(p);
        }
    }
    void* p = xvt_mem_alloc(32);
    xvt_mem_free(p);
    KitHeapFailAfter(0, 0);
    EXPECT_EQ(xvt_mem_alloc(32), nullptr);
    EXPECT_EQ(xvt_mem_zalloc(32), nullptr);
    KitHeapFailNever();
}

// A page's tree frees thousands of blocks of a size at once: each comes back
// once, whole, before the heap is asked for more, and blocks given back by
// another thread serve that thread's requests.
TEST(Memory, ThousandsOfBlocksFreedTogetherComeBackOnceEach) {
    constexpr size_t COUNT = 3000;
    for (size_t size : {24, 40, 200}) {
        std::vector<unsigned char*> first;
        for (size_t i = 0; i < COUNT; ++i) {
            auto* p = static_cast<unsigned char*>(xvt_mem_alloc(size));
            ASSERT_NE(p, nullptr);
            std::memset(p, static_cast<int>(i & 0xFF), size);
            first.push_back(p);
        }
        for (unsigned char* p : first) xvt_mem_free(p);
        std::vector<unsigned char*> again;
        for (size_t i = 0; i < COUNT; ++i) {
            auto* p = static_cast<unsigned char*>(myalloc(size));
            for (size_t j = 0; j < size; ++j) ASSERT_EQ(p[j], 0u) << "size " << size << " block " << i;
            std::memset(p, 0x5A, size);
            again.push_back(p);
        }
        std::vector<unsigned char*> sorted = again;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a block handed out twice";
        std::thread([&] {
            for (unsigned char* p : again) MemFree(p);
            for (size_t i = 0; i < COUNT; ++i) MemFree(myalloc(size));
        }).join();
    }
}
