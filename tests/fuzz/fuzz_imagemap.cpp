// Reads arbitrary bytes as an image map: with and without a known image (its
// size from the first byte), in a Sitebox and not.  Every coordinate read
// lies in the image (or in the range a map without one keeps); written and
// read again the map gives the same regions, default and image URL; written
// again the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/services.h"
#include "kit/dm.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Setting {
    int32_t width, height;
    uint32_t siteboxId;
};

MapEdState* Read(const Setting& s, const std::string& text) {
    MapEdState* state = MapEdNewState();
    state->imageWidth = s.width;
    state->imageHeight = s.height;
    // No Sitebox of that id is open: the map reads as a Sitebox's, and its
    // image is named as it was read.
    state->siteboxId = s.siteboxId;
    MapEdReadText(state, text);
    return state;
}

void CheckInside(const MapEdState* state) {
    int32_t maxH = state->imageWidth > 0 ? state->imageWidth - 1 : MAP_COORD_LIMIT;
    int32_t maxV = state->imageHeight > 0 ? state->imageHeight - 1 : MAP_COORD_LIMIT;
    Check(state->rects.size() == state->urls.size());
    Check(int32_t(state->rects.size()) <= MAP_REGION_LIMIT);
    for (const MapRect& r : state->rects) {
        Check(0 <= r.left && r.left <= r.right && r.right <= maxH);
        Check(0 <= r.top && r.top <= r.bottom && r.bottom <= maxV);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (KitSetBoxPresenter(QuietBoxes), true);
    (void)quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const int32_t side = size ? int32_t(data[0]) + 1 : 1;
    const Setting settings[] = {{0, 0, 0}, {side, side / 2 + 1, 0}, {0, 0, 0xFFFFFFF0u}, {side, side, 0xFFFFFFF0u}};
    for (const Setting& s : settings) {
        MapEdState* first = Read(s, input);
        CheckInside(first);
        const std::string text = MapEdMapText(first);
        MapEdState* second = Read(s, text);
        CheckInside(second);
        Check(!(second->flags & MAP_UNSUPPORTED));
        Check(second->rects == first->rects);
        Check(second->urls == first->urls);
        Check(second->defaultUrl == first->defaultUrl);
        Check(second->imageUrl == first->imageUrl);
        Check(MapEdMapText(second) == text);
        MapEdFree(first);
        MapEdFree(second);
    }
    return 0;
}
