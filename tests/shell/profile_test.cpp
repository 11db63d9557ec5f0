#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/tick.h"
#include "shell/profile.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"

namespace {

using shelltest::ProgramRun;
using shelltest::TraceLines;

const char PREFS[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// A clock the test moves by hand, for as long as it lives.
class HandClock {
public:
    HandClock() : previous_(PlatSetClock([] { return now_; })) {}
    ~HandClock() { PlatSetClock(previous_); }
    HandClock(const HandClock&) = delete;
    HandClock& operator=(const HandClock&) = delete;
    void advance(uint32_t ms) { now_ += ms; }

private:
    static inline uint32_t now_ = 5000;
    PlatClockFn previous_;
};

// The profile's lines of the trace, written since the last call.
std::vector<std::string> ReportLines() {
    std::vector<std::string> lines;
    for (const std::string& line : TraceLines())
        if (line.rfind("-- ", 0) == 0) lines.push_back(line);
    TraceLines().clear();
    return lines;
}

}  // namespace

TEST(Profile, ChargesTheTimeToTheNamedSlotsAndReportsTheirShares) {
    ProgramRun run({"-page"}, PREFS);
    HandClock clock;
    AppProfileStart();
    TraceLines().clear();
    // Nothing charged yet: no share of a zero total.
    AppProfileReport();
    EXPECT_EQ(ReportLines(), std::vector<std::string>{"-- init\t0\n"});

    static const char* const LAYOUT = "layout";
    static const char* const PAINT = "paint";
    clock.advance(300);
    EXPECT_STREQ(AppProfileEnter(LAYOUT), "init");
    clock.advance(100);
    EXPECT_STREQ(AppProfileEnter(PAINT), "layout");
    clock.advance(60);
    // The same pointer goes back to its slot; the answer lets the caller return.
    EXPECT_STREQ(AppProfileEnter(LAYOUT), "paint");
    clock.advance(40);
    AppProfileReport();
    EXPECT_EQ(ReportLines(), (std::vector<std::string>{"-- init\t300\t60%\n", "-- layout\t140\t28%\n",
                                                        "-- paint\t60\t12%\n"}));
}

TEST(Profile, AThirtyThirdNameStaysInTheSlotInUseAndLongRunsDoNotWrap) {
    ProgramRun run({"-page"}, PREFS);
    HandClock clock;
    AppProfileStart();
    std::vector<std::string> names;
    names.reserve(PROFILE_SLOTS);
    for (int i = 1; i < PROFILE_SLOTS; ++i) names.push_back("slot" + std::to_string(i));
    for (const std::string& name : names) AppProfileEnter(name.c_str());
    const char* last = names.back().c_str();
    static const char* const EXTRA = "extra";
    EXPECT_EQ(AppProfileEnter(EXTRA), last);
    // Four billion milliseconds twice: past 32 bits, in the total and in
    // the share's product.
    clock.advance(4000000000u);
    EXPECT_EQ(AppProfileEnter(EXTRA), last) << "still the last slot's";
    clock.advance(4000000000u);
    TraceLines().clear();
    AppProfileReport();
    const std::vector<std::string> lines = ReportLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(PROFILE_SLOTS));
    EXPECT_EQ(lines.front(), "-- init\t0\t0%\n");
    EXPECT_EQ(lines.back(), "-- " + names.back() + "\t8000000000\t100%\n");
    EXPECT_EQ(AppProfileMillis(PROFILE_SLOTS - 1), 8000000000u);
}
