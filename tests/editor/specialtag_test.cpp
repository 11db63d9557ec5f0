/*
 * Runs the Special Tag command on small pages and checks the page it leaves, its return value and
 * the boxes it shows. A test opens a page, puts the caret or a selection in it, scripts the
 * answers to the coming prompt and question, then calls TagSpecial, which consumes them while it
 * runs. The page is read back as HTML through Body, and two tests also lay out a second window
 * from nothing, whose tree must match the edited one. Error boxes pile up in the harness for a
 * whole test, so they are compared by count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/questions.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::PutCaret;
using edittest::PutSelection;
using testsupport::ViewPage;

namespace {

class SpecialTag : public ::testing::Test {
protected:
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    // The bytes selected in the first paragraph holding them, or the caret
    // before them.
    void Place(ViewPage& page, const std::string& what, bool select) {
        // The paragraph is an index among the page's elements and the offset counts bytes in that
        // element's text: "two" in "<P>one two" is at offset 4 of paragraph 0, and selecting it
        // takes 4 to 7. The ASSERT ends this helper alone, so the calling test goes on after a
        // miss.
        int para = edittest::ParaWith(page, what);
        ASSERT_GE(para, 0) << what;
        int32_t at = edittest::OffsetIn(page, what);
        if (select)
            PutSelection(page, para, at, para, at + int32_t(what.size()));
        else
            PutCaret(page, para, at);
    }
    std::vector<std::string> Errors() { return harness.app().boxes().texts(KIT_BOX_ERROR); }

    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

// One row of the table. A null body and a null error together mean that the command ends quietly
// with the page as it was.
struct TagCase {
    const char* name;
    const char* html;
    const char* at;      // the bytes selected, or the caret before them
    bool select;
    const char* typed;
    const char* answer;  // the button of the Alter Attributes question; null: none asked
    const char* body;    // the page written after; null: unchanged
    const char* error;   // the error box; null: none
};

// The tag may be typed with or without its angle brackets. Where a block is split, the space at
// the cut goes: H2 over "two" in "one two three" leaves "one", "two" and "three" with neither
// space kept, while CENTER leaves the spaces alone. A row has an answer just where the typed tag
// already encloses the caret or selection, as LI in an LI or P in a P.
const TagCase TAG_CASES[] = {
    {"a style over a selection", "<P>one two", "two", true, "CENTER", nullptr, "<P>one <CENTER>two</CENTER>\n",
     nullptr},
    {"a style needs a selection", "<P>one two", "two", false, "CENTER", nullptr, nullptr,
     "You must make a selection to insert this tag"},
    {"an empty element at the caret", "<P>one two", "two", false, "<BR>", nullptr, "<P>one <BR>two\n", nullptr},
    {"an empty element refuses a selection", "<P>one two", "two", true, "BR", nullptr, nullptr,
     "You may not make a selection to insert this tag"},
    {"an unknown tag wraps the selection in two markers", "<P>one two", "two", true, "X-Y A=1", nullptr,
     "<P>one <X-Y A=1>two</X-Y>\n", nullptr},
    {"an unknown tag at the caret", "<P>one two", "two", false, "<X-Y A=1>", nullptr, "<P>one <X-Y A=1>two\n",
     nullptr},
    {"a comment", "<P>one two", "two", false, "<!-- c -->", nullptr, "<P>one <!-- c -->two\n", nullptr},
    {"an entry outside a list", "<P>one two", "two", false, "LI", nullptr, nullptr,
     "You may only enter this tag inside a list"},
    {"an entry in an entry takes the text after the caret", "<UL><LI>one two</UL>", "two", false, "LI CLASS=x",
     "Insert Tag", "<UL><LI>one\n<LI CLASS=x>two\n</UL>", nullptr},
    {"a heading over a selection", "<P>one two three", "two", true, "H2", nullptr,
     "<P>one\n<H2>two\n</H2><P>three\n", nullptr},
    {"a heading over a whole paragraph", "<P>one<P>two", "two", true, "H2", nullptr, "<P>one\n<H2>two\n</H2>",
     nullptr},
    {"a list over a whole paragraph", "<P>one<P>two three", "two", true, "OL START=3", nullptr,
     "<P>one\n<OL START=3><LI>two\n</OL><P>three\n", nullptr},
    {"a paragraph over a whole paragraph", "<P>one<P>two three", "two", true, "P ALIGN=right", "Insert Tag",
     "<P>one\n<P ALIGN=right>two\n<P>three\n", nullptr},
    {"a heading inside a list", "<UL><LI>one two</UL>", "two", true, "H2", nullptr, nullptr,
     "You may not enter this tag here"},
    {"a list inside a heading", "<H2>one two</H2>", "two", true, "UL", nullptr, nullptr,
     "You may not enter this tag here"},
    {"a list over a selection", "<P>one two three", "two", true, "OL", nullptr,
     "<P>one\n<OL><LI>two\n</OL><P>three\n", nullptr},
    {"a paragraph over a selection", "<P>one two three", "two", true, "P ALIGN=right", "Insert Tag",
     "<P>one\n<P ALIGN=right>two\n<P>three\n", nullptr},
    {"a paragraph at the caret", "<P>one two", "two", false, "P ALIGN=right", "Insert Tag",
     "<P>one\n<P ALIGN=right>two\n", nullptr},
    {"the enclosing quote's attributes", "<BLOCKQUOTE><P>one two</BLOCKQUOTE>", "two", false,
     "BLOCKQUOTE CLASS=x", "Alter Attributes", "<BLOCKQUOTE CLASS=x>one two\n</BLOCKQUOTE>", nullptr},
    {"the enclosing paragraph's attributes", "<P ALIGN=left>one two", "two", false, "P", "Alter Attributes",
     "<P>one two\n", nullptr},
    {"an end tag", "<P>one two", "two", false, "/B", nullptr, nullptr, "You may not enter a termination tag"},
    {"two tags", "<P>one two", "two", false, "<B><I>", nullptr, nullptr, "You may enter at most one tag"},
    {"a head tag", "<P>one two", "two", false, "TITLE", nullptr, nullptr,
     "You may not enter that tag with this command"},
    {"a form as a tag", "<P>one two", "two", true, "FORM", nullptr, nullptr, "You may not enter this tag here"},
    {"nothing typed", "<P>one two", "two", false, "", nullptr, nullptr, nullptr},
};

}  // namespace

// Each tag goes where its kind says, or is refused with its box and the
// page unchanged; one Undo gives the page back as it was.
TEST_F(SpecialTag, EachTagIsPlacedByItsKindOrRefused) {
    // The rows share one harness, so boxes from earlier rows are still listed. A failing ASSERT in
    // the loop leaves the whole test, later rows included.
    for (const TagCase& c : TAG_CASES) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open(c.html);
        // The baseline is the page as Body writes it, which differs from the HTML given: "<P>one
        // two" comes back with a newline at its end.
        const std::string before = Body(page.doc());
        Place(page, c.at, c.select);
        const size_t errors = Errors().size();
        testsupport::AnswerNextPrompt(harness.app(), c.typed);
        std::vector<std::string> question;
        if (c.answer) testsupport::AnswerNextQuestionKeeping(harness.app(), c.answer, &question);
        int done = TagSpecial(page.view());
        harness.app().run_pending();
        if (c.answer) {
            // The question names the tag without its attributes, so "LI CLASS=x" is cut at the
            // first space to "LI". With no space, find gives npos and substr keeps all of "P".
            // This relies on rows with an answer being typed without brackets.
            const std::string name = std::string(c.typed).substr(0, std::string(c.typed).find(' '));
            ASSERT_GE(question.size(), 2u);
            EXPECT_EQ(question[0], "Alter Attributes");
            EXPECT_NE(std::find(question.begin(), question.end(),
                                "Alter attributes on enclosing " + name + ", or insert tag here?"),
                      question.end());
        }
        EXPECT_EQ(Body(page.doc()), c.body ? c.body : before);
        EXPECT_EQ(done, c.body ? 1 : 0);
        if (c.error) {
            ASSERT_EQ(Errors().size(), errors + 1);
            EXPECT_EQ(Errors().back(), c.error);
        } else {
            EXPECT_EQ(Errors().size(), errors);
        }
        // A new window on the same document is laid out from the tree alone, while the first was
        // brought up to date by the edit. The comparison comes before Undo, so that the edited
        // page is what is compared.
        ViewPage& fresh = harness.OpenView(page, 544, 400);
        fresh.Layout();
        ViewRepaint(fresh.view());
        harness.app().run_pending();
        EXPECT_EQ(page.TreeDump(), fresh.TreeDump());
        fresh.Close();
        if (c.body) {
            EXPECT_TRUE(page.doc()->flags & DOC_MODIFIED);
            ASSERT_TRUE(page.doc()->undo);
            // A null next means a single undo record, so even a tag that splits a paragraph in
            // three is taken back by one UndoStep.
            EXPECT_FALSE(page.doc()->undo->next) << "one undo step";
            UndoStep(page.view(), true);
            EXPECT_EQ(Body(page.doc()), before);
        }
        page.Close();
    }
}

// The selection is checked before anything is asked.
TEST_F(SpecialTag, ASelectionOfTwoParagraphsOrUnbalancedTagsIsRefusedBeforeThePrompt) {
    // The selection runs from "one" to two bytes into "three". No prompt answer is scripted
    // anywhere in this test, since both refusals must come first.
    ViewPage& page = Open("<P>one <B>two</B><P>three");
    PutSelection(page, 0, 0, 1, 2);
    size_t errors = Errors().size();
    EXPECT_EQ(TagSpecial(page.view()), 0);
    ASSERT_EQ(Errors().size(), errors + 1);
    EXPECT_EQ(Errors().back(), "This command may not be applied to more than one paragraph");

    // From the start up to the "t" of "two", the selection takes in the start of B but stops
    // before its end.
    int32_t bold = edittest::OffsetIn(page, "two");
    PutSelection(page, 0, 0, 0, bold);
    EXPECT_EQ(TagSpecial(page.view()), 0);
    ASSERT_EQ(Errors().size(), errors + 2);
    EXPECT_EQ(Errors().back(), "This command may not be applied to a selection containing unbalanced html tags");
    EXPECT_EQ(Body(page.doc()), "<P>one <B>two</B>\n<P>three\n");
}

// BODY's attributes are the page's: its colours change in every window
// showing it at once, and Undo brings the old ones back there too.
TEST_F(SpecialTag, BodyAttributesRecolourEveryWindowOfThePage) {
    ViewPage& page = Open("<BODY TEXT=#0000FF><P>one");
    ViewPage& second = harness.OpenView(page, 544, 400);
    second.Layout();
    PutCaret(page, 0, 1);
    const COLOR oldBack = page.doc()->bgColor;
    testsupport::AnswerNextPrompt(harness.app(), "BODY BGCOLOR=#00FF00");
    EXPECT_EQ(TagSpecial(page.view()), 1);
    harness.app().run_pending();
    // The typed attributes replace the old ones outright, TEXT included, and keep the space that
    // parts them from the tag name.
    EXPECT_STREQ(page.doc()->bodyAttrs, " BGCOLOR=#00FF00");
    // The mask drops the top byte, which is no part of red, green or blue. The grabbed pixels
    // below need it too, as Qt keeps alpha there.
    EXPECT_EQ(page.doc()->bgColor & 0xFFFFFF, 0x00FF00u);
    for (ViewPage* shown : {&page, &second}) {
        QImage shot = kittest::grab(shown->view()->viewWindow);
        ASSERT_FALSE(shot.isNull());
        // Two pixels in from the bottom right corner, away from the one short line of text, the
        // window shows bare page background.
        EXPECT_EQ(shot.pixel(shot.width() - 2, shot.height() - 2) & 0xFFFFFF, 0x00FF00u);
    }
    EXPECT_TRUE(page.doc()->flags & DOC_MODIFIED);

    UndoStep(page.view(), true);
    harness.app().run_pending();
    EXPECT_STREQ(page.doc()->bodyAttrs, " TEXT=#0000FF");
    EXPECT_EQ(page.doc()->bgColor, oldBack);
    EXPECT_EQ(page.doc()->textColor & 0xFFFFFF, 0x0000FFu);

    // BODY alone takes the attributes away.
    testsupport::AnswerNextPrompt(harness.app(), "BODY");
    EXPECT_EQ(TagSpecial(page.view()), 1);
    // With no attributes the pointer is null, not an empty string.
    EXPECT_EQ(page.doc()->bodyAttrs, nullptr);
    second.Close();
    page.Close();
}

// The lock is looked at before the prompt: no answer is scripted, and the command returns 0.
TEST_F(SpecialTag, ALockedPageIsNotChanged) {
    ViewPage& page = Open("<P>one");
    page.doc()->flags |= DOC_LOCKED;
    PutCaret(page, 0, 1);
    EXPECT_EQ(TagSpecial(page.view()), 0);
    EXPECT_EQ(Body(page.doc()), "<P>one\n");
    page.doc()->flags &= uint16_t(~DOC_LOCKED);
}

// A marker is the byte 0x7F, two bytes of attribute length, the tag's code, then the attributes. A
// length of 300 is 0x012C, so 01 2C follows 7F and the whole takes 4 + 300 = 304 bytes. A length
// above 255 is needed for the order of the two bytes to show.
TEST_F(SpecialTag, TheMarkerCarriesItsAttributeLengthHighByteFirst) {
    std::string attrs(300, 'a');
    attrs[0] = ' ';
    // Sized to the exact marker, with no room for a terminator; TagBuildMarker returns the place
    // just past the last byte it wrote.
    std::vector<char> buffer(4 + attrs.size());
    char* end = TagBuildMarker(buffer.data(), TAG_UNKNOWN, attrs.c_str());
    ASSERT_EQ(end - buffer.data(), 304);
    EXPECT_EQ(std::string(buffer.data(), 4), std::string("\x7F\x01\x2C\xFE", 4));
    EXPECT_EQ(std::string(buffer.data() + 4, 300), attrs);
    // Null attributes give a length of 0 and a marker of 4 bytes. The expected string needs its
    // explicit size because it holds zero bytes.
    end = TagBuildMarker(buffer.data(), TAG_BR, nullptr);
    EXPECT_EQ(std::string(buffer.data(), size_t(end - buffer.data())), std::string("\x7F\x00\x00\x60", 4));
}

// On a page the reader made of loose pieces (an entry outside a list, a
// definition without its list, a heading in a form) every tag at every
// paragraph is refused or placed: the views stay in step with the tree and
// Undo gives the page back.
TEST_F(SpecialTag, OddTreesAreEditedWholeOrLeftAlone) {
    const char* const tags[] = {"H3", "UL", "LI", "DD", "CENTER", "X-Y A=1", "BR", "ADDRESS"};
    const std::string html = "<LI>loose<DD>def<FORM><H2>head</H2></FORM><DL><DT>term</DL><P>last";
    int placed = 0;
    for (const char* typed : tags) {
        for (bool select : {false, true}) {
            ViewPage& probe = Open(html);
            const size_t leaves = probe.Elems().size();
            probe.Close();
            for (size_t i = 0; i < leaves; ++i) {
                ViewPage& page = Open(html);
                Elem* e = edittest::Nth(page, int(i));
                if (e->children || !e->text || !e->length) {
                    page.Close();
                    continue;
                }
                SCOPED_TRACE(std::string(typed) + (select ? " over " : " before ") + std::string(e->text, size_t(e->length)));
                const std::string before = Body(page.doc());
                if (select)
                    PutSelection(page, int(i), 0, int(i), e->length);
                else
                    PutCaret(page, int(i), 0);
                testsupport::AnswerNextPrompt(harness.app(), typed);
                const std::string name = std::string(typed).substr(0, std::string(typed).find(' '));
                const int code = HtmlTagCode(name.c_str());
                // Foretells whether the command will ask, which it does when the typed tag is the
                // element itself or one of its ancestors. With LI typed inside the loose entry the
                // walk meets an LI, and the scripted answer then places a new tag instead of
                // altering the old one.
                bool asks = false;
                for (const Elem* a = e; a; a = a->parent) asks = asks || a->code == code;
                if (asks) testsupport::AnswerNextQuestion(harness.app(), "Insert Tag");
                TagSpecial(page.view());
                harness.app().run_pending();
                ViewPage& fresh = harness.OpenView(page, 544, 400);
                fresh.Layout();
                ViewRepaint(fresh.view());
                harness.app().run_pending();
                EXPECT_EQ(page.TreeDump(), fresh.TreeDump());
                fresh.Close();
                // An undo record is the sign that a tag was placed; a refusal leaves none.
                if (page.doc()->undo) ++placed;
                while (page.doc()->undo) UndoStep(page.view(), true);
                EXPECT_EQ(Body(page.doc()), before);
                page.Close();
            }
        }
    }
    // Keeps the test from passing with every tag refused.
    EXPECT_GT(placed, 20);
}

// The prompt says whether the tag will close round a selection.
TEST_F(SpecialTag, ThePromptSaysWhetherTheTagIsTerminated) {
    ViewPage& page = Open("<P>one two");
    for (bool select : {false, true}) {
        Place(page, "two", select);
        std::string shown;
        harness.app().script().dialog(
            [&shown](WINDOW dlg) {
                // Gathers the title and the texts of the dialog, parted by "|" so that a phrase
                // cannot match across two controls. The dialog runs inside TagSpecial, while the
                // captured string is still alive.
                shown = kittest::text(dlg);
                for (const kittest::ObjectInfo& o : kittest::objects())
                    if (o.parent == dlg && o.type == CTL_TEXT) shown += "|" + kittest::text(o.handle);
                testsupport::ClickButton(dlg, "Cancel");
            },
            MSG_BOX_DIALOG);
        EXPECT_EQ(TagSpecial(page.view()), 0);
        EXPECT_NE(shown.find("Special Tag"), std::string::npos) << shown;
        EXPECT_NE(shown.find(select ? "Insert an HTML tag that needs to be terminated,"
                                    : "Insert an HTML tag that does not need to be terminated,"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("optionally including attributes"), std::string::npos) << shown;
        EXPECT_EQ(Body(page.doc()), "<P>one two\n");
    }
}
