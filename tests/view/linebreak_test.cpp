#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

using testsupport::ElemEndMarker;
using testsupport::ElemMarker;
using testsupport::ViewPage;

// With the fixed metrics the Normal font is 16 pixels: ascent 12, descent 4
// and leading 2 make lines 12+6; every byte is 8 wide.  In a window 200 wide
// flowing text at indent 0 fits in 163 pixels: 20 bytes.

namespace {

class LineBreaking : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    // The page laid out in a window of that width; the VPara of its first
    // paragraph with text.
    ViewPage& Laid(const std::string& html, short width = 200) {
        ViewPage& page = harness.Open(html, "http://test/page.html", width, 400);
        page.Layout();
        return page;
    }
    // The first leaf of the page.
    static VPara* First(ViewPage& page) {
        VPara* v = page.view()->root;
        while (v && v->firstChild) v = v->firstChild;
        return v;
    }
    // A page of one paragraph whose text is made by hand.
    ViewPage& LaidText(const std::string& text, short width = 200) {
        ViewPage& page = harness.Open("<P>x", "http://test/page.html", width, 400);
        ViewPage::SetText(page.FirstText(), text);
        page.Layout();
        return page;
    }
};

std::string Nobr() { return ElemMarker(TAG_NOBR); }
std::string NobrEnd() { return ElemEndMarker(TAG_NOBR); }

}  // namespace

TEST_F(LineBreaking, FlowingTextBreaksBetweenWordsAndAtItsMarkers) {
    struct Case {
        const char* what;
        std::string html;
        const char* lines;
    } cases[] = {
        {"words fill a line", "<P>aaaa bbbb cccc dddd eeee",
         "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w152 x4 | 20 y34 12+6 w32 x1"},
        {"a word wider than the line stands alone", "<P>" + std::string(25, 'x') + " yy",
         "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w200 x1 | 26 y34 12+6 w16 x1"},
        {"and after another word too", "<P>aa " + std::string(25, 'x') + " yy",
         "y0 h70 i0/0 s16 a0 n0 | 0 y16 12+6 w16 x1 | 3 y34 12+6 w200 x1 | 29 y52 12+6 w16 x1"},
        {"BR ends a line", "<P>one<BR>two", "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w24 x1 | 7 y34 12+6 w24 x1"},
        {"BR at the end adds an empty line", "<P>one<BR>",
         "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w24 x1 | 7 y34 12+6 w0 x0"},
        {"WBR breaks inside a word", "<P>aaaaaaaaaaaaaaa<WBR>bbbbbbbbbbb",
         "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w120 x1 | 19 y34 12+6 w88 x1"},
        {"without it the word stands alone", "<P>aaaaaaaaaaaaaaabbbbbbbbbbb", "y0 h34 i0/0 s16 a0 n0 | 0 y16 12+6 w208 x1"},
        {"a CENTER start mid-line ends the line after it", "<P>left <CENTER>mid</CENTER> after",
         "y0 h70 i0/0 s16 a0 n0 | 0 y16 12+6 w40 x1 | 9 y34 12+6 w24 x1 | 18 y52 12+6 w40 x1"},
        {"a CENTER start first on its line leaves no empty line", "<CENTER>centred</CENTER>left",
         "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w56 x1 | 16 y34 12+6 w32 x1"},
        {"an HR mid-line ends the text line and takes one of its own", "<P>text<HR>after",
         "y0 h75 i0/0 s16 a0 n0 | 0 y16 12+6 w32 x1 | 4 y34 12+11 w0 x0 | 8 y57 12+6 w40 x1"},
        {"text before an HR that does not fit goes to its own line", "<P>aaaaaaaaaaaaaaaaaa bbbb<HR>c",
         "y0 h93 i0/0 s16 a0 n0 | 0 y16 12+6 w144 x1 | 19 y34 12+6 w32 x1 | 23 y52 12+11 w0 x0 | 27 y75 12+6 w8 x1"},
        {"an HR first in the paragraph is its first line", "<P><HR SIZE=10>x",
         "y0 h68 i0/0 s16 a0 n0 | 0 y16 12+22 w0 x0 | 12 y50 12+6 w8 x1"},
        {"an empty paragraph is one line high", "<P>", "y0 h34 i0/0 s16 a0 n0 | 0 y16 12+6 w0 x0"},
        {"a larger font makes its line taller", "<P>a <FONT SIZE=+2>big</FONT> b",
         "y0 h43 i0/0 s16 a0 n0 | 0 y16 18+9 w68 x3"},
    };
    for (const Case& c : cases) {
        ViewPage& page = Laid(c.html);
        EXPECT_EQ(ViewPage::ParaDump(First(page)), c.lines) << c.what;
        EXPECT_EQ(ViewPage::LineTableFault(First(page)), "") << c.what;
        EXPECT_EQ(page.view()->fontDepth, 0) << c.what;
        EXPECT_EQ(page.view()->emphDepth, 0) << c.what;
        page.Close();
    }
}

TEST_F(LineBreaking, NobrKeepsItsWordsTogether) {
    struct Case {
        const char* what;
        std::string text;
        const char* lines;
    } cases[] = {
        {"without NOBR the last word moves alone", "aaaa bbbb cc dd ee ff gg",
         "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w144 x5 | 19 y34 12+6 w40 x2"},
        {"the NOBR run moves to the next line as one",
         "aaaa bbbb " + Nobr() + "cc dd ee ff" + NobrEnd() + " gg",
         "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w72 x2 | 14 y34 12+6 w112 x5"},
        {"blanks inside it do not break it, however wide",
         "aaaa" + Nobr() + " bb cc dd ee ff gg hh" + NobrEnd() + " ii",
         "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w200 x1 | 35 y34 12+6 w16 x1"},
        {"a NOBR never closed moves its run, which then breaks as any text",
         "aa " + Nobr() + "bb cc dd ee ff gg hh ii jj",
         "y0 h70 i0/0 s16 a0 n0 | 0 y16 12+6 w16 x1 | 7 y34 12+6 w160 x7 | 28 y52 12+6 w40 x2"},
        {"and from a line's first word, the rest of the paragraph",
         Nobr() + "bb cc dd ee ff gg hh ii jj kk", "y0 h34 i0/0 s16 a0 n0 | 0 y16 12+6 w232 x1"},
    };
    for (const Case& c : cases) {
        ViewPage& page = LaidText(c.text);
        EXPECT_EQ(ViewPage::ParaDump(First(page)), c.lines) << c.what;
        EXPECT_EQ(ViewPage::LineTableFault(First(page)), "") << c.what;
        page.Close();
    }
}

TEST_F(LineBreaking, PreformattedTextBreaksOnlyAtNewlinesAndMarkers) {
    struct Case {
        const char* what;
        std::string text;
        const char* lines;
    } cases[] = {
        {"a long line stays whole", std::string(40, 'p') + " " + std::string(10, 'q'),
         "y0 h34 i0/0 s16 a0 n0 | 0 y16 12+6 w0 x0"},
        {"newlines break it", "one\ntwo\n\nthree",
         "y0 h88 i0/0 s16 a0 n0 | 0 y16 12+6 w0 x0 | 4 y34 12+6 w0 x0 | 8 y52 12+6 w0 x0 | 9 y70 12+6 w0 x0"},
        {"BR ends a line after it", "a" + ElemMarker(TAG_BR) + "b",
         "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w0 x0 | 5 y34 12+6 w0 x0"},
        {"BR at the end adds an empty line", "a" + ElemMarker(TAG_BR),
         "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w0 x0 | 5 y34 12+6 w0 x0"},
        {"an HR takes a line of its own", "a" + ElemMarker(TAG_HR) + "b",
         "y0 h75 i0/0 s16 a0 n0 | 0 y16 12+6 w0 x0 | 1 y34 12+11 w0 x0 | 5 y57 12+6 w0 x0"},
        {"a CENTER start ends its line unless it is first",
         ElemMarker(TAG_CENTER) + "c" + ElemMarker(TAG_CENTER) + "d",
         "y0 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w0 x0 | 9 y34 12+6 w0 x0"},
    };
    for (const Case& c : cases) {
        ViewPage& page = harness.Open("<PRE>x</PRE>", "http://test/page.html", 200, 400);
        ViewPage::SetText(page.FirstText(), c.text);
        page.Layout();
        EXPECT_EQ(ViewPage::ParaDump(First(page)), c.lines) << c.what;
        EXPECT_EQ(ViewPage::LineTableFault(First(page)), "") << c.what;
        // A preformatted line's width is not kept, but the page is as wide.
        EXPECT_GE(page.view()->docWidth, 8) << c.what;
        page.Close();
    }
}

TEST_F(LineBreaking, TextsOfNothingAndLeavesWithoutTextAreOneLineHigh) {
    ViewPage& page = LaidText("   \t ");
    EXPECT_EQ(ViewPage::ParaDump(First(page)), "y0 h34 i0/0 s16 a0 n0 | 0 y16 12+6 w0 x0");
    EXPECT_EQ(ViewPage::LineTableFault(First(page)), "");
    // Leading blanks are no line's: the first line starts after them.
    ViewPage::SetText(page.FirstText(), "  ab");
    page.Layout();
    EXPECT_EQ(ViewPage::ParaDump(First(page)), "y0 h34 i0/0 s16 a0 n0 | 2 y16 12+6 w16 x1");
    // An Elem without a text has no lines, and the window font's height.
    Elem* elem = page.FirstText();
    VPara* vpara = First(page);
    MemFree(elem->text);
    elem->text = nullptr;
    elem->length = elem->capacity = 0;
    page.Layout();
    EXPECT_EQ(ViewPage::ParaDump(vpara), "y0 h34 i0/0 s16 a0 n0");
}

TEST_F(LineBreaking, ParagraphsFollowEachOtherDownThePage) {
    ViewPage& page = Laid("<H1>Head</H1><P>aaaa bbbb cccc dddd eeee<PRE>pre</PRE>");
    EXPECT_EQ(page.TreeDump(),
              "H1 y0 h52 i0/0 s16 a1 n0\n"
              "  P y0 h52 i0/0 s16 a1 n0 | 0 y16 24+12 w64 x1\n"
              "P y52 h52 i0/0 s16 a0 n0 | 0 y16 12+6 w152 x4 | 20 y34 12+6 w32 x1\n"
              "PRE y104 h34 i0/0 s16 a0 n0\n"
              "  P y104 h34 i0/0 s16 a0 n0 | 0 y16 12+6 w0 x0\n");
    EXPECT_EQ(page.view()->docHeight, 138);
    EXPECT_EQ(page.view()->docWidth, 152);
}

TEST_F(LineBreaking, ARuleWithoutAttributesShowsTheSheetsRuleImage) {
    StyleSheet* sheet = StyleCopyAndAppend("rule.stl", StyleBuiltIn(), NULL_WIN);
    sheet->ruleImageUrl = StrDup("rule.gif");
    ViewPage& page = harness.Open("<P>a<HR>b<HR SIZE=2>c", "http://test/page.html", 200, 400);
    page.view()->styleSheet = sheet;
    page.Layout();
    // The picture is asked for once and, until it arrives, the 32 pixels
    // high placeholder stands above the bare rule; the rule with a SIZE is
    // drawn as a line.
    ImageCacheEntry* entry = sheet->ruleImage;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(ViewPage::ParaDump(First(page)),
              "y0 h148 i0/0 s16 a0 n0 | 0 y16 12+6 w8 x1 | 1 y34 44+11 w0 x0 | 5 y89 12+6 w8 x1"
              " | 6 y107 12+11 w0 x0 | 17 y130 12+6 w8 x1");
    page.Layout();
    EXPECT_EQ(sheet->ruleImage, entry);
}

TEST_F(LineBreaking, HostileTextsLayOutWithinTheirBounds) {
    std::string runs;
    for (int i = 0; i < 5000; ++i) runs += ElemMarker(TAG_B) + "a" + ElemEndMarker(TAG_B);
    std::string nested;
    for (int i = 0; i < 2000; ++i) nested += ElemMarker(TAG_I);
    nested += "deep text";
    for (int i = 0; i < 2000; ++i) nested += ElemEndMarker(TAG_I);
    struct Case {
        const char* what;
        std::string text;
        const char* lines;  // the start of the dump; "" to check the bounds only
    } cases[] = {
        {"a paragraph of 65,535 bytes without a blank is one line wider than 16 bits", std::string(65535, 'x'),
         "y0 h34 i0/0 s16 a0 n0 | 0 y16 12+6 w524280 x1"},
        {"a word of thousands of runs", runs, "y0 h34 i0/0 s16 a0 n0 | 0 y16 12+6 w40000 x1"},
        {"inline tags nested thousands deep", nested, "y0 h34 i0/0 s16 a0 n0 | 0 y16 12+6 w72 x2"},
        {"a rule of four billion points", "a" + ElemMarker(TAG_HR, " SIZE=4000000000") + "b",
         "y0 h2147483647 i0/0 s16 a0 n0 | 0 y16 12+6 w8 x1 | 1 y34 12+2147483647 w0 x0 | 21 y2147483647 12+6 w8 x1"},
        {"a marker whose length runs past the text", "ab " + std::string("\x7F\x40\x00\x71", 4) + "cd", ""},
        {"a marker cut before its code", "ab \x7F\x00", ""},
        {"stray end markers and a NUL inside", "a" + ElemEndMarker(TAG_B) + " b" + std::string(1, '\0') + "c d", ""},
        {"a CENTER closed before it opens", ElemEndMarker(TAG_CENTER) + "x " + ElemMarker(TAG_CENTER), ""},
    };
    NestingQuiet = 1;
    for (const Case& c : cases) {
        ViewPage& page = LaidText(c.text);
        std::string dump = ViewPage::ParaDump(First(page));
        EXPECT_EQ(dump.substr(0, std::strlen(c.lines)), c.lines) << c.what;
        EXPECT_EQ(ViewPage::LineTableFault(First(page)), "") << c.what;
        EXPECT_EQ(page.view()->fontDepth, 0) << c.what;
        EXPECT_EQ(page.view()->emphDepth, 0) << c.what;
        page.Close();
    }
    NestingQuiet = 0;
}
