/*
 * Drives form controls through simulated keys, clicks and list picks, then checks both what the
 * control shows and what the view records. A test opens markup through the fixture, finds its
 * objects by name or by kind and position, and acts on their controls. Submissions are read from
 * the view's pendingRequest, which stays set until something replaces or clears it, so the order
 * of steps within a test matters. Two tests call the geometry and image-click functions directly,
 * with coordinates measured from the object's box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ctl.h"
#include "kit/list.h"
#include "kit/screen.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/form.h"
#include "tests/support/viewharness.h"
#include "tests/view/formpage.h"
#include "view/formcontrol.h"
#include "view/services.h"

using testsupport::ViewPage;

namespace {

class FormEvents : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    // On a port where nothing listens: a submission ends at once.
    ViewPage& Page(const std::string& html) {
        ViewPage& page = harness.Open(html, "http://127.0.0.1:9/page.html");
        // Controls exist only after this step, so it must come before any lookup by name or kind.
        formtest::MakeObjects(page);
        return page;
    }
    // The lookup result is dereferenced unchecked, so the name must occur on the page; a misspelt
    // one crashes the test instead of failing it.
    WINDOW Field(ViewPage& page, const char* name) { return formtest::Named(page.view(), name)->control; }
    // No window is named here, so a test first puts the focus where the key should go, by typing
    // into a field or focusing it. Pending events are run before returning, so that checks can
    // follow at once.
    void Key(int qtKey, const QString& text = QString()) {
        kittest::press_key(NULL_WIN, qtKey, Qt::NoModifier, text);
        harness.app().run_pending();
    }

    // Ends what submissions the test started.
    void TearDown() override { CrudRunAll(); }
};

}  // namespace

// A password lives in two places: the control shows one star per character, while the object's
// password string holds the real text. Edits in the middle must change both at the same position.
TEST_F(FormEvents, APasswordFieldShowsStarsAndKeepsWhatWasTyped) {
    ViewPage& page = Page("<FORM><P><INPUT TYPE=password NAME=pw> <INPUT TYPE=password NAME=short MAXLENGTH=3></FORM>");
    EmbeddedObj* pw = formtest::Named(page.view(), "pw");
    kittest::type_text(pw->control, "a*");
    EXPECT_EQ(kittest::text(pw->control), "**");
    EXPECT_STREQ(pw->password, "a*") << "a typed '*' is a character like any other";
    // The caret to the start, then Delete: the first goes, the second stays.
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    EXPECT_EQ(kittest::text(pw->control), "*");
    EXPECT_STREQ(pw->password, "*");
    // The caret is still at the start after the Delete, so "bc" lands before the remaining '*' and
    // gives "bc*".
    kittest::type_text(pw->control, "bc");
    EXPECT_STREQ(pw->password, "bc*");

    // With MAXLENGTH=3 the first three characters pass silently; the fourth is refused with one
    // beep and changes neither the stars nor the stored text.
    EmbeddedObj* limited = formtest::Named(page.view(), "short");
    long beeps = kittest::beeps();
    kittest::type_text(limited->control, "abc");
    EXPECT_EQ(kittest::beeps(), beeps);
    kittest::type_text(limited->control, "d");
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_STREQ(limited->password, "abc");
    EXPECT_EQ(FormCtlGetText(limited->control), "abc");
    EXPECT_EQ(kittest::text(limited->control), "***");
}

TEST_F(FormEvents, ATextFieldKeepsItsMaxLengthWithABeep) {
    ViewPage& page = Page("<FORM><P><INPUT NAME=q MAXLENGTH=4> <INPUT NAME=free></FORM>");
    long beeps = kittest::beeps();
    kittest::type_text(Field(page, "q"), "abcdef");
    EXPECT_EQ(FormCtlGetText(Field(page, "q")), "abcd");
    // Six characters against a limit of four: 'e' and 'f' are refused one by one, each with its
    // own beep.
    EXPECT_EQ(kittest::beeps(), beeps + 2);
    kittest::type_text(Field(page, "free"), std::string(300, 'x').c_str());
    EXPECT_EQ(FormCtlGetText(Field(page, "free")).size(), 300u);
    // The count is still compared with the start of the test, so the same +2 means that 300
    // characters in the unlimited field added no beep.
    EXPECT_EQ(kittest::beeps(), beeps + 2);
}

TEST_F(FormEvents, TabMovesAmongTheTextFieldsOfItsForm) {
    ViewPage& page = Page(
        "<FORM><P><INPUT NAME=a> <INPUT TYPE=checkbox NAME=k> <INPUT TYPE=password NAME=b> <INPUT NAME=c>"
        "</FORM><FORM><P><INPUT NAME=alone> <INPUT TYPE=submit></FORM>");
    kittest::focus(Field(page, "a"));
    // Starting from a, Tab passes over the checkbox k to reach b, then c, then wraps round to a.
    // The fourth step shows that the cycle goes on after the wrap.
    struct Step {
        const char* focused;
    } steps[] = {{"b"}, {"c"}, {"a"}, {"b"}};
    for (const Step& s : steps) {
        Key(Qt::Key_Tab, "\t");
        EXPECT_EQ(kittest::focused(), Field(page, s.focused)) << s.focused;
    }
    // Checked before the focus moves to the second form, while the first is still the last one
    // used.
    EXPECT_EQ(page.view()->lastFormPara, formtest::FirstForm(page.view()));
    // A form's one text field keeps the focus.
    kittest::focus(Field(page, "alone"));
    Key(Qt::Key_Tab, "\t");
    EXPECT_EQ(kittest::focused(), Field(page, "alone"));
}

TEST_F(FormEvents, EnterSubmitsAOneFieldFormOnly) {
    ViewPage& page = Page(
        "<FORM ACTION=one><P><INPUT NAME=q></FORM><FORM ACTION=two><P><INPUT NAME=r> <INPUT TYPE=submit></FORM>");
    PageView* view = page.view();
    // The form that must not submit goes first: once a request is pending, a null check could no
    // longer prove anything.
    kittest::type_text(Field(page, "r"), "no");
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(view->pendingRequest, nullptr) << "a text field and a submit button: two objects";
    kittest::type_text(Field(page, "q"), "yes");
    Key(Qt::Key_Return, "\r");
    ASSERT_NE(view->pendingRequest, nullptr);
    // The request's value holds the resolved target, and its named entries hold the fields.
    EXPECT_STREQ(view->pendingRequest->value, "http://127.0.0.1:9/one");
    EXPECT_STREQ(FormGet(view->pendingRequest, "q"), "yes");
    // The queue is only looked at here. An empty one would answer with the sentinel, hence the
    // assertion before the entry's target and referrer are read.
    Crud* sent = CrudRunQueue();
    ASSERT_NE(sent->kind, CRUD_SENTINEL) << "the submission waits in the run queue";
    EXPECT_STREQ(CrudTarget(sent), "http://127.0.0.1:9/one");
    EXPECT_STREQ(sent->referrer, "http://127.0.0.1:9/page.html");
}

TEST_F(FormEvents, ButtonsAndBoxesDoWhatTheirKindDoes) {
    ViewPage& page = Page(
        "<FORM ACTION=go><P><INPUT NAME=q VALUE=start> <INPUT TYPE=checkbox NAME=k> <INPUT TYPE=radio NAME=r VALUE=a "
        "CHECKED> <INPUT TYPE=radio NAME=r VALUE=b> <INPUT TYPE=reset> <INPUT TYPE=submit VALUE=Send> "
        "<SELECT NAME=s><OPTION>x<OPTION>y</SELECT></FORM>");
    PageView* view = page.view();
    // Two clicks bring the box back to unchecked, which the missing "k" in the submission below
    // depends on.
    kittest::click(Field(page, "k"));
    EXPECT_TRUE(kittest::checked(Field(page, "k")));
    EXPECT_EQ(view->lastFormPara, formtest::FirstForm(view));
    kittest::click(Field(page, "k"));
    EXPECT_FALSE(kittest::checked(Field(page, "k")));
    // The radios share one name, so they are told apart by position, counted from zero: 1 is the
    // one with VALUE=b.
    kittest::click(formtest::ObjectOf(view, OBJ_RADIO, 1)->control);
    EXPECT_FALSE(kittest::checked(formtest::ObjectOf(view, OBJ_RADIO, 0)->control));
    EXPECT_TRUE(kittest::checked(formtest::ObjectOf(view, OBJ_RADIO, 1)->control));
    kittest::pick_row(Field(page, "s"), 1);

    // The text is added after the initial value, so the field reads "start more" when sent.
    kittest::type_text(Field(page, "q"), " more");
    kittest::click(formtest::ObjectOf(view, OBJ_SUBMIT)->control);
    ASSERT_NE(view->pendingRequest, nullptr);
    NameValueList* sent = view->pendingRequest;
    EXPECT_STREQ(FormGet(sent, "q"), "start more");
    EXPECT_STREQ(FormGet(sent, "r"), "b");
    EXPECT_STREQ(FormGet(sent, "s"), "y");
    // An unchecked box sends no entry at all, so the lookup gives null, not an empty string.
    EXPECT_EQ(FormGet(sent, "k"), nullptr);

    // Reset goes back to the state in the markup: the VALUE text, the CHECKED radio and, as no
    // OPTION is marked selected, the first row.
    kittest::click(formtest::ObjectOf(view, OBJ_RESET)->control);
    EXPECT_EQ(FormCtlGetText(Field(page, "q")), "start");
    EXPECT_TRUE(kittest::checked(formtest::ObjectOf(view, OBJ_RADIO, 0)->control));
    EXPECT_FALSE(kittest::checked(formtest::ObjectOf(view, OBJ_RADIO, 1)->control));
    EXPECT_EQ(kittest::selected_rows(Field(page, "s")), std::vector<int>{0});
}

TEST_F(FormEvents, ClickingOneRadioOfAHundredAndSeventyLeavesItAloneChecked) {
    std::string radios;
    for (int i = 0; i < 170; ++i)
        radios += "<INPUT TYPE=radio NAME=r VALUE=" + std::to_string(i) + (i == 3 || i == 168 ? " CHECKED" : "") + ">";
    ViewPage& page = Page("<FORM><P>" + radios + "</FORM>");
    VPara* form = formtest::FirstForm(page.view());
    ASSERT_EQ(form->objectCount, 170);
    // One pick near the end and one near the start, so clearing the previous choice has to reach
    // across almost the whole group.
    for (int pick : {165, 2}) {
        kittest::click(form->objects[pick].control);
        int checked = 0;
        for (int32_t i = 0; i < form->objectCount; ++i) checked += kittest::checked(form->objects[i].control);
        EXPECT_EQ(checked, 1) << pick;
        EXPECT_TRUE(kittest::checked(form->objects[pick].control)) << pick;
    }
}

TEST_F(FormEvents, AControlFollowsItsBoxAndParksFarFromTheOrigin) {
    ViewPage& page = Page("<FORM><P><INPUT NAME=q> <SELECT NAME=s><OPTION>x</SELECT> <TEXTAREA NAME=t>x</TEXTAREA></FORM>");
    PageView* view = page.view();
    EmbeddedObj* field = formtest::Named(view, "q");
    // A control sits 3 inside its box, less the view's origin: 100 - 40 + 3 = 63. Each axis parks
    // at -16000 by itself, as the last two cases show: one is parked only sideways, the other only
    // vertically. At 15997 + 3 = 16000 the control is still placed normally. Coordinates such as
    // 70000 would not fit the short edges of a rectangle.
    struct Case {
        int32_t y, x;              // the box
        int32_t yOrigin, xOrigin;  // of the view
        short top, left;           // of the control
    } cases[] = {
        {100, 50, 0, 0, 103, 53},
        {100, 50, 40, 20, 63, 33},
        {16001, 50, 0, 0, -16000, 53},  // more than 16000 below: parked
        {15997, 50, 0, 0, 16000, 53},
        {16001, 50, 10, 0, 15994, 53},  // the origin came within reach
        {-20000, 50, 0, 0, -16000, 53},
        {100, 70000, 0, 0, 103, -16000},
        {100, 70000, 69000, 69990, -16000, 13},
    };
    for (const Case& c : cases) {
        field->y = c.y;
        field->x = c.x;
        FormCtlMove(view, field, c.yOrigin, c.xOrigin);
        RCT r;
        xvt_vobj_get_outer_rect(field->control, &r);
        EXPECT_EQ(r.top, c.top) << c.y << " " << c.yOrigin;
        EXPECT_EQ(r.left, c.left) << c.x << " " << c.xOrigin;
        // The margin of 3 on both sides makes the control 6 narrower than its box, parked or not.
        EXPECT_EQ(r.right - r.left, field->width - 6);
    }
    // A drop-down takes its open list along, a text area its scroll bars.
    for (const char* name : {"s", "t"}) {
        EmbeddedObj* obj = formtest::Named(view, name);
        // The size before the move is the reference, because the outer rectangle of these kinds
        // need not match the box.
        RCT before;
        xvt_vobj_get_outer_rect(obj->control, &before);
        obj->y = 200;
        obj->x = 10;
        FormCtlMove(view, obj, 0, 0);
        RCT r;
        xvt_vobj_get_outer_rect(obj->control, &r);
        EXPECT_EQ(r.top, 203) << name;
        EXPECT_EQ(r.left, 13) << name;
        EXPECT_EQ(r.right - r.left, before.right - before.left) << name;
        EXPECT_EQ(r.bottom - r.top, before.bottom - before.top) << name;
    }
}

TEST_F(FormEvents, AClickOnAnImageInputSubmitsItsOffsets) {
    ViewPage& page = Page(
        "<P>above<FORM ACTION=map.cgi><P>text <INPUT TYPE=image NAME=where SRC=m.gif> <IMG SRC=i.gif ISMAP></FORM>"
        "<P><IMG SRC=i.gif ISMAP>");
    PageView* view = page.view();
    EmbeddedObj* input = formtest::ObjectOf(view, OBJ_IMAGE_INPUT);
    ASSERT_NE(input, nullptr);
    // The image answers from 4 up to but not including 32 on both axes, and the offsets sent count
    // from that inner corner: a click at 20, 30 sends where.x=16 and where.y=26.
    struct Case {
        int32_t dx, dy;  // into the box
        bool submits;
    } cases[] = {{4, 4, true}, {3, 4, false}, {4, 3, false}, {20, 30, true}, {31, 20, true}, {32, 20, false},
                 {20, 32, false}};
    for (const Case& c : cases) {
        // The old request is freed and the pointer cleared, so that a request found after the
        // click can only come from that click.
        FormFree(view->pendingRequest);
        view->pendingRequest = nullptr;
        bool hit = FormCtlClickImage(view, input->x + c.dx, input->y + c.dy);
        EXPECT_EQ(hit, c.submits) << c.dx << "," << c.dy;
        if (!c.submits) continue;
        ASSERT_NE(view->pendingRequest, nullptr);
        EXPECT_STREQ(FormGet(view->pendingRequest, "where.x"), std::to_string(c.dx - 4).c_str());
        EXPECT_STREQ(FormGet(view->pendingRequest, "where.y"), std::to_string(c.dy - 4).c_str());
    }
    // Through the window as the user clicks, the view scrolled.
    view->yOrigin = 5;
    // Mouse points are in window coordinates, so the scroll of 5 is taken off the document
    // position. The view has to add it back to reach 10 into the box, and 10 - 4 gives the 6
    // expected below.
    FormFree(view->pendingRequest);
    view->pendingRequest = nullptr;
    kittest::mouse(page.drawing(), E_MOUSE_DOWN, PNT{short(input->y + 10 - 5), short(input->x + 10)});
    kittest::mouse(page.drawing(), E_MOUSE_UP, PNT{short(input->y + 10 - 5), short(input->x + 10)});
    ASSERT_NE(view->pendingRequest, nullptr);
    EXPECT_STREQ(FormGet(view->pendingRequest, "where.y"), "6");
    view->yOrigin = 0;

    // An ISMAP image in a form sends x and y; outside a form it is no button.
    EmbeddedObj* map = formtest::ObjectOf(view, OBJ_IMAGE, 0);
    // The same border of 4 applies: 9 - 4 = 5 and 5 - 4 = 1. The entries are plain x and y, with
    // no name in front.
    EXPECT_TRUE(FormCtlClickImage(view, map->x + 9, map->y + 5));
    EXPECT_STREQ(FormGet(view->pendingRequest, "x"), "5");
    EXPECT_STREQ(FormGet(view->pendingRequest, "y"), "1");
    EmbeddedObj* outside = formtest::ObjectOf(view, OBJ_IMAGE, 1);
    EXPECT_FALSE(FormCtlClickImage(view, outside->x + 9, outside->y + 9));
    EXPECT_FALSE(FormCtlClickImage(view, 500, 5));
}
