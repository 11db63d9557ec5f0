/*
 * Turns a page into two written texts and two document dumps that can be compared as plain
 * strings. HtmlRunRoundTrip parses and writes the page, then parses and writes the result; Canon
 * dumps each document through CanonTree and Rewritten. The first dump gets the writer's character
 * substitutions applied, while the second is taken as parsed, because its text has already been
 * through the writer. The fixture pages are read from disk separately.
 */
#include "tests/support/htmlroundtrip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>

#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/entities.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/writer.h"
#include "lib/memory.h"
#include "tests/support/htmldump.h"

namespace {

// Text as the writer leaves it: a character its table writes as other
// characters reads back as those; a note is never written, and outside
// preformatted text and TEXTAREA white space reads back as one blank between
// visible items.
std::string Rewritten(const char* text, size_t len, bool rewrite, bool collapse) {
    std::string out;
    // A blank is only owed (pending) until something visible follows, so leading and trailing
    // white space vanish: "  a  b " becomes "a b".
    bool pending = false, written = false, in_textarea = false;
    auto visible = [&](const std::string& item) {
        if (pending && written) out += ' ';
        pending = false;
        out += item;
        written = true;
    };
    const char* p = text;
    // Relies on ElemItemLen giving 1 to len bytes: 0 would never end the loop, and more than len
    // would wrap the unsigned count.
    while (len > 0 && *p) {
        size_t step = ElemItemLen(p, len);
        if (!ElemIsMarker(p)) {
            // A table text starting with '&' or '@' keeps the source byte, as does a character
            // with no table text; "&#183;" becomes byte 183, and other texts replace the
            // character.
            const char* t = rewrite ? HtmlCharText(static_cast<unsigned char>(*p)) : nullptr;
            std::string chars = (t && std::strcmp(t, "&#183;") == 0) ? std::string(1, static_cast<char>(183))
                                : (t && t[0] != '&' && t[0] != '@') ? std::string(t)
                                                                     : std::string(1, *p);
            for (char c : chars) {
                if (collapse && !in_textarea && HtmlIsSpace(static_cast<unsigned char>(c)))
                    pending = true;
                else
                    visible(std::string(1, c));
            }
        } else if (step < ELEM_MARKER_HEAD || ElemCode(p) != TAG_ERROR) {
            // A marker shorter than its head has no code to look at and is copied as it stands. A
            // note enters neither branch and leaves pending alone, so blanks on both sides of it
            // still make one.
            if (step >= ELEM_MARKER_HEAD) {
                if (ElemCode(p) == TAG_TEXTAREA) in_textarea = true;
                // An end marker names the tag it closes in the first byte after its head, hence
                // the length test before that byte is read.
                if (ElemCode(p) == TAG_END && step > ELEM_MARKER_HEAD &&
                    static_cast<unsigned char>(p[ELEM_MARKER_HEAD]) == TAG_TEXTAREA)
                    in_textarea = false;
            }
            visible(std::string(p, step));
        }
        p += step;
        len -= step;
    }
    return out;
}

void CanonTree(std::string& out, const Elem* list, bool rewrite) {
    for (const Elem* node = list; node; node = node->next) {
        // The shallow copy without siblings or children makes HtmlDumpTree print just this node;
        // the recursion below adds the children. The document itself is not changed.
        Elem copy = *node;
        copy.next = nullptr;
        copy.children = nullptr;
        std::string text;
        if (node->text) {
            text = Rewritten(node->text, ElemTextLimit(node), rewrite && !ElemIsRawText(node), !ElemIsPreformatted(node));
            // Borrowed from the local string, which outlives the dump of this node; the capacity
            // counts the NUL.
            copy.text = text.data();
            copy.length = static_cast<int32_t>(text.size());
            copy.capacity = copy.length + 1;
        }
        out += HtmlDumpTree(&copy);
        if (node->children) {
            out += '(';
            CanonTree(out, node->children, rewrite);
            out += ')';
        }
        out += ' ';
    }
}

std::string Canon(const HtmlDoc* doc, bool rewrite) {
    std::string out;
    for (size_t i = 0; i < HTML_DOC_FIELD_COUNT; ++i) {
        const HtmlDocField& field = HTML_DOC_FIELDS[i];
        if (!field.written) continue;
        if (field.text == &HtmlDoc::title) {
            // The title's characters are rewritten by the writer's table as text is.
            std::string title = doc->title ? Rewritten(doc->title, std::strlen(doc->title), rewrite, false) : "";
            // A null title stays null here, so it does not compare equal to an empty one.
            HtmlDumpField(out, field.name, doc->title ? title.c_str() : nullptr);
        } else {
            HtmlDumpDocField(out, doc, field);
        }
    }
    out += "refresh ";
    out += std::to_string(doc->refresh);
    out += " flags ";
    // Other flag bits are left out of the comparison.
    out += std::to_string(doc->flags & HTMLDOC_ISINDEX);
    out += '\n';
    CanonTree(out, doc->tree, rewrite);
    return out;
}

std::string Written(HtmlDoc* doc) {
    char* text = HtmlWriteMemory(doc, false);
    std::string out = text ? text : "";
    MemFree(text);
    return out;
}

}  // namespace

HtmlRoundTrip HtmlRunRoundTrip(const std::string& page, const char* url) {
    HtmlRoundTrip r;
    HtmlDoc* doc = HtmlParseBytes(page, url);
    // Each document is written before it is dumped and freed, and the second parse sees nothing
    // but the first written text.
    r.first = Written(doc);
    r.before = Canon(doc, true);
    HtmlDocFree(doc);
    doc = HtmlParseBytes(r.first, url);
    r.second = Written(doc);
    r.after = Canon(doc, false);
    HtmlDocFree(doc);
    return r;
}

std::string HtmlFirstDifference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // Avoids unsigned wrap near the start. With a difference at byte 100 the excerpt covers bytes
    // 40 to 159, cut at the end of each text.
    size_t from = i > 60 ? i - 60 : 0;
    std::string out = "at byte ";
    out += std::to_string(i);
    out += ":\n  ";
    out += HtmlDumpText(a.data() + from, std::min(a.size(), i + 60) - from);
    out += "\n  ";
    out += HtmlDumpText(b.data() + from, std::min(b.size(), i + 60) - from);
    return out;
}

std::vector<HtmlFixture> HtmlFixturePages() {
    const char* root = std::getenv("PELICARTE_SOURCE_DIR");
    std::string dir = std::string(root ? root : ".") + "/tests/fixtures/html/";
    std::vector<HtmlFixture> pages;
    // A directory that cannot be opened gives an empty list, not an error.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') pages.push_back({e->d_name, ""});
        closedir(d);
    }
    // readdir promises no order, so sorting keeps runs comparable.
    std::sort(pages.begin(), pages.end(), [](const HtmlFixture& a, const HtmlFixture& b) { return a.name < b.name; });
    for (HtmlFixture& page : pages) {
        std::ifstream in(dir + page.name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        page.bytes = s.str();
    }
    return pages;
}
