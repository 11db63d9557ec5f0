/*
 * Tests how the markers inside an element's text drive the drawing state of a page view. The view
 * keeps a stack of fonts, a stack of emphasis entries and a count of open CENTER elements; start
 * markers push, end markers pop, and the window's font and colour follow. A test typically builds
 * a text of markers and characters, walks it by byte offset, and compares the stacks and the
 * window with expected values. A walk has to go on where the last one ended or start from unwound
 * stacks, since applying a marker twice pushes twice. The size ladder, form controls and paragraph
 * styles are tested beside this.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/dwin.h"
#include "kit/font.h"
#include "tests/support/viewharness.h"
#include "view/inlinetag.h"
#include "view/services.h"
#include "view/stylestack.h"

using testsupport::ElemEndMarker;
using testsupport::ElemMarker;
using testsupport::ViewPage;

namespace {

// The harness belongs to the fixture object, and GoogleTest builds a new one for each test, so
// pages and recorded error boxes do not carry over from one test to the next.
class InlineTags : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    // A page whose first paragraph holds the bytes, with the Normal font
    // pushed as layout begins.
    ViewPage& Page(const std::string& text) {
        // The page is opened with a placeholder, and SetText then swaps in the bytes, so the
        // markers reach the view exactly as built. The pushed font makes the font depth 1 and
        // leaves the emphasis depth at 0, which is the state the tests later unwind to with 1 and
        // 0.
        ViewPage& page = harness.Open("<P>x");
        elem = page.FirstText();
        ViewPage::SetText(elem, text);
        ViewPushFont(page.view(), page.view()->styleSheet->para[STYLE_PARA_NORMAL].font);
        return page;
    }
    // Applies the tags of the text from the start up to the offset.
    static void ApplyTo(ViewPage& page, const Elem* elem, int32_t offset) { Walk(page, elem, 0, offset); }
    // And from one offset to another.
    static void Walk(ViewPage& page, const Elem* elem, size_t from, size_t to) {
        ViewApplyTagsTo(page.view(), elem->text + from, elem->text + to);
    }
    // Reads the harness application's own recorder. Tests that compare the messages of single
    // steps create a BoxRecorder of their own.
    std::vector<std::string> Errors() { return harness.app().boxes().texts(KIT_BOX_ERROR); }

    // Points into the page that Page() opened last, so it must not be used after that page is
    // closed.
    Elem* elem = nullptr;
};

// The size is read from the window and not from the stacks, so a check with it covers what text
// would be drawn with.
int32_t WindowSize(const ViewPage& page) { return ViewWindowFontSize(page.drawing()); }
// Needs at least one open emphasis entry; with a depth of 0 the index would be -1. Callers check
// the depth first or have just pushed.
uint32_t TopBits(const PageView* view) { return view->emphBits[view->emphDepth - 1]; }

// Each colour check also makes sure that the pen has the colour of the text, so that lines drawn
// with the pen match it.
COLOR TextColor(WINDOW win) {
    DRAW_CTOOLS tools;
    xvt_dwin_get_draw_ctools(win, &tools);
    EXPECT_EQ(tools.pen.color, tools.fore_color) << "text and pen differ";
    return tools.fore_color;
}

}  // namespace

// SIZE with a sign counts from the current size 3, without one it is absolute, and the result is
// held between 1 and 7. So +2 gives 5, which is 18 points, and +9 stops at 7, which is 24. A
// missing or unreadable SIZE ends at 1, or 9 points, and numbers with too many digits go to the
// nearer end instead of wrapping round.
TEST_F(InlineTags, FontSizesMoveAlongTheLadder) {
    // From 12-point Normal text, HTML size 3.
    struct Case {
        const char* attrs;
        int32_t points;
        int32_t index;
    } cases[] = {
        {" SIZE=+2", 18, 5},  {" SIZE=7", 24, 7},  {" SIZE=+9", 24, 7}, {"", 9, 1},
        {" SIZE=-1", 10, 2},  {" SIZE=3", 12, 3},  {" SIZE=0", 9, 1},   {" SIZE=+99999999999", 24, 7},
        {" SIZE=-99999999999", 9, 1}, {" SIZE=big", 9, 1},
    };
    for (const Case& c : cases) {
        std::string start = ElemMarker(TAG_FONT, c.attrs);
        ViewPage& page = Page(start + "x" + ElemEndMarker(TAG_FONT));
        PageView* view = page.view();
        Walk(page, elem, 0, start.size());
        EXPECT_EQ(WindowSize(page), c.points) << c.attrs;
        ASSERT_EQ(view->emphDepth, 1) << c.attrs;
        EXPECT_EQ(view->emphSizeIndex[0], c.index) << c.attrs;
        // Goes on from the end of the start marker. Starting at 0 again would push the FONT entry
        // a second time, and the single end marker could not bring the depth back to 0.
        Walk(page, elem, start.size(), size_t(elem->length));
        EXPECT_EQ(view->emphDepth, 0) << c.attrs;
        EXPECT_EQ(WindowSize(page), 12) << c.attrs;
        page.Close();
    }
    EXPECT_TRUE(Errors().empty());
}

// This ladder is counted from 0 to 11 and is not the HTML size from 1 to 7. A size between two
// steps counts as one of them: 13 points is step 5, and two steps up give 18; 19 is step 7, and
// one step down gives 14. Moves past an end stop at 6 or 36. A move of 0 leaves the size as it is,
// so 13 stays 13.
TEST_F(InlineTags, TheLadderTakesTheNearerStepAndStopsAtItsEnds) {
    ViewPage& page = harness.Open("<P>x");
    WINDOW win = page.drawing();
    struct Case {
        long points;
        int index;
        int32_t steps;
        int32_t stepped;
    } cases[] = {
        {28, 10, 4, 36}, {11, 4, 1, 12}, {13, 5, 2, 18}, {12, 5, -9, 6}, {5, 0, -1, 6},
        {6, 0, 0, 6},    {40, 11, 1, 36}, {13, 5, 0, 13}, {36, 11, 3, 36}, {19, 7, -1, 14},
    };
    for (const Case& c : cases) {
        xvt_dwin_set_font_size(win, c.points);
        EXPECT_EQ(ViewSizeLadderIndex(win), c.index) << c.points;
        EXPECT_EQ(ViewSizeStep(win, c.steps), c.stepped) << c.points << " by " << c.steps;
    }
}

TEST_F(InlineTags, NestedStylesAddTheirBitsAndPopsGiveThemBack) {
    ViewPage& page = Page(ElemMarker(TAG_B) + ElemMarker(TAG_I) + ElemMarker(TAG_U) + "x" + ElemEndMarker(TAG_U) +
                          ElemEndMarker(TAG_I) + ElemEndMarker(TAG_B));
    PageView* view = page.view();
    // Lengths in bytes of a start marker without attributes and of an end marker. The three start
    // markers end at 12 and the x at 13, so the end markers finish at 18, 23 and 28.
    const int32_t marker = 4, end = 5;
    struct Step {
        int32_t offset;
        // Bits add up while the styles nest: bold 0x1, then italic makes 0x3, then underline
        // 0x40003. Each end marker must bring back the exact set that was there before its start
        // marker.
        uint32_t bits;  // of the top entry and the window's style; 0 with the stack empty
    } steps[] = {
        {marker, 0x1}, {2 * marker, 0x3}, {3 * marker, 0x40003}, {3 * marker + 1 + end, 0x3},
        {3 * marker + 1 + 2 * end, 0x1}, {3 * marker + 1 + 3 * end, 0},
    };
    int32_t at = 0;
    for (const Step& s : steps) {
        ViewApplyTagsTo(view, elem->text + at, elem->text + s.offset);
        at = s.offset;
        EXPECT_EQ(ViewWindowFontStyle(page.drawing()), s.bits) << s.offset;
        if (s.bits) {
            // With the stack empty there is no top entry to read, so the last step checks the
            // window alone.
            EXPECT_EQ(TopBits(view), s.bits) << s.offset;
        }
    }
    EXPECT_EQ(view->emphDepth, 0);
}

TEST_F(InlineTags, APopGivesBackTheColourBelow) {
    // STRONG is red, a link to an unknown page blue.
    std::vector<std::string> parts = {ElemMarker(TAG_A, " HREF=elsewhere.html"), "a", ElemMarker(TAG_STRONG), "b",
                                      ElemEndMarker(TAG_STRONG), "c", ElemEndMarker(TAG_A)};
    std::string text;
    for (const std::string& part : parts) text += part;
    ViewPage& page = Page(text);
    WINDOW win = page.drawing();
    EXPECT_EQ(TextColor(win), page.doc()->textColor);
    // The steps count parts, not bytes, because the link marker's length depends on its
    // attributes. After 3 parts the walk is inside STRONG; after 5 it is back in the link, which
    // must be blue again and not the page's text colour.
    struct Step {
        size_t parts;  // applied so far
        COLOR color;
    } steps[] = {
        {1, ColorParse("blue", false)}, {3, ColorParse("red", false)}, {5, ColorParse("blue", false)},
        {7, page.doc()->textColor},
    };
    size_t at = 0, applied = 0;
    for (const Step& step : steps) {
        size_t to = at;
        for (; applied < step.parts; ++applied) to += parts[applied].size();
        Walk(page, elem, at, to);
        at = to;
        EXPECT_EQ(TextColor(win), step.color) << step.parts;
    }
}

// A superscript takes 12-point text down to 9. The subscript inside must work from the 12 kept in
// the outer entry and so arrive at 9 again, not at something smaller. The offsets stop after the
// SUP marker, the SUB marker, the end of SUB and the end of SUP.
TEST_F(InlineTags, ASubscriptInsideASuperscriptDoesNotShrinkAgain) {
    ViewPage& page = Page(ElemMarker(TAG_SUP) + "a" + ElemMarker(TAG_SUB) + "b" + ElemEndMarker(TAG_SUB) + "c" +
                          ElemEndMarker(TAG_SUP) + "d");
    PageView* view = page.view();
    struct Step {
        int32_t offset;
        int32_t points;
    } steps[] = {{4, 9}, {9, 9}, {15, 9}, {21, 12}};
    for (const Step& s : steps) {
        ApplyTo(page, elem, s.offset);
        EXPECT_EQ(WindowSize(page), s.points) << s.offset;
        // ApplyTo starts at the beginning of the text each time, so the stacks go back to the
        // page's starting depths before the next step. Unwinding must also restore the window's
        // size, whichever tags were open.
        ViewUnwindStacks(view, 1, 0, false);
        EXPECT_EQ(WindowSize(page), 12) << s.offset;
    }
    ApplyTo(page, elem, 9);
    EXPECT_EQ(view->emphBaseSize[1], 12);  // the size before the SUP, kept by the SUB
    EXPECT_EQ(TopBits(view), STYLE_EMPH_SUBSCRIPT | STYLE_EMPH_SUPERSCRIPT);
}

TEST_F(InlineTags, NestingFaultsAreReportedUnlessQuietAndChangeNothing) {
    struct Case {
        std::string text;
        int quiet;
        std::vector<std::string> errors;
    } cases[] = {
        {"x" + ElemEndMarker(TAG_B) + "y", 0, {"Internal Error: Emphasis nesting messed up"}},
        {"x" + ElemEndMarker(TAG_B) + "y", 1, {}},
        {"x" + ElemEndMarker(TAG_FONT), 0, {"Internal Error: Emphasis nesting messed up"}},
        // The code outside the table takes bold's slot, quiet or not.
        {ElemMarker(120) + "x", 0, {"Internal Error: Unknown style tag"}},
        {ElemMarker(120) + "x", 1, {"Internal Error: Unknown style tag"}},
    };
    for (const Case& c : cases) {
        ViewPage& page = Page(c.text);
        std::string before = page.StateDump();
        kittest::BoxRecorder boxes;
        // NestingQuiet is shared by the whole program. It is put back to 0 right after the walk,
        // so that the next case and later tests get their reports.
        NestingQuiet = c.quiet;
        ApplyTo(page, elem, elem->length);
        NestingQuiet = 0;
        EXPECT_EQ(boxes.texts(KIT_BOX_ERROR), c.errors) << c.quiet;
        // The unknown code still pushes an entry, with bold's bits, so the state differs from
        // before. For the stray end tags nothing may have changed at all.
        if (ElemCode(elem->text) == 120) {
            EXPECT_EQ(TopBits(page.view()), STYLE_EMPH_BOLD);
        } else {
            EXPECT_EQ(page.StateDump(), before);
        }
        page.Close();
    }
}

// Opened without Page(), so no font has been pushed. Of the two pops only the first, made with
// NestingQuiet off, may report, and the depth must stay at 0 rather than go below it.
TEST_F(InlineTags, AFontPoppedFromAnEmptyStackIsReported) {
    ViewPage& page = harness.Open("<P>x");
    kittest::BoxRecorder boxes;
    ViewPopFont(page.view());
    NestingQuiet = 1;
    ViewPopFont(page.view());
    NestingQuiet = 0;
    EXPECT_EQ(boxes.texts(KIT_BOX_ERROR), std::vector<std::string>{"Internal Error: Font nesting messed up"});
    EXPECT_EQ(page.view()->fontDepth, 0);
}

TEST_F(InlineTags, UnwindingRepairsTheDepthsAndReportsIt) {
    // TT brings a font of its own.
    ViewPage& page = Page(ElemMarker(TAG_B) + ElemMarker(TAG_TT) + "x");
    PageView* view = page.view();
    std::string normal = page.StateDump();
    // B pushes an emphasis entry, and TT pushes one and a font as well, so both depths are 2. The
    // first round of the loop applies the text again on top of this and unwinds from 3 fonts and 4
    // entries; later rounds unwind from 2 and 2.
    ApplyTo(page, elem, elem->length);
    ASSERT_EQ(view->fontDepth, 2);
    ASSERT_EQ(view->emphDepth, 2);
    struct Case {
        int quiet;
        bool report;
        std::vector<std::string> errors;
    } cases[] = {
        {0, true, {"Internal Error: Pelicarte font nesting is off"}},
        {1, true, {}},
        {0, false, {}},
    };
    for (const Case& c : cases) {
        ApplyTo(page, elem, elem->length);
        kittest::BoxRecorder boxes;
        NestingQuiet = c.quiet;
        // The answer is 1 here and also further down, where the depths are already right, so it
        // must not be read as a sign that something was repaired.
        EXPECT_EQ(ViewUnwindStacks(view, 1, 0, c.report), 1);
        NestingQuiet = 0;
        EXPECT_EQ(boxes.texts(KIT_BOX_ERROR), c.errors);
        EXPECT_EQ(view->emphDepth, 0);
        EXPECT_EQ(page.StateDump(), normal);
    }
    // Depths below the remembered ones are raised to them, and the window
    // takes the entries back; equal ones are no fault.
    ViewPopFont(view);
    xvt_dwin_set_font_size(page.drawing(), 30);  // as another font left it
    kittest::BoxRecorder boxes;
    // Popping has lowered the depth but left the entry's contents in place, so raising the depth
    // again brings back the Normal font and with it the window's size. The second call finds the
    // depths right, which is why one message is expected and not two.
    EXPECT_EQ(ViewUnwindStacks(view, 1, 0, true), 1);
    EXPECT_EQ(ViewUnwindStacks(view, 1, 0, true), 1);
    EXPECT_EQ(boxes.texts(KIT_BOX_ERROR), std::vector<std::string>{"Internal Error: Pelicarte font nesting is off"});
    EXPECT_EQ(view->fontStack[0].font, view->styleSheet->para[STYLE_PARA_NORMAL].font);
    EXPECT_EQ(page.StateDump(), normal);
    // A stray end tag that pops the paragraph's own emphasis: the repair
    // gives its colour back.
    ViewPushEmphasis(view, 0, "green", 0, 1);
    std::string green = page.StateDump();
    ViewPopEmphasis(view);
    ViewUnwindStacks(view, 1, 1, false);
    EXPECT_EQ(page.StateDump(), green);
}

TEST_F(InlineTags, AnAnchorTakesTheStyleOfWhatItNames) {
    // Makes the other page known to the program, so that links to it count as cached. The page
    // elsewhere.html is never created, and links to it take the plain Anchor style.
    DocCreate("http://test/other.html", nullptr, nullptr, nullptr);
    struct Case {
        const char* attrs;
        uint32_t bits;  // 0: no style change
        const char* color;
    } cases[] = {
        {" HREF=other.html", STYLE_EMPH_DASHED | STYLE_EMPH_ITALIC, "0 128 128"},  // CachedAnchor
        {" HREF=\"http://test/other.html#part\"", STYLE_EMPH_DASHED | STYLE_EMPH_ITALIC, "0 128 128"},
        {" HREF=elsewhere.html", STYLE_EMPH_UNDERLINE | STYLE_EMPH_ITALIC, "blue"},  // Anchor
        {" NAME=here", STYLE_EMPH_ITALIC, "magenta"},                             // AnchorPoint
        {" HREF=elsewhere.html NAME=here", STYLE_EMPH_UNDERLINE | STYLE_EMPH_ITALIC, "blue"},
        {" TITLE=neither", 0, nullptr},
        {" NAME=\"\"", 0, nullptr},
    };
    for (const Case& c : cases) {
        ViewPage& page = Page(ElemMarker(TAG_A, c.attrs) + "x" + ElemEndMarker(TAG_A));
        PageView* view = page.view();
        std::string before = page.StateDump();
        COLOR text = TextColor(page.drawing());
        int32_t start = 4 + int32_t(std::string(c.attrs).size());
        ApplyTo(page, elem, start);
        ASSERT_EQ(view->emphDepth, 1) << c.attrs;
        EXPECT_EQ(TopBits(view), c.bits) << c.attrs;
        EXPECT_EQ(ViewWindowFontStyle(page.drawing()), c.bits) << c.attrs;
        EXPECT_EQ(TextColor(page.drawing()), c.color ? ColorParse(c.color, false) : text) << c.attrs;
        ViewApplyTagsTo(view, elem->text + start, elem->text + elem->length);
        EXPECT_EQ(page.StateDump(), before) << c.attrs;
        page.Close();
    }
}

TEST_F(InlineTags, AnAnchorOfNeitherKindBalancesTheFontOfTheAnchorStyle) {
    StyleSheet* sheet = StyleDefault;
    TypeStyle& anchor = sheet->type[STYLE_TYPE_ANCHOR];
    // The default sheet gives links no font, so one is set here before the page is opened.
    // Emphasis and colour are passed back in unchanged.
    StyleSetTypeEntry(&anchor, StyleMakeFont("courier", 0, 14), anchor.emphasis, anchor.color);
    std::string neither = ElemMarker(TAG_A, " TITLE=t"), link = ElemMarker(TAG_A, " HREF=h");
    ViewPage& page = Page(neither + "x" + ElemEndMarker(TAG_A) + link + "y" + ElemEndMarker(TAG_A));
    PageView* view = page.view();
    std::string before = page.StateDump();
    Walk(page, elem, 0, neither.size());
    ASSERT_EQ(view->fontDepth, 2);
    EXPECT_TRUE(view->fontStack[1].owned);  // a copy of the window's font, which the end destroys
    EXPECT_EQ(WindowSize(page), 12);
    // The x takes 1 byte and the end marker 5, so the link's marker starts 6 bytes after the first
    // one ends. The walk to its end pops the copied font and pushes the link's own, which leaves
    // the depth at 2.
    size_t linkStart = neither.size() + 6;
    Walk(page, elem, neither.size(), linkStart + link.size());
    EXPECT_EQ(view->fontDepth, 2);
    EXPECT_EQ(WindowSize(page), 14);  // a link takes the anchor style's font
    Walk(page, elem, linkStart + link.size(), size_t(elem->length));
    EXPECT_EQ(page.StateDump(), before);
}

// Each marker is 4 bytes, so offset 8 lies behind both. Centering is counted, not switched: one
// end marker leaves the outer CENTER open, with a count of 1.
TEST_F(InlineTags, CenterCountsItsOpenElements) {
    ViewPage& page = Page(ElemMarker(TAG_CENTER) + ElemMarker(TAG_CENTER) + "x" + ElemEndMarker(TAG_CENTER));
    Walk(page, elem, 0, 8);
    EXPECT_EQ(page.view()->centerDepth, 2);
    Walk(page, elem, 8, size_t(elem->length));
    EXPECT_EQ(page.view()->centerDepth, 1);
}

TEST_F(InlineTags, AFormControlIsSteppedOverWhole) {
    std::string text = "a" + ElemMarker(TAG_SELECT, " NAME=s") + ElemMarker(TAG_OPTION) + "one" +
                       ElemEndMarker(TAG_SELECT) + "b";
    ViewPage& page = Page(text);
    const char* select = elem->text + 1;
    // One call passes the SELECT marker, its OPTION, the text "one" and the end marker, and
    // returns the address of the b. The control's inner text is thus never taken for page text.
    EXPECT_EQ(ViewApplyTag(page.view(), select), elem->text + text.size() - 1);
    EXPECT_EQ(ViewApplyTag(page.view(), elem->text), elem->text + 1);  // a character
    // A marker cut by the text's end is read no further.
    EXPECT_EQ(ViewApplyTag(page.view(), select, 6), select + 6);
    EXPECT_EQ(ViewApplyTag(page.view(), select, 2), select + 2);
}

TEST_F(InlineTags, ALeafTakesTheStyleOfItsNearestStyledParagraph) {
    StyleSheet* sheet = StyleDefault;
    ParaStyle& quote = sheet->para[STYLE_PARA_BLOCKQUOTE];
    // The quote gets a font, size and colour that differ from Normal text, so that each of the
    // checks below can tell which paragraph's style was taken.
    StyleSetParaEntry(&quote, StyleMakeFont("helvetica", 0, 14), quote.firstIndent, quote.otherIndent,
                      quote.spaceBefore, quote.alignment, "red");
    ViewPage& page = harness.Open("<BLOCKQUOTE><UL><LI>item</UL></BLOCKQUOTE><P>plain");
    page.MirrorParas();
    PageView* view = page.view();
    auto withText = [&](const char* text) -> Elem* {
        // Compares by the element's length, so the text need not end in a zero byte. No match
        // gives null, which the loop below checks before it uses the element.
        for (Elem* e : page.Elems())
            if (e->text && std::string(e->text, size_t(e->length)) == text) return e;
        return nullptr;
    };
    // The list item has no paragraph style of its own and takes the one of the BLOCKQUOTE around
    // it: two fonts, one emphasis entry and 14 points. The plain paragraph has only the Normal
    // font at 12 points and no entry.
    struct Case {
        Elem* elem;
        int32_t fonts;
        int32_t emphasis;
        int32_t points;
    } cases[] = {{page.doc()->root, 2, 1, 14}, {withText("item"), 2, 1, 14}, {withText("plain"), 1, 0, 12}};
    ASSERT_EQ(page.doc()->root->code, TAG_BLOCKQUOTE);
    for (const Case& c : cases) {
        ASSERT_NE(c.elem, nullptr);
        ViewPushStyleAt(view, page.ParaOf(c.elem));
        EXPECT_EQ(view->fontDepth, c.fonts) << int(c.elem->code);
        EXPECT_EQ(view->emphDepth, c.emphasis) << int(c.elem->code);
        EXPECT_EQ(WindowSize(page), c.points) << int(c.elem->code);
        if (c.emphasis) {
            EXPECT_EQ(TextColor(page.drawing()), ColorParse("red", false));
        }
        // Here the stacks are emptied to 0 and 0, because this page was opened without a font
        // pushed and ViewPushStyleAt puts down the first one too.
        ViewUnwindStacks(view, 0, 0, false);
    }
    // Index 6 is Header6, the last heading style in the sheet, so a seventh heading level is drawn
    // like the sixth.
    EXPECT_EQ(ViewKindStyle(TAG_H7), 6);
    EXPECT_EQ(ViewKindStyle(TAG_LISTING), STYLE_PARA_LISTING);
    EXPECT_EQ(ViewKindStyle(TAG_P), STYLE_PARA_NORMAL);
}
