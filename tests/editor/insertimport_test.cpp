/*
 * Checks the import of text files and HTML pages at the caret, from disk and from a server. The
 * fixture opens a page on disk, queues the answers to the import's questions, starts it, and runs
 * the waiting tasks before the page is read. Results are compared as the page's HTML, as the
 * caret's place, and as the shape of the paragraphs in a view against the document's elements. A
 * second view on the same document shows that views other than the importing one follow the
 * change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::PutCaret;
using testsupport::AnswerNextQuestion;
using testsupport::NginxServer;
using testsupport::TempFolder;
using testsupport::ViewPage;

namespace {

class Imports : public ::testing::Test {
protected:
    // Runs what a load left waiting while the harness and the folder still exist; both are
    // destroyed after this body.
    ~Imports() override { RunTasks(); }
    // Each call writes and opens the same path, so a test that loops gets its page at one address
    // every time.
    ViewPage& Open(const std::string& html) {
        const std::string path = folder.Write("site/page.html", html);
        ViewPage& page = harness.Open(html, path.c_str());
        page.doc()->flags |= DOC_EDITABLE;
        page.Layout();
        ViewRepaint(page.view());
        edittest::GiveEditMenu(page.frame());
        harness.app().run_pending();
        return page;
    }
    // Proceed, then (for a text file) the format, then the load's end.
    void Import(ViewPage& page, const std::string& path, const char* format) {
        // Queued in the order in which the questions come, before the call that asks them. A null
        // format stands for an HTML page, for which no format is asked.
        AnswerNextQuestion(harness.app(), "Proceed");
        if (format) AnswerNextQuestion(harness.app(), format);
        // The 1 tells that the import was begun, not that anything went in: it is also the result
        // when the format question is then cancelled.
        EXPECT_EQ(InsertImportText(page.view(), path.c_str(), nullptr), 1);
        // The text or page reaches the document in tasks that run after the call, so a caller may
        // look at it only once these are done.
        RunTasks();
        harness.app().run_pending();
    }
    // An import cannot be taken back, so both histories must be empty and their menu commands off.
    // The lists and the menu are checked apart, as either could be left behind.
    void ExpectUndoGreyed(ViewPage& page) {
        EXPECT_EQ(page.doc()->undo, nullptr);
        EXPECT_EQ(page.doc()->redo, nullptr);
        EXPECT_FALSE(edittest::Enabled(page.frame(), CMD_PAGE_UNDO));
        EXPECT_FALSE(edittest::Enabled(page.frame(), CMD_PAGE_REDO));
    }
    std::vector<std::string> Notes() { return harness.app().boxes().texts(KIT_BOX_NOTE); }

    edittest::Resources resources;
    testsupport::ViewHarness harness;
    TempFolder folder;
};

// The answer to the format question and the page it must lead to, for one text put in after "ab".
struct FormatCase {
    const char* button;
    const char* body;
};
// Three lines ended by CR, LF and CR LF, then a blank line and a fourth.
const FormatCase FORMATS[] = {
    {"Para Breaks", "<P>ab\n<P>one\n<P>two\n<P>three\n<P>\n<P>four\n"},
    {"Line Breaks", "<P>ab\n<P>one two three\n<P>four\n"},
    {"Unformatted", "<P>ab\n<PRE>one\ntwo\nthree\n\nfour\n</PRE>"},
};

}  // namespace

TEST_F(Imports, ATextFileGoesInInTheFormatChosenAndCannotBeUndone) {
    const std::string text = folder.Write("lines.txt", "one\rtwo\nthree\r\n\nfour");
    for (const FormatCase& c : FORMATS) {
        SCOPED_TRACE(c.button);
        ViewPage& page = Open("<P>ab");
        // A second view of the same document; it takes no part in the import but must show its
        // result.
        ViewPage& second = harness.OpenView(page, 544, 400);
        second.Layout();
        PutCaret(page, 0, 2);
        ASSERT_EQ(EditReplaceSel(page.view(), "", 0, 0, 1), 1);  // an undo step to lose
        // In Line Breaks the neighbouring lines join with blanks into "one two three", and the
        // blank line starts the paragraph "four". Para Breaks gives a paragraph to each line, the
        // empty one included.
        Import(page, text, c.button);
        EXPECT_EQ(Body(page.doc()), c.body);
        // Compares the view's paragraph tree with the document's element tree, which fails if the
        // second view missed an insertion.
        EXPECT_EQ(edittest::VParaShape(second.view()->root), edittest::ElemShape(page.doc()->root));
        ExpectUndoGreyed(page);
    }
    // Line ends of the three kinds are not counted as dropped characters, so no note appears.
    EXPECT_TRUE(Notes().empty());
}

TEST_F(Imports, TextLinesGoInWhereverTheCaretStands) {
    // The page and the caret ("|paragraph,offset") after the lines, as each
    // line put in on its own left them.
    struct Case {
        const char* what;
        const char* html;
        const char* at;  // the caret: at this text's start...
        int32_t plus;    // ...and this many bytes on
        const char* text;
        const char* body[3];  // Para Breaks, Line Breaks, Unformatted
    } cases[] = {
        {"mid-paragraph", "<P>abcd", "abcd", 2, "one\rtwo\nthree\r\n\nfour",
         {"<P>ab\n<P>one\n<P>two\n<P>three\n<P>\n<P>fourcd\n|5,4",
          "<P>ab\n<P>one two three\n<P>fourcd\n|2,4",
          "<P>ab\n<PRE>one\ntwo\nthree\n\nfourcd\n</PRE>|6,4"}},
        {"a line end last", "<P>abcd", "abcd", 2, "one\ntwo\n",
         {"<P>ab\n<P>one\n<P>twocd\n|2,3",
          "<P>ab\n<P>one two cd\n|1,8",
          "<P>ab\n<PRE>one\ntwocd\n</PRE>|3,3"}},
        {"empty lines only", "<P>abcd", "abcd", 2, "\n\r\n\r",
         {"<P>ab\n<P>\n<P>\n<P>cd\n|3,0",
          "<P>ab\n<P>\n<P>cd\n|2,0",
          "<P>ab\n<PRE>\n\ncd\n</PRE>|4,0"}},
        {"at a paragraph's start", "<P>abcd<P>next", "abcd", 0, "one\ntwo",
         {"<P>\n<P>one\n<P>twoabcd\n<P>next\n|2,3",
          "<P>\n<P>one twoabcd\n<P>next\n|1,7",
          "<P>\n<PRE>one\ntwoabcd\n</PRE><P>next\n|3,3"}},
        {"at a paragraph's end", "<P>abcd<P>next", "abcd", 4, "one\ntwo",
         {"<P>abcd\n<P>one\n<P>two\n<P>next\n|2,3",
          "<P>abcd\n<P>one two\n<P>next\n|1,7",
          "<P>abcd\n<PRE>one\ntwo\n</PRE><P>next\n|3,3"}},
        {"in a list entry", "<UL><LI>item<LI>last</UL>", "item", 2, "one\ntwo\n\nthree",
         {"<UL><LI>it\n<LI>one\n<LI>two\n<LI>\n<LI>threeem\n<LI>last\n</UL>|10,5",
          "<UL><LI>it\n<LI>one two\n<LI>threeem\n<LI>last\n</UL>|6,5",
          "<UL><LI>it\n<LI><PRE>one\ntwo\n\nthreeem\n</PRE><LI>last\n</UL>|8,5"}},
        {"in preformatted text", "<PRE>abcd</PRE>", "abcd", 2, "one\ntwo",
         {"<PRE>ab\n<P>one\n<P>twocd\n</PRE>|3,3",
          "<PRE>ab\n<P>one twocd\n</PRE>|2,7",
          "<PRE>ab\n<PRE>one\ntwocd\n</PRE></PRE>|4,3"}},
        {"in bold text", "<P>a <B>bold</B> b", "bold", 2, "one\ntwo",
         {"<P>a <B>bo</B>\n<P>one\n<P>two<B>ld</B> b\n|2,3",
          "<P>a <B>bo</B>\n<P>one two<B>ld</B> b\n|1,7",
          "<P>a <B>bo</B>\n<PRE>one\ntwo<B>ld</B> b\n</PRE>|3,3"}},
        {"in a form", "<FORM><P>item <INPUT NAME=a> end</FORM>", "item", 2, "one\ntwo",
         {"<FORM>it\n<P>one\n<P>twoem <INPUT NAME=a> end\n</FORM>|3,3",
          "<FORM>it\n<P>one twoem <INPUT NAME=a> end\n</FORM>|2,7",
          "<FORM>it\n<PRE>one\ntwoem <INPUT NAME=a> end\n</PRE></FORM>|4,3"}},
        {"lines ending in blanks before a blank", "<P>ab cd", "ab", 2, "one \ntwo \n",
         {"<P>ab\n<P>one\n<P>two cd\n|2,4",
          "<P>ab\n<P>one two cd\n|1,8",
          "<P>ab\n<PRE>one \ntwo  cd\n</PRE>|3,4"}},
    };
    // Must keep the order of the three strings in body, as one index serves both.
    const int formats[] = {IMPORT_PARA_BREAKS, IMPORT_LINE_BREAKS, IMPORT_UNFORMATTED};
    for (const Case& c : cases) {
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(formats[f]));
            ViewPage& page = Open(c.html);
            ViewPage& second = harness.OpenView(page, 544, 400);
            second.Layout();
            // Takes the start of a known text and moves on by plus bytes: "abcd" with 2 puts the
            // caret between b and c.
            PutCaret(page, edittest::ParaWith(page, c.at), edittest::OffsetIn(page, c.at) + c.plus);
            const std::string text = c.text;
            // Goes straight to the insertion with the format given, so no question has to be
            // answered.
            EXPECT_TRUE(InsertTextBytes(page.view(), text.data(), text.size(), formats[f]));
            harness.app().run_pending();
            const PageView* view = page.view();
            // Joins page and caret into one string, such as the page's HTML followed by "|2,4", so
            // one comparison covers both.
            const std::string got = Body(page.doc()) + "|" + std::to_string(view->caret.vpara->elem->index) + "," +
                                    std::to_string(view->caret.offset);
            EXPECT_EQ(got, c.body[f]);
            EXPECT_EQ(edittest::VParaShape(view->root), edittest::ElemShape(page.doc()->root));
            EXPECT_EQ(edittest::VParaShape(second.view()->root), edittest::ElemShape(page.doc()->root));
            // Closed in each round, the second view first; otherwise ten cases in three formats
            // would leave thirty pages open at one address.
            second.Close();
            page.Close();
        }
    }
}

TEST_F(Imports, CancelAtEitherQuestionChangesNothing) {
    const std::string text = folder.Write("lines.txt", "one\n");
    ViewPage& page = Open("<P>ab");
    PutCaret(page, 0, 1);
    AnswerNextQuestion(harness.app(), "Cancel");
    // Cancelling the first question returns 2, before a load is begun.
    EXPECT_EQ(InsertImportText(page.view(), text.c_str(), nullptr), 2);
    // Proceeds this time and cancels at the format question, which comes after the import has
    // returned 1.
    Import(page, text, "Cancel");
    EXPECT_EQ(Body(page.doc()), "<P>ab\n");
    // The text alone would not show a page marked as changed, which a cancelled import must not
    // leave.
    EXPECT_FALSE(page.doc()->flags & DOC_MODIFIED);
}

TEST_F(Imports, NonPrintableBytesAreDroppedAndToldOnce) {
    // The length is given because of the zero bytes, which would end the string early. The literal
    // is split before the c, which would otherwise be read as part of the hex escape.
    const std::string text = folder.Write("nul.txt", std::string("a\0b\x7f" "c\0", 6));
    ViewPage& page = Open("<P>");
    PutCaret(page, 0, 0);
    Import(page, text, "Unformatted");
    EXPECT_EQ(Body(page.doc()), "<P>\n<PRE>abc\n</PRE>");
    // Three bytes are dropped, two zeros and 0x7f, yet there is a single note.
    EXPECT_EQ(Notes(), std::vector<std::string>{"Some non-printable characters where ignored"});
}

// Mid-paragraph the page is split first; the imported paragraphs follow
// its second half, their links rebased to stay right from here (full
// names, as the import options have it unless the user changes them).
TEST_F(Imports, AnHtmlPageSplitsTheParagraphAndFollowsItsSecondHalf) {
    const std::string other = folder.Write("other/in.html", "<H1>Head</H1><P>see <A HREF=x.html>x</A>");
    ViewPage& page = Open("<P>abcd");
    ViewPage& second = harness.OpenView(page, 544, 400);
    second.Layout();
    PutCaret(page, 0, 2);
    Import(page, other, nullptr);
    // The caret at 2 splits "abcd" into "ab" and "cd", and the import follows "cd". The link
    // x.html was relative to other/, so it takes that folder's full path to keep its target.
    EXPECT_EQ(Body(page.doc()),
              "<P>ab\n<P>cd\n<H1>Head\n</H1><P>see <A HREF=" + folder.Path("other/x.html") + ">x</A>\n");
    EXPECT_EQ(edittest::VParaShape(second.view()->root), edittest::ElemShape(page.doc()->root));
    ExpectUndoGreyed(page);
    // The imported page is not left open.
    EXPECT_EQ(DocFindURL(other.c_str(), nullptr, nullptr), nullptr);
}

// From a server: a text file and a page by their URLs, each as the local
// ones; the page's links become full URLs of the server.
TEST_F(Imports, ATextFileAndAPageComeFromAServerByTheirUrls) {
    // Set up before the server and the page, and therefore destroyed after the server.
    testsupport::NetworkPrefs prefs;
    NginxServer server;
    server.Put("in/notes.txt", "one\ntwo\n");
    server.Put("in/part.html", "<P>see <A HREF=x.html>x</A>");
    ViewPage& page = Open("<P>ab");
    PutCaret(page, 0, 2);
    Import(page, server.Url("/in/notes.txt"), "Para Breaks");
    EXPECT_EQ(Body(page.doc()), "<P>ab\n<P>one\n<P>two\n");
    // The caret is at the end of "two" from the first import, so there is no second half and no
    // empty paragraph before the page's text.
    Import(page, server.Url("/in/part.html"), nullptr);
    EXPECT_EQ(Body(page.doc()), "<P>ab\n<P>one\n<P>two\n<P>see <A HREF=" + server.Url("/in/x.html") + ">x</A>\n")
        << server.Log();
    ExpectUndoGreyed(page);
}

// What the chooser hands back goes by its type: an image becomes an IMG
// (no copy of one beside the page), an unknown type is asked about.
TEST_F(Imports, AChosenFileGoesInByItsType) {
    // The first bytes of a GIF are enough here, since the test checks the tag and not a drawn
    // picture.
    folder.Write("site/pic.gif", "GIF89a");
    const std::string odd = folder.Write("data.xyz", "z\n");
    ViewPage& page = Open("<P>ab");
    PutCaret(page, 0, 1);
    // No answer is queued: a known image type already beside the page goes in without a question.
    EXPECT_EQ(InsertImportChosen(page.view(), (folder / "site/pic.gif").c_str(), nullptr), 1);
    EXPECT_EQ(Body(page.doc()), "<P>a<IMG SRC=pic.gif>b\n");
    std::vector<std::string> texts;
    testsupport::AnswerNextQuestionKeeping(harness.app(), "Cancel", &texts);
    // Returns 1 although the question is cancelled, so the page has to be compared to learn that
    // nothing went in.
    EXPECT_EQ(InsertImportChosen(page.view(), odd.c_str(), nullptr), 1);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "Unknown file type");
    EXPECT_EQ(Body(page.doc()), "<P>a<IMG SRC=pic.gif>b\n");
    // Taken as text, the paragraph's rest ends its last line.
    AnswerNextQuestion(harness.app(), "Yes");
    AnswerNextQuestion(harness.app(), "Proceed");
    AnswerNextQuestion(harness.app(), "Para Breaks");
    EXPECT_EQ(InsertImportChosen(page.view(), odd.c_str(), nullptr), 1);
    // The chosen file is loaded in tasks as well, and they must finish before the page is read.
    RunTasks();
    // The paragraph is split at the caret behind the image. The line end after z adds no
    // paragraph, so the b from the second half closes up to it as "zb".
    EXPECT_EQ(Body(page.doc()), "<P>a<IMG SRC=pic.gif>\n<P>zb\n");
}
