/*
 * Opens small HTML pages in a test harness, draws or measures text through the view's routines and
 * compares the kit calls recorded on the drawing window with expected strings. Emphasis goes on
 * the view's style stack first, and the run and gap routines take their underline, dash and
 * baseline shift from there. The later tests walk the markers inside an element's text, check the
 * objects made for them, and read the kind of an INPUT from its attributes. Reading the recording
 * also empties it, so a check covers just the calls since the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/vobj.h"
#include "tests/support/viewharness.h"
#include "view/formctl.h"
#include "view/inlineobj.h"
#include "view/services.h"
#include "view/stylestack.h"
#include "view/textrun.h"

using testsupport::ElemMarker;
using testsupport::ViewPage;

namespace {

class TextRuns : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    // The Normal font must be pushed before a run is drawn, since the expected pixels are those of
    // its 12 points.
    ViewPage& Page() {
        ViewPage& page = harness.Open("<P>x");
        ViewPushFont(page.view(), page.view()->styleSheet->para[STYLE_PARA_NORMAL].font);
        // Recording starts last, so that nothing drawn while the page was opened gets into the
        // first check.
        harness.app().record_draws(page.drawing());
        return page;
    }
    // The recorded text and line calls: "text X,Y TEXT", "line V,H-V,H" with
    // " dash" for a dashed pen.
    std::vector<std::string> Drawn() {
        std::vector<std::string> out;
        // The calls keep their order, so a comparison also holds the underline to come after its
        // text.
        for (const kittest::DrawCall& call : harness.app().draws()) {
            if (call.call == "draw_text")
                out.push_back("text " + std::to_string(call.args[0]) + "," + std::to_string(call.args[1]) + " " +
                              call.text);
            if (call.call == "draw_line")
                out.push_back("line " + std::to_string(call.args[0]) + "," + std::to_string(call.args[1]) + "-" +
                              std::to_string(call.args[2]) + "," + std::to_string(call.args[3]) +
                              (call.tools.pen.style == P_DASH ? " dash" : ""));
        }
        harness.app().clear_draws();
        return out;
    }
};

}  // namespace

// Trailing blanks count neither as text nor as underline: "word " is 4 bytes of 8 pixels, so its
// line runs from 20 to 52, two pixels below the baseline at 30. In a subscript the baseline sinks
// to 33 and the smaller font makes "s" 6 pixels wide, which puts the line at 35 from 20 to 26. Of
// two shifts the upper one replaces the lower: superscript and then subscript gives 33, the same
// as subscript alone.
TEST_F(TextRuns, ARunIsDrawnWithoutItsTrailingBlanksAndWithItsUnderlineAndShift) {
    // The Normal font of the fixed metrics: 8 pixels a byte, descent 4.
    struct Case {
        std::vector<uint32_t> pushed;  // emphasis bits, bottom first
        const char* text;
        std::vector<std::string> drawn;
    } cases[] = {
        {{}, "word  \t\r\n", {"text 20,30 word"}},
        {{}, "   ", {}},
        {{STYLE_EMPH_UNDERLINE}, "word ", {"text 20,30 word", "line 32,20-32,52"}},
        {{STYLE_EMPH_DASHED}, "link", {"text 20,30 link", "line 32,20-32,52 dash"}},
        {{STYLE_EMPH_BOLD, STYLE_EMPH_UNDERLINE}, "ab", {"text 20,30 ab", "line 32,20-32,36"}},
        // 12 points in a superscript: the baseline rises by 12 - 9.
        {{STYLE_EMPH_SUPERSCRIPT}, "up", {"text 20,27 up"}},
        {{STYLE_EMPH_SUBSCRIPT}, "down", {"text 20,33 down"}},
        {{STYLE_EMPH_SUPERSCRIPT, STYLE_EMPH_SUBSCRIPT}, "in", {"text 20,33 in"}},
        {{STYLE_EMPH_SUBSCRIPT, STYLE_EMPH_UNDERLINE}, "s", {"text 20,33 s", "line 35,20-35,26"}},
    };
    for (const Case& c : cases) {
        // A new page for each case, so that no emphasis of the last case is left on the stack.
        ViewPage& page = Page();
        PageView* view = page.view();
        for (uint32_t bits : c.pushed) ViewPushEmphasis(view, bits, nullptr, 0, 1);
        // A count of -1 takes the text up to its terminating zero.
        ViewDrawTextRun(view, 20, 30, c.text, -1);
        EXPECT_EQ(Drawn(), c.drawn) << c.text;
        DRAW_CTOOLS tools;
        xvt_dwin_get_draw_ctools(page.drawing(), &tools);
        EXPECT_EQ(tools.pen.style, P_SOLID) << c.text;  // the pen is given back
        page.Close();
    }
}

TEST_F(TextRuns, AFontWithoutDescentIsUnderlinedOnePixelBelowTheBaseline) {
    ViewPage& page = Page();
    PageView* view = page.view();
    // The size is set before the push and again after it, so the run is drawn one pixel high
    // whatever font the push left in the window.
    xvt_dwin_set_font_size(page.drawing(), 1);  // one pixel high: no descent
    ViewPushEmphasis(view, STYLE_EMPH_UNDERLINE, nullptr, 0, 0);
    xvt_dwin_set_font_size(page.drawing(), 1);
    ViewDrawTextRun(view, 10, 20, "ab", 2);
    // With no descent to place the line in, it still keeps clear of the text at 20 by going to 21.
    // Two bytes of one pixel make it run from 10 to 12.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"text 10,20 ab", "line 21,10-21,12"}));
}

TEST_F(TextRuns, AGapIsUnderlinedOnlyWhenItsEntryIsUnderlined) {
    ViewPage& page = Page();
    PageView* view = page.view();
    ViewPushEmphasis(view, STYLE_EMPH_BOLD, nullptr, 0, 1);       // depth 1
    ViewPushEmphasis(view, STYLE_EMPH_UNDERLINE, nullptr, 0, 1);  // depth 2
    struct Case {
        // Stack depth the gap belongs to, which need not be the top: depth 1 is bold and draws no
        // line although the underlined entry lies above it.
        int32_t depth;
        std::vector<std::string> drawn;
    } cases[] = {{0, {}}, {1, {}}, {2, {"line 32,100-32,108"}}};
    for (const Case& c : cases) {
        // The gap takes its baseline before its x, the reverse of ViewDrawTextRun, and answers the
        // x after it: 100 + 8 = 108.
        EXPECT_EQ(ViewDrawGap(view, 30, 100, 8, c.depth), 108) << c.depth;
        EXPECT_EQ(Drawn(), c.drawn) << c.depth;
    }
    // Shifted with the text around it; dashed as its own entry is.
    ViewPushEmphasis(view, STYLE_EMPH_SUBSCRIPT, nullptr, 0, 1);
    // The line comes from entry 2 but the shift from the subscript on top: 30 + 3 for the baseline
    // and 2 below it give 35.
    ViewDrawGap(view, 30, 100, 8, 2);
    EXPECT_EQ(Drawn(), std::vector<std::string>{"line 35,100-35,108"});
    ViewPopEmphasis(view);
    // The subscript is popped, so the line is back at 32, and the new entry takes over its depth.
    ViewPushEmphasis(view, STYLE_EMPH_DASHED, nullptr, 0, 1);  // depth 3
    ViewDrawGap(view, 30, 0, 4, 3);
    EXPECT_EQ(Drawn(), std::vector<std::string>{"line 32,0-32,4 dash"});
    // The entry of the first blank still counts once a tag after the blanks
    // popped it (a link ending after a blank underlines that blank).
    ViewPopEmphasis(view);
    // A pop must therefore leave the entry's bits in place, as the gap is drawn from them
    // afterwards.
    ViewDrawGap(view, 30, 0, 4, 3);
    EXPECT_EQ(Drawn(), std::vector<std::string>{"line 32,0-32,4 dash"});
}

TEST_F(TextRuns, AWidthIsOfTheBytesAsked) {
    ViewPage& page = Page();
    struct Case {
        const char* text;
        int32_t count;
        int32_t width;
    } cases[] = {{"abc", 3, 24}, {"abc", -1, 24}, {"abc", 0, 0}, {"abc", 1, 8}, {"", -1, 0}};
    // The count bounds the measuring even when the text goes on: 1 byte of "abc" is 8 pixels, and
    // 0 is nothing rather than the whole text.
    for (const Case& c : cases) EXPECT_EQ(ViewTextWidth(page.drawing(), c.text, c.count), c.width) << c.count;
}

TEST_F(TextRuns, MarkersOfFieldsAndImagesStandForTheirObjects) {
    ViewPage& page = harness.Open(
        "<FORM><P>q <INPUT NAME=q> <INPUT TYPE=radio NAME=r> <SELECT NAME=s><OPTION>o</SELECT> <TEXTAREA "
        "NAME=t>x</TEXTAREA> <IMG SRC=x.gif WIDTH=40 HEIGHT=30> <B>b</B></FORM>");
    // The paragraphs must be mirrored before ParaOf can find the one of an element.
    page.MirrorParas();
    harness.app().record_draws(page.drawing());
    Elem* elem = page.FirstText();
    ASSERT_NE(elem, nullptr);
    VPara* vpara = page.ParaOf(elem);
    VPara* form = vpara->parent;
    ASSERT_EQ(form->elem->code, TAG_FORM);
    std::vector<const char*> markers;
    // The step is a whole item, a character or a marker with its attributes, so bytes inside a
    // marker are not taken for text. End markers are passed over, which leaves four fields, the
    // image and B.
    for (const char* p = elem->text; p < elem->text + elem->length; p += ElemItemSpan(p))
        if (ElemIsMarker(p) && ElemCode(p) != TAG_END) markers.push_back(p);
    ASSERT_EQ(markers.size(), 6u);
    // Each field or image is made once and then found; B stands for none.
    std::vector<int32_t> widths;
    for (ViewObjectMode mode : {VIEW_OBJ_CREATE, VIEW_OBJ_FIND, VIEW_OBJ_FIND_OR_CREATE}) {
        std::vector<int32_t> answered;
        for (const char* p : markers) {
            // Both values go in as the line's height so far and come back raised by an object
            // taller than that; B leaves them at 5 and 2.
            int32_t ascent = 5, descent = 2;
            answered.push_back(ViewInlineObject(page.view(), vpara, p, mode, 18, 30, &ascent, &descent));
            if (ElemCode(p) == TAG_B) {
                EXPECT_EQ(ascent, 5);
                EXPECT_EQ(descent, 2);
            } else {
                EXPECT_GT(ascent, 5) << mode;
                EXPECT_GT(descent, 2) << mode;
            }
        }
        if (widths.empty()) widths = answered;
        EXPECT_EQ(answered, widths) << mode;
        // Fields belong to the enclosing form's paragraph and the image to the paragraph holding
        // its marker. The counts stay at 4 and 1 because the second and third pass find what the
        // first made.
        EXPECT_EQ(form->objectCount, 4) << mode;
        EXPECT_EQ(vpara->objectCount, 1) << mode;
    }
    EXPECT_EQ(widths.back(), 0);
    EXPECT_EQ(widths[4], vpara->objects[0].width);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(widths[size_t(i)], form->objects[i].width) << i;

    // Placed at x on the baseline, a field's box moves there and its control
    // with it, inside the box's room.
    ViewInlineObject(page.view(), vpara, markers[0], VIEW_OBJ_PLACE, 18, 30, nullptr, nullptr);
    const EmbeddedObj& field = form->objects[0];
    EXPECT_EQ(field.x, 18);
    // An object's y is the top of its box, so the baseline at 30 less the ascent.
    EXPECT_EQ(field.y, 30 - field.ascent);
    RCT rect;
    xvt_vobj_get_outer_rect(field.control, &rect);
    // The control lies 3 pixels inside the box: left is 18 + 3, and the width loses 3 on both
    // sides.
    EXPECT_EQ(rect.left, 21);
    EXPECT_EQ(rect.top, 30 - field.ascent + 3);
    EXPECT_EQ(rect.right - rect.left, field.width - 6);

    // Only images are drawn.
    harness.app().clear_draws();
    for (const char* p : markers) ViewInlineObject(page.view(), vpara, p, VIEW_OBJ_DRAW, 18, 30, nullptr, nullptr);
    int images = 0;
    for (const kittest::DrawCall& call : harness.app().draws()) images += call.call == "draw_image";
    EXPECT_EQ(images, 1);
}

// The value is compared as a whole word, with letter case and quotes ignored, so radiox is not
// radio. A missing, empty or unknown type counts as a text field.
TEST_F(TextRuns, AnInputsTypeGivesItsKind) {
    struct Case {
        const char* attrs;
        int kind;
    } cases[] = {
        {" TYPE=radio", OBJ_RADIO},   {" TYPE=CHECKBOX", OBJ_CHECKBOX}, {" TYPE=Submit", OBJ_SUBMIT},
        {" TYPE=reset", OBJ_RESET},   {" TYPE=password", OBJ_PASSWORD}, {" TYPE=image", OBJ_IMAGE_INPUT},
        {" TYPE=\"hidden\"", OBJ_HIDDEN}, {" TYPE=text", OBJ_TEXT},     {" NAME=q", OBJ_TEXT},
        {"", OBJ_TEXT},               {" TYPE=bogus", OBJ_TEXT},        {" TYPE=radiox", OBJ_TEXT},
        {" TYPE=", OBJ_TEXT},
    };
    for (const Case& c : cases) {
        std::string marker = ElemMarker(TAG_INPUT, c.attrs);
        EXPECT_EQ(FormCtlInputType(marker.c_str(), marker.size()), c.kind) << c.attrs;
    }
    std::string huge = ElemMarker(TAG_INPUT, " TYPE=" + std::string(5000, 'r'));
    EXPECT_EQ(FormCtlInputType(huge.c_str(), huge.size()), OBJ_TEXT);
    // Cut by the text's end, the TYPE is not read beyond it.
    std::string cut = ElemMarker(TAG_INPUT, " TYPE=radio");
    // The string behind the pointer is complete, so the count alone ends the reading. "
    // TYPE=radio" is 11 bytes by itself, so 10 bytes cannot hold the full value.
    EXPECT_EQ(FormCtlInputType(cut.c_str(), 10), OBJ_TEXT);
}
