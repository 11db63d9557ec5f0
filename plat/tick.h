// The program's one clock: milliseconds since an arbitrary start, 32 bits wide
// like the Windows tick count, so it wraps after 49 days.  Compare ticks only
// through PlatTickElapsed and PlatTickReached, never with < or >.
#pragma once
#include <cstdint>

uint32_t GetTickCount();

// Tests replace the clock with a virtual one; a null function restores the
// steady clock.  Answers the function that was in place.
using PlatClockFn = uint32_t (*)();
PlatClockFn PlatSetClock(PlatClockFn fn);

inline uint32_t PlatTickElapsed(uint32_t since, uint32_t now) { return now - since; }
// True when now is at or past the deadline, within half the clock's range.
inline bool PlatTickReached(uint32_t now, uint32_t deadline) {
    return static_cast<int32_t>(now - deadline) >= 0;
}
