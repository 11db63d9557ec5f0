/*
 * Checks the conversions between a point in the window, a place in the text (paragraph and byte
 * offset) and the place's drawn position. Hit goes from point to place and Geometry from place to
 * point; one test sends each caret place through both and expects it back unchanged. Later tests
 * build on the same places: ordered and collapsed selections, offsets out of range, lookup of
 * paragraphs by index, and saved selections. Positions are read from the line tables, so a page
 * has to be laid out first, and again after its text or its elements change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

using testsupport::ViewPage;

// Fixed metrics: the Normal font is 8 pixels a byte, its lines 16 + 2
// high (ascent 12, descent 4 and leading 2); lines start at x 18.

namespace {

// One of each thing a line can hold, in a window 300 wide.
const char* const kMixed =
    "<P>Hello world and more</P>"                    // P0 y0, line top 16
    "<P>one<BR>two</P>"                              // P1 y34: tops 50, 68
    "<PRE>a\tbc\td</PRE>"                            // y86, top 102
    "<P>ab cd</P>"                                   // blanks between (a run in one test)
    "<HR><CENTER>mid</CENTER>"                       // a rule line, then a centred one
    "<P>x <IMG SRC=a.gif WIDTH=20 HEIGHT=10> y</P>"  // an image
    "<FORM><INPUT NAME=q SIZE=5> after</FORM>"       // a form field marker
    "<BLOCKQUOTE><UL><LI>item one<LI>two</UL></BLOCKQUOTE>";

// Holds one harness for each test, and the pages opened through Laid live in it. The static
// helpers work on any page that has been laid out.
class Positions : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    ViewPage& Laid(const std::string& html, short width = 300, StyleSheet* sheet = nullptr) {
        ViewPage& page = harness.Open(html, "http://test/page.html", width, 400);
        // The sheet has to be in the view before Layout, since indents and alignment are taken
        // from it there. Without one the view keeps the sheet it was opened with.
        if (sheet) page.view()->styleSheet = sheet;
        page.Layout();
        return page;
    }
    // Only x and y are filled in; paragraph, offset, flags and the corrected x and y come back
    // from the call. The cases show snap mattering above a line: 1 gives the line's start, 0 the
    // nearest x.
    static TextPos Hit(ViewPage& page, int32_t x, int32_t y, int snap = 1) {
        TextPos p{};
        p.x = x;
        p.y = y;
        ViewPointToPosition(page.view(), &p, snap);
        return p;
    }
    // Asks for one end only, hence the null second position. The element is named by its index, so
    // this also goes through the lookup by index.
    static TextPos Geometry(ViewPage& page, const Elem* elem, int32_t offset) {
        TextPos p{};
        ViewGetPosition(page.view(), &p, nullptr, elem->index, offset);
        return p;
    }
    // The leaves with text, in document order.
    static std::vector<Elem*> Leaves(ViewPage& page) {
        // Empty elements are left out, as they have no bytes to point at. A rule does count,
        // because its marker is stored as text.
        std::vector<Elem*> out;
        for (Elem* e : page.Elems())
            if (!e->children && e->text && e->length) out.push_back(e);
        return out;
    }
};

// Lets the tests compare elements as plain numbers, which read better in a failure than addresses;
// -1 stands for no element.
int32_t IndexOf(const Elem* e) { return e ? e->index : -1; }

}  // namespace

TEST_F(Positions, APointBecomesTheOffsetXAndLineTopUnderIt) {
    ViewPage& page = Laid(kMixed);
    std::vector<Elem*> leaves = Leaves(page);
    Elem* hello = leaves[0];
    Elem* br = leaves[1];
    Elem* pre = leaves[2];
    Elem* blanks = leaves[3];
    // The reader folds blanks; the editor's text keeps a run.
    ViewPage::SetText(blanks, "ab   cd");
    // The line table was built from the old bytes, so the page is laid out again before any
    // paragraph or line top is read below.
    page.Layout();
    Elem* last = leaves.back();
    VPara* brPara = page.ParaOf(br);
    VPara* prePara = page.ParaOf(pre);
    VPara* blankPara = page.ParaOf(blanks);
    // A line's top is its paragraph's y plus the entry in lineY, which is relative to the
    // paragraph. For the BR paragraph that is 34 + 16 = 50.
    int32_t brTop = brPara->y + brPara->lineY[0];
    int32_t preTop = prePara->y + prePara->lineY[0];
    int32_t blankTop = blankPara->y + blankPara->lineY[0];
    VPara* lastPara = page.ParaOf(last);
    int32_t lastTop = lastPara->y + lastPara->lineY[lastPara->lineCount - 1];
    // The end of the last line, "two": its left edge plus three glyphs of 8 pixels.
    int32_t lastX = lastPara->firstIndent + 18 + 8 * 3;
    // The x values straddle the middle of what is drawn. The three blanks of "ab   cd" take the
    // room of one, 34 to 42, so 37 falls before the run (offset 2) and 39 after it (offset 5). The
    // first tab covers 26 to 82 with its middle at 54, so 50 gives offset 1 and 60 gives offset 2.
    struct Case {
        const char* what;
        int32_t x, y;
        int snap;
        const Elem* elem;
        int32_t offset, px, top;
    } cases[] = {
        {"a glyph's middle goes before it", 22, 20, 1, hello, 0, 18, 16},
        {"a pixel right of it after it", 23, 20, 1, hello, 1, 26, 16},
        {"the second glyph's middle", 30, 20, 1, hello, 1, 26, 16},
        {"right of a line ending in BR: before the BR", 250, brTop + 5, 1, br, 3, 42, brTop},
        {"above a paragraph, snap 1: its line's start", 35, brPara->y + 4, 1, br, 0, 18, brTop},
        {"above a paragraph, snap 0: the nearest x on its line", 35, brPara->y + 4, 0, br, 2, 34, brTop},
        {"in a run of blanks, left half: before the run", 37, blankTop + 2, 1, blanks, 2, 34, blankTop},
        {"in a run of blanks, right half: after the run", 39, blankTop + 2, 1, blanks, 5, 42, blankTop},
        // a at 18, the tab runs to the stop at 82, b and c, a tab to 146, d.
        {"a PRE tab's left half: before the tab", 50, preTop + 2, 1, pre, 1, 26, preTop},
        {"its right half: after it", 60, preTop + 2, 1, pre, 2, 82, preTop},
        {"after a second tab", 150, preTop + 2, 1, pre, 5, 146, preTop},
        {"below the last paragraph: the end of its last line", 20, page.view()->docHeight + 40, 1, last, 3, lastX,
         lastTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextPos p = Hit(page, c.x, c.y, c.snap);
        // An assertion and not an expectation, because the next line reads through the pointer.
        ASSERT_NE(p.vpara, nullptr);
        EXPECT_EQ(IndexOf(p.vpara->elem), IndexOf(c.elem));
        EXPECT_EQ(p.offset, c.offset);
        EXPECT_EQ(p.x, c.px);
        EXPECT_EQ(p.y, c.top);
        EXPECT_EQ(p.flags & (POS_GEOMETRY_VALID | POS_PARA_VALID), POS_GEOMETRY_VALID | POS_PARA_VALID);
    }
}

TEST_F(Positions, AClickOnARuleMeasuresTheWindowLessThirtySix) {
    ViewPage& page = Laid(kMixed);
    // The rule is recognised by its marker: 0x7F in the first byte and the tag's code in the
    // fourth.
    Elem* rule = nullptr;
    for (Elem* e : Leaves(page))
        if (e->text[0] == 0x7F && e->text[3] == TAG_HR) rule = e;
    ASSERT_NE(rule, nullptr);
    VPara* v = page.ParaOf(rule);
    int32_t top = v->y + v->lineY[0];
    // The rule runs from 18 over 300 - 36: its middle lies at 150.
    TextPos before = Hit(page, 150, top + 2);
    EXPECT_EQ(before.offset, 0);
    EXPECT_EQ(before.x, 18);
    TextPos after = Hit(page, 151, top + 2);
    // The marker is four bytes long and is passed as a whole, so the places beside the rule are 0
    // and 4. The right edge is 18 + 264 = 282.
    EXPECT_EQ(after.offset, 4);
    EXPECT_EQ(after.x, 282);
    EXPECT_EQ(after.y, top);
}

TEST_F(Positions, TheTopBandIsBeforeEverythingAndKeepsTheColumn) {
    ViewPage& page = Laid(kMixed);
    // Any value that no call here would produce by itself will do; it is checked again after the
    // three hits.
    page.view()->desiredColumn = 77;
    for (int32_t y : {-5, 0, 9}) {
        TextPos p = Hit(page, 120, y);
        EXPECT_EQ(p.vpara, nullptr);
        EXPECT_EQ(p.offset, 0);
        EXPECT_EQ(p.y, 5);
        EXPECT_EQ(p.x, 18);
        EXPECT_EQ(p.lineAscent, 5);
        EXPECT_EQ(p.lineDescent, 4);
    }
    EXPECT_EQ(page.view()->desiredColumn, 77);
    // From no paragraph the geometry is the other default, not marked valid.
    TextPos none{};
    // The flag claims a valid paragraph while the pointer is null, so the conversion has to look
    // at the pointer too.
    none.flags = POS_PARA_VALID;
    ViewPositionToGeometry(page.view(), &none);
    EXPECT_EQ(none.y, 14);
    EXPECT_EQ(none.x, 18);
    EXPECT_EQ(none.lineAscent, 10);
    EXPECT_EQ(none.fontDescent, 4);
    EXPECT_FALSE(none.flags & POS_GEOMETRY_VALID);
}

TEST_F(Positions, BreaksAreDrawnAtTheNextLinesStart) {
    ViewPage& page = Laid("<P>aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj</P><P>one<BR>two</P>");
    std::vector<Elem*> leaves = Leaves(page);
    VPara* flow = page.ParaOf(leaves[0]);
    ASSERT_GE(flow->lineCount, 2);
    // lineStart points into the element's own text, so subtracting the text's start gives the byte
    // offset at which the second line begins.
    int32_t soft = int32_t(flow->lineStart[1] - leaves[0]->text);
    TextPos atBreak = Geometry(page, leaves[0], soft);
    EXPECT_EQ(atBreak.x, 18);
    EXPECT_EQ(atBreak.y, flow->y + flow->lineY[1]);
    // Before the blank that ended the line it stays on the first.
    TextPos beforeBlank = Geometry(page, leaves[0], soft - 1);
    EXPECT_EQ(beforeBlank.y, flow->y + flow->lineY[0]);
    VPara* br = page.ParaOf(leaves[1]);
    // Offset 7 is just behind the break: three bytes for "one" and four for the BR marker.
    TextPos afterBr = Geometry(page, leaves[1], 7);
    EXPECT_EQ(afterBr.x, 18);
    EXPECT_EQ(afterBr.y, br->y + br->lineY[1]);
}

TEST_F(Positions, AnEmptyCentredParagraphStandsMidwayLessTheReserves) {
    ViewPage& page = Laid("<P>text</P><P>x</P>");
    VPara* v = page.ParaOf(Leaves(page)[1]);
    // The paragraph is emptied and realigned by hand after the layout, and no further Layout
    // follows, as that would work out both values afresh. With no lines to measure, the x has to
    // come from the alignment alone: unindented and centred it is (300 - 18 - 19) / 2 = 131, and
    // at the right 281.
    v->lineCount = 0;
    v->alignment = VPARA_ALIGN_CENTRE;
    TextPos p = Geometry(page, v->elem, 0);
    EXPECT_EQ(p.x, (300 - (v->firstIndent + 18) - 19) / 2);
    EXPECT_EQ(p.y, v->y + v->spaceAbove);
    v->alignment = VPARA_ALIGN_RIGHT;
    EXPECT_EQ(Geometry(page, v->elem, 0).x, 300 - 19);
}

// Every place the caret can stand on, made a point one pixel into its line
// and hit again, gives the same place; inside a run of flowing blanks the
// places have no point of their own.
TEST_F(Positions, EveryPlaceComesBackFromItsPoint) {
    StyleSheet* justified = StyleCopyAndAppend("justified.stl", StyleBuiltIn(), NULL_WIN);
    // Justified and centred lines do not keep to the plain grid of 8 pixels from x 18, so these
    // two sheets test the way back where positions depend on the whole line.
    justified->para[STYLE_PARA_NORMAL].alignment = STYLE_ALIGN_JUSTIFY;
    StyleSheet* centred = StyleCopyAndAppend("centred.stl", StyleBuiltIn(), NULL_WIN);
    centred->para[STYLE_PARA_NORMAL].alignment = STYLE_ALIGN_CENTRE;
    struct Fixture {
        const char* what;
        std::string html;
        StyleSheet* sheet;
    } fixtures[] = {
        {"mixed", kMixed, nullptr},
        {"justified", "<P>aa bb   cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt</P>", justified},
        {"centred", "<P>aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt<BR>end</P>", centred},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.what);
        ViewPage& page = Laid(f.html, 300, f.sheet);
        for (Elem* e : Leaves(page)) {
            VPara* v = page.ParaOf(e);
            // The walk starts at offset 0 with only the paragraph marked valid; ViewPosNextChar
            // then moves it on from place to place.
            TextPos at{};
            at.vpara = v;
            at.flags = POS_PARA_VALID;
            // Ends when the caret steps into another paragraph. The limit of 200 steps keeps a
            // caret that circles within one from hanging the test.
            for (int guard = 0; guard < 200 && at.vpara == v; ++guard) {
                int32_t offset = at.offset;
                // True only between two blanks of flowing text, which are drawn as one. In
                // preformatted text each blank has its own width and is checked like any other
                // byte.
                bool inBlankRun = !ElemIsPreformatted(e) && offset > 0 && offset < e->length &&
                                  (e->text[offset - 1] == ' ' && e->text[offset] == ' ');
                TextPos geo = Geometry(page, e, offset);
                if (!inBlankRun) {
                    SCOPED_TRACE("offset " + std::to_string(offset));
                    // One pixel below the top is surely inside the line and not on its border with
                    // the line above. Snap 0 keeps the x in use even if the point were taken to
                    // lie above the line.
                    TextPos back = Hit(page, geo.x, geo.y + 1, 0);
                    ASSERT_NE(back.vpara, nullptr);
                    EXPECT_EQ(back.vpara, v);
                    EXPECT_EQ(back.offset, offset);
                    EXPECT_EQ(back.x, geo.x);
                    EXPECT_EQ(back.y, geo.y);
                }
                ViewPosNextChar(page.view(), &at);
                // At the end of the document the caret has nowhere to go and stays put, which
                // would otherwise repeat the same check until the limit.
                if (at.vpara == v && at.offset == offset) break;
            }
        }
    }
}

TEST_F(Positions, SelectionsFromPairsComeInDocumentOrder) {
    ViewPage& page = Laid(kMixed);
    PageView* view = page.view();
    std::vector<Elem*> elems = page.Elems();
    Elem* five = nullptr;
    Elem* seven = nullptr;
    for (Elem* e : Leaves(page)) {
        // The first leaf must have at least 10 bytes because the cases use offset 10 in it; the
        // second is simply the leaf after it.
        if (!five && e->length >= 10) five = e;
        else if (five && !seven) seven = e;
    }
    ASSERT_TRUE(five && seven);
    struct Case {
        int32_t ia, oa, ib, ob;
        int32_t startIndex, startOffset, endIndex, endOffset;
    } cases[] = {
        {five->index, 10, five->index, 3, five->index, 3, five->index, 10},
        {seven->index, 0, five->index, 4, five->index, 4, seven->index, 0},
    };
    // Each pair is given back to front, once within a paragraph (10 before 3) and once across two,
    // and has to come out with the earlier place as the start.
    for (const Case& c : cases) {
        Selection s{};
        ViewGetSelection(view, &s, c.ia, c.oa, c.ib, c.ob);
        EXPECT_FALSE(s.start.flags & POS_COLLAPSED);
        EXPECT_EQ(s.start.vpara->elem->index, c.startIndex);
        EXPECT_EQ(s.start.offset, c.startOffset);
        EXPECT_EQ(s.end.vpara->elem->index, c.endIndex);
        EXPECT_EQ(s.end.offset, c.endOffset);
    }
    // Equal pairs collapse the view's own selection onto the insertion point.
    ViewGetSelection(view, &view->selection, five->index, 2, five->index, 2);
    EXPECT_TRUE(view->selection.start.flags & POS_COLLAPSED);
    EXPECT_EQ(view->caret.vpara, page.ParaOf(five));
    EXPECT_EQ(view->caret.offset, 2);
    EXPECT_EQ(view->caret.x, 34);
    EXPECT_TRUE(view->tools->caret.flags & CARET_ENABLED);
}

TEST_F(Positions, AnOffsetPastTheTextIsReportedOnceAndClamped) {
    ViewPage& page = Laid(kMixed);
    Elem* e = Leaves(page)[0];
    // Collects the message boxes raised from here on, so it has to exist before the first call
    // that might report.
    kittest::BoxRecorder boxes;
    // The offset equal to the length is still a proper place, behind the last byte, and raises
    // nothing; one more is the first bad one.
    TextPos atEnd = Geometry(page, e, e->length);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(atEnd.offset, e->length);
    TextPos past = Geometry(page, e, e->length + 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("Bad offset in ViewGetPosition"), std::string::npos);
    EXPECT_EQ(past.offset, e->length);
    EXPECT_EQ(past.x, atEnd.x);
    // No such paragraph: offset 0 is silent, another is clamped to it.
    boxes.clear();
    // Starts from a valid position, so the null paragraph and the zero offset checked at the end
    // must have been written by the failed lookups.
    TextPos none = Geometry(page, e, 0);
    ViewGetPosition(page.view(), &none, nullptr, 100000, 0);
    EXPECT_TRUE(boxes.boxes().empty());
    ViewGetPosition(page.view(), &none, nullptr, 100000, 3);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(none.vpara, nullptr);
    EXPECT_EQ(none.offset, 0);
}

TEST_F(Positions, ParagraphsAreFoundByIndexWithAndWithoutAHint) {
    ViewPage& page = Laid("<UL><LI>a<UL><LI>b<LI>c</UL><LI>d</UL><P>e</P>");
    PageView* view = page.view();
    std::vector<Elem*> elems = page.Elems();
    // Null for the first lookup, then the paragraph just found, so the hint lies before the target
    // in document order.
    VPara* hint = nullptr;
    for (Elem* e : elems) {
        SCOPED_TRACE(e->index);
        EXPECT_EQ(ViewFindVPara(view, nullptr, e->index), page.ParaOf(e));
        // Each lookup starts at the one before, in document order.
        VPara* found = ViewFindVPara(view, hint, e->index);
        EXPECT_EQ(found, page.ParaOf(e));
        hint = found;
        EXPECT_EQ(ViewFindElem(page.doc(), e->index), e);
        EXPECT_EQ(ViewFindVParaByElem(view, e), page.ParaOf(e));
    }
    // A hint past the target is dropped.
    EXPECT_EQ(ViewFindVPara(view, page.ParaOf(elems.back()), elems[1]->index), page.ParaOf(elems[1]));
    int32_t past = elems.back()->index + 1;
    EXPECT_EQ(ViewFindVPara(view, nullptr, past), nullptr);
    EXPECT_EQ(ViewFindVPara(view, hint, past), nullptr);
    EXPECT_EQ(ViewFindElem(page.doc(), past), nullptr);
    // In any order, from the paragraphs found lately.
    for (auto it = elems.rbegin(); it != elems.rend(); ++it)
        EXPECT_EQ(ViewFindVPara(view, nullptr, (*it)->index), page.ParaOf(*it)) << (*it)->index;
    // Strides of five, wrapping round at the end, make the lookups jump forwards and backwards.
    for (size_t i = 0; i < elems.size(); ++i) {
        Elem* e = elems[(i * 5) % elems.size()];
        EXPECT_EQ(ViewFindVPara(view, nullptr, e->index), page.ParaOf(e)) << e->index;
    }
    // The last paragraph, found last, goes with its Elem: it is not found.
    Elem* last = elems.back();
    // This lookup makes the last paragraph the one most recently found, so anything remembered
    // from it would be stale once its element is freed.
    ASSERT_EQ(ViewFindVPara(view, nullptr, last->index), page.ParaOf(last));
    // Follows the top level only, which is enough because the closing P is not inside the lists.
    Elem* before = elems.front();
    while (before->next && before->next != last) before = before->next;
    ASSERT_EQ(before->next, last);
    // The index is copied and the element unlinked before it is freed; afterwards neither the
    // element nor the list may be reached through it.
    int32_t gone = last->index;
    before->next = nullptr;
    ElemFreeList(last);
    page.Layout();
    EXPECT_EQ(ViewFindVPara(view, nullptr, gone), nullptr);
    EXPECT_EQ(ViewFindVPara(view, nullptr, elems[1]->index), page.ParaOf(elems[1]));
}

TEST_F(Positions, TheSelectionIsSavedAsIndexesInShownViews) {
    ViewPage& page = Laid(kMixed);
    PageView* view = page.view();
    Elem* e = Leaves(page)[0];
    ViewSelectRange(view, e->index, 1, e->index, 5);
    ViewSaveSelection(page.doc());
    EXPECT_EQ(view->savedSelection.startIndex, e->index);
    EXPECT_EQ(view->savedSelection.startOffset, 1);
    EXPECT_EQ(view->savedSelection.endOffset, 5);
    // An empty range is saved too, with both ends at the caret's offset.
    ViewSelectRange(view, e->index, 3, e->index, 3);
    ViewSaveSelection(page.doc());
    EXPECT_EQ(view->savedSelection.startOffset, 3);
    EXPECT_EQ(view->savedSelection.endOffset, 3);
    ViewSelectDocEnd(view);
    Elem* last = Leaves(page).back();
    EXPECT_EQ(view->caret.vpara, page.ParaOf(last));
    EXPECT_EQ(view->caret.offset, last->length);
}
