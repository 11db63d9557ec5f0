// The table through which the page view engine reaches the program: every
// entry has a default that works without the program, a table installed
// replaces only the entries it gives, and the program's own table reaches
// the Doc's fields and keeps what the engine sets in them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/services.h"
#include "kit/test_driver.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

using AnyFn = void (*)();
constexpr size_t ENTRY_COUNT = sizeof(ViewHost) / sizeof(AnyFn);
static_assert(sizeof(ViewHost) == ENTRY_COUNT * sizeof(AnyFn), "the table holds routines only");

// The entries of the table in use, as they stand.
int NullEntries() {
    AnyFn entries[ENTRY_COUNT];
    std::memcpy(entries, &ViewHostGet(), sizeof entries);
    int none = 0;
    for (AnyFn entry : entries) none += entry == nullptr;
    return none;
}

// Each test ends with the program's table, which the other tests rely on.
class ViewHostTable : public ::testing::Test {
protected:
    void TearDown() override { AppInstallViewHost(); }
};

}  // namespace

TEST_F(ViewHostTable, EveryEntryHasADefaultAndATableReplacesOnlyWhatItGives) {
    ViewHostInstall(nullptr);
    EXPECT_EQ(NullEntries(), 0);
    ViewHost given{};
    given.sysBackColor = [] { return COLOR(0x123456); };
    ViewHostInstall(&given);
    EXPECT_EQ(NullEntries(), 0) << "an entry left null keeps its default";
    EXPECT_EQ(ViewHostGet().sysBackColor(), COLOR(0x123456));
    EXPECT_EQ(ViewHostGet().sysTextColor(), COLOR(0x000000));
    ViewHostInstall(nullptr);
    EXPECT_EQ(ViewHostGet().sysBackColor(), COLOR(0xFFFFFF)) << "a null table puts the defaults back";
}

TEST_F(ViewHostTable, TheDefaultsWorkWithoutTheProgram) {
    kittest::App app;
    ViewHostInstall(nullptr);
    const ViewHost& host = ViewHostGet();
    // No Doc is known: nothing is read or kept.
    Doc* doc = DocCreate("http://test/page.html", nullptr, nullptr, nullptr);
    ViewDocFields fields = ViewDocRead(doc);
    EXPECT_EQ(fields.url, nullptr);
    EXPECT_FALSE(fields.loaded);
    // The status text stays in the view, cut to its buffer.
    PageView* view = PageWinCreateView(nullptr);
    host.pageWinSetStatus(view, std::string(500, 's').c_str());
    EXPECT_EQ(std::string(view->statusText), std::string(VIEW_STATUS_TEXT_SIZE - 1, 's'));
    host.editNoteSelChange(view);
    EXPECT_NE(view->state & VIEW_STATE_SEL_CHANGED, 0);
    PageWinFreeView(view, false);
    // No page window, no busy destination, no deselection refused.
    int count = -1;
    EXPECT_EQ(host.winGetPageWins(&count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(host.appIsDestinationBusy("http://test/a.gif"));
    EXPECT_EQ(host.formPalConfirmDeselect(nullptr), 1);
    EXPECT_TRUE(host.prefLoadRemoteImages());
    // A message of the string table, in the kit's error box.
    ResRegisterStrings();
    host.msgError(STR_CANNOT_READ, "page.htm");
    std::vector<std::string> errors = app.boxes().texts(KIT_BOX_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot read page.htm.");
    DocClose(doc);
}

TEST_F(ViewHostTable, TheProgramsTableReadsTheDocAndKeepsWhatTheViewSets) {
    kittest::App app;
    AppInstallViewHost();
    Doc* doc = DocCreate("http://test/page.html", nullptr, nullptr, nullptr);
    doc->flags |= DOC_LOADED | DOC_MODIFIED;
    ViewDocFields fields = ViewDocRead(doc);
    EXPECT_STREQ(fields.url, "http://test/page.html");
    EXPECT_TRUE(fields.loaded);
    EXPECT_TRUE(fields.modified);
    EXPECT_FALSE(fields.modifiedShown);
    const ViewHost& host = ViewHostGet();
    host.docSetLocked(doc, true);
    host.docSetModifiedShown(doc, true);
    EXPECT_EQ(doc->flags & (DOC_LOCKED | DOC_MODIFIED_SHOWN), DOC_LOCKED | DOC_MODIFIED_SHOWN);
    host.docSetLocked(doc, false);
    EXPECT_EQ(doc->flags & DOC_LOCKED, 0);
    EXPECT_NE(doc->flags & DOC_LOADED, 0) << "the other bits stay";
    PageView* view = PageWinCreateView(doc);
    EXPECT_EQ(doc->views, view);
    PageWinFreeView(view, false);
    EXPECT_EQ(doc->views, nullptr);
    DocClose(doc);
}
