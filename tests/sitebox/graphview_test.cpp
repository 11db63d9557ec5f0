// The graph of a Sitebox window as it shows: edges clipped to icons and
// titles, nodes and zoomed rectangles, the redraw bits, node icons, and what
// the pointer, the scroll bars and the zoom do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/image.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/menus.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/gifwriter.h"
#include "tests/support/sitegraph.h"
#include "tests/support/tempfolder.h"

using testsupport::GraphLink;
using testsupport::GraphPage;
using testsupport::GraphStyle;
using testsupport::GraphUp;

namespace {

// The arguments run left, top, but the rectangle's own order is top, left, bottom, right. Node(64,
// 52) gives {52, 64, 84, 96}: 32 on a side, with its centre 16 in from the left and the top.
SiteboxRect Node(int32_t left, int32_t top) { return {top, left, top + 32, left + 32}; }

class GraphView : public ::testing::Test {
protected:
    // The index page is written first, so the folder exists on disk when the Sitebox is made on
    // it.
    void SetUp() override {
        ResRegisterAll();
        folder_.Write("site/index.html", "<P>home");
        box_ = SiteboxNew((folder_ / "site").c_str());
        box_->nameType = SITEBOX_NAMES_LONG;
    }
    void TearDown() override {
        // MonoDisplay is global. The edge test sets it to 1, so it goes back to 0 here to keep
        // later tests in colour.
        MonoDisplay = 0;
        SiteboxFreeAll();
        DocReset();
    }
    // The window on the pages made so far, laid out in the kind.
    void Open(int16_t kind = SITEBOX_GRAPH_TREE) {
        // The kind is set before the window opens, because opening lays the pages out. Make the
        // pages first too, and change node positions by hand only afterwards.
        box_->graphKind = kind;
        win_ = SiteboxOpenWindow(box_, NULL_WIN);
        app_.run_pending();
        // A failed ASSERT leaves this helper but not the test that called it, so the test would go
        // on with a null window.
        ASSERT_NE(win_, NULL_WIN);
        // Window points are content points from here on.
        GraphScrollV(record(), 0);
        // With both origins at 0, a node's rectangle can serve as mouse and pixel coordinates
        // without a shift. Tests that scroll later have to subtract the origin themselves.
        GraphScrollH(record(), 0);
        app_.run_pending();
    }
    SiteboxWin* record() { return box_->window; }
    WINDOW graph() { return record()->graph; }
    // Every drawing call of a full repaint.
    std::vector<kittest::DrawCall> Repaint() {
        // Paints still waiting are run before recording starts. Otherwise they would be counted
        // with the full repaint, and the tests that expect an exact number of calls would fail.
        app_.run_pending();
        app_.record_draws(graph());
        app_.clear_draws();
        // A null rectangle invalidates the whole client area. The drawing itself happens in the
        // run_pending that follows.
        xvt_dwin_invalidate_rect(graph(), nullptr);
        app_.run_pending();
        std::vector<kittest::DrawCall> calls = app_.draws();
        app_.clear_draws();
        return calls;
    }
    // The calls are copied out, so the result stays valid when the argument is the temporary
    // returned by Repaint().
    static std::vector<kittest::DrawCall> Calls(const std::vector<kittest::DrawCall>& all, const std::string& name) {
        std::vector<kittest::DrawCall> out;
        for (const auto& c : all)
            if (c.call == name) out.push_back(c);
        return out;
    }

    testsupport::TempFolder folder_;
    kittest::App app_;
    Sitebox* box_ = nullptr;
    WINDOW win_ = NULL_WIN;
};

}  // namespace

TEST(GraphClip, EdgesLeaveTheIconTowardsTheOtherCentreAndPassUnderTheTitle) {
    SiteboxPage page{};
    page.node = Node(100, 100);          // centre (116, 116)
    page.titleRect = {132, 110, 145, 122};  // under the node
    struct Case {
        const char* what;
        GraphPoint b;
        GraphPoint icon, titled;
    };
    // Steep down-right: b lies 284 right and 324 down, so the bottom edge, 16 down, is met at 116
    // + 284 * 16 / 324 = 130. The title spans 110 to 122, so that point stays. Wide down-left: 116
    // left and 34 down meets the left edge at y = 116 + 34 * 16 / 116, cut to 120. In the steep
    // down-left row x = 115 falls within the title, so the end moves to the title's bottom, 145,
    // at its middle, 116.
    const std::vector<Case> cases = {
        {"same row, right", {300, 116}, {132, 116}, {132, 116}},
        {"same row, left", {0, 116}, {100, 116}, {100, 116}},
        {"straight up", {116, 0}, {116, 100}, {116, 100}},
        {"straight down", {116, 400}, {116, 132}, {116, 145}},
        {"steep down-left, 15 under the icon", {100, 400}, {115, 147}, {116, 145}},
        {"wide down-left", {0, 150}, {100, 120}, {100, 120}},
        {"steep up-right", {130, 0}, {117, 100}, {117, 100}},
        {"steep down-right, beside the title", {400, 440}, {130, 132}, {130, 132}},
    };
    GraphPoint a{116, 116};
    for (const Case& c : cases) {
        GraphPoint icon = GraphClipToIcon(a, c.b, page.node);
        EXPECT_EQ(icon.x, c.icon.x) << c.what;
        EXPECT_EQ(icon.y, c.icon.y) << c.what;
        // The title clip starts from the icon clip's result, so the two have to run in this order.
        GraphPoint titled = GraphClipToTitle(a, c.b, icon, &page);
        EXPECT_EQ(titled.x, c.titled.x) << c.what;
        EXPECT_EQ(titled.y, c.titled.y) << c.what;
    }
    // Wide coordinates do not overflow.
    SiteboxRect huge = Node(1000000, 1000000);
    // The left edge is 16 away on a run of 2,000,016, so x must come out at exactly 1000000.
    // Products of such distances can pass the range of 32 bits.
    GraphPoint far = GraphClipToIcon({1000016, 1000016}, {-1000000, 999999}, huge);
    EXPECT_EQ(far.x, 1000000);
}

TEST_F(GraphView, ZoomedNodesAreSmallRectanglesWithoutIconOrTitleAndTheDivisorIsHeldInRange) {
    GraphPage(box_, "index.html");
    Open();
    SiteboxPage* home = box_->firstPage;
    // The node is stored unzoomed and divided by 4 when drawn: top 52 becomes 13, left 64 becomes
    // 16, bottom 84 becomes 21 and right 96 becomes 24. The recorded arguments have that order.
    home->node = Node(64, 52);
    record()->originX = record()->originY = 0;
    record()->zoom = 4;
    auto calls = Repaint();
    auto rects = Calls(calls, "draw_rect");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].args, (std::vector<long>{13, 16, 21, 24}));
    EXPECT_TRUE(Calls(calls, "draw_image").empty());
    EXPECT_TRUE(Calls(calls, "draw_text").empty());
    struct Case {
        int32_t stored, held;
    };
    // Painting writes the held divisor back to the record: below 1 it becomes 1, above 16 it
    // becomes 16. At 1 the nodes are drawn as icon images, at 16 as rectangles.
    for (Case c : {Case{0, 1}, Case{20, 16}, Case{-3, 1}}) {
        record()->zoom = c.stored;
        calls = Repaint();
        EXPECT_EQ(record()->zoom, c.held);
        EXPECT_FALSE(Calls(calls, c.held == 1 ? "draw_image" : "draw_rect").empty()) << c.stored;
    }
}

TEST_F(GraphView, EdgesTakeTheirKindsPenAndArrowHeads) {
    SiteboxPage* home = GraphPage(box_, "index.html");
    struct Case {
        const char* name;
        uint16_t kinds;
        COLOR color;
        bool arrowStart;
    };
    // Each row gives the link's kind bits, the pen colour expected and whether there is a head at
    // the starting page too. The head at the target is expected for all four.
    const std::vector<Case> cases = {
        {"plain.html", 0, 0x000000, false},
        {"back.html", SITEBOX_LINK_BACK, 0x00FFFF, true},
        {"pic.gif", SITEBOX_LINK_SOURCE, 0x0000FF, false},
        {"form.html", SITEBOX_LINK_ACTION, 0x00FF00, false},
    };
    for (const Case& c : cases) GraphLink(home, GraphPage(box_, c.name), c.kinds);
    SiteboxPage* child = GraphPage(box_, "child.html");
    GraphUp(child, home);
    // The link from home to the child runs along the Up edge. It adds no seventh line, but in a
    // full repaint the Up edge then has a head at the child's end as well.
    child->flags |= SITEBOX_PAGE_UP_LINKS_HERE;
    GraphLink(home, child);  // doubles the Up edge: not drawn apart
    SiteboxPage* style = GraphPage(box_, "look.stl", SITEBOX_PAGE_MEMBER, "application/x-pelistyle");
    GraphStyle(home, style);
    GraphLink(home, home);  // to itself: no line
    Open(SITEBOX_GRAPH_RADIAL);
    auto lines = Calls(Repaint(), "draw_aline");
    // One line each: four links, the Up edge, the Style edge.
    ASSERT_EQ(lines.size(), 6u);
    // The line of an edge: from where it leaves one node to where it meets the other.
    auto lineTo = [&](SiteboxPage* from, SiteboxPage* to) -> const kittest::DrawCall* {
        auto centre = [](SiteboxPage* p) { return GraphPoint{(p->node.left + p->node.right) / 2, (p->node.top + p->node.bottom) / 2}; };
        GraphPoint a = centre(from), b = centre(to);
        // The expected ends are worked out with the same two clips, each from its own node towards
        // the other's centre. The direction counts: an edge asked for from the wrong page has its
        // ends swapped and is not found.
        GraphPoint start = GraphClipToTitle(a, b, GraphClipToIcon(a, b, from->node), from);
        GraphPoint end = GraphClipToTitle(b, a, GraphClipToIcon(b, a, to->node), to);
        // The arguments are start row, start column, end row, end column, then the heads at start
        // and end. The pointer returned leads into lines, which has to outlive it.
        for (const auto& l : lines)
            if (l.args[0] == start.y && l.args[1] == start.x && l.args[2] == end.y && l.args[3] == end.x) return &l;
        return nullptr;
    };
    for (const Case& c : cases) {
        const kittest::DrawCall* l = lineTo(home, SiteboxFindPage(box_, c.name));
        ASSERT_NE(l, nullptr) << c.name;
        EXPECT_EQ(KitColorRgb(l->tools.pen.color), c.color) << c.name;
        EXPECT_EQ(l->args[4] != 0, c.arrowStart) << c.name;
        EXPECT_EQ(l->args[5], 1) << c.name;
    }
    const kittest::DrawCall* up = lineTo(child, home);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(KitColorRgb(up->tools.pen.color), 0xFF0000u);
    EXPECT_EQ(up->args[4], 1);
    const kittest::DrawCall* dotted = lineTo(home, style);
    ASSERT_NE(dotted, nullptr);
    EXPECT_EQ(dotted->tools.pen.style, P_DOT);
    EXPECT_EQ(KitColorRgb(dotted->tools.pen.color), 0xC0C0C0u);

    // Redrawn from its bit, the Up edge has its head at the Up page only.
    app_.clear_draws();
    child->flags |= SITEBOX_PAGE_UP_REDRAW | SITEBOX_PAGE_REDRAW;
    // This draws at once, without an invalidation or a run of the event queue, so the calls can be
    // read straight away. The two bits ask for one edge and one icon, and both are cleared
    // afterwards.
    GraphRedrawDirty(box_);
    auto redrawn = Calls(app_.draws(), "draw_aline");
    ASSERT_EQ(redrawn.size(), 1u);
    EXPECT_EQ(redrawn[0].args[4], 0);
    EXPECT_EQ(redrawn[0].args[5], 1);
    EXPECT_EQ(Calls(app_.draws(), "draw_image").size(), 1u);
    EXPECT_FALSE(child->flags & (SITEBOX_PAGE_UP_REDRAW | SITEBOX_PAGE_REDRAW));

    // Two pages with one centre: no line.
    SiteboxPage* plain = SiteboxFindPage(box_, "plain.html");
    // With both centres equal there is no direction to clip along, so home's edge to this page
    // drops out and five of the six lines remain.
    plain->node = home->node;
    plain->titleRect = home->titleRect;
    auto again = Calls(Repaint(), "draw_aline");
    EXPECT_EQ(again.size(), 5u);

    // On a monochrome display every edge keeps the window's pen.
    MonoDisplay = 1;
    for (const auto& l : Calls(Repaint(), "draw_aline")) EXPECT_EQ(KitColorRgb(l.tools.pen.color), 0x000000u);
}

TEST_F(GraphView, NodeIconsFollowTypeKindAndDocumentState) {
    // Kind 0 is a member, 1 a ghost and 2 an external page. The state matters for member HTML
    // pages: 1 is modified, 4 is the home page, and 5 is both together.
    struct Case {
        const char* type;
        int kind, state, row;
    };
    // Type names are matched without regard to case. A type with no image of its own falls back by
    // kind: 26 for a member, 24 for a ghost, 25 for an external page.
    const std::vector<Case> cases = {
        {"image/gif", 1, 0, 4},
        {"text/plain", 2, 0, 25},
        {"text/plain", 0, 0, 26},
        {"text/html", 1, 0, 1},
        {"text/html", 2, 0, 2},
        {"TEXT/HTML", 0, 0, 0},
        {"application/x-pelidir", 0, 0, 18},
        // The manifests' rows have no image: the ghost and external rows.
        {"application/x-pelidoc", 1, 0, 24},
        {"application/x-pelidoc", 2, 0, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphIconForType(c.type, c.kind, c.state), GraphIconOfRow(c.row)) << c.type << " " << c.kind;
    IMAGE home = GraphIconForType("text/html", 0, 4), homeModified = GraphIconForType("text/html", 0, 5);
    EXPECT_NE(home, homeModified);
    EXPECT_NE(home, GraphIconOfRow(0));
    EXPECT_EQ(GraphDocStateIcon(0), GraphIconOfRow(0));
    EXPECT_EQ(GraphDocStateIcon(1), GraphIconForType("text/html", 0, 1));
    EXPECT_EQ(GraphDocStateIcon(2), GraphIconForType("text/html", 0, 2));
    EXPECT_NE(GraphDocStateIcon(1), GraphDocStateIcon(2));
    // A type name of 1000 characters must end in the same fallback rows as an unknown short one.
    std::string longType(1000, 'x');
    EXPECT_EQ(GraphIconForType(longType.c_str(), 0, 0), GraphIconOfRow(26));
    EXPECT_EQ(GraphIconForType(longType.c_str(), 2, 0), GraphIconOfRow(25));

    // A user row "text" over every member text page, without state
    // variants; a ghost HTML page keeps row 1; a missing file is passed over.
    folder_.Write("mine.gif", testsupport::GifFlat(32, 32));
    auto* rows = static_cast<PrefPair*>(myalloc(3 * sizeof(PrefPair)));
    rows[0] = {StrDup("text"), StrDup((folder_ / "missing.gif").c_str())};
    rows[1] = {StrDup("text"), StrDup((folder_ / "mine.gif").c_str())};
    GraphSetUserIcons(rows);
    // State 5 is asked for on purpose. The user's row has no variants, so a modified home page
    // gets the same image as plain text in state 0.
    IMAGE mine = GraphIconForType("text/html", 0, 5);
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, homeModified);
    EXPECT_EQ(GraphIconForType("text/plain", 0, 0), mine);
    EXPECT_EQ(GraphIconForType("text/html", 1, 0), GraphIconOfRow(1));
    // The table is kept by its pointer, not copied, so it must stay valid for as long as it is
    // set.
    EXPECT_EQ(GraphGetUserIcons(), rows);
    // The user icons belong to no Sitebox or window. Taking them away brings the built-in images
    // back and keeps them out of later tests.
    GraphSetUserIcons(nullptr);
    EXPECT_EQ(GraphIconForType("text/html", 0, 5), homeModified);
}

TEST_F(GraphView, ASmallGraphShowsIconsTitlesEdgesAndTheSelection) {
    SiteboxPage* home = GraphPage(box_, "index.html");
    SiteboxPage* a = GraphPage(box_, "a.html");
    SiteboxPage* b = GraphPage(box_, "b.html");
    GraphUp(a, home);
    GraphUp(b, home);
    SiteboxPage* picture = GraphPage(box_, "gone.gif", 0, "image/gif");
    GraphLink(a, picture, SITEBOX_LINK_SOURCE);
    SiteboxPage* far = GraphPage(box_, "http://far.example/x.html", SITEBOX_PAGE_EXTERNAL);
    GraphLink(b, far);
    SiteboxPage* style = GraphPage(box_, "look.stl", SITEBOX_PAGE_MEMBER, "application/x-pelistyle");
    GraphStyle(home, style);
    Open(SITEBOX_GRAPH_TREE);
    Repaint();
    QImage shot = kittest::grab(graph());
    // The picture is saved for a person to look at. No check reads it.
    shot.save("graph_small_tree.png");
    // The rectangle is cut to the picture before counting, so a node partly outside is not read
    // out of bounds. The mask drops the alpha byte from the comparison.
    auto count = [&](const SiteboxRect& r, uint32_t rgb) {
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(shot.height(), r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(shot.width(), r.right); ++x)
                n += (shot.pixel(x, y) & 0xFFFFFF) == rgb;
        return n;
    };
    uint32_t back = KitColorRgb(SysBackColor);
    for (SiteboxPage* p : {home, a, b, picture, far, style}) {
        // The icon at the node's top left, the title under it.
        EXPECT_NE(kittest::pixel(graph(), p->node.left, p->node.top) & 0xFFFFFF, back) << p->name;
        // A node has 32 * 32 = 1024 pixels, so fewer of background colour means that something was
        // drawn in it.
        EXPECT_LT(count(p->node, back), 32 * 32) << p->name;
    }
    // Title colours tell the pages apart: black for a member, grey for a ghost, green for an
    // external page.
    EXPECT_GT(count(home->titleRect, 0x000000), 0);
    EXPECT_GT(count(picture->titleRect, 0x808080), 0);
    EXPECT_GT(count(far->titleRect, 0x0DA948), 0);
    SiteboxRect whole{0, 0, shot.height(), shot.width()};
    EXPECT_GT(count(whole, 0xFF0000), 20);  // the Up edges
    EXPECT_GT(count(whole, 0x0000FF), 10);  // to the picture
    EXPECT_GT(count(whole, 0xC0C0C0), 5);   // the dotted Style edge
    // The selection inverts the node, a second drawing restores it.
    QImage before = kittest::grab(graph());
    GraphSelectPage(record(), a);
    uint32_t inverted = kittest::pixel(graph(), a->node.left + 16, a->node.top + 16);
    // Each colour bit is flipped, so white 0xFFFFFF turns into 0x000000. Flipping twice gives the
    // old colour, which is why the whole picture must match again once the selection is gone.
    EXPECT_EQ(inverted & 0xFFFFFF, ~before.pixel(a->node.left + 16, a->node.top + 16) & 0xFFFFFF);
    GraphSelectPage(record(), nullptr);
    EXPECT_EQ(kittest::grab(graph()), before);
}

TEST_F(GraphView, DraggingANodeFixesItOnlyPastFivePixels) {
    GraphPage(box_, "index.html");
    SiteboxPage* a = GraphPage(box_, "a.html");
    GraphUp(a, box_->firstPage);
    Open(SITEBOX_GRAPH_TREE);
    // Making and laying out the pages may have set the bit. It is cleared so that a later DIRTY
    // can come only from a drag.
    box_->flags &= uint16_t(~SITEBOX_DIRTY);
    SiteboxRect start = a->node;
    // A point holds the row first and the column second, the reverse of dx and dy below.
    PNT grab{short(start.top + 10), short(start.left + 10)};
    // The lambda takes grab by reference, so a new grab point would be used by later calls.
    auto drag = [&](int dx, int dy) {
        kittest::mouse(graph(), E_MOUSE_DOWN, grab);
        PNT to{short(grab.v + dy), short(grab.h + dx)};
        kittest::mouse(graph(), E_MOUSE_MOVE, to, Qt::LeftButton, Qt::NoModifier, Qt::LeftButton);
        kittest::mouse(graph(), E_MOUSE_UP, to);
        app_.run_pending();
    };
    // Three pixels count as a click: the page is selected, but it is neither moved nor fixed, and
    // the Sitebox stays unchanged.
    drag(3, 0);
    EXPECT_FALSE(a->flags & SITEBOX_PAGE_FIXED);
    EXPECT_EQ(a->node.left, start.left);
    EXPECT_FALSE(box_->flags & SITEBOX_DIRTY);
    EXPECT_EQ(record()->selected, a);
    drag(6, 0);
    EXPECT_TRUE(a->flags & SITEBOX_PAGE_FIXED);
    EXPECT_EQ(a->node.left, start.left + 6);
    EXPECT_TRUE(box_->flags & SITEBOX_DIRTY);
    // Out of the graph and back in: it moves again, to where it is let go.
    grab = {short(a->node.top + 10), short(a->node.left + 10)};
    kittest::mouse(graph(), E_MOUSE_DOWN, grab);
    // Row -40 is above the graph. Leaving it must not end the drag, since the button is still
    // held.
    kittest::mouse(graph(), E_MOUSE_MOVE, {-40, grab.h}, Qt::LeftButton, Qt::NoModifier, Qt::LeftButton);
    EXPECT_TRUE(record()->pointerFlags & SITEBOX_POINTER_DRAGGING);
    PNT back{short(grab.v + 20), short(grab.h + 20)};
    kittest::mouse(graph(), E_MOUSE_MOVE, back, Qt::LeftButton, Qt::NoModifier, Qt::LeftButton);
    kittest::mouse(graph(), E_MOUSE_UP, back);
    app_.run_pending();
    // The node was already 6 to the right, and the second drag adds 20 each way: 6 + 20 = 26
    // across, 0 + 20 down.
    EXPECT_EQ(a->node.left, start.left + 26);
    EXPECT_EQ(a->node.top, start.top + 20);
    EXPECT_FALSE(record()->pointerFlags & (SITEBOX_POINTER_DRAGGING | SITEBOX_POINTER_HELD));
}

TEST_F(GraphView, HoverScrollZoomAndShowPage) {
    SiteboxPage* home = GraphPage(box_, "index.html");
    home->title = StrDup("The home");
    // Sixty pages under home make the content taller than the graph, without which there would be
    // nothing to scroll.
    for (int i = 0; i < 60; ++i) GraphUp(GraphPage(box_, ("p" + std::to_string(i) + ".html").c_str()), home);
    Open(SITEBOX_GRAPH_TREE);
    SiteboxWin* w = record();
    // The 15 rows under a node belong to it.
    kittest::mouse(graph(), E_MOUSE_MOVE, {short(home->node.bottom + 14 - w->originY), short(home->node.left + 3)});
    // Row 14 under the node still hits home and row 16 no longer does. The status line shows the
    // page's title, not its file name.
    EXPECT_EQ(w->pointerPage, home);
    EXPECT_STREQ(w->statusText, "The home");
    kittest::mouse(graph(), E_MOUSE_MOVE, {short(home->node.bottom + 16 - w->originY), short(home->node.left + 3)});
    EXPECT_NE(w->pointerPage, home);

    // Arrows step 13, troughs a graph height.
    GraphScrollV(w, 0);
    kittest::send(graph(), kittest::scroll_event(VSCROLL, SC_LINE_DOWN));
    EXPECT_EQ(w->originY, 13);
    kittest::send(graph(), kittest::scroll_event(VSCROLL, SC_PAGE_DOWN));
    EXPECT_EQ(w->originY, 13 + w->graphHeight);
    // One step back from 13 plus a graph height leaves exactly the graph height.
    kittest::send(graph(), kittest::scroll_event(VSCROLL, SC_LINE_UP));
    EXPECT_EQ(w->originY, w->graphHeight);
    // The thumb is sent to 10000, the remainder of the division. The origin is held at the
    // content's height less the graph's, and the bar's own thumb must follow the held value.
    kittest::send(graph(), kittest::scroll_event(VSCROLL, SC_THUMB, 1000000 % 30000));
    EXPECT_LE(w->originY, w->contentHeight - w->graphHeight);
    EXPECT_EQ(kittest::scroll_thumb(graph(), VSCROLL), w->originY);

    // Zoom limits beep; Zoom Out scales the origin down.
    long beeps = kittest::beeps();
    // The window opens at divisor 1, which is already the closest, so this only beeps.
    GraphZoomIn(w);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    GraphScrollV(w, 400);
    GraphZoomOut(w);
    EXPECT_EQ(w->zoom, 2);
    // The content at row 400 is at 400 / 2 = 200 once the divisor is 2, so the same part stays at
    // the top.
    EXPECT_EQ(w->originY, 200);
    // The divisor grows by one each time. From 2 to 16 takes 14 of the 20 calls, and the other 6
    // beep.
    for (int i = 0; i < 20; ++i) GraphZoomOut(w);
    EXPECT_EQ(w->zoom, 16);
    EXPECT_EQ(kittest::beeps(), beeps + 1 + 6);
    EXPECT_FALSE(kittest::menu_item(win_, CMD_SITEBOX_ZOOM_OUT).enabled);
    EXPECT_TRUE(kittest::menu_item(win_, CMD_SITEBOX_ZOOM_IN).enabled);

    // At divisor 4 the page shown is scrolled into view and selected.
    w->zoom = 4;
    // The divisor was written straight into the record, so the bars still have the range for 16.
    // They are set anew before scrolling relies on them.
    GraphSetScrollBars(w);
    GraphScrollV(w, 0);
    SiteboxPage* last = box_->lastPage;
    GraphShowPage(w, last);
    EXPECT_EQ(w->selected, last);
    // Node and title rectangles stay unzoomed while the origin counts zoomed pixels, hence the
    // division by 4. Together the two checks put the icon's top and the title's bottom inside the
    // graph.
    EXPECT_LE(w->originY, last->node.top / 4);
    EXPECT_GE(w->originY + w->graphHeight, last->titleRect.bottom / 4);
    EXPECT_EQ(kittest::menu_item(win_, CMD_COPY_URL).text, "Copy URL of Page");
}

TEST_F(GraphView, DoubleClicksMakeAGhostAMemberOpenAPageOrCopyItsAddress) {
    GraphPage(box_, "index.html");
    // The file is on disk, but its page is made without the member flag, so it begins as a ghost.
    folder_.Write("site/found.html", "<P>found");
    SiteboxPage* ghost = GraphPage(box_, "found.html", 0);
    GraphLink(box_->firstPage, ghost);
    Open(SITEBOX_GRAPH_TREE);
    box_->flags &= uint16_t(~SITEBOX_DIRTY);
    auto doubleClick = [&](SiteboxPage* p, Qt::KeyboardModifiers mods) {
        PNT at{short(p->node.top + 5 - record()->originY), short(p->node.left + 5 - record()->originX)};
        // A double click arrives as a full press and release, then the double press and its
        // release. The first click does its ordinary work before the second is seen.
        kittest::mouse(graph(), E_MOUSE_DOWN, at, Qt::LeftButton, mods);
        kittest::mouse(graph(), E_MOUSE_UP, at, Qt::LeftButton, mods);
        kittest::mouse(graph(), E_MOUSE_DBL, at, Qt::LeftButton, mods);
        kittest::mouse(graph(), E_MOUSE_UP, at, Qt::LeftButton, mods);
        app_.run_pending();
    };
    doubleClick(ghost, Qt::NoModifier);
    EXPECT_TRUE(ghost->flags & SITEBOX_PAGE_MEMBER);
    EXPECT_TRUE(box_->flags & SITEBOX_DIRTY);
    // Emptied first, so that the address found below can only come from the Control double click.
    kittest::clipboard_clear();
    doubleClick(ghost, Qt::ControlModifier);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), folder_ / "site/found.html");
}

TEST_F(GraphView, AnEdgeRunningFarOutsideIsDrawnOnlyWhereItCanShow) {
    SiteboxPage* home = GraphPage(box_, "index.html");
    SiteboxPage* far = GraphPage(box_, "far.html");
    GraphLink(home, far, SITEBOX_LINK_BACK);
    Open(SITEBOX_GRAPH_TREE);
    // The places are set after the layout, which would otherwise choose them. The far node lies
    // beyond 32767, the most a short can hold.
    home->node = Node(100, 100);
    far->node = Node(90000, 60000);
    far->titleRect = {60032, 90000, 60045, 90030};
    auto lines = Calls(Repaint(), "draw_aline");
    ASSERT_EQ(lines.size(), 1u);
    RCT client{};
    xvt_vobj_get_client_rect(graph(), &client);
    const auto& l = lines[0].args;
    // The end is cut off near the window, at most 16 pixels past its right and bottom edges,
    // instead of being passed on at its full distance.
    EXPECT_LE(l[2], client.bottom + 16);
    EXPECT_LE(l[3], client.right + 16);
    // Along the line to the far node: 60000 down for 90000 across.
    EXPECT_NEAR(double(l[2] - l[0]) / double(l[3] - l[1]), (60016.0 - 116) / (90016.0 - 132), 0.02);
    EXPECT_EQ(l[4], 1);  // the head at the start shows
    EXPECT_EQ(l[5], 0);  // the far end's is beyond the window
}
