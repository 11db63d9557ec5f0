/*
 * Sends keys to editable pages and checks the HTML, caret, undo records, clipboard and windows
 * that result. Press turns a string into character events and hands them to PageWinHandleKey one
 * at a time, running pending events after each, so a later key meets a settled page. Paragraph
 * numbers count the containers as well, and offsets are bytes that include the markers in the
 * text. Some tests change global preferences or document flags, which are put back before the next
 * page needs them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/paratree.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::Nth;
using edittest::PutCaret;
using edittest::PutSelection;
using edittest::UndoLines;
using testsupport::ViewPage;

namespace {

// The keys a test presses, one a character: printable characters are typed,
// and "\r" is Return, "\n" Ctrl+Return, "\b" Backspace, "\t" Tab, "\x04"
// Ctrl+D, "\x17" Ctrl+W, "\x15" Ctrl+U; "@" is a click at the insertion point.
class Typing : public ::testing::Test {
protected:
    // The table below turns Multiple spaces off for one row; the setting is global and must not
    // reach the next test.
    ~Typing() override { PrefMultipleSpaces = 1; }
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    // Each key as the page window's key chain takes it.
    void Press(ViewPage& page, const std::string& keys) {
        for (char k : keys) {
            if (k == '@') {
                Click(page);
                continue;
            }
            EVENT ev{};
            ev.type = E_CHAR;
            // Going through unsigned char keeps bytes above 0x7F from becoming negative key codes.
            ev.v.chr.ch = static_cast<unsigned char>(k) == '\r' ? K_ENTER : static_cast<unsigned char>(k);
            // Codes 1 to 26 stand for Ctrl with a letter: 0x17 is 23, and W is the 23rd letter.
            // Backspace, Tab and Return lie in that range too but are keys of their own, so they
            // go without Ctrl, while \n keeps it and serves as Ctrl+Return.
            ev.v.chr.control = k >= 1 && k <= 26 && k != '\b' && k != '\t' && k != '\r';
            PageWinHandleKey(page.view(), &ev);
            harness.app().run_pending();
        }
    }
    // A click of the mouse at the insertion point, as the user would place it.
    void Click(ViewPage& page) {
        PageView* view = page.view();
        // A copy, so that working out the geometry leaves the view's own caret as it is.
        TextPos at = view->caret;
        ViewPositionToGeometry(view, &at);
        // A PNT takes the vertical part first. Subtracting the origins turns page coordinates into
        // window ones, and half the ascent moves the point from the line's top edge into the line,
        // so that the click hits this line and not the one above.
        PNT where{short(at.y - view->yOrigin + at.lineAscent / 2), short(at.x - view->xOrigin)};
        kittest::mouse(page.drawing(), E_MOUSE_DOWN, where);
        // Released where it was pressed, so it counts as a click and not as a drag that selects.
        kittest::mouse(page.drawing(), E_MOUSE_UP, where);
        harness.app().run_pending();
    }
    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

}  // namespace

TEST_F(Typing, EachKeyWritesWhatTheUserExpects) {
    struct Case {
        const char* what;
        const char* html;
        // Counts every element in page order, containers included: in a UL with one LI the UL is
        // 0, the LI 1 and its paragraph 2.
        int para;
        // In bytes, markers included: 6 in a bold abcd is the 4 bytes of the start marker and two
        // letters.
        int32_t offset;
        const char* keys;
        int multipleSpaces;
        // In the click row the typed blank is plain and the one after the caret has become the
        // no-break space. A letter typed straight away turns that one back; after a click it
        // stays, giving a, blank, x, no-break space, b.
        const char* body;
        // A no-break space is one byte in the text though the HTML shows six characters, so four
        // spaces after one letter leave the caret at 5. After Return it is 0, the start of the new
        // paragraph, unless more is typed.
        int32_t caret;  // in the paragraph the caret ends in; -1 unchecked
    } cases[] = {
        {"four spaces after a letter alternate a space and a no-break space", "<P>a", 0, 1, "    ", 1,
         "<P>a &#160; &#160;\n", 5},
        {"a space at a paragraph's start is a no-break space", "<P>a", 0, 0, " ", 1, "<P>&#160;a\n", 1},
        {"in PRE every space stays a space", "<PRE>ab</PRE>", 1, 1, "  ", 1, "<PRE>a  b\n</PRE>", 3},
        {"a space before a space, then a letter: the no-break space turns back", "<P>a b", 0, 1, " x", 1,
         "<P>a x b\n", 3},
        {"a click between the space and the letter keeps the no-break space", "<P>a b", 0, 1, " @x", 1,
         "<P>a x&#160;b\n", 3},
        // Four plain blanks (the caret after them), written as the one HTML shows.
        {"with Multiple spaces off every space is plain", "<P>ab", 0, 1, "    ", 0, "<P>a b\n", 5},
        {"Tab in PRE is a TAB", "<PRE>ab</PRE>", 1, 1, "\t", 1, "<PRE>a\tb\n</PRE>", 2},
        {"Tab elsewhere is a typed space", "<P>ab", 0, 1, "\t", 1, "<P>a b\n", 2},
        {"Return in a P inside an LI makes a second LI", "<UL><LI>ab</UL>", 2, 1, "\r", 1,
         "<UL><LI>a\n<LI>b\n</UL>", 0},
        {"Return in a DT makes a DD", "<DL><DT>ab<DD>c</DL>", 2, 1, "\r", 1, "<DL><DT>a\n<DD>b\n<DD>c\n</DL>", 0},
        {"Return in a DD makes a DT", "<DL><DT>a<DD>bc</DL>", 4, 1, "\r", 1, "<DL><DT>a\n<DD>b\n<DT>c\n</DL>", 0},
        {"Return in a heading ends it, a P follows", "<H2>ab</H2>", 1, 1, "\r", 1, "<H2>a\n</H2><P>b\n", 0},
        {"Return in a heading in an entry goes on in the next entry", "<UL><LI><H2>ab</H2></UL>", 3, 1, "\r", 1,
         "<UL><LI><H2>a\n</H2><LI>b\n</UL>", 0},
        {"Return in PRE keeps one PRE block", "<PRE>ab</PRE>", 1, 1, "\r", 1, "<PRE>a\nb\n</PRE>", 0},
        {"Return before a bold word: the caret stays before the bold", "<P>ab<B>cd</B>", 0, 2, "\rx", 1,
         "<P>ab\n<P>x<B>cd</B>\n", 1},
        {"Return inside bold: the caret stays inside it", "<P><B>abcd</B>", 0, 6, "\rx", 1,
         "<P><B>ab</B>\n<P><B>xcd</B>\n", 5},
        {"Ctrl+Return in the last entry of a nested list: the outer list's next entry",
         "<UL><LI>a<UL><LI>bc</UL></UL>", 5, 1, "\n", 1, "<UL><LI>a\n<UL><LI>b\n</UL><LI>c\n</UL>", 0},
        {"Ctrl+Return in the last entry of a top-level list: a paragraph after the list", "<UL><LI>ab</UL>", 2, 1,
         "\n", 1, "<UL><LI>a\n</UL><P>b\n", 0},
        {"Backspace at a paragraph's start joins it to the one before", "<P>ab<P>cd", 1, 0, "\b", 1, "<P>abcd\n",
         2},
        {"Ctrl+D at a paragraph's end joins the next one to it", "<P>ab<P>cd", 0, 2, "\x04", 1, "<P>abcd\n", 2},
        {"Backspace deletes the character before", "<P>abc", 0, 2, "\b", 1, "<P>ac\n", 1},
        {"Ctrl+W deletes back to the word's start, and one blank", "<P>one two three", 0, 7, "\x17", 1,
         "<P>one three\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the page is opened and the keys are pressed, for each row anew, so a row that
        // turns it off does not affect the next.
        PrefMultipleSpaces = c.multipleSpaces;
        ViewPage& page = Open(c.html);
        PutCaret(page, c.para, c.offset);
        Press(page, c.keys);
        EXPECT_EQ(Body(page.doc()), c.body);
        if (c.caret >= 0) {
            EXPECT_EQ(page.view()->caret.offset, c.caret);
        }
        // Whatever the keys did, a plain insertion point must be left and no stretched selection.
        EXPECT_TRUE(page.view()->selection.start.flags & POS_COLLAPSED);
        page.Close();
    }
}

TEST_F(Typing, KeysThatFindNothingToDeleteLeaveThePageUnmodified) {
    struct Case {
        const char* what;
        int32_t offset;
        const char* keys;
    } cases[] = {
        {"Backspace at the page's start", 0, "\b"},
        {"Ctrl+D at the page's end", 2, "\x04"},
        {"Ctrl+W at the page's start", 0, "\x17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Open("<P>ab");
        PutCaret(page, 0, c.offset);
        Press(page, c.keys);
        EXPECT_EQ(Body(page.doc()), "<P>ab\n");
        EXPECT_FALSE(page.doc()->flags & DOC_MODIFIED);
        // A key without effect must not leave an empty record either, or Undo would be offered
        // with nothing to undo.
        EXPECT_EQ(page.doc()->undo, nullptr);
        page.Close();
    }
}

// A paragraph of two lines: at the second line's start the first line goes,
// its blank where it wrapped with it.
TEST_F(Typing, CtrlUAtALineStartDeletesTheLineBefore) {
    ViewPage& page = Open("<P>" + std::string(40, 'a') + " " + std::string(40, 'b') + " end");
    VPara* para = page.ParaOf(Nth(page, 0));
    // Makes sure there is a second line before lineStart[1] is read.
    ASSERT_GE(para->lineCount, 2);
    int32_t second = int32_t(para->lineStart[1] - Nth(page, 0)->text);
    // 40 letters and the blank at which the line wraps. The rest of the test rests on this, so it
    // stops here if the text wraps elsewhere.
    ASSERT_EQ(second, 41);
    PutCaret(page, 0, second);
    Press(page, "\x15");
    EXPECT_EQ(Body(page.doc()), "<P>" + std::string(40, 'b') + " end\n");
    EXPECT_EQ(page.view()->caret.offset, 0);
    // The key copies what it deletes first.
    EXPECT_EQ(testsupport::ClipboardText(), std::string(40, 'a') + " ");
}

TEST_F(Typing, TypingAndBackspacesInOneBurstAreOneUndoStep) {
    ViewPage& page = Open("<P>xy");
    PutCaret(page, 0, 1);
    Press(page, "abc\b\b");
    EXPECT_EQ(Body(page.doc()), "<P>xay\n");
    // The letters go in at 1, 2 and 3 and the Backspaces take c and b away again, so the one
    // record covers only the a, from 1 to 2. Its empty text says that nothing stood there before.
    EXPECT_EQ(UndoLines(page.doc()->undo), std::vector<std::string>{"1 0,1-0,2 \"\""});
    EXPECT_TRUE(edittest::Enabled(page.frame(), edittest::MENU_UNDO));
    // A click ends the burst: what is typed next is another step.
    Press(page, "@d");
    // Newest first: the d at 2 to 3 is not merged into the older record although it directly
    // follows the a.
    EXPECT_EQ(UndoLines(page.doc()->undo), (std::vector<std::string>{"1 0,2-0,3 \"\"", "1 0,1-0,2 \"\""}));
}

TEST_F(Typing, DeletingASelectionEndsTheBurst) {
    ViewPage& page = Open("<P>one two three");
    PutSelection(page, 0, 4, 0, 8);
    Press(page, "\bx");
    EXPECT_EQ(Body(page.doc()), "<P>one xthree\n");
    // The deletion leaves an empty range at 4 and keeps the lost bytes; the x gets a record of its
    // own, so one Undo takes back the x without restoring the selection's text.
    EXPECT_EQ(UndoLines(page.doc()->undo), (std::vector<std::string>{"1 0,4-0,5 \"\"", "1 0,4-0,4 \"two \""}));
}

TEST_F(Typing, ThePointerHidesWhileTyping) {
    ViewPage& page = Open("<P>ab");
    PutCaret(page, 0, 1);
    long before = kittest::hidden_pointers();
    Press(page, "xy");
    // The count rises once for each of the two keys.
    EXPECT_EQ(kittest::hidden_pointers(), before + 2);
}

TEST_F(Typing, ALockedPageRefusesEveryKey) {
    for (const char* keys : {"x", " ", "\t", "\r", "\n", "\b", "\x04", "\x17", "\x15"}) {
        // Printed in escaped form, since many of these keys are control characters.
        SCOPED_TRACE(testing::PrintToString(std::string(keys)));
        ViewPage& page = Open("<P>ab<P>cd");
        page.doc()->flags |= DOC_LOCKED;
        PutCaret(page, 0, 1);
        size_t warnings = harness.app().boxes().texts(KIT_BOX_WARNING).size();
        Press(page, keys);
        std::vector<std::string> shown = harness.app().boxes().texts(KIT_BOX_WARNING);
        // Exactly one box for the key. As an assertion that stops the test, it also keeps back()
        // from being called on an empty list.
        ASSERT_EQ(shown.size(), warnings + 1);
        EXPECT_EQ(shown.back(), "This page is temporarily locked, you may not change it now.");
        EXPECT_EQ(Body(page.doc()), "<P>ab\n<P>cd\n");
        EXPECT_FALSE(page.doc()->flags & DOC_MODIFIED);
        // The cast brings the complement, which is an int, back to 16 bits. The page is unlocked
        // before it is closed.
        page.doc()->flags &= uint16_t(~DOC_LOCKED);
        page.Close();
    }
}

// A list item may hold its text itself (an edit can leave it so): Return
// there adds an item whose paragraph takes the text after the caret.
TEST_F(Typing, ReturnInAnItemHoldingItsTextAddsAnItem) {
    ViewPage& page = Open("<UL><LI>ab</UL>");
    Elem* item = Nth(page, 1);
    Elem* para = item->children;
    // Text, length and capacity change places together, so that the item owns the letters and the
    // paragraph freed below no longer does.
    std::swap(item->text, para->text);
    std::swap(item->length, para->length);
    std::swap(item->capacity, para->capacity);
    // Unhooked before it is freed, or the tree would keep a pointer to a dead paragraph.
    item->children = nullptr;
    ElemFreeList(para);
    // One element is gone, so the numbers after it have to close up, and the layout made from the
    // old tree has to be built again.
    EditRenumberElems(page.doc());
    page.Layout();
    ASSERT_EQ(edittest::Tree(page), "UL(LI\"ab\")");
    PutCaret(page, 1, 1);
    Press(page, "\r");
    EXPECT_EQ(edittest::Tree(page), "UL(LI\"a\" LI(P\"b\"))");
}

// The page in two windows: what the first one's keys change, the second
// shows as a window opened afresh would, its caret kept in the text it
// stood in.
TEST_F(Typing, ASecondWindowFollowsTypingSplittingAndJoining) {
    ViewPage& page = Open("<P>first paragraph here<P>second one<P>third");
    ViewPage& second = harness.OpenView(page, 544, 400);
    second.Layout();
    // Painted before the typing, so that the comparison at the end covers what was redrawn over
    // old contents.
    ViewRepaint(second.view());
    PutCaret(second, 1, 3);
    PutCaret(page, 1, 0);
    // The window's caret starts at 3 in its paragraph. Typing ab before it moves it to 5, Return
    // at 2 carries it to 3 in the new paragraph, and Backspace joins the two and brings it back to
    // 5.
    Press(page, "ab\r\b");
    EXPECT_EQ(Body(page.doc()), "<P>first paragraph here\n<P>absecond one\n<P>third\n");
    harness.app().run_pending();

    // Opened only after the edits and at the second window's size, so its lines wrap alike and its
    // layout owes nothing to earlier updates.
    ViewPage& fresh = harness.OpenView(page, 544, 400);
    fresh.Layout();
    ViewRepaint(fresh.view());
    harness.app().run_pending();
    EXPECT_EQ(second.TreeDump(), fresh.TreeDump());
    EXPECT_EQ(page.TreeDump(), fresh.TreeDump());
    // The join removed a paragraph, so the caret must point to the layout of the one that is left.
    EXPECT_EQ(second.view()->caret.vpara, second.ParaOf(Nth(page, 1)));
    EXPECT_EQ(second.view()->caret.offset, 5);
    // What each window shows, as the kit keeps it.
    auto pixels = [](const ViewPage& p) { return kittest::grab(p.drawing()).convertToFormat(QImage::Format_RGB32); };
    EXPECT_TRUE(pixels(second) == pixels(fresh));
    EXPECT_TRUE(pixels(page) == pixels(fresh));
}
