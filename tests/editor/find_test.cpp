/*
 * Opens small HTML pages in a test harness and runs the editor's search and replace on them, by
 * direct calls and through the Find / Replace dialog. A test places a caret or selection, sets the
 * options, searches, and reads the outcome back from the view's selection, the dialog's controls,
 * the page's body or its undo list. The search text and options belong to no page and outlive the
 * dialog, so the fixture resets them around every test. Clicks and typing are followed by a run of
 * the pending work, so that the checks see its results.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::PutCaret;
using edittest::PutSelection;
using edittest::Readable;
using testsupport::ViewPage;

namespace {

// Results are read back as short strings such as "fox at 0,2" or "caret 4,5", so one comparison
// checks the text, the paragraph and the offset together.
class Find : public ::testing::Test {
protected:
    // The setters take no view, so what one test sets would still hold in the next. The dialog
    // test relies on this reset: it expects Find to be disabled until something is typed.
    Find() { FindReset(); }
    // A destructor's body runs before its members are destroyed, so the harness still exists
    // during this reset.
    ~Find() override { FindReset(); }
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    // The selected bytes with their markers as tags, and where they stand.
    // The paragraph is its number in pre-order, as PutCaret takes it.
    static std::string Selected(const ViewPage& page) {
        // When the selection is collapsed the place comes from the view's caret, not from the
        // selection's start.
        const Selection& sel = page.view()->selection;
        if (sel.start.flags & POS_COLLAPSED) return "caret " + Where(page, page.view()->caret);
        // Both offsets must count in the same text for the subtraction below to give a length, so
        // a selection over two paragraphs is only named.
        if (sel.start.vpara != sel.end.vpara) return "across paragraphs";
        const Elem* e = sel.start.vpara->elem;
        return Readable(std::string(e->text + sel.start.offset, size_t(sel.end.offset - sel.start.offset))) + " at " +
               Where(page, sel.start);
    }
    // Finds the paragraph's number by comparing its element with the page's elements in order.
    // Containers count too: in "<P>none<UL><LI>a fox</UL>" the list is 1, its entry 2 and the text
    // "a fox" 3.
    static std::string Where(const ViewPage& page, const TextPos& pos) {
        std::vector<Elem*> elems = page.Elems();
        // Stays -1 when the place has no paragraph or its element is not in the page, so a stale
        // place shows up in the compared string.
        int para = -1;
        for (size_t i = 0; i < elems.size(); ++i)
            if (pos.vpara && elems[i] == pos.vpara->elem) para = int(i);
        return std::to_string(para) + "," + std::to_string(pos.offset);
    }
    // Two of the setters mean the opposite of the arguments: they take "ignore case" and
    // "forward", so matchCase and backward are negated. Whole words is two settings, one for each
    // end of the word, and both are set alike here.
    void Options(const std::string& text, bool matchCase, bool wholeWords, bool backward) {
        FindSetSearchText(text);
        FindSetIgnoreCase(!matchCase);
        FindSetWordStart(wholeWords);
        FindSetWordEnd(wholeWords);
        FindSetDirection(!backward);
    }
    std::string Field(WINDOW dlg, long id) { return kittest::text(xvt_win_get_ctl(dlg, id)); }
    // The pending work is run after the click so that the caller can check the selection, the
    // labels and even the dialog's closing at once.
    void Click(WINDOW dlg, long id) {
        kittest::click(xvt_win_get_ctl(dlg, id));
        harness.app().run_pending();
    }
    void Type(WINDOW dlg, long id, const std::string& text) {
        // Latin-1 turns each byte into one character, so 8-bit letters are typed as the same
        // single letters the page text holds.
        kittest::type_text(xvt_win_get_ctl(dlg, id), QString::fromLatin1(text.c_str()));
        harness.app().run_pending();
    }

    // Declared before the harness, so the resources are set up first and torn down last.
    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

}  // namespace

// Each case searches once from a caret (or selection) with the options and
// tells what got selected; the page is one paragraph or a few.
TEST_F(Find, ASearchSelectsTheNextHitOverMarkersAndByTheWordAndCaseOptions) {
    struct Case {
        const char* what;
        std::string html;
        // A negative number stands for the fixed selection made in the loop below instead of a
        // caret, and offset is then not used.
        int para;
        // Counts bytes of the stored text, in which a marker such as a B start takes up room.
        int32_t offset;
        std::string text;
        bool matchCase, wholeWords, backward;
        std::string selected;
    };
    const std::string b = edittest::Start(TAG_B), endB = edittest::End(TAG_B);
    // With whole words, "cathedral cat." is passed over at 0, where "cat" is followed by "h", and
    // hit at 10, where a full stop follows. Going backward from 12 in "x,cat dogcat", the "cat" at
    // 9 has a "g" before it and is refused, so the hit is the one at 2 after the comma. Ignoring
    // case does not reach 8-bit letters: the capital at 0 is no match for the small one, and the
    // hit is at 4.
    const Case cases[] = {
        {"letters on both sides of a B start", "<P>xa<B>b</B>y", 0, 0, "ab", false, false, false,
         "a<B>b at 0,1"},
        {"whole words skip a longer word", "<P>cathedral cat.", 0, 0, "cat", false, true, false, "cat at 0,10"},
        {"whole words before a no-break space", "<P>cats cat&nbsp;x", 0, 0, "cat", false, true, false,
         "cat at 0,5"},
        {"whole words at a paragraph's start", "<P>x<P>cat", 0, 0, "cat", false, true, false, "cat at 1,0"},
        {"a leading blank tests only the word end", "<P>xcat cat", 0, 0, " cat", false, true, false,
         " cat at 0,4"},
        {"capitals find small and mixed letters", "<P>one MiXed", 0, 0, "MIXED", false, false, false,
         "MiXed at 0,4"},
        {"matching case passes other cases by", "<P>Cat CAT cat", 0, 0, "cat", true, false, false,
         "cat at 0,8"},
        {"8-bit letters match exactly", "<P>\xC9t\xE9 \xE9t\xE9", 0, 0, "\xE9t\xE9", false, false, false,
         "\xE9t\xE9 at 0,4"},
        {"forward goes on from the selection's end", "<P>ab ab ab", -1, 0, "ab", false, false, false,
         "ab at 0,6"},
        {"into the next paragraphs and a list", "<P>none<UL><LI>a fox</UL>", 0, 2, "fox", false, false, false,
         "fox at 3,2"},
        {"backward the letter just before the caret", "<P>abc", 0, 2, "b", false, false, true, "b at 0,1"},
        {"backward whole words after a comma", "<P>x,cat dogcat", 0, 12, "cat", false, true, true, "cat at 0,2"},
        {"backward over a B start", "<P>xa<B>b</B>y", 0, 13, "ab", false, false, true, "a<B>b at 0,1"},
        {"backward into the paragraph before", "<P>fox one<P>two", 1, 3, "fox", false, false, true,
         "fox at 0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Open(c.html);
        if (c.para < 0)
            PutSelection(page, 0, 3, 0, 5);
        else
            PutCaret(page, c.para, c.offset);
        Options(c.text, c.matchCase, c.wholeWords, c.backward);
        EXPECT_EQ(FindDoSearch(page.view()), 1);
        EXPECT_EQ(Selected(page), c.selected);
        EXPECT_NE(page.view()->flags & VIEW_FIND_FOUND, 0);
        EXPECT_EQ(page.view()->state & VIEW_STATE_SEL_CHANGED, 0) << "the search's own selection is no change";
        page.Close();
    }
}

// The button's label follows the search state: "Find" at first, "Find Next" after a hit and "Wrap
// & Find" after a miss. The next search after a miss starts from the other end of the page, so the
// calls below depend on their order.
TEST_F(Find, AMissShowsNotFoundLeavesTheCaretAtTheSelectionsEndAndWrapsToTheOtherEnd) {
    ViewPage& page = Open("<P>fox one<P>two fox<UL><LI>a fox</UL>");
    WINDOW dlg = FindDlgOpen(page.frame());
    ASSERT_TRUE(dlg);
    harness.app().run_pending();
    EXPECT_EQ(Field(dlg, FIND_DLG_FIND), "Find");
    EXPECT_EQ(Field(dlg, FIND_DLG_STATUS), "");
    // Forwards from a selection in the last paragraph (the list item's):
    // nothing after it.
    PutSelection(page, 4, 2, 4, 5);
    Options("fox", false, false, false);
    EXPECT_EQ(FindDoSearch(page.view()), 0);
    EXPECT_EQ(Field(dlg, FIND_DLG_STATUS), "Not Found: fox");
    // The selection 2 to 5 collapses to its end, the side a forward search was heading for.
    EXPECT_EQ(Selected(page), "caret 4,5");
    EXPECT_EQ(Field(dlg, FIND_DLG_FIND), "Wrap & Find");
    EXPECT_EQ(FindDoSearch(page.view()), 1);
    EXPECT_EQ(Selected(page), "fox at 0,0");
    EXPECT_EQ(Field(dlg, FIND_DLG_FIND), "Find Next");
    EXPECT_EQ(Field(dlg, FIND_DLG_STATUS), "");
    // Backwards from the first hit: a miss, then from the end of the page,
    // which ends in a list.
    FindSetDirection(0);
    EXPECT_EQ(FindDoSearch(page.view()), 0);
    // Going backward, the selection 0 to 3 collapses to its start instead, again the side the
    // search was heading for.
    EXPECT_EQ(Selected(page), "caret 0,0");
    EXPECT_EQ(FindDoSearch(page.view()), 1);
    EXPECT_EQ(Selected(page), "fox at 4,2");
    // A selection change of the user's puts the button back.
    PutCaret(page, 0, 1);
    EditUpdateForSel(page.view());
    EXPECT_EQ(Field(dlg, FIND_DLG_FIND), "Find");
    // Both flags go together: a wrap left pending would make the next search start from the page's
    // end instead of the new caret.
    EXPECT_EQ(page.view()->flags & (VIEW_FIND_FOUND | VIEW_FIND_WRAP), 0);
    // The status keeps 99 characters.
    Options(std::string(150, 'q'), false, false, false);
    FindDoSearch(page.view());
    // "Not Found: " takes 11 characters, which leaves 88 of the 150 letters within the 99.
    EXPECT_EQ(Field(dlg, FIND_DLG_STATUS), "Not Found: " + std::string(88, 'q'));
    page.Close();
}

TEST_F(Find, TheDialogFindsAndReplacesAsTyped) {
    ViewPage& page = Open("<P>a fox and a <B>fox</B><P>no fox");
    WINDOW frame = page.frame();
    CmdFindReplace(frame);
    harness.app().run_pending();
    // The view's tools hold the dialog's handle, which is how a second command can find the one
    // already open.
    WINDOW dlg = page.view()->tools->findDialog;
    ASSERT_TRUE(dlg);
    // A second Find / Replace raises the same dialog.
    CmdFindReplace(frame);
    EXPECT_EQ(page.view()->tools->findDialog, dlg);
    // The reset left no search text, so there is nothing to find yet.
    EXPECT_FALSE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, FIND_DLG_FIND)));
    Type(dlg, FIND_DLG_WHAT, "fox");
    // Typing alone stores the text; no button has to be pressed first.
    EXPECT_EQ(FindSearchText(), "fox");
    EXPECT_TRUE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, FIND_DLG_FIND)));
    EXPECT_TRUE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, FIND_DLG_REPLACE_ALL)));
    Type(dlg, FIND_DLG_WITH, "cat");
    PutCaret(page, 0, 0);
    Click(dlg, FIND_DLG_FIND);
    EXPECT_EQ(Selected(page), "fox at 0,2");
    EXPECT_EQ(Field(dlg, FIND_DLG_FIND), "Find Next");
    // Replace takes the hit and finds the next, inside the bold.
    Click(dlg, FIND_DLG_REPLACE);
    // "a fox and a " is 12 bytes, the same after the replacement since "cat" is as long as "fox",
    // and the B start marker takes 4 more, which gives 16.
    EXPECT_EQ(Selected(page), "fox at 0,16");
    Click(dlg, FIND_DLG_REPLACE);
    EXPECT_EQ(Body(page.doc()), "<P>a cat and a <B>cat</B>\n<P>no fox\n");
    // The second Replace has again moved on to the next hit, now in the following paragraph.
    EXPECT_EQ(Selected(page), "fox at 1,3");
    // Each replacement is its own undo step.
    EXPECT_EQ(edittest::UndoLines(page.doc()->undo).size(), 2u);
    // Whole Words, Match Case and Search Backward set the shared options.
    Click(dlg, FIND_DLG_WHOLE_WORDS);
    Click(dlg, FIND_DLG_MATCH_CASE);
    Click(dlg, FIND_DLG_BACKWARD);
    EXPECT_FALSE(FindIsForward());
    EXPECT_FALSE(FindIsIgnoringCase());
    EXPECT_EQ(FindCurrentQuery().wordStart, true);
    Click(dlg, FIND_DLG_CLOSE);
    // The handle is cleared on closing, so the next command opens a new dialog and dlg must be
    // read again.
    EXPECT_EQ(page.view()->tools->findDialog, NULL_WIN);
    // The texts and options outlive the dialog.
    CmdFindReplace(frame);
    harness.app().run_pending();
    dlg = page.view()->tools->findDialog;
    EXPECT_EQ(Field(dlg, FIND_DLG_WHAT), "fox");
    EXPECT_EQ(Field(dlg, FIND_DLG_WITH), "cat");
    EXPECT_TRUE(kittest::checked(xvt_win_get_ctl(dlg, FIND_DLG_BACKWARD)));
    EXPECT_TRUE(kittest::checked(xvt_win_get_ctl(dlg, FIND_DLG_WHOLE_WORDS)));
    Click(dlg, FIND_DLG_CLOSE);
    page.Close();
}

TEST_F(Find, ReplaceAllIsOneStepDrawnOnceAndKeepsTheSelectionWhenNothingIsFound) {
    ViewPage& page = Open("<P>fox one fox<P>two<P>a FOX<P>the fox");
    const std::string before = Body(page.doc());
    // Nothing to replace: the selection stays.
    PutSelection(page, 1, 0, 1, 2);
    // The backward option is on to show that Replace All covers the whole page all the same and
    // leaves the option as it was.
    Options("zebra", false, false, true);
    FindSetReplaceText("cat");
    EXPECT_EQ(FindReplaceAllInView(page.view()), 0);
    EXPECT_EQ(Selected(page), "tw at 1,0");
    EXPECT_EQ(page.doc()->undo, nullptr);
    // Four hits in three paragraphs: each changed line drawn once.
    Options("fox", false, false, true);
    harness.app().record_draws(nullptr);
    EXPECT_EQ(FindReplaceAllInView(page.view()), 4);
    harness.app().run_pending();
    EXPECT_EQ(Body(page.doc()), "<P>cat one cat\n<P>two\n<P>a cat\n<P>the cat\n");
    // Counts the draws by their text. Words are drawn one by one, so "one" is a probe for the
    // first paragraph: drawing that line after each of its two hits would count it twice.
    std::map<std::string, int> drawn;
    for (const kittest::DrawCall& d : harness.app().draws())
        if (d.call == "draw_text") ++drawn[d.text];
    EXPECT_EQ(drawn["one"], 1);
    EXPECT_EQ(drawn["the"], 1);
    // The paragraph without a hit may be left undrawn, so none is accepted as well as one.
    EXPECT_LE(drawn["two"], 1);
    EXPECT_EQ(drawn["cat"], 4);
    EXPECT_FALSE(FindIsForward()) << "the direction is given back";
    // Four hits make one step here, while the dialog's Replace records one for each hit.
    ASSERT_EQ(edittest::UndoLines(page.doc()->undo).size(), 1u);
    // One Undo gives the page back, laid out once again; Redo replaces all.
    harness.app().clear_draws();
    UndoCmd(page.frame());
    harness.app().run_pending();
    EXPECT_EQ(Body(page.doc()), before);
    drawn.clear();
    for (const kittest::DrawCall& d : harness.app().draws())
        if (d.call == "draw_text") ++drawn[d.text];
    EXPECT_EQ(drawn["one"], 1);
    // Three and not four, since the map tells case apart and "FOX" is counted under its own key.
    EXPECT_EQ(drawn["fox"], 3);
    UndoRedoCmd(page.frame());
    harness.app().run_pending();
    EXPECT_EQ(Body(page.doc()), "<P>cat one cat\n<P>two\n<P>a cat\n<P>the cat\n");
    // Puts the first text back, as the next replacement is worked out from it.
    UndoCmd(page.frame());
    harness.app().run_pending();
    // An empty Replace With deletes each hit.
    FindSetReplaceText("");
    Options("o", true, false, false);
    // Two in the words "fox" and one in "one" in the first paragraph, one in "two" and one in the
    // last "fox". The capital in "FOX" stays because case is matched.
    EXPECT_EQ(FindReplaceAllInView(page.view()), 5);
    EXPECT_EQ(Body(page.doc()), "<P>fx ne fx\n<P>tw\n<P>a FOX\n<P>the fx\n");
    page.Close();
}

TEST_F(Find, WordStartsAndMarkersBeforeAPlaceAreReadFromTheTextsStart) {
    const std::string img = edittest::Start(TAG_IMG, " SRC=x.gif");
    const std::string b = edittest::Start(TAG_B);
    struct Case {
        std::string text;
        // Byte offset at which the word would begin, so a marker in front of it is counted in
        // full.
        size_t candidate;
        int wordStart;
    };
    // A B start is looked through: after "a," the comma decides and a word starts, after "a" the
    // letter decides and none does. An image ends a word by itself. A no-break space is a blank,
    // an accented letter a letter. The literals are split after the hex escapes because "c" and
    // "a" would otherwise be read as more hex digits.
    const Case cases[] = {
        {"cat", 0, 1},
        {"a cat", 2, 1},
        {"acat", 1, 0},
        {"a," + b + "cat", 2 + b.size(), 1},
        {"a" + b + "cat", 1 + b.size(), 0},
        {"a" + img + "cat", 1 + img.size(), 1},
        {"a\xA0" "cat", 2, 1},
        {"\xE9" "cat", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Readable(c.text));
        EXPECT_EQ(FindAtWordStart(c.text.c_str(), c.text.c_str() + c.candidate), c.wordStart);
    }
    const std::string text = "x" + b + "y" + img + "z";
    // No marker lies before the place, so the answer is the start of the text.
    EXPECT_EQ(FindMarkerBefore(text.c_str(), text.c_str() + 1), text.c_str());
    // The nearest marker is found even with "z" between it and the place. The image starts after
    // "x", the B start and "y", hence 2 plus the B start's size.
    EXPECT_EQ(FindMarkerBefore(text.c_str(), text.c_str() + text.size()), text.c_str() + 2 + b.size());
}

TEST_F(Find, FindNextFollowsTheSearchTextAndBeepsWithoutOne) {
    ViewPage& page = Open("<P>one two one");
    EXPECT_FALSE(FindHasSearchText());
    // Without a search text nothing is searched and the result is the same 0 as for a miss.
    EXPECT_EQ(FindDoSearch(page.view()), 0);
    PutCaret(page, 0, 0);
    FindSetSearchText("one");
    CmdFindNext(page.frame());
    // The first call selects the "one" at 0, and the second goes on from that selection's end and
    // reaches the one at 8.
    CmdFindNext(page.frame());
    EXPECT_EQ(Selected(page), "one at 0,8");
    page.Close();
}
