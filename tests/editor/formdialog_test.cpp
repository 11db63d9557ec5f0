/*
 * Drives the form dialog of an editable page through its real controls and judges the result by
 * the page's written body, its undo list and the error boxes shown. A test opens a page, places
 * the caret, opens the dialog, then types and clicks; pending events run after each step so that
 * the next check sees a settled state. The caret decides which form the dialog works on, so it is
 * set before the dialog opens and may be moved while it is open. Where layout matters, the view
 * that lived through the edit is compared with a newly laid out one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::PutCaret;
using edittest::PutSelection;
using testsupport::ViewPage;

namespace {

class FormDialog : public ::testing::Test {
protected:
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    // Finds the paragraph by its text and puts the caret just before that text. The update call
    // then lets an open dialog follow the caret; the test that walks out of a form and back in
    // relies on it.
    void Caret(ViewPage& page, const std::string& before) {
        PutCaret(page, edittest::ParaWith(page, before), edittest::OffsetIn(page, before));
        EditUpdateForSel(page.view());
    }
    WINDOW OpenDialog(ViewPage& page) {
        WINDOW dlg = FormPalOpenForm(page.frame());
        harness.app().run_pending();
        return dlg;
    }
    std::string Field(WINDOW dlg) { return kittest::text(xvt_win_get_ctl(dlg, FORM_DLG_LOCATION)); }
    bool Enabled(WINDOW dlg, long id) { return xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, id)); }
    bool Checked(WINDOW dlg, long id) { return xvt_ctl_is_checked(xvt_win_get_ctl(dlg, id)); }
    void Click(WINDOW dlg, long id) {
        kittest::click(xvt_win_get_ctl(dlg, id));
        harness.app().run_pending();
    }
    void Type(WINDOW dlg, const std::string& text) {
        kittest::type_text(xvt_win_get_ctl(dlg, FORM_DLG_LOCATION), QString::fromStdString(text));
        harness.app().run_pending();
    }
    // Boxes pile up over a test, so callers note the count first and compare against it
    // afterwards.
    std::vector<std::string> Errors() { return harness.app().boxes().texts(KIT_BOX_ERROR); }

    // Declared before the harness, so it is built first and destroyed last, and outlives the
    // harness.
    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

// One row of the new-form table. The html must hold the word "one", because the test puts the
// caret there.
struct NewFormCase {
    const char* name;
    const char* html;
    const char* location;
    bool post;
    const char* body;
};
// The location a"b>c shows the order of treatment: the quote becomes %22 and the bracket %3E, and
// the result a%22b%3Ec needs no quotes around it. A blank is not escaped, so "a b" is written
// quoted.
const NewFormCase NEW_FORMS[] = {
    {"a blank in the location is quoted", "<P>one<P>two", "a b", false,
     "<FORM ACTION=\"a b\">one\n</FORM><P>two\n"},
    {"POST is written, GET is not", "<P>one<P>two", "cgi/x", true,
     "<FORM ACTION=cgi/x METHOD=POST>one\n</FORM><P>two\n"},
    {"quotes and brackets are escaped in the URL", "<P>one<P>two", "a\"b>c", false,
     "<FORM ACTION=a%22b%3Ec>one\n</FORM><P>two\n"},
    {"a form ending the page gets a paragraph after it", "<P>one", "x", false,
     "<FORM ACTION=x>one\n</FORM><P>\n"},
    {"a form in a list entry", "<UL><LI>one<LI>two</UL>", "x", false,
     "<UL><LI><FORM ACTION=x>one\n</FORM><LI>two\n</UL>"},
};

}  // namespace

// OK around the caret's paragraph: a new FORM with the typed location and
// method, one undo step; the structure bars come on with it.
TEST_F(FormDialog, OkMakesTheCaretsParagraphAFormAsOneUndoStep) {
    for (const NewFormCase& c : NEW_FORMS) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open(c.html);
        // Taken from the page and not from the case's html, because writing the body adds line
        // ends that the source lacks.
        const std::string before = Body(page.doc());
        Caret(page, "one");
        WINDOW dlg = OpenDialog(page);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(page.view()->tools->formDialog, dlg);
        // The caret is in plain text, so the dialog starts as for a new form: no location, GET
        // checked, and OK disabled until something is typed.
        EXPECT_EQ(Field(dlg), "");
        EXPECT_FALSE(Enabled(dlg, FORM_DLG_OK));
        EXPECT_TRUE(Checked(dlg, FORM_DLG_GET));
        Type(dlg, c.location);
        EXPECT_TRUE(Enabled(dlg, FORM_DLG_OK));
        if (c.post) Click(dlg, FORM_DLG_POST);
        EXPECT_EQ(Checked(dlg, FORM_DLG_POST), c.post);
        Click(dlg, FORM_DLG_OK);
        EXPECT_EQ(Body(page.doc()), c.body);
        EXPECT_EQ(page.view()->tools->formDialog, NULL_WIN) << "OK closes the dialog";
        EXPECT_TRUE(page.view()->flags & VIEW_SHOW_BARS);
        EXPECT_TRUE(page.doc()->flags & DOC_MODIFIED);
        // A second view of the same document, laid out from nothing. Equal dumps mean the edited
        // view was updated to just what a full layout gives.
        ViewPage& fresh = harness.OpenView(page, 544, 400);
        fresh.Layout();
        EXPECT_EQ(page.TreeDump(), fresh.TreeDump());
        fresh.Close();
        // Must stop the test when null, since the next line reads through the pointer.
        ASSERT_TRUE(page.doc()->undo);
        EXPECT_FALSE(page.doc()->undo->next) << "one undo step";
        UndoStep(page.view(), true);
        EXPECT_EQ(Body(page.doc()), before);
        page.Close();
    }
}

// The user's own choice of the border setting stands.
TEST_F(FormDialog, ABorderSettingTheUserChoseIsKept) {
    ViewPage& page = Open("<P>one<P>two");
    // Marks the border setting as chosen while the bars are off. Without this mark, OK would turn
    // them on, as the previous test expects.
    page.view()->flags |= VIEW_BARS_CHOSEN;
    Caret(page, "one");
    WINDOW dlg = OpenDialog(page);
    Type(dlg, "x");
    Click(dlg, FORM_DLG_OK);
    EXPECT_EQ(Body(page.doc()), "<FORM ACTION=x>one\n</FORM><P>two\n");
    EXPECT_FALSE(page.view()->flags & VIEW_SHOW_BARS);
}

// Inside a form the dialog shows its location and method and follows the
// selection out of it; OK changes the form's attributes only.
TEST_F(FormDialog, TheDialogShowsTheFormAtTheSelectionAndChangesIt) {
    // The method is in small letters on purpose: undo must bring back METHOD=post as it was
    // written, not the capitals the dialog writes for a new form.
    ViewPage& page = Open("<FORM ACTION=old/x METHOD=post><P>one</FORM><P>two");
    Caret(page, "one");
    WINDOW dlg = OpenDialog(page);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(Field(dlg), "old/x");
    EXPECT_TRUE(Checked(dlg, FORM_DLG_POST));
    EXPECT_TRUE(Enabled(dlg, FORM_DLG_OK));
    // The dialog stays open while the caret leaves the form, so its fields must fall back to the
    // new-form state and fill again on return.
    Caret(page, "two");
    EXPECT_EQ(Field(dlg), "");
    EXPECT_TRUE(Checked(dlg, FORM_DLG_GET));
    EXPECT_FALSE(Enabled(dlg, FORM_DLG_OK));
    Caret(page, "one");
    EXPECT_EQ(Field(dlg), "old/x");
    // GET is written by leaving METHOD out, so the expected tag has just its ACTION.
    Click(dlg, FORM_DLG_GET);
    Click(dlg, FORM_DLG_OK);
    EXPECT_EQ(Body(page.doc()), "<FORM ACTION=old/x>one\n</FORM><P>two\n");
    UndoStep(page.view(), true);
    EXPECT_EQ(Body(page.doc()), "<FORM ACTION=old/x METHOD=post>one\n</FORM><P>two\n");
}

TEST_F(FormDialog, OkRefusesTwoFormsAndABadLocationChangingNothing) {
    ViewPage& page = Open("<FORM ACTION=a><P>one</FORM><FORM ACTION=b><P>two</FORM><P>three");
    const std::string before = Body(page.doc());
    // Runs from the start of "one" to two characters into "two", and so touches both forms.
    PutSelection(page, edittest::ParaWith(page, "one"), 0, edittest::ParaWith(page, "two"), 2);
    WINDOW dlg = OpenDialog(page);
    Type(dlg, "c");
    // Counted just before OK, so that the boxes checked below are the ones OK raised.
    size_t errors = Errors().size();
    Click(dlg, FORM_DLG_OK);
    ASSERT_EQ(Errors().size(), errors + 1);
    EXPECT_EQ(Errors().back(), "You may not put one form inside another");
    EXPECT_EQ(page.view()->tools->formDialog, dlg) << "the dialog stays for another try";

    // A selection from plain text over a form would put that form in the new one.
    PutSelection(page, edittest::ParaWith(page, "two"), 0, edittest::ParaWith(page, "three"), 2);
    Click(dlg, FORM_DLG_OK);
    ASSERT_EQ(Errors().size(), errors + 2);
    EXPECT_EQ(Errors().back(), "You may not put one form inside another");

    // Plain text outside both forms, so the nesting refusal cannot apply and the location itself
    // is judged. The slash passes elsewhere, as in cgi/x; the star is what is refused.
    Caret(page, "three");
    Type(dlg, "cgi/a*b");
    Click(dlg, FORM_DLG_OK);
    ASSERT_EQ(Errors().size(), errors + 3);
    EXPECT_EQ(Errors().back(), "This name contains illegal characters or is too long.");
    EXPECT_EQ(Body(page.doc()), before);
    // Three refusals in a row must leave no undo step at all, not even an empty one.
    EXPECT_EQ(page.doc()->undo, nullptr);
}

struct RemoveCase {
    const char* name;
    const char* html;
    const char* body;   // null: unchanged
    const char* error;  // null: none
};
// An image does not count as a field, so its form may go while the paragraph stays. With no form
// at the caret the command does nothing and shows no box.
const RemoveCase REMOVES[] = {
    {"a form with an image only", "<FORM ACTION=x><P>one <IMG SRC=a.gif></FORM><P>two",
     "<P>one <IMG SRC=a.gif>\n<P>two\n", nullptr},
    {"a form with a field", "<FORM ACTION=x><P>one <INPUT NAME=q></FORM><P>two", nullptr,
     "Please remove the field elements before deleting the form."},
    {"no form", "<P>one<P>two", nullptr, nullptr},
};

TEST_F(FormDialog, RemovingAFormKeepsItsParagraphsUnlessItHoldsFields) {
    for (const RemoveCase& c : REMOVES) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open(c.html);
        const std::string before = Body(page.doc());
        Caret(page, "one");
        size_t errors = Errors().size();
        FormPalRemoveForm(page.view());
        EXPECT_EQ(Body(page.doc()), c.body ? c.body : before);
        EXPECT_EQ(Errors().size(), errors + (c.error ? 1 : 0));
        // The size is tested again because the expectation above does not stop the test, and
        // back() on an empty list is undefined.
        if (c.error && Errors().size() > errors) {
            EXPECT_EQ(Errors().back(), c.error);
        }
        // Undo is tried just for rows that changed the page; the others made no step to take back.
        if (c.body) {
            UndoStep(page.view(), true);
            EXPECT_EQ(Body(page.doc()), before);
        }
        page.Close();
    }
}

// Text "one" ends its own list entry, but a second entry follows that one, so it has a follower.
// Text "two" ends the last entry of a list that ends the page, so neither it nor an ancestor has
// one.
TEST_F(FormDialog, HasFollowerLooksAtTheParagraphAndItsAncestors) {
    ViewPage& page = Open("<UL><LI>one<LI>two</UL>");
    VPara* first = page.ParaOf(edittest::Nth(page, edittest::ParaWith(page, "one")));
    VPara* second = page.ParaOf(edittest::Nth(page, edittest::ParaWith(page, "two")));
    EXPECT_TRUE(VParaHasFollower(first));
    EXPECT_FALSE(VParaHasFollower(second));
}

// A form made at any paragraph of a page the reader made of loose pieces
// keeps the views in step with the tree, and Undo gives the page back.
TEST_F(FormDialog, AFormIsMadeWholeAtEveryParagraphOfAnOddTree) {
    // List entries and definitions without their lists, so the reader has to build a tree from
    // pieces that do not belong together.
    const std::string html = "<LI>loose<DD>def<H2>head</H2><DL><DT>term</DL><BLOCKQUOTE>quote</BLOCKQUOTE>";
    // Opened just to count the elements. The same html gives the same tree each time, so an index
    // from this count is good for the pages opened in the loop.
    ViewPage& probe = Open(html);
    const size_t count = probe.Elems().size();
    probe.Close();
    int made = 0;
    for (size_t i = 0; i < count; ++i) {
        ViewPage& page = Open(html);
        Elem* e = edittest::Nth(page, int(i));
        // The caret needs an element that carries text itself; containers and empty elements are
        // passed over.
        if (e->children || !e->text) {
            page.Close();
            continue;
        }
        SCOPED_TRACE(std::string(e->text, size_t(e->length)));
        const std::string before = Body(page.doc());
        PutCaret(page, int(i), 0);
        WINDOW dlg = OpenDialog(page);
        Type(dlg, "x");
        Click(dlg, FORM_DLG_OK);
        ViewPage& fresh = harness.OpenView(page, 544, 400);
        fresh.Layout();
        ViewRepaint(fresh.view());
        harness.app().run_pending();
        EXPECT_EQ(page.TreeDump(), fresh.TreeDump());
        fresh.Close();
        // A form need not come about at each place, so successes are counted while the view and
        // undo checks run either way.
        if (Body(page.doc()).find("<FORM ACTION=x>") != std::string::npos) ++made;
        while (page.doc()->undo) UndoStep(page.view(), true);
        EXPECT_EQ(Body(page.doc()), before);
        page.Close();
    }
    // Keeps the test from passing when OK makes no form anywhere.
    EXPECT_GE(made, 4);
}
