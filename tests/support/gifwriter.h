// Writes small GIF files for tests, with an LZW encoder of its own: every
// field the decoder reads can be chosen, including ones that break the format.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// One image of a file.  Pixels are row by row, top first, as they show; an
// interlaced image is written in its pass order.
struct GifFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> localColours;  // 0x00RRGGBB; empty: no local table
    bool interlaced = false;
    // A graphic control extension before the image: the transparent index,
    // or -1 for one without transparency; no extension when control is false.
    bool control = false;
    int transparent = -1;
    // Extension bytes written before the image as they stand (after the
    // graphic control extension).
    std::string extensions;
    int minCodeSize = 8;
    // false: the encoder goes on without a clear code once its table is full.
    bool clearWhenFull = true;
    int subBlockSize = 255;  // 1 to 255
    // The sides written in the descriptor, when not the pixels' own.
    int declaredWidth = -1, declaredHeight = -1;
    // The code size byte written, when not minCodeSize.
    int declaredCodeSize = -1;
};

struct GifFile {
    std::string signature = "GIF89a";
    std::vector<uint32_t> globalColours;  // empty: no global table
    std::vector<GifFrame> frames;
    bool trailer = true;
};

// The LZW codes of the pixels (roots below 2^minCodeSize), packed least
// significant bit first, starting with a clear code and ending with the end code.
std::string GifLzwEncode(const std::vector<uint8_t>& pixels, int minCodeSize, bool clearWhenFull);
// The bytes cut into data sub-blocks of the size, with the ending zero block.
std::string GifSubBlocks(const std::string& data, int blockSize);
std::string GifWrite(const GifFile& file);

// A graphic control extension block of the given sub-block (flags, delay,
// index ...), for tests that need a malformed one.
std::string GifExtension(int label, const std::string& block);

// Pseudo-random pixels below the limit, the same for the same seed.
std::vector<uint8_t> GifNoise(int count, int limit, uint32_t seed);
// A frame of the size whose pixels are noise below 2^minCodeSize.
GifFrame GifNoiseFrame(int width, int height, int minCodeSize, uint32_t seed);
// n colours, all different.
std::vector<uint32_t> GifPalette(int n);
// A file of one picture of the size in one colour of four: small to write,
// as large decoded as any.  Its descriptor may claim other sides (-1: its
// own).
std::string GifFlat(int width, int height, int declaredWidth = -1, int declaredHeight = -1);

}  // namespace testsupport
