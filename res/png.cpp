/*
 * Turns rows of 0xAARRGGBB pixels into a complete PNG file in memory. PngEncode lays the rows out
 * as filtered RGBA bytes, Zlib wraps them in stored blocks, and PutChunk frames header, data and
 * end with a length and a checksum. The two checksums cover different layers: Adler the raw rows
 * inside the zlib stream, Crc the type and body of each chunk. The CRC table, built on first use,
 * is the only shared state.
 */
#include "res/png.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// A stored deflate block holds at most this many bytes.
constexpr size_t STORED_MAX = 65535;

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // CRC bits are taken lowest first, so the polynomial is bit-reversed and the shift
            // goes right.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t Crc(const unsigned char* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = CrcTable()[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t Adler(const std::vector<unsigned char>& data) {
    uint32_t a = 1, b = 0;
    for (unsigned char byte : data) {
        // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half of the
        // result.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutBig32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(std::vector<unsigned char>& out, const char type[4], const std::vector<unsigned char>& body) {
    PutBig32(out, static_cast<uint32_t>(body.size()));
    // Marks the place after the length, since the CRC covers type and body but not the length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, Crc(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks: the pictures are small, and a stream any
// reader takes matters more here than its size.
std::vector<unsigned char> Zlib(const std::vector<unsigned char>& raw) {
    std::vector<unsigned char> out = {0x78, 0x01};
    size_t at = 0;
    // The body runs once even for empty input, since a stream needs a final block. 70000 bytes
    // give a block of 65535, then a last one of 4465.
    do {
        size_t n = std::min(STORED_MAX, raw.size() - at);
        bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<unsigned char>(n));
        out.push_back(static_cast<unsigned char>(n >> 8));
        // The length is repeated as its complement, low byte first: 10 is written 0A 00 F5 FF.
        out.push_back(static_cast<unsigned char>(~n));
        out.push_back(static_cast<unsigned char>(~n >> 8));
        out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    PutBig32(out, Adler(raw));
    return out;
}

}  // namespace

std::vector<unsigned char> PngEncode(int width, int height, const std::vector<uint32_t>& pixels) {
    // Dividing avoids an overflow in width * height, and the width test before it prevents
    // division by zero. For 3 x 2, five pixels give 5 / 3 = 1, below 2, so the result is empty.
    if (width <= 0 || height <= 0 || pixels.size() / static_cast<size_t>(width) < static_cast<size_t>(height))
        return {};
    // Each row: filter type 0, then red, green, blue and alpha of each pixel.
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * 4));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            raw.push_back(static_cast<unsigned char>(p >> 16));
            raw.push_back(static_cast<unsigned char>(p >> 8));
            raw.push_back(static_cast<unsigned char>(p));
            raw.push_back(static_cast<unsigned char>(p >> 24));
        }
    }
    std::vector<unsigned char> header;
    PutBig32(header, static_cast<uint32_t>(width));
    PutBig32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, deflate, row filters, no interlace
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", Zlib(raw));
    PutChunk(out, "IEND", {});
    return out;
}
