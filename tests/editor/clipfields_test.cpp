/*
 * Runs the clipboard commands on a one-line edit field in a page's frame. The view's lastFocus
 * decides the target: SetUp points it at the field, and a test can point it at the view window
 * instead. Show sets the field's text and selection, the command runs on the frame, and the field,
 * the caret and the clipboard are compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/support/viewharness.h"

namespace {

constexpr long LOCATION = 5;

class ClipFields : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        // The recent links outlive a fixture, so they are cleared on both sides; the tests count
        // them from zero.
        ClipClearRecentLinks();
        page_ = &harness_.Open("<p>x</p>", "http://test/page.html");
        WIN_DEF def{CTL_EDIT, {4, 4, 28, 400}, "", LOCATION, 0, 0};
        field_ = xvt_ctl_create_def(&def, page_->frame(), 0);
        page_->view()->lastFocus = field_;
    }
    void TearDown() override { ClipClearRecentLinks(); }

    void Show(const std::string& text, int first, int last) {
        xvt_vobj_set_title(field_, text.c_str());
        xvt_ctl_set_text_sel(field_, first, last);
    }
    int Caret() {
        int first = 0, last = 0;
        xvt_ctl_get_text_sel(field_, &first, &last);
        // -1 stands for a selection that is not collapsed, so a check of the caret's place also
        // checks that nothing stays selected.
        return first == last ? first : -1;
    }
    WINDOW frame() { return page_->frame(); }

    testsupport::ViewHarness harness_;
    testsupport::ViewPage* page_ = nullptr;
    WINDOW field_ = NULL_WIN;
};

TEST_F(ClipFields, CopyCutAndPasteAtTheFieldsSelection) {
    Show("http://host/path", 7, 11);
    EXPECT_EQ(ClipCopy(frame()), 1);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "host");
    EXPECT_EQ(kittest::text(field_), "http://host/path");

    Show("http://host/path", 11, 16);
    EXPECT_EQ(ClipCut(frame(), 1), 1);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "/path");
    EXPECT_EQ(kittest::text(field_), "http://host");
    EXPECT_EQ(Caret(), 11);

    // The clipboard still holds /path from the cut. It replaces the x at 7, and the caret ends
    // behind it at 7 + 5 = 12.
    Show("http://x", 7, 8);
    ClipPaste(frame(), true);
    EXPECT_EQ(kittest::text(field_), "http:///path");
    EXPECT_EQ(Caret(), 12);

    // An empty selection copies nothing and leaves the clipboard as it was.
    Show("abc", 1, 1);
    EXPECT_EQ(ClipCopy(frame()), 0);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "/path");

    Show("abcdef", 1, 3);
    ClipClear(frame());
    EXPECT_EQ(kittest::text(field_), "adef");
    EXPECT_EQ(Caret(), 1);
}

TEST_F(ClipFields, APasteKeepsTheFieldWithin499Characters) {
    // The caret stands between before and after. With 10, 600 and 10 the paste gets 499 - 10 = 489
    // characters and the tail none; with 495 and 10 it gets 4.
    const struct {
        size_t before, pasted, after, kept;
    } cases[] = {
        {10, 100, 10, 120},
        {10, 600, 10, 499},
        {0, 499, 5, 499},
        {495, 10, 0, 499},
    };
    for (const auto& c : cases) {
        kittest::clipboard_set({{"text/plain", std::string(c.pasted, 'p')}});
        std::string text = std::string(c.before, 'b') + std::string(c.after, 'a');
        Show(text, int(c.before), int(c.before));
        ClipPaste(frame(), true);
        std::string shown = kittest::text(field_);
        EXPECT_EQ(shown.size(), c.kept) << c.pasted;
        // The paste is cut to the room that the text before the caret leaves, and the tail gives
        // way first. The inner min keeps the unsigned subtraction from wrapping.
        size_t pastedKept = std::min(c.pasted, 499 - std::min<size_t>(c.before, 499));
        EXPECT_EQ(Caret(), int(c.before + pastedKept)) << c.pasted;
        EXPECT_EQ(shown.substr(0, c.before), std::string(c.before, 'b'));
    }
}

TEST_F(ClipFields, ALinkBlockPastesItsURL) {
    // The block is title, NUL, URL, NUL. The NULs are added as characters because a literal
    // converted to a string would end at the first one.
    std::string block = std::string("Title") + '\0' + "http://linked/" + '\0';
    kittest::clipboard_set({{"application/x-pelikit-LINK", block}, {"text/plain", "other"}});
    Show("", 0, 0);
    ClipPaste(frame(), false);
    EXPECT_EQ(kittest::text(field_), "http://linked/");
}

TEST_F(ClipFields, CopyURLPutsThePageAsTextAndLinkAndHeadsTheRecentLinks) {
    page_->view()->lastFocus = page_->view()->viewWindow;
    EXPECT_EQ(ClipCopyURL(frame()), 1);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "http://test/page.html");
    std::string link = kittest::clipboard_data("application/x-pelikit-LINK");
    // A page without a title goes by its URL, in the link block and in the recent links.
    std::string title = page_->doc()->title && *page_->doc()->title ? page_->doc()->title : "http://test/page.html";
    EXPECT_EQ(link, title + '\0' + "http://test/page.html" + '\0');
    EXPECT_EQ(ClipRecentLinkCount(), 1);
    EXPECT_STREQ(ClipLinkURLByTitle(title.c_str()), "http://test/page.html");
}

TEST_F(ClipFields, CopyURLOfAnUntitledPageGivesTheNote) {
    page_->doc()->flags |= DOC_UNTITLED;
    kittest::clipboard_set({{"text/plain", "kept"}});
    EXPECT_EQ(ClipCopyURL(frame()), 0);
    EXPECT_EQ(harness_.app().boxes().texts(KIT_BOX_NOTE).back(),
              "This page has not been saved to a user defined name. Please save it.");
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "kept");
    EXPECT_EQ(ClipRecentLinkCount(), 0);
}

TEST_F(ClipFields, WithThePageFocusedThePageSelectionIsCopied) {
    // The field keeps a selection of its own, so copying x rather than field shows that lastFocus
    // decides.
    Show("field text", 0, 5);
    page_->view()->lastFocus = page_->view()->viewWindow;
    page_->Layout();
    Selection sel{};
    sel.start.vpara = sel.end.vpara = page_->ParaOf(page_->FirstText());
    sel.start.flags = sel.end.flags = POS_PARA_VALID;
    // The start offset stays 0 from the zeroed struct, so 0 to 1 encloses the page's single
    // character.
    sel.end.offset = 1;
    SelSet(page_->view(), &sel);
    EXPECT_EQ(ClipCopy(frame()), 1);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "x");
    EXPECT_TRUE(harness_.app().boxes().texts(KIT_BOX_NOTE).empty());
}

}  // namespace
