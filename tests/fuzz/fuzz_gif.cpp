// Decodes arbitrary bytes as a GIF image, whole and while they arrive in
// pieces: no read past a buffer, no hang, an image only within the limits,
// and the same image (or none) both ways.  Images larger than the target's
// own cap are left out: a file of a few bytes may declare millions of
// pixels within the decoder's limits, and a second spent filling them finds
// nothing new.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kit/dm.h"
#include "kit/image.h"
#include "lib/gif.h"
#include "lib/store.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr int64_t MOST_PIXELS = int64_t(1) << 18;

// The size the file declares for its image, as far as the parser reads it.
bool DeclaresFewPixels(const uint8_t* data, size_t size) {
    StoreWriter* w = StoreCreate(200, "image/gif");
    StoreWriterWrite(w, static_cast<int32_t>(size), data);
    StoreReader* r = StoreOpen(StoreFinish(w), nullptr);
    bool few = true;
    {
        GifParser parser(r);
        GifParserStep(&parser);
        int32_t width, height, colours;
        if (GifGetSize(&parser, &width, &height, &colours)) few = int64_t(width) * height <= MOST_PIXELS;
    }
    StoreClose(r);
    return few;
}

// Size, colours and pixels; the image is destroyed.
std::vector<int> Take(IMAGE image) {
    std::vector<int> out;
    if (!image) return out;
    short w, h;
    xvt_image_get_dimensions(image, &w, &h);
    Check(w >= 1 && h >= 1 && w <= GIF_MAX_SIDE && h <= GIF_MAX_SIDE && int64_t(w) * h <= GIF_MAX_PIXELS);
    out = {w, h, xvt_image_get_ncolors(image)};
    for (short i = 0; i < xvt_image_get_ncolors(image); ++i) out.push_back(int(xvt_image_get_clut(image, i)));
    for (short y = 0; y < h; ++y) {
        const uint8_t* row = xvt_image_get_scanline(image, y);
        out.insert(out.end(), row, row + w);
    }
    xvt_image_destroy(image);
    return out;
}

std::vector<int> Whole(const uint8_t* data, size_t size) {
    StoreWriter* w = StoreCreate(200, "image/gif");
    StoreWriterWrite(w, static_cast<int32_t>(size), data);
    StoreReader* r = StoreOpen(StoreFinish(w), nullptr);
    std::vector<int> out = Take(GifDecode(r));
    StoreClose(r);
    return out;
}

// Pieces of 1 to 16 bytes, their sizes taken from the bytes themselves.
std::vector<int> Fed(const uint8_t* data, size_t size) {
    StoreWriter w;
    StoreWriterBegin(&w, 200, "image/gif");
    StoreReader* r = StoreOpen(StoreWriterFlush(&w), nullptr);
    GifLoader* loader = GifOpen(r);
    IMAGE image = nullptr;
    for (size_t at = 0; at < size;) {
        size_t n = std::min<size_t>(size - at, data[at] % 16 + 1);
        StoreWriterWrite(&w, static_cast<int32_t>(n), data + at);
        StoreWriterFlush(&w);
        at += n;
        IMAGE now = GifDecodeMore(loader);
        Check(!image || now == image);
        image = now;
    }
    StoreWriterFinish(&w);
    IMAGE last = GifDecodeMore(loader);
    Check(!image || last == image);
    GifClose(loader);
    StoreClose(r);
    return Take(last);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (KitSetBoxPresenter(QuietBoxes), true);
    (void)init;
    if (!DeclaresFewPixels(data, size)) return 0;
    Check(Whole(data, size) == Fed(data, size));
    Check(KitImageLiveCount() == 0);
    return 0;
}
