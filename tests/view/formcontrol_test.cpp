/*
 * Exercises the controls behind form fields: their measured sizes, the text, clipboard keys and
 * scroll bars of a text area, and the link from a control back to its form. A page opened from
 * HTML has no controls until formtest::MakeObjects has run, which Area does for the text area
 * tests. Those tests then send kit events to the control's window and read the result from the
 * text edit inside it, the scroll bars or the clipboard. The metrics are shared state, so they are
 * reset before each measuring.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/scroll.h"
#include "kit/test_driver.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "tests/support/viewharness.h"
#include "tests/view/formpage.h"
#include "view/formcontrol.h"
#include "view/formctl.h"
#include "view/services.h"
#include "view/textarea.h"

using testsupport::ElemEndMarker;
using testsupport::ElemMarker;
using testsupport::ViewPage;

namespace {

class FormControls : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    // A page whose form holds one text area of the rows and columns.
    WINDOW Area(const std::string& text, int rows = 3, int columns = 20) {
        // The text goes into the HTML as it stands, so a caller passes plain characters without
        // markup. The field is named "t" so that its control can be looked up after the objects
        // are made.
        ViewPage& page = harness.Open("<FORM><P><TEXTAREA NAME=t ROWS=" + std::to_string(rows) +
                                      " COLS=" + std::to_string(columns) + ">" + text + "</TEXTAREA></FORM>");
        formtest::MakeObjects(page);
        page_ = &page;
        return formtest::Named(page.view(), "t")->control;
    }

    // Null until Area has run; kept for tests that need the view as well as the control.
    ViewPage* page_ = nullptr;
};

}  // namespace

TEST_F(FormControls, MetricsAreMeasuredOnControlsOfTheirOwn) {
    ViewPage& page = harness.Open("<P>x");
    // Dropping earlier metrics first makes the next call measure again, whatever another test left
    // behind.
    FormCtlResetMetrics();
    FormCtlInitMetrics(page.view());
    FormCtlMetrics framed = FormCtlGetMetrics();
    EXPECT_EQ(framed.radioSize, 13);
    EXPECT_EQ(framed.checkboxSize, 13);
    EXPECT_EQ(framed.editHeight, 24);
    EXPECT_EQ(framed.buttonHeight, 24);
    EXPECT_EQ(framed.rowHeight, 16);
    EXPECT_EQ(framed.charWidth, 9);
    EXPECT_EQ(framed.scrollBarWidth, 17);
    EXPECT_EQ(framed.fixedAscent, 12);
    EXPECT_GT(framed.editExtraWidth, 2);
    EXPECT_GE(framed.buttonExtraWidth, 0);
    // Counted after the first measuring, so the equal count further down shows that the second one
    // cleans up its temporary controls.
    size_t objects = kittest::live_objects();

    // A view without a frame (a print job's, say) measures the same, and the
    // measuring leaves no control behind nor the window's font changed.
    PageView* bare = PageWinCreateView(nullptr);
    // The view has no frame, so it borrows the page's drawing window as the place to measure on.
    bare->viewWindow = page.drawing();
    FONT_OBJ before = xvt_dwin_get_font(page.drawing());
    FormCtlResetMetrics();
    FormCtlInitMetrics(bare);
    FormCtlMetrics unframed = FormCtlGetMetrics();
    EXPECT_EQ(unframed.editExtraWidth, framed.editExtraWidth);
    EXPECT_EQ(unframed.buttonExtraWidth, framed.buttonExtraWidth);
    EXPECT_EQ(unframed.fixedAscent, framed.fixedAscent);
    EXPECT_EQ(kittest::live_objects(), objects);
    FONT_OBJ after = xvt_dwin_get_font(page.drawing());
    // Two buffers, because both family names must exist at once for the comparison.
    char a[64], b[64];
    EXPECT_STREQ(xvt_font_get_family(after, a, sizeof a), xvt_font_get_family(before, b, sizeof b));
    EXPECT_EQ(xvt_font_get_size(after), xvt_font_get_size(before));
    xvt_font_destroy(before);
    xvt_font_destroy(after);
    PageWinFreeView(bare, false);
}

TEST_F(FormControls, ATextBreaksIntoParagraphsAtEachLineEnd) {
    WINDOW area = Area("x");
    TXEDIT tx = xvt_win_get_tx(area, 1);
    ASSERT_NE(tx, nullptr);
    // Carriage return plus line feed counts as one break, and either alone as one too. So
    // "a\r\r\nb" has two breaks and an empty paragraph between them. A break ends a paragraph and
    // does not open one: "\n" gives one empty paragraph, the empty text none. The rows share one
    // text edit, so each also shows that the old paragraphs are replaced.
    struct Case {
        std::string text;
        std::vector<std::string> paragraphs;
    } cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\nb\rc\nd\n", {"a", "b", "c", "d"}},  // a final break adds none
        {"a\r\n", {"a"}},
        {"", {}},
        {"\n", {""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"caf\xe9", {"caf\xe9"}},
    };
    for (const Case& c : cases) {
        std::string kept = c.text;
        FormCtlSetEditText(tx, kept.c_str(), int32_t(kept.size()));
        EXPECT_EQ(formtest::Paragraphs(tx), c.paragraphs) << c.text;
        EXPECT_EQ(kept, c.text) << "the caller's text stays";
    }
    // A TEXTAREA's text runs to the next marker.
    std::string marked = ElemMarker(TAG_TEXTAREA, " NAME=t") + "one\r\ntwo" + ElemEndMarker(TAG_TEXTAREA) + "after";
    FormCtlFillTextArea(tx, marked.c_str(), marked.size());
    EXPECT_EQ(formtest::Paragraphs(tx), (std::vector<std::string>{"one", "two"}));
    // There is no end marker here, so the length alone stops the text: four bytes less drops "
    // two" and leaves "one".
    std::string cut = ElemMarker(TAG_TEXTAREA) + "one two";
    FormCtlFillTextArea(tx, cut.c_str(), cut.size() - 4);
    EXPECT_EQ(formtest::Paragraphs(tx), (std::vector<std::string>{"one"}));
}

TEST_F(FormControls, ATextAreaCutsOnlyWhatItCouldCopy) {
    WINDOW area = Area("alpha\nbeta");
    TXEDIT tx = xvt_win_get_tx(area, 1);
    kittest::clipboard_set({{"text/plain", "before"}});
    // Selects characters 1 to 4 of the first paragraph, the "lph" of "alpha".
    xvt_tx_set_sel(tx, 0, 0, 1, 0, 0, 4);
    kittest::force_clipboard_failure(true);
    long beeps = kittest::beeps();
    // Character 24 with the control flag is Control-X. Below, 3 is Control-C and 22 is Control-V.
    kittest::send(area, kittest::char_event(24, false, true));
    EXPECT_EQ(formtest::Paragraphs(tx), (std::vector<std::string>{"alpha", "beta"})) << "the copy failed: the text stays";
    EXPECT_GT(kittest::beeps(), beeps);
    kittest::force_clipboard_failure(false);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "before");

    // The failed cut left the selection standing, so this one takes the same "lph" and joins what
    // remains into "aa".
    kittest::send(area, kittest::char_event(K_CUT));
    EXPECT_EQ(formtest::Paragraphs(tx), (std::vector<std::string>{"aa", "beta"}));
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "lph");

    // Copy keeps the text; paste types the clipboard in at the caret.
    xvt_tx_set_sel(tx, 1, 0, 0, 1, 0, 4);
    kittest::send(area, kittest::char_event(3, false, true));
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "beta");
    // Start and end are equal, which makes a caret after the first "a" and no selection. Pasting
    // "beta" there turns "aa" into "abetaa" and leaves the caret behind the pasted text, where the
    // '!' then lands.
    xvt_tx_set_sel(tx, 0, 0, 1, 0, 0, 1);
    kittest::send(area, kittest::char_event(22, false, true));
    EXPECT_EQ(formtest::Paragraphs(tx), (std::vector<std::string>{"abetaa", "beta"}));
    // Other keys are the text edit's.
    kittest::send(area, kittest::char_event('!'));
    EXPECT_EQ(formtest::Paragraphs(tx), (std::vector<std::string>{"abeta!a", "beta"}));
}

TEST_F(FormControls, ATextAreasScrollBarsFollowItsText) {
    std::string text;
    // Ten short lines and the row of 60 'w' make 11 lines, the vertical range. At 8 pixels a
    // character the last line is 480 wide, the horizontal range.
    for (int i = 0; i < 10; ++i) text += "line " + std::to_string(i) + "\n";
    text += std::string(60, 'w');
    WINDOW area = Area(text, 2, 10);
    TXEDIT tx = xvt_win_get_tx(area, 1);
    long low = -1, high = -1;
    xvt_sbar_get_range(area, VSCROLL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 11);
    EXPECT_EQ(xvt_sbar_get_proportion(area, VSCROLL), 2);  // two lines fit
    RCT edit;
    xvt_tx_get_rect(tx, &edit);
    xvt_sbar_get_range(area, HSCROLL, &low, &high);
    EXPECT_EQ(high, 60 * 8) << "the widest line";
    EXPECT_EQ(FormCtlTextWidth(tx), 480);
    EXPECT_EQ(xvt_sbar_get_proportion(area, HSCROLL), edit.right - edit.left);

    // The rows build on each other and must stay in order. The first line goes 0, 1, 2, back to 1,
    // a page of two lines down to 3, by thumb to 7 and a page up to 5. The horizontal rows then
    // step by one character of 8 pixels: 8, by thumb to 40, back to 32. The position counts for
    // the thumb rows alone.
    struct Case {
        EVENT_TYPE type;
        SCROLL_CONTROL what;
        short pos;
        long first;   // the text edit's first line after it
        long origin;  // and its horizontal origin
    } cases[] = {
        {E_VSCROLL, SC_LINE_DOWN, 0, 1, 0}, {E_VSCROLL, SC_LINE_DOWN, 0, 2, 0}, {E_VSCROLL, SC_LINE_UP, 0, 1, 0},
        {E_VSCROLL, SC_PAGE_DOWN, 0, 3, 0}, {E_VSCROLL, SC_THUMB, 7, 7, 0},      {E_VSCROLL, SC_PAGE_UP, 0, 5, 0},
        {E_HSCROLL, SC_LINE_DOWN, 0, 5, 8}, {E_HSCROLL, SC_THUMB, 40, 5, 40},   {E_HSCROLL, SC_LINE_UP, 0, 5, 32},
    };
    for (const Case& c : cases) {
        EVENT ev = kittest::scroll_event(c.type == E_VSCROLL ? VSCROLL : HSCROLL, c.what, c.pos);
        ev.type = c.type;
        kittest::send(area, ev);
        long first = -1, origin = -1;
        xvt_tx_get_origin(tx, &first, &origin);
        EXPECT_EQ(first, c.first) << c.what << " " << c.pos;
        EXPECT_EQ(origin, c.origin) << c.what << " " << c.pos;
        EXPECT_EQ(xvt_sbar_get_pos(area, c.type == E_VSCROLL ? VSCROLL : HSCROLL), c.type == E_VSCROLL ? c.first : c.origin);
    }
}

TEST_F(FormControls, ATextAreaWithTheFocusIsTheFormUsedLast) {
    WINDOW area = Area("x");
    PageView* view = page_->view();
    ASSERT_EQ(view->lastFormPara, nullptr);
    kittest::focus(area);
    // The view is checked after pending events have run, so that the focus change has reached the
    // control's handler.
    harness.app().run_pending();
    EXPECT_EQ(view->lastFormPara, formtest::FirstForm(view));
    EXPECT_EQ(xvt_vobj_get_data(area), reinterpret_cast<long>(formtest::FirstForm(view)));
}

TEST_F(FormControls, EveryControlCarriesItsForm) {
    ViewPage& page = harness.Open(
        "<FORM><P><INPUT NAME=a> <INPUT TYPE=radio NAME=r> <INPUT TYPE=submit> <SELECT NAME=s><OPTION>o</SELECT>"
        "</FORM><FORM><P><INPUT NAME=b></FORM>");
    formtest::MakeObjects(page);
    PageView* view = page.view();
    for (EmbeddedObj* obj : formtest::Objects(view)) {
        VPara* form = nullptr;
        // The lookup goes from the window back to the object and hands the form out through its
        // last argument. That form must equal the pointer stored as the control's data.
        EXPECT_EQ(FormCtlObjectOfControl(view, obj->control, &form), obj);
        EXPECT_EQ(xvt_vobj_get_data(obj->control), reinterpret_cast<long>(form)) << obj->name;
        EXPECT_EQ(form->elem->code, TAG_FORM);
        EXPECT_EQ(xvt_vobj_get_parent(obj->control), page.drawing());
    }
    VPara* second = nullptr;
    FormCtlObjectOfControl(view, formtest::Named(view, "b")->control, &second);
    EXPECT_NE(second, formtest::FirstForm(view));
    // The drawing window is no field's control, so the answer is null; the form argument may be
    // null when the caller does not want it.
    EXPECT_EQ(FormCtlObjectOfControl(view, page.drawing(), nullptr), nullptr);
}
