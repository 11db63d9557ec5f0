/*
 * Checks the ways a MIME type is chosen: from the extension of a name, from the leading bytes of
 * the data, and from the first tag of a text. The lookup by extension reads a table shared by the
 * whole process, so the test that replaces it must put the built-in one back, or later lookups
 * would use the wrong types. The leading bytes are passed with their length, because they may hold
 * NULs.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/strings.h"

TEST(MimeTypes, ByExtensionAfterTheLastSlash) {
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {
        {"index.HTML", "text/html"},  // ".htm" is a prefix of it
        {"/home/ann/page.htm", "text/html"},
        {"http://h/a/b.gif", "image/gif"},
        {"photo.jpeg", "image/jpeg"},
        {"clip.mpeg", "video/mpeg"},
        {"layers.psd", "application/postscript"},
        {"sound.aif", "audio/aif"},   // ".aiff" is longer than it
        {"sound.aiff", "audio/aiff"},
        {"document.qdx", "application/x-pelidoc"},
        {"map.qmx", "application/x-pelimap"},
        {"default.stl", "application/x-pelistyle"},
        {"a.b/readme", "*/*"},        // the dot belongs to a folder
        {"http://www.example.org", "*/*"},
        {"readme", "*/*"},
        {"archive.zip", "*/*"},
        {nullptr, "*/*"},
    };
    for (const Case& c : cases) EXPECT_STREQ(MimeTypeOfName(c.name), c.type) << (c.name ? c.name : "null");
}

namespace {

PrefPair* Table(std::initializer_list<std::pair<const char*, const char*>> rows) {
    // The extra row stays zero-filled, as myalloc clears its memory, and its null pointers mark
    // the end of the table. Both strings of a row are allocated copies, since an installed table
    // is freed together with them.
    auto* table = static_cast<PrefPair*>(myalloc((rows.size() + 1) * sizeof(PrefPair)));
    size_t i = 0;
    for (const auto& [ext, type] : rows) table[i++] = {StrDup(ext), StrDup(type)};
    return table;
}

}  // namespace

TEST(MimeTypes, AnInstalledTableReplacesTheBuiltInOneAndIsFreedWhenReplaced) {
    const PrefPair* builtin = MimeGetExtTable();
    EXPECT_STREQ(builtin[0].first, ".htm");
    MimeSetExtTable(Table({{".md", "text/markdown"}}));
    EXPECT_STREQ(MimeTypeOfName("notes.md"), "text/markdown");
    // An installed table is not merged with the built-in one: ".htm" is unknown while only ".md"
    // is listed.
    EXPECT_STREQ(MimeTypeOfName("page.htm"), "*/*");
    MimeSetExtTable(Table({{".htm", "text/x-own"}}));  // the sanitizer sees the first freed
    EXPECT_STREQ(MimeTypeOfName("page.html"), "text/x-own");
    MimeSetExtTable(nullptr);
    // Null brings back the very same built-in table, not a copy of it.
    EXPECT_EQ(MimeGetExtTable(), builtin);
    EXPECT_STREQ(MimeTypeOfName("page.html"), "text/html");
    MimeSetExtTable(nullptr);  // the built-in table is never freed
    EXPECT_STREQ(MimeTypeOfName("page.html"), "text/html");
}

namespace {

// The bytes of a literal, NULs and all.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the literal's closing NUL, so it is left off. Building the string from the pointer
    // alone would stop at the first NUL inside.
    return std::string(literal, N - 1);
}

}  // namespace

TEST(MimeTypes, ByLeadingBytes) {
    // A real 1x1 GIF and the start of a real JFIF file.
    const std::string gif = Bytes(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00!\xF9\x04\x01\x00"
        "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;");
    const std::string jfif = Bytes(
        "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
        "\xFF\xDB\x00\x43\x00\x08\x06\x06\x07\x06\x05\x08\x07\x07\x07");
    std::string exif = jfif;
    // Only the fourth byte changes, from E0 to E1, and that is enough for the data not to be taken
    // as a JPEG.
    exif[3] = '\xE1';
    std::string crlf;
    // Each line is 23 bytes, two of them CR and LF, so the 460 bytes hold 40 control characters
    // and must still count as text.
    for (int i = 0; i < 20; ++i) crlf += "A line of plain text.\r\n";
    // Data that fits no signature is judged by its content: bytes that look binary give
    // "application/octet-stream", and anything else is HTML or plain text. A single NUL neither
    // makes a text binary nor hides the tag behind it.
    struct Case {
        std::string bytes;
        const char* type;
    } cases[] = {
        {gif, "image/gif"},
        {jfif, "image/jpeg"},
        {exif, "application/octet-stream"},
        {Bytes("MM\0*\0\0\0\x08\0\x01\0\0"), "image/tiff"},
        {Bytes(".snd\0\0\0\x18\0\0\0\0"), "audio/basic"},
        {Bytes("\x1F\x9D\x90\0\x01\x02"), "x-compress"},
        {Bytes("\x1F\x8B\x08\0\0\0\0\0"), "x-gzip"},
        {"<HTML><HEAD><TITLE>t</TITLE></HEAD></HTML>", "text/html"},
        {"\n  <h1>Heading</h1>", "text/html"},
        {"<title>x</title>", "text/html"},
        {"<B>bold</B> then <HTML>", "text/plain"},  // only the first '<' counts
        {crlf, "text/plain"},                        // CR LF lines are still text
        {"%!PS-Adobe-2.0\n", "application/postscript"},
        {"#define x_width 8\n#define x_height 8\nstatic char x_bits[] = {0};\n", "image/x-xbitmap"},
        {"", "text/plain"},
        {std::string(600, 'a') + "<HTML>", "text/plain"},  // past the examined bytes
        {"caf\xE9 cr\xE8me br\xFBl\xE9" "e", "text/plain"},  // high bytes alone are text
        {Bytes("text\0with one NUL <HTML>"), "text/html"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(MimeSniff(c.bytes.data(), c.bytes.size()), c.type) << c.bytes.substr(0, 20);
    }
    // Null data counts as empty, whatever length is given with it.
    EXPECT_STREQ(MimeSniff(nullptr, 10), "text/plain");
}

TEST(MimeTypes, HtmlByItsFirstTag) {
    // Text may stand before the tag, but the first tag decides. An H must be followed by a digit
    // or form a known name, so "<Hxy>" fails, and "<H1" fails for want of its closing bracket.
    struct Case {
        const char* text;
        bool html;
    } cases[] = {
        {"<html>", true},       {"x <HEADER>", true}, {"<Body>", true},  {"<pre>", true},
        {"<PLAINTEXT>", true},  {"<H2>", true},       {"<hr>", true},    {"<Hxy>", false},
        {"<H1", false},         {"<P>", false},       {"no tags", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MimeLooksLikeHtml(c.text), c.html) << c.text;
    // Five bytes stop just before the ">", so the tag is incomplete although the bracket is there
    // in memory.
    EXPECT_FALSE(MimeLooksLikeHtml("<HTML>", 5));  // within the length given
}
