/*
 * Routes tick reads through one replaceable function pointer.
 */
#include "plat/tick.h"

#include <chrono>

namespace {

uint32_t SteadyTicks() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);
}

PlatClockFn g_clock = SteadyTicks;

}  // namespace

uint32_t GetTickCount() { return g_clock(); }

PlatClockFn PlatSetClock(PlatClockFn fn) {
    // The steady clock is answered as null, so passing the answer back restores it.
    PlatClockFn old = g_clock == SteadyTicks ? nullptr : g_clock;
    g_clock = fn ? fn : SteadyTicks;
    return old;
}
