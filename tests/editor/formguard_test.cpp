/*
 * Checks what the editor does when a replacement or a deletion touches forms and their fields.
 * Most tests place a caret or selection by a landmark word in a shared sample page, then send a
 * run of text and tags through the replace call, which gives 1 when done and 0 when refused. A
 * name clash brings up a question whose answer must be queued beforehand; other conflicts bring an
 * error box. The last tests also call the form checks directly, without changing the page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/questions.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::End;
using edittest::PutCaret;
using edittest::PutSelection;
using edittest::Start;
using edittest::UndoLines;
using testsupport::ViewPage;

namespace {

// The words are landmarks for the caret. "tail" follows the submit button directly and "inner"
// opens a second paragraph of the same form, while "before" and "outside" lie on either side of
// it. Taken in the form are the radio pairs (r,a0) and (r,a1) and the names t and q.
const char* const FORM_PAGE =
    "<P>before<FORM><P>a<INPUT TYPE=radio NAME=r VALUE=a0><INPUT TYPE=radio NAME=r VALUE=a1> "
    "<INPUT NAME=t> <INPUT TYPE=submit>tail<P>inner<INPUT NAME=q>z</FORM><P>outside";

class FormGuard : public ::testing::Test {
protected:
    ViewPage& Open(const char* html = FORM_PAGE) { return edittest::OpenEditable(harness, html); }
    static int Para(const ViewPage& page, const std::string& what) { return edittest::ParaWith(page, what); }
    static int32_t Off(const ViewPage& page, const std::string& what) { return edittest::OffsetIn(page, what); }
    // The caret goes just before the text, or the given number of places further on.
    void CaretAt(ViewPage& page, const std::string& what, int32_t plus = 0) {
        PutCaret(page, Para(page, what), Off(page, what) + plus);
    }
    // The run goes with its length, so an empty one is a plain deletion of the selection.
    int Replace(ViewPage& page, const std::string& run) {
        int done = EditReplaceSel(page.view(), run.data(), int32_t(run.size()), 0, 0);
        harness.app().run_pending();
        return done;
    }
    std::vector<std::string> Errors() { return harness.app().boxes().texts(KIT_BOX_ERROR); }

    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

// The value is put in without quotes, so it must hold no blank.
std::string Radio(const std::string& value) { return Start(TAG_INPUT, " TYPE=radio NAME=r VALUE=" + value); }

}  // namespace

TEST_F(FormGuard, AClashingRadioIsAskedOnceAndTakesTheFirstFreeLastCharacter) {
    ViewPage& page = Open();
    CaretAt(page, "tail");
    std::vector<std::string> texts;
    // Queued before the replacement because the question comes up, and is answered, inside that
    // call.
    testsupport::AnswerNextQuestionKeeping(harness.app(), "Change", &texts);
    ASSERT_EQ(Replace(page, Radio("a1")), 1);
    ASSERT_EQ(harness.app().script().shown().size(), 1u);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Change");
    bool asked = false;
    // The wording is looked for among all the texts of the question, as its place among them does
    // not matter here.
    for (const std::string& t : texts) asked |= t.find("(r,a1).  Change it?") != std::string::npos;
    EXPECT_TRUE(asked);
    // a0 and a1 are taken: the last character becomes '2'.
    EXPECT_NE(Body(page.doc()).find("<INPUT TYPE=submit><INPUT TYPE=radio NAME=r VALUE=a2>tail"), std::string::npos)
        << Body(page.doc());
}

TEST_F(FormGuard, TwoClashingFieldsOfOneInsertionAskOnce) {
    ViewPage& page = Open();
    CaretAt(page, "tail");
    testsupport::AnswerNextQuestion(harness.app(), "Change");
    // Two clashes, one question: the radio a1 becomes a2, and t, whose one character is also its
    // last, becomes 0.
    ASSERT_EQ(Replace(page, Radio("a1") + Start(TAG_INPUT, " NAME=t")), 1);
    EXPECT_EQ(harness.app().script().shown().size(), 1u);
    std::string body = Body(page.doc());
    EXPECT_NE(body.find("<INPUT TYPE=submit><INPUT TYPE=radio NAME=r VALUE=a2><INPUT NAME=0>tail"), std::string::npos) << body;
}

TEST_F(FormGuard, ACharacterBeforeTheLastIsTriedOnlyWhenNoLastOneFrees) {
    // Every one-character change of the last place is taken but the one
    // that only a change of the first place frees.
    std::string radios;
    // Takes x followed by each character of the alphabet, so no change of the last place of "xa"
    // can give a free value. The search then moves to the first place, where 0a is free.
    for (const char* c = FORM_RENAME_ALPHABET; *c; ++c)
        radios += std::string("<INPUT TYPE=radio NAME=r VALUE=x") + *c + ">";
    ViewPage& page = Open(("<FORM><P>" + radios + "tail</FORM>").c_str());
    CaretAt(page, "tail");
    testsupport::AnswerNextQuestion(harness.app(), "Change");
    ASSERT_EQ(Replace(page, Radio("xa")), 1);
    EXPECT_NE(Body(page.doc()).find("VALUE=0a>tail"), std::string::npos) << Body(page.doc());
}

TEST_F(FormGuard, RefusalsTellWhyAndChangeNothing) {
    // With a selection end given, the selection starts two characters into the first landmark and
    // ends one character into the second. The row from "before" to "inner" thus deletes the start
    // of the form but leaves the field q, which would join a paragraph outside it.
    struct Case {
        const char* what;
        const char* at;        // the caret's place (or the selection's start)
        const char* selectTo;  // the selection's end, or null
        std::string run;
        const char* answer;  // to the question, or null for none
        std::string error;   // the error box, or "" for none
    } cases[] = {
        {"a submit button without VALUE beside one", "tail", nullptr, Start(TAG_INPUT, " TYPE=submit"), nullptr,
         "There is already a submit/reset button in the form."},
        {"a form into a form", "tail", nullptr, End(TAG_P) + Start(TAG_FORM) + Start(TAG_P) + "x", nullptr,
         "Cannot create a form here."},
        {"a field outside any form", "outside", nullptr, Start(TAG_INPUT, " NAME=n"), nullptr,
         "Fields may only be inserted into forms."},
        {"a delete that would move a field out of its form", "before", "inner", "", nullptr,
         "This delete would move a field of the form outside the form."},
        {"a clash cancelled", "tail", nullptr, Radio("a0"), "Cancel", ""},
    };
    // One page serves all the cases, which works because each refusal must leave it as it was.
    ViewPage& page = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.selectTo)
            PutSelection(page, Para(page, c.at), Off(page, c.at) + 2, Para(page, c.selectTo), Off(page, c.selectTo) + 1);
        else
            CaretAt(page, c.at);
        // Body, undo lines, selection and error count are noted after the caret is placed, so that
        // any difference comes from the refused call.
        const std::string body = Body(page.doc());
        const std::vector<std::string> undo = UndoLines(page.doc()->undo);
        const Selection sel = page.view()->selection;
        const size_t errors = Errors().size();
        if (c.answer) testsupport::AnswerNextQuestion(harness.app(), c.answer);
        EXPECT_EQ(Replace(page, c.run), 0);
        EXPECT_EQ(Body(page.doc()), body);
        EXPECT_EQ(UndoLines(page.doc()->undo), undo);
        EXPECT_EQ(page.view()->selection.start.vpara, sel.start.vpara);
        EXPECT_EQ(page.view()->selection.start.offset, sel.start.offset);
        EXPECT_EQ(page.view()->selection.end.offset, sel.end.offset);
        // Cancelling is the user's own choice, so it adds no error box.
        if (c.error.empty()) {
            EXPECT_EQ(Errors().size(), errors);
        } else {
            ASSERT_EQ(Errors().size(), errors + 1);
            EXPECT_EQ(Errors().back(), c.error);
        }
    }
}

TEST_F(FormGuard, AcceptedWithoutAQuestion) {
    ViewPage& page = Open();
    // A palette's OK puts a field in place of itself.
    const int para = Para(page, "tail");
    // Fields lie inside the paragraph's text as tag runs, so the field can be found with a plain
    // search and selected by its length.
    const Elem* e = edittest::Nth(page, para);
    std::string text(e->text, size_t(e->length));
    const std::string field = Start(TAG_INPUT, " NAME=t");
    const int32_t at = int32_t(text.find(field));
    ASSERT_GE(at, 0);
    // Selects exactly the field t. Its name is then free for the replacement, since the old holder
    // goes in the same step.
    PutSelection(page, para, at, para, at + int32_t(field.size()));
    EXPECT_EQ(Replace(page, Start(TAG_INPUT, " NAME=t SIZE=5")), 1);
    EXPECT_NE(Body(page.doc()).find("<INPUT NAME=t SIZE=5>"), std::string::npos) << Body(page.doc());
    // A free radio, a whole form into plain text, a delete inside one form.
    CaretAt(page, "tail");
    EXPECT_EQ(Replace(page, Radio("zz")), 1);
    CaretAt(page, "outside");
    // Closes the paragraph at the caret, brings a whole form, and opens a paragraph for the text
    // that follows. Its field t does not clash with the t of the other form, because names count
    // per form.
    std::string form = End(TAG_P) + Start(TAG_FORM) + Start(TAG_P) + "f" + Start(TAG_INPUT, " NAME=t") + End(TAG_P) +
                       End(TAG_FORM) + Start(TAG_P);
    EXPECT_EQ(FormPalCheckInsert(page.view(), form.data(), int32_t(form.size())), 1);
    PutSelection(page, Para(page, "tail"), Off(page, "tail"), Para(page, "inner"), 1);
    // Null with length 0 asks about a deletion alone. Both ends lie in one form, so q stays in its
    // form.
    EXPECT_EQ(FormPalCheckInsert(page.view(), nullptr, 0), 1);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(harness.app().script().shown().empty());
}

TEST_F(FormGuard, CheckNameTellsATakenName) {
    ViewPage& page = Open();
    CaretAt(page, "tail");
    // A text field is taken by its name, a radio by name and value together: (r,a1) is taken,
    // (r,a9) is free.
    EXPECT_EQ(FormPalNameIsFree(page.view(), OBJ_TEXT, "t", ""), 0);
    EXPECT_EQ(FormPalNameIsFree(page.view(), OBJ_TEXT, "u", ""), 1);
    EXPECT_EQ(FormPalNameIsFree(page.view(), OBJ_RADIO, "r", "a1"), 0);
    EXPECT_EQ(FormPalNameIsFree(page.view(), OBJ_RADIO, "r", "a9"), 1);
    EXPECT_EQ(FormPalCheckName(page.view(), OBJ_TEXT, "u", ""), 1);
    // The two taken answers above raised no box; that is the difference between asking whether a
    // name is free and checking it.
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(FormPalCheckName(page.view(), OBJ_TEXT, "t", ""), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{"There is already a field with that name in the form."});
}
