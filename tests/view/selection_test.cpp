/*
 * Checks the caret and the selection of a laid out page, and how keys, the mouse and direct calls
 * change them. The fixture opens the page, finds its leaf elements and sends keys; the tests then
 * read the selection and caret of the PageView, or compare pictures of the window taken before and
 * after. Text of a plain paragraph starts 18 pixels across, so offset n stands at x = 18 + 8 x n,
 * from which many expected numbers follow. The owner of the caret is shared by the windows, so a
 * test that calls CaretSetFocus ends by passing NULL_WIN.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/screen.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "tests/support/viewharness.h"
#include "tests/view/formpage.h"
#include "view/services.h"

using testsupport::ViewPage;

// Fixed metrics: 8 pixels a byte, lines 18 high with their tops at the
// paragraph's y + 16.

namespace {

// GoogleTest builds a new fixture for each test, so each has its own harness, and the pages handed
// out by reference belong to that test alone.
class Selections : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    // Layout has to come before the paint, and before a test asks for a paragraph or an offset.
    // Width comes before height here, while points and mouse events give the vertical first.
    ViewPage& Laid(const std::string& html, short width = 300, short height = 400) {
        ViewPage& page = harness.Open(html, "http://test/page.html", width, height);
        page.Layout();
        // What a paint of the page leaves: the background.
        ViewPaintBackground(page.view());
        return page;
    }
    // Counts from 0 over the childless elements that have text. The decrement stands last in the
    // condition, so elements that fail the earlier parts are not counted. Returns null when the
    // page has fewer such leaves.
    static Elem* Leaf(ViewPage& page, int n) {
        for (Elem* e : page.Elems())
            if (!e->children && e->text && e->length && n-- == 0) return e;
        return nullptr;
    }
    // The focus goes to the drawing window first, as a test may have left it in a field or on
    // another page.
    void Key(ViewPage& page, int key, bool shift = false, bool control = false) {
        kittest::focus(page.drawing());
        kittest::send(page.drawing(), kittest::char_event(key, shift, control));
    }
    // A range with both ends at one offset of one element is collapsed, which is how a bare caret
    // is set.
    static void Caret(ViewPage& page, const Elem* e, int32_t offset) {
        ViewSelectRange(page.view(), e->index, offset, e->index, offset);
    }
};

int32_t Offset(const TextPos& p) { return p.offset; }

// How many pixels of two pictures of one window differ.
int Differing(const QImage& a, const QImage& b) {
    // Pictures of two sizes give -1, so that 0 is left to mean the same size and the same pixels.
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace

TEST_F(Selections, TheCaretBlinksSevenTicksShownAndFourHidden) {
    ViewPage& page = Laid("<P>Hello world</P>");
    WINDOW win = page.frame();
    Caret(page, Leaf(page, 0), 2);
    CaretSetFocus(win);
    PageWinCaret& c = page.view()->tools->caret;
    ASSERT_TRUE(c.flags & CARET_DRAWN);
    std::string phases;
    // 22 ticks are two rounds of 7 + 4. The focus has already drawn the caret and that counts as
    // the first of its seven, so only six ticks show it before the first gap.
    for (int tick = 0; tick < 22; ++tick) {
        CaretBlink();
        phases += (c.flags & CARET_DRAWN) ? '#' : '.';
    }
    EXPECT_EQ(phases, "######....#######....#");
    // CaretOwner outlives this test while the window does not, so the caret is given up before the
    // harness goes.
    CaretSetFocus(NULL_WIN);
}

TEST_F(Selections, TheCaretLeavesNoTraceAndFollowsTheFocus) {
    ViewPage& page = Laid("<P>Hello world</P>");
    ViewPage& other = Laid("<P>Other page</P>");
    WINDOW win = page.frame();
    // Taken before the caret has the focus: the page without a caret, to which later pictures are
    // compared.
    QImage clean = kittest::grab(page.drawing());
    Caret(page, Leaf(page, 0), 2);
    CaretSetFocus(win);
    EXPECT_NE(Differing(kittest::grab(page.drawing()), clean), 0);
    // Moved while shown: drawn at the new place only.
    Caret(page, Leaf(page, 0), 7);
    // Erasing takes away the caret at offset 7 only; a copy left at offset 2 by the move would
    // still differ from the clean page.
    CaretErase(win);
    EXPECT_EQ(Differing(kittest::grab(page.drawing()), clean), 0);
    // Brings the erased caret back, since the next checks need it on show.
    CaretToggle(win);
    // Enabling a shown caret, or disabling a hidden one, changes no pixel.
    QImage shown = kittest::grab(page.drawing());
    CaretEnable(win, true);
    EXPECT_EQ(Differing(kittest::grab(page.drawing()), shown), 0);
    // A repaint under a shown caret draws it again, in phase.
    page.view()->tools->caret.blinkCount = 3;
    ViewPaintBackground(page.view());
    CaretRepaint(win);
    EXPECT_EQ(Differing(kittest::grab(page.drawing()), shown), 0);
    // The 3 was written by hand above, so a repaint that started the blink afresh would show here.
    EXPECT_EQ(page.view()->tools->caret.blinkCount, 3);
    // The focus passes: gone from the first, shown at once in the second.
    Caret(other, Leaf(other, 0), 1);
    // Taken after the caret is placed but before the focus arrives, so that what differs later is
    // the caret alone.
    QImage otherClean = kittest::grab(other.drawing());
    CaretSetFocus(other.frame());
    EXPECT_EQ(Differing(kittest::grab(page.drawing()), clean), 0);
    EXPECT_NE(Differing(kittest::grab(other.drawing()), otherClean), 0);
    EXPECT_EQ(CaretOwner, other.frame());
    CaretEnable(win, false);
    // The second call finds the caret already hidden; one that inverted without looking would draw
    // it again.
    CaretEnable(win, false);
    EXPECT_EQ(Differing(kittest::grab(page.drawing()), clean), 0);
    // A window destroyed while it holds the focus is not drawn into.
    other.Close();
    CaretSetFocus(win);
    EXPECT_TRUE(page.view()->tools->caret.flags & CARET_FOCUSED);
    CaretSetFocus(NULL_WIN);
}

TEST_F(Selections, ShiftArrowsInvertOnlyWhatChanged) {
    ViewPage& page = Laid("<P>Hello world</P>");
    Elem* e = Leaf(page, 0);
    QImage clean = kittest::grab(page.drawing());
    Caret(page, e, 2);
    Key(page, K_RIGHT, true);
    PageView* view = page.view();
    EXPECT_EQ(Offset(view->selection.start), 2);
    EXPECT_EQ(Offset(view->selection.end), 3);
    // Recording starts after the first step, so only the step of the end from 3 to 4 is on record.
    harness.app().record_draws(page.drawing());
    Key(page, K_RIGHT, true);
    std::vector<std::vector<long>> rects;
    for (const kittest::DrawCall& d : harness.app().draws())
        if (d.call == "draw_rect") rects.push_back(d.args);
    // One character's rectangle, 34..42 across, its line's 18 pixels down.
    ASSERT_EQ(rects.size(), 1u);
    // The values are top, left, bottom and right. The character at offset 3 starts at 18 + 3 x 8 =
    // 42 and is 8 wide; inverting the whole selection again would start at 34 instead.
    EXPECT_EQ(rects[0], (std::vector<long>{16, 42, 34, 50}));
    // Back past the anchor: the selection turns round.
    for (int i = 0; i < 3; ++i) Key(page, K_LEFT, true);
    // The end goes from 4 to 3, to the anchor at 2, then to 1. There it becomes the start and the
    // anchor becomes the end.
    EXPECT_EQ(Offset(view->selection.start), 1);
    EXPECT_EQ(Offset(view->selection.end), 2);
    // An arrow without Shift leaves the caret at the range's start.
    Key(page, K_RIGHT);
    EXPECT_TRUE(view->selection.start.flags & POS_COLLAPSED);
    EXPECT_EQ(Offset(view->caret), 1);
    // Hiding what is shown gives back the page without it.
    CaretEnable(page.frame(), false);
    EXPECT_EQ(Differing(kittest::grab(page.drawing()), clean), 0);
}

TEST_F(Selections, UpAndDownKeepTheColumn) {
    ViewPage& page = Laid("<P>a long first line</P><P>ab</P><P>another long line</P>");
    PageView* view = page.view();
    // The column is where a key left the caret across.
    Caret(page, Leaf(page, 0), 9);
    Key(page, K_RIGHT);
    // Offset 10 stands at 18 + 10 x 8 = 98, the column the next four keys have to keep.
    int32_t x = view->caret.x;
    Key(page, K_DOWN);
    EXPECT_EQ(view->caret.vpara->elem, Leaf(page, 1));
    // The paragraph "ab" ends at offset 2, so the caret stops there, but the column stays 98 and
    // brings it back to offset 10 in the longer lines.
    EXPECT_EQ(Offset(view->caret), 2);
    Key(page, K_DOWN);
    EXPECT_EQ(view->caret.vpara->elem, Leaf(page, 2));
    EXPECT_EQ(view->caret.x, x);
    Key(page, K_UP);
    Key(page, K_UP);
    EXPECT_EQ(view->caret.vpara->elem, Leaf(page, 0));
    EXPECT_EQ(Offset(view->caret), 10);
}

TEST_F(Selections, CharacterAndWordMotionsCrossParagraphs) {
    ViewPage& page = Laid("<P>abc, def</P><UL><LI>x</UL>");
    PageView* view = page.view();
    Elem* first = Leaf(page, 0);
    Elem* second = Leaf(page, 1);
    Caret(page, first, 0);
    std::vector<int32_t> stops;
    for (int i = 0; i < 3; ++i) {
        Key(page, K_RIGHT, false, true);
        stops.push_back(Offset(view->caret));
    }
    // From 0 the stops are the end of "abc", the place after the comma, and the end of "def", with
    // the space passed over on the way.
    EXPECT_EQ(stops, (std::vector<int32_t>{3, 4, 8}));
    Key(page, K_RIGHT);
    EXPECT_EQ(view->caret.vpara->elem, second);
    EXPECT_EQ(Offset(view->caret), 0);
    Key(page, K_LEFT);
    EXPECT_EQ(view->caret.vpara->elem, first);
    EXPECT_EQ(Offset(view->caret), first->length);
    Key(page, K_LEFT, false, true);
    // Going back from 8 stops at the start of "def", so the two directions stop at different sides
    // of a word.
    EXPECT_EQ(Offset(view->caret), 5);
    // Nothing past the page's ends.
    Caret(page, first, 0);
    Key(page, K_LEFT);
    EXPECT_EQ(view->caret.vpara->elem, first);
    EXPECT_EQ(Offset(view->caret), 0);
    Caret(page, second, second->length);
    Key(page, K_RIGHT);
    EXPECT_EQ(view->caret.vpara->elem, second);
    EXPECT_EQ(Offset(view->caret), second->length);
    // Ctrl+A and Ctrl+E: the line's ends.
    Caret(page, first, 2);
    // The keys come as control codes, the letter's place in the alphabet: 5 is Ctrl+E, to the
    // line's end, and 1 is Ctrl+A, to its start.
    Key(page, 5, false, true);
    EXPECT_EQ(Offset(view->caret), first->length);
    Key(page, 1, false, true);
    EXPECT_EQ(Offset(view->caret), 0);
}

TEST_F(Selections, ADoubleClickSelectsTheRunOfItsClass) {
    ViewPage& page = Laid("<P>x</P>");
    Elem* e = Leaf(page, 0);
    // The bytes above 127 stand at offsets 6 to 8 and make one run of their own, 6..9. It does not
    // join "caf" at 3..6, and the byte a0 in its middle does not split it as a space would.
    ViewPage::SetText(e, "ab caf\xe9\xa0\xe8 de");
    page.Layout();
    PageView* view = page.view();
    struct Case {
        int32_t offset;
        int32_t start, end;
    } cases[] = {{1, 0, 2}, {6, 6, 9}, {7, 6, 9}, {4, 3, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Caret(page, e, c.offset);
        // SelSelectWord takes no point but reads the last click from the view. One pixel right of
        // the caret and two below its top falls inside the character that follows the offset.
        view->clickX = view->caret.x + 1;
        view->clickY = view->caret.y + 2;
        SelSelectWord(view);
        EXPECT_EQ(Offset(view->selection.start), c.start);
        EXPECT_EQ(Offset(view->selection.end), c.end);
    }
}

TEST_F(Selections, SelectAllTakesAFocusedFieldsText) {
    ViewPage& page = Laid("<P>before</P><FORM><INPUT NAME=q VALUE=\"field text\">"
                          "<TEXTAREA NAME=t>one\ntwo</TEXTAREA></FORM>");
    PageView* view = page.view();
    EmbeddedObj* field = formtest::Named(view, "q");
    EmbeddedObj* area = formtest::Named(view, "t");
    ASSERT_TRUE(field && field->control && area && area->control);
    kittest::focus(field->control);
    SelSelectAll(view);
    // The page's own selection has to stay collapsed: the command went to the field that has the
    // focus.
    EXPECT_TRUE(view->selection.start.flags & POS_COLLAPSED);
    EXPECT_EQ(kittest::focused(), field->control);
    TXEDIT tx = xvt_win_get_tx(area->control, 1);
    ASSERT_TRUE(tx);
    kittest::focus(area->control);
    SelSelectAll(view);
    long p1, l1, c1, p2, l2, c2;
    xvt_tx_get_sel(tx, &p1, &l1, &c1, &p2, &l2, &c2);
    EXPECT_EQ(p1, 0);
    EXPECT_EQ(c1, 0);
    // The text has two paragraphs, counted from 0, and "two" ends at character 3, so the selection
    // runs from 0, 0 to 1, 3.
    EXPECT_EQ(p2, 1);
    EXPECT_EQ(c2, 3);
    EXPECT_TRUE(view->selection.start.flags & POS_COLLAPSED);
    kittest::focus(page.drawing());
    SelSelectAll(view);
    EXPECT_FALSE(view->selection.start.flags & POS_COLLAPSED);
    // With the whole page selected the start has no paragraph, so code that reads a selection must
    // not take one for granted.
    EXPECT_EQ(view->selection.start.vpara, nullptr);
}

// To cover a tree is to have exactly its two ends, offset 0 of the first leaf and the length of
// the last. A larger selection does not count either, as the row that runs on into "after" shows.
TEST_F(Selections, ATreeIsCoveredFromItsFirstLeafToItsLastsEnd) {
    ViewPage& page = Laid("<UL><LI>one<LI>two</UL><P>after</P>");
    VPara* list = page.view()->root;
    ASSERT_TRUE(list->firstChild);
    Selection span{};
    SelSpanVPara(list, &span);
    VPara* first = span.start.vpara;
    VPara* last = span.end.vpara;
    VPara* after = page.ParaOf(Leaf(page, 2));
    struct Case {
        const char* what;
        VPara* start;
        int32_t startOffset;
        VPara* end;
        int32_t endOffset;
        bool covers;
    } cases[] = {
        {"the span", first, 0, last, 3, true},
        {"not from offset 0", first, 1, last, 3, false},
        {"short of the end", first, 0, last, 2, false},
        {"past the tree", first, 0, after, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Selection s{};
        s.start.vpara = c.start;
        s.start.offset = c.startOffset;
        s.end.vpara = c.end;
        s.end.offset = c.endOffset;
        EXPECT_EQ(SelCoversVParaTree(&s, list), c.covers);
    }
    // The list's span ends in its last leaf, so it does not match the first leaf taken by itself.
    EXPECT_FALSE(SelCoversVParaTree(&span, first));
}

TEST_F(Selections, AutoScrollStepsByAQuarterOfTheOvershoot) {
    ViewPage& page = Laid("<P>x</P>", 300, 200);
    PageView* view = page.view();
    // Extents far beyond the window, so that the bounds of the origin do not cut a step short.
    view->docHeight = 5000;
    view->docWidth = 5000;
    struct Case {
        short v, h;
        int32_t y, x;
    } cases[] = {
        {210, 100, 1000 + 3 + 13, 500},  // (10 + 3) / 4 + 13 below
        {-10, 100, 1000 - 2 - 13, 500},  // -10 / 4 truncates to -2
        {100, 310, 1000, 500 + 3},
        {100, -9, 1000, 500 - 2},
    };
    for (const Case& c : cases) {
        // Each row starts from the same origins. Across, a point 10 past the edge adds (10 + 3) /
        // 4 = 3 and no line step; only the vertical adds the 13.
        view->yOrigin = 1000;
        view->xOrigin = 500;
        ViewAutoScroll(view, PNT{c.v, c.h});
        EXPECT_EQ(view->yOrigin, c.y);
        EXPECT_EQ(view->xOrigin, c.x);
    }
}

TEST_F(Selections, DraggingSelectsAndLeavesNoStaleHighlight) {
    ViewPage& page = Laid("<P>first line here</P><P>second line</P><P>third</P>", 300, 120);
    PageView* view = page.view();
    QImage clean = kittest::grab(page.drawing());
    WINDOW d = page.drawing();
    // The press at x 50 is offset (50 - 18) / 8 = 4, the anchor. The drag goes into the second
    // paragraph and back to x 26, offset 1, so the highlight drawn on the way down has to be taken
    // away again.
    kittest::send(d, kittest::mouse_event(E_MOUSE_DOWN, 20, 50));
    kittest::send(d, kittest::mouse_event(E_MOUSE_MOVE, 56, 90));
    kittest::send(d, kittest::mouse_event(E_MOUSE_MOVE, 20, 26));
    EXPECT_EQ(Offset(view->selection.start), 1);
    EXPECT_EQ(Offset(view->selection.end), 4);
    // The pixels equal a fresh drawing of the same selection.
    QImage dragged = kittest::grab(d);
    Selection same = view->selection;
    // Toggling inverts: once takes the highlight off and has to give the clean page, twice puts it
    // back.
    SelToggleHighlight(view, &same);
    EXPECT_EQ(Differing(kittest::grab(d), clean), 0);
    SelToggleHighlight(view, &same);
    EXPECT_EQ(Differing(kittest::grab(d), dragged), 0);
    // Below the window: to the end of the line at its bottom.
    kittest::send(d, kittest::mouse_event(E_MOUSE_MOVE, 130, 20));
    kittest::send(d, kittest::mouse_event(E_MOUSE_UP, 130, 20));
    TextPos end = view->selection.end;
    ASSERT_TRUE(end.vpara);
    TextPos bottom{};
    // The expected end is worked out from yOrigin as it stands after the drag, because a pointer
    // below the window may have scrolled the page.
    bottom.y = view->yOrigin + 120;
    bottom.x = view->docWidth;
    ViewPointToPosition(view, &bottom, true);
    EXPECT_EQ(end.vpara, bottom.vpara);
    EXPECT_EQ(end.offset, bottom.offset);
}

TEST_F(Selections, ShiftClickMovesTheNearerEnd) {
    ViewPage& page = Laid("<P>abcdefghij</P><P>klmnopqrst</P>");
    PageView* view = page.view();
    Elem* a = Leaf(page, 0);
    Elem* b = Leaf(page, 1);
    VPara* va = page.ParaOf(a);
    // Two pixels below the top of the first line, so that the row clicked is not in doubt.
    short topA = short(va->y + va->lineY[0] + 2);
    struct Case {
        const char* what;
        int32_t startIndex, startOffset, endIndex, endOffset;
        short h;
        int32_t newStart, newEnd;
    } cases[] = {
        // 2..8 on one line: its midpoint x 58 moves the end.
        {"the midpoint of a one-line selection", a->index, 2, a->index, 8, 58, 2, 5},
        {"left of the middle", a->index, 2, a->index, 8, 50, 4, 8},
        {"right of the start on the first line of two", a->index, 2, b->index, 5, 58, 5, 5},
    };
    // The ends 2 and 8 stand at x 34 and 82, with their middle at 58. A click there moves the end
    // to (58 - 18) / 8 = 5, and one at 50 moves the start to 4. In the last row both offsets are
    // 5, but the start is in the first paragraph and the end still in the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewSelectRange(view, c.startIndex, c.startOffset, c.endIndex, c.endOffset);
        SelExtendToPoint(view, PNT{topA, c.h});
        EXPECT_EQ(Offset(view->selection.start), c.newStart);
        EXPECT_EQ(Offset(view->selection.end), c.newEnd);
    }
}

TEST_F(Selections, TheDragOutlineFollowsThePointerAndErasesItself) {
    ViewPage& page = Laid("<P>abcdefghij</P><P>klmnopqrst</P>");
    PageView* view = page.view();
    Elem* a = Leaf(page, 0);
    Elem* b = Leaf(page, 1);
    // A selection on one line has an outline of four corners and one over two lines has eight; the
    // first point is given again to close it, hence 5 and 9.
    for (int points : {5, 9}) {
        SCOPED_TRACE(points);
        if (points == 5)
            ViewSelectRange(view, a->index, 2, a->index, 6);
        else
            ViewSelectRange(view, a->index, 2, b->index, 4);
        QImage before = kittest::grab(page.drawing());
        // The press is put inside the selection, 6 pixels right of its start at x 34, and the
        // outline moves by the pointer's distance from it.
        view->clickX = 40;
        view->clickY = view->selection.start.y + 4;
        view->outlineMarker = -1;
        harness.app().record_draws(page.drawing());
        harness.app().clear_draws();
        SelDragMove(view, PNT{short(view->clickY + 20), short(view->clickX + 30)});
        SelDragMove(view, PNT{short(view->clickY + 40), short(view->clickX + 50)});
        EXPECT_TRUE(view->flags & VIEW_OUTLINE_DRAWN);
        std::vector<kittest::DrawCall> lines;
        for (const kittest::DrawCall& d : harness.app().draws())
            if (d.call == "draw_polyline") lines.push_back(d);
        ASSERT_EQ(lines.size(), 3u);  // drawn, erased, drawn again 20 and 20 on
        // Recorded as the count, the first point and the last (v, h).
        EXPECT_EQ(lines[0].args[0], points);
        // The second polyline repeats the first point for point, since only the same line drawn
        // again takes the old outline off.
        EXPECT_EQ(lines[0].args, lines[1].args);
        for (size_t i = 1; i < lines[2].args.size(); ++i) EXPECT_EQ(lines[2].args[i], lines[0].args[i] + 20);
        // The selection's start keeps its place from the pointer.
        const TextPos& start = view->selection.start;
        // The first move went 20 down and 30 across from the press, so the outline's first point
        // is the selection's start moved by as much.
        EXPECT_EQ(lines[0].args[1], start.y + 20);
        EXPECT_EQ(lines[0].args[2], start.x + 30);
        // Drawing once more at the last place takes the outline away, and the window has to be as
        // it was before the drag.
        SelDrawDragOutline(view, view->outlineX, view->outlineY);
        EXPECT_EQ(Differing(kittest::grab(page.drawing()), before), 0);
    }
}
