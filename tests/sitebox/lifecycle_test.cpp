/*
 * Checks how the change bits of a Sitebox follow its manifest, its pages and its saves, and when
 * the window's indicator is redrawn. The fixture ties one Sitebox to one page, an open document
 * and a bare window, so that a change to the document can travel up to the Sitebox and on to the
 * window. The tests then call the marking functions and compare both the bits and the number of
 * redraws asked for. That number covers the time since the last look, so the order of calls and
 * looks matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit/test_driver.h"
#include "kit/win.h"
#include "sitebox/services.h"

namespace {

bool SameRect(const RCT& a, const RCT& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class SiteboxChanges : public ::testing::Test {
protected:
    void SetUp() override {
        box_ = SiteboxNew("http://example.org/site");
        page_ = SiteboxAddPage(box_, "index.htm", nullptr, nullptr);
        doc_ = DocCreate("http://example.org/site/index.htm", nullptr, nullptr, nullptr);
        // Both ties are needed: the document leads to its Sitebox, and the page leads to its
        // document when modified pages are looked for.
        doc_->sitebox = box_;
        page_->document = doc_;
        SiteboxWin* record = SiteboxWinNew(box_);
        RCT frame{10, 10, 300, 400};
        // The window is put into the record by hand and its handler ignores events, so what is
        // seen are the redraw requests and no painting.
        record->window = win_ = xvt_win_create(WIN_DOC, &frame, "Sitebox", 0, app_.task(), 0, 0,
                                               kittest::ignore_events, reinterpret_cast<long>(record));
        app_.run_pending();
    }
    void TearDown() override {
        SiteboxFreeAll();
        DocReset();
    }

    // How often the indicator was asked to be drawn again since the last look.
    int IndicatorRedraws() {
        app_.run_pending();
        int count = 0;
        // Just updates with exactly the indicator's rectangle count. The events are cleared
        // afterwards, so each look starts from zero.
        for (const RCT& r : app_.updates(win_)) count += SameRect(r, SITEBOX_INDICATOR_RECT);
        app_.clear_events();
        return count;
    }
    uint16_t Flags(uint16_t mask) const { return uint16_t(box_->flags & mask); }

    kittest::App app_;
    Sitebox* box_ = nullptr;
    SiteboxPage* page_ = nullptr;
    Doc* doc_ = nullptr;
    WINDOW win_ = NULL_WIN;
};

}  // namespace

TEST_F(SiteboxChanges, TheManifestsChangeMarksTheSiteboxModifiedOnce) {
    const uint16_t marks = SITEBOX_DIRTY | SITEBOX_MODIFIED | SITEBOX_SAVED | SITEBOX_CHANGED_ALONE;
    SiteboxMarkDirty(box_);
    EXPECT_EQ(Flags(marks), SITEBOX_DIRTY | SITEBOX_MODIFIED);
    EXPECT_EQ(IndicatorRedraws(), 1);
    SiteboxMarkDirty(box_);
    EXPECT_EQ(IndicatorRedraws(), 0) << "nothing changed";

    // Set by hand, to show that saving clears this bit together with the dirty and modified ones.
    box_->flags |= SITEBOX_CHANGED_ALONE;
    SiteboxMarkSaved(box_);
    EXPECT_EQ(Flags(marks), SITEBOX_SAVED);
    EXPECT_EQ(IndicatorRedraws(), 1);
}

TEST_F(SiteboxChanges, AModifiedPageAloneMarksTheSiteboxModified) {
    DocSetModified(doc_, true);
    EXPECT_EQ(Flags(SITEBOX_DIRTY | SITEBOX_MODIFIED), SITEBOX_MODIFIED);
    EXPECT_TRUE(SiteboxHasModifiedPages(box_));
    EXPECT_EQ(IndicatorRedraws(), 1);
    // Saved, the manifest leaves the Sitebox modified while its page is.
    SiteboxMarkDirty(box_);
    SiteboxMarkSaved(box_);
    EXPECT_EQ(Flags(SITEBOX_DIRTY | SITEBOX_MODIFIED), SITEBOX_MODIFIED);
    DocSetModified(doc_, false);
    EXPECT_EQ(Flags(SITEBOX_MODIFIED), 0);
    EXPECT_FALSE(SiteboxHasModifiedPages(box_));
    // MODIFIED stayed set through the marking and the save, so the one redraw comes from the page
    // losing its change.
    EXPECT_EQ(IndicatorRedraws(), 1);
}

TEST_F(SiteboxChanges, ASaveAsThatSucceededNamesTheSiteboxAndOneThatFailedEnds) {
    struct Case {
        const char* what;
        uint16_t before;
        void (*step)(Sitebox*);
        uint16_t after;
    };
    const uint16_t bits = SITEBOX_UNNAMED | SITEBOX_SAVE_AS_STARTED | SITEBOX_DIRTY;
    // SiteboxMarkSaved takes UNNAMED away when a Save As was started and keeps it otherwise.
    // SiteboxEndSaveAs drops the started bit but leaves the changes dirty.
    const Case cases[] = {
        {"saved by its Save As", SITEBOX_UNNAMED | SITEBOX_SAVE_AS_STARTED | SITEBOX_DIRTY, SiteboxMarkSaved,
         SITEBOX_SAVE_AS_STARTED},
        {"saved in place", SITEBOX_UNNAMED | SITEBOX_DIRTY, SiteboxMarkSaved, SITEBOX_UNNAMED},
        {"a failed store", SITEBOX_UNNAMED | SITEBOX_SAVE_AS_STARTED | SITEBOX_DIRTY, SiteboxEndSaveAs,
         SITEBOX_UNNAMED | SITEBOX_DIRTY},
        {"changes given up", SITEBOX_UNNAMED | SITEBOX_SAVE_AS_STARTED | SITEBOX_DIRTY, SiteboxClearDirty,
         SITEBOX_SAVE_AS_STARTED},
    };
    for (const Case& c : cases) {
        // The whole field is overwritten, so no bit carries over from the case before.
        box_->flags = c.before;
        c.step(box_);
        EXPECT_EQ(Flags(bits), c.after) << c.what;
    }
}
