/*
 * Opens small HTML forms in a harness view, changes their controls as a user would, and checks the
 * request the form code leaves in view->pendingRequest. Page opens the HTML and then has formtest
 * make and place the controls, so fields can be looked up by name at once. Tests fill controls,
 * call the build, save, reset or restore functions directly, and compare results. Dump flattens a
 * request into one string, so method, address, entries and their order are checked together. No
 * network is involved; the request is examined where it waits in the view.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/ctl.h"
#include "kit/list.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "lib/crud.h"
#include "lib/form.h"
#include "tests/support/viewharness.h"
#include "tests/view/formpage.h"
#include "view/formcontrol.h"
#include "view/formctl.h"
#include "view/services.h"

using testsupport::ViewPage;

namespace {

// The harness is a member, so gtest gives each test a fresh one with the fixture, and no view or
// pending request carries over between tests.
class FormRequests : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    ViewPage& Page(const std::string& html, const char* url = "http://test/dir/page.html") {
        ViewPage& page = harness.Open(html, url);
        formtest::MakeObjects(page);
        return page;
    }
};

// The request as "METHOD URL" and one "name=value" a line ("-" for an
// entry without a name).
std::string Dump(const NameValueList* request) {
    // A missing request becomes a text of its own, so a test that got none fails in the comparison
    // and not on a null pointer.
    if (!request) return "(none)";
    // The flags count as POST when nonzero, and value holds the address. A null address prints as
    // nothing.
    std::string out = std::string(request->flags ? "POST " : "GET ") + (request->value ? request->value : "") + "\n";
    for (int32_t i = 0; i < request->count; ++i) {
        const NameValue& e = request->entries[i];
        // A null value prints like an empty one, so no comparison made through Dump can tell the
        // two apart.
        out += std::string(e.name ? e.name : "-") + "=" + (e.value ? e.value : "") + "\n";
    }
    return out;
}

// Replaces the whole text of an area. Index 99 lies past the last paragraph of these short texts,
// so each line lands after the one before: {"a", "b"} is read back from the form as "a\nb".
void SetArea(EmbeddedObj* area, const std::vector<std::string>& lines) {
    TXEDIT tx = xvt_win_get_tx(area->control, 1);
    xvt_tx_clear(tx);
    for (const std::string& line : lines) xvt_tx_add_par(tx, 99, line.c_str());
}

}  // namespace

// The position 7,9 is passed to the build in all cases, but it shows up only where an image name
// is given as well. Buttons and images that were not clicked add nothing, even with a NAME, as the
// last case shows.
TEST_F(FormRequests, FieldsBecomeTheRequestInTheOrderOfTheirTags) {
    // A clicked image's name is cut to 90 characters before .x and .y are added: these 95 come out
    // as 90 in both entries, while the request's own name field keeps the full 95.
    std::string longName(95, 'n');
    // Long addresses and values must come through whole. The lengths, 600 and 10000, would show up
    // a buffer of fixed size on the way.
    std::string longAction = "cgi/" + std::string(600, 'a');
    std::string longText(10000, 't');
    // An isindex field loses its name only in a GET form where no other text field stands beside
    // it. A hidden field or a submit button does not count, so h=1 may follow the nameless entry,
    // but POST or a second text field brings the name back. The original case of the name is kept.
    struct Case {
        std::string form;
        // Null leaves the controls as the tags made them, which is how the defaults are tested: a
        // checked box or a hidden field without VALUE sends "on", an empty password sends an empty
        // value.
        std::function<void(PageView*)> fill;  // what the user did
        const char* image;                    // the clicked image's name, or null
        // Written as Dump prints it. A multiple SELECT gives one line for each selected row, with
        // the option's VALUE or, lacking one, its text: rows 0, 2 and 3 of the first list give 1,
        // 3 and four. A list of SIZE=3 with no selection gives no line at all.
        std::string request;
    } cases[] = {
        {"<FORM><P><INPUT NAME=isindex></FORM>", [](PageView* v) { xvt_vobj_set_title(formtest::Named(v, "isindex")->control, "find me"); },
         nullptr, "GET http://test/dir/page.html\n-=find me\n"},
        {"<FORM METHOD=post><P><INPUT NAME=ISINDEX></FORM>",
         [](PageView* v) { xvt_vobj_set_title(formtest::Named(v, "ISINDEX")->control, "find me"); }, nullptr,
         "POST http://test/dir/page.html\nISINDEX=find me\n"},
        {"<FORM><P><INPUT NAME=isindex> <INPUT TYPE=hidden NAME=h VALUE=1> <INPUT TYPE=submit></FORM>", nullptr,
         nullptr, "GET http://test/dir/page.html\n-=\nh=1\n"},
        {"<FORM><P><INPUT NAME=isindex> <INPUT NAME=other></FORM>", nullptr, nullptr,
         "GET http://test/dir/page.html\nisindex=\nother=\n"},
        {"<FORM ACTION=go.cgi><P><INPUT TYPE=image NAME=map SRC=m.gif></FORM>", nullptr, "map",
         "GET http://test/dir/go.cgi\nmap.x=7\nmap.y=9\n"},
        {"<FORM ACTION=go.cgi><P><IMG SRC=m.gif ISMAP></FORM>", nullptr, "", "GET http://test/dir/go.cgi\nx=7\ny=9\n"},
        {"<FORM ACTION=go.cgi><P><INPUT NAME=q VALUE=v></FORM>", nullptr, longName.c_str(),
         "GET http://test/dir/go.cgi\nq=v\n" + std::string(90, 'n') + ".x=7\n" + std::string(90, 'n') + ".y=9\n"},
        {"<FORM ACTION=\"/abs#frag\"><P><INPUT TYPE=checkbox NAME=on CHECKED> <INPUT TYPE=checkbox NAME=off> "
         "<INPUT TYPE=checkbox NAME=v VALUE=yes CHECKED></FORM>",
         nullptr, nullptr, "GET http://test/abs\non=on\nv=yes\n"},
        {"<FORM><P><INPUT TYPE=checkbox NAME=k></FORM>",
         [](PageView* v) { xvt_ctl_set_checked(formtest::Named(v, "k")->control, TRUE); }, nullptr,
         "GET http://test/dir/page.html\nk=on\n"},
        {"<FORM><P><INPUT TYPE=radio NAME=r VALUE=a CHECKED> <INPUT TYPE=radio NAME=r VALUE=b></FORM>",
         [](PageView* v) { FormCtlCheckRadio(formtest::FirstForm(v), formtest::ObjectOf(v, OBJ_RADIO, 1)); },
         nullptr, "GET http://test/dir/page.html\nr=b\n"},
        {"<FORM><P><TEXTAREA NAME=t>x</TEXTAREA></FORM>",
         [](PageView* v) { SetArea(formtest::Named(v, "t"), {"a", "b"}); }, nullptr,
         "GET http://test/dir/page.html\nt=a\nb\n"},
        {"<FORM><P><TEXTAREA NAME=t></TEXTAREA></FORM>", nullptr, nullptr, "GET http://test/dir/page.html\nt=\n"},
        {"<FORM><P><SELECT NAME=s MULTIPLE><OPTION VALUE=1>one<OPTION>two<OPTION SELECTED VALUE=3>three"
         "<OPTION SELECTED>four</SELECT></FORM>",
         [](PageView* v) { xvt_list_set_sel(formtest::Named(v, "s")->control, 0, TRUE); }, nullptr,
         "GET http://test/dir/page.html\ns=1\ns=3\ns=four\n"},
        // A drop-down always shows an item: without SELECTED, its first.
        {"<FORM><P><SELECT NAME=s><OPTION>one<OPTION>two</SELECT></FORM>", nullptr, nullptr,
         "GET http://test/dir/page.html\ns=one\n"},
        {"<FORM><P><SELECT NAME=s SIZE=3><OPTION>one<OPTION>two</SELECT></FORM>", nullptr, nullptr,
         "GET http://test/dir/page.html\n"},
        {"<FORM><P><INPUT TYPE=password NAME=pw VALUE=\"a*b\"></FORM>", nullptr, nullptr,
         "GET http://test/dir/page.html\npw=a*b\n"},
        {"<FORM><P><INPUT TYPE=password NAME=pw></FORM>", nullptr, nullptr, "GET http://test/dir/page.html\npw=\n"},
        {"<FORM ACTION=\"" + longAction + "\"><P><INPUT NAME=q></FORM>",
         [&](PageView* v) { xvt_vobj_set_title(formtest::Named(v, "q")->control, longText.c_str()); }, nullptr,
         "GET http://test/dir/" + longAction + "\nq=" + longText + "\n"},
        {"<FORM METHOD=\"Post\" ACTION=x><P><INPUT TYPE=submit NAME=s VALUE=Go> <INPUT TYPE=reset> "
         "<INPUT TYPE=hidden NAME=h> <INPUT TYPE=image NAME=i SRC=i.gif></FORM>",
         nullptr, nullptr, "POST http://test/dir/x\nh=on\n"},
    };
    for (const Case& c : cases) {
        ViewPage& page = Page(c.form);
        PageView* view = page.view();
        if (c.fill) c.fill(view);
        VPara* form = formtest::FirstForm(view);
        // Set before the build so that the check for null below proves the build cleared it; a
        // null left from the start would prove nothing.
        view->lastFormPara = form;
        // An empty image name is still a click and gives plain x and y entries, whereas null means
        // no image was clicked and gives none.
        FormCtlBuildRequest(form, c.image, 7, 9, view);
        EXPECT_EQ(Dump(view->pendingRequest), c.request) << c.form;
        // EXPECT_STREQ takes two nulls as equal, so the cases without an image also require a null
        // name in the request.
        EXPECT_STREQ(view->pendingRequest->name, c.image);
        EXPECT_EQ(view->lastFormPara, nullptr);
        // The HTML text itself tells which result is due, so a new case must write ACTION in
        // capitals and use that word nowhere else. Without the attribute formIndex is -1,
        // otherwise the index of the form's Elem.
        bool hasAction = c.form.find("ACTION") != std::string::npos;
        EXPECT_EQ(view->formIndex, hasAction ? form->elem->index : -1) << c.form;
        page.Close();
    }
}

TEST_F(FormRequests, AnotherBuildReplacesThePendingRequest) {
    ViewPage& page = Page("<FORM><P><INPUT NAME=q VALUE=one></FORM><FORM ACTION=two><P><INPUT NAME=r></FORM>");
    PageView* view = page.view();
    VPara* first = formtest::FirstForm(view);
    FormCtlBuildRequest(first, nullptr, 0, 0, view);
    EXPECT_EQ(Dump(view->pendingRequest), "GET http://test/dir/page.html\nq=one\n");
    // The second FORM is the next sibling of the first in the view's tree, so it is reached from
    // there. The lookup of "r" makes sure that its field was really made.
    VPara* second = FormCtlFormOf(formtest::Named(view, "r") ? first->next : nullptr);
    ASSERT_NE(second, nullptr);
    FormCtlBuildRequest(second, nullptr, 0, 0, view);
    EXPECT_EQ(Dump(view->pendingRequest), "GET http://test/dir/two\nr=\n");
    EXPECT_EQ(view->formIndex, second->elem->index);
    // Saving takes the form used last; without one nothing changes.
    view->lastFormPara = first->firstChild;
    // The paragraph set just above is a child inside the first form, not the form itself, so
    // saving has to climb to the enclosing FORM. The request for form two is replaced by that of
    // form one.
    FormCtlSaveValues(view);
    EXPECT_EQ(Dump(view->pendingRequest), "GET http://test/dir/page.html\nq=one\n");
    // A build sets lastFormPara to null, so this second save has no form to take and must leave
    // the pending request as it is.
    FormCtlSaveValues(view);
    EXPECT_EQ(Dump(view->pendingRequest), "GET http://test/dir/page.html\nq=one\n");
}

// Each field is first moved away from the value in its tag, so a check after the reset can pass
// only if the reset wrote that field.
TEST_F(FormRequests, ResetGivesEveryFieldTheValueOfItsTag) {
    // The lists and the TEXTAREA sit in a list item, so the reset has to go down into nested
    // paragraphs and not just through the form's own objects. The INPUT with SIZE="5,2" becomes a
    // multi-line area and is read back as paragraphs.
    ViewPage& page = Page(
        "<FORM><P><INPUT NAME=q VALUE=start> <INPUT TYPE=password NAME=pw VALUE=sec> <INPUT TYPE=checkbox NAME=k "
        "CHECKED> <INPUT TYPE=checkbox NAME=j> <INPUT TYPE=radio NAME=r VALUE=a> <INPUT TYPE=radio NAME=r VALUE=b "
        "CHECKED> <INPUT NAME=area SIZE=\"5,2\" VALUE=two>"
        "<UL><LI><SELECT NAME=single><OPTION>first<OPTION>second</SELECT> <SELECT NAME=picked><OPTION>x"
        "<OPTION SELECTED>y</SELECT> <SELECT NAME=many MULTIPLE><OPTION>m<OPTION>n</SELECT>"
        "<TEXTAREA NAME=t>one\ntwo</TEXTAREA></UL></FORM>");
    PageView* view = page.view();
    auto field = [&](const char* name) { return formtest::Named(view, name)->control; };
    xvt_vobj_set_title(field("q"), "typed");
    kittest::type_text(field("pw"), "xyz");
    xvt_ctl_set_checked(field("k"), FALSE);
    xvt_ctl_set_checked(field("j"), TRUE);
    // Going through the form code also unchecks button b, so the reset has to change both buttons
    // of the group.
    FormCtlCheckRadio(formtest::FirstForm(view), formtest::ObjectOf(view, OBJ_RADIO, 0));
    SetArea(formtest::Named(view, "area"), {"changed"});
    xvt_list_set_sel(field("single"), 1, TRUE);
    xvt_list_set_sel(field("picked"), 0, TRUE);
    xvt_list_set_sel(field("many"), 0, TRUE);
    xvt_list_set_sel(field("many"), 1, TRUE);
    SetArea(formtest::Named(view, "t"), {"other"});

    FormCtlReset(formtest::FirstForm(view));
    EXPECT_EQ(FormCtlGetText(field("q")), "start");
    EXPECT_EQ(FormCtlGetText(field("pw")), "sec");
    // The password is held in the object as well as read through FormCtlGetText; both must go back
    // to the tag's value, or a later request could carry the typed one.
    EXPECT_STREQ(formtest::Named(view, "pw")->password, "sec");
    EXPECT_TRUE(kittest::checked(field("k")));
    EXPECT_FALSE(kittest::checked(field("j")));
    EXPECT_FALSE(kittest::checked(formtest::ObjectOf(view, OBJ_RADIO, 0)->control));
    EXPECT_TRUE(kittest::checked(formtest::ObjectOf(view, OBJ_RADIO, 1)->control));
    EXPECT_EQ(formtest::Paragraphs(formtest::Named(view, "area")->control), std::vector<std::string>{"two"});
    EXPECT_EQ(kittest::selected_rows(field("single")), std::vector<int>{0}) << "none SELECTED: the first";
    EXPECT_EQ(kittest::selected_rows(field("picked")), std::vector<int>{1});
    EXPECT_EQ(kittest::selected_rows(field("many")), std::vector<int>{}) << "a multiple list may have none";
    // The line break inside the TEXTAREA's content splits it into paragraphs, so the reset gives
    // two and not one holding a newline.
    EXPECT_EQ(formtest::Paragraphs(formtest::Named(view, "t")->control), (std::vector<std::string>{"one", "two"}));
}

TEST_F(FormRequests, SavedValuesShowAgainInANewViewOfThePage) {
    const std::string html =
        "<FORM><P><INPUT NAME=q> <INPUT NAME=isindex> <INPUT TYPE=password NAME=pw> <INPUT TYPE=checkbox NAME=k> "
        "<INPUT TYPE=radio NAME=r VALUE=a CHECKED> <INPUT TYPE=radio NAME=r VALUE=b> <SELECT NAME=s><OPTION>one"
        "<OPTION VALUE=2>two<OPTION>three</SELECT> <SELECT NAME=m MULTIPLE><OPTION>x<OPTION>y<OPTION>z</SELECT> "
        "<TEXTAREA NAME=t></TEXTAREA> <SELECT NAME=untouched><OPTION>u<OPTION>v</SELECT></FORM>";
    ViewPage& page = Page(html);
    PageView* view = page.view();
    auto field = [&](PageView* v, const char* name) { return formtest::Named(v, name)->control; };
    xvt_vobj_set_title(field(view, "q"), "typed text");
    xvt_vobj_set_title(field(view, "isindex"), "query");
    // The text has a real star and is over a thousand characters long, so neither the stars shown
    // on screen nor a short buffer can pass for the password.
    kittest::type_text(field(view, "pw"), "p*ss" + QString(1000, 'w'));
    xvt_ctl_set_checked(field(view, "k"), TRUE);
    FormCtlCheckRadio(formtest::FirstForm(view), formtest::ObjectOf(view, OBJ_RADIO, 1));
    xvt_list_set_sel(field(view, "s"), 1, TRUE);
    xvt_list_set_sel(field(view, "m"), 0, TRUE);
    xvt_list_set_sel(field(view, "m"), 2, TRUE);
    SetArea(formtest::Named(view, "t"), {"line one", "line two"});
    // Takes the selection away altogether, so the saved request has no entry for this list and the
    // restore meets a field it knows nothing about.
    xvt_list_set_sel(field(view, "untouched"), -1, FALSE);
    view->lastFormPara = formtest::FirstForm(view);
    FormCtlSaveValues(view);
    // The copy belongs to the test, which frees it at the end; the view keeps its own request for
    // the comparison made after the restore.
    NameValueList* saved = FormCopy(view->pendingRequest);
    ASSERT_NE(saved, nullptr);

    // The page shown again, as Back shows it: a new view of the Doc in a
    // window of its own, laid out from the tags.
    ViewPage& host = harness.Open("<P>host");
    PageView* back = PageWinCreateView(page.doc());
    back->window = host.frame();
    back->viewWindow = back->outputWindow = host.drawing();
    back->styleSheet = view->styleSheet;
    // Place works on the tree under root, so the windows, the style sheet and the mirrored tree
    // must be set before it, and the controls must exist before values are restored into them.
    back->root = formtest::MirrorFor(back);
    formtest::Place(back);
    FormCtlRestoreValues(back, saved, formtest::FirstForm(back));
    EXPECT_EQ(FormCtlGetText(field(back, "q")), "typed text");
    EXPECT_EQ(FormCtlGetText(field(back, "isindex")), "query");
    std::string password = "p*ss" + std::string(1000, 'w');
    EXPECT_EQ(FormCtlGetText(field(back, "pw")), password);
    EXPECT_EQ(kittest::text(field(back, "pw")), std::string(password.size(), '*')) << "all of it, shown as stars";
    EXPECT_STREQ(formtest::Named(back, "pw")->password, password.c_str());
    EXPECT_TRUE(kittest::checked(field(back, "k")));
    EXPECT_FALSE(kittest::checked(formtest::ObjectOf(back, OBJ_RADIO, 0)->control));
    EXPECT_TRUE(kittest::checked(formtest::ObjectOf(back, OBJ_RADIO, 1)->control));
    // The request holds the option's VALUE, "2", not its row; the restore has to match it against
    // the options again to arrive at row 1.
    EXPECT_EQ(kittest::selected_rows(field(back, "s")), std::vector<int>{1});
    EXPECT_EQ(kittest::selected_rows(field(back, "m")), (std::vector<int>{0, 2}));
    EXPECT_EQ(formtest::Paragraphs(formtest::Named(back, "t")->control), (std::vector<std::string>{"line one", "line two"}));
    EXPECT_EQ(kittest::selected_rows(field(back, "untouched")), std::vector<int>{0}) << "left without: the first";
    EXPECT_EQ(Dump(saved), Dump(view->pendingRequest)) << "the saved request is not changed";
    FormFree(saved);
    PageWinFreeView(back, false);
}

TEST_F(FormRequests, ACheckedRadioUnchecksItsWholeGroup) {
    // Two buttons of the group, 5 and 169, start out CHECKED, so unchecking just one earlier
    // button would not be enough.
    std::string radios;
    for (int i = 0; i < 170; ++i)
        radios += "<INPUT TYPE=radio NAME=r VALUE=" + std::to_string(i) + (i == 5 || i == 169 ? " CHECKED" : "") + ">";
    ViewPage& page = Page("<FORM><P>" + radios + " <INPUT TYPE=radio NAME=other CHECKED></FORM>");
    PageView* view = page.view();
    VPara* form = formtest::FirstForm(view);
    // The objects hang on the FORM's own VPara in the order of their tags, so an index below is
    // also the button's VALUE; index 170 is the button of the other group.
    ASSERT_EQ(form->objectCount, 171);
    FormCtlCheckRadio(form, &form->objects[165]);
    int checked = 0;
    for (int32_t i = 0; i < 170; ++i) checked += kittest::checked(form->objects[i].control);
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(kittest::checked(form->objects[165].control));
    EXPECT_TRUE(kittest::checked(form->objects[170].control)) << "another group stays as it was";
    FormCtlBuildRequest(form, nullptr, 0, 0, view);
    EXPECT_EQ(Dump(view->pendingRequest), "GET http://test/dir/page.html\nr=165\nother=on\n");
}

TEST_F(FormRequests, AnOptionValueIsReadFromItsSelect) {
    ViewPage& page = Page("<FORM><P><SELECT NAME=s><OPTION VALUE=\"v 1\">one<OPTION>two</SELECT></FORM>");
    EmbeddedObj* list = formtest::Named(page.view(), "s");
    // The string is both input and output: an option with a VALUE overwrites it, and one without,
    // or a row past the end such as 7, leaves it. A caller can therefore put the row's text in
    // first and get the right value either way.
    std::string value = "kept";
    FormCtlOptionValue(list, 0, value);
    EXPECT_EQ(value, "v 1");
    value = "two";
    FormCtlOptionValue(list, 1, value);
    EXPECT_EQ(value, "two");
    FormCtlOptionValue(list, 7, value);
    EXPECT_EQ(value, "two");
    // A list whose tag has gone reports it and changes nothing.
    list->tagOffset = 1;
    // The tag is looked up through tagOffset at each call, so the offset changed just above makes
    // even row 0, which was found before, fail.
    FormCtlOptionValue(list, 0, value);
    EXPECT_EQ(value, "two");
    EXPECT_EQ(harness.app().boxes().texts(KIT_BOX_ERROR), std::vector<std::string>{"Internal Error: Select confusion"});
}
