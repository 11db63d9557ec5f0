// Pixel arithmetic of the view: style sheet points made pixels, and sums of
// coordinates held at the 32-bit range.
//
// Sheets and tags can give any number (SIZE=4000000000, an indent of two
// billion points, lists nested thousands deep): the view works such sums out
// wide and keeps the result within 32 bits, so that nothing overflows and a
// huge value just lies far outside every window.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

inline int32_t ViewClamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Points at res pixels per inch, truncated.
inline int32_t ViewPointsToPixels(int32_t points, int32_t res) { return ViewClamp32(int64_t(points) * res / 72); }

// a + b, held at the 32-bit range.
inline int32_t ViewAddClamped(int32_t a, int64_t b) { return ViewClamp32(int64_t(a) + b); }

// The kit's 16-bit coordinates: a value beyond stands outside any window.
constexpr int32_t VIEW_KIT_COORD_LIMIT = 16000;
inline short ViewKitCoord(int64_t v) {
    return short(std::clamp<int64_t>(v, -VIEW_KIT_COORD_LIMIT, VIEW_KIT_COORD_LIMIT));
}
// A side of a control's rectangle held at the kit's 16-bit range: a control
// parked far outside the window stays there.
inline short ViewKitShort(int64_t v) { return short(std::clamp<int64_t>(v, -32768, 32767)); }
