/*
 * Drags selected text with the mouse in editable pages and checks what the drop leaves behind: the
 * body, the caret, the selection and the undo records. Most tests open a page, place a selection,
 * turn text offsets into window points and send a whole press, move and release through the event
 * queue. Two hand a single release event straight to the drop routine, to reach cases where
 * nothing may change. The points come from the layout, so a page has to be laid out before any are
 * computed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "tests/editor/editpage.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::Nth;
using edittest::PutSelection;
using edittest::UndoLines;
using testsupport::ViewPage;

namespace {

class DragAndDrop : public ::testing::Test {
protected:
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    // The point of the drawing window at an offset of a paragraph: halfway
    // down its line.
    static PNT PointAt(const ViewPage& page, int para, int32_t offset) {
        // The view works out the x, y and ascent of the offset in page coordinates; taking off the
        // view's origin turns them into window coordinates. PNT takes the vertical value first.
        PageView* view = page.view();
        TextPos at = edittest::At(page, Nth(page, para), offset);
        ViewPositionToGeometry(view, &at);
        return PNT{short(at.y - view->yOrigin + at.lineAscent / 2), short(at.x - view->xOrigin)};
    }
    // The user presses the mouse on the selection at from, drags it and lets
    // it go at to (a point of the same drawing window, perhaps beyond it).
    void Drag(const ViewPage& page, PNT from, PNT to, bool copy = false) {
        // Every event goes to the window where the press happened, also when the release lies
        // outside it. Control is held only at the release, so it is that event which decides
        // between copy and move. The moves name no changed button but report the left one as held.
        WINDOW win = page.drawing();
        kittest::mouse(win, E_MOUSE_DOWN, from);
        PNT middle{short((from.v + to.v) / 2), short((from.h + to.h) / 2)};
        kittest::mouse(win, E_MOUSE_MOVE, middle, Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
        kittest::mouse(win, E_MOUSE_MOVE, to, Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
        kittest::mouse(win, E_MOUSE_UP, to, Qt::LeftButton, copy ? Qt::ControlModifier : Qt::NoModifier);
        harness.app().run_pending();
    }
    testsupport::ViewHarness harness;
};

// The words start at offsets 0, 6, 12 and 16, which the ranges and drop points below are counted
// from.
const char PHRASE[] = "<P>quick brown fox jumps";

}  // namespace

TEST_F(DragAndDrop, AWordDraggedLaterInItsParagraphLandsUnderThePointer) {
    struct Case {
        const char* what;
        bool copy;
        const char* body;
        // The drop is at 16, before "jumps". Moving takes out "brown" and one space, six bytes, so
        // the drop point becomes 10 and the caret ends at 10 + 6 = 16. Copying deletes nothing,
        // and the caret ends at 16 + 6 = 22.
        int32_t caret;
    } cases[] = {
        {"moved: measured in the text as it stands after the deletion", false, "<P>quick fox brown jumps\n", 16},
        {"copied: the source stays", true, "<P>quick brown fox brown jumps\n", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Open(PHRASE);
        PutSelection(page, 0, 6, 0, 11);
        Drag(page, PointAt(page, 0, 8), PointAt(page, 0, 16), c.copy);
        EXPECT_EQ(Body(page.doc()), c.body);
        EXPECT_TRUE(page.view()->selection.start.flags & POS_COLLAPSED);
        EXPECT_EQ(page.view()->caret.offset, c.caret);
        // One step on the page, which undoing restores the selection of.
        ASSERT_EQ(UndoLines(page.doc()->undo), std::vector<std::string>{"11 0,6-0,11"});
        // The single step is a group: a move has two member records under it, a copy one.
        EXPECT_EQ(UndoLines(page.doc()->undo->members).size(), c.copy ? 1u : 2u);
        page.Close();
    }
}

TEST_F(DragAndDrop, AWordDraggedEarlierMovesBeforeTheWordUnderThePointer) {
    ViewPage& page = Open(PHRASE);
    PutSelection(page, 0, 12, 0, 15);
    // The drop point lies before the source, so the deletion doesn't shift it: "fox " goes in at 0
    // and the caret ends at 4.
    Drag(page, PointAt(page, 0, 13), PointAt(page, 0, 0));
    EXPECT_EQ(Body(page.doc()), "<P>fox quick brown jumps\n");
    EXPECT_EQ(page.view()->caret.offset, 4);
    ASSERT_EQ(UndoLines(page.doc()->undo), std::vector<std::string>{"11 0,12-0,15"});
}

TEST_F(DragAndDrop, ADropInsideTheSelectionMovesNothing) {
    ViewPage& page = Open(PHRASE);
    PutSelection(page, 0, 6, 0, 15);
    // Offset 10 lies within the selected 6 to 15. Only the event's type and place are filled in,
    // and the rest stays zero.
    EVENT up{};
    up.type = E_MOUSE_UP;
    up.v.mouse.where = PointAt(page, 0, 10);
    EditDragDrop(page.view(), &up);
    EXPECT_EQ(Body(page.doc()), "<P>quick brown fox jumps\n");
    EXPECT_EQ(page.doc()->undo, nullptr);
    EXPECT_FALSE(page.doc()->flags & DOC_MODIFIED);
    EXPECT_FALSE(page.view()->selection.start.flags & POS_COLLAPSED);
}

namespace {

// Two pages side by side, each in a window of its own: a drop on the
// second window's text.
struct TwoPages {
    explicit TwoPages(testsupport::ViewHarness& harness) {
        source = &Show(harness, PHRASE, "http://test/source.html", 0);
        target = &Show(harness, "<P>one two", "http://test/target.html", 300);
    }
    static ViewPage& Show(testsupport::ViewHarness& harness, const char* html, const char* url, short left) {
        ViewPage& page = harness.Open(html, url, 260, 120);
        page.doc()->flags |= DOC_EDITABLE;
        page.Layout();
        RCT frame;
        xvt_vobj_get_outer_rect(page.frame(), &frame);
        // Only the left edge changes; the right one is recomputed from it so that the frame keeps
        // its width.
        RCT placed{frame.top, left, frame.bottom, short(left + frame.right - frame.left)};
        xvt_vobj_move(page.frame(), &placed);
        harness.app().run_pending();
        return page;
    }
    // The target's point as a point of the source's drawing window.
    PNT InSource(PNT point) const {
        // Drag sends all its events to the source's window, so a point over the target has to be
        // expressed in the source's coordinates, where it may lie outside the window.
        xvt_vobj_translate_points(target->drawing(), source->drawing(), &point, 1);
        return point;
    }
    ViewPage* source;
    ViewPage* target;
};

}  // namespace

TEST_F(DragAndDrop, ADropInAnotherPagesWindowMovesTheTextWithAStepOnEachPage) {
    struct Case {
        const char* what;
        bool lockSource;
        bool copy;
        const char* source;
        size_t sourceSteps;
        size_t warnings;
    } cases[] = {
        {"a move", false, false, "<P>quick fox jumps\n", 1, 0},
        {"a copy records nothing on the source", false, true, "<P>quick brown fox jumps\n", 0, 0},
        {"a locked source gives a copy", true, false, "<P>quick brown fox jumps\n", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoPages pages(harness);
        PutSelection(*pages.source, 0, 6, 0, 11);
        if (c.lockSource) pages.source->doc()->flags |= DOC_LOCKED;
        // The boxes add up over the cases, so each case counts only those shown since this point.
        size_t warnings = harness.app().boxes().texts(KIT_BOX_WARNING).size();
        Drag(*pages.source, PointAt(*pages.source, 0, 8), pages.InSource(PointAt(*pages.target, 0, 4)), c.copy);
        EXPECT_EQ(Body(pages.source->doc()), c.source);
        EXPECT_EQ(Body(pages.target->doc()), "<P>one brown two\n");
        EXPECT_EQ(UndoLines(pages.source->doc()->undo).size(), c.sourceSteps);
        // The record spans the inserted "brown ", six bytes from 4 to 10.
        EXPECT_EQ(UndoLines(pages.target->doc()->undo), std::vector<std::string>{"12 0,4-0,10 \"\""});
        EXPECT_EQ(harness.app().boxes().texts(KIT_BOX_WARNING).size() - warnings, c.warnings);
        EXPECT_EQ(pages.target->view()->caret.offset, 10);
        pages.source->doc()->flags &= uint16_t(~DOC_LOCKED);
        pages.target->Close();
        pages.source->Close();
    }
}

// The layout is out of step with the text (bytes overwritten behind the
// view's back): the point maps to an offset inside a marker, and the drop
// is refused before the move deletes anything.
TEST_F(DragAndDrop, ADropOffsetInsideAMarkerChangesNothing) {
    ViewPage& page = Open("<P>" + std::string(40, 'a') + " " + std::string(40, 'b') + "<P>more");
    VPara* wrapped = page.ParaOf(Nth(page, 0));
    // The case depends on the break falling right after the space, with the second line starting
    // at 41. Another font or width would put the drop point elsewhere, so this is checked first.
    ASSERT_GE(wrapped->lineCount, 2);
    ASSERT_EQ(wrapped->lineStart[1] - Nth(page, 0)->text, 41);
    PutSelection(page, 1, 0, 1, 4);
    // The point is taken while layout and text still agree. The marker then written from 38 covers
    // offset 41, and the text keeps its length.
    PNT drop = PointAt(page, 0, 41);
    std::string marker = edittest::End(TAG_B);
    std::copy(marker.begin(), marker.end(), Nth(page, 0)->text + 38);
    // Copied after the marker went in, so the comparison below shows what the drop alone did.
    std::string text(Nth(page, 0)->text, size_t(Nth(page, 0)->length));
    EVENT up{};
    up.type = E_MOUSE_UP;
    up.v.mouse.where = drop;
    EditDragDrop(page.view(), &up);
    EXPECT_EQ(harness.app().boxes().texts(KIT_BOX_ERROR),
              std::vector<std::string>{"Internal Error: Drag&Drop offset wrong"});
    EXPECT_EQ(std::string(Nth(page, 0)->text, size_t(Nth(page, 0)->length)), text);
    EXPECT_EQ(edittest::Readable(Nth(page, 1)), "more");
    EXPECT_EQ(page.doc()->undo, nullptr);
    EXPECT_FALSE(page.doc()->flags & DOC_MODIFIED);
}
