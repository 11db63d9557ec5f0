/*
 * Lays out small pages and compares the resulting tree of VParas with a text picture of its
 * indents, spaces and alignments. Formats draws that picture from the view's root, so it has to
 * run after Layout has built the tree. Two tests put a changed copy of the style sheet into the
 * view between Open and Layout, so that the layout works from it. The last test looks at the line
 * table of a single paragraph instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/services.h"
#include "lib/lhtml/tags.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

using testsupport::ViewPage;

// At 96 pixels per inch the built-in sheet's points become: list indents
// 40 -> 53, half of that for DT 20 -> 26, BLOCKQUOTE and ADDRESS 24 -> 32,
// Header6 18 -> 24; the space before paragraphs 12 -> 16, before a list's
// first item 12 -> 16, before a later one 10 -> 13.

namespace {

// Each VPara as "CODE first/other space alignment", indented by level.
std::string Formats(const PageView* view) {
    // Walks the tree in document order without recursion: down by firstChild, along by next, back
    // up by parent. A view with no root gives an empty string.
    std::string out;
    const VPara* v = view->root;
    int depth = 0;
    while (v) {
        out += std::string(size_t(depth) * 2, ' ') + HtmlTagName(v->elem->code) + " " +
               std::to_string(v->firstIndent) + "/" + std::to_string(v->otherIndent) + " s" +
               std::to_string(v->spaceAbove) + " a" + std::to_string(v->alignment) + "\n";
        if (v->firstChild) {
            v = v->firstChild;
            ++depth;
            continue;
        }
        // At the last of a row of siblings this climbs until an ancestor has a next one. Past the
        // top level v becomes null and depth -1, which ends the outer loop before depth is used
        // again.
        while (v && !v->next) {
            v = v->parent;
            --depth;
        }
        if (v) v = v->next;
    }
    return out;
}

}  // namespace

TEST(ParagraphFormats, IndentsAndSpaceComeFromTheKindAndThePlaceInTheTree) {
    struct Case {
        const char* what;
        const char* html;
        const char* formats;
    } cases[] = {
        {"list items: the first item's paragraph has the list's first space, later ones the item space",
         "<UL><LI>one<LI>two</UL>",
         "UL 0/0 s16 a0\n  LI 53/53 s16 a0\n    P 53/53 s16 a0\n  LI 53/53 s16 a0\n    P 53/53 s13 a0\n"},
        {"DT half the list indent, DD the list indent; a DD's paragraph has no space above",
         "<DL><DT>term<DD>def</DL>",
         "DL 0/0 s16 a0\n  DT 26/26 s16 a0\n    P 26/26 s16 a0\n  DD 53/53 s16 a0\n    P 53/53 s0 a0\n"},
        {"a list directly inside a list is indented from it", "<UL><LI>a<UL><LI>b</UL></UL>",
         "UL 0/0 s16 a0\n  LI 53/53 s16 a0\n    P 53/53 s16 a0\n  UL 53/53 s16 a0\n    LI 106/106 s16 a0\n"
         "      P 106/106 s16 a0\n"},
        {"a first child without a style takes its parent's format; later ones their own from the parent's",
         "<BLOCKQUOTE><P>q1<P>q2</BLOCKQUOTE>", "BLOCKQUOTE 32/32 s16 a0\n  P 32/32 s16 a0\n  P 32/32 s16 a0\n"},
        {"a first child with a style adds its own indent to the parent's",
         "<BLOCKQUOTE><ADDRESS>a</ADDRESS></BLOCKQUOTE>", "BLOCKQUOTE 32/32 s16 a0\n  ADDRESS 64/64 s16 a0\n"
                                                          "    P 64/64 s16 a0\n"},
        {"and so does a later child", "<BLOCKQUOTE><P>x<ADDRESS>a</ADDRESS></BLOCKQUOTE>",
         "BLOCKQUOTE 32/32 s16 a0\n  P 32/32 s16 a0\n  ADDRESS 64/64 s16 a0\n    P 64/64 s16 a0\n"},
        {"the lines of preformatted text after its first have no space above", "<PRE>a\nb\nc</PRE>",
         "PRE 0/0 s16 a0\n  P 0/0 s16 a0\n  P 0/0 s0 a0\n  P 0/0 s0 a0\n"},
        {"a heading's alignment goes to its paragraph", "<H1>Head</H1><H6>six</H6>",
         "H1 0/0 s16 a1\n  P 0/0 s16 a1\nH6 24/24 s16 a0\n  P 24/24 s16 a0\n"},
        {"the first paragraph of an item in a BLOCKQUOTE takes the blockquote's space",
         "<UL><LI><BLOCKQUOTE>q</BLOCKQUOTE></UL>",
         "UL 0/0 s16 a0\n  LI 53/53 s16 a0\n    BLOCKQUOTE 85/85 s16 a0\n      P 85/85 s16 a0\n"},
    };
    testsupport::ViewHarness harness;
    for (const Case& c : cases) {
        ViewPage& page = harness.Open(c.html);
        page.Layout();
        EXPECT_EQ(Formats(page.view()), c.formats) << c.what;
        page.Close();
    }
}

TEST(ParagraphFormats, PreformattedTextStartsEveryLineAtTheOtherIndent) {
    testsupport::ViewHarness harness;
    StyleSheet* sheet = StyleCopyAndAppend("pre.stl", StyleBuiltIn(), NULL_WIN);
    // 30 points are 30 * 96 / 72 = 40 pixels, and 6 are 8. PRE is expected at 8/8, its first
    // indent left aside, while ADDRESS with the same two numbers keeps 40/8.
    sheet->para[STYLE_PARA_PRE].firstIndent = 30;  // 40 pixels, for the first line alone
    sheet->para[STYLE_PARA_PRE].otherIndent = 6;   // 8
    sheet->para[STYLE_PARA_ADDRESS].firstIndent = 30;
    sheet->para[STYLE_PARA_ADDRESS].otherIndent = 6;
    ViewPage& page = harness.Open("<PRE>a\nb</PRE><ADDRESS>flowing</ADDRESS>");
    page.view()->styleSheet = sheet;
    page.Layout();
    EXPECT_EQ(Formats(page.view()), "PRE 8/8 s16 a0\n  P 8/8 s16 a0\n  P 8/8 s0 a0\nADDRESS 40/8 s16 a0\n"
                                    "  P 40/8 s16 a0\n");
}

TEST(ParagraphFormats, AParagraphWithoutStyleTakesItsParentsAlignmentUnlessLeft) {
    testsupport::ViewHarness harness;
    StyleSheet* sheet = StyleCopyAndAppend("right.stl", StyleBuiltIn(), NULL_WIN);
    // Both unstyled paragraphs come out as a2 like the blockquote, the later one as well as the
    // first child. H3 has a style of its own, so it and the paragraph inside it are back at a0,
    // yet still indented by the blockquote's 32 pixels.
    sheet->para[STYLE_PARA_BLOCKQUOTE].alignment = STYLE_ALIGN_RIGHT;
    ViewPage& page = harness.Open("<BLOCKQUOTE><P>a<P>b<H3>c</H3></BLOCKQUOTE>");
    page.view()->styleSheet = sheet;
    page.Layout();
    EXPECT_EQ(Formats(page.view()),
              "BLOCKQUOTE 32/32 s16 a2\n  P 32/32 s16 a2\n  P 32/32 s16 a2\n  H3 32/32 s16 a0\n    P 32/32 s16 a0\n");
}

TEST(ParagraphFormats, IndentsNestedPastTheWindowStillLayOutAWordALine) {
    std::string html;
    // Twelve lists of 53 pixels each put the text at 636, more than twice the window's width of
    // 300, so not even one word fits.
    for (int i = 0; i < 12; ++i) html += "<UL><LI>";
    html += "deep down here";
    testsupport::ViewHarness harness;
    ViewPage& page = harness.Open(html, "http://test/page.html", 300, 400);
    page.Layout();
    VPara* leaf = page.ParaOf(page.FirstText());
    EXPECT_EQ(leaf->firstIndent, 12 * 53);
    // Cutting at the first separator leaves just the lines. They start at bytes 0, 5 and 10, and
    // each holds one word of four 8 pixel glyphs, so 32 wide.
    EXPECT_EQ(ViewPage::ParaDump(leaf).substr(ViewPage::ParaDump(leaf).find(" | ")),
              " | 0 y16 12+6 w32 x1 | 5 y34 12+6 w32 x1 | 10 y52 12+6 w32 x1");
    EXPECT_EQ(ViewPage::LineTableFault(leaf), "");
}
