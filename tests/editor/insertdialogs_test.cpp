/*
 * Works the special-character and link dialogs through their own controls, then reads back the
 * page, the dialog's fields and the view's record of the open dialog. The fixture opens an
 * editable page; a test places a caret or a selection on it, opens a dialog on the page's frame
 * and presses its buttons. Pending events are run after an opening, a click or typing, before the
 * outcome is read. Recent links are not tied to a page, so the fixture clears them when a test
 * ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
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
using edittest::UndoLines;
using testsupport::ViewPage;

namespace {

// Members are destroyed in reverse order of declaration, so the harness with its pages goes while
// the resources still exist.
class InsertDialogs : public ::testing::Test {
protected:
    ~InsertDialogs() override { ClipClearRecentLinks(); }
    ViewPage& Open(const std::string& html, const char* url = "http://test/dir/page.html") {
        ViewPage& page = harness.Open(html, url);
        // Set before the layout and the edit menu, so that both already meet an editable page.
        page.doc()->flags |= DOC_EDITABLE;
        page.Layout();
        ViewRepaint(page.view());
        edittest::GiveEditMenu(page.frame());
        harness.app().run_pending();
        return page;
    }
    // The end is the start plus the length in bytes: "two" in "one two" is selected from offset 4
    // to 7. The editor is told of the new selection before a dialog opens on it.
    void SelectText(ViewPage& page, const std::string& what) {
        int para = edittest::ParaWith(page, what);
        int32_t at = edittest::OffsetIn(page, what);
        PutSelection(page, para, at, para, at + int32_t(what.size()));
        EditUpdateForSel(page.view());
    }
    std::string Field(WINDOW dlg, long id) { return kittest::text(xvt_win_get_ctl(dlg, id)); }
    bool Enabled(WINDOW dlg, long id) { return xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, id)); }
    // Runs the queued events as well, so a caller can read the button's effect on its next line.
    void Click(WINDOW dlg, long id) {
        kittest::click(xvt_win_get_ctl(dlg, id));
        harness.app().run_pending();
    }

    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

}  // namespace

TEST_F(InsertDialogs, SpecialCharactersOkTwiceTypesTwoCharactersAsOneStep) {
    ViewPage& page = Open("<P>ab");
    PutCaret(page, 0, 1);
    WINDOW dlg = InsertCharDlgOpen(page.frame());
    harness.app().run_pending();
    ASSERT_TRUE(dlg);
    WINDOW list = xvt_win_get_ctl(dlg, CHAR_DLG_LIST);
    std::vector<std::string> rows = kittest::rows(list);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(kittest::selected_rows(list), std::vector<int>{0});
    kittest::pick_row(list, 1);
    Click(dlg, CHAR_DLG_OK);
    Click(dlg, CHAR_DLG_OK);
    const std::string text(page.FirstText()->text, size_t(page.FirstText()->length));
    // Two letters and two inserted bytes make 4, so a character takes one byte here. The bytes at
    // offsets 1 and 2 are the same and lie outside ASCII.
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text[1], text[2]);
    EXPECT_GE(static_cast<unsigned char>(text[1]), 0x80);
    // Both presses of OK share one undo step.
    EXPECT_EQ(UndoLines(page.doc()->undo).size(), 1u);
    // A second open raises the one dialog; Cancel closes it and frees its slot.
    EXPECT_EQ(InsertCharDlgOpen(page.frame()), dlg);
    Click(dlg, CHAR_DLG_CANCEL);
    EXPECT_EQ(page.view()->tools->specialCharsDialog, NULL_WIN);
}

TEST_F(InsertDialogs, TheLinkDialogShowsTheSelectedLinksPageAndAnchorName) {
    // The address is split at the #: x.html goes to the page field and s to the anchor field.
    ViewPage& page = Open("<P>go <A HREF=\"x.html#s\">there</A> now");
    SelectText(page, "there");
    WINDOW dlg = InsertLinkDlgOpen(page.frame());
    harness.app().run_pending();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(Field(dlg, LINK_DLG_PAGE), "x.html");
    EXPECT_EQ(Field(dlg, LINK_DLG_ANCHOR), "s");
    EXPECT_TRUE(Enabled(dlg, LINK_DLG_OK));
    // The selection snapped to the link: Select Only has nothing to do.
    EXPECT_FALSE(Enabled(dlg, LINK_DLG_SELECT_ONLY));
    EXPECT_EQ(InsertLinkDlgOpen(page.frame()), dlg);
    Click(dlg, LINK_DLG_CANCEL);
    EXPECT_EQ(page.view()->tools->linkDialog, NULL_WIN);
}

TEST_F(InsertDialogs, OkAtAnEmptySelectionLinksThePageTextItself) {
    ViewPage& page = Open("<P>ab");
    PutCaret(page, 0, 1);
    WINDOW dlg = InsertLinkDlgOpen(page.frame());
    harness.app().run_pending();
    // With no text selected and no page named there is nothing to link, so OK starts out greyed.
    EXPECT_FALSE(Enabled(dlg, LINK_DLG_OK));
    kittest::type_text(xvt_win_get_ctl(dlg, LINK_DLG_PAGE), "other.html");
    kittest::type_text(xvt_win_get_ctl(dlg, LINK_DLG_ANCHOR), "top");
    harness.app().run_pending();
    EXPECT_TRUE(Enabled(dlg, LINK_DLG_OK));
    Click(dlg, LINK_DLG_OK);
    // The link's text is the page field alone, while its address joins both fields with a #. It
    // goes in at offset 1, between a and b.
    EXPECT_EQ(Body(page.doc()), "<P>a<A HREF=other.html#top>other.html</A>b\n");
    EXPECT_EQ(page.view()->tools->linkDialog, NULL_WIN);
}

TEST_F(InsertDialogs, ARecentLinkPickedByTitleFillsBothFieldsAndADoubleClickLinks) {
    // The test expects exactly one row, so links left from earlier must go first.
    ClipClearRecentLinks();
    ClipAddRecentLink("http://host/doc.html#part", "The Doc");
    ViewPage& page = Open("<P>one two");
    SelectText(page, "two");
    WINDOW dlg = InsertLinkDlgOpen(page.frame());
    harness.app().run_pending();
    WINDOW list = xvt_win_get_ctl(dlg, LINK_DLG_RECENT);
    ASSERT_EQ(kittest::rows(list), std::vector<std::string>{"The Doc"});
    kittest::pick_row(list, 0);
    harness.app().run_pending();
    // A single pick splits the address at the # into the fields; the double click below joins them
    // again around the selected "two".
    EXPECT_EQ(Field(dlg, LINK_DLG_PAGE), "http://host/doc.html");
    EXPECT_EQ(Field(dlg, LINK_DLG_ANCHOR), "part");
    kittest::double_click_row(list, 0);
    harness.app().run_pending();
    EXPECT_EQ(Body(page.doc()), "<P>one <A HREF=http://host/doc.html#part>two</A>\n");
}

TEST_F(InsertDialogs, SelectOnlyAfterAnEditMovedTheLinkBeeps) {
    ViewPage& page = Open("<P>go <A HREF=x.html>there</A> now");
    // Reaches from the paragraph's start to just before "now", wider than the link, which leaves
    // Select Only something to narrow.
    PutSelection(page, 0, 0, 0, edittest::OffsetIn(page, "now"));
    EditUpdateForSel(page.view());
    WINDOW dlg = InsertLinkDlgOpen(page.frame());
    harness.app().run_pending();
    EXPECT_EQ(Field(dlg, LINK_DLG_PAGE), "x.html");
    EXPECT_TRUE(Enabled(dlg, LINK_DLG_SELECT_ONLY));
    // Text typed before the link moves it; the binding no longer holds.
    PutCaret(page, 0, 0);
    // One byte at offset 0 moves the link from 3..8 to 4..9, away from where it stood when the
    // dialog opened.
    ASSERT_EQ(EditReplaceSel(page.view(), "x", 1, 0, 1), 1);
    // The count keeps running, so the test compares a rise of one and not a total.
    long beeps = kittest::beeps();
    Click(dlg, LINK_DLG_SELECT_ONLY);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_FALSE(Enabled(dlg, LINK_DLG_SELECT_ONLY));
}
