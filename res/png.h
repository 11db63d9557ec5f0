// PNG files written from pixels: how the program's pictures become the bytes
// the kit's picture resources hold.
#pragma once
#include <cstdint>
#include <vector>

// A PNG file (8-bit RGBA, no compression) of width x height pixels given
// row by row as 0xAARRGGBB; empty when the sizes are not positive or the
// pixels are fewer than they ask for.
std::vector<unsigned char> PngEncode(int width, int height, const std::vector<uint32_t>& pixels);
