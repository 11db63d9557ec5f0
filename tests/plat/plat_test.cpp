/*
 * Checks the replaceable clock, the program's own path and the debug sink; clock and sink are put
 * back with null after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "plat/debug.h"
#include "plat/module.h"
#include "plat/tick.h"

namespace {
uint32_t g_virtual_now = 0;
uint32_t VirtualClock() { return g_virtual_now; }
std::string g_debug;
void CaptureDebug(const char* text) { g_debug += text; }
}  // namespace

TEST(PlatClock, TestsReplaceTheOneClock) {
    PlatSetClock(VirtualClock);
    g_virtual_now = 0xFFFFFFF0u;
    uint32_t start = GetTickCount();
    // 0xFFFFFFF0 + 0x20 becomes 0x10, yet the unsigned difference is still 0x20. The mark at start
    // + 0x10 is 0 and has passed; start + 0x30 is 0x20 and lies ahead.
    g_virtual_now += 0x20;  // wraps past zero
    EXPECT_EQ(PlatTickElapsed(start, GetTickCount()), 0x20u);
    EXPECT_TRUE(PlatTickReached(GetTickCount(), start + 0x10));
    EXPECT_FALSE(PlatTickReached(GetTickCount(), start + 0x30));
    PlatSetClock(nullptr);
    uint32_t a = GetTickCount();
    usleep(20000);
    // Five milliseconds of slack allow for a coarse clock.
    EXPECT_GE(PlatTickElapsed(a, GetTickCount()), 15u);
}

TEST(PlatModule, TheProgramKnowsItsOwnPath) {
    std::string path = PlatModulePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "test_plat");
    EXPECT_EQ(PlatModuleDir(), path.substr(0, path.rfind('/')));
    char small[4];
    // A buffer too small for the path gives 0, not a cut path.
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 0u);
    char buf[4096];
    EXPECT_EQ(GetModuleFileName(nullptr, buf, sizeof buf), path.size());
}

TEST(PlatDebug, OutputGoesToTheSink) {
    PlatSetDebugSink(CaptureDebug);
    OutputDebugString("one ");
    OutputDebugString("two");
    PlatSetDebugSink(nullptr);
    EXPECT_EQ(g_debug, "one two");
}
