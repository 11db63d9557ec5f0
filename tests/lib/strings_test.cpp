/*
 * Pins down the string helpers at their edges: null and negative arguments, embedded NULs, and
 * bytes above 127. Letter case is folded for ASCII only, both in comparing and in prefix matching.
 * Copies made by StrDup and StrNDup belong to the caller and go back through MemFree.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/memory.h"
#include "lib/strings.h"

TEST(Strings, DupCopiesAndNullStaysNull) {
    EXPECT_EQ(StrDup(nullptr), nullptr);
    char* s = StrDup("abc");
    EXPECT_STREQ(s, "abc");
    MemFree(s);
}

TEST(Strings, NDupCopiesExactlyCountBytesEvenPastANul) {
    char* two = StrNDup("abc", 2);
    EXPECT_STREQ(two, "ab");
    MemFree(two);
    const char src[] = {'a', '\0', 'b', 'c'};
    char* raw = StrNDup(src, 4);
    // Five bytes are compared: the four copied, with the NUL among them, and the terminator added
    // after them.
    EXPECT_EQ(std::string(raw, 5), std::string("a\0bc\0", 5));
    MemFree(raw);
    char* none = StrNDup("abc", -3);
    EXPECT_STREQ(none, "");
    MemFree(none);
}

TEST(Strings, ICmpFoldsOnlyAsciiCapitals) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Pelicarte", "pELICARTE", 0},
        {"a", "ab", -1},                // NUL minus 'b'
        {"b", "a", 1},
        {"\xC9", "\xE9", -1},           // E-acute is not folded: -55 against -23
        {"[", "a", -1},                 // '[' stands between the capitals and small letters
        {"", "", 0},
    };
    for (const Case& c : cases) {
        int r = StrICmp(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since StrICmp returns a difference of bytes. The exact
        // values follow: 0 - 98 for "a" against "ab", and -55 + 23 = -32 for the accented letters.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(StrICmp("a", "ab"), -'b');
    EXPECT_EQ(StrICmp("\xC9", "\xE9"), static_cast<signed char>('\xC9') - static_cast<signed char>('\xE9'));
}

TEST(Strings, IPrefixAnswersThePositionAfterAPrefixOfAnyCase) {
    const char* text = "mailto:x";
    EXPECT_EQ(StrIPrefix("MAILTO:", text), text + 7);
    EXPECT_EQ(StrIPrefix("mailto:", "mail"), nullptr);  // the text ends first
    EXPECT_EQ(StrIPrefix("text/", "image/gif"), nullptr);
    EXPECT_EQ(StrIPrefix("", text), text);
    EXPECT_EQ(StrIPrefix(nullptr, text), text);
    EXPECT_EQ(StrIPrefix("a", nullptr), nullptr);
    EXPECT_EQ(StrIPrefix("\xC9", "\xE9"), nullptr);  // only ASCII letters fold
}

TEST(Strings, HexDigitsOfEitherCaseAndNothingAroundThem) {
    const char small[] = "0123456789abcdef", capital[] = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(StrHexDigit(small[i]), i) << small[i];
        EXPECT_EQ(StrHexDigit(capital[i]), i) << capital[i];
    }
    // The direct neighbours of the three digit ranges, then NUL, and 0xC1, which is 'A' with the
    // top bit set.
    for (char c : {'/', ':', '@', 'G', '`', 'g', '\0', '\xC1'}) EXPECT_EQ(StrHexDigit(c), -1) << c;
}

TEST(Strings, ControlBytesAreFoundWhereverTheyStand) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL and what follows it, so the check has to go by length.
    for (const std::string& text : {"a\x01"s, "\x1F"s, "a\x7F b"s, "ab\0c"s, "\r\n"s, "\t"s})
        EXPECT_TRUE(StrHasControl(text)) << text;
    // Bytes from 0x80 up are not control bytes, although they are negative as signed chars.
    for (const std::string& text : {""s, "plain text"s, "~ \x80\xA0\xFF"s}) EXPECT_FALSE(StrHasControl(text)) << text;
}
