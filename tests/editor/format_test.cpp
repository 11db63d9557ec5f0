/*
 * Runs the paragraph commands (headings, lists, quotes, preformatted text, terms and definitions,
 * Remove Format and Exit Format) on small pages and compares the page's body with what is
 * expected. A test opens a page, places a caret or selection by paragraph number, calls the
 * command, lets the pending work run, and then checks the body, the error boxes and that the
 * views' trees match the element tree. Undo is then expected to give the first body back. Refused
 * commands must leave the page and its undo list untouched.
 */
#include <gtest/gtest.h>

#include <functional>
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

// Keeps one harness for a whole test, so the cases of a table share its record of error boxes
// although they open separate pages.
class Format : public ::testing::Test {
protected:
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    // Takes back one recorded step through the page's own view. The second argument of UndoStep
    // picks the way: true undoes, false redoes.
    void Undo(ViewPage& page) {
        UndoStep(page.view(), true);
        harness.app().run_pending();
    }
    void Redo(ViewPage& page) {
        UndoStep(page.view(), false);
        harness.app().run_pending();
    }
    // The error boxes shown since the last call.
    std::vector<std::string> Errors() {
        // The harness gives the error boxes from the start of the test, and seen_ is how many were
        // reported before. With 3 boxes and seen_ at 2, only the last is returned.
        std::vector<std::string> all = harness.app().boxes().texts(KIT_BOX_ERROR);
        std::vector<std::string> fresh(all.begin() + long(seen_), all.end());
        // Moves the mark, so a second call straight away returns nothing; a caller that needs the
        // list twice must keep it.
        seen_ = all.size();
        return fresh;
    }
    // Every shown view's VPara tree has the shape of the Elem tree.
    static void ExpectMirrored(const ViewPage& page) {
        // A page can have several views, each with a tree of its own, and a command on one has to
        // bring them all in step.
        for (PageView* v = page.doc()->views; v; v = v->nextView)
            EXPECT_EQ(edittest::VParaShape(v->root), edittest::ElemShape(page.doc()->root));
    }
    // The selection as "para,offset-para,offset", "caret para,offset" when
    // empty.
    static std::string Where(const ViewPage& page) {
        const PageView* view = page.view();
        // Gives -1 for a place without a paragraph or element. Otherwise the number is the one the
        // element itself carries, so it also shows whether numbering came back after an Undo.
        auto at = [](const TextPos& p) {
            return std::to_string(p.vpara && p.vpara->elem ? p.vpara->elem->index : -1) + "," +
                   std::to_string(p.offset);
        };
        // An empty selection is described by the view's caret, not by the selection's two ends.
        if (view->selection.start.flags & POS_COLLAPSED) return "caret " + at(view->caret);
        return at(view->selection.start) + "-" + at(view->selection.end);
    }
    edittest::Resources resources;
    testsupport::ViewHarness harness;
    // Lives in the fixture and not in a case, so that boxes from earlier cases are not counted
    // again.
    size_t seen_ = 0;
};

// Where the command starts: a caret, or a selection from one place to
// another (paragraph numbers in document order, offsets in their text).
struct Place {
    // Containers are numbered as well: in "<OL><LI>a<LI>b<LI>c</OL>" the texts are 2, 4 and 6,
    // after the list and their entries.
    int a;
    int32_t offsetA;
    int b;
    int32_t offsetB;
};

void Put(const ViewPage& page, const Place& at) {
    // Equal ends mean a caret, which is set by its own call; a selection is made only when there
    // is something between the ends.
    if (at.a == at.b && at.offsetA == at.offsetB)
        PutCaret(page, at.a, at.offsetA);
    else
        PutSelection(page, at.a, at.offsetA, at.b, at.offsetB);
}

}  // namespace

// Each command changes the tree as the user means it, one Undo gives back
// the page and the selection, and Redo the change again.
TEST_F(Format, EachCommandShapesTheParagraphsAndIsOneStep) {
    using Cmd = std::function<void(PageView*)>;
    // These helpers build a command from its number. The number is captured by value because the
    // command is called long after the helper has returned.
    auto heading = [](int n) { return Cmd([n](PageView* v) { ParaSetHeading(v, n); }); };
    auto list = [](int k) { return Cmd([k](PageView* v) { ParaSetList(v, k); }); };
    auto block = [](int k) { return Cmd([k](PageView* v) { ParaSetBlock(v, k); }); };
    Cmd term = [](PageView* v) { ParaSetTerm(v); };
    Cmd definition = [](PageView* v) { ParaSetDefinition(v); };
    // A selection inside a paragraph cuts it: 4 to 7 of "one two three" makes "two" a heading,
    // with "one" and "three" as paragraphs around it and the blanks at the cuts gone. A caret at 1
    // in the entry "ab" leaves "a" and nests a list holding "b". A new definition list takes its
    // entries in turn as term and definition, so a, b, c become DT, DD, DT.
    struct Case {
        const char* what;
        const char* html;
        // For a page that begins with a heading or a list, the first text is not 0: "one" in
        // "<H2>one</H2>" is 1, because the H2 is 0.
        Place at;
        Cmd command;
        // The body as the page writes it out, with a line break after each paragraph's text.
        const char* body;
    } cases[] = {
        {"Hdg 2 at a caret wraps the paragraph", "<P>one<P>two", {0, 1, 0, 1}, heading(2),
         "<H2>one\n</H2><P>two\n"},
        {"Hdg 3 on a whole H2 makes it an H3", "<H2>one</H2><P>two", {1, 0, 1, 3}, heading(3),
         "<H3>one\n</H3><P>two\n"},
        {"Hdg 3 at a caret in a one-paragraph H2", "<H2>one</H2><P>two", {1, 1, 1, 1}, heading(3),
         "<H3>one\n</H3><P>two\n"},
        {"a heading from mid-paragraph splits it", "<P>one two three", {0, 4, 0, 7}, heading(1),
         "<P>one\n<H1>two\n</H1><P>three\n"},
        {"a heading over two paragraphs", "<P>a<P>b<P>c", {0, 0, 1, 1}, heading(2), "<H2>a\n<P>b\n</H2><P>c\n"},
        {"Numbered List over three paragraphs", "<P>a<P>b<P>c<P>d", {0, 0, 2, 1}, list(TAG_OL),
         "<OL><LI>a\n<LI>b\n<LI>c\n</OL><P>d\n"},
        {"Definition List over three paragraphs", "<P>a<P>b<P>c<P>d", {0, 0, 2, 1}, list(TAG_DL),
         "<DL><DT>a\n<DD>b\n<DT>c\n</DL><P>d\n"},
        {"a definition list made unnumbered", "<DL><DT>a<DD>b<DT>c</DL><P>d", {2, 0, 6, 1}, list(TAG_UL),
         "<UL><LI>a\n<LI>b\n<LI>c\n</UL><P>d\n"},
        {"a numbered list made a definition list", "<OL><LI>a<LI>b</OL><P>d", {2, 0, 4, 1}, list(TAG_DL),
         "<DL><DT>a\n<DD>b\n</DL><P>d\n"},
        {"a list ending the page gets a paragraph after it", "<P>a<P>b", {0, 0, 1, 1}, list(TAG_UL),
         "<UL><LI>a\n<LI>b\n</UL><P>\n"},
        {"no list in the first entry unwraps the list", "<OL><LI>a<LI>b<LI>c</OL><P>d", {2, 0, 2, 0}, list(0),
         "<P>a\n<P>b\n<P>c\n<P>d\n"},
        {"no list in the last entry moves it out, the list keeping its type", "<OL TYPE=a><LI>a<LI>b</OL>",
         {4, 1, 4, 1}, list(0), "<OL TYPE=a><LI>a\n</OL><P>b\n"},
        {"plain text out of a quote from its second paragraph", "<BLOCKQUOTE CLASS=x><P>a<P>b</BLOCKQUOTE>",
         {2, 0, 2, 0}, block(TAG_P), "<BLOCKQUOTE CLASS=x>a\n</BLOCKQUOTE><P>b\n"},
        {"Unnumbered List at a caret in an entry nests a list", "<OL><LI>ab<LI>c</OL><P>d", {2, 1, 2, 1},
         list(TAG_UL), "<OL><LI>a\n<UL><LI>b\n</UL><LI>c\n</OL><P>d\n"},
        {"BlockQuote at a caret", "<P>a<P>b", {1, 0, 1, 0}, block(TAG_BLOCKQUOTE),
         "<P>a\n<BLOCKQUOTE>b\n</BLOCKQUOTE>"},
        {"Preformatted over two paragraphs", "<P>a<P>b<P>c", {0, 0, 1, 1}, block(TAG_PRE),
         "<PRE>a\n<P>b\n</PRE><P>c\n"},
        {"plain text out of a quote", "<BLOCKQUOTE><P>a<P>b</BLOCKQUOTE><P>c", {1, 0, 1, 0}, block(TAG_P),
         "<P>a\n<P>b\n<P>c\n"},
        {"Term in a DD splits off a DT", "<DL><DT>a<DD>bc</DL>", {4, 1, 4, 1}, term,
         "<DL><DT>a\n<DD>b\n<DT>c\n</DL>"},
        {"Definition in an LI splits off an LI", "<UL><LI>bc</UL>", {2, 1, 2, 1}, definition,
         "<UL><LI>b\n<LI>c\n</UL>"},
        {"Term over part of a DD's text", "<DL><DD>abc</DL>", {2, 1, 2, 2}, term,
         "<DL><DD>a\n<DT>b\n<DD>c\n</DL>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Open(c.html);
        // Taken from the page and not from c.html, since the page writes its tags and line breaks
        // in its own way and Undo is compared with that.
        const std::string first = Body(page.doc());
        Put(page, c.at);
        // Must be read before the command, which may move the selection or renumber the
        // paragraphs.
        const std::string where = Where(page);
        c.command(page.view());
        harness.app().run_pending();
        EXPECT_EQ(Body(page.doc()), c.body);
        ExpectMirrored(page);
        // Also moves the mark of seen boxes on, so an error belongs to the case that raised it.
        EXPECT_EQ(Errors(), std::vector<std::string>{});
        // Redo is compared with what the command really did, so a wrong result above is not
        // reported again as a failure of Redo.
        const std::string after = Body(page.doc());
        Undo(page);
        // Only one Undo was called. A command that recorded two steps would be half undone here
        // and fail.
        EXPECT_EQ(Body(page.doc()), first);
        EXPECT_EQ(Where(page), where);
        ExpectMirrored(page);
        Redo(page);
        EXPECT_EQ(Body(page.doc()), after);
        page.Close();
    }
}

// A command that cannot do what it was asked says why (or beeps) and
// changes nothing, recording no step.
TEST_F(Format, ARefusedCommandSaysWhyAndChangesNothing) {
    using Cmd = std::function<void(PageView*)>;
    // Covers both kinds of refusal: those with an error box, and those where the command merely
    // does not apply, such as a Term outside a definition list, which only beep.
    struct Case {
        const char* what;
        const char* html;
        Place at;
        Cmd command;
        const char* error;  // "" for a beep
    } cases[] = {
        {"a heading over part of a heading", "<H2><P>a<P>b</H2>", {1, 0, 1, 1}, [](PageView* v) { ParaSetHeading(v, 3); },
         "You may not put a heading inside another"},
        {"a heading in a quote", "<BLOCKQUOTE><P>a</BLOCKQUOTE>", {1, 0, 1, 0},
         [](PageView* v) { ParaSetHeading(v, 1); }, "Headings cannot be put inside a preformatted paragraph or quote."},
        {"a list in a heading", "<H1>a</H1>", {1, 0, 1, 0}, [](PageView* v) { ParaSetList(v, TAG_UL); },
         "Lists may not be put inside a heading, preformatted paragraph or quote."},
        {"a quote in a quote", "<BLOCKQUOTE><P>a</BLOCKQUOTE>", {1, 0, 1, 0},
         [](PageView* v) { ParaSetBlock(v, TAG_BLOCKQUOTE); }, "You may not put this type of paragraph inside itself"},
        {"preformatted text in a heading", "<H1>a</H1>", {1, 0, 1, 0}, [](PageView* v) { ParaSetBlock(v, TAG_PRE); },
         "You may not put a PRE inside a heading"},
        {"a list over an entry and a paragraph after its list", "<UL><LI>a</UL><P>b", {2, 0, 3, 1},
         [](PageView* v) { ParaSetList(v, TAG_OL); },
         "All paragraphs in the selection must be in the same list or header."},
        {"a Term over two paragraphs of an entry", "<DL><DD><P>a<P>b</DL>", {2, 0, 3, 1},
         [](PageView* v) { ParaSetTerm(v); }, "Please select each paragraph individually."},
        {"a Term outside a definition list", "<P>a", {0, 0, 0, 0}, [](PageView* v) { ParaSetTerm(v); }, ""},
        {"no heading to remove", "<P>a", {0, 0, 0, 0}, [](PageView* v) { ParaSetHeading(v, 0); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Open(c.html);
        const std::string first = Body(page.doc());
        Put(page, c.at);
        // The count of beeps runs on through the cases, so only its growth by one can be checked.
        const long beeps = kittest::beeps();
        c.command(page.view());
        harness.app().run_pending();
        EXPECT_EQ(Body(page.doc()), first);
        // The page is freshly opened, so an empty undo list means that the refused command
        // recorded no step.
        EXPECT_EQ(page.doc()->undo, nullptr);
        // Kept in a variable because the list is used in either branch and a second call would
        // return it empty.
        const std::vector<std::string> errors = Errors();
        if (*c.error) {
            // Comparing whole lists also fails when a second box was shown after the right one.
            EXPECT_EQ(errors, std::vector<std::string>{c.error});
        } else {
            EXPECT_EQ(errors, std::vector<std::string>{});
            EXPECT_EQ(kittest::beeps(), beeps + 1);
        }
        page.Close();
    }
}

// No list in a later entry asks first: Move takes that entry and those
// after it out of the list as plain paragraphs, Cancel leaves the page.
TEST_F(Format, RemovingAListFromALaterEntryMovesTheRestOut) {
    const char* html = "<OL><LI>a<LI>b<LI>c</OL><P>d";
    // Both answers start from the same page, opened anew, since Move changes it.
    for (const char* answer : {"Cancel", "Move"}) {
        SCOPED_TRACE(answer);
        ViewPage& page = Open(html);
        const std::string first = Body(page.doc());
        // Paragraph 4 is "b", the second entry's text. From the first entry the list would be
        // unwrapped without a question.
        PutCaret(page, 4, 1);
        std::vector<std::string> asked;
        // Has to be set up before the command, because the question is put while ParaSetList is
        // still running.
        testsupport::AnswerNextQuestionKeeping(harness.app(), answer, &asked);
        ParaSetList(page.view(), 0);
        harness.app().run_pending();
        // Stops the test here if no question came, as front() on an empty vector is undefined.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), "Move");
        // Made a string so that the letters are compared and not two pointers.
        if (std::string(answer) == "Cancel") {
            EXPECT_EQ(Body(page.doc()), first);
            EXPECT_EQ(page.doc()->undo, nullptr);
        } else {
            // "c" leaves the list along with "b", though the caret was only in "b"; "a" stays
            // behind as the sole entry.
            EXPECT_EQ(Body(page.doc()), "<OL><LI>a\n</OL><P>b\n<P>c\n<P>d\n");
            ExpectMirrored(page);
            Undo(page);
            EXPECT_EQ(Body(page.doc()), first);
            ExpectMirrored(page);
        }
        page.Close();
    }
}

// Remove Format takes away the kind the caret is in, as a whole; Exit Format
// goes on with a plain paragraph after the block, after the whole list from
// an entry.  Each is one step.
TEST_F(Format, RemoveAndExitFormatTakeTheWholeBlock) {
    // Remove takes the whole list apart from whichever entry the caret is in, where ParaSetList
    // with 0 treats the first, a later and the last entry differently. At the top level there is
    // no block to remove, so the paragraph is split at the caret: "ab" at 1 gives "a" and "b".
    // Exit leaves the block as it is and puts an empty paragraph after it.
    struct Case {
        const char* what;
        const char* html;
        Place at;
        // True runs Remove Format, false Exit Format. Both are given the page's window, not its
        // view.
        bool remove;
        const char* body;
    } cases[] = {
        {"Remove in the first entry of a list", "<OL><LI>a<LI>b<LI>c</OL>", {2, 1, 2, 1}, true, "<P>a\n<P>b\n<P>c\n"},
        {"Remove in the last entry of a list", "<OL><LI>a<LI>b<LI>c</OL>", {6, 1, 6, 1}, true, "<P>a\n<P>b\n<P>c\n"},
        {"Remove in a heading", "<H2>ab</H2><P>c", {1, 1, 1, 1}, true, "<P>ab\n<P>c\n"},
        {"Remove in a quote", "<BLOCKQUOTE><P>a<P>b</BLOCKQUOTE>", {2, 1, 2, 1}, true, "<P>a\n<P>b\n"},
        {"Remove at the top level goes on after the paragraph", "<P>ab", {0, 1, 0, 1}, true, "<P>a\n<P>b\n"},
        {"Exit in an entry goes on after the whole list", "<UL><LI>a<LI>b</UL><P>c", {2, 1, 2, 1}, false,
         "<UL><LI>a\n<LI>b\n</UL><P>\n<P>c\n"},
        {"Exit in a heading", "<H1>ab</H1>", {1, 1, 1, 1}, false, "<H1>ab\n</H1><P>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Open(c.html);
        const std::string first = Body(page.doc());
        Put(page, c.at);
        if (c.remove)
            PageWinRemoveFormat(page.frame());
        else
            PageWinExitFormat(page.frame());
        harness.app().run_pending();
        EXPECT_EQ(Body(page.doc()), c.body);
        ExpectMirrored(page);
        EXPECT_EQ(Errors(), std::vector<std::string>{});
        // A single Undo must be enough, whether a block was unwrapped, a paragraph split or one
        // added.
        Undo(page);
        EXPECT_EQ(Body(page.doc()), first);
        ExpectMirrored(page);
        page.Close();
    }
}

// A locked page is not changed by either.
TEST_F(Format, RemoveAndExitFormatLeaveALockedPage) {
    ViewPage& page = Open("<UL><LI>a<LI>b</UL>");
    // Set on the page after it was opened for editing, so the lock alone is what holds the
    // commands back: unlocked, Remove at this caret would unwrap the list.
    page.doc()->flags |= DOC_LOCKED;
    const std::string first = Body(page.doc());
    PutCaret(page, 2, 1);
    PageWinRemoveFormat(page.frame());
    PageWinExitFormat(page.frame());
    harness.app().run_pending();
    EXPECT_EQ(Body(page.doc()), first);
    // No step either, since a change that was made and taken back would leave the same body.
    EXPECT_EQ(page.doc()->undo, nullptr);
}

// Trees no command builds but a parsed page may hold: every command at
// every paragraph either refuses or works, the views in step with the
// tree, and Undo gives back the page.
TEST_F(Format, OddTreesAreRefusedOrChangedWhole) {
    // Entries without a list, a form inside a heading, a paragraph straight under a list and a
    // list inside a quote: shapes in which a command cannot count on the usual parent of a
    // paragraph.
    const char* pages[] = {
        "<LI>loose entry<P>after",
        "<DD>loose definition<DT>loose term",
        "<H1><FORM ACTION=x><P>in a form</FORM></H1><P>b",
        "<UL><P>a paragraph in a list<LI>an entry</UL>",
        "<BLOCKQUOTE><UL><LI>deep<LI>er</UL></BLOCKQUOTE>",
    };
    using Cmd = std::function<void(PageView*)>;
    // The failure trace gives a command by its place in this list, counted from 0. The last two
    // work on a window and take it from the view.
    const std::vector<Cmd> commands = {
        [](PageView* v) { ParaSetHeading(v, 2); },        [](PageView* v) { ParaSetHeading(v, 0); },
        [](PageView* v) { ParaSetList(v, TAG_OL); },      [](PageView* v) { ParaSetList(v, TAG_DL); },
        [](PageView* v) { ParaSetBlock(v, TAG_PRE); },    [](PageView* v) { ParaSetBlock(v, TAG_P); },
        [](PageView* v) { ParaSetTerm(v); },              [](PageView* v) { ParaSetDefinition(v); },
        [](PageView* v) { PageWinRemoveFormat(v->window); }, [](PageView* v) { PageWinExitFormat(v->window); },
    };
    for (const char* html : pages) {
        for (size_t c = 0; c < commands.size(); ++c) {
            // Opened only to count the elements, which depends on how the page is parsed. The loop
            // below needs that number before it opens its first page.
            ViewPage& probe = Open(html);
            const size_t count = probe.Elems().size();
            probe.Close();
            for (size_t n = 0; n < count; ++n) {
                SCOPED_TRACE(std::string(html) + " command " + std::to_string(c) + " at " + std::to_string(n));
                // A fresh page for each place, so that no command starts from what an earlier one
                // left behind.
                ViewPage& page = Open(html);
                Elem* e = edittest::Nth(page, int(n));
                // An element with children is a container without a place for the caret, so only
                // the text paragraphs are tried.
                if (e->children) {
                    page.Close();
                    continue;
                }
                const std::string first = Body(page.doc());
                // The middle of the text, so that commands which split a paragraph have something
                // on both sides: 2 in "deep", 1 in "er". An empty paragraph gives 0.
                PutCaret(page, int(n), e->length / 2);
                commands[c](page.view());
                harness.app().run_pending();
                ExpectMirrored(page);
                // A refusal with a message is a proper outcome on these pages. Only a message that
                // speaks of an internal error fails.
                for (const std::string& error : Errors()) EXPECT_EQ(error.find("Internal"), std::string::npos) << error;
                while (page.doc()->undo) Undo(page);
                // The steps were undone until none was left, so this holds for a refused command,
                // which recorded none, as well as for one that changed the page.
                EXPECT_EQ(Body(page.doc()), first);
                ExpectMirrored(page);
                page.Close();
            }
        }
    }
}

// Entries moved out of a list inside a form keep their fields in the form.
TEST_F(Format, EntriesMovedOutOfAListInAFormStayInTheForm) {
    // The form's children are the list alone, and "d" stands outside the form, so an entry moved
    // out too far would end up beside "d".
    ViewPage& page = Open("<FORM ACTION=x><OL><LI>a<LI><INPUT NAME=f>b<LI>c</OL></FORM><P>d");
    const std::string first = Body(page.doc());
    // Looked up by its text, so the test does not depend on how the form, the list and the entries
    // are numbered.
    PutCaret(page, edittest::ParaWith(page, "b"), 0);
    // "b" is in a later entry, so the command asks first, and the answer must be waiting before it
    // is called.
    testsupport::AnswerNextQuestion(harness.app(), "Move");
    ParaSetList(page.view(), 0);
    harness.app().run_pending();
    // The tree is compared instead of the body because it shows the parent of each paragraph: "b"
    // with its field and "c" are now beside the list, still within the form's brackets.
    EXPECT_EQ(edittest::Tree(page), "FORM[ ACTION=x](OL\"\"(LI(P\"a\")) P\"<INPUT NAME=f>b\" P\"c\") P\"d\"");
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    ExpectMirrored(page);
    Undo(page);
    EXPECT_EQ(Body(page.doc()), first);
    ExpectMirrored(page);
}
