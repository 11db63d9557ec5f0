/*
 * Chooses a content type in two independent ways: by the extension of a name, looked up in a
 * replaceable table, or by the bytes a document begins with. MimeSniff first weighs byte counts to
 * tell data from text, then tries signatures for data, or HTML, PostScript and bitmap marks for
 * text. Types and rows taken from an installed table point into it, so they must not be kept
 * across MimeSetExtTable.
 */
#include "lib/mime.h"

#include <cstring>
#include <string_view>

#include "lib/strings.h"

namespace {

constexpr size_t SNIFF_BYTES = 512;

// PrefPair holds writable pointers, hence the cast; these texts are literals and must never be
// written to or freed.
char* Text(const char* literal) { return const_cast<char*>(literal); }

// In lookup order: the first match decides, so the second ".mpeg" and ".mpg"
// rows never do.
PrefPair g_builtin[] = {
    {Text(".htm"), Text("text/html")},
    {Text(".txt"), Text("text/plain")},
    {Text(".text"), Text("text/plain")},
    {Text(".gif"), Text("image/gif")},
    {Text(".jpg"), Text("image/jpeg")},
    {Text(".jpeg"), Text("image/jpeg")},
    {Text(".jfif"), Text("image/jpeg")},
    {Text(".mpg"), Text("video/mpeg")},
    {Text(".mpeg"), Text("video/mpeg")},
    {Text(".ps"), Text("application/postscript")},
    {Text(".xbm"), Text("image/x-xbitmap")},
    {Text(".xpm"), Text("image/xpm")},
    {Text(".bmp"), Text("image/bmp")},
    {Text(".pict"), Text("image/pict")},
    {Text(".aiff"), Text("audio/aiff")},
    {Text(".aif"), Text("audio/aif")},
    {Text(".au"), Text("audio/au")},
    {Text(".mpeg"), Text("video/mpeg")},
    {Text(".mpg"), Text("video/mpeg")},
    {Text(".snd"), Text("audio/basic")},
    {Text(".qdx"), Text("application/x-pelidoc")},
    {Text(".qmx"), Text("application/x-pelimap")},
    {Text(".stl"), Text("application/x-pelistyle")},
    {nullptr, nullptr},
};

PrefPairTable g_table(g_builtin);

bool IStartsWith(std::string_view s, std::string_view prefix) {
    // The length test comes first because the view need not end in a NUL, so a comparison past its
    // end would read foreign bytes.
    return s.size() >= prefix.size() && StrNICmp(s.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

const char* MimeTypeOfName(const char* name) {
    if (!name) return "*/*";
    const char* dot = std::strrchr(name, '.');
    const char* slash = std::strrchr(name, '/');
    // A dot before the last slash belongs to a directory: "a.b/c" has no extension.
    if (!dot || (slash && dot < slash)) return "*/*";
    for (const PrefPair* row = g_table.rows(); row->first; ++row) {
        // A short extension also takes longer ones, as ".au" would take ".aux", so a longer row
        // must stand before its own prefix, as ".aiff" does before ".aif".
        if (StrIPrefix(row->first, dot)) return row->second ? row->second : "*/*";
    }
    return "*/*";
}

bool MimeLooksLikeHtml(const char* text, size_t len) {
    if (!text) return false;
    // Only the first '<' counts: text before it is skipped and no later one is tried.
    auto* lt = static_cast<const char*>(std::memchr(text, '<', len));
    if (!lt) return false;
    std::string_view s(lt, len - static_cast<size_t>(lt - text));
    static const char* const HTML_STARTS[] = {"<HTML>", "<HEAD", "<TITLE>", "<BODY>", "<PRE>", "<PLAINTEXT>"};
    for (const char* start : HTML_STARTS) {
        if (IStartsWith(s, start)) return true;
    }
    // Any character may stand third, so "<h2>" and "<HR>" both pass.
    return s.size() >= 4 && (s[1] == 'H' || s[1] == 'h') && s[3] == '>';
}

bool MimeLooksLikeHtml(const char* text) {
    return text && MimeLooksLikeHtml(text, std::strlen(text));
}

const char* MimeSniff(const void* bytes, size_t count) {
    // Null bytes count as an empty document, which ends as "text/plain".
    if (!bytes) count = 0;
    size_t n = count < SNIFF_BYTES ? count : SNIFF_BYTES;
    std::string_view s(static_cast<const char*>(bytes), n);
    size_t newlines = 0, text = 0, control = 0, high = 0;
    for (char c : s) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            ++newlines;
        } else if (byte == '\t' || (byte >= 32 && byte <= 127)) {
            ++text;
        } else if (byte < 32) {
            ++control;
        } else {
            ++high;
        }
    }
    // Each control byte must be outweighed by 16 text bytes, each high byte by one. With 100 text
    // and 10 high bytes, 5 control bytes give 90 and the document is text; 6 give 106 and it is
    // data. CR counts as control here. High bytes alone never make data.
    if (control > 0 && text + newlines < 16 * control + high) {
        if (s.starts_with("GIF")) return "image/gif";
        if (s.starts_with("\xFF\xD8\xFF\xE0")) return "image/jpeg";
        // The explicit length keeps the NUL in the signature; a plain literal would stop at "MM".
        if (s.starts_with(std::string_view("MM\0", 3))) return "image/tiff";
        if (s.starts_with(".snd")) return "audio/basic";
        if (s.starts_with("\x1F\x9D")) return "x-compress";
        if (s.starts_with("\x1F\x8B")) return "x-gzip";
        return "application/octet-stream";
    }
    if (MimeLooksLikeHtml(s.data(), s.size())) return "text/html";
    if (s.starts_with("%!")) return "application/postscript";
    if (s.find("#define") != s.npos && s.find("_width") != s.npos && s.find("_bits") != s.npos)
        return "image/x-xbitmap";
    return "text/plain";
}

const PrefPair* MimeGetExtTable() { return g_table.rows(); }

void MimeSetExtTable(PrefPair* table) { g_table.install(table); }
