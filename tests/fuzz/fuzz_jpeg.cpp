// Decodes arbitrary bytes as a JPEG file on the display type that the first
// byte picks: the answer is the broken placeholder or an image within the
// bounds, in the colours that display shows; where libjpeg itself decodes
// the file without a warning to the same size, the pixels of direct colour
// and of 256 greys are its own; a decoding in small steps gives the same
// answer; no image is left alive.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/attr.h"
#include "kit/dm.h"
#include "kit/image.h"
#include "lib/gif.h"
#include "tests/support/jpegwriter.h"
#include "view/imagecache.h"
#include "view/jpeg.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

// Larger pictures only make the run slow (libjpeg-turbo's own fuzzers skip them too).
constexpr int64_t kMostPixels = 1000000;

int MostColours(long type) {
    switch (type) {
    case DISPLAY_MONO: return 2;
    case DISPLAY_GRAY_16:
    case DISPLAY_COLOR_16: return 16;
    default: return 256;
    }
}

void CheckImage(IMAGE image, long type, const std::string& bytes) {
    short w, h;
    xvt_image_get_dimensions(image, &w, &h);
    Check(w >= 1 && h >= 1 && w <= GIF_MAX_SIDE && h <= GIF_MAX_SIDE && int64_t(w) * h <= GIF_MAX_PIXELS);
    IMAGE_FORMAT format = xvt_image_get_format(image);
    Check(format == IMAGE_MAPPED || (format == IMAGE_RGB && type == DISPLAY_DIRECT));
    int ncolors = xvt_image_get_ncolors(image);
    if (format == IMAGE_MAPPED) {
        Check(ncolors >= 1 && ncolors <= MostColours(type));
        for (short y = 0; y < h; ++y) {
            const uint8_t* row = xvt_image_get_scanline(image, y);
            for (short x = 0; x < w; ++x) Check(row[x] < ncolors);
        }
        if (type <= DISPLAY_GRAY_256)
            for (short i = 0; i < ncolors; ++i) {
                COLOR c = xvt_image_get_clut(image, i);
                Check(c == (c & 0xFF) * 0x010101u);
            }
    }
    // Abandoning at the first warning, the reader gives an image only of a
    // file that libjpeg decodes without one.
    bool grey = format == IMAGE_MAPPED && ncolors == 256 && (type == DISPLAY_DIRECT || type == DISPLAY_GRAY_256);
    testsupport::JpegPlain plain;
    Check(testsupport::JpegDecodePlain(bytes, grey, &plain) && plain.warnings == 0);
    Check(plain.width == w && plain.height == h);
    if (format != IMAGE_RGB && !grey) return;
    size_t i = 0;
    for (short y = 0; y < h; ++y)
        for (short x = 0; x < w; ++x, ++i) {
            COLOR got = xvt_image_get_pixel(image, PNT{y, x});
            COLOR want = grey ? plain.pixels[i] * 0x010101u
                              : COLOR(plain.pixels[3 * i]) << 16 | COLOR(plain.pixels[3 * i + 1]) << 8 |
                                    plain.pixels[3 * i + 2];
            Check(got == want);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (KitSetBoxPresenter(QuietBoxes), ImageBrokenIcon(), ImagePendingIcon(), true);
    (void)init;
    if (size < 2) return 0;
    long type = data[0] % 6;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    int width = 0, height = 0;
    if (testsupport::JpegHeaderSize(bytes, &width, &height) && int64_t(width) * height > kMostPixels) return 0;
    KitAttrOverride(ATTR_DISPLAY_TYPE, type);
    long live = KitImageLiveCount();
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    Check(file != nullptr);
    IMAGE image = ImageReadJpegFile(file);
    std::fclose(file);
    Check(image != nullptr && image != ImagePendingIcon());
    // Decoded in small steps, as between the program's passes: the same
    // answer, pixel for pixel.
    file = fmemopen(bytes.data(), bytes.size(), "rb");
    Check(file != nullptr);
    ImageJpegDecode* decode = ImageJpegBegin(file);
    while (!ImageJpegContinue(decode, 4096)) {
    }
    IMAGE stepped = ImageJpegEnd(decode);
    std::fclose(file);
    Check((stepped == ImageBrokenIcon()) == (image == ImageBrokenIcon()));
    if (image != ImageBrokenIcon()) {
        CheckImage(image, type, bytes);
        Check(testsupport::JpegSameImage(image, stepped));
        xvt_image_destroy(image);
        xvt_image_destroy(stepped);
    }
    Check(KitImageLiveCount() == live);
    return 0;
}
