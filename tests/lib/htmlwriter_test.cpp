#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "kit/test_driver.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/writer.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "tests/support/htmldump.h"
#include "tests/support/htmlroundtrip.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"

namespace {

int StringSink(void* context, int c) {
    static_cast<std::string*>(context)->push_back(static_cast<char>(c));
    return c;
}

// The page parsed and written with "\n" line ends.
std::string Rewrite(const std::string& page, bool force_head = false, const char* url = nullptr) {
    HtmlDoc* doc = HtmlParseBytes(page, url);
    std::string out;
    EXPECT_TRUE(HtmlWrite(doc, force_head, true, StringSink, &out));
    HtmlDocFree(doc);
    return out;
}

// The body part of a written page: between "<BODY>" and "</BODY>".
std::string Body(const std::string& written) {
    size_t start = written.find("<BODY>");
    size_t end = written.rfind("</BODY>");
    if (start == std::string::npos || end == std::string::npos) return written;
    return written.substr(start + 6, end - start - 6);
}

// Each save of a page: the page parsed and written, that parsed and written again, and so on.
std::vector<std::string> Saves(const std::string& page, int count) {
    std::vector<std::string> saves;
    std::string text = page;
    for (int i = 0; i < count; ++i) saves.push_back(text = Rewrite(text));
    return saves;
}

bool ParsesWithoutErrors(const std::string& page) {
    HtmlDoc* doc = HtmlParseBytes(page);
    bool clean = !(doc->flags & HTMLDOC_ERRORS);
    HtmlDocFree(doc);
    return clean;
}

// The texts of every node the page parses to, in document order, one a line.
std::string AllTexts(const std::string& page) {
    HtmlDoc* doc = HtmlParseBytes(page);
    std::string out;
    for (const Elem* node = doc->tree; node;) {
        if (node->text) out += HtmlDumpText(node->text, ElemTextLimit(node)) + "\n";
        if (node->children) {
            node = node->children;
            continue;
        }
        while (node && !node->next) node = node->parent;
        if (node) node = node->next;
    }
    HtmlDocFree(doc);
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in a folder, in the order it lists them.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

}  // namespace

TEST(HtmlWriter, EveryFixturePageIsAFixedPointAfterOneSave) {
    std::vector<HtmlFixture> pages = HtmlFixturePages();
    ASSERT_GE(pages.size(), 10u);
    for (const HtmlFixture& page : pages) {
        HtmlRoundTrip r = HtmlRunRoundTrip(page.bytes, "http://example.org/docs/page.html");
        EXPECT_TRUE(r.TextsEqual()) << page.name << " " << HtmlFirstDifference(r.first, r.second);
        EXPECT_TRUE(r.DocsEqual()) << page.name << " " << HtmlFirstDifference(r.before, r.after);
    }
}

TEST(HtmlWriter, PagesWithoutErrorsSaveToTheSameTextFromTheFirstSave) {
    struct Case {
        const char* page;
        const char* body;  // what the first save writes between <BODY> and </BODY>
    } cases[] = {
        // Named anchors at the head of list items, as tables of contents have them.
        {"<UL><LI><A NAME=\"s1\"></A></UL>", "<UL><LI><A NAME=\"s1\"></A>\n</UL>"},
        {"<UL><LI><A NAME=\"s1\"></A> Text</UL>", "<UL><LI><A NAME=\"s1\"></A> Text\n</UL>"},
        {"<UL><LI><A NAME=a></A><A HREF=\"#b\">One</A><LI><A NAME=b></A>Two</UL>",
         "<UL><LI><A NAME=a></A><A HREF=\"#b\">One</A>\n<LI><A NAME=b></A>Two\n</UL>"},
        // An empty link keeps the text after it outside it.
        {"<UL><LI><A HREF=\"x\"></A> y</UL>", "<UL><LI><A HREF=\"x\"></A> y\n</UL>"},
        {"<DL><DT><A NAME=t></A>Term<DD>Text</DL>", "<DL><DT><A NAME=t></A>Term\n<DD>Text\n</DL>"},
        {"<H2><A NAME=h></A>Heading</H2>", "<H2><A NAME=h></A>Heading\n</H2>"},
        {"<A NAME=top></A><H1>Title</H1>", "<P><A NAME=top></A>\n<H1>Title\n</H1>"},
        {"<PRE><A NAME=p></A>line\n</PRE>", "<PRE><A NAME=p></A>line\n</PRE>"},
        // A form control first in a paragraph does not make it preformatted.
        {"<TEXTAREA><B>  x</B></TEXTAREA>", "<P><TEXTAREA><B> x</B></TEXTAREA>\n"},
        {"<TEXTAREA><A>\nx</A></TEXTAREA>", "<P><TEXTAREA><A> x</A></TEXTAREA>\n"},
        {"<TEXTAREA>a\n b</TEXTAREA>   c\n  d", "<P><TEXTAREA>a\n b</TEXTAREA> c d\n"},
        // An attribute's line end inside a listing is the listing's line end.
        {"<A\r><LISTING>n</LISTING>", "<LISTING><A\n>n</A>\n</LISTING>"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ParsesWithoutErrors(c.page)) << c.page;
        std::vector<std::string> saves = Saves(c.page, 2);
        EXPECT_EQ(Body(saves[0]), c.body) << c.page;
        EXPECT_EQ(saves[1], saves[0]) << c.page;
    }
}

TEST(HtmlWriter, AWordIsMeasuredAsItIsWrittenWhereverTheLineBreaks) {
    // A TITLE left open in the body is closed at its paragraph's end: its end
    // marker closes the B that is open and writes "</B>", and the B's own end
    // marker writes nothing.  The last word must break the line at the same
    // column in both saves, wherever it lands.
    for (int pad = 50; pad <= 80; ++pad) {
        std::string page = "<UL><LI>x</UL><P>" + std::string(static_cast<size_t>(pad), 'a') + " <B>bold word<TITLE>";
        ASSERT_TRUE(ParsesWithoutErrors(page)) << pad;
        std::vector<std::string> saves = Saves(page, 2);
        EXPECT_EQ(saves[1], saves[0]) << pad;
    }
}

TEST(HtmlWriter, ListingTextNeverEndsTheListingEarly) {
    struct Case {
        const char* page;
        const char* kept;  // text that must read back inside the listing
    } cases[] = {
        // An anchor whose attribute text holds the listing's end tag.
        {"<A</listing><LISTING><dl\r<LI", "/listing"},
        {"<A</listing><LISTING><DL><DT>\n\nL", "/listing"},
        {"<A</listing><UL><LISTING><LI></listing><", "/listing"},
        {"<A </ LISTING x><LISTING>code</LISTING>", "LISTING x"},
        // White space after a '<' of an attribute text, which the reader drops there.
        {"<A<\n><LISTING>e</LISTING>", "e"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> saves = Saves(c.page, 3);
        EXPECT_EQ(saves[2], saves[1]) << c.page;
        // Nothing inside the listing reads as its end but the end tag the writer wrote for it.
        std::string first = Body(saves[0]);
        size_t start = first.find("<LISTING>");
        ASSERT_NE(start, std::string::npos) << first;
        std::string texts = AllTexts(saves[0]);
        EXPECT_NE(texts.find(c.kept), std::string::npos) << texts;
        size_t end = first.find("\n</LISTING>", start);
        ASSERT_NE(end, std::string::npos) << first;
        std::string inside = first.substr(start, end - start);
        for (char& ch : inside) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(inside.find("</listing"), std::string::npos) << first;
    }
    // Text made so (by the editor) holds the end tag as text, or a '<' that
    // ends a line (whose line end the reader would drop): each reads back
    // with a no-break space after its '<'.
    HtmlDoc* doc = HtmlParseBytes("<LISTING>one\ntwo</LISTING>");
    Elem* one = doc->tree->children;
    Elem* two = one->next;
    auto set = [](Elem* node, const char* text) {
        MemFree(node->text);
        node->text = StrDup(text);
        node->length = static_cast<int32_t>(std::strlen(text));
        node->capacity = node->length + 1;
    };
    set(one, "a </LISTING> b <");
    set(two, "/listing");
    std::string out;
    ASSERT_TRUE(HtmlWrite(doc, false, true, StringSink, &out));
    EXPECT_EQ(Body(out), "<LISTING>a <\xA0/LISTING> b <\xA0\n/listing\n</LISTING>");
    std::vector<std::string> saves = Saves(out, 2);
    EXPECT_EQ(saves[0], out);
    EXPECT_EQ(saves[1], saves[0]);
    HtmlDocFree(doc);
}

TEST(HtmlWriter, RawValuesHoldingTheirOwnEndReadBackWhole) {
    // Text inside TEXTAREA and TITLE is written with its references.
    std::vector<std::string> saves = Saves("<P><TEXTAREA>a &lt;/TEXTAREA&gt; b</TEXTAREA>", 2);
    EXPECT_EQ(saves[1], saves[0]);
    HtmlDoc* doc = HtmlParseBytes(saves[0]);
    ASSERT_NE(doc->tree, nullptr);
    EXPECT_EQ(std::string(doc->tree->text, ElemTextLimit(doc->tree)),
              std::string("\x7F\x00\x00\x89", 4) + "a </TEXTAREA> b" + std::string("\x7F\x00\x01\xFD\x89", 5));
    HtmlDocFree(doc);
    std::vector<std::string> titled = Saves("<TITLE>a &lt;/TITLE&gt; b</TITLE><P>x", 2);
    EXPECT_EQ(titled[1], titled[0]);
    doc = HtmlParseBytes(titled[0]);
    EXPECT_STREQ(doc->title, "a </TITLE> b");
    HtmlDocFree(doc);

    // The reader ends a tag or a comment at its first '>'; one that the
    // program put into a comment or an attribute value is written as its
    // reference, so nothing after it falls out of the tag.
    doc = HtmlParseBytes("<!-- c --><P><A HREF=x>link</A>");
    MemFree(doc->leading_comments[0]);
    doc->leading_comments[0] = StrDup("-- a > b -->");
    Elem* para = doc->tree;
    std::string text = "\x7F";
    std::string attrs = " HREF=\"a>b\"";
    text += static_cast<char>(0);
    text += static_cast<char>(attrs.size());
    text += static_cast<char>(TAG_A);
    text += attrs + "link\x7F";
    text += std::string("\x00\x01\xFD", 3);
    text += static_cast<char>(TAG_A);
    MemFree(para->text);
    para->text = StrNDup(text.data(), static_cast<ptrdiff_t>(text.size()));
    para->length = static_cast<int32_t>(text.size());
    para->capacity = para->length + 1;
    std::string out;
    ASSERT_TRUE(HtmlWrite(doc, false, true, StringSink, &out));
    HtmlDocFree(doc);
    EXPECT_EQ(out, "<!-- a &gt; b --&gt;>\n<HTML><BODY><P><A HREF=\"a&gt;b\">link</A>\n</BODY></HTML>\n");
    doc = HtmlParseBytes(out);
    ASSERT_NE(doc->leading_comments, nullptr);
    EXPECT_STREQ(doc->leading_comments[0], "-- a &gt; b --&gt;");
    EXPECT_EQ(HtmlDumpTree(doc->tree), "P\"<A HREF=\"a&gt;b\">link</A>\"");
    HtmlDocFree(doc);
}

TEST(HtmlWriter, PagesWithoutHeadFieldsHaveNoHead) {
    EXPECT_EQ(Rewrite("<P>text"), "<HTML><BODY><P>text\n</BODY></HTML>\n");
    // Comments and unknown tags alone make no head, and go unwritten.
    EXPECT_EQ(Rewrite("<HEAD><META NAME=x><!-- c --></HEAD><P>text"), "<HTML><BODY><P>text\n</BODY></HTML>\n");
    EXPECT_EQ(Rewrite("<REFRESH SECONDS=30><P>text"),
              "<HTML><BODY><REFRESH SECONDS=30><P>text\n</BODY></HTML>\n");
    EXPECT_EQ(Rewrite("<P>text", true, "http://h/a.html"),
              "<HTML><HEAD>\n<BASE HREF=http://h/a.html>\n</HEAD><BODY><P>text\n</BODY></HTML>\n");
}

TEST(HtmlWriter, HeadItemsComeInTheirOrderWithRawValues) {
    const char* page =
        "<!DOCTYPE HTML><HEAD><ISINDEX PROMPT=\"Find it\"><BASE HREF=\"b.html?a=1&b=2\">"
        "<LINK REL=stylesheet HREF=\"s.css?a&b\"><LINK REL=UP HREF=up.html TITLE=\"Up a level\">"
        "<META NAME=m><LINK REL=STYLE HREF=\"my style.stl\"><TITLE>A &amp; B</TITLE></HEAD><BODY BGCOLOR=white>x";
    EXPECT_EQ(Rewrite(page),
              "<!DOCTYPE HTML>\n<HTML><HEAD>\n<TITLE>A &amp; B</TITLE>\n"
              "<LINK HREF=\"my style.stl\" REL=STYLE>\n<LINK HREF=up.html REL=UP TITLE=\"Up a level\">\n"
              "<LINK REL=stylesheet HREF=\"s.css?a&b\">\n<META NAME=m>\n<BASE HREF=b.html?a=1&b=2>\n"
              "<ISINDEX PROMPT=\"Find it\">\n</HEAD><BODY BGCOLOR=white><P>x\n</BODY></HTML>\n");
}

TEST(HtmlWriter, ScriptAndStyleTextIsWrittenByteForByte) {
    const std::string script = "\n  if (a < b && c > d) { s = \"&amp; </p> \" + 'x'; }   \n\t// " + std::string(90, '-') + "\n";
    const std::string style = "@media only screen { p > b { margin: 0 } }";
    const std::string page = "<HTML><HEAD><TITLE>t</TITLE><style type=\"text/css\">" + style +
                             "</style><script src=a.js></script></HEAD><BODY><P>one <script>" + script +
                             "</SCRIPT> two</P><script>" + std::string(HTML_TAG_TEXT_MAX + 50, 'q') + "</script>";
    std::vector<std::string> saves = Saves(page, 2);
    EXPECT_EQ(saves[0], saves[1]);
    for (const std::string& part : {"<style type=\"text/css\">" + style + "</style>\n", std::string("<script src=a.js></script>\n"),
                                    "<script>" + script + "</SCRIPT>",
                                    "<script>" + std::string(HTML_TAG_TEXT_MAX + 50, 'q') + "</script>"})
        EXPECT_NE(saves[0].find(part), std::string::npos) << part.substr(0, 60);
    // Outside them the page is written as it always was.
    EXPECT_NE(saves[0].find("<P>one "), std::string::npos);
    EXPECT_NE(saves[0].find(" two"), std::string::npos);
}

TEST(HtmlWriter, ScriptTextLongerThanAParagraphOrLeftOpenReadsBackWhole) {
    // Three paragraphs' worth of script, a script the page never ends, one
    // in the head without its end: each saves to text that reads back as
    // the same script, and then stays as it is.
    const std::string long_script(3 * HTML_PARAGRAPH_MAX + 11, 'L');
    const char* cases[] = {"<P>a<script>#</script>b", "<P>a<script>never ended", "<HEAD><TITLE>t</TITLE><style>h1 { }<B>x"};
    for (const char* c : cases) {
        std::string page = c;
        size_t hash = page.find('#');
        if (hash != std::string::npos) page.replace(hash, 1, long_script);
        std::vector<std::string> saves = Saves(page, 3);
        EXPECT_TRUE(saves[0] == saves[1]) << c;
        EXPECT_TRUE(saves[1] == saves[2]) << c;
        std::string raw = hash != std::string::npos ? "<script>" + long_script + "</script>" : "";
        if (!raw.empty()) {
            EXPECT_NE(saves[0].find(raw), std::string::npos);
        }
    }
    EXPECT_NE(Saves("<P>a<script>never ended", 1)[0].find("<script>never ended</script>"), std::string::npos);
    EXPECT_NE(Saves("<HEAD><TITLE>t</TITLE><style>h1 { }<B>x", 1)[0].find("<style>h1 { }<B>x</style>"), std::string::npos);
}

TEST(HtmlWriter, ValuesAreQuotedSoThatTheyReadBackTheSame) {
    struct Case {
        const char* title;
        const char* written;
    } cases[] = {
        {"plain", "TITLE=plain>"},
        {"two words", "TITLE=\"two words\">"},
        {"", "TITLE=\"\">"},
        {"say\"hi\"", "TITLE=say\"hi\">"},
        {"\"quoted\" and blank", "TITLE=\"&#34;quoted&#34; and blank\">"},
    };
    for (const Case& c : cases) {
        HtmlDoc* doc = static_cast<HtmlDoc*>(myalloc(sizeof(HtmlDoc)));
        doc->up_href = StrDup("u.html");
        doc->up_title = StrDup(c.title);
        std::string out;
        ASSERT_TRUE(HtmlWrite(doc, false, true, StringSink, &out));
        EXPECT_NE(out.find(std::string("REL=UP ") + c.written), std::string::npos) << out;
        HtmlDoc* again = HtmlParseBytes(out);
        if (std::strchr(c.title, ' ') == nullptr || std::strchr(c.title, '"') == nullptr) {
            EXPECT_STREQ(again->up_title, c.title);
        }
        HtmlDocFree(again);
        HtmlDocFree(doc);
    }
}

TEST(HtmlWriter, CharactersBecomeReferencesWhereTheyNeedOne) {
    EXPECT_EQ(Body(Rewrite("<P>a &amp; &lt;b&gt; \"q\" &#160; &eacute; \x95 \x93x\x94 \x99 \x85 \x96")),
              "<P>a &amp; &lt;b&gt; \"q\" &#160; &eacute; &#183; \"x\" TM ... -\n");
    char buf[16];
    EXPECT_STREQ(HtmlCharToEntity(0xA0, buf), "&#160;");
    EXPECT_STREQ(HtmlCharToEntity(0xE9, buf), "&eacute;");
    EXPECT_STREQ(HtmlCharToEntity(0x95, buf), "&#183;");
    EXPECT_STREQ(HtmlCharToEntity('x', buf), "x");
    char text[] = "caf\xE9 \xA0";
    HtmlHostToLatin1(text);
    EXPECT_STREQ(text, "caf\xE9 \xA0");  // the two sets agree on every character the tables name
    HtmlLatin1ToHost(text);
    EXPECT_STREQ(text, "caf\xE9 \xA0");
}

TEST(HtmlWriter, LinesWrapOutsidePreformattedText) {
    std::string words;
    for (int i = 0; i < 30; ++i) words += "word ";
    // Wrapping starts once the writer has climbed out of a first block.
    std::string lead = "<UL><LI>x</UL>";
    std::string body = Body(Rewrite(lead + "<P>" + words));
    size_t longest = 0, line = 0;
    for (char c : body) {
        line = c == '\n' ? 0 : line + 1;
        longest = std::max(longest, line);
    }
    EXPECT_LE(longest, 80u);
    EXPECT_GT(std::count(body.begin(), body.end(), '\n'), 2);
    for (const char* block : {"PRE", "LISTING"}) {
        std::string out = Body(Rewrite(lead + "<" + block + ">" + words + "</" + block + ">"));
        EXPECT_NE(out.find(words.substr(0, 149)), std::string::npos) << block;
    }
    std::string area = Body(Rewrite(lead + "<P>" + words + "<TEXTAREA>" + words + "</TEXTAREA>"));
    EXPECT_NE(area.find("<TEXTAREA>" + words + "</TEXTAREA>"), std::string::npos) << area;
    // A long tag is never broken inside: its value would change.
    std::string tag = "<IMG ALT=\"" + words + "\">";
    EXPECT_NE(Body(Rewrite(lead + "<P>" + words + tag)).find(tag), std::string::npos);
}

TEST(HtmlWriter, ParagraphsWithoutTagsOfTheirOwn) {
    struct Case {
        const char* page;
        const char* body;
    } cases[] = {
        {"<UL><LI>one<LI><P ALIGN=right>two<P>three</UL>",
         "<UL><LI>one\n<LI><P ALIGN=right>two\n<P>three\n</UL>"},
        {"<PRE>a\n b</PRE>", "<PRE>a\n b\n</PRE>"},
        {"<H1>Title</H1><BLOCKQUOTE>quote</BLOCKQUOTE>", "<H1>Title\n</H1><BLOCKQUOTE>quote\n</BLOCKQUOTE>"},
        // An anchor and a blank first in a list item keep the paragraph's tag.
        {"<UL><LI><P><A HREF=x> text</A></UL>", "<UL><LI><P><A HREF=x> text</A>\n</UL>"},
        {"<LISTING>&amp; <b></LISTING>", "<LISTING>&amp; <b>\n</LISTING>"},
        // A list first in an item is what it holds; an empty paragraph
        // before a list keeps its tag, so that it reads back before it.
        {"<UL><LI><UL><LI>x</UL></LI><LI>y</UL>", "<UL><LI><UL><LI>x\n</UL><LI>y\n</UL>"},
        {"<UL><LI><P></P><UL><LI>x</UL></UL>", "<UL><LI><P>\n<UL><LI>x\n</UL></UL>"},
        {"<DL><DT><P></P><DL><DD>x</DL></DL>", "<DL><DT><P>\n<DL><DD>x\n</DL></DL>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Body(Rewrite(c.page)), c.body) << c.page;
    // PLAINTEXT runs to the end of the file: nothing after it is markup.
    EXPECT_EQ(Rewrite("<PLAINTEXT>a &amp; <b>\nline"), "<HTML><BODY><PLAINTEXT>a &amp; <b>\nline\n");
}

TEST(HtmlWriter, AnAnchorOverPlainTextClosesWithoutAReport) {
    // After PLAINTEXT no end is written, but each line's anchor is closed all the same.
    kittest::BoxRecorder boxes;
    std::vector<std::string> saves = Saves("<A NAME=x><PLAINTEXT>one\ntwo", 3);
    EXPECT_EQ(saves[0], "<HTML><BODY><PLAINTEXT><A NAME=x>one\n<A NAME=x>two\n");
    EXPECT_EQ(saves[2], saves[1]);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(HtmlWriter, IsindexFormsAreWrittenAsTheTag) {
    EXPECT_EQ(Body(Rewrite("<P>x<ISINDEX>")), "<P>x\n<ISINDEX>\n");
    EXPECT_EQ(Body(Rewrite("<ISINDEX PROMPT=Find:>")), "<ISINDEX PROMPT=\"Find:\">\n");
    // One in the head is written there only.
    std::string out = Rewrite("<HEAD><ISINDEX PROMPT=Find:></HEAD><P>x");
    EXPECT_EQ(out, "<HTML><HEAD>\n<ISINDEX PROMPT=Find:>\n</HEAD><BODY><P>x\n</BODY></HTML>\n");
}

TEST(HtmlWriter, TextSpacingReadsBackTheSameWithoutTheNotes) {
    // Notes are not written; the blanks beside them do not pile up.
    EXPECT_EQ(Body(Rewrite("<P>a &bad; </zz> b")), "<P>a &amp;bad; </zz> b\n");
    EXPECT_EQ(Body(Rewrite("<P>a </I> b</I>")), "<P>a b\n");
    // Where lines wrap, a form control after a blank starts a line; the line
    // break reads back as the blank.
    EXPECT_EQ(Body(Rewrite("<UL><LI>x</UL><P>x<INPUT NAME=a> <INPUT NAME=b>")),
              "<UL><LI>x\n</UL><P>x<INPUT NAME=a>\n<INPUT NAME=b>\n");
}

TEST(HtmlWriter, AFailingSinkStopsTheWrite) {
    int calls = 0;
    auto failing = [](void* context, int) {
        ++*static_cast<int*>(context);
        return -1;
    };
    HtmlDoc* doc = HtmlParseBytes("<P>text");
    EXPECT_FALSE(HtmlWrite(doc, false, false, failing, &calls));
    EXPECT_EQ(calls, 1);
    HtmlDocFree(doc);
}

TEST(HtmlWriter, MemoryHoldsLargePagesWhole) {
    kittest::BoxRecorder boxes;
    std::string words;
    while (words.size() < 200000) words += "many words here ";
    HtmlDoc* doc = HtmlParseBytes("<P>" + words + "<P>" + words + "<P>" + words + "<P>" + words);
    char* text = HtmlWriteMemory(doc, false);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::strlen(text), 800000u);
    EXPECT_EQ(std::string(text).substr(std::strlen(text) - 16), "</BODY></HTML>\r\n");
    MemFree(text);
    HtmlDocFree(doc);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(HtmlWriter, FileWritesReplaceTheOldFileOnlyWhenWhole) {
    testsupport::TempFolder folder;
    std::string path = folder.Write("page.html", std::string(5000, 'o'), 0640);
    HtmlDoc* doc = HtmlParseBytes("<P>new page");
    ASSERT_EQ(HtmlWriteFile(doc, path.c_str(), false), 1);
    EXPECT_EQ(ReadFile(path), "<HTML><BODY><P>new page\r\n</BODY></HTML>\r\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"page.html"});
    HtmlDocFree(doc);

    // A write that fails on the way (the file size limit here) leaves the old file.
    std::string words;
    while (words.size() < 20000) words += "words ";
    doc = HtmlParseBytes("<P>" + words);
    std::string before = ReadFile(path);
    int result = 0;
    {
        testsupport::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.ok());
        result = HtmlWriteFile(doc, path.c_str(), false);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"page.html"});

    EXPECT_EQ(HtmlWriteFile(doc, folder.Path("missing/page.html").c_str(), false), -2);
    HtmlDocFree(doc);
}
