// Where the layout puts the nodes of a Sitebox graph, as a tree and as rings,
// with fixed nodes, loose pages, Clean Up and pages placed one at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "lib/memory.h"
#include "res/resources.h"
#include "sitebox/services.h"
#include "tests/support/sitegraph.h"
#include "tests/support/tempfolder.h"

using testsupport::GraphFix;
using testsupport::GraphLink;
using testsupport::GraphPage;
using testsupport::GraphUp;

namespace {

// Compares only a node's top left corner, so the tests that care about the size of a node check
// its right edge separately.
struct At {
    int32_t left, top;
    bool operator==(const At& o) const { return left == o.left && top == o.top; }
};
// Lets a failed EXPECT_EQ print the corners as (left,top); gtest would otherwise dump the bytes of
// the struct.
std::ostream& operator<<(std::ostream& os, const At& a) { return os << "(" << a.left << "," << a.top << ")"; }
At Where(const SiteboxPage* p) { return {p->node.left, p->node.top}; }

// A Sitebox with a window record but no kit window: titles have no width.
class GraphLayoutTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each one starts with a Sitebox that has no
    // pages and a window record that has not been laid out.
    void SetUp() override {
        box_ = SiteboxNew((folder_ / "site").c_str());
        win_ = SiteboxWinNew(box_);
    }
    // Runs before the members are destroyed, so the Sitebox and its window record go while app_
    // and folder_ still exist.
    void TearDown() override { SiteboxFreeAll(); }
    SiteboxPage* Page(const char* name, uint16_t flags = SITEBOX_PAGE_MEMBER) { return GraphPage(box_, name, flags); }
    void Layout(int16_t kind) { GraphLayout(win_, kind); }

    testsupport::TempFolder folder_;
    kittest::App app_;
    Sitebox* box_ = nullptr;
    SiteboxWin* win_ = nullptr;
};

}  // namespace

// With no nodes to place, the extent still has a minimum, and levelCapacity stays at -1, its value
// while no level arrays exist. The second pass reuses the same window record, so it also shows
// that the tree pass left nothing behind. The kind is recorded on the Sitebox even when there is
// nothing to lay out.
TEST_F(GraphLayoutTest, AnEmptySiteboxAllocatesNothingAndSpans128By52InEitherKind) {
    for (int16_t kind : {SITEBOX_GRAPH_TREE, SITEBOX_GRAPH_RADIAL}) {
        Layout(kind);
        EXPECT_EQ(win_->contentWidth, 128) << kind;
        EXPECT_EQ(win_->contentHeight, 52) << kind;
        EXPECT_EQ(win_->levelHeads, nullptr);
        EXPECT_EQ(win_->levelCapacity, -1);
        EXPECT_EQ(box_->graphKind, kind);
    }
}

TEST_F(GraphLayoutTest, TheHomePageAloneStandsAtTheTreesCornerOrShiftedOffItsRing) {
    SiteboxPage* home = Page("index.html");
    Layout(SITEBOX_GRAPH_TREE);
    // The extra parentheses around At{...} keep its comma from splitting the macro's arguments.
    EXPECT_EQ(Where(home), (At{32, 0}));
    EXPECT_EQ(home->node.right - home->node.left, 32);
    Layout(SITEBOX_GRAPH_RADIAL);
    EXPECT_EQ(win_->ringRadii[0], 64);
    // Centre (128, 128), the home page at (65, 128), shifted into the margin.
    EXPECT_EQ(Where(home), (At{64, 52}));
    // The first node of a ring starts at -3.14, not at exact pi. That is why the offsets are 64
    // cos(-3.14) = -63.99..., cut to -63, and 64 sin(-3.14) = -0.10..., cut to 0.
    EXPECT_DOUBLE_EQ(home->angle, -3.14);
}

// Columns are 64 apart and rows 52. Two leaves make a subtree 104 high, and the parent is centred
// in it: (104 - 52) / 2 = 26.
TEST_F(GraphLayoutTest, TwoUpChildrenStandInTheNextColumnWithTheirParentBetweenThem) {
    SiteboxPage* home = Page("index.html");
    SiteboxPage* a = Page("a.html");
    SiteboxPage* b = Page("b.html");
    GraphUp(a, home);
    GraphUp(b, home);
    Layout(SITEBOX_GRAPH_TREE);
    EXPECT_EQ(Where(a), (At{96, 0}));
    EXPECT_EQ(Where(b), (At{96, 52}));
    EXPECT_EQ(Where(home), (At{32, 26}));
    EXPECT_EQ(home->subtreeHeight, 104);
    EXPECT_EQ(a->level, 1);
}

// Calls the radius calculation directly on level arrays set up by hand, so the counts need no
// pages behind them.
TEST_F(GraphLayoutTest, RingRadiiFollowTheirCountsAndKeepTheirGapToTheRingInside) {
    // levelCapacity is the highest usable level, not a number of entries: 2 goes with arrays of
    // three.
    win_->levelCapacity = 2;
    win_->levelCounts = static_cast<int32_t*>(myalloc(3 * sizeof(int32_t)));
    win_->ringRadii = static_cast<int32_t*>(myalloc(3 * sizeof(int32_t)));
    win_->levelHeads = static_cast<SiteboxPage**>(myalloc(3 * sizeof(SiteboxPage*)));
    win_->levelCursors = static_cast<SiteboxPage**>(myalloc(3 * sizeof(SiteboxPage*)));
    win_->deepestLevel = 0;
    struct Case {
        int32_t count, radius;
    };
    // Up to six nodes fit on the smallest ring, radius 64; from seven on the radius grows with the
    // count.
    for (Case c : std::vector<Case>{{0, 64}, {1, 64}, {6, 64}, {7, 71}, {10, 101}, {20, 199}}) {
        win_->levelCounts[0] = c.count;
        EXPECT_EQ(GraphRingRadii(win_, 0), c.radius) << c.count;
    }
    win_->deepestLevel = 2;
    win_->levelCounts[0] = 26, win_->levelCounts[1] = 16, win_->levelCounts[2] = 8;
    // The deepest level is the innermost ring, and each ring outside it keeps at least 107 of
    // distance: 81 for the 8 nodes of level 2, then 81 + 107 = 188, then 188 + 107 = 295. One call
    // for level 0 fills in the deeper radii too.
    EXPECT_EQ(GraphRingRadii(win_, 0), 295);
    EXPECT_EQ(win_->ringRadii[1], 188);
    EXPECT_EQ(win_->ringRadii[2], 81);
    // A level beyond deepestLevel has no ring and gives 0.
    EXPECT_EQ(GraphRingRadii(win_, 3), 0);
}

// Pages linked straight from the home page share its level, so without the split all of them would
// crowd ring 0. The pages earliest in the list move furthest inwards: of 50, the first 8 after the
// home page go to level 2, the next 16 to level 1, and 25 stay with the home page on level 0. A
// ring of 18 is left whole.
TEST_F(GraphLayoutTest, ACrowdedOutermostRingIsSplitInwards) {
    struct Case {
        int pages;
        std::vector<int32_t> levels;  // by list order, the home page first
        int32_t deepest;
    };
    // Expands (count, level) runs into one level per page.
    auto levels = [](std::vector<std::pair<int, int32_t>> runs) {
        std::vector<int32_t> out;
        for (auto [n, level] : runs) out.insert(out.end(), size_t(n), level);
        return out;
    };
    const std::vector<Case> cases = {
        {50, levels({{1, 0}, {8, 2}, {16, 1}, {25, 0}}), 2},
        {30, levels({{1, 0}, {10, 1}, {19, 0}}), 1},
        {18, levels({{18, 0}}), 0},
    };
    for (const Case& c : cases) {
        // The window record lives on from case to case, so deepestLevel has to come down again
        // from 2 to 1 to 0 as the page counts shrink.
        SiteboxFreePages(box_);
        SiteboxPage* home = Page("index.html");
        for (int i = 1; i < c.pages; ++i) GraphLink(home, Page(("p" + std::to_string(i) + ".html").c_str()));
        Layout(SITEBOX_GRAPH_RADIAL);
        std::vector<int32_t> got;
        for (SiteboxPage* p = box_->firstPage; p; p = p->next) got.push_back(p->level);
        EXPECT_EQ(got, c.levels) << c.pages;
        EXPECT_EQ(win_->deepestLevel, c.deepest) << c.pages;
    }
}

TEST_F(GraphLayoutTest, ExternalPagesStandOnAnArcOutsideRingZero) {
    SiteboxPage* home = Page("index.html");
    std::vector<SiteboxPage*> far;
    for (const char* url : {"http://a.example/", "http://b.example/", "http://c.example/"}) {
        far.push_back(Page(url, SITEBOX_PAGE_EXTERNAL));
        GraphLink(home, far.back());
    }
    Layout(SITEBOX_GRAPH_RADIAL);
    // The home page sits at the centre plus (trunc(64 cos -3.14), 0).
    int32_t cx = home->node.left + 63, cy = home->node.top;
    // Ring 0 has its smallest radius, 64, and the arc keeps the same 107 gap that separates the
    // rings.
    int32_t radius = 64 + 107;
    // The arc's chain runs backwards: the last external comes first.
    double angle = 2.355;
    for (auto it = far.rbegin(); it != far.rend(); ++it) {
        SiteboxPage* p = *it;
        EXPECT_DOUBLE_EQ(p->angle, angle) << p->name;
        // Both offsets are cut towards zero, not rounded. For the first angle, 171 cos 2.355 =
        // -120.77 gives -120 and 171 sin 2.355 = 121.06 gives 121.
        EXPECT_EQ(Where(p), (At{cx + int32_t(std::trunc(radius * std::cos(angle))),
                                cy + int32_t(std::trunc(radius * std::sin(angle)))}))
            << p->name;
        // Three pages share a span of 3.14, so the angles are about 2.355, 1.308 and 0.262.
        angle -= 3.14 / 3;
    }
}

// The up link makes child.html level 1; the other pages have no up link and get their level from
// the kind of link that leads to them.
TEST_F(GraphLayoutTest, APageReachedOnlyByALinkTakesItsReferrersLevel) {
    SiteboxPage* home = Page("index.html");
    SiteboxPage* child = Page("child.html");
    SiteboxPage* linked = Page("linked.html");
    SiteboxPage* listed = Page("listed.html");
    SiteboxPage* picture = Page("pic.gif");
    GraphUp(child, home);
    GraphLink(child, linked);
    GraphLink(child, listed, SITEBOX_LINK_IN_LIST);
    GraphLink(child, picture, SITEBOX_LINK_SOURCE);
    Layout(SITEBOX_GRAPH_TREE);
    EXPECT_EQ(child->level, 1);
    EXPECT_EQ(linked->level, 1);
    // A list entry and a picture go one level deeper.
    EXPECT_EQ(listed->level, 2);
    EXPECT_EQ(picture->level, 2);
}

TEST_F(GraphLayoutTest, FixedNodesKeepTheirPlacesButAnUnreachedTreeOneJoinsItsColumn) {
    SiteboxPage* home = Page("index.html");
    SiteboxPage* child = Page("child.html");
    SiteboxPage* loose = Page("loose.html");
    SiteboxPage* linked = Page("linked.html");
    GraphUp(child, home);
    GraphLink(home, linked);
    GraphFix(child, 700, 900);
    GraphFix(loose, 333, 444);
    Layout(SITEBOX_GRAPH_RADIAL);
    EXPECT_EQ(Where(child), (At{700, 900}));
    EXPECT_EQ(Where(loose), (At{333, 444}));
    Layout(SITEBOX_GRAPH_TREE);
    // Reached by the tree walk: kept.  linked.html, placed at the home
    // page's level but not under it, is stacked in column 0.
    EXPECT_EQ(Where(child), (At{700, 900}));
    EXPECT_EQ(Where(loose), (At{333, 444}));
    GraphFix(linked, 5, 5);
    Layout(SITEBOX_GRAPH_TREE);
    // The fixed place (5, 5) is not kept here: the stacking in column 0 overrides it.
    EXPECT_EQ(Where(linked), (At{32, home->subtreeHeight}));
    // A fixed page keeps its level through the ring spreading.
    SiteboxFreePages(box_);
    // The old pages are freed, so home must be fetched anew, and child, loose and linked may not
    // be used from here on.
    home = Page("index.html");
    for (int i = 1; i < 50; ++i) GraphLink(home, Page(("p" + std::to_string(i) + ".html").c_str()));
    SiteboxPage* second = home->next;
    Layout(SITEBOX_GRAPH_RADIAL);
    ASSERT_EQ(second->level, 2);
    GraphFix(second, 10, 10);
    // Repeated, because a fixed page that lost or gained a level in each layout might still look
    // right after one.
    for (int i = 0; i < 3; ++i) Layout(SITEBOX_GRAPH_RADIAL);
    EXPECT_EQ(second->level, 2);
    EXPECT_EQ(Where(second), (At{10, 10}));
}

TEST_F(GraphLayoutTest, CleanUpPutsEveryNodeBackWhereTheLayoutWants) {
    SiteboxPage* home = Page("index.html");
    SiteboxPage* a = Page("a.html");
    GraphUp(a, home);
    Layout(SITEBOX_GRAPH_TREE);
    At computed = Where(a);
    GraphFix(a, 400, 400);
    // A plain relayout respects the fixed place; only Clean Up clears SITEBOX_PAGE_FIXED and lets
    // the computed place return.
    GraphRelayout(box_);
    EXPECT_EQ(Where(a), (At{400, 400}));
    GraphCleanUp(box_);
    EXPECT_FALSE(a->flags & SITEBOX_PAGE_FIXED);
    EXPECT_EQ(Where(a), computed);
    // With the kind given by the command, or kept with -1.
    GraphCleanUpCommand(win_, SITEBOX_GRAPH_RADIAL);
    EXPECT_EQ(box_->graphKind, SITEBOX_GRAPH_RADIAL);
    GraphCleanUpCommand(win_, -1);
    EXPECT_EQ(box_->graphKind, SITEBOX_GRAPH_RADIAL);
}

TEST_F(GraphLayoutTest, NewPagesArePlacedOneByOneAndTheExtentGrows) {
    SiteboxPage* home = Page("index.html");
    SiteboxPage* a = Page("a.html");
    GraphUp(a, home);
    Layout(SITEBOX_GRAPH_TREE);
    // Kept from before any placement, since placing pages enlarges the extent that the next checks
    // compare with.
    int32_t width = win_->contentWidth, height = win_->contentHeight;

    // An external page starts the external chain, an unlinked page the
    // unplaced chain; both are on them afterwards.
    SiteboxPage* far = GraphPage(box_, "http://far.example/", SITEBOX_PAGE_EXTERNAL | SITEBOX_PAGE_NEW);
    GraphPlaceNewPages(box_);
    EXPECT_EQ(win_->externalChain, far);
    EXPECT_FALSE(far->flags & SITEBOX_PAGE_NEW);
    At farAt = Where(far);
    // An external page goes just past the old extent, either at its right edge, half a row down,
    // or below it in the first column. EXPECT_TRUE cannot show the corner by itself, so it is
    // streamed.
    EXPECT_TRUE(farAt == (At{width, 26}) || farAt == (At{32, height})) << farAt;
    SiteboxPage* alone = GraphPage(box_, "alone.html", SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_NEW);
    GraphPlaceNewPage(box_, alone);
    EXPECT_EQ(win_->unplacedChain, alone);
    // Level -1 marks a page that has no place in the tree.
    EXPECT_EQ(alone->level, -1);

    // A tree child of a placed page: one level deeper, under the last
    // node of that level's chain.
    SiteboxPage* b = GraphPage(box_, "b.html", SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_NEW);
    GraphUp(b, home);
    GraphLink(home, b);
    GraphPlaceNewPage(box_, b);
    EXPECT_EQ(b->level, 1);
    EXPECT_EQ(Where(b), (At{a->node.left, a->node.top + 52}));
    EXPECT_TRUE(b->flags & SITEBOX_PAGE_PLACED);

    // Placed far below: the extent follows.
    SiteboxPage* c = GraphPage(box_, "c.html", SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_NEW);
    GraphUp(c, home);
    GraphLink(home, c);
    for (int i = 0; i < 30; ++i) {
        SiteboxPage* d = GraphPage(box_, ("d" + std::to_string(i) + ".html").c_str(),
                                   SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_NEW);
        GraphUp(d, home);
        GraphLink(home, d);
    }
    // Places c and the thirty d pages in one call; the last page in the list then sets the height,
    // its top plus one row of 52.
    GraphPlaceNewPages(box_);
    SiteboxPage* last = box_->lastPage;
    EXPECT_GT(win_->contentHeight, height);
    EXPECT_EQ(win_->contentHeight, last->node.top + 52);

    // A page freed drops the chains: the next placement lays out whole.
    SiteboxRemovePage(box_, alone, 1);
    EXPECT_TRUE(win_->layoutWhole);
    EXPECT_EQ(win_->unplacedChain, nullptr);
    SiteboxPage* e = GraphPage(box_, "e.html", SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_NEW);
    GraphPlaceNewPage(box_, e);
    // The whole layout clears the flag and rebuilds the chains, so the unlinked page is on the
    // unplaced chain again.
    EXPECT_FALSE(win_->layoutWhole);
    EXPECT_EQ(win_->unplacedChain, e);
}

TEST_F(GraphLayoutTest, RadialNewPagesWithReferrersLayTheGraphOutWhole) {
    SiteboxPage* home = Page("index.html");
    Layout(SITEBOX_GRAPH_RADIAL);
    SiteboxPage* a = GraphPage(box_, "a.html", SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_NEW);
    GraphLink(home, a);
    GraphPlaceNewPages(box_);
    EXPECT_EQ(a->level, 0);
    // The home page and the page it links to are both counted on ring 0, 1 + 1 = 2.
    EXPECT_EQ(win_->levelCounts[0], 2);
}
