/*
 * Checks that an attribute written into a tag is what the page parser later finds there. The table
 * gives a name, a value, the text TagAppendAttr must produce, and the value read once that text is
 * parsed inside an IMG tag, so the writer and the reader are held to each other. A second test
 * does the same for three attributes in one tag.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/services.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/tags.h"
#include "tests/support/htmldump.h"

namespace {

// The first IMG start marker of the tree, or null.
const char* FindImg(const Elem* e) {
    for (; e; e = e->next) {
        // A whole marker head must fit before the end of the text, so the tag byte at i + 3 is
        // read inside it; an element without text is passed over.
        for (int32_t i = 0; e->text && i + int32_t(ELEM_MARKER_HEAD) <= e->length; ++i)
            if (e->text[i] == 0x7F && static_cast<unsigned char>(e->text[i + 3]) == TAG_IMG) return e->text + i;
        if (const char* inner = FindImg(e->children)) return inner;
    }
    return nullptr;
}

// The value the page reader finds for the attribute of an IMG tag written
// with the attribute text.
std::string ReadBack(const std::string& attrs, const char* name) {
    HtmlDoc* doc = HtmlParseBytes("<P>x<IMG" + attrs + ">y");
    std::string value = "(none)";
    if (const char* marker = FindImg(doc->tree)) {
        char buf[200];
        // The marker points into the tree, so the value is copied out before HtmlDocFree.
        if (ElemGetAttr(marker, buf, sizeof buf, name)) value = buf;
    }
    HtmlDocFree(doc);
    return value;
}

struct AttrCase {
    const char* name;
    const char* value;    // null: none
    const char* written;  // what follows "name="
    // The reader does not decode: a quote in a TITLE comes back as &#34;, one in a SRC as %22.
    const char* readBack;
};

const AttrCase CASES[] = {
    {"ALT", "x", "x", "x"},
    {"ALT", "a\"b", "a\"b", "a\"b"},
    {"ALT", "a b", "\"a b\"", "a b"},
    {"ALT", "a\tb", "\"a\tb\"", "a\tb"},
    {"ALT", "a\nb", "\"a\nb\"", "a\nb"},
    {"ALT", "", "\"\"", ""},
    {"ALT", nullptr, "\"\"", ""},
    {"SRC", "x \"y>.gif", "\"x %22y%3E.gif\"", "x %22y%3E.gif"},
    {"SRC", "a>b", "a%3Eb", "a%3Eb"},
    {"TITLE", "say \"hi\"", "\"say &#34;hi&#34;\"", "say &#34;hi&#34;"},
    {"TITLE", "\"q", "\"&#34;q\"", "&#34;q"},
    {"TITLE", "a>b", "\"a&gt;b\"", "a&gt;b"},
};

}  // namespace

TEST(TagAttributes, EachValueTakesTheFormThatReadsBack) {
    for (const AttrCase& c : CASES) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.value ? c.value : "(none)"));
        std::string out;
        TagAppendAttr(out, c.name, c.value);
        EXPECT_EQ(out, std::string(" ") + c.name + "=" + c.written);
        EXPECT_EQ(ReadBack(out, c.name), c.readBack);
    }
}

TEST(TagAttributes, CallsChainAndEachValueReadsBackBesideTheOthers) {
    std::string out;
    TagAppendAttr(TagAppendAttr(TagAppendAttr(out, "SRC", "p q.gif"), "ALT", "a\"b"), "TITLE", "t");
    // ALT's value has no blank and so stays unquoted; the quote inside it must not swallow the
    // TITLE that follows.
    EXPECT_EQ(out, " SRC=\"p q.gif\" ALT=a\"b TITLE=t");
    EXPECT_EQ(ReadBack(out, "SRC"), "p q.gif");
    EXPECT_EQ(ReadBack(out, "ALT"), "a\"b");
    EXPECT_EQ(ReadBack(out, "TITLE"), "t");
}
