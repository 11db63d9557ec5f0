#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/tags.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/support/pageedit.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

using testsupport::ViewHarness;
using testsupport::ViewPage;

// What the dialog shows: its message and whether Previous and Next can be
// pressed.
struct Shown {
    std::string message;
    bool previous;
    bool next;
    bool operator==(const Shown&) const = default;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << '"' << s.message << '"' << (s.previous ? " prev" : "") << (s.next ? " next" : "");
}

bool Enabled(WINDOW dlg, long id) {
    for (const kittest::ObjectInfo& o : kittest::objects())
        if (o.parent == dlg && o.ctl_id == id) return o.enabled;
    return false;
}

Shown Showing(WINDOW dlg) {
    return {kittest::text(xvt_win_get_ctl(dlg, DOC_ERR_MESSAGE)), Enabled(dlg, DOC_ERR_PREVIOUS),
            Enabled(dlg, DOC_ERR_NEXT)};
}

// The page's caret as (element index, offset); (-1, offset) outside any
// paragraph.
std::pair<int32_t, int32_t> Caret(const PageView* view) {
    const TextPos& caret = view->caret;
    return {caret.vpara && caret.vpara->elem ? caret.vpara->elem->index : -1, caret.offset};
}

// Where the caret stands at the end of the page: the last leaf's end.
std::pair<int32_t, int32_t> PageEnd(const Doc* doc) {
    const Elem* last = nullptr;
    std::vector<const Elem*> stack{doc->root};
    while (!stack.empty()) {
        const Elem* e = stack.back();
        stack.pop_back();
        if (!e) continue;
        if (!e->children) last = e;
        stack.push_back(e->next);
        stack.push_back(e->children);
    }
    return {last ? last->index : -1, last ? last->length : 0};
}

// A control event of the dialog's button as the kit sends it: for a button
// the user could not press (disabled), the handler is asked all the same.
void Press(kittest::App& app, WINDOW dlg, long id) {
    kittest::send(dlg, kittest::control_event(id, CTL_BUTTON, xvt_win_get_ctl(dlg, id)));
    app.run_pending();
}

class ErrorList : public ::testing::Test {
protected:
    void SetUp() override { ResRegisterAll(); }

    // The page laid out in a page window, and its HTML Errors... dialog.
    WINDOW Open(const std::string& html) {
        page_ = &harness_.Open(html, "http://test/dir/page.html");
        page_->Layout();
        WinShowHtmlErrors(page_->frame());
        app().run_pending();
        return page_->view()->tools->htmlErrorDialog;
    }
    // Every error from the one shown on, stepping with Next.
    std::vector<Shown> StepAll(WINDOW dlg) {
        std::vector<Shown> all{Showing(dlg)};
        while (all.back().next) {
            Press(app(), dlg, DOC_ERR_NEXT);
            all.push_back(Showing(dlg));
        }
        return all;
    }
    kittest::App& app() { return harness_.app(); }

    ViewHarness harness_;
    ViewPage* page_ = nullptr;
};

}  // namespace

// Each error with its message and where it puts the page's caret: before
// the body at the page's start, in the text at its marker, after the body at
// the page's end.
TEST_F(ErrorList, ListsEachKindOfErrorWithItsMessageAndPlace) {
    constexpr std::pair<int32_t, int32_t> END{-2, -2};
    struct Case {
        const char* what;
        std::string html;
        std::vector<std::string> messages;
        std::vector<std::pair<int32_t, int32_t>> carets;  // END: the page's end
    } cases[] = {
        {"no errors, the caret left where it was", "<P>Clean text.</P>", {"No errors noticed."}, {{-1, 0}}},
        {"an unknown tag, its start and its end",
         "<P>Some <BLINK class=x>odd</BLINK> text.</P>",
         {"Unknown tag", "Unknown tag"},
         {{0, 5}, {0, 25}}},
        {"notes inside a TEXTAREA and a SELECT are not listed",
         "<FORM><P><TEXTAREA NAME=t>&bogus; <BLINK></TEXTAREA>"
         "<SELECT NAME=s><OPTION>&zz; <BLINK></SELECT>&bad;</FORM>",
         {"& followed by an invalid escape sequence"},
         {{1, 81}}},
        {"input ending inside a tag names the innermost open element",
         "<P><B>bold <I>it <IMG SRC=x.gif",
         {"An EOF was read before the closing >: I"},
         {{0, 30}}},
        {"input ending inside the first tag names none",
         "<IMG SRC=x.gif",
         {"An EOF was read before the closing >: "},
         {{0, 14}}},
        {"text after the end of HTML comes last",
         "<HTML><BODY><P>one <BLINK> two</P></BODY></HTML>trailing",
         {"Unknown tag", "Characters found after page end"},
         {{0, 4}, END}},
        {"a script's tags are unknown, its text is no error",
         "<P>a <SCRIPT>if (a<b) go(\"<BLINK>\");</SCRIPT> b",
         {"Unknown tag", "Unknown tag"},
         {{0, 2}, {0, 40}}},
        {"a body item in the head",
         "<HTML><HEAD><TITLE>t</TITLE><P>body</P></HTML>",
         {"Body item found in header: ", "A termination tag did not match the opening tag it should have: HTML",
          "Some tags not closed: HTML"},
         {{0, 0}, {1, 0}, END}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WINDOW dlg = Open(c.html);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(kittest::text(dlg), "HTML Error");
        std::vector<std::string> messages;
        std::vector<std::pair<int32_t, int32_t>> carets;
        for (;;) {
            Shown s = Showing(dlg);
            messages.push_back(s.message);
            std::pair<int32_t, int32_t> at = Caret(page_->view());
            carets.push_back(at == PageEnd(page_->doc()) && at != std::pair<int32_t, int32_t>{0, 0} ? END : at);
            if (!s.next) break;
            Press(app(), dlg, DOC_ERR_NEXT);
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(carets, c.carets);
        page_->Close();
        app().run_pending();
        EXPECT_FALSE(kittest::valid(dlg));
    }
}

TEST_F(ErrorList, ButtonsFollowThePlaceInTheListAndTheEndsBeep) {
    WINDOW dlg = Open("<P>Only <BLINK> one.</P>");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(Showing(dlg), (Shown{"Unknown tag", false, false}));
    long beeps = kittest::beeps();
    Press(app(), dlg, DOC_ERR_NEXT);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_EQ(Showing(dlg), (Shown{"Unknown tag", false, false}));
    page_->Close();

    dlg = Open("<P>a <X1> b &zz; c <X3></P>");
    ASSERT_TRUE(dlg);
    const std::string unknown = "Unknown tag", entity = "& followed by an invalid escape sequence";
    EXPECT_EQ(Showing(dlg), (Shown{unknown, false, true}));
    Press(app(), dlg, DOC_ERR_NEXT);
    EXPECT_EQ(Showing(dlg), (Shown{entity, true, true}));
    Press(app(), dlg, DOC_ERR_NEXT);
    EXPECT_EQ(Showing(dlg), (Shown{unknown, true, false}));
    // Past the end: a beep, and Next stays disabled on the last error.
    beeps = kittest::beeps();
    Press(app(), dlg, DOC_ERR_NEXT);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_EQ(Showing(dlg), (Shown{unknown, true, false}));
    Press(app(), dlg, DOC_ERR_PREVIOUS);
    Press(app(), dlg, DOC_ERR_PREVIOUS);
    EXPECT_EQ(Showing(dlg), (Shown{unknown, false, true}));
    EXPECT_EQ(Caret(page_->view()), (std::pair<int32_t, int32_t>{0, 2}));
    Press(app(), dlg, DOC_ERR_PREVIOUS);
    EXPECT_EQ(kittest::beeps(), beeps + 2);
    EXPECT_EQ(Showing(dlg), (Shown{unknown, false, true}));
}

// The list is made once: marks that edits of the page made stale show their
// messages with the caret at the start of their paragraph, or of the page
// when the paragraph is gone.
TEST_F(ErrorList, AStaleMarkPutsTheCaretAtItsParagraphsStart) {
    WINDOW dlg = Open("<P>first</P><P>second <BLINK> end</P><P>third <BLINK></P><P>fourth <BLINK></P>");
    ASSERT_TRUE(dlg);
    PageView* view = page_->view();
    EXPECT_EQ(Caret(view), (std::pair<int32_t, int32_t>{1, 7}));
    std::vector<Elem*> elems = page_->Elems();
    ASSERT_EQ(elems.size(), 4u);
    testsupport::EditReplaceText(view, elems[1], 0, elems[1]->length, "x");  // the offset past the text
    testsupport::EditReplaceText(view, elems[2], 0, 2, "t");                  // inside the marker
    testsupport::EditRemovePara(view, elems[3]);                              // no paragraph 3 left
    Press(app(), dlg, DOC_ERR_NEXT);
    EXPECT_EQ(Showing(dlg), (Shown{"Unknown tag", true, true}));
    EXPECT_EQ(Caret(view), (std::pair<int32_t, int32_t>{2, 0}));
    Press(app(), dlg, DOC_ERR_NEXT);
    EXPECT_EQ(Showing(dlg), (Shown{"Unknown tag", true, false}));
    EXPECT_EQ(Caret(view), (std::pair<int32_t, int32_t>{0, 0}));
    Press(app(), dlg, DOC_ERR_PREVIOUS);
    Press(app(), dlg, DOC_ERR_PREVIOUS);
    EXPECT_EQ(Showing(dlg), (Shown{"Unknown tag", false, true}));
    EXPECT_EQ(Caret(view), (std::pair<int32_t, int32_t>{1, 0}));
}

// The command raises the window's one dialog; Cancel and the close box end
// it and clear the window's slot.
TEST_F(ErrorList, OneDialogAWindowThatCancelAndTheCloseBoxEnd) {
    for (bool cancel : {true, false}) {
        WINDOW dlg = Open("<P>x <BLINK></P>");
        ASSERT_TRUE(dlg);
        WinShowHtmlErrors(page_->frame());
        app().run_pending();
        EXPECT_EQ(page_->view()->tools->htmlErrorDialog, dlg);
        int dialogs = 0;
        for (const kittest::ObjectInfo& o : kittest::objects()) dialogs += o.res_id == HTML_ERROR_DIALOG;
        EXPECT_EQ(dialogs, 1);
        if (cancel)
            kittest::click(xvt_win_get_ctl(dlg, DOC_ERR_CANCEL));
        else
            kittest::close_box(dlg);
        app().run_pending();
        EXPECT_FALSE(kittest::valid(dlg)) << cancel;
        EXPECT_EQ(page_->view()->tools->htmlErrorDialog, NULL_WIN) << cancel;
        page_->Close();
    }
}

TEST(ErrorMessages, FillInTheTagNameOrSayTheNumberIsUnknown) {
    struct Case {
        int32_t number;
        int32_t code;
        const char* message;
    } cases[] = {
        {3, TAG_B, "A termination tag did not match the opening tag it should have: B"},
        {13, TAG_UL, "Some tags not closed: UL"},
        {4, TAG_ERROR, "An EOF was read before the closing >: "},
        {4, 19, "An EOF was read before the closing >: "},  // a code without a tag
        {12, TAG_A, "Characters found after page end"},
        {16, TAG_ERROR, "Unknown tag"},
        {17, TAG_ERROR, "Paragraph too big, spit up"},
        {0, TAG_ERROR, "Unknown error 0: \n"},
        {18, TAG_A, "Unknown error 18: A\n"},
        {65535, TAG_P, "Unknown error 65535: P\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(DocErrMessage(c.number, c.code), c.message) << c.number << " " << c.code;
}

namespace {

// An error of a page as the parser left it: number, element code, and the
// paragraph and offset of a mark in the text (-1 before the body, -2 after).
struct Recorded {
    int32_t number, code, element, offset;
    bool operator==(const Recorded&) const = default;
};

// The marks of one paragraph's text, a form control's inside left out.
void RecordText(const Elem* e, std::vector<Recorded>& out) {
    size_t limit = ElemTextLimit(e);
    for (const char* p = e->text; p && size_t(p - e->text) < limit;) {
        size_t rest = limit - size_t(p - e->text);
        if (ElemIsMarker(p) && (ElemCode(p) == TAG_TEXTAREA || ElemCode(p) == TAG_SELECT)) {
            p = ElemSkipElement(p, rest);
            continue;
        }
        size_t n = ElemItemLen(p, rest);
        if (!n) break;
        int32_t at = int32_t(p - e->text);
        if (ElemIsMarker(p) && ElemCode(p) == TAG_UNKNOWN && (n == 4 || p[4] != '>'))
            out.push_back({16, 255, e->index, at});
        if (ElemIsMarker(p) && ElemCode(p) == TAG_ERROR) {
            auto byte = [&](int i) { return int32_t(static_cast<unsigned char>(p[4 + i])); };
            out.push_back({byte(0) * 256 + byte(1), byte(2), e->index, at});
        }
        p += n;
    }
}

void RecordTree(const Elem* e, std::vector<Recorded>& out) {
    for (; e; e = e->next) {
        RecordText(e, out);
        RecordTree(e->children, out);
    }
}

std::vector<Recorded> RecordedErrors(const Doc* doc) {
    std::vector<Recorded> out;
    for (int i = 0; doc->headErrorCodes && doc->headErrorCodes[i]; ++i)
        out.push_back({doc->headErrorCodes[i], doc->headErrorText[i], -1, 0});
    RecordTree(doc->root, out);
    for (int i = 0; doc->tailErrorCodes && doc->tailErrorCodes[i]; ++i)
        out.push_back({doc->tailErrorCodes[i], doc->tailErrorText[i], -2, 0});
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A chapter of the Rust book: Next steps through every error the parser
// recorded, in order, each with its number's text and tag name, the caret at
// its mark.
TEST_F(ErrorList, StepsThroughEveryErrorOfARealPage) {
    const std::string html = ReadFile("/usr/share/doc/rust-doc/html/book/ch04-01-what-is-ownership.html");
    ASSERT_GT(html.size(), 10000u) << "rust-doc is installed (scripts/packages.sh test)";
    WINDOW dlg = Open(html);
    ASSERT_TRUE(dlg);
    std::vector<Recorded> recorded = RecordedErrors(page_->doc());
    ASSERT_GT(recorded.size(), 10u);
    size_t shown = 0;
    for (;; ++shown) {
        ASSERT_LT(shown, recorded.size());
        const Recorded& r = recorded[shown];
        SCOPED_TRACE(testing::Message() << "error " << shown << ": " << r.number << " in " << r.element << " at "
                                        << r.offset);
        std::string message = Showing(dlg).message;
        std::string text = HtmlErrorText(r.number);
        if (size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, r.code == 255 || !HtmlTagName(r.code) ? "" : HtmlTagName(r.code));
        EXPECT_EQ(message, text);
        EXPECT_NE(message.rfind("Unknown error", 0), 0u);
        std::pair<int32_t, int32_t> want = r.element == -1   ? std::pair<int32_t, int32_t>{0, 0}
                                           : r.element == -2 ? PageEnd(page_->doc())
                                                             : std::pair<int32_t, int32_t>{r.element, r.offset};
        EXPECT_EQ(Caret(page_->view()), want);
        if (!Showing(dlg).next) break;
        Press(app(), dlg, DOC_ERR_NEXT);
    }
    EXPECT_EQ(shown + 1, recorded.size());
}
