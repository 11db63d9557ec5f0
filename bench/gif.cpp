// Decode throughput of the GIF decoder against giflib's DGifSlurp, on the same
// files in the same run, in megapixels per second.
//
//   bench_gif [FILE.gif ...]
//
// Besides the files named, it decodes images that giflib's own encoder makes
// here: a photograph-like picture of smooth gradients and grain, the same
// interlaced, pure noise (codes of the full 12 bits, little repetition) and
// line art (flat areas, long strings).  Our decoder reads the file from a
// store document, as the program does; giflib reads it from memory.  Our
// decoder takes only the first image of a file and giflib every one, so each
// is credited with the pixels it decoded.  Before timing, the first image of
// every file must decode to the same pixels in both.
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/image.h"
#include "lib/gif.h"
#include "lib/store.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    std::string name;
    std::string bytes;
};

// --- giflib in memory ---

struct MemoryIn {
    const std::string* bytes;
    size_t at;
};

int ReadMemory(GifFileType* gif, GifByteType* into, int count) {
    auto* in = static_cast<MemoryIn*>(gif->UserData);
    size_t n = std::min(size_t(count), in->bytes->size() - in->at);
    std::memcpy(into, in->bytes->data() + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

int WriteMemory(GifFileType* gif, const GifByteType* bytes, int count) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), size_t(count));
    return count;
}

std::string Encode(int width, int height, const std::vector<uint8_t>& pixels, bool interlaced) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteMemory, &error);
    if (!gif) return out;
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {GifByteType(i), GifByteType((i * 3) & 255), GifByteType(255 - i)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    // The encoder takes the rows in the order they are stored.
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int y = interlaced ? start[pass] : 0; y < height; y += interlaced ? step[pass] : 1)
            EGifPutLine(gif, const_cast<GifPixelType*>(pixels.data() + size_t(y) * size_t(width)), width);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

std::vector<Sample> MadeSamples() {
    std::vector<Sample> out;
    uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    {
        const int w = 1600, h = 1200;
        std::vector<uint8_t> px(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double v = 128 + 60 * std::sin(x / 97.0) * std::cos(y / 61.0) + 40 * std::sin((x + y) / 211.0);
                px[size_t(y) * w + x] = static_cast<uint8_t>(std::clamp(v + int(random() % 7) - 3, 0.0, 255.0));
            }
        out.push_back({"photo 1600x1200", Encode(w, h, px, false)});
        out.push_back({"photo 1600x1200 interlaced", Encode(w, h, px, true)});
    }
    {
        const int w = 1024, h = 1024;
        std::vector<uint8_t> px(size_t(w) * h);
        for (uint8_t& p : px) p = static_cast<uint8_t>(random());
        out.push_back({"noise 1024x1024", Encode(w, h, px, false)});
    }
    {
        const int w = 2048, h = 2048;
        std::vector<uint8_t> px(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int cell = (x / 160) * 7 + (y / 120) * 13;
                bool ring = std::abs(std::hypot(x - 1024.0, y - 1024.0) - 600) < 6;
                px[size_t(y) * w + x] = static_cast<uint8_t>(ring ? 255 : cell % 16);
            }
        out.push_back({"line art 2048x2048", Encode(w, h, px, false)});
    }
    return out;
}

// --- the two decoders ---

// Our decoder: pixels of the first image, row by row; 0 when none.
int64_t DecodeOurs(StoreReader* reader, std::vector<uint8_t>* pixels) {
    StoreReaderRewind(reader);
    IMAGE image = GifDecode(reader);
    if (!image) return 0;
    short w, h;
    xvt_image_get_dimensions(image, &w, &h);
    if (pixels) {
        pixels->clear();
        for (short y = 0; y < h; ++y) {
            const uint8_t* row = xvt_image_get_scanline(image, y);
            pixels->insert(pixels->end(), row, row + w);
        }
    }
    xvt_image_destroy(image);
    return int64_t(w) * h;
}

// giflib: pixels of every image; those of the first when asked.
int64_t DecodeGiflib(const std::string& bytes, std::vector<uint8_t>* pixels) {
    MemoryIn in{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, ReadMemory, &error);
    if (!gif) return 0;
    int64_t count = 0;
    if (DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const GifImageDesc& d = gif->SavedImages[i].ImageDesc;
            count += int64_t(d.Width) * d.Height;
        }
        if (pixels && gif->ImageCount > 0) {
            const SavedImage& first = gif->SavedImages[0];
            pixels->assign(first.RasterBits,
                           first.RasterBits + size_t(first.ImageDesc.Width) * size_t(first.ImageDesc.Height));
        }
    }
    DGifCloseFile(gif, &error);
    return count;
}

// Megapixels per second over repeated runs of at least a quarter second; the
// best of three such rounds.
template <typename Run>
double Throughput(Run run) {
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        int64_t pixels = 0;
        auto start = Clock::now();
        double seconds = 0;
        do {
            pixels += run();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        } while (seconds < 0.25);
        best = std::max(best, pixels / seconds / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Sample> samples = MadeSamples();
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        samples.push_back({argv[i], std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::printf("%-44s %10s %9s %12s %12s %7s\n", "file", "pixels", "bytes", "ours MP/s", "giflib MP/s", "ratio");
    double ours_all = 0, giflib_all = 0;
    int failures = 0;
    for (const Sample& s : samples) {
        StoreWriter* writer = StoreCreate(200, "image/gif");
        StoreWriterWrite(writer, static_cast<int32_t>(s.bytes.size()), s.bytes.data());
        StoreReader* reader = StoreOpen(StoreFinish(writer), nullptr);

        std::vector<uint8_t> ours_px, giflib_px;
        int64_t pixels = DecodeOurs(reader, &ours_px);
        DecodeGiflib(s.bytes, &giflib_px);
        if (!pixels || ours_px != giflib_px) {
            std::printf("%-44s the decoders disagree\n", s.name.c_str());
            ++failures;
            StoreClose(reader);
            continue;
        }
        double ours = Throughput([&] { return DecodeOurs(reader, nullptr); });
        double giflib = Throughput([&] { return DecodeGiflib(s.bytes, nullptr); });
        std::printf("%-44s %10lld %9zu %12.1f %12.1f %7.2f\n", s.name.c_str(), static_cast<long long>(pixels),
                    s.bytes.size(), ours, giflib, ours / giflib);
        ours_all += std::log(ours);
        giflib_all += std::log(giflib);
        StoreClose(reader);
    }
    size_t n = samples.size() - size_t(failures);
    if (n) std::printf("geometric mean ratio %.2f\n", std::exp((ours_all - giflib_all) / double(n)));
    return failures ? 1 : 0;
}
