/*
 * Checks copy, clear and paste between a text edit and the clipboard. SetUp makes a window and an
 * edit with the paragraphs alpha, beta and gamma; a test sets a selection, calls the clipboard
 * function and compares paragraphs, clipboard text or beeps. The edit's handle is held in g_tx at
 * file scope, because the window's handler is a plain function that gets no fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/services.h"
#include "kit/clipboard.h"
#include "kit/list.h"
#include "kit/test_driver.h"
#include "kit/textedit.h"
#include "kit/win.h"
#include "kit/ctl.h"
#include "tests/support/clipboardtext.h"

namespace {

// A window holding one text edit, whose handler passes keys to it as a form
// text area's window does.
TXEDIT g_tx = nullptr;

// The null check covers key events that come before SetUp has made the edit or after TearDown has
// dropped it.
long EditWindowHandler(WINDOW, EVENT* ev) {
    if (ev->type == E_CHAR && g_tx) xvt_tx_process_event(g_tx, ev);
    return 0;
}

class TextEditClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        RCT rct{10, 10, 200, 300};
        win_ = xvt_win_create(WIN_DOC, &rct, "Text area", 0, app_.task(), 0, 0, EditWindowHandler, 0);
        RCT area{0, 0, 180, 280};
        g_tx = xvt_tx_create(win_, &area, 0x100c, nullptr, 0);
        // 99 lies past the last paragraph, so each line is appended and the order stays alpha,
        // beta, gamma.
        for (const char* par : {"alpha", "beta", "gamma"}) xvt_tx_add_par(g_tx, 99, par);
    }
    void TearDown() override { g_tx = nullptr; }

    std::vector<std::string> Paragraphs() const {
        std::vector<std::string> out;
        for (long p = 0; p < xvt_tx_get_num_pars(g_tx); ++p) {
            long len = 0;
            const char* line = xvt_tx_get_line(g_tx, p, 0, TX_LINE_GET, &len);
            out.emplace_back(line ? std::string(line, size_t(len)) : std::string());
        }
        return out;
    }

    static std::string ClipboardText() { return testsupport::ClipboardText(); }

    kittest::App app_;
    WINDOW win_ = NULL_WIN;
};

}  // namespace

TEST_F(TextEditClipboard, CopyPutsTheSelectionAsTextWithCrLfLineEnds) {
    struct Case {
        long p1, c1, p2, c2;
        const char* text;
    };
    // Ends are exclusive: from 2 in alpha to 3 in gamma gives pha, beta and gam. 32767 stands past
    // gamma's five characters and is taken as its end. From 4 in beta to 0 in gamma there is just
    // the line break.
    const Case cases[] = {
        {0, 1, 0, 4, "lph"},
        {0, 2, 2, 3, "pha\r\nbeta\r\ngam"},
        {0, 0, 2, 32767, "alpha\r\nbeta\r\ngamma"},
        {1, 4, 2, 0, "\r\n"},
        {1, 0, 1, 4, "beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        xvt_tx_set_sel(g_tx, c.p1, 0, c.c1, c.p2, 0, c.c2);
        EXPECT_EQ(ClipTextEditSelText(g_tx), c.text);
        EXPECT_TRUE(ClipCopyTextEdit(win_, g_tx));
        EXPECT_EQ(ClipboardText(), c.text);
    }
    EXPECT_EQ(kittest::beeps(), 0);
}

TEST_F(TextEditClipboard, CopyBeepsWithoutASelectionOrAClipboard) {
    kittest::clipboard_set({{"text/plain", "before"}});
    xvt_tx_set_sel(g_tx, 1, 0, 2, 1, 0, 2);
    EXPECT_EQ(ClipTextEditSelText(g_tx), "");
    EXPECT_FALSE(ClipCopyTextEdit(win_, g_tx));
    EXPECT_EQ(kittest::beeps(), 1);
    EXPECT_EQ(ClipboardText(), "before");

    // This time there is a selection, so the second beep can come from the refused clipboard
    // alone.
    xvt_tx_set_sel(g_tx, 0, 0, 0, 0, 0, 5);
    kittest::force_clipboard_failure(true);
    EXPECT_FALSE(ClipCopyTextEdit(win_, g_tx));
    EXPECT_EQ(kittest::beeps(), 2);
    kittest::force_clipboard_failure(false);
    EXPECT_EQ(ClipboardText(), "before");
}

TEST_F(TextEditClipboard, ClearDeletesTheSelectionAsBackspaceWould) {
    // alp from before the selection and ta from behind it join into one paragraph, since the break
    // between them was selected.
    xvt_tx_set_sel(g_tx, 0, 0, 3, 1, 0, 2);
    ClipClearTextEdit(win_, g_tx);
    EXPECT_EQ(Paragraphs(), (std::vector<std::string>{"alpta", "gamma"}));

    // Without a selection nothing goes, not even the character before the caret.
    xvt_tx_set_sel(g_tx, 1, 0, 3, 1, 0, 3);
    ClipClearTextEdit(win_, g_tx);
    EXPECT_EQ(Paragraphs(), (std::vector<std::string>{"alpta", "gamma"}));
}

TEST_F(TextEditClipboard, PasteTypesTheClipboardsTextIntoTheEdit) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> clipboard;
        std::vector<std::string> paragraphs;
    };
    // The length is given because the block contains NULs: 9 + 1 for the title and 19 + 1 for the
    // URL make 30.
    const std::string link("Home page\0http://example.org/\0", 30);
    const Case cases[] = {
        {"plain text, CR LF and LF each one Return",
         {{"text/plain", "x\r\ny\nz"}},
         {"ax", "y", "zpha", "beta", "gamma"}},
        {"a LINK entry gives its URL", {{"application/x-pelikit-LINK", link}, {"text/plain", "ignored"}},
         {"ahttp://example.org/pha", "beta", "gamma"}},
        {"an empty clipboard clears the selection", {}, {"apha", "beta", "gamma"}},
        {"control bytes go: 22 is the edit's own paste key",
         {{"text/plain", "a\x16" "b\r\nc\x01"}},
         {"aab", "cpha", "beta", "gamma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xvt_tx_clear(g_tx);
        for (const char* par : {"alpha", "beta", "gamma"}) xvt_tx_add_par(g_tx, 99, par);
        // The l of alpha is selected, so pasted text lands between a and pha, and even an empty
        // clipboard takes the l away.
        xvt_tx_set_sel(g_tx, 0, 0, 1, 0, 0, 2);
        if (c.clipboard.empty())
            kittest::clipboard_clear();
        else
            kittest::clipboard_set(c.clipboard);
        ClipPasteTextEdit(win_, g_tx);
        EXPECT_EQ(Paragraphs(), c.paragraphs);
    }
}

TEST_F(TextEditClipboard, WithNoLinksCopiedTitlesStandForThemselves) {
    const char* title = "Home page";
    // EXPECT_EQ on char pointers compares addresses, so the very pointer passed in must come back.
    EXPECT_EQ(ClipLinkURLByTitle(title), title);
    EXPECT_EQ(ClipLinkURLByTitle(nullptr), nullptr);

    const WIN_DEF listDef = {CTL_LIST, {10, 10, 100, 200}, nullptr, 3, 0, 0};
    WINDOW list = xvt_ctl_create_def(&listDef, win_, 0);
    // The row put in beforehand shows that filling empties the list first, even with no links to
    // add.
    xvt_list_add(list, -1, "stale");
    ClipFillLinkList(list);
    EXPECT_TRUE(kittest::rows(list).empty());
}
