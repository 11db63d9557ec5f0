/*
 * Exercises the life of a page view, from creation through clearing to freeing, with checks on the
 * flags that selection changes set and drop. New views go to the head of their Doc's list, so the
 * expected orders run from newest to oldest. The fixture resets documents and styles around each
 * test, since both are global state. Views reads the list back for comparison, and FillView gives
 * a view real allocations so that clearing and freeing have something to release.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/font.h"
#include "kit/pixmap.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/form.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// The styles have to be up before a test body runs, because FillView reads a font out of
// StyleDefault. Teardown undoes in reverse what SetUp did.
class PageViews : public ::testing::Test {
protected:
    void SetUp() override {
        DocReset();
        StyleInit(nullptr);
    }
    void TearDown() override {
        // CurrentWinRecord is global and one test points it at a view; resetting it keeps a stale
        // pointer from reaching the next test.
        CurrentWinRecord = nullptr;
        DocReset();
        StyleFreeAll();
    }
};

// The views of a Doc in list order.
std::vector<PageView*> Views(const Doc* doc) {
    // Follows nextView from the head until null, so a Doc without views gives an empty vector.
    std::vector<PageView*> views;
    for (PageView* view = doc->views; view; view = view->nextView) views.push_back(view);
    return views;
}

// Fills what a layout and the page window give a view: both stacks (one font
// the view owns), hotspots and anchors with their strings, an open link, the
// edit snapshot's array, the armed link, a pending request and the saved URL
// field.
void FillView(PageView* view) {
    // Each capacity set here matches the number of elements allocated for it, and each count or
    // depth stays within that capacity.
    view->fontCapacity = 2;
    view->fontStack = static_cast<ViewFontEntry*>(myalloc(2 * sizeof(ViewFontEntry)));
    // The flag beside the font tells who owns it: this one belongs to the style sheet and must
    // outlive the view, while the next is created for the view and has to be destroyed with its
    // stack.
    view->fontStack[0] = {StyleDefault->para[STYLE_PARA_NORMAL].font, false};
    view->fontStack[1] = {xvt_font_create(), true};
    view->fontDepth = 2;
    view->emphCapacity = 20;
    // Four parallel arrays share one capacity and one depth, so they have to be released and reset
    // together. Their entries are left unset here.
    view->emphBits = static_cast<uint32_t*>(myalloc(20 * sizeof(uint32_t)));
    view->emphColor = static_cast<COLOR*>(myalloc(20 * sizeof(COLOR)));
    view->emphSizeIndex = static_cast<int32_t*>(myalloc(20 * sizeof(int32_t)));
    view->emphBaseSize = static_cast<int32_t*>(myalloc(20 * sizeof(int32_t)));
    view->emphDepth = 1;
    view->hotspotCapacity = 20;
    view->hotspots = static_cast<Hotspot*>(myalloc(20 * sizeof(Hotspot)));
    view->hotspots[0].url = StrDup("http://h/a.html");
    view->hotspots[0].href = StrDup("a.html");
    view->hotspotCount = 1;
    // Points into the hotspots array rather than at a copy, so it has to be dropped whenever that
    // array is freed.
    view->hoverHotspot = &view->hotspots[0];
    view->anchorCapacity = 5;
    view->anchors = static_cast<AnchorEntry*>(myalloc(5 * sizeof(AnchorEntry)));
    view->anchors[0].name = StrDup("top");
    view->anchorCount = 1;
    view->openLinkUrl = StrDup("http://h/open.html");
    view->openLinkHref = StrDup("open.html");
    view->editSnapshot.followingCapacity = 10;
    view->editSnapshot.following = static_cast<int32_t*>(myalloc(10 * sizeof(int32_t)));
    view->editSnapshot.followingCount = 3;
    view->armedLink = StrDup("http://h/armed.html");
    // The request and the saved URL field are not products of a layout: clearing the view keeps
    // them, as the clearing test checks.
    view->pendingRequest = FormNew("GET", "http://h/form", 0);
    FormAdd(view->pendingRequest, "q", "x");
    view->savedUrlField = StrDup("http://h/typed");
}

}  // namespace

TEST_F(PageViews, ANewViewStartsWithItsDefaults) {
    kittest::App app;
    Doc* doc = DocCreate("http://h/page.html", nullptr, nullptr, nullptr);
    PageView* view = PageWinCreateView(doc);
    EXPECT_EQ(view->tag, PAGEVIEW_TAG);
    EXPECT_EQ(view->doc, doc);
    EXPECT_EQ(view->styleSheet, StyleDefault);
    EXPECT_EQ(view->selection.start.flags, POS_COLLAPSED);
    EXPECT_EQ(view->caret.y, 18);
    EXPECT_EQ(view->scaleX, 1);
    EXPECT_EQ(view->scaleY, 1);
    EXPECT_EQ(view->resolutionX, 96);
    EXPECT_EQ(view->resolutionY, 96);
    EXPECT_EQ(view->outlineMarker, -1);
    EXPECT_EQ(view->flags, VIEW_ANCHORS_CHANGED);
    EXPECT_EQ(view->state, 0);
    EXPECT_EQ(view->nextControlId, 0);
    EXPECT_EQ(view->root, nullptr);
    EXPECT_EQ(view->window, NULL_WIN);
    EXPECT_EQ(view->tools, nullptr);
    // Creation alone puts the view on the Doc's list; no separate call links it.
    EXPECT_EQ(Views(doc), std::vector<PageView*>{view});

    // A Doc without a sheet gives a view with none; one without a Doc (a
    // print view) takes the default sheet.
    doc->styleSheet = nullptr;
    // The second view lands in front of the first, which gives the order {second, view} below.
    PageView* second = PageWinCreateView(doc);
    EXPECT_EQ(second->styleSheet, nullptr);
    EXPECT_EQ(Views(doc), (std::vector<PageView*>{second, view}));
    PageView* print = PageWinCreateView(nullptr);
    EXPECT_EQ(print->doc, nullptr);
    EXPECT_EQ(print->nextView, nullptr);
    EXPECT_EQ(print->styleSheet, StyleDefault);
    // The views are freed without being unlinked first. At its turn the first view is the tail of
    // the list, and the Doc's list still has to end up empty.
    for (PageView* v : {view, second, print}) PageWinFreeView(v, false);
    EXPECT_EQ(doc->views, nullptr);
}

TEST_F(PageViews, UnlinkingKeepsTheOtherViewsInOrder) {
    struct Case {
        const char* which;
        int index;  // of three views, head first
    } cases[] = {{"head", 0}, {"middle", 1}, {"last", 2}};
    // Each case builds a fresh Doc with three views, so removing the head, the middle and the last
    // are tested independently.
    for (const Case& c : cases) {
        Doc* doc = DocCreate("http://h/unlink.html", nullptr, nullptr, nullptr);
        // Created in reverse, because each new view becomes the head: the third one made heads the
        // list.
        PageView* last = PageWinCreateView(doc);
        PageView* middle = PageWinCreateView(doc);
        PageView* head = PageWinCreateView(doc);
        std::vector<PageView*> views{head, middle, last};
        ASSERT_EQ(Views(doc), views) << c.which;
        PageView* gone = views[size_t(c.index)];
        PageWinUnlinkView(gone);
        // The expected list loses the same index, so the comparison also shows that the remaining
        // two kept their order. It also keeps the cleanup loop from freeing the removed view
        // twice.
        views.erase(views.begin() + c.index);
        EXPECT_EQ(Views(doc), views) << c.which;
        EXPECT_EQ(gone->nextView, nullptr) << c.which;
        PageWinUnlinkView(gone);  // no longer listed: nothing changes
        EXPECT_EQ(Views(doc), views) << c.which;
        PageWinFreeView(gone, false);
        for (PageView* view : views) PageWinFreeView(view, false);
        EXPECT_EQ(doc->views, nullptr) << c.which;
        DocClose(doc);
    }
}

TEST_F(PageViews, APrintViewIsNoMemberOfItsDocsViews) {
    Doc* doc = DocCreate("http://h/printed.html", nullptr, nullptr, nullptr);
    PageView* screen = PageWinCreateView(doc);
    PageView* print = PageWinCreateView(nullptr);
    // Wired by hand to look like a listed view: it names the Doc and its nextView leads to the
    // screen view, yet the Doc's own chain does not reach it. Freeing it must leave that chain
    // alone.
    print->doc = doc;
    print->nextView = screen;
    PageWinFreeView(print, true);
    EXPECT_EQ(Views(doc), std::vector<PageView*>{screen});
    PageWinFreeView(screen, false);
}

TEST_F(PageViews, TheViewOfAWindowIsItsApplicationData) {
    kittest::App app;
    EXPECT_EQ(PageWinViewOf(NULL_WIN), nullptr);
    PageView* view = PageWinCreateView(nullptr);
    RCT rct{10, 10, 110, 210};
    // The view's address travels as the window's application data, and PageWinViewOf has to return
    // that same pointer.
    WINDOW win = xvt_win_create(WIN_DOC, &rct, "page", 0, app.task(), 0, 0, kittest::ignore_events,
                                reinterpret_cast<long>(view));
    ASSERT_NE(win, NULL_WIN);
    EXPECT_EQ(PageWinViewOf(win), view);
    // The window goes first, so its application data does not refer to a freed view while it still
    // exists.
    xvt_vobj_destroy(win);
    PageWinFreeView(view, false);
}

TEST_F(PageViews, FreeingTheCurrentWindowRecordForgetsIt) {
    Doc* doc = DocCreate("http://h/current.html", nullptr, nullptr, nullptr);
    PageView* current = PageWinCreateView(doc);
    PageView* other = PageWinCreateView(doc);
    CurrentWinRecord = current;
    // Freeing a view that is not the current one must leave the global alone; it is reset just
    // when the view it names goes.
    PageWinFreeView(other, false);
    EXPECT_EQ(CurrentWinRecord, current);
    PageWinFreeView(current, false);
    EXPECT_EQ(CurrentWinRecord, nullptr);
}

TEST_F(PageViews, ClearingEmptiesWhatLayoutBuiltAndKeepsTheControlIds) {
    kittest::App app;
    Doc* doc = DocCreate("http://h/clear.html", nullptr, nullptr, nullptr);
    PageView* view = PageWinCreateView(doc);
    FillView(view);
    // A value other than the initial 0, so that a reset by the clearing would show.
    view->nextControlId = 1004;
    // The address is not a real object, so clearing may overwrite these pointers but must not read
    // through them.
    VPara* para = reinterpret_cast<VPara*>(uintptr_t(0x1000));  // stands for paragraphs already freed
    view->lastFormPara = view->foundPara = view->breakingPara = para;
    // Both flags are set so that the checks can tell a cleared bit from one that was not there to
    // begin with.
    view->caret.flags = view->selection.start.flags = POS_GEOMETRY_VALID | POS_PARA_VALID;
    view->caret.vpara = para;
    view->caret.y = 40;
    view->caret.x = 60;
    PageWinClearView(view, false);
    EXPECT_EQ(view->fontStack, nullptr);
    EXPECT_EQ(view->fontDepth, 0);
    EXPECT_EQ(view->fontCapacity, 0);
    EXPECT_EQ(view->emphBits, nullptr);
    EXPECT_EQ(view->emphDepth, 0);
    EXPECT_EQ(view->emphCapacity, 0);
    EXPECT_EQ(view->hotspots, nullptr);
    EXPECT_EQ(view->hotspotCount, 0);
    EXPECT_EQ(view->hoverHotspot, nullptr);
    EXPECT_EQ(view->anchors, nullptr);
    EXPECT_EQ(view->anchorCount, 0);
    EXPECT_EQ(view->openLinkUrl, nullptr);
    EXPECT_EQ(view->openLinkHref, nullptr);
    EXPECT_EQ(view->editSnapshot.following, nullptr);
    EXPECT_EQ(view->editSnapshot.followingCount, 0);
    EXPECT_EQ(view->armedLink, nullptr);
    EXPECT_EQ(view->lastFormPara, nullptr);
    EXPECT_EQ(view->foundPara, nullptr);
    EXPECT_EQ(view->breakingPara, nullptr);
    // The caret keeps its point, which the next layout resolves.
    EXPECT_EQ(view->caret.flags & (POS_GEOMETRY_VALID | POS_PARA_VALID), 0);
    EXPECT_EQ(view->selection.start.flags & (POS_GEOMETRY_VALID | POS_PARA_VALID), 0);
    EXPECT_EQ(view->caret.y, 40);
    EXPECT_EQ(view->caret.x, 60);
    // Still usable, still counting its control ids, still the Doc's.
    EXPECT_EQ(view->nextControlId, 1004);
    EXPECT_EQ(view->doc, doc);
    EXPECT_NE(view->pendingRequest, nullptr);
    EXPECT_STREQ(view->savedUrlField, "http://h/typed");
    // The second call meets null arrays and zero counts, so it has nothing left to release.
    PageWinClearView(view, false);  // twice is harmless
    PageWinFreeView(view, false);
}

TEST_F(PageViews, NothingLeaksOnceTheDocIsClosedAndItsViewsFreed) {
    kittest::App app;
    // Taken before anything is created, as the baseline that the count has to return to at the
    // end.
    size_t objects = kittest::live_objects();
    Doc* doc = DocCreate("http://h/closed.html", nullptr, nullptr, nullptr);
    PageView* first = PageWinCreateView(doc);
    PageView* second = PageWinCreateView(doc);
    FillView(first);
    FillView(second);
    first->tools = PageWinCreateTools();
    first->tools->offscreen = xvt_pmap_create(app.task(), IMAGE_RGB, 20, 20, 0);
    first->tools->optionFlags = static_cast<uint8_t*>(myalloc(4));
    EXPECT_EQ(first->tools->toolFlags, TOOLS_SELECT_ALL);
    EXPECT_EQ(first->tools->busy, 0);
    // The Doc closes while both views are still on its list. Closing detaches them but does not
    // free them, so the calls below remain the test's duty.
    DocClose(doc);
    for (PageView* view : {first, second}) {
        EXPECT_EQ(view->doc, nullptr);
        EXPECT_EQ(view->nextView, nullptr);
    }
    // The tools are released by a call of their own, apart from the view that points to them.
    PageWinFreeTools(first->tools);
    PageWinFreeView(first, false);
    PageWinFreeView(second, false);
    EXPECT_EQ(kittest::live_objects(), objects);  // the pixmap went with the tools
}

TEST_F(PageViews, ASelectionChangeIsNotedForTheTick) {
    PageView* view = PageWinCreateView(nullptr);
    // A bit is set beforehand to show that the note is added to the state and does not replace it.
    view->state = VIEW_STATE_FOCUS;
    EditNoteSelChange(view);
    EXPECT_EQ(view->state, VIEW_STATE_FOCUS | VIEW_STATE_SEL_CHANGED);
    PageWinFreeView(view, false);
}

TEST_F(PageViews, AResizeLeavesThePositionsToBeWorkedOutAgain) {
    PageView* view = PageWinCreateView(nullptr);
    // Both bits are set at the start. A resize moves text on the window but leaves each position
    // in its paragraph, so the geometry bit goes and the paragraph bit stays. POS_COLLAPSED is
    // carried through untouched as well.
    constexpr uint16_t known = POS_GEOMETRY_VALID | POS_PARA_VALID;
    view->caret.flags = known;
    view->selection.start.flags = known | POS_COLLAPSED;
    view->selection.end.flags = known;
    view->anchor.flags = known;
    SelInvalidateGeometry(view);
    EXPECT_EQ(view->caret.flags, POS_PARA_VALID);
    EXPECT_EQ(view->selection.start.flags, POS_PARA_VALID | POS_COLLAPSED);
    EXPECT_EQ(view->selection.end.flags, POS_PARA_VALID);
    EXPECT_EQ(view->anchor.flags, known);  // the Shift anchor is not one of them
    PageWinFreeView(view, false);
}
