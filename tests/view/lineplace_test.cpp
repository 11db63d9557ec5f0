#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "tests/support/expectedfile.h"
#include "tests/support/viewharness.h"
#include "view/lineplace.h"
#include "view/linkindex.h"
#include "view/services.h"
#include "view/stylestack.h"

using testsupport::ViewPage;

// Where lines stand across shows in their link areas: each word below is a
// link of its own, whose area runs from its left to its right end.  Fixed
// metrics: 8 pixels a byte in the Normal font, 16 in H1.

namespace {

class LinePlacement : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    ViewPage& Laid(const std::string& html, short width, StyleSheet* sheet = nullptr) {
        ViewPage& page = harness.Open(html, "http://test/page.html", width, 400);
        if (sheet) page.view()->styleSheet = sheet;
        page.Layout();
        return page;
    }
    // A sheet like the built-in one with one paragraph style's alignment.
    StyleSheet* Aligned(int paraStyle, int alignment) {
        StyleSheet* sheet = StyleCopyAndAppend("aligned.stl", StyleBuiltIn(), NULL_WIN);
        sheet->para[paraStyle].alignment = alignment;
        return sheet;
    }
};

// Each word a link to itself.
std::string Linked(const std::vector<std::string>& words, const std::string& between = " ") {
    std::string html;
    for (const std::string& w : words) html += (html.empty() ? "" : between) + "<A HREF=" + w + ">" + w + "</A>";
    return html;
}

// The areas as "left-right" on each line top: "16: 18-34 46-62".
std::string Areas(const PageView* view) {
    std::string out;
    int32_t top = -1;
    for (int32_t i = 0; i < view->hotspotCount; ++i) {
        const Hotspot& h = view->hotspots[i];
        if (h.top != top) out += std::string(out.empty() ? "" : " / ") + std::to_string(h.top) + ":";
        top = h.top;
        out += " " + std::to_string(h.left) + "-" + std::to_string(h.right);
    }
    return out;
}

}  // namespace

TEST_F(LinePlacement, AlignmentMovesEachLineAcross) {
    const std::string four = "<P>" + Linked({"aa", "bb", "cc", "dd", "ee"});
    struct Case {
        const char* what;
        std::string html;
        int style;
        int alignment;  // of that paragraph style; -1 as built in
        short width;
        const char* areas;
    } cases[] = {
        {"left: words a blank apart", four, STYLE_PARA_NORMAL, -1, 130, "16: 18-34 42-58 66-82 90-106 / 34: 18-34"},
        // Free 130 - 88 - 19 = 23: gaps of 7, the first two a pixel more.
        {"justified: the free width spread over the gaps, the last line left", four, STYLE_PARA_NORMAL,
         STYLE_ALIGN_JUSTIFY, 130, "16: 18-34 50-66 82-98 113-129 / 34: 18-34"},
        {"a line ended by BR is not spread", "<P>" + Linked({"aa", "bb"}) + "<BR>" + Linked({"cc", "dd"}),
         STYLE_PARA_NORMAL, STYLE_ALIGN_JUSTIFY, 130, "16: 18-34 42-58 / 34: 18-34 42-58"},
        {"nor one ended by an HR", "<P>" + Linked({"aa", "bb"}) + "<HR>" + Linked({"cc", "dd"}), STYLE_PARA_NORMAL,
         STYLE_ALIGN_JUSTIFY, 130, "16: 18-34 42-58 / 57: 18-34 42-58"},
        {"nor one ended by a CENTER start, after which lines are centred",
         "<P>" + Linked({"aa", "bb"}) + " <CENTER>" + Linked({"cc", "dd"}) + " " + Linked({"ee", "ff"}),
         STYLE_PARA_NORMAL, STYLE_ALIGN_JUSTIFY, 130, "16: 18-34 42-58 / 34: 20-36 44-60 68-84 92-108"},
        {"right: the line ends 19 short of the edge", "<P>" + Linked({"word"}), STYLE_PARA_NORMAL,
         STYLE_ALIGN_RIGHT, 544, "16: 493-525"},
        {"centre: halfway between the line's start and that end", "<H1>" + Linked({"Head"}) + "</H1>",
         STYLE_PARA_HEADER1, -1, 544, "16: 239-303"},
        {"a CENTER span centres its lines", "<CENTER>" + Linked({"mid"}) + "</CENTER>", STYLE_PARA_NORMAL, -1, 544,
         "16: 259-283"},
        // Indented 32, the spread leaves out the indent: the line still ends
        // at width - 1, as an unindented one does.
        {"an indented justified line ends where an unindented one does",
         "<BLOCKQUOTE>" + Linked({"aa", "bb", "cc"}) + " " + Linked({"ee", "ff"}) + "</BLOCKQUOTE>",
         STYLE_PARA_BLOCKQUOTE, STYLE_ALIGN_JUSTIFY, 140, "16: 50-66 87-103 123-139 / 34: 50-66 74-90"},
    };
    for (const Case& c : cases) {
        StyleSheet* sheet = c.alignment >= 0 ? Aligned(c.style, c.alignment) : nullptr;
        ViewPage& page = Laid(c.html, c.width, sheet);
        EXPECT_EQ(Areas(page.view()), c.areas) << c.what;
        page.Close();
    }
}

TEST_F(LinePlacement, AJustifiedLineOfFourWordsSpreadsTenFreePixelsFourThreeThree) {
    ViewPage& page = Laid("<P>" + Linked({"aa", "bb", "cc", "dd", "ee"}), 130,
                          Aligned(STYLE_PARA_NORMAL, STYLE_ALIGN_JUSTIFY));
    PageView* view = page.view();
    VPara* vpara = page.ParaOf(page.FirstText());
    // What the line leaves free is what its width says: 130 - 101 - 19.
    vpara->lineWidth[0] = 101;
    ViewClearHotspots(view);
    ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
    ViewPlaceLines(view, vpara, page.FirstText(), -1, 0);
    EXPECT_EQ(Areas(view), "16: 18-34 46-62 73-89 100-116 / 34: 18-34");
    int32_t x = 18, gap = -1, extra = -1;
    ViewLineStartX(view, vpara, 0, view->clientWidth, vpara->lineStart[0], &x, &gap, &extra);
    EXPECT_EQ(gap, 3);
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(x, 18);
}

TEST_F(LinePlacement, APreformattedTabAdvancesToTheNextStopOfEightBlanks) {
    struct Case {
        const char* before;
        const char* areas;
    } cases[] = {
        {"\t", "16: 82-90"},          // from other indent + 18: a full 64
        {"abc\t", "16: 82-90"},       // to the same stop
        {"12345678\t", "16: 146-154"},  // at a stop: the next one
        {"ab  c", "16: 58-66"},       // blanks are one blank wide each
    };
    for (const Case& c : cases) {
        ViewPage& page = Laid(std::string("<PRE>") + c.before + "<A HREF=x>a</A></PRE>", 544);
        EXPECT_EQ(Areas(page.view()), c.areas) << c.before;
        page.Close();
    }
}

TEST_F(LinePlacement, ALinkGivesOneAreaOnEachLineItTouches) {
    struct Case {
        const char* what;
        const char* html;
        const char* hotspots;
    } cases[] = {
        {"over three lines: three areas of one address",
         "<P><A HREF=next.html>aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii</A>",
         "18-178 16-34 http://test/next.html next.html @0\n"
         "18-178 34-52 http://test/next.html next.html @0\n"
         "18-50 52-70 http://test/next.html next.html @0\n"},
        {"nothing between its ends: none", "<P>a <A HREF=x></A> b", ""},
        {"an empty HREF is no link", "<P><A HREF=\"\">e</A>", ""},
        {"NAME and HREF on one A: a link too", "<P><A NAME=here HREF=x.html#part>both</A>",
         "18-50 16-34 http://test/x.html#part x.html#part @0\n"},
    };
    for (const Case& c : cases) {
        ViewPage& page = Laid(c.html, 200);
        EXPECT_EQ(page.HotspotDump(), c.hotspots) << c.what;
        page.Close();
    }
}

TEST_F(LinePlacement, ALinkLeftOpenRunsOnIntoTheNextParagraph) {
    ViewPage& page = harness.Open("<P>one<P>cc dd<P>ee <A HREF=shut.html>ff</A>", "http://test/page.html", 200, 400);
    // The reader closes every A in its paragraph; text made otherwise may not.
    ViewPage::SetText(page.FirstText(), "a " + testsupport::ElemMarker(TAG_A, " HREF=on.html") + "bb");
    page.Layout();
    EXPECT_EQ(page.HotspotDump(),
              "34-50 16-34 http://test/on.html on.html @2\n"
              "18-58 50-68 http://test/on.html on.html @2\n"
              "42-58 84-102 http://test/shut.html shut.html @3\n");
    // A new link replaces it: "ee" before that link is in no area.
}

TEST_F(LinePlacement, ALinkLeftOpenAtThePagesEndIsForgottenByTheNextLayout) {
    ViewPage& page = harness.Open("<P>one", "http://test/page.html", 200, 400);
    Elem* elem = page.FirstText();
    ViewPage::SetText(elem, "a " + testsupport::ElemMarker(TAG_A, " HREF=on.html") + "bb");
    page.Layout();
    EXPECT_EQ(page.HotspotDump(), "34-50 16-34 http://test/on.html on.html @2\n");
    // The text changed under the open link: its marker is gone with it.
    ViewPage::SetText(elem, "cc");
    page.Layout();
    EXPECT_EQ(page.HotspotDump(), "");
}

TEST_F(LinePlacement, AnAnchorStandsAtTheTopOfItsLine) {
    ViewPage& page = Laid("<P>first<P>aaaa bbbb cccc dddd <A NAME=deep>eeee</A> <A NAME=\"\">x</A>"
                          "<H2><A NAME=head HREF=#deep>Head</A></H2>",
                          200);
    // The second paragraph at 34, its first line 16 below: the A before
    // "eeee" went with the blanks that end that line.  A NAME that is empty
    // records nothing.
    EXPECT_EQ(page.AnchorDump(), "deep 50 @20\nhead 102 @0\n");
    EXPECT_NE(page.view()->flags & VIEW_ANCHORS_CHANGED, 0);
    EXPECT_EQ(page.HotspotDump(), "18-66 102-129 http://test/page.html#deep #deep @0\n");
    // Anchors outlive a full layout; laid out again, each is there once.
    page.Layout();
    EXPECT_EQ(page.AnchorDump(), "deep 50 @20\nhead 102 @0\n");
}

TEST_F(LinePlacement, PrintViewsMoveALineThatCrossesAPageToTheNextPagesTopMargin) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += (words.empty() ? "" : " ") + std::string("wwww");
    testsupport::ViewPrintOptions print;
    print.width = 200;
    print.pageHeight = 200;
    print.topMargin = 36;
    ViewPage& page = harness.OpenPrint("<P>" + words, print);
    EXPECT_TRUE(PageWinIsPrintView(page.view()));
    page.Layout();
    // From the margin at 36, line 8 would run from 196 to 214: it starts at
    // 200 + 36 instead, and the paragraph is 40 pixels taller.
    testsupport::ExpectedDumps("layout/lineplace.txt")
        .Check(testsupport::ExpectedKey("the paragraph"), ViewPage::ParaDump(page.ParaOf(page.FirstText())));
    EXPECT_EQ(page.view()->docHeight, 36 + 236);
    // The same page on the screen moves nothing.
    ViewPage& screen = harness.Open("<P>" + words, "http://test/page.html", 200, 200);
    screen.Layout();
    EXPECT_EQ(screen.ParaOf(screen.FirstText())->height, 196);
}

TEST_F(LinePlacement, PrintViewsMoveAParagraphOrItsSpaceAcrossAPage) {
    testsupport::ViewPrintOptions print;
    print.width = 200;
    print.pageHeight = 100;
    print.topMargin = 10;
    // Paragraphs of 34 from the margin: the third's line would run from 94
    // across 100, so it starts at 110; the sixth's space above would cross
    // 200 (196 + 16), so its line starts at 210, 14 below the paragraph.
    ViewPage& page = harness.OpenPrint("<P>a<P>b<P>c<P>d<P>e<P>f", print);
    page.Layout();
    testsupport::ExpectedDumps("layout/lineplace.txt").Check(testsupport::ExpectedKey("the page"), page.TreeDump());
}
