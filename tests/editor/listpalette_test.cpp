/*
 * Drives the list palette, the dialog that edits a form's SELECT, through its real window on an
 * editable page. The usual path is to open a page, put the selection over a list, open the
 * palette, act on its controls and then compare the rows, the marks and the page's body. Marks are
 * read through FormPalListFlags as one byte for each option, in row order. The fixture's helpers
 * run the application's pending work after each action, so a check that follows sees the settled
 * state; the stale-binding test depends on not doing so at one point. The last test has no window
 * and checks the text built from a set of fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/list.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/tags.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/questions.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::PutCaret;
using edittest::PutSelection;
using testsupport::ViewPage;

namespace {

// A form whose list has three options, b marked.
constexpr const char* THREE = "<FORM><P>x <SELECT NAME=s><OPTION>a<OPTION SELECTED>b<OPTION>c</SELECT> y</FORM>";

// Shared helpers for the palette tests. Each takes the dialog or page it works on, so a test can
// open several pages in turn on the one harness.
class ListPalette : public ::testing::Test {
protected:
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    // The selection over the page's first SELECT, from its start record to
    // after its end record.
    void SelectList(ViewPage& page) {
        const std::string start(1, char(0x7F));
        // Stays -1 until a list is found, which both the outer break and the assertion below rely
        // on.
        int para = -1;
        int32_t from = 0, to = 0;
        for (size_t i = 0; i < page.Elems().size(); ++i) {
            const Elem* e = page.Elems()[i];
            // An element without text has nothing to search, and a std::string may not be built
            // from a null pointer.
            if (!e->text) continue;
            std::string text(e->text, size_t(e->length));
            // Reading text[at + 3] needs four bytes from here on. The sum is on the left because
            // size() - 4 would wrap round to a huge number for a text shorter than four bytes.
            for (size_t at = 0; at + 4 <= text.size(); ++at) {
                // A record starts with the byte 0x7F and has its tag code three bytes further on.
                // The cast keeps a code above 127 from comparing as a negative number where char
                // is signed.
                if (text[at] == char(0x7F) && static_cast<unsigned char>(text[at + 3]) == TAG_SELECT) {
                    para = int(i);
                    from = int32_t(at);
                    // The end record is five bytes long, so adding 5 puts the end of the selection
                    // just after it. The list has to end in the same element's text as it starts.
                    to = int32_t(text.find(edittest::End(TAG_SELECT), at) + 5);
                    break;
                }
            }
            // The break above leaves the inner loop alone; this one stops at the first list, so a
            // later SELECT on the page is not taken instead.
            if (para >= 0) break;
        }
        // A fatal assertion returns from this helper but not from the test that called it, which
        // goes on with the selection as it was.
        ASSERT_GE(para, 0);
        PutSelection(page, para, from, para, to);
    }
    WINDOW OpenPalette(ViewPage& page) {
        WINDOW dlg = FormPalOpenList(page.frame());
        // Work posted while the palette opens is run before the handle goes back, so a test can
        // read the controls straight away. Callers check the handle before using it.
        harness.app().run_pending();
        return dlg;
    }
    WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }
    bool Enabled(WINDOW dlg, long id) { return xvt_vobj_is_enabled(Ctl(dlg, id)); }
    void Click(WINDOW dlg, long id) {
        kittest::click(Ctl(dlg, id));
        harness.app().run_pending();
    }
    // Adds keystrokes to what the field already holds. A test that wants the text alone empties
    // the field first.
    void Type(WINDOW dlg, long id, const std::string& text) {
        kittest::type_text(Ctl(dlg, id), QString::fromStdString(text));
        harness.app().run_pending();
    }
    // Sends the button's event to the dialog itself instead of clicking the control, so the
    // handler runs even when the button is greyed.
    void Press(WINDOW dlg, long id) {
        kittest::send(dlg, kittest::control_event(id, CTL_BUTTON, Ctl(dlg, id)));
        harness.app().run_pending();
    }
    // Selects exactly the rows, as a user's clicks with Ctrl would.
    void Pick(WINDOW dlg, const std::vector<int>& rows) {
        WINDOW list = Ctl(dlg, LIST_PAL_LIST);
        // Row -1 with FALSE clears the whole selection, so rows left from an earlier Pick do not
        // join the new ones.
        xvt_list_set_sel(list, -1, FALSE);
        for (int row : rows) xvt_list_set_sel(list, row, TRUE);
        // One event goes out after the last row is set. For rows 0 and 2 the dialog therefore sees
        // both selected, and never row 0 alone.
        kittest::send(dlg, kittest::control_event(LIST_PAL_LIST, CTL_LIST, list));
        harness.app().run_pending();
    }
    std::vector<std::string> Rows(WINDOW dlg) { return kittest::rows(Ctl(dlg, LIST_PAL_LIST)); }
    // The texts add up over a test, so a test with several cases compares the count before and
    // after.
    std::vector<std::string> Errors() { return harness.app().boxes().texts(KIT_BOX_ERROR); }

    // Declared before the harness, so the resources are there when it is built and are destroyed
    // after it.
    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

// One step a user takes in the palette.
enum class Step { PICK, TYPE, SELECT_BOX, MULTIPLE_BOX, ADD, CHANGE, DELETE, UP, DOWN };
// The defaults let a step without data be written as {Step::ADD}. A TYPE step has to give empty
// rows first, as in {Step::TYPE, {}, "d"}.
struct Action {
    Step step;
    std::vector<int> rows = {};  // PICK
    std::string text = {};       // TYPE into the item field
};

// The actions start from the list a, b, c with b marked. Rows and flags run in parallel, so
// flags[i] is 1 when the option in rows[i] is marked, and beeps counts those sounded by the
// actions alone.
struct EditCase {
    const char* name;
    std::vector<Action> actions;
    std::vector<std::string> rows;
    std::vector<uint8_t> flags;
    long beeps;
};

// A mark belongs to its option and not to its position: with row 0 picked, adding n gives n, a, b,
// c, and b's mark goes from index 1 to index 2. Picking row 1 checks the select box because b is
// marked, so the n added next is marked too; the list is single-choice, so b loses its mark and
// the flags are 0, 1, 0, 0. A refused step beeps once and leaves rows and flags as they were.
const EditCase EDIT_CASES[] = {
    {"add without a selected row goes to the end", {{Step::TYPE, {}, "d"}, {Step::ADD}}, {"a", "b", "c", "d"},
     {0, 1, 0, 0}, 0},
    {"add goes before the first selected row and moves the marks on",
     {{Step::PICK, {0}}, {Step::TYPE, {}, "n"}, {Step::ADD}}, {"n", "a", "b", "c"}, {0, 0, 1, 0}, 0},
    {"a row picked shows its mark, which an add then takes alone",
     {{Step::PICK, {1}}, {Step::TYPE, {}, "n"}, {Step::ADD}}, {"a", "n", "b", "c"}, {0, 1, 0, 0}, 0},
    {"a marked add in a single-choice list clears the other marks",
     {{Step::TYPE, {}, "d"}, {Step::SELECT_BOX}, {Step::ADD}}, {"a", "b", "c", "d"}, {0, 0, 0, 1}, 0},
    {"a marked add in a multiple list keeps the other marks",
     {{Step::MULTIPLE_BOX}, {Step::TYPE, {}, "d"}, {Step::SELECT_BOX}, {Step::ADD}}, {"a", "b", "c", "d"},
     {0, 1, 0, 1}, 0},
    {"change replaces the text in place and marks it alone",
     {{Step::PICK, {2}}, {Step::TYPE, {}, "z"}, {Step::SELECT_BOX}, {Step::CHANGE}}, {"a", "b", "z"}, {0, 0, 1}, 0},
    {"change with no row selected adds", {{Step::TYPE, {}, "z"}, {Step::CHANGE}}, {"a", "b", "c", "z"},
     {0, 1, 0, 0}, 0},
    {"deleting two rows keeps the other marks with their options", {{Step::PICK, {0, 2}}, {Step::DELETE}}, {"b"},
     {1}, 0},
    {"deleting the marked row drops its mark", {{Step::PICK, {1}}, {Step::DELETE}}, {"a", "c"}, {0, 0}, 0},
    {"delete with no row selected beeps", {{Step::DELETE}}, {"a", "b", "c"}, {0, 1, 0}, 1},
    {"the marked second option moved up keeps its mark", {{Step::PICK, {1}}, {Step::UP}}, {"b", "a", "c"},
     {1, 0, 0}, 0},
    {"the first option moved down passes the marked one", {{Step::PICK, {0}}, {Step::DOWN}}, {"b", "a", "c"},
     {1, 0, 0}, 0},
    {"up from the first row beeps", {{Step::PICK, {0}}, {Step::UP}}, {"a", "b", "c"}, {0, 1, 0}, 1},
    {"down from the last row beeps", {{Step::PICK, {2}}, {Step::DOWN}}, {"a", "b", "c"}, {0, 1, 0}, 1},
    {"up with no row selected beeps", {{Step::UP}}, {"a", "b", "c"}, {0, 1, 0}, 1},
    {"two moves carry the option and its mark to the end", {{Step::PICK, {1}}, {Step::DOWN}, {Step::DOWN}},
     {"a", "c", "b"}, {0, 0, 1}, 0},
};

TEST_F(ListPalette, EditsTheOptionsAndTheirMarks) {
    for (const EditCase& c : EDIT_CASES) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open(THREE);
        SelectList(page);
        WINDOW dlg = OpenPalette(page);
        ASSERT_TRUE(dlg);
        ASSERT_EQ(Rows(dlg), (std::vector<std::string>{"a", "b", "c"}));
        // The beep counter runs on from case to case, so the difference is what gets compared.
        long beeps = kittest::beeps();
        for (const Action& a : c.actions) {
            switch (a.step) {
            case Step::PICK: Pick(dlg, a.rows); break;
            case Step::TYPE:
                // Picking a row puts its text in this field. Without emptying it, typing n after
                // picking a would not leave n alone.
                xvt_vobj_set_title(Ctl(dlg, LIST_PAL_ITEM), "");
                Type(dlg, LIST_PAL_ITEM, a.text);
                break;
            case Step::SELECT_BOX: Click(dlg, LIST_PAL_SELECT); break;
            case Step::MULTIPLE_BOX: Click(dlg, LIST_PAL_MULTIPLE); break;
            case Step::ADD: Click(dlg, LIST_PAL_ADD); break;
            // Change and Delete are greyed without a selected row: their
            // events are sent as a click would send them.
            case Step::CHANGE: Press(dlg, LIST_PAL_CHANGE); break;
            case Step::DELETE: Press(dlg, LIST_PAL_DELETE); break;
            // Up and Down are clicked even with no row selected, since the cases expect a beep
            // from the button itself and not a greyed control.
            case Step::UP: Click(dlg, LIST_PAL_UP); break;
            case Step::DOWN: Click(dlg, LIST_PAL_DOWN); break;
            }
        }
        EXPECT_EQ(Rows(dlg), c.rows);
        EXPECT_EQ(FormPalListFlags(dlg), c.flags);
        EXPECT_EQ(kittest::beeps() - beeps, c.beeps);
        Click(dlg, LIST_PAL_CANCEL);
        // Closing has to clear both the window handle and the flags array kept in the view's
        // tools, or the view would go on pointing at a palette that is gone.
        EXPECT_EQ(page.view()->tools->selectListPalette, NULL_WIN);
        EXPECT_EQ(page.view()->tools->optionFlags, nullptr);
    }
}

TEST_F(ListPalette, ShowsTheBoundListAndTheItemClickedOn) {
    ViewPage& page = Open("<FORM><P><SELECT NAME=\"my list\" SIZE=3 MULTIPLE><OPTION SELECTED>one<OPTION>two"
                          "<OPTION SELECTED>three</SELECT></FORM>");
    SelectList(page);
    WINDOW dlg = OpenPalette(page);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(kittest::text(Ctl(dlg, LIST_PAL_NAME)), "my list");
    EXPECT_EQ(kittest::text(Ctl(dlg, LIST_PAL_LINES)), "3");
    EXPECT_TRUE(kittest::checked(Ctl(dlg, LIST_PAL_MULTIPLE)));
    EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(FormPalListFlags(dlg), (std::vector<uint8_t>{1, 0, 1}));
    // A bound list that has a name and options can be written at once, whereas Change has to wait
    // for a row to act on.
    EXPECT_TRUE(Enabled(dlg, LIST_PAL_OK));
    EXPECT_FALSE(Enabled(dlg, LIST_PAL_CHANGE));
    Pick(dlg, {2});
    EXPECT_EQ(kittest::text(Ctl(dlg, LIST_PAL_ITEM)), "three");
    EXPECT_TRUE(kittest::checked(Ctl(dlg, LIST_PAL_SELECT)));
    EXPECT_TRUE(Enabled(dlg, LIST_PAL_CHANGE));
    EXPECT_TRUE(Enabled(dlg, LIST_PAL_DELETE));
    // The select box follows the picked row: "three" was marked and checked it, "two" is not
    // marked and has to uncheck it again.
    Pick(dlg, {1});
    EXPECT_FALSE(kittest::checked(Ctl(dlg, LIST_PAL_SELECT)));
    // A second open raises the one palette.
    EXPECT_EQ(FormPalOpenList(page.frame()), dlg);
    Click(dlg, LIST_PAL_CANCEL);
}

TEST_F(ListPalette, TenOptionsAddedToANewListKeepEveryMark) {
    ViewPage& page = Open("<FORM><P>x y</FORM>");
    // With a caret in plain text there is no list to bind, so the palette opens empty for a new
    // one.
    PutCaret(page, edittest::ParaWith(page, "x y"), 1);
    WINDOW dlg = OpenPalette(page);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(Rows(dlg).empty());
    EXPECT_FALSE(Enabled(dlg, LIST_PAL_OK));
    // Multiple goes on before the first option. In a single-choice list the marked o3 would clear
    // the mark of o0.
    Click(dlg, LIST_PAL_MULTIPLE);
    std::vector<uint8_t> marks;
    for (int i = 0; i < 10; ++i) {
        Type(dlg, LIST_PAL_ITEM, "o" + std::to_string(i));
        EXPECT_TRUE(Enabled(dlg, LIST_PAL_ADD));
        // The click toggles the box, so this relies on Add having unchecked it. Had it stayed
        // checked after o0, o1 would be marked as well and the flags would be 1, 1 instead of 1,
        // 0. Options 0, 3, 6 and 9 end up marked.
        if (i % 3 == 0) Click(dlg, LIST_PAL_SELECT);
        Click(dlg, LIST_PAL_ADD);
        marks.push_back(i % 3 == 0 ? 1 : 0);
        EXPECT_EQ(FormPalListFlags(dlg), marks);
        // Add empties the item field, which is why the next Type needs no clearing first.
        EXPECT_EQ(kittest::text(Ctl(dlg, LIST_PAL_ITEM)), "");
    }
    Type(dlg, LIST_PAL_NAME, "ten");
    EXPECT_TRUE(Enabled(dlg, LIST_PAL_OK));
    Click(dlg, LIST_PAL_OK);
    EXPECT_EQ(page.view()->tools->selectListPalette, NULL_WIN);
    // The text searched for runs as far as o3, so it covers two marked options with two unmarked
    // ones between them.
    EXPECT_NE(Body(page.doc()).find("<SELECT NAME=ten MULTIPLE><OPTION SELECTED>o0<OPTION>o1<OPTION>o2"
                                    "<OPTION SELECTED>o3"),
              std::string::npos)
        << Body(page.doc());
}

// A null written means that OK was refused or called off: the page's body has to be unchanged and
// the palette still open. That can happen without an error box, as when the user answers No.
struct OkCase {
    const char* name;
    const char* html;
    const char* lines;     // typed over the display lines; null: as shown
    bool multiple;         // the box clicked
    const char* answer;    // the question's answer; null: none asked
    const char* written;   // the SELECT as written, or null: nothing written
    const char* error;     // the error box, or null
};
// The question depends on the number of marks in a single-choice list. One mark is written without
// asking; none, or more than one, asks first. With marks on b, c and d, Yes keeps b, the first of
// them, while a multiple list keeps all its marks unasked. SIZE is left out for 1 display line and
// written from 2 on.
const OkCase OK_CASES[] = {
    {"one marked option writes as it is", THREE, nullptr, false, nullptr,
     "<SELECT NAME=s><OPTION>a<OPTION SELECTED>b<OPTION>c</SELECT>", nullptr},
    {"display lines 1 writes no SIZE", THREE, "1", false, nullptr,
     "<SELECT NAME=s><OPTION>a<OPTION SELECTED>b<OPTION>c</SELECT>", nullptr},
    {"display lines 2 writes SIZE", THREE, "2", false, nullptr,
     "<SELECT NAME=s SIZE=2><OPTION>a<OPTION SELECTED>b<OPTION>c</SELECT>", nullptr},
    {"display lines that are not digits are refused", THREE, "x", false, nullptr, nullptr,
     "There is an illegal digit in Display Size field."},
    {"multiple choice writes MULTIPLE", THREE, nullptr, true, nullptr,
     "<SELECT NAME=s MULTIPLE><OPTION>a<OPTION SELECTED>b<OPTION>c</SELECT>", nullptr},
    {"none marked, Yes marks the first", "<FORM><P><SELECT NAME=s><OPTION>a<OPTION>b</SELECT></FORM>", nullptr,
     false, "Yes", "<SELECT NAME=s><OPTION SELECTED>a<OPTION>b</SELECT>", nullptr},
    {"none marked, No writes nothing", "<FORM><P><SELECT NAME=s><OPTION>a<OPTION>b</SELECT></FORM>", nullptr, false,
     "No", nullptr, nullptr},
    {"three marked, Yes keeps the first",
     "<FORM><P><SELECT NAME=s><OPTION>a<OPTION SELECTED>b<OPTION SELECTED>c<OPTION SELECTED>d</SELECT></FORM>",
     nullptr, false, "Yes", "<SELECT NAME=s><OPTION>a<OPTION SELECTED>b<OPTION>c<OPTION>d</SELECT>", nullptr},
    {"three marked in a multiple list are all kept",
     "<FORM><P><SELECT NAME=s MULTIPLE><OPTION SELECTED>a<OPTION SELECTED>b<OPTION SELECTED>c</SELECT></FORM>",
     nullptr, false, nullptr,
     "<SELECT NAME=s MULTIPLE><OPTION SELECTED>a<OPTION SELECTED>b<OPTION SELECTED>c</SELECT>", nullptr},
    {"a list outside a form is refused by the form guard", "<P><SELECT NAME=out><OPTION SELECTED>x</SELECT>",
     nullptr, false, nullptr, nullptr, "Fields may only be inserted into forms."},
    {"markup characters in an option are written as text",
     "<FORM><P><SELECT NAME=s><OPTION SELECTED>a&lt;b&amp;c</SELECT></FORM>", nullptr, false, nullptr,
     "<SELECT NAME=s><OPTION SELECTED>a&lt;b&amp;c</SELECT>", nullptr},
};

TEST_F(ListPalette, OkWritesTheListAsTheUserLeftIt) {
    for (const OkCase& c : OK_CASES) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open(c.html);
        // Taken before the palette opens, to compare with when nothing may be written.
        const std::string before = Body(page.doc());
        SelectList(page);
        WINDOW dlg = OpenPalette(page);
        ASSERT_TRUE(dlg);
        if (c.lines) {
            xvt_vobj_set_title(Ctl(dlg, LIST_PAL_LINES), "");
            Type(dlg, LIST_PAL_LINES, c.lines);
        }
        if (c.multiple) Click(dlg, LIST_PAL_MULTIPLE);
        std::vector<std::string> asked;
        // The question comes up inside the click on OK, so its answer has to be waiting
        // beforehand. Its text lands in asked, which shows afterwards that the question did
        // appear.
        if (c.answer) testsupport::AnswerNextQuestionKeeping(harness.app(), c.answer, &asked);
        size_t errors = Errors().size();
        Click(dlg, LIST_PAL_OK);
        EXPECT_EQ(asked.empty(), c.answer == nullptr);
        if (c.error) {
            // Fatal, because calling back() on an empty vector in the next check would be
            // undefined.
            ASSERT_EQ(Errors().size(), errors + 1);
            EXPECT_EQ(Errors().back(), c.error);
        } else {
            EXPECT_EQ(Errors().size(), errors);
        }
        const std::string body = Body(page.doc());
        if (c.written) {
            EXPECT_NE(body.find(c.written), std::string::npos) << body;
            EXPECT_EQ(page.view()->tools->selectListPalette, NULL_WIN);
        } else {
            EXPECT_EQ(body, before);
            EXPECT_EQ(page.view()->tools->selectListPalette, dlg);
            // A refused OK leaves the palette open, so it is closed here before the next case
            // opens its own page.
            Click(dlg, LIST_PAL_CANCEL);
        }
    }
}

TEST_F(ListPalette, FollowsTheSelectionToAnotherListAndWritesNothingOverAStaleBinding) {
    ViewPage& page = Open("<FORM><P>x <SELECT NAME=one><OPTION>a</SELECT> y <SELECT NAME=two SIZE=4>"
                          "<OPTION>b<OPTION SELECTED>c</SELECT> z</FORM>");
    SelectList(page);
    WINDOW dlg = OpenPalette(page);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(kittest::text(Ctl(dlg, LIST_PAL_NAME)), "one");
    // The selection over the second list re-binds the palette to it.
    const Elem* para = page.view()->selection.start.vpara->elem;
    const std::string text(para->text, size_t(para->length));
    // The start record is searched for with its attributes, which tells the second list from the
    // first. The search for the end record begins there, or it would find the end of the first
    // list.
    const int32_t second = int32_t(text.find(edittest::Start(TAG_SELECT, " NAME=two SIZE=4")));
    const int32_t after = int32_t(text.find(edittest::End(TAG_SELECT), size_t(second)) + 5);
    PutSelection(page, para->index, second, para->index, after);
    EditUpdateForSel(page.view());
    // The palette re-binds when pending work runs, not inside the call above.
    harness.app().run_pending();
    EXPECT_EQ(kittest::text(Ctl(dlg, LIST_PAL_NAME)), "two");
    EXPECT_EQ(kittest::text(Ctl(dlg, LIST_PAL_LINES)), "4");
    EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(FormPalListFlags(dlg), (std::vector<uint8_t>{0, 1}));
    // An edit before the list moves it a tick before the palette follows:
    // Select Only then finds no list where it was bound and only beeps.
    PutCaret(page, para->index, 0);
    const std::string typed = "new ";
    // Four bytes go in at the start, so the list bound at offset second now begins at second + 4.
    // No pending work is run after this until the checks are done, as the palette could then
    // re-bind and the stale binding would be lost.
    ASSERT_EQ(EditReplaceSel(page.view(), typed.data(), int32_t(typed.size()), 0, 0), 1);
    const Selection before = page.view()->selection;
    long beeps = kittest::beeps();
    // Called directly, as is OK below, because the Click helper runs pending work.
    FormPalListSelectOnly(dlg);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_EQ(page.view()->selection.start.offset, before.start.offset);
    EXPECT_EQ(page.view()->selection.end.offset, before.end.offset);
    // OK writes nothing over a list no longer where it was bound.
    const std::string body = Body(page.doc());
    FormPalListOK(dlg);
    EXPECT_EQ(kittest::beeps(), beeps + 2);
    EXPECT_EQ(Body(page.doc()), body);
    EXPECT_EQ(page.view()->tools->selectListPalette, dlg);
    Click(dlg, LIST_PAL_CANCEL);
}

TEST_F(ListPalette, TheContentHoldsOneRecordForEachOption) {
    FormPalListFields f;
    f.name = "n";
    f.lines = "";
    // The length is given so that the string surely holds two bytes, b and the mark byte.
    f.options = {"a", std::string("b\x7F", 2)};
    f.flags = {1, 1};
    std::string attributes, content;
    ASSERT_EQ(FormPalListRun(f, attributes, content), 0);
    // A single-choice list marks the first only; a mark byte in a text
    // cannot start a marker.
    EXPECT_EQ(attributes, " NAME=n");
    // The mark byte comes out as a blank. Both flags are set, yet the second option has no
    // SELECTED. The content carries the list's end record but not its start, whose attributes are
    // returned apart.
    EXPECT_EQ(edittest::Readable(content), "<OPTION SELECTED>a<OPTION>b </SELECT>");
}

}  // namespace
