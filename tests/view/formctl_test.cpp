/*
 * Follows form fields and images from their tags to the objects and controls made for them: kind,
 * box, shown text, ids, and finding an object or its tag again. Most tests go through Page, which
 * opens the HTML and lays it out with its objects; others stop at the mirrored paragraphs and
 * create objects one marker at a time. A field is stored with its FORM's VPara, an image outside a
 * form with its own paragraph. PrintView builds a second view over the same Doc, whose objects are
 * grey pictures of the screen's fields. Expected sizes rest on the harness's fixed metrics.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/image.h"
#include "kit/list.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "lib/memory.h"
#include "tests/support/viewharness.h"
#include "tests/view/formpage.h"
#include "view/formcontrol.h"
#include "view/formctl.h"
#include "view/inlineobj.h"
#include "view/services.h"

using testsupport::ViewPage;

namespace {

class FormObjects : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    // The page of the HTML laid out with its objects.
    ViewPage& Page(const std::string& html) {
        ViewPage& page = harness.Open(html);
        // Opening alone makes no objects, so tests that create them by hand call harness.Open and
        // skip this step.
        formtest::MakeObjects(page);
        return page;
    }
};

// Hidden fields and pictures have no control; they answer WIN_NONE without the kit being asked
// about a null window.
WIN_TYPE TypeOf(const EmbeddedObj* obj) { return obj->control ? xvt_vobj_get_type(obj->control) : WIN_NONE; }

// A print view of the screen view's Doc as the printing sets one up: its
// drawing window is its frame, it refers to the screen view, its images
// scaled to the printer; laid out with its objects.
PageView* PrintView(PageView* screen, WINDOW paper) {
    PageView* print = PageWinCreateView(nullptr);
    // The Doc and the style sheet are the screen view's own, shared and not copied. The caller
    // ends the print view with PageWinFreeView while the screen view still exists.
    print->doc = screen->doc;
    print->window = print->viewWindow = print->outputWindow = paper;
    print->nextView = screen;
    print->scaleX = print->scaleY = 3;
    print->styleSheet = screen->styleSheet;
    // Doc, windows, scale and style sheet are set before this point because MirrorFor and Place
    // are handed nothing but the view.
    print->root = formtest::MirrorFor(print);
    formtest::Place(print);
    return print;
}

}  // namespace

// In fixed metrics: a character of a field 9 pixels, of a text area 8; an
// edit field 24 high with 4 of border, a button 2, a radio button 13, a list
// row 16, a scroll bar 17, the "Fixed" ascent 12.  Boxes are 6 larger.
TEST_F(FormObjects, EachFieldTakesTheBoxOfItsControl) {
    // The widths follow from those metrics. An edit field of n characters is 9 x n + 23: 20 give
    // 203, 3 give 50. A button is 9 a letter + 18, so "Submit" is 72. A text area of 40 columns is
    // 40 x 8 + 17 for the bar + 6 for the box = 343. A list whose widest option is "one" is (3 +
    // 3) x 9 + 17 + 20 + 6 = 97. A SIZE with a comma right after the first number turns a text
    // field into a text area, but a password field just takes the first number.
    struct Case {
        const char* field;
        int kind;
        WIN_TYPE type;
        int32_t width, height, ascent;
    } cases[] = {
        {"<INPUT NAME=f>", OBJ_TEXT, CTL_EDIT, 203, 30, 23},                  // 20 characters
        {"<INPUT NAME=f SIZE=0>", OBJ_TEXT, CTL_EDIT, 32, 30, 23},            // 1
        {"<INPUT NAME=f SIZE=-5>", OBJ_TEXT, CTL_EDIT, 32, 30, 23},
        {"<INPUT NAME=f SIZE=3>", OBJ_TEXT, CTL_EDIT, 50, 30, 23},
        {"<INPUT NAME=f SIZE=\"40,5\">", OBJ_TEXTAREA, WIN_PLAIN, 343, 117, 23},  // 40 x 5, bars within
        {"<INPUT TYPE=text NAME=f SIZE=\"40, 5\">", OBJ_TEXTAREA, WIN_PLAIN, 343, 117, 23},
        {"<INPUT TYPE=password NAME=f SIZE=\"40,5\">", OBJ_PASSWORD, CTL_EDIT, 383, 30, 23},  // 40
        {"<INPUT NAME=f SIZE=\"40 ,5\">", OBJ_TEXT, CTL_EDIT, 383, 30, 23},
        {"<INPUT TYPE=submit>", OBJ_SUBMIT, CTL_BUTTON, 72, 30, 23},   // "Submit"
        {"<INPUT TYPE=reset>", OBJ_RESET, CTL_BUTTON, 63, 30, 23},     // "Reset"
        {"<INPUT TYPE=submit VALUE=Go>", OBJ_SUBMIT, CTL_BUTTON, 36, 30, 23},
        {"<INPUT TYPE=radio NAME=f>", OBJ_RADIO, CTL_RADIO, 19, 19, 15},
        {"<INPUT TYPE=checkbox NAME=f>", OBJ_CHECKBOX, CTL_CHECKBOX, 19, 19, 15},
        {"<TEXTAREA NAME=f ROWS=0 COLS=2>x</TEXTAREA>", OBJ_TEXTAREA, WIN_PLAIN, 55, 45, 23},  // 1 x 4
        {"<TEXTAREA NAME=f>x</TEXTAREA>", OBJ_TEXTAREA, WIN_PLAIN, 167, 45, 23},              // 1 x 18
        {"<SELECT NAME=f><OPTION>one</SELECT>", OBJ_SELECT, CTL_DROPDOWN, 97, 30, 23},      // one edit high
        {"<SELECT NAME=f SIZE=1 MULTIPLE><OPTION>one</SELECT>", OBJ_SELECT, CTL_LIST, 97, 22, 23},  // one row
        {"<SELECT NAME=f SIZE=3><OPTION>one</SELECT>", OBJ_SELECT, CTL_LIST, 97, 54, 23},
        {"<SELECT NAME=f SIZE=0><OPTION>one</SELECT>", OBJ_SELECT, CTL_DROPDOWN, 97, 30, 23},
        {"<INPUT TYPE=hidden NAME=f VALUE=v>", OBJ_HIDDEN, WIN_NONE, 0, 0, 3},
    };
    for (const Case& c : cases) {
        ViewPage& page = Page(std::string("<FORM><P>") + c.field + "</FORM>");
        std::vector<EmbeddedObj*> objects = formtest::Objects(page.view());
        ASSERT_EQ(objects.size(), 1u) << c.field;
        const EmbeddedObj* obj = objects[0];
        EXPECT_EQ(obj->kind, c.kind) << c.field;
        EXPECT_EQ(TypeOf(obj), c.type) << c.field;
        EXPECT_EQ(obj->width, c.width) << c.field;
        EXPECT_EQ(obj->height, c.height) << c.field;
        EXPECT_EQ(obj->ascent, c.ascent) << c.field;
        EXPECT_STREQ(obj->name, c.kind == OBJ_SUBMIT || c.kind == OBJ_RESET ? "" : "f") << c.field;
        // Every object lies in the FORM's VPara.
        EXPECT_EQ(formtest::FirstForm(page.view())->objectCount, 1) << c.field;
        // The row's page goes before the next one opens; obj points into it and is not used after
        // this.
        page.Close();
    }
}

TEST_F(FormObjects, FieldsShowWhatTheirTagsGive) {
    ViewPage& page = Page(
        "<FORM><P><INPUT NAME=area SIZE=\"40,5\" VALUE=\"one\"> <INPUT NAME=text VALUE=\"caf\xe9\"> "
        "<INPUT TYPE=password NAME=pw VALUE=\"s*cret\"> <INPUT TYPE=submit> <INPUT TYPE=reset> "
        "<INPUT TYPE=submit VALUE=\"Send it\"> <INPUT TYPE=radio NAME=r CHECKED> <INPUT TYPE=checkbox NAME=k> "
        "<INPUT TYPE=hidden NAME=h VALUE=v> <INPUT TYPE=hidden NAME=bare> "
        "<TEXTAREA NAME=t>a\r\nb\rc\nd\n</TEXTAREA></FORM>");
    PageView* view = page.view();
    EXPECT_EQ(formtest::Paragraphs(formtest::Named(view, "area")->control), (std::vector<std::string>{"one"}));
    EXPECT_EQ(kittest::text(formtest::Named(view, "text")->control), "caf\xe9");
    EmbeddedObj* password = formtest::Named(view, "pw");
    // The object keeps the real password while the control shows a star for each of its six
    // characters. The value holds a star itself, to show that FormCtlGetText gives back the stored
    // text and not the mask.
    EXPECT_STREQ(password->password, "s*cret");
    EXPECT_EQ(kittest::text(password->control), "******");
    EXPECT_EQ(FormCtlGetText(password->control), "s*cret");
    EXPECT_EQ(kittest::text(formtest::ObjectOf(view, OBJ_SUBMIT, 0)->control), "Submit");
    EXPECT_EQ(kittest::text(formtest::ObjectOf(view, OBJ_RESET)->control), "Reset");
    EXPECT_EQ(kittest::text(formtest::ObjectOf(view, OBJ_SUBMIT, 1)->control), "Send it");
    EXPECT_STREQ(formtest::ObjectOf(view, OBJ_SUBMIT, 1)->value, "Send it");
    EXPECT_TRUE(kittest::checked(formtest::Named(view, "r")->control));
    // A radio button without a VALUE gets "on", and so does the hidden field "bare" further down.
    EXPECT_STREQ(formtest::Named(view, "r")->value, "on");
    EXPECT_FALSE(kittest::checked(formtest::Named(view, "k")->control));
    EmbeddedObj* hidden = formtest::Named(view, "h");
    // Nothing is shown for a hidden field, so it has neither a window nor a control id; its name
    // and value are kept on the object.
    EXPECT_EQ(hidden->control, NULL_WIN);
    EXPECT_EQ(hidden->id, 0);
    EXPECT_STREQ(hidden->value, "v");
    EXPECT_STREQ(formtest::Named(view, "bare")->value, "on");
    EXPECT_EQ(formtest::Paragraphs(formtest::Named(view, "t")->control), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(FormObjects, FieldsOutsideAFormMakeNothing) {
    ViewPage& page = Page(
        "<P><INPUT NAME=q> <SELECT NAME=s><OPTION>o</SELECT> <TEXTAREA NAME=t>x</TEXTAREA> <INPUT TYPE=hidden "
        "NAME=h><FORM><P><INPUT NAME=in></FORM>");
    std::vector<EmbeddedObj*> objects = formtest::Objects(page.view());
    // The one object left is the field inside the FORM. Even the hidden field before it is
    // dropped, as there is no form to hold it.
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_STREQ(objects[0]->name, "in");
}

TEST_F(FormObjects, SelectionListsShowTheirOptionsTrimmed) {
    std::string eighty(80, 'w');
    ViewPage& page = Page("<FORM><P><SELECT NAME=s><OPTION>  padded  <OPTION SELECTED><B>bold</B><OPTION>"
                          "</SELECT> <SELECT NAME=wide MULTIPLE><OPTION SELECTED>" + eighty +
                          "<OPTION SELECTED VALUE=x>two</SELECT></FORM>");
    PageView* view = page.view();
    WINDOW list = formtest::Named(view, "s")->control;
    // Blanks at both ends go, and so does the markup inside an option. An OPTION with no text
    // still gets a row, which keeps row numbers in step with the options.
    EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{"padded", "bold", ""}));
    EXPECT_EQ(kittest::selected_rows(list), std::vector<int>{1});
    EmbeddedObj* wide = formtest::Named(view, "wide");
    EXPECT_EQ(kittest::rows(wide->control), (std::vector<std::string>{eighty, "two"}));
    EXPECT_EQ(kittest::selected_rows(wide->control), (std::vector<int>{0, 1}));
    // 80 characters widen the list as 75 do: (75 + 3) x 9 + 17 + 20.
    EXPECT_EQ(wide->width, 745);

    int32_t widest = 0;
    // Built from raw markers to call the list builder without a page. The OPTION after the
    // SELECT's end marker must not show up in the list.
    std::string select = testsupport::ElemMarker(TAG_SELECT, " NAME=s") + testsupport::ElemMarker(TAG_OPTION) +
                         "\t x y \r\n" + testsupport::ElemMarker(TAG_OPTION, " SELECTED") + "z" +
                         testsupport::ElemEndMarker(TAG_SELECT) + testsupport::ElemMarker(TAG_OPTION) + "after";
    SLIST options = FormCtlOptionList(select.c_str(), &widest, select.size());
    std::vector<std::pair<std::string, long>> got;
    for (SLIST_ELT e = xvt_slist_get_first(options); e; e = xvt_slist_get_next(options, e)) {
        // Each entry's number is its selected mark, 1 for the SELECTED option and 0 otherwise. The
        // text is copied into got before the list is destroyed.
        long data = 0;
        std::string text = xvt_slist_get(options, e, &data);
        got.emplace_back(text, data);
    }
    xvt_slist_destroy(options);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, long>>{{"x y", 0}, {"z", 1}}));
    // Counted in characters after trimming: "x y" has 3, though its source text is longer.
    EXPECT_EQ(widest, 3);
    // Cut off inside the SELECT, the list ends where the text does.
    options = FormCtlOptionList(select.c_str(), nullptr, 12);
    EXPECT_LE(xvt_slist_count(options), 1);
    xvt_slist_destroy(options);
}

// Unreadable and out-of-range numbers part ways. A SIZE of "abc" or one that overflows falls back
// to 20 characters, 203 wide, whereas a negative one in the earlier table shrinks to a single
// character. COLS=-1 likewise takes the smallest width of 4, 4 x 8 + 17 + 6 = 55, and not the 18
// used when COLS is absent.
TEST_F(FormObjects, BadNumbersTakeTheirDefaultsAndBoxesStayUnderTheLimit) {
    std::string label(5000, 'x');
    struct Case {
        std::string field;
        int32_t width, height;  // 0: only under the limit
        // The tag's MAXLENGTH, or 0 when it is missing, negative or not a number.
        int32_t maxLength;
    } cases[] = {
        {"<INPUT NAME=f SIZE=abc>", 203, 30, 0},
        {"<INPUT NAME=f SIZE=99999999999>", 203, 30, 0},  // overflows: the default
        {"<INPUT NAME=f SIZE=\"\">", 203, 30, 0},
        {"<INPUT NAME=f SIZE=\"+3\" MAXLENGTH=7>", 50, 30, 7},
        {"<INPUT NAME=f MAXLENGTH=-4>", 203, 30, 0},
        {"<INPUT NAME=f MAXLENGTH=lots>", 203, 30, 0},
        {"<INPUT NAME=f SIZE=5000>", 0, 30, 0},
        {"<INPUT NAME=f SIZE=\"100000,100000\">", 0, 0, 0},
        {"<TEXTAREA NAME=f ROWS=100000 COLS=2147483647>x</TEXTAREA>", 0, 0, 0},
        {"<TEXTAREA NAME=f ROWS=x COLS=-1>x</TEXTAREA>", 55, 45, 0},  // 1 x 4
        {"<SELECT NAME=f SIZE=100000><OPTION>one</SELECT>", 97, 0, 0},
        {"<INPUT TYPE=submit VALUE=" + label + ">", 0, 30, 0},
    };
    for (const Case& c : cases) {
        ViewPage& page = Page("<FORM><P>" + c.field + "</FORM>");
        std::vector<EmbeddedObj*> objects = formtest::Objects(page.view());
        ASSERT_EQ(objects.size(), 1u) << c.field;
        const EmbeddedObj* obj = objects[0];
        if (c.width) {
            EXPECT_EQ(obj->width, c.width) << c.field;
        }
        if (c.height) {
            EXPECT_EQ(obj->height, c.height) << c.field;
        }
        EXPECT_LT(obj->width, FORM_BOX_LIMIT) << c.field;
        EXPECT_LT(obj->height, FORM_BOX_LIMIT) << c.field;
        // A box keeps 6 pixels of margin, so a width above 6 shows that capping a huge size did
        // not wrap it round to zero or below. SIZE=5000 would come to 5000 x 9 + 23 = 45023
        // without the cap.
        EXPECT_GT(obj->width, 6) << c.field;
        EXPECT_EQ(obj->maxLength, c.maxLength) << c.field;
        page.Close();
    }
}

TEST_F(FormObjects, ImagesTakeTheirBoxFromPictureAndAttributes) {
    // Each its own URL: the image cache keeps the size a tag gave.
    struct Case {
        const char* attrs;
        int32_t width, height, ascent;
        int16_t align;
        uint16_t flags;  // of OBJ_ISMAP, OBJ_ALIGN_LEFT, OBJ_ALIGN_RIGHT, OBJ_PLACEHOLDER
        int32_t border;
    } cases[] = {
        {"SRC=a1.gif", 40, 40, 36, OBJ_VALIGN_BOTTOM, OBJ_PLACEHOLDER, 1},  // the 32 x 32 placeholder
        {"SRC=a2.gif ALIGN=absmiddle", 40, 40, 20, OBJ_VALIGN_MIDDLE, OBJ_PLACEHOLDER, 1},
        {"SRC=a3.gif ALIGN=Middle", 40, 40, 20, OBJ_VALIGN_MIDDLE, OBJ_PLACEHOLDER, 1},
        {"SRC=a4.gif ALIGN=texttop", 40, 40, 4, OBJ_VALIGN_TOP, OBJ_PLACEHOLDER, 1},
        {"SRC=a5.gif ALIGN=left", 40, 40, 36, OBJ_VALIGN_BOTTOM, OBJ_PLACEHOLDER | OBJ_ALIGN_LEFT, 1},
        {"SRC=a6.gif ALIGN=RIGHT", 40, 40, 36, OBJ_VALIGN_BOTTOM, OBJ_PLACEHOLDER | OBJ_ALIGN_RIGHT, 1},
        {"SRC=a7.gif ALIGN=bogus", 40, 40, 36, OBJ_VALIGN_BOTTOM, OBJ_PLACEHOLDER, 1},
        {"SRC=a8.gif HSPACE=10 VSPACE=0 BORDER=3", 52, 32, 32, OBJ_VALIGN_BOTTOM, OBJ_PLACEHOLDER, 3},
        {"SRC=a9.gif ISMAP", 40, 40, 36, OBJ_VALIGN_BOTTOM, OBJ_PLACEHOLDER | OBJ_ISMAP, 1},
        {"SRC=a10.gif WIDTH=100 HEIGHT=50", 108, 58, 54, OBJ_VALIGN_BOTTOM, OBJ_PLACEHOLDER, 1},
        {"SRC=a11.gif WIDTH=10 HEIGHT=x", 40, 40, 36, OBJ_VALIGN_BOTTOM, OBJ_PLACEHOLDER, 1},
        {"SRC=a12.gif HSPACE=-3 VSPACE=junk BORDER=-1", 32, 40, 36, OBJ_VALIGN_BOTTOM, OBJ_PLACEHOLDER, 0},
        {"SRC=a13.gif WIDTH=99999 HSPACE=99999", 15999, 40, 36, OBJ_VALIGN_BOTTOM, OBJ_PLACEHOLDER, 1},
    };
    for (const Case& c : cases) {
        ViewPage& page = harness.Open(std::string("<P>x <IMG ") + c.attrs + ">");
        // Mirroring gives the element its VPara without laying out objects, so the image added
        // below is the paragraph's first and its count is 1.
        page.MirrorParas();
        Elem* elem = page.FirstText();
        VPara* vpara = page.ParaOf(elem);
        // The 0x7F byte opens a marker in the element's text; here it skips the leading "x " and
        // lands on the image's tag.
        const char* tag = std::strchr(elem->text, 0x7F);
        ASSERT_NE(tag, nullptr);
        std::string url = std::string("http://test/") + (std::strstr(c.attrs, "SRC=") + 4);
        url.erase(url.find(' ') == std::string::npos ? url.size() : url.find(' '));
        EmbeddedObj* obj = FormCtlAddImg(page.view(), vpara, tag, url.c_str());
        ASSERT_NE(obj, nullptr) << c.attrs;
        EXPECT_EQ(obj->kind, OBJ_IMAGE);
        EXPECT_STREQ(obj->name, url.c_str());
        EXPECT_EQ(obj->width, c.width) << c.attrs;
        EXPECT_EQ(obj->height, c.height) << c.attrs;
        EXPECT_EQ(obj->ascent, c.ascent) << c.attrs;
        EXPECT_EQ(obj->align, c.align) << c.attrs;
        EXPECT_EQ(obj->flags, c.flags) << c.attrs;
        EXPECT_EQ(obj->border, c.border) << c.attrs;
        EXPECT_LT(obj->width, FORM_BOX_LIMIT) << c.attrs;
        // Compared as pointers: the object refers to the cache's own entry for the URL.
        EXPECT_EQ(obj->image, ImageGetEntry(url.c_str(), nullptr, nullptr));
        EXPECT_EQ(vpara->objectCount, 1);
        page.Close();
    }
}

TEST_F(FormObjects, TwoImagesOfOneUrlStayTwoWhenLaidOutAgain) {
    ViewPage& page = Page("<P><IMG SRC=same.gif> and <IMG SRC=same.gif ALIGN=top> and <IMG SRC=other.gif>");
    VPara* vpara = page.ParaOf(page.FirstText());
    ASSERT_EQ(vpara->objectCount, 3);
    EXPECT_EQ(vpara->objects[0].align, OBJ_VALIGN_BOTTOM);
    EXPECT_EQ(vpara->objects[1].align, OBJ_VALIGN_TOP);
    for (int pass = 0; pass < 2; ++pass) {
        // A layout pass starts with the mark cleared on each object, and finding an object sets
        // it. Left set, it would make the objects look already used in this pass.
        for (int32_t i = 0; i < vpara->objectCount; ++i) vpara->objects[i].flags &= uint16_t(~OBJ_FOUND);
        const Elem* elem = vpara->elem;
        // Steps by whole items, so the bytes inside a marker are not taken for text or for another
        // marker.
        for (const char* p = elem->text; p < elem->text + elem->length; p += ElemItemLen(p))
            if (ElemIsMarker(p)) ViewInlineObject(page.view(), vpara, p, VIEW_OBJ_FIND_OR_CREATE, 0, 20, nullptr, nullptr);
        // Still three: both images of one URL were found again, neither merged into one nor made a
        // second time.
        EXPECT_EQ(vpara->objectCount, 3) << pass;
        for (int32_t i = 0; i < vpara->objectCount; ++i) EXPECT_TRUE(vpara->objects[i].flags & OBJ_FOUND) << i;
    }
    std::string url = "http://test/same.gif";
    // A known tag offset picks the exact image even when it is marked found. With -1 only the URL
    // is left to go by, and images already found in this pass are passed over, so the lookup comes
    // back empty.
    EXPECT_EQ(FormCtlFindImg(vpara, url.c_str(), vpara->objects[1].tagOffset), &vpara->objects[1]);
    EXPECT_EQ(FormCtlFindImg(vpara, url.c_str(), vpara->objects[0].tagOffset), &vpara->objects[0]);
    EXPECT_EQ(FormCtlFindImg(vpara, url.c_str(), -1), nullptr) << "both found in this pass";
    EXPECT_EQ(FormCtlFindImg(vpara, "http://test/none.gif", -1), nullptr);
    EXPECT_EQ(FormCtlFindImg(nullptr, url.c_str(), -1), nullptr);
}

TEST_F(FormObjects, TheEleventhObjectGrowsTheArrayFromTenToTwenty) {
    std::string fields;
    for (int i = 0; i < 11; ++i) fields += "<INPUT TYPE=hidden NAME=h" + std::to_string(i) + "> ";
    ViewPage& page = harness.Open("<FORM><P>" + fields + "</FORM>");
    page.MirrorParas();
    VPara* vpara = page.ParaOf(page.FirstText());
    VPara* form = formtest::FirstForm(page.view());
    const Elem* elem = vpara->elem;
    // The capacity after each field is made, so index 9 is the state with ten objects and index 10
    // the state with eleven.
    std::vector<int32_t> capacities;
    for (const char* p = elem->text; p < elem->text + elem->length; p += ElemItemLen(p))
        if (ElemIsMarker(p) && ElemCode(p) == TAG_INPUT) {
            ViewInlineObject(page.view(), vpara, p, VIEW_OBJ_CREATE, 0, 20, nullptr, nullptr);
            capacities.push_back(form->objectCapacity);
        }
    ASSERT_EQ(capacities.size(), 11u);
    EXPECT_EQ(capacities[9], 10);
    EXPECT_EQ(capacities[10], 20);
    // Growing can move the array, so the objects are read through the form again; the names show
    // that the first ten came across intact.
    for (int i = 0; i < 11; ++i) EXPECT_STREQ(form->objects[i].name, ("h" + std::to_string(i)).c_str());
}

TEST_F(FormObjects, ControlIdsCountUpFromAThousandPastSixteenBits) {
    ViewPage& page = harness.Open("<FORM><P><INPUT NAME=a> <INPUT TYPE=hidden NAME=h> <INPUT NAME=b></FORM>");
    formtest::MakeObjects(page);
    PageView* view = page.view();
    EXPECT_EQ(formtest::Named(view, "a")->id, 1000);
    // The hidden field between them uses up 1001 although it has no control, which is why b gets
    // 1002.
    EXPECT_EQ(formtest::Named(view, "b")->id, 1002);
    // A page made and laid out again and again keeps counting.
    view->nextControlId = 70000;
    formtest::MakeObjects(page);
    EXPECT_EQ(formtest::Named(view, "a")->id, 70000);
    EXPECT_EQ(formtest::Named(view, "b")->id, 70002);
    EXPECT_EQ(view->nextControlId, 70003);
}

TEST_F(FormObjects, FieldsAreFoundByKindNameAndValue) {
    ViewPage& page = Page(
        "<FORM><P><INPUT NAME=q> <INPUT TYPE=radio NAME=r VALUE=a> <INPUT TYPE=radio NAME=r VALUE=b> "
        "<INPUT TYPE=checkbox NAME=k> <INPUT NAME=t SIZE=\"10,2\"> <INPUT TYPE=submit VALUE=Go>"
        "<P><INPUT TYPE=submit VALUE=Go> <IMG SRC=pic.gif></FORM>");
    PageView* view = page.view();
    // Picks the paragraphs of the two elements that have text. With more than two, second would
    // end up as the last of them, so the page must keep exactly two paragraphs.
    std::vector<Elem*> elems = page.Elems();
    VPara* first = nullptr;
    VPara* second = nullptr;
    for (Elem* e : elems)
        if (e->text && e->length) (first ? second : first) = page.ParaOf(e);
    ASSERT_NE(second, nullptr);
    EmbeddedObj* go1 = formtest::ObjectOf(view, OBJ_SUBMIT, 0);
    EmbeddedObj* go2 = formtest::ObjectOf(view, OBJ_SUBMIT, 1);
    // The value decides for radio buttons, checkboxes and submit buttons but is ignored for a text
    // field, even under OBJ_ANY. Submit buttons have an empty name, so the two labelled "Go" are
    // told apart by the paragraph the search starts from; starting from the FORM's own VPara
    // matches neither.
    struct Case {
        VPara* from;
        int kind;
        const char* name;
        const char* value;
        EmbeddedObj* found;
    } cases[] = {
        {first, OBJ_TEXT, "q", "", formtest::Named(view, "q")},
        {first, OBJ_TEXT, "Q", "", nullptr},  // names keep their case
        {first, OBJ_ANY, "q", "whatever", formtest::Named(view, "q")},
        {first, OBJ_RADIO, "r", "b", formtest::ObjectOf(view, OBJ_RADIO, 1)},
        {first, OBJ_RADIO, "r", "c", nullptr},
        {first, OBJ_ANY, "r", "a", formtest::ObjectOf(view, OBJ_RADIO, 0)},
        {first, OBJ_CHECKBOX, "k", "on", formtest::Named(view, "k")},
        {first, OBJ_CHECKBOX, "k", "off", nullptr},
        {first, OBJ_TEXT, "t", "", formtest::Named(view, "t")},  // a text area is a text field too
        {first, OBJ_TEXTAREA, "q", "", nullptr},
        {first, OBJ_SUBMIT, "", "Go", go1},  // buttons: by the paragraph and the label
        {second, OBJ_SUBMIT, "", "Go", go2},
        {second, OBJ_ANY, "", "Go", go2},
        {first, OBJ_SUBMIT, "", "go", nullptr},
        {formtest::FirstForm(view), OBJ_SUBMIT, "", "Go", nullptr},
        {second, OBJ_IMAGE, "http://test/pic.gif", "", &second->objects[0]},
        {first, OBJ_IMAGE, "http://test/pic.gif", "", nullptr},  // images: the paragraph's own
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormCtlFindObject(c.from, c.kind, c.name, c.value), c.found) << c.kind << " " << c.name << " " << c.value;
    // A paragraph outside a form has no fields to search, so asking it for a text field gives
    // null.
    ViewPage& outside = Page("<P><IMG SRC=pic.gif>");
    EXPECT_EQ(FormCtlFindObject(outside.ParaOf(outside.FirstText()), OBJ_TEXT, "q", ""), nullptr);
}

TEST_F(FormObjects, EachObjectFindsItsTagAgain) {
    ViewPage& page = Page(
        "<FORM><P>x <INPUT NAME=Q> <INPUT TYPE=TEXT NAME=t2> <INPUT TYPE=radio NAME=r VALUE=a> <INPUT TYPE=radio "
        "NAME=r> <INPUT TYPE=checkbox NAME=k> <INPUT TYPE=password NAME=p> <INPUT TYPE=hidden NAME=h> "
        "<INPUT TYPE=submit VALUE=Go> <INPUT TYPE=reset> <INPUT TYPE=image NAME=map SRC=m.gif> "
        "<SELECT NAME=s><OPTION>o</SELECT> <TEXTAREA NAME=ta>x</TEXTAREA> <IMG SRC=pic.gif></FORM>");
    Elem* elem = page.FirstText();
    std::vector<EmbeddedObj*> objects = formtest::Objects(page.view());
    ASSERT_EQ(objects.size(), 13u);
    for (EmbeddedObj* obj : objects) {
        // The right offset is saved and then replaced by one no tag can have, so a correct value
        // afterwards must come from the search. The two radio buttons share the name r and are
        // told apart by value, "a" against the default "on".
        int32_t made = obj->tagOffset;
        obj->tagOffset = -7;
        if (obj->kind == OBJ_IMAGE) {
            // SRC is compared as written, the object keeps the resolved URL.
            EXPECT_EQ(FormCtlFindTag(elem, obj), -1);
            continue;
        }
        EXPECT_EQ(FormCtlFindTag(elem, obj), made) << obj->kind << " " << obj->name;
        EXPECT_EQ(obj->tagOffset, made);
    }
    // Gone from the text, a field finds no tag.
    EmbeddedObj* text = formtest::Named(page.view(), "Q");
    ViewPage::SetText(elem, "plain");
    EXPECT_EQ(FormCtlFindTag(elem, text), -1);
    EXPECT_EQ(text->tagOffset, -1);
    EXPECT_EQ(FormCtlFindTag(nullptr, text), -1);
}

TEST_F(FormObjects, APrintViewPicturesTheScreensFieldsAsGreyBoxes) {
    ViewPage& page = Page(
        "<FORM><P><INPUT NAME=q> <INPUT TYPE=radio NAME=r VALUE=a> <INPUT TYPE=submit VALUE=Go> "
        "<INPUT TYPE=hidden NAME=h VALUE=v></FORM>");
    PageView* screen = page.view();
    // A print view as the printing sets one up: its drawing window is its
    // frame, it refers to the screen view, its images scaled to the printer.
    ViewPage& paper = harness.Open("<P>paper");
    PageView* print = PrintView(screen, paper.drawing());
    std::vector<EmbeddedObj*> pictures = formtest::Objects(print);
    ASSERT_EQ(pictures.size(), 4u);
    struct Case {
        const char* name;
        int kind;
    } cases[] = {{"q", OBJ_TEXT}, {"r", OBJ_RADIO}, {"", OBJ_SUBMIT}};
    // Stops at three because the hidden field, the fourth object, has no picture and is checked
    // separately below. Both views list their fields in the same order, so the index pairs a
    // picture with its field.
    for (size_t i = 0; i < 3; ++i) {
        const EmbeddedObj* picture = pictures[i];
        const EmbeddedObj* field = formtest::Objects(screen)[i];
        // The object's own kind says it is a picture; picturedKind keeps what the field was on
        // screen.
        EXPECT_EQ(picture->kind, OBJ_PICTURE);
        EXPECT_EQ(picture->picturedKind, cases[i].kind);
        EXPECT_STREQ(picture->name, cases[i].name);
        EXPECT_EQ(picture->control, NULL_WIN);
        // The screen box at the print scale of 3, plus a box margin of 6: the text field of 203 x
        // 30 becomes 615 x 96.
        EXPECT_EQ(picture->width, field->width * 3 + 6) << cases[i].name;
        EXPECT_EQ(picture->height, field->height * 3 + 6) << cases[i].name;
        ASSERT_NE(picture->picture, nullptr);
        short w = 0, h = 0;
        xvt_image_get_dimensions(picture->picture, &w, &h);
        // The picture covers the control without its margin of 6 and is not scaled itself: 197 x
        // 24 for the text field.
        EXPECT_EQ(w, field->width - 6);
        EXPECT_EQ(h, field->height - 6);
        EXPECT_EQ(KitColorRgb(xvt_image_get_pixel(picture->picture, PNT{1, 1})), KitRgb(128, 128, 128));
    }
    EXPECT_STREQ(pictures[1]->value, "a");
    EXPECT_STREQ(pictures[2]->value, "Go");
    // A hidden field takes no room on paper either.
    EXPECT_EQ(pictures[3]->picturedKind, OBJ_HIDDEN);
    EXPECT_EQ(pictures[3]->width, 0);
    EXPECT_EQ(pictures[3]->height, 0);
    EXPECT_EQ(pictures[3]->picture, nullptr);
    EXPECT_STREQ(pictures[3]->value, "v");
    // This print view refers to the screen view, so it goes before the screen view is cleared
    // below.
    PageWinFreeView(print, false);

    // Fields the screen does not show are left off the paper.
    PageWinClearView(screen, false);
    // The Doc still holds the form's tags, so the empty result shows that a print view takes its
    // fields from the screen view's objects and does not make them from the text alone.
    print = PrintView(screen, paper.drawing());
    EXPECT_TRUE(formtest::Objects(print).empty());
    PageWinFreeView(print, false);
}
