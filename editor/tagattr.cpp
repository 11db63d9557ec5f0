// Attribute text for the start records that the editor's tag builders write.
#include "editor/tagattr.h"

#include <cstring>

#include "lib/lhtml/elemtext.h"
#include "lib/strings.h"

bool TagAttrIsURL(const char* name) {
    static const char* const URL_NAMES[] = {"HREF", "SRC", "ACTION", "BACKGROUND"};
    if (!name) return false;
    for (const char* url : URL_NAMES)
        if (StrICmp(name, url) == 0) return true;
    return false;
}

std::string& TagAppendAttr(std::string& out, const char* name, const char* value) {
    out += ' ';
    out += name ? name : "";
    out += '=';
    std::string text = value ? value : "";
    // Escaping a URL comes before the scan below, so just white space or emptiness can still put
    // it in quotes: HREF with a>b gives HREF=a%3Eb, with a b it gives HREF="a b".
    if (TagAttrIsURL(name)) {
        std::string escaped;
        for (char c : text) {
            if (c == '"') escaped += "%22";
            else if (c == '>') escaped += "%3E";
            else escaped += c;
        }
        text.swap(escaped);
    }
    bool blank = false, quote = false, close = false;
    for (char c : text) {
        blank |= HtmlIsSpace(static_cast<unsigned char>(c));
        quote |= c == '"';
        close |= c == '>';
    }
    if (!text.empty() && !blank && !close && text[0] != '"') return out += text;
    out += '"';
    // A value with '>' but no '"' takes the replacing loop too, since quotes do not keep '>' from
    // ending the tag: ALT with x>y gives ALT="x&gt;y", while a plain x y is copied unchanged.
    if (!quote && !close) {
        out += text;
    } else {
        for (char c : text) {
            if (c == '"') out += "&#34;";
            else if (c == '>') out += "&gt;";
            else out += c;
        }
    }
    return out += '"';
}
