/*
 * String helpers that copy, compare and check plain byte strings; the comparisons share one case
 * folding that touches only ASCII letters, whatever the locale.
 */
#include "lib/strings.h"

#include <cstring>

#include "lib/memory.h"

namespace {

int Fold(char c) {
    // Bytes from 0x80 up come back negative, so they sort before the terminating 0.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return static_cast<signed char>(c);
}

}  // namespace

char* StrNDup(const char* s, ptrdiff_t n) {
    // A negative count gives an empty string, and a positive one copies exactly n bytes without
    // stopping at a NUL.
    if (n < 0) n = 0;
    auto* copy = static_cast<char*>(myalloc(static_cast<size_t>(n) + 1));
    if (s && n > 0) std::memcpy(copy, s, static_cast<size_t>(n));
    copy[n] = '\0';
    return copy;
}

char* StrDup(const char* s) {
    if (!s) return nullptr;
    return StrNDup(s, static_cast<ptrdiff_t>(std::strlen(s)));
}

int StrICmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int fa = Fold(*a), fb = Fold(*b);
        if (fa != fb) return fa - fb;
        if (fa == 0) return 0;
    }
}

int StrNICmp(const char* a, const char* b, size_t n) {
    for (; n > 0; --n, ++a, ++b) {
        int fa = Fold(*a), fb = Fold(*b);
        if (fa != fb) return fa - fb;
        if (fa == 0) return 0;
    }
    return 0;
}

// Answers the rest of text after the prefix: "TEXT/" on "text/html" gives "html".
const char* StrIPrefix(const char* prefix, const char* text) {
    if (!prefix) return text;
    if (!text) return nullptr;
    for (; *prefix; ++prefix, ++text) {
        if (Fold(*prefix) != Fold(*text)) return nullptr;  // also when text ends first
    }
    return text;
}

int StrHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool StrCopyFits(const char* src, size_t len, char* buf, size_t size) {
    if (!buf || size == 0) return false;
    // The terminator needs a byte too: size 8 takes 7 characters, and 8 leave buf empty, not cut.
    if (len >= size) {
        buf[0] = '\0';
        return false;
    }
    if (len > 0) std::memmove(buf, src, len);
    buf[len] = '\0';
    return true;
}

bool StrHasControl(std::string_view text) {
    // Unsigned, so that UTF-8 bytes don't compare below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}
