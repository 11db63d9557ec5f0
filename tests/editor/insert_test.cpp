/*
 * Covers the commands that insert a rule, a line break, a link or an anchor at the caret or over a
 * selection. Each test opens an editable page, selects text by its words, queues answers for any
 * question or prompt, runs the command and compares its result, the written body and the undo
 * list. The answers come first because the command waits for them before it returns. The last test
 * adds real files and a Sitebox, since there the place of the link's target decides whether it is
 * asked about, refused or imported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "lib/strings.h"
#include "res/strings.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "sitebox/services.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::PutCaret;
using edittest::PutSelection;
using edittest::UndoLines;
using testsupport::ViewPage;

namespace {

class InsertCommands : public ::testing::Test {
protected:
    // The address matters to some tests: a local path lets a link to a file in the same folder be
    // shortened. The editable flag is set before the layout and repaint, so both see the page as
    // one being edited.
    ViewPage& Open(const std::string& html, const char* url = "http://test/page.html") {
        ViewPage& page = harness.Open(html, url);
        page.doc()->flags |= DOC_EDITABLE;
        page.Layout();
        ViewRepaint(page.view());
        edittest::GiveEditMenu(page.frame());
        harness.app().run_pending();
        return page;
    }
    // Sends each character through the page's own key handling, so that typing builds undo steps
    // as it does for a user.
    void Type(ViewPage& page, const std::string& text) {
        for (char k : text) {
            EVENT ev{};
            ev.type = E_CHAR;
            // Without the cast, a byte above 127 could become a negative character code.
            ev.v.chr.ch = static_cast<unsigned char>(k);
            PageWinHandleKey(page.view(), &ev);
            harness.app().run_pending();
        }
    }
    std::vector<std::string> Errors() { return harness.app().boxes().texts(KIT_BOX_ERROR); }
    // The selection of the first paragraph from the bytes' first place to
    // their end.
    void SelectText(ViewPage& page, const std::string& what) {
        // Places count in bytes, so the words must stand together in the paragraph's text with no
        // tag between them.
        int para = edittest::ParaWith(page, what);
        int32_t at = edittest::OffsetIn(page, what);
        PutSelection(page, para, at, para, at + int32_t(what.size()));
    }

    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

struct EmptyElementCase {
    const char* name;
    // A pointer to the command, so that rule and line break run through the same tests.
    int (*insert)(PageView*);
    const char* body;
};
const EmptyElementCase EMPTY_ELEMENTS[] = {
    {"rule", InsertRule, "<P>ab<HR>cd\n"},
    {"line break", InsertLineBreak, "<P>ab<BR>cd\n"},
};

}  // namespace

// Between two typed words the element is a step of its own: typing, the
// element, typing; both windows of the page show it as a fresh one would.
TEST_F(InsertCommands, RuleAndLineBreakAreUndoStepsOfTheirOwnShownInEveryWindow) {
    for (const EmptyElementCase& c : EMPTY_ELEMENTS) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open("<P>");
        // Opened and laid out before the typing, so this window has to follow the edits; the later
        // one sees just their result.
        ViewPage& second = harness.OpenView(page, 544, 400);
        second.Layout();
        PutCaret(page, 0, 0);
        Type(page, "ab");
        EXPECT_EQ(c.insert(page.view()), 1);
        Type(page, "cd");
        EXPECT_EQ(Body(page.doc()), c.body);
        // "ab", the element and "cd" make three. The second word must not join the typing before
        // the element, or undoing twice would not leave "ab".
        EXPECT_EQ(UndoLines(page.doc()->undo).size(), 3u);
        harness.app().run_pending();
        ViewPage& fresh = harness.OpenView(page, 544, 400);
        fresh.Layout();
        EXPECT_EQ(second.TreeDump(), fresh.TreeDump());
        EXPECT_EQ(page.TreeDump(), fresh.TreeDump());
        UndoStep(page.view(), true);
        UndoStep(page.view(), true);
        EXPECT_EQ(Body(page.doc()), "<P>ab\n");
        fresh.Close();
        second.Close();
        page.Close();
    }
}

TEST_F(InsertCommands, ALockedPageRefusesRuleAndLineBreak) {
    for (const EmptyElementCase& c : EMPTY_ELEMENTS) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open("<P>ab");
        // Locked after opening, so the page is editable in every other way and the refusal comes
        // from the lock.
        page.doc()->flags |= DOC_LOCKED;
        PutCaret(page, 0, 1);
        EXPECT_EQ(c.insert(page.view()), 0);
        EXPECT_EQ(Body(page.doc()), "<P>ab\n");
        EXPECT_FALSE(page.doc()->flags & DOC_MODIFIED);
        // The complement is an int, so it is cast back to the width of the flags.
        page.doc()->flags &= uint16_t(~DOC_LOCKED);
        page.Close();
    }
}

TEST_F(InsertCommands, LinkAtAnEmptySelectionInsertsItsTextLinked) {
    ViewPage& page = Open("<P>ab");
    PutCaret(page, 0, 1);
    // The two blanks before the address do not reach the HREF. With nothing selected, the given
    // text "see" goes in at the caret, between a and b.
    EXPECT_EQ(InsertLink(page.view(), "  http://x/y.html", "see", nullptr), 1);
    EXPECT_EQ(Body(page.doc()), "<P>a<A HREF=http://x/y.html>see</A>b\n");
    EXPECT_EQ(UndoLines(page.doc()->undo).size(), 1u);
}

TEST_F(InsertCommands, LinkOverWordsWrapsThemAsOneUndoStep) {
    ViewPage& page = Open("<P>one two three");
    SelectText(page, "two");
    // Quotes in the title become &#34;, and the value is quoted as well, so it cannot end early.
    EXPECT_EQ(InsertLink(page.view(), "b.html", nullptr, "Bee \"B\""), 1);
    EXPECT_EQ(Body(page.doc()), "<P>one <A HREF=b.html TITLE=\"Bee &#34;B&#34;\">two</A> three\n");
    UndoStep(page.view(), true);
    EXPECT_EQ(Body(page.doc()), "<P>one two three\n");
}

TEST_F(InsertCommands, LinkOverExactlyALinkChangesItsTargetAndKeepsItsText) {
    ViewPage& page = Open("<P>one <A HREF=old.html TITLE=t>two <B>2</B></A> three");
    SelectText(page, "two");
    // Widens the selection from "two" to the whole link, bold part included. The command then
    // changes the existing tag and does not meet the question asked for part of a link.
    EditSelectLink(page.view());
    EXPECT_EQ(InsertLink(page.view(), "new.html", nullptr, "n"), 1);
    EXPECT_EQ(Body(page.doc()), "<P>one <A HREF=new.html TITLE=n>two <B>2</B></A> three\n");
    EXPECT_EQ(UndoLines(page.doc()->undo).size(), 1u);
}

TEST_F(InsertCommands, LinkOverExactlyAnAnchorAsksDestroyFirst) {
    // Both answers run on a page of their own: Cancel must leave the anchor as it was, while
    // Destroy puts the link in its place.
    for (const char* button : {"Cancel", "Destroy"}) {
        SCOPED_TRACE(button);
        ViewPage& page = Open("<P>one <A NAME=n>two</A> three");
        SelectText(page, "two");
        std::vector<std::string> texts;
        testsupport::AnswerNextQuestionKeeping(harness.app(), button, &texts);
        int done = InsertLink(page.view(), "b.html", nullptr, nullptr);
        ASSERT_FALSE(texts.empty());
        // The first text kept tells which question came up, so a different one with the same
        // button would not pass.
        EXPECT_EQ(texts[0], "Destroy");
        if (std::string(button) == "Cancel") {
            EXPECT_EQ(done, 0);
            EXPECT_EQ(Body(page.doc()), "<P>one <A NAME=n>two</A> three\n");
        } else {
            EXPECT_EQ(done, 1);
            EXPECT_EQ(Body(page.doc()), "<P>one <A HREF=b.html>two</A> three\n");
        }
        page.Close();
    }
}

TEST_F(InsertCommands, LinkRefusesBadNamesAndPartOfALink) {
    ViewPage& page = Open("<P>one <A HREF=x.html>two three</A><P>four");
    // Just one word of the link "two three", so the command asks before it does anything; Cancel
    // ends it with 0.
    SelectText(page, "two");
    std::vector<std::string> texts;
    testsupport::AnswerNextQuestionKeeping(harness.app(), "Cancel", &texts);
    EXPECT_EQ(InsertLink(page.view(), "b.html", nullptr, nullptr), 0);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "Select Link/Anchor");

    SelectText(page, "four");
    size_t errors = Errors().size();
    // A control character in the name. The escape ends at the dot, which is no hex digit, so the
    // string holds the byte 1 and then ".html".
    EXPECT_EQ(InsertLink(page.view(), "a\x01.html", nullptr, nullptr), 0);
    ASSERT_EQ(Errors().size(), errors + 1);
    EXPECT_EQ(Errors().back(), "This name contains illegal characters or is too long.");
    EXPECT_EQ(Body(page.doc()), "<P>one <A HREF=x.html>two three</A>\n<P>four\n");
}

// A local page links to a file of its own folder by its bare name.
TEST_F(InsertCommands, LinkToAFileBesideALocalPageIsItsBareName) {
    ViewPage& page = Open("<P>word", "/tmp/site/page.html");
    SelectText(page, "word");
    // The folder is dropped because it is the page's own; the part from # on is kept.
    EXPECT_EQ(InsertLink(page.view(), "/tmp/site/Other.html#s", nullptr, nullptr), 1);
    EXPECT_EQ(Body(page.doc()), "<P><A HREF=Other.html#s>word</A>\n");
}

// Naming, renaming with the same name, and clearing an anchor: each change
// one undo step, the unchanged one none.
TEST_F(InsertCommands, AnAnchorIsNamedKeptAndRemovedAsOneUndoStepEach) {
    ViewPage& page = Open("<P>go to Top now");
    SelectText(page, "Top");
    std::string shown;
    testsupport::AnswerNextPrompt(harness.app(), "a b", "OK", &shown);
    EXPECT_EQ(InsertAnchor(page.view()), 1);
    // What the prompt held when it opened: nothing here, as the text has no name yet, and the
    // present name the next time.
    EXPECT_EQ(shown, "");
    EXPECT_EQ(Body(page.doc()), "<P>go to <A NAME=\"a b\">Top</A> now\n");
    EXPECT_EQ(UndoLines(page.doc()->undo).size(), 1u);

    SelectText(page, "Top");
    // An empty answer leaves the entry as it stands, so OK confirms "a b" again. The name is
    // unchanged, and the undo count below stays at 1.
    testsupport::AnswerNextPrompt(harness.app(), "", "OK", &shown);
    EXPECT_EQ(InsertAnchor(page.view()), 1);
    EXPECT_EQ(shown, "a b");
    EXPECT_EQ(Body(page.doc()), "<P>go to <A NAME=\"a b\">Top</A> now\n");
    EXPECT_EQ(UndoLines(page.doc()->undo).size(), 1u);

    SelectText(page, "Top");
    // The entry is cleared by hand, since the prompt helper with an empty answer would keep the
    // old name. OK on an empty entry removes the anchor and leaves its text.
    harness.app().script().dialog(
        [](WINDOW dlg) {
            xvt_vobj_set_title(xvt_win_get_ctl(dlg, MSG_BOX_ENTRY), "");
            testsupport::ClickButton(dlg, "OK");
        },
        MSG_BOX_DIALOG);
    EXPECT_EQ(InsertAnchor(page.view()), 1);
    EXPECT_EQ(Body(page.doc()), "<P>go to Top now\n");
    EXPECT_EQ(UndoLines(page.doc()->undo).size(), 2u);
    UndoStep(page.view(), true);
    EXPECT_EQ(Body(page.doc()), "<P>go to <A NAME=\"a b\">Top</A> now\n");
}

TEST_F(InsertCommands, AnAnchorOverExactlyALinkDestroysItAfterAsking) {
    ViewPage& page = Open("<P>go <A HREF=x.html>there</A>");
    SelectText(page, "there");
    std::vector<std::string> texts;
    testsupport::AnswerNextQuestionKeeping(harness.app(), "Destroy", &texts);
    // Queued after the question's answer; the link must be given up before a name is asked for.
    testsupport::AnswerNextPrompt(harness.app(), "t", "OK");
    EXPECT_EQ(InsertAnchor(page.view()), 1);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "Destroy");
    EXPECT_EQ(Body(page.doc()), "<P>go <A NAME=t>there</A>\n");
    // Dropping the link and naming the anchor count as one step, so a single undo would take back
    // both.
    EXPECT_EQ(UndoLines(page.doc()->undo).size(), 1u);
}

TEST_F(InsertCommands, AnAnchorAsksFirstForAnEmptyOrPartialSelection) {
    const struct {
        bool empty;
        const char* title;
    } cases[] = {{true, "No Selection"}, {false, "Select Anchor"}};
    // A caret alone and a selection of part of the anchor lead to different questions. Cancelling
    // either gives 0 and leaves the body alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ViewPage& page = Open("<P>go <A NAME=n>there now</A>");
        if (c.empty) PutCaret(page, 0, 1);
        else SelectText(page, "there");
        std::vector<std::string> texts;
        testsupport::AnswerNextQuestionKeeping(harness.app(), "Cancel", &texts);
        EXPECT_EQ(InsertAnchor(page.view()), 0);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], c.title);
        EXPECT_EQ(Body(page.doc()), "<P>go <A NAME=n>there now</A>\n");
        page.Close();
    }
}

namespace {
// One way of linking to the outside file. The full path is not known until the folder exists, so
// the href column holds "@" for it.
struct OutsideLinkCase {
    const char* name;
    bool absolute;        // the file named by its full path
    const char* answer;   // to Import / Insert / Retry; null: not asked
    bool linked;
    const char* href;     // "@" stands for the full path
};
// The relative name is refused with an error box and no question. The full path brings the
// question: Retry links nothing, Insert keeps the path, and Import links to the copy.
const OutsideLinkCase OUTSIDE_LINKS[] = {
    {"relative: refused", false, nullptr, false, ""},
    {"absolute, Retry", true, "Retry", false, ""},
    {"absolute, Insert", true, "Insert", true, "@"},
    {"absolute, Import", true, "Import", true, "far.htm"},  // a copy of the short name the Sitebox takes
};
}  // namespace

// A Sitebox page may link to a local file outside its Sitebox only by a full
// path, after the user chose: a copy imported into the Sitebox, or the link
// as it stands.
TEST_F(InsertCommands, ASiteboxPagesLinkToALocalFileOutsideItAsksOrIsRefused) {
    testsupport::TempFolder folder;
    const std::string far = folder.Write("other/far.html", "<P>far");
    folder.Write("site/page.html", "<P>word");
    for (const OutsideLinkCase& c : OUTSIDE_LINKS) {
        SCOPED_TRACE(c.name);
        ViewPage& page = Open("<P>word", (folder / "site/page.html").c_str());
        // The Sitebox covers the folder "site" alone, so the file in "other" lies outside it.
        Sitebox* box = SiteboxNew((folder / "site").c_str());
        page.doc()->sitebox = box;
        // The page gets its own copy of the base address, not a pointer into the Sitebox, which is
        // freed at the end of each round.
        page.doc()->siteboxUrl = StrDup(box->base);
        SelectText(page, "word");
        size_t errors = Errors().size();
        if (c.answer) testsupport::AnswerNextQuestion(harness.app(), c.answer);
        // Both names lead to the same file, as the relative one starts from the page's folder. The
        // outcome therefore depends on how the file is named, not on which file it is.
        const std::string target = c.absolute ? far : "../other/far.html";
        EXPECT_EQ(InsertLink(page.view(), target.c_str(), nullptr, nullptr), c.linked ? 1 : 0);
        const std::string href = std::string(c.href) == "@" ? far : c.href;
        EXPECT_EQ(Body(page.doc()), c.linked ? "<P><A HREF=" + href + ">word</A>\n" : std::string("<P>word\n"));
        // One more box for the relative name and none for the full path, not even after Retry.
        EXPECT_EQ(Errors().size(), errors + (c.absolute ? 0 : 1));
        // A changed link is not enough for Import: the copy must be in the Sitebox's folder with
        // the content of the original.
        if (std::string(c.answer ? c.answer : "") == "Import") {
            EXPECT_EQ(folder.Read("site/far.htm"), "<P>far");
        }
        // Taken off the page before the Sitebox is freed, so the document keeps no pointer to
        // freed memory.
        page.doc()->sitebox = nullptr;
        SiteboxFreeAll();
    }
}
