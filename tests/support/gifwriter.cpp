/*
 * Builds GIF files in memory from plain descriptions of frames and colour tables. GifWrite lays
 * down the header, the global table and then each frame, whose pixels pass through InterlaceOrder
 * when interlaced, then GifLzwEncode, then GifSubBlocks. BitWriter packs the codes of varying
 * width that the encoder emits. Declared sides and code sizes change only the header bytes, not
 * the encoded pixels, so a file can contradict itself. The noise, palette and flat helpers give
 * the same result on each run.
 */
#include "tests/support/gifwriter.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace testsupport {

namespace {

class BitWriter {
public:
    // A new code goes in above the bits still waiting, fewer than 8 between calls. Codes 4 and 5
    // at 3 bits each make 4 | 5 << 3, the byte 0x2C once Finish has padded it with zeros.
    void Put(uint32_t code, int size) {
        bits_ |= uint64_t(code) << count_;
        count_ += size;
        while (count_ >= 8) {
            out_ += static_cast<char>(bits_ & 0xFF);
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    std::string Finish() {
        if (count_ > 0) out_ += static_cast<char>(bits_ & 0xFF);
        bits_ = 0;
        count_ = 0;
        return out_;
    }

private:
    uint64_t bits_ = 0;
    int count_ = 0;
    std::string out_;
};

void PutShort(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// The size bits of a table that holds n colours (2 to 256).
int TableBits(size_t n) {
    // Five colours give 2: 2 << 1 is only 4, while 2 << 2 is 8.
    int bits = 0;
    while ((size_t(2) << bits) < n) ++bits;
    return bits;
}

void PutTable(std::string& out, const std::vector<uint32_t>& colours) {
    size_t size = size_t(2) << TableBits(colours.size());
    for (size_t i = 0; i < size; ++i) {
        // The format allows only powers of two as table lengths, so places past the given colours
        // become black.
        uint32_t c = i < colours.size() ? colours[i] : 0;
        out += static_cast<char>((c >> 16) & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
        out += static_cast<char>(c & 0xFF);
    }
}

// The rows in the order an interlaced image stores them.
std::vector<uint8_t> InterlaceOrder(const GifFrame& f) {
    // Of 8 rows the passes take 0, then 4, then 2 and 6, then 1, 3, 5 and 7. The pixels must hold
    // width times height bytes, since the copies below go unchecked.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    std::vector<uint8_t> out;
    out.reserve(f.pixels.size());
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < f.height; y += step[pass])
            out.insert(out.end(), f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
    return out;
}

}  // namespace

std::string GifLzwEncode(const std::vector<uint8_t>& pixels, int minCodeSize, bool clearWhenFull) {
    const uint32_t clear = 1u << minCodeSize, end = clear + 1;
    BitWriter out;
    std::unordered_map<uint32_t, uint32_t> table;  // (prefix code << 8 | pixel) -> code
    int size = minCodeSize + 1;
    uint32_t next = clear + 2;
    uint32_t written = 0;  // codes since the last clear code
    // The decoder makes its entries one code later than the encoder, so its
    // width grows after the code that brings its next entry to 2^size.
    auto emit = [&](uint32_t code) {
        out.Put(code, size);
        // With minCodeSize 2 the clear code is 4 and the width starts at 3 bits. At the third code
        // after a clear, written is 2 and 4 + 2 + 2 reaches 8, so the fourth code takes 4 bits.
        if (written >= 1 && clear + 2 + written == (1u << size) && size < 12) ++size;
        ++written;
    };
    auto restart = [&] {
        // The clear code goes out at the width still in force, so before the reset, and bypasses
        // emit so that written does not count it.
        out.Put(clear, size);
        table.clear();
        size = minCodeSize + 1;
        next = clear + 2;
        written = 0;
    };
    restart();
    if (pixels.empty()) {
        emit(end);
        return out.Finish();
    }
    for (uint8_t p : pixels)
        if (p >= clear) throw std::invalid_argument("pixel above the code size");
    uint32_t current = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        uint32_t key = current << 8 | pixels[i];
        if (auto it = table.find(key); it != table.end()) {
            current = it->second;
            continue;
        }
        emit(current);
        // Without clearWhenFull, next stays at 4096: the table is frozen and later codes only
        // reuse its entries.
        if (next < 4096) table[key] = next++;
        if (clearWhenFull && next == 4096) restart();
        current = pixels[i];
    }
    emit(current);
    emit(end);
    return out.Finish();
}

std::string GifSubBlocks(const std::string& data, int blockSize) {
    std::string out;
    // 300 bytes at 255 a block come out as blocks of 255 and 45, then the closing 0. A size of 0
    // would never advance, and one above 255 would not fit the length byte.
    for (size_t at = 0; at < data.size(); at += size_t(blockSize)) {
        std::string part = data.substr(at, size_t(blockSize));
        out += static_cast<char>(part.size());
        out += part;
    }
    out += '\0';
    return out;
}

std::string GifExtension(int label, const std::string& block) {
    std::string out = "!";
    out += static_cast<char>(label);
    if (!block.empty()) {
        out += static_cast<char>(block.size());
        out += block;
    }
    out += '\0';
    return out;
}

std::string GifWrite(const GifFile& file) {
    std::string out = file.signature;
    const GifFrame* first = file.frames.empty() ? nullptr : &file.frames[0];
    PutShort(out, first ? first->width : 1);
    PutShort(out, first ? first->height : 1);
    int flags = 0x70;
    if (!file.globalColours.empty()) flags |= 0x80 | TableBits(file.globalColours.size());
    out += static_cast<char>(flags);
    out += '\0';  // background
    out += '\0';  // aspect
    if (!file.globalColours.empty()) PutTable(out, file.globalColours);
    for (const GifFrame& f : file.frames) {
        if (f.control) {
            std::string block(4, '\0');
            block[0] = f.transparent >= 0 ? 1 : 0;
            block[3] = static_cast<char>(f.transparent >= 0 ? f.transparent : 0);
            out += GifExtension(0xF9, block);
        }
        out += f.extensions;
        out += ',';
        PutShort(out, 0);
        PutShort(out, 0);
        PutShort(out, f.declaredWidth >= 0 ? f.declaredWidth : f.width);
        PutShort(out, f.declaredHeight >= 0 ? f.declaredHeight : f.height);
        int local = 0;
        if (!f.localColours.empty()) local |= 0x80 | TableBits(f.localColours.size());
        if (f.interlaced) local |= 0x40;
        out += static_cast<char>(local);
        if (!f.localColours.empty()) PutTable(out, f.localColours);
        // Only this byte can differ; the data after it is still encoded with minCodeSize.
        out += static_cast<char>(f.declaredCodeSize >= 0 ? f.declaredCodeSize : f.minCodeSize);
        const std::vector<uint8_t>& order = f.interlaced ? InterlaceOrder(f) : f.pixels;
        out += GifSubBlocks(GifLzwEncode(order, f.minCodeSize, f.clearWhenFull), f.subBlockSize);
    }
    if (file.trailer) out += ';';
    return out;
}

std::vector<uint8_t> GifNoise(int count, int limit, uint32_t seed) {
    std::vector<uint8_t> out(size_t(count > 0 ? count : 0));
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& p : out) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the pixel comes from bit
        // 16 upward. The limit must not be 0.
        p = static_cast<uint8_t>((x >> 16) % uint32_t(limit));
    }
    return out;
}

GifFrame GifNoiseFrame(int width, int height, int minCodeSize, uint32_t seed) {
    GifFrame f;
    f.width = width;
    f.height = height;
    f.minCodeSize = minCodeSize;
    f.pixels = GifNoise(width * height, std::min(1 << minCodeSize, 256), seed);
    return f;
}

std::string GifFlat(int width, int height, int declaredWidth, int declaredHeight) {
    GifFile file;
    file.globalColours = GifPalette(4);
    GifFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(size_t(width) * size_t(height), 1);
    frame.minCodeSize = 2;
    frame.declaredWidth = declaredWidth;
    frame.declaredHeight = declaredHeight;
    file.frames.push_back(frame);
    return GifWrite(file);
}

std::vector<uint32_t> GifPalette(int n) {
    std::vector<uint32_t> out;
    // Colour 1 is 0x01FE0A; the top byte alone keeps up to 256 colours apart.
    for (int i = 0; i < n; ++i)
        out.push_back(uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t((i * 7 + 3) & 0xFF));
    return out;
}

}  // namespace testsupport
