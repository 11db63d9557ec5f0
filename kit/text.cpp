/*
 * Converts text between Windows-1252 bytes and Qt's UTF-16 strings, one unit per byte. Both
 * directions share one table for 0x80 to 0x9F; outside that range byte and code are equal. Every
 * byte therefore survives a round trip, while a character the set lacks becomes '?' on the way
 * back.
 */
#include "kit/text.h"

#include <algorithm>
#include <cstring>

namespace {

// Unicode of the bytes 0x80 to 0x9F in Windows-1252.
const char16_t HIGH_CONTROLS[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool ByteOf(char16_t u, unsigned char* byte) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        *byte = static_cast<unsigned char>(u);
        return true;
    }
    // U+20AC stands at index 0 and gives 0x80; U+0080 is not in the table and fails, but U+0081 is
    // and passes.
    for (int i = 0; i < 32; ++i)
        if (HIGH_CONTROLS[i] == u) {
            *byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    return false;
}

char FromUnicode(char16_t u) {
    unsigned char byte;
    return ByteOf(u, &byte) ? static_cast<char>(byte) : '?';
}

}  // namespace

char16_t KitTextUnicode(unsigned char byte) { return (byte >= 0x80 && byte < 0xA0) ? HIGH_CONTROLS[byte - 0x80] : byte; }

QString KitTextToQt(const char* text, size_t len) {
    QString out;
    out.reserve(static_cast<qsizetype>(len));
    for (size_t i = 0; i < len; ++i) out.append(QChar(KitTextUnicode(static_cast<unsigned char>(text[i]))));
    return out;
}

QString KitTextToQt(const char* text) { return text ? KitTextToQt(text, std::strlen(text)) : QString(); }

std::string KitTextFromQt(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        // A pair of surrogates is one character the host set lacks.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += '?';
            // Skips the low half, which would otherwise add a second '?'.
            ++i;
            continue;
        }
        out += FromUnicode(c.unicode());
    }
    return out;
}

// Reports failure where KitTextFromQt would substitute '?', leaving *byte untouched; a null byte
// just tests the character.
bool KitTextByteFromQt(QChar c, unsigned char* byte) {
    unsigned char b = 0;
    if (c.isSurrogate() || !ByteOf(c.unicode(), &b)) return false;
    if (byte) *byte = b;
    return true;
}

char* KitTextCopyOut(std::string_view text, char* buf, long size) {
    if (!buf || size <= 0) return buf;
    // Keeps room for the terminator: "abcdef" with size 4 is cut to "abc".
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return buf;
}
