#include "view/xbm.h"

#include <cstdint>
#include <vector>

#include "kit/image.h"
#include "lib/gif.h"
#include "view/imagecache.h"
#include "view/viewhost.h"

namespace {

// Reads a file the way scanf's directives do, with as much look-ahead as a
// conversion needs; a conversion that fails gives back what it looked at.
class XbmScanner {
public:
    explicit XbmScanner(FILE* file) : file_(file) {}

    int Get() {
        if (!pushed_.empty()) {
            int c = pushed_.back();
            pushed_.pop_back();
            ++consumed_;
            return c;
        }
        int c = std::getc(file_);
        if (c == EOF)
            ended_ = true;
        else
            ++consumed_;
        return c;
    }

    void Unget(int c) {
        if (c == EOF) return;
        pushed_.push_back(c);
        --consumed_;
    }

    void SkipSpace() {
        int c;
        do c = Get();
        while (IsSpace(c));
        Unget(c);
    }

    // Each blank of the text matches any run of white space, even none;
    // each other character itself.  Stops where the input differs.
    bool Literal(const char* text) {
        for (; *text; ++text) {
            if (IsSpace(*text)) {
                SkipSpace();
                continue;
            }
            int c = Get();
            if (c != static_cast<unsigned char>(*text)) {
                Unget(c);
                return false;
            }
        }
        return true;
    }

    // "%*s": a word, after white space.
    bool Word() {
        SkipSpace();
        int c = Get();
        if (c == EOF) return false;
        while (c != EOF && !IsSpace(c)) c = Get();
        Unget(c);
        return true;
    }

    // "%d"; values too large for any side saturate.
    bool Decimal(int64_t* value) {
        std::vector<int> taken;
        int c;
        bool negative = Sign(&taken, &c);
        int64_t v = 0;
        bool any = false;
        for (; c >= '0' && c <= '9'; c = Get()) {
            any = true;
            if (v < kSaturated) v = v * 10 + (c - '0');
        }
        Unget(c);
        if (!any) return GiveBack(taken);
        *value = negative ? -v : v;
        return true;
    }

    // "%x": an optional sign and "0x", then hexadecimal digits, taken modulo 2^32.
    bool Hex(uint32_t* value) {
        std::vector<int> taken;
        int c;
        bool negative = Sign(&taken, &c);
        if (c == '0') {
            int x = Get();
            int after = x == 'x' || x == 'X' ? Get() : EOF;
            Unget(after);
            if (HexDigit(after) >= 0) {
                c = Get();
            } else {
                Unget(x);
            }
        }
        uint32_t v = 0;
        bool any = false;
        for (int d; (d = HexDigit(c)) >= 0; c = Get()) {
            any = true;
            v = v << 4 | uint32_t(d);
        }
        Unget(c);
        if (!any) return GiveBack(taken);
        *value = negative ? 0u - v : v;
        return true;
    }

    uint64_t consumed() const { return consumed_; }
    bool ended() const { return ended_ && pushed_.empty(); }

private:
    static constexpr int64_t kSaturated = int64_t(1) << 40;

    static bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    static int HexDigit(int c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // White space and an optional sign before a number; c is the character
    // after them.  True for a minus.
    bool Sign(std::vector<int>* taken, int* c) {
        SkipSpace();
        *c = Get();
        if (*c != '-' && *c != '+') return false;
        taken->push_back(*c);
        bool negative = *c == '-';
        *c = Get();
        return negative;
    }

    bool GiveBack(std::vector<int>& taken) {
        while (!taken.empty()) {
            Unget(taken.back());
            taken.pop_back();
        }
        return false;
    }

    FILE* file_;
    std::vector<int> pushed_;  // last pushed back is read first
    uint64_t consumed_ = 0;
    bool ended_ = false;
};

// One header line, "#define %*s %d\n".
bool XbmDefine(XbmScanner& in, int64_t* value) {
    if (!in.Literal("#define ") || !in.Word() || !in.Literal(" ") || !in.Decimal(value)) return false;
    in.Literal("\n");
    return true;
}

bool XbmSide(int64_t side) { return side >= 1 && side <= GIF_MAX_SIDE; }

}  // namespace

IMAGE ImageReadXbm(const char* path) {
    FILE* file = std::fopen(path, "rbe");
    if (!file) return nullptr;
    IMAGE image = ImageReadXbmFile(file);
    std::fclose(file);
    return image;
}

IMAGE ImageReadXbmFile(FILE* file) {
    XbmScanner in(file);
    int64_t width = 0, height = 0;
    if (!XbmDefine(in, &width) || !XbmDefine(in, &height)) return nullptr;
    if (!XbmSide(width) || !XbmSide(height) || width * height > GIF_MAX_PIXELS) return nullptr;
    if (!ImageBudgetAdmit(int32_t(width), int32_t(height), IMAGE_MAPPED)) return nullptr;
    if (in.Literal("static char ") && in.Word()) in.Literal(" = {");
    IMAGE image = xvt_image_create(IMAGE_MAPPED, static_cast<short>(width), static_cast<short>(height));
    if (!image) return nullptr;
    xvt_image_set_ncolors(image, 2);
    xvt_image_set_clut(image, 0, ViewHostGet().sysBackColor());
    xvt_image_set_clut(image, 1, ViewHostGet().sysTextColor());

    // Once a byte and its comma move the input on no further, none ever
    // will; the image is made all 0, so a last byte of 0 leaves it as it is.
    bool reading = true;
    uint32_t last = 0;
    const int32_t rowBytes = static_cast<int32_t>((width + 7) / 8);
    for (int32_t y = 0; y < height && (reading || (last & 0xFF)); ++y) {
        uint8_t* row = xvt_image_get_scanline(image, static_cast<short>(y));
        for (int32_t b = 0; b < rowBytes; ++b) {
            if (reading) {
                uint64_t before = in.consumed();
                uint32_t value;
                if (in.Literal(" 0x") && in.Hex(&value)) last = value;
                in.Literal(",");
                reading = in.consumed() != before && !in.ended();
            }
            for (int32_t k = 0, x = 8 * b; k < 8 && x < width; ++k, ++x) row[x] = (last >> k) & 1;
        }
    }
    return image;
}
