/*
 * Checks where paragraphs break into lines and how high those lines are, for flowing, preformatted
 * and malformed text. The fixture opens a page, lays it out and finds its first leaf VPara, whose
 * line table is dumped and compared with an expected entry looked up by the case's description.
 * Text comes either from HTML through the reader or is set by hand on an Elem before the layout,
 * which allows markers and bytes the reader might not produce. LineTableFault checks the table's
 * consistency apart from the expected dump, and the stack depths show that styles pushed for a
 * line were popped.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "tests/support/expectedfile.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

using testsupport::ElemEndMarker;
using testsupport::ElemMarker;
using testsupport::ViewPage;

// With the fixed metrics the Normal font is 16 pixels: ascent 12, descent 4
// and leading 2 make lines 12+6; every byte is 8 wide.  In a window 200 wide
// flowing text at indent 0 fits in 163 pixels: 20 bytes.

namespace {

// The harness and the dumps live for one test, so the pages a test opens share both. A case's
// description is also its key in the expected file: rewording one means changing the entry there
// too.
class LineBreaking : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;
    // The paragraphs' line tables this file compares, kept beside the pages.
    testsupport::ExpectedDumps dumps{"layout/linebreak.txt"};
    static std::string Key(const std::string& what) { return testsupport::ExpectedKey(what); }

    // The page laid out in a window of that width; the VPara of its first
    // paragraph with text.
    ViewPage& Laid(const std::string& html, short width = 200) {
        ViewPage& page = harness.Open(html, "http://test/page.html", width, 400);
        page.Layout();
        return page;
    }
    // The first leaf of the page.
    static VPara* First(ViewPage& page) {
        // Descends through first children, since a list's text lies below its container's VPara.
        // An empty page has no root and gives null.
        VPara* v = page.view()->root;
        while (v && v->firstChild) v = v->firstChild;
        return v;
    }
    // A page of one paragraph whose text is made by hand.
    ViewPage& LaidText(const std::string& text, short width = 200) {
        // The x is there so that the reader makes an Elem with a text to replace. The replacement
        // must come before Layout, which reads the text.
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
    // For example, "aaaa bbbb cccc dddd" is 19 bytes or 152 pixels and fits in 163, while adding "
    // eeee" makes 192, so eeee starts the second line. With WBR, 15 and 11 bytes take a line each;
    // without it the 26 bytes, 208 pixels, stay one word and overrun the line.
    struct Case {
        const char* what;
        std::string html;
    } cases[] = {
        {"words fill a line", "<P>aaaa bbbb cccc dddd eeee"},
        {"a word wider than the line stands alone", "<P>" + std::string(25, 'x') + " yy"},
        {"and after another word too", "<P>aa " + std::string(25, 'x') + " yy"},
        {"BR ends a line", "<P>one<BR>two"},
        {"BR at the end adds an empty line", "<P>one<BR>"},
        {"WBR breaks inside a word", "<P>aaaaaaaaaaaaaaa<WBR>bbbbbbbbbbb"},
        {"without it the word stands alone", "<P>aaaaaaaaaaaaaaabbbbbbbbbbb"},
        {"a CENTER start mid-line ends the line after it", "<P>left <CENTER>mid</CENTER> after"},
        {"a CENTER start first on its line leaves no empty line", "<CENTER>centred</CENTER>left"},
        {"an HR mid-line ends the text line and takes one of its own", "<P>text<HR>after"},
        {"text before an HR that does not fit goes to its own line", "<P>aaaaaaaaaaaaaaaaaa bbbb<HR>c"},
        {"an HR first in the paragraph is its first line", "<P><HR SIZE=10>x"},
        {"an empty paragraph is one line high", "<P>"},
        {"a larger font makes its line taller", "<P>a <FONT SIZE=+2>big</FONT> b"},
    };
    for (const Case& c : cases) {
        ViewPage& page = Laid(c.html);
        dumps.Check(Key(c.what), ViewPage::ParaDump(First(page)));
        // An empty string means no fault was found. The description is added to the message
        // because all cases share this line.
        EXPECT_EQ(ViewPage::LineTableFault(First(page)), "") << c.what;
        EXPECT_EQ(page.view()->fontDepth, 0) << c.what;
        EXPECT_EQ(page.view()->emphDepth, 0) << c.what;
        page.Close();
    }
}

TEST_F(LineBreaking, NobrKeepsItsWordsTogether) {
    // In the first two cases "aaaa bbbb cc dd ee ff" is 21 bytes, 168 pixels against 163. Without
    // NOBR the line keeps "cc dd ee" and ff moves on; with it all of "cc dd ee ff" moves, as no
    // blank inside the run may end a line.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"without NOBR the last word moves alone", "aaaa bbbb cc dd ee ff gg"},
        {"the NOBR run moves to the next line as one",
         "aaaa bbbb " + Nobr() + "cc dd ee ff" + NobrEnd() + " gg"},
        {"blanks inside it do not break it, however wide",
         "aaaa" + Nobr() + " bb cc dd ee ff gg hh" + NobrEnd() + " ii"},
        {"a NOBR never closed moves its run, which then breaks as any text",
         "aa " + Nobr() + "bb cc dd ee ff gg hh ii jj"},
        {"and from a line's first word, the rest of the paragraph",
         Nobr() + "bb cc dd ee ff gg hh ii jj kk"},
    };
    for (const Case& c : cases) {
        ViewPage& page = LaidText(c.text);
        dumps.Check(Key(c.what), ViewPage::ParaDump(First(page)));
        EXPECT_EQ(ViewPage::LineTableFault(First(page)), "") << c.what;
        page.Close();
    }
}

TEST_F(LineBreaking, PreformattedTextBreaksOnlyAtNewlinesAndMarkers) {
    // The long line is 51 bytes, 408 pixels in a window of 200, and still may not break at its
    // blank.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"a long line stays whole", std::string(40, 'p') + " " + std::string(10, 'q')},
        {"newlines break it", "one\ntwo\n\nthree"},
        {"BR ends a line after it", "a" + ElemMarker(TAG_BR) + "b"},
        {"BR at the end adds an empty line", "a" + ElemMarker(TAG_BR)},
        {"an HR takes a line of its own", "a" + ElemMarker(TAG_HR) + "b"},
        {"a CENTER start ends its line unless it is first",
         ElemMarker(TAG_CENTER) + "c" + ElemMarker(TAG_CENTER) + "d"},
    };
    for (const Case& c : cases) {
        // LaidText opens a P, so the PRE page is made here; the text is again replaced before the
        // layout.
        ViewPage& page = harness.Open("<PRE>x</PRE>", "http://test/page.html", 200, 400);
        ViewPage::SetText(page.FirstText(), c.text);
        page.Layout();
        dumps.Check(Key(c.what), ViewPage::ParaDump(First(page)));
        EXPECT_EQ(ViewPage::LineTableFault(First(page)), "") << c.what;
        // A preformatted line's width is not kept, but the page is as wide.
        EXPECT_GE(page.view()->docWidth, 8) << c.what;
        page.Close();
    }
}

TEST_F(LineBreaking, TextsOfNothingAndLeavesWithoutTextAreOneLineHigh) {
    ViewPage& page = LaidText("   \t ");
    dumps.Check(Key("blanks only"), ViewPage::ParaDump(First(page)));
    EXPECT_EQ(ViewPage::LineTableFault(First(page)), "");
    // Leading blanks are no line's: the first line starts after them.
    ViewPage::SetText(page.FirstText(), "  ab");
    page.Layout();
    dumps.Check(Key("leading blanks"), ViewPage::ParaDump(First(page)));
    // An Elem without a text has no lines, and the window font's height.
    Elem* elem = page.FirstText();
    // Taken before the text goes and used after the next layout: the Elem stays in the tree, so
    // its VPara is reused and the pointer remains valid.
    VPara* vpara = First(page);
    // The pointer, length and capacity are reset together, or the layout would read freed bytes
    // and freeing the Elem could free them twice.
    MemFree(elem->text);
    elem->text = nullptr;
    elem->length = elem->capacity = 0;
    page.Layout();
    dumps.Check(Key("no text"), ViewPage::ParaDump(vpara));
}

TEST_F(LineBreaking, ParagraphsFollowEachOtherDownThePage) {
    ViewPage& page = Laid("<H1>Head</H1><P>aaaa bbbb cccc dddd eeee<PRE>pre</PRE>");
    dumps.Check(Key("the page"), page.TreeDump());
    EXPECT_EQ(page.view()->docHeight, 138);
    // The widest flowing line, "aaaa bbbb cccc dddd", at 19 bytes of 8 pixels; Head in H1 is 4
    // bytes of 16, or 64. Neither indent nor margin is counted.
    EXPECT_EQ(page.view()->docWidth, 152);
}

TEST_F(LineBreaking, ARuleWithoutAttributesShowsTheSheetsRuleImage) {
    // A copy, so that the rule image set here does not reach the built-in sheet that other pages
    // use.
    StyleSheet* sheet = StyleCopyAndAppend("rule.stl", StyleBuiltIn(), NULL_WIN);
    sheet->ruleImageUrl = StrDup("rule.gif");
    ViewPage& page = harness.Open("<P>a<HR>b<HR SIZE=2>c", "http://test/page.html", 200, 400);
    // Must be set between opening and Layout, since the layout takes the rule image from the
    // view's sheet.
    page.view()->styleSheet = sheet;
    page.Layout();
    // The picture is asked for once and, until it arrives, the 32 pixels
    // high placeholder stands above the bare rule; the rule with a SIZE is
    // drawn as a line.
    ImageCacheEntry* entry = sheet->ruleImage;
    ASSERT_NE(entry, nullptr);
    dumps.Check(Key("a placeholder above the bare rule"), ViewPage::ParaDump(First(page)));
    // A second layout must find the entry already on the sheet and keep it instead of making
    // another.
    page.Layout();
    EXPECT_EQ(sheet->ruleImage, entry);
}

TEST_F(LineBreaking, HostileTextsLayOutWithinTheirBounds) {
    std::string runs;
    // No blank stands between the runs, so they make a single word of 5000 bytes, 40000 pixels
    // wide, that has to be measured across 10000 markers.
    for (int i = 0; i < 5000; ++i) runs += ElemMarker(TAG_B) + "a" + ElemEndMarker(TAG_B);
    std::string nested;
    // Each start tag may push a style, so this tests depth where the runs above test number; the
    // end markers below match the starts one for one.
    for (int i = 0; i < 2000; ++i) nested += ElemMarker(TAG_I);
    nested += "deep text";
    for (int i = 0; i < 2000; ++i) nested += ElemEndMarker(TAG_I);
    // 65535 is the largest length 16 bits can hold, and at 8 pixels a byte that line is 524280
    // wide. Cases with dumped false have no expected entry and must only keep a consistent line
    // table and balanced stacks.
    struct Case {
        const char* what;
        std::string text;
        bool dumped;  // false: only the bounds are checked
    } cases[] = {
        {"a paragraph of 65,535 bytes without a blank is one line wider than 16 bits", std::string(65535, 'x'), true},
        {"a word of thousands of runs", runs, true},
        {"inline tags nested thousands deep", nested, true},
        {"a rule of four billion points", "a" + ElemMarker(TAG_HR, " SIZE=4000000000") + "b", true},
        {"a marker whose length runs past the text", "ab " + std::string("\x7F\x40\x00\x71", 4) + "cd", false},
        {"a marker cut before its code", "ab \x7F\x00", false},
        {"stray end markers and a NUL inside", "a" + ElemEndMarker(TAG_B) + " b" + std::string(1, '\0') + "c d", false},
        {"a CENTER closed before it opens", ElemEndMarker(TAG_CENTER) + "x " + ElemMarker(TAG_CENTER), false},
    };
    // A global, so it is put back to 0 after the loop for the tests that follow. EXPECT checks
    // carry on after a failure; an ASSERT in the loop would return early and leave it set.
    NestingQuiet = 1;
    for (const Case& c : cases) {
        ViewPage& page = LaidText(c.text);
        if (c.dumped) dumps.Check(Key(c.what), ViewPage::ParaDump(First(page)));
        EXPECT_EQ(ViewPage::LineTableFault(First(page)), "") << c.what;
        EXPECT_EQ(page.view()->fontDepth, 0) << c.what;
        EXPECT_EQ(page.view()->emphDepth, 0) << c.what;
        page.Close();
    }
    NestingQuiet = 0;
}
