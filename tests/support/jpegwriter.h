// JPEG files for tests and benchmarks, made by libjpeg's own compressor, and
// plain libjpeg decodes to compare the reader's pixels with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/types.h"

namespace testsupport {

struct JpegSpec {
    int width = 64, height = 48;
    int components = 3;            // 1 greyscale, 3 colour (stored as YCbCr)
    int hSample = 2, vSample = 2;  // of the luma: 2 by 2 is 4:2:0, 1 by 1 is 4:4:4
    bool progressive = false;
    // >= 0: a greyscale progressive file of one coefficient a scan, each
    // coefficient sent in 1 + this many successive-approximation scans
    // (64 * (1 + refinements) scans in all).
    int refinements = -1;
    int quality = 85;
    // An APP1 Exif block instead of the JFIF header; comment markers.
    bool exif = false;
    std::vector<std::string> comments;
};

// Photograph-like pixels (smooth gradients and grain of up to grain levels
// either way), row by row, 1 or 3 bytes a pixel.
std::vector<uint8_t> JpegPhoto(int width, int height, int components, uint32_t seed = 1, int grain = 4);
// The pixels compressed as spec says (JpegPhoto's when none are given).
std::string JpegEncode(const JpegSpec& spec, const std::vector<uint8_t>& pixels);
std::string JpegEncode(const JpegSpec& spec);

// A decode with libjpeg's defaults to RGB (3 bytes a pixel) or grey (1).
struct JpegPlain {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int warnings = 0;
};
// False when libjpeg stops with an error; warnings are counted.
bool JpegDecodePlain(const std::string& bytes, bool grey, JpegPlain* out);
// The size stored in a file (its first frame header); false when it has none.
bool JpegHeaderSize(const std::string& bytes, int* width, int* height);

// The file with the size in its frame header replaced.
std::string JpegWithSize(std::string bytes, int width, int height);

// Two pictures of the reader alike: size, format, colour count and every
// pixel.
bool JpegSameImage(IMAGE a, IMAGE b);

}  // namespace testsupport
