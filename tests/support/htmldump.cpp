/*
 * Turns parsed HTML documents into printable text that tests can compare, and parses pages from
 * memory to get such documents. There are two forms of tree dump: HtmlDumpTree gives a compact one
 * on a single line, with markers inside text decoded by HtmlDumpText, while HtmlDumpDocument
 * writes the fields in table order and then one line per node with its raw numbers and stored
 * bytes. Both send strings through Escape, so control and non-ASCII bytes show as hex. The dumps
 * only read the document, which stays with the caller.
 */
#include "tests/support/htmldump.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "lib/lhtml/tags.h"
#include "lib/memory.h"
#include "lib/strings.h"

namespace {

// A code without a name still shows, as its number: 200 would become "#200".
std::string CodeName(int code) {
    const char* name = HtmlTagName(code);
    if (name) return name;
    std::string number = "#";
    number += std::to_string(code);
    return number;
}

void Escape(std::string& out, const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        // The backslash is escaped too, so that a literal \x41 in a page cannot be mistaken for an
        // escaped byte. Quotes and brackets pass unchanged, so the dump is for comparing and not
        // for parsing back.
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
}

void DumpNode(std::string& out, const Elem* node) {
    out += CodeName(node->code);
    if (node->flags & ELEM_IMPLICIT_P) out += '~';
    if (node->flags & ELEM_ISINDEX_FORM) out += '?';
    if (node->attributes) {
        out += '[';
        Escape(out, node->attributes, std::strlen(node->attributes));
        out += ']';
    }
    if (node->text) {
        out += '"';
        out += HtmlDumpText(node->text, ElemTextLimit(node));
        out += '"';
    }
    if (node->children) {
        out += '(';
        // This recurses through HtmlDumpTree once per level of nesting, so a very deep tree uses
        // stack in proportion; FullTree does not.
        out += HtmlDumpTree(node->children);
        out += ')';
    }
}

void DumpErrors(std::string& out, const uint16_t* numbers, const uint8_t* codes) {
    // A number of 0 ends the list, and codes runs in step with it, so it must be present whenever
    // the first number is not 0. The code is left out when it is TAG_ERROR.
    for (size_t i = 0; numbers && numbers[i]; ++i) {
        out += ' ' + std::to_string(numbers[i]);
        if (codes[i] != TAG_ERROR) out += ':' + CodeName(codes[i]);
    }
}

template <typename N, typename C>
void FullErrors(std::string& out, const char* name, const N* numbers, const C* codes) {
    out += name;
    if (!numbers) out += " null";
    // Here a missing code array is tolerated and shows as -1 beside each number, and a null number
    // list is told apart from an empty one.
    for (size_t i = 0; numbers && numbers[i]; ++i)
        out += ' ' + std::to_string(numbers[i]) + ':' + std::to_string(codes ? codes[i] : -1);
    out += '\n';
}

void FullNode(std::string& out, const Elem* node, int depth) {
    out.append(static_cast<size_t>(depth), ' ');
    out += '#' + std::to_string(node->index) + " code " + std::to_string(node->code) + " flags " +
           std::to_string(node->flags) + " length " + std::to_string(node->length) + " capacity " +
           std::to_string(node->capacity);
    if (node->attributes) {
        out += " attrs \"";
        Escape(out, node->attributes, std::strlen(node->attributes));
        out += '"';
    }
    if (node->text) {
        // The text as stored, its NUL included.
        out += " text \"";
        // The text must have length + 1 readable bytes. A negative length counts as 0, so one byte
        // is still shown.
        Escape(out, node->text, static_cast<size_t>(node->length >= 0 ? node->length : 0) + 1);
        out += '"';
    }
    out += '\n';
}

// Walks the tree without recursion; a child whose parent link is wrong is
// marked in the dump.
void FullTree(std::string& out, const Elem* tree) {
    // Holds the ancestors whose children are being walked, so its size is the depth and its last
    // entry is the parent the node should name.
    std::vector<const Elem*> parents;
    const Elem* node = tree;
    while (node) {
        const Elem* parent = parents.empty() ? nullptr : parents.back();
        if (node->parent != parent) out += "(wrong parent)\n";
        FullNode(out, node, static_cast<int>(parents.size()));
        if (node->children) {
            parents.push_back(node);
            node = node->children;
            continue;
        }
        // The last of a row of siblings climbs until an ancestor has a next sibling. Ancestors
        // were printed on the way down, so they are not printed again; running out of them at the
        // top level ends the walk.
        while (node && !node->next) {
            if (parents.empty()) {
                node = nullptr;
                break;
            }
            node = parents.back();
            parents.pop_back();
        }
        if (node) node = node->next;
    }
}

}  // namespace

std::string HtmlDumpText(const char* text, size_t len) {
    std::string out;
    const char* p = text;
    size_t left = len;
    // Only the first byte of each item is tested for NUL, so a zero byte in a marker's payload
    // does not end the text. Each step must be from 1 to left, or the loop would not end properly.
    while (left > 0 && *p) {
        size_t step = ElemItemLen(p, left);
        if (!ElemIsMarker(p)) {
            Escape(out, p, 1);
        } else if (step < ELEM_MARKER_HEAD) {
            // The limit fell inside the marker's head, so neither its code nor a payload can be
            // read.
            out += "<cut>";
        } else {
            const char* payload = p + ELEM_MARKER_HEAD;
            size_t n = step - ELEM_MARKER_HEAD;
            int code = ElemCode(p);
            if (code == TAG_END) {
                out += "</";
                out += n ? CodeName(static_cast<unsigned char>(payload[0])) : std::string("?");
                out += '>';
            } else if (code == TAG_ERROR) {
                out += '{';
                // The error number is stored high byte first: payload bytes 1 and 44 give 300. A
                // third byte, when there is one, names the tag concerned, and a payload under two
                // bytes leaves the braces empty.
                if (n >= 2) out += std::to_string((static_cast<unsigned char>(payload[0]) << 8) |
                                                  static_cast<unsigned char>(payload[1]));
                if (n >= 3 && static_cast<unsigned char>(payload[2]) != TAG_ERROR)
                    out += ':' + CodeName(static_cast<unsigned char>(payload[2]));
                out += '}';
            } else {
                out += '<';
                out += code == TAG_UNKNOWN ? "?" : code == TAG_COMMENT ? "!" : CodeName(code);
                Escape(out, payload, n);
                out += '>';
            }
        }
        p += step;
        left -= step;
    }
    return out;
}

std::string HtmlDumpTree(const Elem* tree) {
    std::string out;
    for (const Elem* node = tree; node; node = node->next) {
        if (node != tree) out += ' ';
        DumpNode(out, node);
    }
    return out;
}

std::string HtmlDumpErrors(const HtmlDoc* doc) {
    std::string out = "lead";
    DumpErrors(out, doc->lead_errors, doc->lead_codes);
    out += " | trail";
    DumpErrors(out, doc->trail_errors, doc->trail_codes);
    return out;
}

HtmlDoc* HtmlParseBytes(const std::string& page, const char* url) {
    return HtmlParseBytes(page.data(), page.size(), url, HtmlGetcMemory);
}

HtmlDoc* HtmlParseBytes(const char* bytes, size_t size, const char* url, HtmlSource source, size_t* consumed) {
    auto* doc = static_cast<HtmlDoc*>(myalloc(sizeof(HtmlDoc)));
    doc->url = StrDup(url);
    // This lives only for the parse, and the source gets its address, so any source passed in must
    // take its argument as an HtmlMemory. The parse moves next forward, which gives the consumed
    // count afterwards.
    HtmlMemory memory{bytes, bytes + size};
    HtmlParse(doc, source, &memory);
    if (consumed) *consumed = static_cast<size_t>(memory.next - bytes);
    return doc;
}

// Gives the same bytes as HtmlGetcMemory, but as a source function of its own.
int HtmlGetcByteAtATime(void* memory) { return HtmlGetcMemory(memory); }

void HtmlDumpField(std::string& out, const char* name, const char* value) {
    out += name;
    // Null and the empty string stay distinct in the dump: the first prints null, the second a
    // pair of quotes.
    if (!value) {
        out += " null\n";
        return;
    }
    out += " \"";
    Escape(out, value, std::strlen(value));
    out += "\"\n";
}

void HtmlDumpList(std::string& out, const char* name, char** list) {
    out += name;
    if (!list) {
        out += " null\n";
        return;
    }
    out += '\n';
    // The list ends at a null pointer. An empty list prints its name alone, unlike a null list.
    for (char** p = list; *p; ++p) HtmlDumpField(out, " -", *p);
}

// The order here is the order of the dump, so moving an entry changes the expected text. Each kind
// must match the member pointer that is set; the ERRORS entry has none and only marks where both
// error lists go.
const HtmlDocField HTML_DOC_FIELDS[] = {
    {HtmlDocField::TEXT, "url", &HtmlDoc::url, nullptr, false},
    {HtmlDocField::TEXT, "collection", &HtmlDoc::collection_url, nullptr, false},
    {HtmlDocField::TEXT, "title", &HtmlDoc::title, nullptr, true},
    {HtmlDocField::TEXT, "style", &HtmlDoc::style_href, nullptr, true},
    {HtmlDocField::TEXT, "up", &HtmlDoc::up_href, nullptr, true},
    {HtmlDocField::TEXT, "up title", &HtmlDoc::up_title, nullptr, true},
    {HtmlDocField::LIST, "links", nullptr, &HtmlDoc::links, true},
    {HtmlDocField::TEXT, "base", &HtmlDoc::base_href, nullptr, true},
    {HtmlDocField::LIST, "leading comments", nullptr, &HtmlDoc::leading_comments, true},
    {HtmlDocField::LIST, "head items", nullptr, &HtmlDoc::head_items, true},
    {HtmlDocField::ERRORS, "errors", nullptr, nullptr, false},
    {HtmlDocField::LIST, "trailing comments", nullptr, &HtmlDoc::trailing_comments, true},
    {HtmlDocField::TEXT, "body", &HtmlDoc::body_attrs, nullptr, true},
    {HtmlDocField::TEXT, "isindex", &HtmlDoc::isindex_attrs, nullptr, true},
};
const size_t HTML_DOC_FIELD_COUNT = std::size(HTML_DOC_FIELDS);

// An ERRORS field prints nothing here; HtmlDumpDocument writes those lists itself.
void HtmlDumpDocField(std::string& out, const HtmlDoc* doc, const HtmlDocField& field) {
    if (field.kind == HtmlDocField::TEXT) HtmlDumpField(out, field.name, doc->*field.text);
    if (field.kind == HtmlDocField::LIST) HtmlDumpList(out, field.name, doc->*field.list);
}

std::string HtmlDumpDocument(const HtmlDoc* doc) {
    std::string out;
    for (const HtmlDocField& field : HTML_DOC_FIELDS) {
        if (field.kind != HtmlDocField::ERRORS) {
            HtmlDumpDocField(out, doc, field);
            continue;
        }
        FullErrors(out, "lead errors", doc->lead_errors, doc->lead_codes);
        FullErrors(out, "trail errors", doc->trail_errors, doc->trail_codes);
    }
    out += "flags " + std::to_string(doc->flags) + " refresh " + std::to_string(doc->refresh) + '\n';
    FullTree(out, doc->tree);
    return out;
}
