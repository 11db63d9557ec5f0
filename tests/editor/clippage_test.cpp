/*
 * Exercises copy, cut, clear, paste, URL copying and the recent links on whole pages. A test opens
 * a page, finds a place on it by its text, fills the clipboard with something recognisable and
 * calls the command; then it compares the page's HTML, the undo steps, the message boxes, the
 * beeps and the clipboard. Boxes and beeps add up within a test, so loops compare differences. The
 * paste of several lines is measured against a second page on which the same lines were typed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/clipboard.h"
#include "kit/test_driver.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::End;
using edittest::Nth;
using edittest::PutCaret;
using edittest::PutSelection;
using edittest::Start;
using edittest::UndoLines;
using testsupport::ClipboardText;
using testsupport::ViewPage;

namespace {

// A copy can put these formats beside text/plain, and a paste prefers them to the plain text when
// they hold something usable.
const std::string HTML_TYPE = "application/x-pelikit-HTML";
const std::string LINK_TYPE = "application/x-pelikit-LINK";

class PageClipboard : public ::testing::Test {
protected:
    // The recent links are kept outside the fixture, so without this a link added here would still
    // be listed in a later test.
    ~PageClipboard() override { ClipClearRecentLinks(); }
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    // Open passes no URL, so a page that must come from a given place is made editable here by
    // hand. The flag is set before the layout, and the Edit menu is given after it.
    ViewPage& OpenAt(const std::string& html, const char* url) {
        ViewPage& page = harness.Open(html, url);
        page.doc()->flags |= DOC_EDITABLE;
        page.Layout();
        edittest::GiveEditMenu(page.frame());
        harness.app().run_pending();
        return page;
    }
    static int Para(const ViewPage& page, const std::string& what) { return edittest::ParaWith(page, what); }
    static int32_t Off(const ViewPage& page, const std::string& what) { return edittest::OffsetIn(page, what); }
    // Places are named by text on the page; plusFrom and plusTo count bytes from the start of the
    // text found, so bold with 2 means between bo and ld.
    static void Select(ViewPage& page, const std::string& from, int32_t plusFrom, const std::string& to,
                       int32_t plusTo) {
        PutSelection(page, Para(page, from), Off(page, from) + plusFrom, Para(page, to), Off(page, to) + plusTo);
    }
    static void CaretAt(ViewPage& page, const std::string& what, int32_t plus = 0) {
        PutCaret(page, Para(page, what), Off(page, what) + plus);
    }
    int Paste(ViewPage& page) {
        int done = ClipPaste(page.frame(), true);
        harness.app().run_pending();
        return done;
    }
    void Undo(ViewPage& page) {
        // true steps back; false, used further down, steps forward again.
        UndoStep(page.view(), true);
        harness.app().run_pending();
    }
    std::vector<std::string> Boxes(KitBoxKind kind) { return harness.app().boxes().texts(kind); }

    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

}  // namespace

TEST_F(PageClipboard, ASelectionAcrossStyledParagraphsPastesWithItsStylesAndKinds) {
    ViewPage& from = Open("<P>one <B>bold</B> two<H2>head <I>it</I> end</H2>");
    ViewPage& to = Open("<P>target");
    Select(from, "bold", 2, "it", 1);
    ASSERT_EQ(ClipCopy(from.frame()), 1);
    EXPECT_EQ(ClipboardText(), "ld two\r\nhead i");
    EXPECT_FALSE(kittest::clipboard_data(HTML_TYPE).empty());

    CaretAt(to, "target", 3);
    const std::string before = Body(to.doc());
    const size_t steps = UndoLines(to.doc()->undo).size();
    ASSERT_EQ(Paste(to), 1);
    // The target splits into tar and get. The first pasted paragraph joins tar, while get goes
    // behind the last one and so ends up in the heading.
    EXPECT_EQ(Body(to.doc()), "<P>tar<B>ld</B> two\n<H2>head <I>i</I>get\n</H2>");
    EXPECT_EQ(UndoLines(to.doc()->undo).size(), steps + 1);
    Undo(to);
    EXPECT_EQ(Body(to.doc()), before);
}

TEST_F(PageClipboard, ThePlainTextIsTheTextForm) {
    ViewPage& page = Open("<P>a&lt;b &eacute;<P>next");
    Select(page, "a", 0, "next", 4);
    ASSERT_EQ(ClipCopy(page.frame()), 1);
    // The entities are copied as they stand in the page's text, not as the characters they show.
    EXPECT_EQ(ClipboardText(), "a&lt;b &eacute;\r\nnext");
}

TEST_F(PageClipboard, CopyLeavesTheClipboardWhenItPutsNothing) {
    ViewPage& page = Open("<P>x");
    // The text is put straight into the element, so the layout must run again before the view's
    // paragraphs match it.
    ViewPage::SetText(page.FirstText(), std::string(70000, 'a'));
    page.Layout();
    // 64034 bytes are still copied, and one more is refused with an error box. A refused clipboard
    // beeps instead, and a collapsed selection gives neither box nor beep.
    struct Case {
        const char* what;
        int32_t from, to;
        bool failing;
        int copied, errors, beeps;
    } cases[] = {
        {"a collapsed selection", 3, 3, false, 0, 0, 0},
        {"a run of 64035 bytes", 0, 64035, false, 0, 1, 0},
        {"a clipboard refused", 0, 3, true, 0, 0, 1},
        {"a run of 64034 bytes", 0, 64034, false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kittest::clipboard_set({{"text/plain", "before"}});
        PutSelection(page, 0, c.from, 0, c.to);
        const size_t errors = Boxes(KIT_BOX_ERROR).size();
        const int beeps = kittest::beeps();
        kittest::force_clipboard_failure(c.failing);
        EXPECT_EQ(ClipCopy(page.frame()), c.copied);
        kittest::force_clipboard_failure(false);
        EXPECT_EQ(Boxes(KIT_BOX_ERROR).size() - errors, size_t(c.errors));
        EXPECT_EQ(kittest::beeps() - beeps, c.beeps);
        if (c.errors) {
            EXPECT_EQ(Boxes(KIT_BOX_ERROR).back(), "This selection is too big, try only the last paragraph.");
        }
        // After a copy the text is as long as the run, since one paragraph adds no line ends;
        // otherwise the six bytes of before are still there.
        EXPECT_EQ(ClipboardText().size(), c.copied ? size_t(c.to - c.from) : std::string("before").size());
    }
}

TEST_F(PageClipboard, CutTakesTheFollowingBlankAndClearPutsNothing) {
    ViewPage& page = Open("<P>a bee c");
    Select(page, "bee", 0, "bee", 3);
    // A whole word is cut together with the blank behind it, which would otherwise leave two
    // blanks between a and c. The blank goes to the clipboard too.
    ASSERT_EQ(ClipCut(page.frame(), 1), 1);
    EXPECT_EQ(Body(page.doc()), "<P>a c\n");
    EXPECT_EQ(ClipboardText(), "bee ");
    Undo(page);
    EXPECT_EQ(Body(page.doc()), "<P>a bee c\n");

    kittest::clipboard_set({{"text/plain", "kept"}});
    // be is followed by the word's last e, not by a blank, so nothing beyond the selection goes.
    Select(page, "bee", 0, "bee", 2);
    EXPECT_EQ(ClipClear(page.frame()), 1);
    EXPECT_EQ(Body(page.doc()), "<P>a e c\n");
    EXPECT_EQ(ClipboardText(), "kept");
    CaretAt(page, "e c");
    EXPECT_EQ(ClipClear(page.frame()), 0);
}

TEST_F(PageClipboard, ALockedPageTakesNoCutClearOrPaste) {
    ViewPage& page = Open("<P>some text");
    // The lock is set on a page opened for editing and wins: cut, clear and paste each return 0
    // with a warning, and no undo step is recorded.
    page.doc()->flags |= DOC_LOCKED;
    kittest::clipboard_set({{"text/plain", "pasted"}});
    const std::string before = Body(page.doc());
    Select(page, "some", 0, "some", 4);
    EXPECT_EQ(ClipCut(page.frame(), 1), 0);
    EXPECT_EQ(ClipClear(page.frame()), 0);
    EXPECT_EQ(Paste(page), 0);
    EXPECT_EQ(Body(page.doc()), before);
    EXPECT_EQ(ClipboardText(), "pasted");
    EXPECT_EQ(page.doc()->undo, nullptr);
    EXPECT_EQ(Boxes(KIT_BOX_WARNING).size(), 3u);
}

TEST_F(PageClipboard, ALinkToALocalFileIsRefusedOnARemotePage) {
    // The length counts both NULs: 5 + 1 for the title and 15 + 1 for the path make 22.
    const std::string block = std::string("Title\0/tmp/local.html\0", 22);
    ViewPage& remote = Open("<P>text");
    kittest::clipboard_set({{LINK_TYPE, block}, {"text/plain", "/tmp/local.html"}});
    CaretAt(remote, "text");
    EXPECT_EQ(Paste(remote), 0);
    EXPECT_EQ(Boxes(KIT_BOX_ERROR), std::vector<std::string>{"You may not make a link from a remote page to a local one"});
    EXPECT_EQ(Body(remote.doc()), "<P>text\n");

    // A local page reaches the link insertion: the link's title, linked.
    ViewPage& local = OpenAt("<P>text", "/tmp/page.html");
    CaretAt(local, "text");
    EXPECT_EQ(Paste(local), 1);
    EXPECT_EQ(Body(local.doc()), "<P><A HREF=local.html TITLE=Title>Title</A>text\n");
    EXPECT_EQ(Boxes(KIT_BOX_ERROR).size(), 1u);
}

TEST_F(PageClipboard, LinesOfPlainTextMakeTheParagraphsReturnMakes) {
    // Each paste goes in as one run; the same lines typed one by one, Return
    // between them, must give the same page, byte for byte.
    struct Case {
        const char* what;
        const char* html;
        const char* at;  // the caret's place: after this text's first byte...
        int32_t plus;    // ...and this many more
        const char* to;  // a selection's end, when not null
        int32_t toPlus;
        const char* text;
        const char* body;  // the page after the paste, when given
    } cases[] = {
        {"into a list entry", "<UL><LI>item</UL>", "item", 2, nullptr, 0, "one\r\ntwo\nthree",
         "<UL><LI>itone\n<LI>two\n<LI>threeem\n</UL>"},
        {"into a paragraph", "<P>item", "item", 2, nullptr, 0, "one\r\ntwo\nthree", "<P>itone\n<P>two\n<P>threeem\n"},
        {"into preformatted text", "<PRE>item</PRE>", "item", 2, nullptr, 0, "one\r\ntwo\nthree",
         "<PRE>itone\ntwo\nthreeem\n</PRE>"},
        {"empty lines", "<P>item", "item", 2, nullptr, 0, "one\n\n\ntwo\n\n", nullptr},
        {"CR LF with a line end last", "<P>item", "item", 2, nullptr, 0, "one\r\ntwo\r\n", nullptr},
        {"lone CRs", "<P>item", "item", 2, nullptr, 0, "one\rtwo\r\rthree", nullptr},
        {"only line ends", "<P>item", "item", 2, nullptr, 0, "\r\n\n\r", nullptr},
        {"at a paragraph's start", "<P>item<P>next", "item", 0, nullptr, 0, "one\ntwo", nullptr},
        {"at a paragraph's end", "<P>item<P>next", "item", 4, nullptr, 0, "one\ntwo", nullptr},
        {"empty lines in an entry", "<UL><LI>item<LI>last</UL>", "item", 4, nullptr, 0, "\none\n\ntwo\n", nullptr},
        {"a definition list", "<DL><DT>term<DD>told</DL>", "term", 2, nullptr, 0, "one\ntwo\nthree\nfour", nullptr},
        {"a paragraph in a list", "<UL><P>para<LI>item</UL>", "para", 2, nullptr, 0, "one\ntwo\nthree", nullptr},
        {"a heading", "<H1>head</H1><P>next", "head", 2, nullptr, 0, "one\ntwo\nthree", nullptr},
        {"a heading in an entry", "<UL><LI><H2>head</H2></UL>", "head", 2, nullptr, 0, "one\ntwo\nthree", nullptr},
        {"a form", "<FORM><P>item <INPUT NAME=a> end</FORM>", "item", 2, nullptr, 0, "one\ntwo\nthree", nullptr},
        {"a quotation", "<BLOCKQUOTE>item</BLOCKQUOTE>", "item", 2, nullptr, 0, "one\ntwo", nullptr},
        {"inside bold text", "<P>a <B>bold</B> b", "bold", 2, nullptr, 0, "one\ntwo\nthree", nullptr},
        {"before bold text", "<P>a <B>bold</B> b", "bold", 0, nullptr, 0, "one\ntwo", nullptr},
        {"inside a link", "<P><A HREF=x.html>link</A>", "link", 2, nullptr, 0, "one\ntwo", nullptr},
        {"preformatted in an entry", "<UL><LI><PRE>item</PRE></UL>", "item", 2, nullptr, 0, "one\ntwo", nullptr},
        {"a selection across paragraphs", "<P>one two<P>three four", "two", 1, "four", 2, "x\ny\nz", nullptr},
        {"a selection and an empty first line", "<P>a xy b", "xy", 0, "xy", 2, "\nnext", nullptr},
        {"a selection in an entry", "<UL><LI>first<LI>second</UL>", "first", 2, "second", 3, "x\ny", nullptr},
        {"a selection from a paragraph into an entry", "<P>one two<UL><LI>first</UL>", "two", 1, "first", 2, "x\ny",
         nullptr},
        {"lines ending in blanks", "<P>ab", "ab", 1, nullptr, 0, "one \ntwo \nthree ", nullptr},
        {"a blank ends a line before a blank", "<P>a b", "a", 1, nullptr, 0, "one \ntwo ", nullptr},
        {"blanks at the edges", "<P>a b", "a", 1, nullptr, 0, " one\n two", nullptr},
        {"tabs kept in preformatted text", "<PRE>a\tb</PRE>", "b", 0, nullptr, 0, "\tone\n\ttwo\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both pages are prepared by the same lambda, so a difference in the result can come only
        // from the way the text went in.
        auto place = [&](ViewPage& page) {
            if (c.to)
                Select(page, c.at, c.plus, c.to, c.toPlus);
            else
                CaretAt(page, c.at, c.plus);
        };
        // The lines typed as the keys would: each line, then Return.
        ViewPage& typed = Open(c.html);
        place(typed);
        const std::string text = c.text;
        // stop is the next CR or LF, and CR LF is passed as one end. In the row of only line ends
        // the stops are 0, 2 and 3, which makes three Returns and no typed line. compare looks at
        // no more than what is left, so a CR in last place is not read past.
        for (size_t at = 0;;) {
            size_t stop = text.find_first_of("\r\n", at);
            const std::string line = text.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
            // An empty line types nothing unless a selection is still there: then the empty
            // replace is what deletes it, as in the row whose text begins with a line end over xy.
            if (!line.empty() || !(typed.view()->selection.start.flags & POS_COLLAPSED))
                EditReplaceSel(typed.view(), line.data(), int32_t(line.size()), 0, 0);
            // The loop ends before the Return, so the last line gets none. A text ending in a line
            // end comes round once more with an empty line.
            if (stop == std::string::npos) break;
            EditNewPara(typed.view());
            at = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
        }
        harness.app().run_pending();

        ViewPage& pasted = Open(c.html);
        place(pasted);
        const std::string before = Body(pasted.doc());
        const size_t steps = UndoLines(pasted.doc()->undo).size();
        kittest::clipboard_set({{"text/plain", c.text}});
        ASSERT_EQ(Paste(pasted), 1);
        EXPECT_EQ(UndoLines(pasted.doc()->undo).size(), steps + 1);  // one step
        if (c.body) {
            EXPECT_EQ(Body(pasted.doc()), c.body);
        }
        EXPECT_EQ(Body(pasted.doc()), Body(typed.doc()));
        EXPECT_EQ(edittest::Tree(pasted), edittest::Tree(typed));
        // The two pages have different elements, so the carets are compared by element index and
        // offset, not by pointer.
        EXPECT_EQ(pasted.view()->caret.vpara->elem->index, typed.view()->caret.vpara->elem->index);
        EXPECT_EQ(pasted.view()->caret.offset, typed.view()->caret.offset);
        // The view's paragraphs must mirror the document's elements after the edit; equal HTML
        // alone would not show a view left behind.
        EXPECT_EQ(edittest::VParaShape(pasted.view()->root), edittest::ElemShape(pasted.doc()->root));
        Undo(pasted);
        EXPECT_EQ(Body(pasted.doc()), before);
        EXPECT_EQ(UndoLines(pasted.doc()->undo).size(), steps);
    }
}

TEST_F(PageClipboard, LinesPastOneRunsLimitAreUndoneAndRedoneWithoutAQuestion) {
    // 2,000 lines, about 100 KB: more than a replace takes without asking
    // whether to go on without undo, which Undo and Redo must not ask.
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " of the pasted text, a line long\r\n";
    // Should the limit grow past this text, the test stops here instead of passing without
    // reaching the case it is for.
    ASSERT_GT(text.size(), size_t(EDIT_RUN_LIMIT));
    ViewPage& page = Open("<P>before<UL><LI>item</UL>");
    CaretAt(page, "item", 2);
    const std::string before = Body(page.doc());
    kittest::clipboard_set({{"text/plain", text}});
    // The caret splits item into it and em. Each of the 2,000 line ends opens an entry, and the
    // last one holds just em, because the text ends in a line end.
    ASSERT_EQ(Paste(page), 1);
    const std::string after = Body(page.doc());
    // P, UL, the entry and its paragraph, and 2,000 entries more with theirs.
    EXPECT_EQ(page.Elems().size(), size_t(4 + 2 * 2000));
    Undo(page);
    EXPECT_EQ(Body(page.doc()), before);
    UndoStep(page.view(), false);
    harness.app().run_pending();
    EXPECT_EQ(Body(page.doc()), after);
    EXPECT_EQ(edittest::VParaShape(page.view()->root), edittest::ElemShape(page.doc()->root));
    EXPECT_TRUE(Boxes(KIT_BOX_ERROR).empty());
}

TEST_F(PageClipboard, PlainTextLosesMarkerBytes) {
    // (The kit's text ends at a NUL: none reaches the page.)
    ViewPage& page = Open("<P>x");
    CaretAt(page, "x");
    // 0x7F opens a markup record in page text, so a pasted one would be read as markup. The
    // literal is split because b and c are hex digits and would be drawn into the escape.
    kittest::clipboard_set({{"text/plain", std::string("a\x7f" "b\x7f\x7f" "c")}});
    ASSERT_EQ(Paste(page), 1);
    EXPECT_EQ(Body(page.doc()), "<P>abcx\n");
}

TEST_F(PageClipboard, AHostileHtmlBlockPastesThePlainText) {
    // Lengths are given where a block holds NULs, which would end the literal early. The rules
    // broken here are that a block ends in a NUL, that a record fits inside it, that its code
    // belongs to a tag and that an end record carries one code.
    const std::string cases[] = {
        std::string("ab\x7f\x00\x09\x71" "cd\0", 9),        // a marker running past the block
        std::string("\x7f\x00\x00\x03" "x\0", 6),           // a code of no tag
        std::string("abc"),                                 // no NUL
        std::string("\x7f\x00\x01\xfd\x71", 5),             // five bytes, no NUL
        std::string("\x7f\x00\x02\xfd\x71\x71" "a\0", 8),   // an end record of two codes
    };
    for (const std::string& block : cases) {
        SCOPED_TRACE(edittest::Readable(block));
        ViewPage& page = Open("<P>x");
        CaretAt(page, "x");
        // The plain text is offered beside the block, so the paste still returns 1, and none of
        // the block's own bytes may show up on the page.
        kittest::clipboard_set({{HTML_TYPE, block}, {"text/plain", "plain"}});
        ASSERT_EQ(Paste(page), 1);
        EXPECT_EQ(Body(page.doc()), "<P>plainx\n");
    }
}

TEST_F(PageClipboard, CopyURLTellsWhatIsSelected) {
    ViewPage& page = Open(
        "<P><A HREF=\"x.html#frag\" TITLE=\"Tee\">link</A> <A NAME=here>anchor</A> <A>bare</A> "
        "<IMG SRC=\"p.gif\"> <IMG ALT=none> end");
    // A null title skips the lookup in the recent links. A caret inside the link counts as no
    // selection and gives the page's own URL; the whole link gives its HREF made absolute against
    // the page, with the fragment kept.
    struct Case {
        const char* what;
        const char* from;
        int32_t plusFrom;
        const char* to;
        int32_t plusTo;
        const char* url;  // null: a beep
        const char* title;
    } cases[] = {
        {"the caret in a link", "link", 1, "link", 1, "http://test/page.html", nullptr},
        {"a link", "link", 0, "link", 4, "http://test/x.html#frag", "Tee"},
        {"a named anchor", "anchor", 0, "anchor", 6, "http://test/page.html#here", nullptr},
        {"an A with neither", "bare", 0, "bare", 4, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kittest::clipboard_set({{"text/plain", "before"}});
        Select(page, c.from, c.plusFrom, c.to, c.plusTo);
        const int beeps = kittest::beeps();
        int copied = ClipCopyURL(page.frame());
        if (!c.url) {
            EXPECT_EQ(copied, 0);
            EXPECT_EQ(kittest::beeps(), beeps + 1);
            EXPECT_EQ(ClipboardText(), "before");
            continue;
        }
        EXPECT_EQ(copied, 1);
        EXPECT_EQ(ClipboardText(), c.url);
        if (c.title) {
            EXPECT_STREQ(ClipLinkURLByTitle(c.title), c.url);
        }
    }
    // The images: one with SRC, one without.
    const Elem* e = page.FirstText();
    std::string text(e->text, size_t(e->length));
    // An image has no text to look for, so its record is searched for in the element's raw text. A
    // selection of one byte from the record's start is enough to count as the image.
    size_t image = text.find(Start(TAG_IMG, " SRC=\"p.gif\""));
    size_t bareImage = text.find(Start(TAG_IMG, " ALT=none"));
    // npos cast to an offset would select some other place, so a failed search ends the test.
    ASSERT_NE(image, std::string::npos);
    ASSERT_NE(bareImage, std::string::npos);
    PutSelection(page, Para(page, "end"), int32_t(image), Para(page, "end"), int32_t(image) + 1);
    EXPECT_EQ(ClipCopyURL(page.frame()), 1);
    EXPECT_EQ(ClipboardText(), "http://test/p.gif");
    const int beeps = kittest::beeps();
    PutSelection(page, Para(page, "end"), int32_t(bareImage), Para(page, "end"), int32_t(bareImage) + 1);
    EXPECT_EQ(ClipCopyURL(page.frame()), 0);
    EXPECT_EQ(kittest::beeps(), beeps + 1);

    // An untitled page has no place to name.
    page.doc()->flags |= DOC_UNTITLED;
    // The same anchor gave a URL above; with the flag set it gives the note and 0.
    Select(page, "anchor", 0, "anchor", 6);
    EXPECT_EQ(ClipCopyURL(page.frame()), 0);
    EXPECT_EQ(Boxes(KIT_BOX_NOTE).back(), "This page has not been saved to a user defined name. Please save it.");
}

TEST_F(PageClipboard, TheLastLinkIsTheNewestOne) {
    ClipAddRecentLink("/site/old.html", nullptr);
    ClipAddRecentLink("/site/new.html", "New");
    // The place is given whole with a null name, or as folder and name, where a slash is put
    // between them if the folder has none. Upper and lower case count as different.
    EXPECT_TRUE(ClipIsLastLink("/site/new.html", nullptr));
    EXPECT_TRUE(ClipIsLastLink("/site", "new.html"));
    EXPECT_TRUE(ClipIsLastLink("/site/", "new.html"));
    EXPECT_FALSE(ClipIsLastLink("/site/old.html", nullptr));
    EXPECT_FALSE(ClipIsLastLink("/site", "old.html"));
    EXPECT_FALSE(ClipIsLastLink("/site/NEW.html", nullptr));
}

TEST_F(PageClipboard, TheWordAndLineDeletesLeaveWhatTheyTookOnTheClipboard) {
    // The two commands that take a word or a line leave it on the clipboard; those for a single
    // character leave the clipboard as it was.
    struct Case {
        const char* what;
        void (*key)(WINDOW);
        const char* clipboard;
    } cases[] = {
        {"Ctrl+W", ViewDeleteWordLeft, "word"},
        {"Ctrl+U", ViewDeleteToLineStart, "one word"},
        {"Backspace", ViewDeleteCharLeft, "before"},
        {"Ctrl+D", ViewDeleteCharRight, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Open("<P>one word");
        // 8 is behind the last character, so Ctrl+W takes word, Ctrl+U the whole line, and Ctrl+D
        // has nothing to its right.
        PutCaret(page, 0, 8);
        kittest::clipboard_set({{"text/plain", "before"}});
        c.key(page.frame());
        harness.app().run_pending();
        EXPECT_EQ(ClipboardText(), c.clipboard);
    }
}

TEST_F(PageClipboard, TheRecentLinksAreWrittenWithoutPasswords) {
    // Without a title the URL stands in for it, so the password has to go from both lines written
    // for this link.
    ClipAddRecentLink("ftp://u:secret@h/dir/", nullptr);
    // The colon and the @ come after the host's slash and belong to the path, so this URL is
    // written whole.
    ClipAddRecentLink("http://h/a:b@c", "T");
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "/prefs";
    FILE* file = std::fopen(path.c_str(), "w+");
    ASSERT_NE(file, nullptr);
    ClipWriteCopyURLs(file);
    std::rewind(file);
    std::string written;
    // ch is an int so that EOF stays distinct from the bytes fgetc returns.
    for (int ch; (ch = std::fgetc(file)) != EOF;) written += char(ch);
    std::fclose(file);
    // The count comes first, then URL and title of each link in the order they were added, and an
    // empty line closes the list.
    EXPECT_EQ(written, "CopyURLs 2\nftp://u@h/dir/\nftp://u@h/dir/\nhttp://h/a:b@c\nT\n\n");
    // The list keeps the URL whole for this run.
    ClipAddRecentLink("ftp://u:secret@h/x", "X");
    EXPECT_STREQ(ClipLinkURLByTitle("X"), "ftp://u:secret@h/x");
}
