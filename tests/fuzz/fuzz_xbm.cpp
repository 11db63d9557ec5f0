// Reads arbitrary bytes as an XBM file (the first byte picks the display
// type, which must not matter): the answer is none or a two-colour image
// within the bounds whose size is what scanf reads from the two header
// lines, with every pixel 0 or 1; an image whenever those sizes are shown;
// no image is left alive.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/attr.h"
#include "kit/dm.h"
#include "kit/image.h"
#include "lib/gif.h"
#include "shell/services.h"
#include "view/xbm.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

// The header as the C library's scanf reads it; false when a line is missing.
bool ScanfHeader(std::string& bytes, long long* width, long long* height) {
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    Check(file != nullptr);
    bool both = std::fscanf(file, "#define %*s %lld\n", width) == 1 && std::fscanf(file, "#define %*s %lld\n", height) == 1;
    std::fclose(file);
    return both;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (KitSetBoxPresenter(QuietBoxes), true);
    (void)init;
    if (size < 2) return 0;
    KitAttrOverride(ATTR_DISPLAY_TYPE, data[0] % 6);
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    long long width = 0, height = 0;
    bool header = ScanfHeader(bytes, &width, &height);
    bool shown = header && width >= 1 && height >= 1 && width <= GIF_MAX_SIDE && height <= GIF_MAX_SIDE &&
                 width * height <= GIF_MAX_PIXELS;
    long live = KitImageLiveCount();
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    Check(file != nullptr);
    IMAGE image = ImageReadXbmFile(file);
    std::fclose(file);
    Check((image != nullptr) == shown);
    if (image) {
        short w, h;
        xvt_image_get_dimensions(image, &w, &h);
        Check(w == width && h == height);
        Check(xvt_image_get_format(image) == IMAGE_MAPPED && xvt_image_get_ncolors(image) == 2);
        Check(xvt_image_get_clut(image, 0) == (SysBackColor & 0xFFFFFF) &&
              xvt_image_get_clut(image, 1) == (SysTextColor & 0xFFFFFF));
        for (short y = 0; y < h; ++y) {
            const uint8_t* row = xvt_image_get_scanline(image, y);
            for (short x = 0; x < w; ++x) Check(row[x] <= 1);
        }
        xvt_image_destroy(image);
    }
    Check(KitImageLiveCount() == live);
    return 0;
}
