#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "tests/support/htmldump.h"
#include "tests/support/htmlroundtrip.h"

namespace {

const char* const PageUrl = "http://example.org/docs/page.html";

std::string Fixture(const std::string& name) {
    const char* root = std::getenv("PELICARTE_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/fixtures/html/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TreeCase {
    std::string page;
    const char* tree;
    const char* errors;
};

void ExpectTrees(const std::vector<TreeCase>& cases) {
    for (const TreeCase& c : cases) {
        HtmlDoc* doc = HtmlParseBytes(c.page, PageUrl);
        EXPECT_EQ(HtmlDumpTree(doc->tree), c.tree) << c.page;
        EXPECT_EQ(HtmlDumpErrors(doc), c.errors) << c.page;
        HtmlDocFree(doc);
    }
}

std::vector<std::string> Strings(char** list) {
    std::vector<std::string> out;
    for (char** p = list; p && *p; ++p) out.push_back(*p);
    return out;
}

const Elem* Last(const Elem* list) {
    while (list && list->next) list = list->next;
    return list;
}

}  // namespace

TEST(HtmlTreeBuilder, FixturePagesGiveTheirTrees) {
    ExpectTrees({
        {Fixture("plain.html"), "P\"Plain words only, no tags at all.\"", "lead | trail"},
        {Fixture("lists.html"),
         "P\"An item outside any list\" UL[ TYPE=disc](LI(P\"One\") LI(P\"\") LI(P\"Three\") "
         "OL(LI(P\"Nested\"))) DL(DT(P\"Term\") DD(P\"Definition\"))",
         "lead | trail"},
        {Fixture("pre.html"),
         "PRE(P\"\" P~\"first <B>bold</B>\" P~\"<B>still</B> plain\" P~\"\" P~\"  indented\" P~\"last\") "
         "P\"After the rule.\"",
         "lead | trail"},
        {Fixture("listing.html"),
         "LISTING(P\"&amp; <b>raw</b> &lt;\") P\"A\" PLAINTEXT(P\"&amp; <b>raw</b>\" P~\"</PLAINTEXT> to the end\")",
         "lead | trail 13:P"},
        {Fixture("entities.html"),
         "P\"AT{1}&T & \\xA0 < x \\xC9\\xE9 A??? {1}&bogus; \\x93quoted\\x94 caf\\xE9 \\xA0end\"", "lead | trail"},
        {Fixture("unknown.html"),
         "P\"Before <FONT SIZE=2>small</FONT> <?BLINK class=x>odd<?/BLINK> <!-- note --> after.\"", "lead | trail"},
        {Fixture("endtags.html"), "P\"<B>bold{2:B}</B> <B><I>both{3:B}</I></B> after{3:I}\" P\"stray{3:TT} end\"",
         "lead | trail"},
        {Fixture("anchor.html"),
         "H2(P\"<A NAME=top>Title</A>\") P\"<A NAME=top>Under the anchor.</A>\" P\"Outside.\"", "lead | trail"},
        {Fixture("isindex.html"),
         "P\"Search below.\" FORM?[ACTION=page.html](P\"<HR>Words:<BR><INPUT TYPE=TEXT NAME=ISINDEX><HR>\") "
         "P\"More.\" FORM?[ACTION=page.html](P\"<HR>This is a searchable index. Enter search "
         "keywords:<BR><INPUT TYPE=TEXT NAME=ISINDEX><HR>\")",
         "lead | trail"},
        {Fixture("body.html"), "P\"One{15:BODY}two {3:BODY}\" P\"After the body. {3:HTML}\"", "lead 10:BODY | trail 12"},
        {Fixture("refresh.html"), "P\"{3:HEAD}\" P\"This page moves.\"", "lead 10 | trail 13:BODY"},
    });
}

TEST(HtmlTreeBuilder, ParagraphsAndBlocks) {
    ExpectTrees({
        {"<P>one   \n two  ", "P\"one two\"", "lead | trail"},
        {"<p>a <b>b<p>c", "P\"a <B>b</B>\" P\"c\"", "lead | trail"},
        {"<b>bold<p>para</b>", "P\"<B>bold</B>\" P\"para{3:B}\"", "lead | trail"},
        {"<h1>Head</h1><p align=center>c", "H1(P\"Head\") P[ align=center]\"c\"", "lead | trail"},
        {"<center>x</center>y", "P\"<CENTER>x</CENTER>y\"", "lead | trail"},
        {"<p>x<body>y", "P\"x{15:BODY}y\"", "lead | trail"},
        {"<blockquote>q</blockquote><address></address>", "BLOCKQUOTE(P\"q\") ADDRESS(P\"\")", "lead | trail"},
        {"<form action=x><input name=a><select><option>1<option>2</select><textarea>a\n  b</textarea></form>",
         "FORM[ action=x](P\"<INPUT name=a><SELECT><OPTION>1<OPTION>2</SELECT><TEXTAREA>a\\x0A  b</TEXTAREA>\")",
         "lead | trail"},
        {"<ul><li>a<ul><li>b</ul></ul>", "UL(LI(P\"a\") UL(LI(P\"b\")))", "lead | trail"},
        {"<html><head></head></html>", "", "lead | trail"},
        {"<html><body>x</body></html>", "P\"x\"", "lead | trail"},
        {"<html><body>x", "P\"x\"", "lead | trail 13:BODY"},
        // A form control read ahead as a paragraph's first item leaves its white space as it is.
        {"<textarea>a\n b</textarea>   c\n  d", "P\"<TEXTAREA>a\\x0A b</TEXTAREA> c d\"", "lead | trail"},
        {"<textarea><b>  x\ny</b></textarea>", "P\"<TEXTAREA><B> x y</B></TEXTAREA>\"", "lead | trail"},
        // An empty anchor between blocks keeps its name in a paragraph where it stood.
        {"<A NAME=top></A><H2>Title</H2>", "P\"<A NAME=top></A>\" H2(P\"Title\")", "lead | trail"},
    });
}

TEST(HtmlTreeBuilder, AListFirstInAnItemIsWhatTheItemHolds) {
    // No empty paragraph before the list, none for the item's end tag after
    // it: the tree has the items the page has, and reads back from the page
    // written as it was (without the notes, which are never written).
    const std::vector<TreeCase> cases = {
        {"<OL><LI>a<LI><OL><LI>x<LI>y</OL></LI><LI>b</OL>",
         "OL(LI(P\"a\") LI(OL(LI(P\"x\") LI(P\"y{3:LI}\"))) LI(P\"b\"))", "lead | trail"},
        {"<OL><LI>a<LI><OL><LI>x</OL><LI>b</OL>", "OL(LI(P\"a\") LI(OL(LI(P\"x\"))) LI(P\"b\"))", "lead | trail"},
        {"<ul><li><ul><li><ol><li>x</li></ol></li></ul></li><li>b</li></ul>",
         "UL(LI(UL(LI(OL(LI(P\"x{3:LI}{3:LI}{3:LI}\"))))) LI(P\"b{3:LI}\"))", "lead | trail"},
        {"<DL><DT>t<DD><UL><LI>x</UL></DD><DT>u</DL>", "DL(DT(P\"t\") DD(UL(LI(P\"x{3:DD}\"))) DT(P\"u\"))",
         "lead | trail"},
        // What follows the list in the item stays in it.
        {"<UL><LI><UL><LI>x</UL>more<LI>b</UL>", "UL(LI(UL(LI(P\"x\")) P\"more\") LI(P\"b\"))", "lead | trail"},
        // An empty list leaves the end tag's note nowhere else to go.
        {"<UL><LI><UL></UL></LI></UL>", "UL(LI(UL P\"{3:LI}\"))", "lead | trail"},
        // A list after the item's own text ends the item, as before.
        {"<UL><LI>a<UL><LI>x</UL><LI>b</UL>", "UL(LI(P\"a\") UL(LI(P\"x\")) LI(P\"b\"))", "lead | trail"},
    };
    ExpectTrees(cases);
    for (const TreeCase& c : cases) {
        HtmlRoundTrip trip = HtmlRunRoundTrip(c.page, PageUrl);
        EXPECT_TRUE(trip.TextsEqual()) << c.page << "\n" << HtmlFirstDifference(trip.first, trip.second);
        HtmlDoc* read = HtmlParseBytes(trip.first, PageUrl);
        std::string tree = c.tree;
        for (size_t at; (at = tree.find("{3:")) != std::string::npos;) tree.erase(at, tree.find('}', at) - at + 1);
        EXPECT_EQ(HtmlDumpTree(read->tree), tree) << trip.first;
        HtmlDocFree(read);
    }
}

TEST(HtmlTreeBuilder, HeadItemsFillTheDocumentsFields) {
    HtmlDoc* doc = HtmlParseBytes(Fixture("head.html"), PageUrl);
    EXPECT_STREQ(doc->title, "The  head page");
    EXPECT_STREQ(doc->up_href, "../index.html");
    EXPECT_STREQ(doc->up_title, "Contents page");
    EXPECT_STREQ(doc->style_href, "house.stl");
    EXPECT_EQ(Strings(doc->links), (std::vector<std::string>{"REL=stylesheet HREF=\"a.css?x=1&y=2\""}));
    EXPECT_STREQ(doc->base_href, "http://example.org/docs/");
    EXPECT_EQ(Strings(doc->head_items), (std::vector<std::string>{"!-- made by hand --", "META NAME=generator"}));
    EXPECT_EQ(Strings(doc->leading_comments), (std::vector<std::string>{"DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\""}));
    EXPECT_EQ(Strings(doc->trailing_comments), (std::vector<std::string>{"-- after the end --"}));
    EXPECT_STREQ(doc->isindex_attrs, " PROMPT=\"Search the docs:\"");
    EXPECT_STREQ(doc->body_attrs, " BGCOLOR=white");
    EXPECT_EQ(doc->flags, HTMLDOC_ISINDEX | HTMLDOC_ERRORS);
    EXPECT_EQ(HtmlDumpErrors(doc), "lead 14:B | trail");
    // The head's ISINDEX stands as a form after every other top-level node.
    const Elem* form = Last(doc->tree);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(HtmlDumpTree(form),
              "FORM?[ACTION=page.html](P\"<HR>Search the docs:<BR><INPUT TYPE=TEXT NAME=ISINDEX><HR>\")");
    HtmlDocFree(doc);

    doc = HtmlParseBytes(Fixture("refresh.html"));
    EXPECT_EQ(doc->refresh, 30);
    EXPECT_STREQ(doc->title, "Moving on");
    HtmlDocFree(doc);
}

TEST(HtmlTreeBuilder, ScriptAndStyleInTheHeadStayThereWithTheirText) {
    HtmlDoc* doc = HtmlParseBytes(
        "<HTML><HEAD><TITLE>t</TITLE><script src=a.js></script><STYLE>@media only screen { p > b { } }</STYLE>"
        "<script>var x = \"<p>\";</script></HEAD><BODY>body text</BODY></HTML>");
    EXPECT_EQ(Strings(doc->head_items),
              (std::vector<std::string>{"script src=a.js", "/script", "STYLE", ">@media only screen { p > b { } }",
                                        "/STYLE", "script", ">var x = \"<p>\";", "/script"}));
    EXPECT_STREQ(doc->title, "t");
    EXPECT_EQ(HtmlDumpTree(doc->tree), "P\"body text\"");
    EXPECT_EQ(doc->flags & HTMLDOC_ERRORS, 0);
    HtmlDocFree(doc);
}

TEST(HtmlTreeBuilder, HeadItemsOutOfPlace) {
    ExpectTrees({
        {"<HEAD>text", "P\"text\"", "lead 10 | trail 13:BODY"},
        {"<HEAD><P>x</HEAD>", "P\"x{3:HEAD}\"", "lead 10 | trail 13:BODY"},
        {"<P>a <LINK HREF=x REL=next> b<TITLE>late</TITLE>", "P\"a b\"", "lead | trail"},
        {"<TITLE>a<B>b</B>", "", "lead 14:B | trail 13:TITLE"},
    });
    // An UP link without HREF has no up fields to go to: it is kept as a LINK.
    HtmlDoc* doc = HtmlParseBytes("<HEAD><LINK REL=UP TITLE=t><LINK REL=STYLE></HEAD>");
    EXPECT_EQ(doc->up_href, nullptr);
    EXPECT_EQ(Strings(doc->links), (std::vector<std::string>{"REL=UP TITLE=t", "REL=STYLE"}));
    HtmlDocFree(doc);
}

TEST(HtmlTreeBuilder, IsindexFormTakesItsActionFromTheUrl) {
    struct Case {
        const char* url;
        const char* tree;
    } cases[] = {
        {"http://h/a/search.html", "FORM?[ACTION=search.html](P\"<HR>Find<BR><INPUT TYPE=TEXT NAME=ISINDEX><HR>\")"},
        {"plainname", "FORM?[ACTION=plainname](P\"<HR>Find<BR><INPUT TYPE=TEXT NAME=ISINDEX><HR>\")"},
        {nullptr, "FORM?(P\"<HR>Find<BR><INPUT TYPE=TEXT NAME=ISINDEX><HR>\")"},
    };
    for (const Case& c : cases) {
        HtmlDoc* doc = HtmlParseBytes("<ISINDEX PROMPT=Find>", c.url);
        EXPECT_EQ(HtmlDumpTree(doc->tree), c.tree);
        ASSERT_NE(doc->tree, nullptr);
        EXPECT_EQ(doc->tree->children->length, 4 + 39);
        HtmlDocFree(doc);
    }
}

TEST(HtmlTreeBuilder, LongParagraphsSplitBetweenWordsPastTheSoftLimit) {
    // Past 64035 bytes a paragraph ends at the next blank between two words.
    std::string words;
    while (words.size() < 70000) words += "abcd ";
    HtmlDoc* doc = HtmlParseBytes("<P>" + words);
    ASSERT_NE(doc->tree, nullptr);
    ASSERT_NE(doc->tree->next, nullptr);
    EXPECT_EQ(doc->tree->length, 64039);
    EXPECT_EQ(doc->tree->next->next, nullptr);
    // Nothing is lost but the blank the split stands at.
    EXPECT_EQ(doc->tree->length + doc->tree->next->length, 69999 - 1);
    EXPECT_EQ(std::string(doc->tree->text + doc->tree->length - 5), " abcd");
    EXPECT_EQ(std::string(doc->tree->next->text, 5), "abcd ");
    EXPECT_EQ(doc->flags & HTMLDOC_ERRORS, 0);
    HtmlDocFree(doc);
}

TEST(HtmlTreeBuilder, AParagraphOfLinksSplitsBetweenThemAndKeepsEveryOneWhole) {
    // Twenty thousand links make several paragraphs: every link keeps its
    // text whole, no text stands outside its link, and saved and read again
    // the page has the same links.
    constexpr int LINKS = 20000;
    std::string page = "<P>";
    for (int i = 0; i < LINKS; ++i) page += "<A HREF=\"l" + std::to_string(i) + ".html\">l" + std::to_string(i) + "</A> ";
    HtmlDoc* doc = HtmlParseBytes(page);
    std::string links;
    int paragraphs = 0;
    for (const Elem* p = doc->tree; p; p = p->next, ++paragraphs) {
        EXPECT_LT(static_cast<size_t>(p->length), HTML_PARAGRAPH_MAX);
        links += HtmlDumpText(p->text, static_cast<size_t>(p->length)) + " ";
    }
    EXPECT_GT(paragraphs, 4);
    std::string expected;
    for (int i = 0; i < LINKS; ++i)
        expected += "<A HREF=\"l" + std::to_string(i) + ".html\">l" + std::to_string(i) + "</A> ";
    EXPECT_TRUE(links == expected) << HtmlFirstDifference(links, expected);
    EXPECT_EQ(doc->flags & HTMLDOC_ERRORS, 0);
    HtmlDocFree(doc);
    HtmlRoundTrip trip = HtmlRunRoundTrip(page);
    EXPECT_TRUE(trip.TextsEqual()) << HtmlFirstDifference(trip.first, trip.second);
    EXPECT_TRUE(trip.DocsEqual()) << HtmlFirstDifference(trip.before, trip.after);
}

TEST(HtmlTreeBuilder, ASelectKeepsAllItsOptionsPastTheParagraphLimit) {
    constexpr int OPTIONS = 65536;
    std::string options;
    for (int i = 0; i < OPTIONS; ++i) options += "<OPTION>o" + std::to_string(i);
    for (const std::string& before : {std::string("Pick "), std::string(HTML_PARAGRAPH_SOFT - 10, 'w') + " "}) {
        HtmlDoc* doc = HtmlParseBytes("<FORM><P>" + before + "<SELECT NAME=s>" + options + "</SELECT> done</FORM>");
        ASSERT_NE(doc->tree, nullptr);
        const Elem* p = doc->tree->children;
        ASSERT_NE(p, nullptr);
        // One paragraph holds the list from its start marker to its end marker.
        std::string text(p->text, static_cast<size_t>(p->length));
        EXPECT_EQ(text.rfind(before, 0), 0u);
        // Markers hold NUL bytes: the patterns are taken with their lengths.
        auto bytes = [](const char* s, size_t n) { return std::string(s, n); };
        size_t select = text.find(bytes("\x7F\x00\x07\x8A NAME=s", 11));
        ASSERT_NE(select, std::string::npos);
        size_t count = 0;
        const std::string option = bytes("\x7F\x00\x00\x8B" "o", 5);
        for (size_t at = select; (at = text.find(option, at)) != std::string::npos; at += option.size()) ++count;
        EXPECT_EQ(count, static_cast<size_t>(OPTIONS));
        EXPECT_NE(text.find(bytes("o65535\x7F\x00\x01\xFD\x8A done", 16)), std::string::npos);
        EXPECT_LE(text.size(), HTML_SELECT_PARAGRAPH_MAX);
        EXPECT_TRUE(ElemIsBalanced(p->text, static_cast<size_t>(p->length)));
        EXPECT_EQ(doc->flags & HTMLDOC_ERRORS, 0);
        HtmlDocFree(doc);
    }
}

TEST(HtmlTreeBuilder, ParagraphFullOfMarkersEndsWithErrorSeventeen) {
    // Every bold start stays open, so each paragraph keeps room to close them
    // all; the item that does not fit starts the next paragraph after the
    // note, and an element it opened stays open before the note.
    std::string page = "<P>";
    for (int i = 0; i < 16000; ++i) page += "<B>x";
    HtmlDoc* doc = HtmlParseBytes(page);
    std::vector<std::string> starts;
    for (const Elem* p = doc->tree; p; p = p->next) {
        EXPECT_LT(static_cast<size_t>(p->length), HTML_PARAGRAPH_MAX);
        EXPECT_TRUE(ElemIsBalanced(p->text, static_cast<size_t>(p->length)));
        starts.push_back(HtmlDumpText(p->text, 12).substr(0, 8));
    }
    EXPECT_EQ(starts, (std::vector<std::string>{"<B>x<B>x", "{17}x<B>", "<B>{17}x"}));
    HtmlDocFree(doc);
}

TEST(HtmlTreeBuilder, TheSizeSplitKeepsElementsWhole) {
    kittest::BoxRecorder boxes;
    const std::string fill(HTML_PARAGRAPH_SOFT + 1, 'x');
    struct Case {
        std::string page;
        const char* second;  // the paragraph after the split
    } cases[] = {
        // The split falls at the blank before a start tag the tokenizer has
        // read ahead: the element stays open for the next paragraph.
        {"<P>" + fill + " <B>bold</B> after", "<B>bold</B> after"},
        // An end tag at the split closes its element in the paragraph it is in.
        {"<P><B>" + fill.substr(4) + "</B> rest", "rest"},
        // A word goes on past the soft limit; a link that starts there too
        // is left for the next paragraph whole.
        {"<P>" + fill + "word <A HREF=\"l.html\">link</A> after", "<A HREF=\"l.html\">link</A> after"},
        {"<P>" + fill.substr(10) + " <A HREF=\"l.html\">long link text</A> after", "after"},
    };
    for (const Case& c : cases) {
        HtmlDoc* doc = HtmlParseBytes(c.page);
        ASSERT_NE(doc->tree, nullptr);
        ASSERT_NE(doc->tree->next, nullptr);
        EXPECT_TRUE(ElemIsBalanced(doc->tree->text, static_cast<size_t>(doc->tree->length)));
        EXPECT_EQ(HtmlDumpTree(doc->tree->next), std::string("P\"") + c.second + "\"");
        HtmlDocFree(doc);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(HtmlTreeBuilder, AnAnchorClosedBetweenBlocksStaysWhereItsEndTagStands) {
    // Its end tag closes it there: no mismatch, and the text after the end tag
    // stays outside it, links as well as names.
    ExpectTrees({
        {"<A NAME=x><PRE></A>\nfirst\nsecond</PRE>", "PRE(P\"<A NAME=x></A>\" P~\"first\" P~\"second\")",
         "lead | trail"},
        {"<A NAME=x></A>", "P\"<A NAME=x></A>\"", "lead | trail"},
        {"<A NAME=x><P>one<P>two</A><P>three", "P\"<A NAME=x>one</A>\" P\"<A NAME=x>two</A>\" P\"three\"", "lead | trail"},
        {"<UL><LI><A NAME=s1></A></UL>", "UL(LI(P\"<A NAME=s1></A>\"))", "lead | trail"},
        {"<UL><LI><A NAME=s1></A> Text</UL>", "UL(LI(P\"<A NAME=s1></A> Text\"))", "lead | trail"},
        {"<UL><LI><A HREF=x></A> y</UL>", "UL(LI(P\"<A HREF=x></A> y\"))", "lead | trail"},
        {"<DL><DT><A NAME=t></A>Term<DD>text</DL>", "DL(DT(P\"<A NAME=t></A>Term\") DD(P\"text\"))", "lead | trail"},
        {"<A NAME=x><TITLE>t</TITLE></A> after", "P\"<A NAME=x></A> after\"", "lead | trail"},
        {"<H1>T</H1><A NAME=x>\n</A>\n<P>next", "H1(P\"T\") P\"<A NAME=x></A>\" P\"next\"", "lead | trail"},
        // One that paragraphs opened again is closed by its end tag with no note either.
        {"<A HREF=x><H1>T</H1></A><P>after", "H1(P\"<A HREF=x>T</A>\") P\"after\"", "lead | trail"},
    });
}

TEST(HtmlTreeBuilder, BlocksNestAHundredDeepAndThenTakeText) {
    std::string page;
    for (int i = 0; i < 120; ++i) page += "<BLOCKQUOTE>";
    page += "deep";
    HtmlDoc* doc = HtmlParseBytes(page);
    const Elem* node = doc->tree;
    for (int depth = 1; depth < 100; ++depth) {
        ASSERT_NE(node->children, nullptr) << depth;
        EXPECT_EQ(node->text, nullptr) << depth;
        node = node->children;
    }
    // The hundredth holds text of its own; the deeper ones follow it as siblings.
    EXPECT_EQ(node->code, TAG_BLOCKQUOTE);
    EXPECT_STREQ(node->text, "");
    EXPECT_STREQ(Last(node)->text, "deep");
    HtmlDocFree(doc);
}

TEST(HtmlTreeBuilder, NoBoxesForOrdinaryMisnesting) {
    kittest::BoxRecorder boxes;
    const char* pages[] = {"<b><i>x</b></i>", "<ul><li><b>a<li>b</b></ul>", "<pre><i>a\nb</pre>c</i>",
                           "<a href=x><p>a<ul><li>b</a></ul>"};
    for (const char* page : pages) HtmlDocFree(HtmlParseBytes(page));
    EXPECT_TRUE(boxes.boxes().empty());
}
