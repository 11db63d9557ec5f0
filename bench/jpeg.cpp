// Decode throughput of the JPEG reader against Qt's QImageReader (whose JPEG
// plugin runs the same libjpeg-turbo) and djpeg, from the same bytes in the
// same run, in megapixels per second.
//
//   bench_jpeg [FILE.jpg ...]
//
// Besides the files named it decodes rust-doc's JPEGs when they are installed
// (/usr/share/doc/rust-doc/html) and pictures that libjpeg's compressor makes
// here: a 4000 by 3000 photograph-like picture at 4:2:0, baseline and
// progressive, the same in greyscale and at 4:4:4, and a 64 by 64 icon.
// Both readers decode from memory: ours through a stream over the bytes, Qt
// through a buffer with the format named.  djpeg runs as its own process per
// decode, writing to /dev/null, so its figures include starting it.  Before
// timing, our direct-colour pixels must equal a plain libjpeg decode.  The
// columns: ours on a direct-colour display (type 5) and on a 256-colour one
// (type 4, quantised in two passes), Qt, djpeg, and ours (type 5) over Qt.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kit/attr.h"
#include "kit/image.h"
#include "tests/support/jpegwriter.h"
#include "view/imagecache.h"
#include "view/jpeg.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::JpegSpec;

struct Sample {
    std::string name;
    std::string bytes;
    std::string path;  // for djpeg
};

JpegSpec Made(int width, int height, int components, int h, int v, bool progressive) {
    JpegSpec s;
    s.width = width;
    s.height = height;
    s.components = components;
    s.hSample = h;
    s.vSample = v;
    s.progressive = progressive;
    s.quality = 85;
    return s;
}

std::vector<Sample> MadeSamples() {
    std::vector<Sample> out;
    // Grain of a camera at ISO 400 or so: a few megabytes at quality 85.
    std::vector<uint8_t> colour = testsupport::JpegPhoto(4000, 3000, 3, 7, 14);
    std::vector<uint8_t> grey = testsupport::JpegPhoto(4000, 3000, 1, 7, 14);
    std::vector<uint8_t> icon = testsupport::JpegPhoto(64, 64, 3, 7, 14);
    out.push_back({"photo 4000x3000 4:2:0", testsupport::JpegEncode(Made(4000, 3000, 3, 2, 2, false), colour), ""});
    out.push_back({"photo 4000x3000 4:2:0 progressive", testsupport::JpegEncode(Made(4000, 3000, 3, 2, 2, true), colour),
                   ""});
    out.push_back({"photo 4000x3000 greyscale", testsupport::JpegEncode(Made(4000, 3000, 1, 1, 1, false), grey), ""});
    out.push_back({"photo 4000x3000 4:4:4", testsupport::JpegEncode(Made(4000, 3000, 3, 1, 1, false), colour), ""});
    out.push_back({"icon 64x64 4:2:0", testsupport::JpegEncode(Made(64, 64, 3, 2, 2, false), icon), ""});
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// Our reader on the display type; the pixels decoded, 0 when it gave none.
int64_t DecodeOurs(const std::string& bytes, long display, IMAGE* keep = nullptr) {
    KitAttrOverride(ATTR_DISPLAY_TYPE, display);
    FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!file) return 0;
    IMAGE image = ImageReadJpegFile(file);
    std::fclose(file);
    if (!image || image == ImageBrokenIcon()) return 0;
    short w, h;
    xvt_image_get_dimensions(image, &w, &h);
    if (keep)
        *keep = image;
    else
        xvt_image_destroy(image);
    return int64_t(w) * h;
}

int64_t DecodeQt(const std::string& bytes) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    QImage image = reader.read();
    return image.isNull() ? 0 : int64_t(image.width()) * image.height();
}

int64_t DecodeDjpeg(const Sample& s, int64_t pixels) {
    const char* argv[] = {"djpeg", "-outfile", "/dev/null", s.path.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? pixels : 0;
}

// Our direct-colour pixels against libjpeg's own decode of the bytes.
bool SameAsPlain(const std::string& bytes) {
    IMAGE image = nullptr;
    if (!DecodeOurs(bytes, DISPLAY_DIRECT, &image)) return false;
    short w, h;
    xvt_image_get_dimensions(image, &w, &h);
    bool grey = xvt_image_get_format(image) == IMAGE_MAPPED;
    testsupport::JpegPlain plain;
    bool same = testsupport::JpegDecodePlain(bytes, grey, &plain) && plain.width == w && plain.height == h;
    size_t i = 0;
    for (short y = 0; same && y < h; ++y)
        for (short x = 0; same && x < w; ++x, ++i) {
            COLOR got = xvt_image_get_pixel(image, PNT{y, x});
            COLOR want = grey ? plain.pixels[i] * 0x010101u
                              : COLOR(plain.pixels[3 * i]) << 16 | COLOR(plain.pixels[3 * i + 1]) << 8 |
                                    plain.pixels[3 * i + 2];
            same = got == want;
        }
    xvt_image_destroy(image);
    return same;
}

// Megapixels per second of each decoder over repeated runs of at least a
// quarter second; the best of five rounds, the decoders taking turns in each
// round so that a busy machine slows them alike.  0 for a decoder that fails.
std::vector<double> Throughputs(const std::vector<std::function<int64_t()>>& runs) {
    std::vector<double> best(runs.size(), 0);
    for (int round = 0; round < 5; ++round)
        for (size_t k = 0; k < runs.size(); ++k) {
            int64_t pixels = 0;
            auto start = Clock::now();
            double seconds = 0;
            do {
                int64_t n = runs[k]();
                if (!n) return std::vector<double>(runs.size(), 0);
                pixels += n;
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
            } while (seconds < 0.25);
            best[k] = std::max(best[k], pixels / seconds / 1e6);
        }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Sample> samples = MadeSamples();
    const std::string rust = "/usr/share/doc/rust-doc/html";
    std::error_code ec;
    if (std::filesystem::is_directory(rust, ec))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(rust, ec)) {
            std::string ext = entry.path().extension().string();
            if (ext == ".jpg" || ext == ".jpeg")
                samples.push_back({entry.path().lexically_relative(rust).string(), "", entry.path().string()});
        }
    for (int i = 1; i < argc; ++i) samples.push_back({argv[i], "", argv[i]});
    char folder[] = "/tmp/bench_jpeg_XXXXXX";
    if (!mkdtemp(folder)) return 2;
    for (Sample& s : samples) {
        if (s.bytes.empty()) s.bytes = ReadFile(s.path);
        if (s.bytes.empty()) {
            std::fprintf(stderr, "cannot read %s\n", s.path.c_str());
            return 2;
        }
        if (s.path.empty()) {
            s.path = std::string(folder) + "/" + std::to_string(&s - samples.data()) + ".jpg";
            std::ofstream(s.path, std::ios::binary) << s.bytes;
        }
    }

    std::printf("%-40s %10s %9s %10s %10s %10s %10s %6s\n", "file", "pixels", "bytes", "ours MP/s", "type 4", "Qt MP/s",
                "djpeg", "ratio");
    int failures = 0;
    double ratios = 0;
    for (const Sample& s : samples) {
        int64_t pixels = DecodeOurs(s.bytes, DISPLAY_DIRECT);
        if (!pixels || !SameAsPlain(s.bytes) || DecodeQt(s.bytes) != pixels) {
            std::printf("%-40s the decoders disagree\n", s.name.c_str());
            ++failures;
            continue;
        }
        std::vector<double> rates = Throughputs({[&] { return DecodeOurs(s.bytes, DISPLAY_DIRECT); },
                                                 [&] { return DecodeOurs(s.bytes, DISPLAY_COLOR_256); },
                                                 [&] { return DecodeQt(s.bytes); },
                                                 [&] { return DecodeDjpeg(s, pixels); }});
        double ours = rates[0], mapped = rates[1], qt = rates[2], djpeg = rates[3];
        std::printf("%-40s %10lld %9zu %10.1f %10.1f %10.1f %10.1f %6.3f\n", s.name.c_str(),
                    static_cast<long long>(pixels), s.bytes.size(), ours, mapped, qt, djpeg, ours / qt);
        ratios += std::log(ours / qt);
    }
    std::filesystem::remove_all(folder, ec);
    size_t n = samples.size() - size_t(failures);
    if (n) std::printf("geometric mean ratio against Qt %.3f\n", std::exp(ratios / double(n)));
    return failures ? 1 : 0;
}
