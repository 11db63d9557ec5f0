/*
 * Drives EditReplaceSel and EditTypeChar on open page views and checks what a change leaves
 * behind: the markup, the caret, the menu items and the undo list. A test opens a page through the
 * fixture, places a selection or caret by paragraph index and byte offset, makes the replace, then
 * reads the document back as text. Offsets count marker bytes as well as characters, 4 for a start
 * marker without attributes and 5 for an end marker. The later tests cover a replace that is too
 * big to undo, which asks a question first, and painting around a change that moves the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "tests/editor/editpage.h"
#include "tests/support/questions.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::End;
using edittest::Nth;
using edittest::PutCaret;
using edittest::PutSelection;
using edittest::Start;
using edittest::UndoLines;
using testsupport::ViewPage;

namespace {

// Members are built in the order declared and destroyed in reverse, so resources exists before the
// harness and outlives it; keep that order when adding members.
class Replacing : public ::testing::Test {
protected:
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

const std::string B = Start(TAG_B), NotB = End(TAG_B), I = Start(TAG_I), NotI = End(TAG_I);
const std::string P = Start(TAG_P), NotP = End(TAG_P);

}  // namespace

// Positions that look the same on screen can differ in bytes. For the bold word followed by plain
// text, the B marker fills 0 to 4, the word 4 to 8 and the end marker 8 to 13, so 8 is inside the
// bold and 13 is outside it. Typing x at 8 leaves the caret at 9, still bold; pasting xyz at 8
// goes in after the end marker and leaves it at 13 + 3 = 16.
TEST_F(Replacing, TheRunTakesTheSelectionsPlaceWithItsStylesNestedAroundIt) {
    struct Case {
        const char* what;
        const char* html;
        // Indexes count elements in document order with containers included: in the list row the
        // UL is 0, the LI is 1 and the paragraph to edit is 2.
        int startPara;
        int32_t startOffset;
        int endPara;
        int32_t endOffset;
        std::string run;
        // 1 for typed input, which carries on the style ending at the caret; 0 for a paste, which
        // brings its own styles.
        int typing;
        const char* body;
        int32_t caret;
    } cases[] = {
        {"a word deleted without its blanks leaves one blank", "<P>one two three", 0, 4, 0, 7, "", 0,
         "<P>one three\n", 4},
        {"typed just before the end of a bold word: bold", "<P><B>bold</B> text", 0, 8, 0, 8, "x", 1,
         "<P><B>boldx</B> text\n", 9},
        {"typed just after it: plain", "<P><B>bold</B> text", 0, 13, 0, 13, "x", 1, "<P><B>bold</B>x text\n", 14},
        {"pasted at the end of a bold word: plain", "<P><B>bold</B> text", 0, 8, 0, 8, "xyz", 0,
         "<P><B>bold</B>xyz text\n", 16},
        {"pasted inside a bold word: it is cut around the paste", "<P><B>bold</B> text", 0, 6, 0, 6, "xyz", 0,
         "<P><B>bo</B>xyz<B>ld</B> text\n", 14},
        {"typed over text from inside bold to after it: the typing is bold", "<P><B>bold</B> text", 0, 6, 0, 15,
         "x", 1, "<P><B>box</B>ext\n", 7},
        {"a paste that opens the bold it goes into goes on inside it", "<P><B>bold</B>", 0, 6, 0, 6,
         B + "new" + NotB, 0, "<P><B>bonewld</B>\n", 9},
        {"three paragraphs at a caret mid-paragraph: the tail follows them, its style opened again",
         "<P><I>abcdef</I>", 0, 7, 0, 7, "one" + NotP + P + "two" + NotP + P + "three" + NotP, 0,
         "<P><I>abc</I>one\n<P>two\n<P>three<I>def</I>\n", 9},
        {"plain text over three paragraphs joins the first and the last", "<P>first<P>second<P>third", 0, 2, 2,
         3, "X", 0, "<P>fiXrd\n", 3},
        {"a run of end records alone gives the tail back to its paragraph", "<UL><LI>abc</UL>", 2, 1, 2, 1,
         "q" + NotP + End(TAG_LI) + End(TAG_UL), 0, "<UL><LI>aqbc\n</UL>", 2},
        {"plain text over two paragraphs keeps the styles of the end's tail", "<P>first<P><B>second</B>", 0, 5, 1,
         7, "X", 0, "<P>firstX<B>ond</B>\n", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Open(c.html);
        PutSelection(page, c.startPara, c.startOffset, c.endPara, c.endOffset);
        EXPECT_EQ(EditReplaceSel(page.view(), c.run.data(), int32_t(c.run.size()), 0, c.typing), 1);
        EXPECT_EQ(Body(page.doc()), c.body);
        PageView* view = page.view();
        EXPECT_TRUE(view->selection.start.flags & POS_COLLAPSED);
        EXPECT_EQ(view->caret.offset, c.caret);
        EXPECT_TRUE(page.doc()->flags & DOC_MODIFIED);
        EXPECT_TRUE(edittest::Enabled(page.frame(), edittest::MENU_UNDO));
        page.Close();
    }
}

// What undoing needs: the range that holds the new text and the run that
// the replace took away, in one record, the squeeze's removals with it.
TEST_F(Replacing, TheReplacedRunIsRecordedOverTheRangeThatNowHoldsTheNewText) {
    ViewPage& page = Open("<P>first<P><B>second</B>");
    // Offset 7 in the second paragraph is the 4-byte B marker plus "sec", so the marker is removed
    // with the selection although its style still has to cover "ond".
    PutSelection(page, 0, 2, 1, 7);
    EditReplaceSel(page.view(), "X", 1, 0, 0);
    EXPECT_EQ(edittest::Readable(Nth(page, 0)), "fiX<B>ond</B>");
    // The range from 2 to 7 holds five bytes: the X and the 4-byte B marker written again in front
    // of the tail. A range over the X alone would miss that marker.
    ASSERT_EQ(UndoLines(page.doc()->undo), std::vector<std::string>{"12 0,2-0,7 \"rst</P><P><B>sec</P>\""});
    EXPECT_TRUE(page.doc()->undo->flags & UNDO_CLEAN_BEFORE);
    EXPECT_EQ(page.doc()->redo, nullptr);
}

TEST_F(Replacing, TypingIntoAnEmptyPageMakesOneParagraphAndRecordsItFirst) {
    ViewPage& page = Open("");
    // Without a root there is no paragraph to take the character, so typing has to make one first.
    ASSERT_EQ(page.doc()->root, nullptr);
    EVENT key{};
    key.type = E_CHAR;
    key.v.chr.ch = 'x';
    EXPECT_EQ(EditTypeChar(page.view(), &key), 1);
    EXPECT_EQ(edittest::Tree(page), "P\"x\"");
    EXPECT_EQ(ViewPage::LineTableFault(page.view()->root), "");
    // The top level shows a single record; the steps of the change hang from its members, where
    // the typed character has the range 0,0-0,1.
    ASSERT_EQ(UndoLines(page.doc()->undo), std::vector<std::string>{"11 0,-1-0,-1"});
    EXPECT_EQ(UndoLines(page.doc()->undo->members), (std::vector<std::string>{"1 0,0-0,1 \"\"", "13 0,0-0,0"}));
    EXPECT_EQ(page.view()->caret.vpara, page.view()->root);
    EXPECT_EQ(page.view()->caret.offset, 1);
}

// A paragraph far beyond any 16-bit length, made and recorded by one
// replace (the sanitizers watch every copy).
TEST_F(Replacing, AParagraphOfAHundredThousandBytesIsMadeByOneReplace) {
    ViewPage& page = Open("<P>ab");
    PutCaret(page, 0, 1);
    std::string run(100000, 'x');
    // Blanks at 500, 1497 and so on cut the run into words of at most 996 letters.
    for (size_t i = 500; i < run.size(); i += 997) run[i] = ' ';
    ASSERT_EQ(EditReplaceSel(page.view(), run.data(), int32_t(run.size()), 0, 0), 1);
    Elem* p = Nth(page, 0);
    // Asserted and not just expected, because the next check reads this many bytes from the text.
    ASSERT_EQ(p->length, 100002);
    EXPECT_EQ(std::string(p->text, size_t(p->length)), "a" + run + "b");
    // Nothing was selected, so the removed run is empty and the range spans just the 100,000
    // inserted bytes, from 1 to 100,001.
    EXPECT_EQ(UndoLines(page.doc()->undo), std::vector<std::string>{"12 0,1-0,100001 \"\""});
    EXPECT_EQ(page.view()->caret.offset, 100001);
    EXPECT_EQ(ViewPage::LineTableFault(page.ParaOf(p)), "");
}

namespace {

// A page whose first paragraph is longer than an undo record may keep (the
// reader splits its paragraphs smaller: its text is set in place).
ViewPage& TooBigPage(ViewPage& page) {
    ViewPage::SetText(Nth(page, 0), std::string(70000, 'a'));
    // The text was set directly in the element, so the page is laid out again before a test
    // selects in it.
    page.Layout();
    return page;
}

}  // namespace

TEST_F(Replacing, TheTooBigQuestionCancelledLeavesPageListsAndSelectionAsTheyWere) {
    ViewPage& page = TooBigPage(Open("<P>a<P>after"));
    PutCaret(page, 1, 0);
    // A small edit first, so that there is an undo list whose survival can be checked.
    EditReplaceSel(page.view(), "x", 1, 0, 1);
    ASSERT_EQ(page.doc()->undo != nullptr, true);
    std::vector<std::string> lists = UndoLines(page.doc()->undo);
    std::string before = Body(page.doc());
    PutSelection(page, 0, 0, 0, 70000);
    Selection selected = page.view()->selection;
    ASSERT_EQ(selected.end.offset, 70000);

    // The answer has to be queued before the replace, because the question comes up inside that
    // call.
    testsupport::AnswerNextQuestion(harness.app(), "Cancel");
    EXPECT_EQ(EditReplaceSel(page.view(), "b", 1, 0, 1), 0);
    ASSERT_EQ(harness.app().script().shown().size(), 1u);
    // Compared through EXPECT_TRUE so that a failure does not print two bodies of 70,000 bytes.
    EXPECT_TRUE(Body(page.doc()) == before);
    EXPECT_EQ(UndoLines(page.doc()->undo), lists);
    Selection now = page.view()->selection;
    EXPECT_FALSE(now.start.flags & POS_COLLAPSED);
    EXPECT_EQ(now.start.vpara, selected.start.vpara);
    EXPECT_EQ(now.start.offset, 0);
    EXPECT_EQ(now.end.vpara, selected.end.vpara);
    EXPECT_EQ(now.end.offset, 70000);
    EXPECT_TRUE(now.start.flags & POS_HIGHLIGHT_DRAWN);
}

TEST_F(Replacing, TheTooBigQuestionProceededReplacesAndDropsBothLists) {
    ViewPage& page = TooBigPage(Open("<P>a<P>after"));
    PutCaret(page, 1, 0);
    EditReplaceSel(page.view(), "x", 1, 0, 1);
    PutSelection(page, 0, 0, 0, 70000);
    testsupport::AnswerNextQuestion(harness.app(), "Proceed");
    EXPECT_EQ(EditReplaceSel(page.view(), "b", 1, 0, 1), 1);
    // The x typed earlier stays in the page, but its undo record goes with the lists.
    EXPECT_EQ(Body(page.doc()), "<P>b\n<P>xafter\n");
    EXPECT_EQ(page.doc()->undo, nullptr);
    EXPECT_EQ(page.doc()->redo, nullptr);
    EXPECT_TRUE(page.doc()->flags & DOC_UNDO_DIRTY);
    EXPECT_FALSE(edittest::Enabled(page.frame(), edittest::MENU_UNDO));
    EXPECT_FALSE(edittest::Enabled(page.frame(), edittest::MENU_REDO));
}

// The question lets the tick run; a window closed meanwhile takes its view
// and page along, and the replace must not touch them.
TEST_F(Replacing, AWindowClosedWhileTheQuestionIsUpStopsTheReplace) {
    ViewPage& page = TooBigPage(Open("<P>a<P>after"));
    PutSelection(page, 0, 0, 1, 2);
    PageView* view = page.view();
    WINDOW frame = page.frame();
    harness.app().script().dialog(
        [frame](WINDOW dlg) {
            // The window is destroyed first and Proceed clicked afterwards, so the 0 returned
            // below comes from the closed window and not from a refusal.
            xvt_vobj_destroy(frame);
            for (const kittest::ObjectInfo& o : kittest::objects())
                if (o.parent == dlg && o.type == CTL_BUTTON && kittest::text(o.handle) == "Proceed") kittest::click(o.handle);
        },
        MSG_BOX_DIALOG);
    EXPECT_EQ(EditReplaceSel(view, "b", 1, 0, 0), 0);
    EXPECT_FALSE(kittest::valid(frame));
    // The frame is already destroyed, so the page object must let go of it instead of closing it.
    page.ForgetWindow();
}

// A window waiting to be painted when a replace moves a paragraph's text to
// a larger block: it is painted before the change, never with line tables
// into the block that went (the sanitizers watch the reads).
TEST_F(Replacing, AWindowWaitingForPaintIsPaintedBeforeTheTextMoves) {
    ViewPage& page = Open("<P>one<P>two words here");
    ViewPage& second = harness.OpenView(page, 400, 300);
    Elem* text = Nth(page, 1);
    ViewPage::SetText(text, "two words here");  // a block with no room to spare
    page.Layout();
    // Both views show the same element, so both need line tables for the text just set before
    // paint is left pending.
    second.Layout();
    RCT all{0, 0, 300, 400};
    xvt_dwin_invalidate_rect(second.drawing(), &all);
    xvt_dwin_invalidate_rect(page.drawing(), &all);
    PutCaret(page, 1, 3);
    const char* before = text->text;
    EditReplaceSel(page.view(), " more", 5, 0, 0);
    // Proves that the text really moved to another block; if it had grown in place, the test would
    // not reach the case it is about.
    EXPECT_NE(text->text, before);
    harness.app().run_pending();
    EXPECT_EQ(edittest::Readable(text), "two more words here");
    EXPECT_EQ(second.TreeDump(), page.TreeDump());
}
