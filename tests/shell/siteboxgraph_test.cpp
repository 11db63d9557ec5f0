// The graph of a Sitebox window driven as a user drives it: a node dragged
// and saved with its place, the zoom, a double click that opens a page and
// Clean Up.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "document/services.h"
#include "kit/attr.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";
// Neither page line ends with a place, so the program lays the nodes out itself. That lets the
// first test recognise a saved place by the two numbers added to the end of a line.
const char kManifest[] =
    "pelidoc 1.0\ngraph=0\nnametype=1\ntitle=Graph box\nstyle=\ntemplate=\nPages:\n"
    "\"index.htm\" Up=\"\" Style=\"\" Title=\"Home\" 1\n\"about.htm\" Up=\"index.htm\" Style=\"\" Title=\"About\" 1\n"
    "Ghosts:\nRefs:\n\"index.htm\"\n\t0 \"about.htm\"\n\"about.htm\"\n";
const char kHome[] = "<HTML><HEAD><TITLE>Home</TITLE></HEAD><BODY><P><A HREF=\"about.htm\">About</A></BODY></HTML>";
const char kAbout[] = "<HTML><HEAD><TITLE>About</TITLE></HEAD><BODY><P>About us.</BODY></HTML>";

// A file that is missing or cannot be opened gives an empty string, so this can be called
// repeatedly while a save is still under way.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The manifest's line of the page.
std::string PageLine(const std::string& manifest, const std::string& name) {
    // Asking for Up= right after the quoted name leaves out the lines of the Refs part, which
    // repeat the name without it. No match gives an empty string.
    std::istringstream lines(manifest);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("\"" + name + "\" Up=", 0) == 0) return line;
    return "";
}

// Counts the pure black pixels inside a node. The rectangle is in unzoomed graph units and is
// divided by the zoom to get window pixels; the mask drops the top byte so that only the colour
// counts. No scroll offset is taken off, so the graph must be unscrolled.
int Dark(WINDOW graph, const SiteboxRect& r, int zoom) {
    int n = 0;
    for (int y = r.top / zoom; y < r.bottom / zoom; ++y)
        for (int x = r.left / zoom; x < r.right / zoom; ++x) n += (kittest::pixel(graph, x, y) & 0xFFFFFF) == 0;
    return n;
}

}  // namespace

// The steps share one run and build on each other: the place fixed by the drag is the one that
// Clean Up has to undo at the end.
TEST(SiteboxGraph, ANodeDraggedIsSavedWithItsPlaceZoomsOpensItsPageAndCleanUpPutsItBack) {
    testsupport::TempFolder folder;
    folder.Write("site/document.qdx", kManifest);
    folder.Write("site/index.htm", kHome);
    folder.Write("site/about.htm", kAbout);
    const std::string base = folder / "site";
    ProgramRun run({"-load=sbox", base}, kPrefs);
    kittest::App& app = run.app();
    ASSERT_TRUE(run.TickUntil([] { return kittest::find_by_res(SITEBOX_WIN_RES) != NULL_WIN; }));
    WINDOW win = kittest::find_by_res(SITEBOX_WIN_RES);
    app.run_pending();
    SiteboxWin* record = SiteboxWinRecord(win);
    ASSERT_NE(record, nullptr);
    Sitebox* box = record->sitebox;
    SiteboxPage* about = SiteboxFindPage(box, "about.htm");
    ASSERT_NE(about, nullptr);
    WINDOW graph = record->graph;
    // A copy and not a reference, because the drag changes the node and the last checks need the
    // place it started from.
    const SiteboxRect placed = about->node;
    EXPECT_EQ(placed.left, 96);
    EXPECT_GT(Dark(graph, about->node, 1), 0);

    // Dragged 6 pixels: fixed there, and Save keeps the place.
    PNT grab{short(placed.top + 8), short(placed.left + 8)}, to{short(grab.v + 4), short(grab.h + 2)};
    // The pointer goes 4 down and 2 across, 6 in all. The move has to report the left button as
    // held to count as a drag.
    kittest::mouse(graph, E_MOUSE_DOWN, grab);
    kittest::mouse(graph, E_MOUSE_MOVE, to, Qt::LeftButton, Qt::NoModifier, Qt::LeftButton);
    kittest::mouse(graph, E_MOUSE_UP, to);
    app.run_pending();
    EXPECT_TRUE(about->flags & SITEBOX_PAGE_FIXED);
    ASSERT_TRUE(kittest::choose(CMD_SAVE));
    const std::string manifest = base + "/document.qdx";
    // Left comes before top: a node laid out at left 96 must end up as 98 in the file. The leading
    // space keeps a longer number that merely ends in the same digits from matching.
    std::string ending = " " + std::to_string(placed.left + 2) + " " + std::to_string(placed.top + 4);
    // Polled, as the file may not be written when choose() returns. The size is compared first
    // because the subtraction after it would wrap round on a shorter line.
    ASSERT_TRUE(run.TickUntil([&] {
        std::string line = PageLine(Read(manifest), "about.htm");
        return line.size() > ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
    })) << Read(manifest);

    // Zoom Out: rectangles; Zoom In: the icons again.  (A click on no node
    // first: the selection would show inverted.)
    PNT empty{short(record->graphHeight - 3), short(record->graphWidth - 3)};
    kittest::mouse(graph, E_MOUSE_DOWN, empty);
    kittest::mouse(graph, E_MOUSE_UP, empty);
    app.run_pending();
    EXPECT_EQ(record->selected, nullptr);
    ASSERT_TRUE(kittest::choose(CMD_SITEBOX_ZOOM_OUT));
    app.run_pending();
    EXPECT_EQ(record->zoom, 2);
    // The outline of a 16 x 16 rectangle.
    EXPECT_GE(Dark(graph, about->node, 2), 4 * (SITEBOX_NODE_SIZE / 2) - 4);
    // A filled 16 x 16 square would have 256 dark pixels, while its outline has 4 * 16 - 4 = 60,
    // the corners counted once. Staying below 100 therefore shows that only the outline is drawn.
    EXPECT_LT(Dark(graph, about->node, 2), 100);
    ASSERT_TRUE(kittest::choose(CMD_SITEBOX_ZOOM_IN));
    app.run_pending();
    EXPECT_EQ(record->zoom, 1);
    EXPECT_GT(Dark(graph, about->node, 1), 60);

    // A double click opens the page in a page window.
    PNT at{short(about->node.top + 5), short(about->node.left + 5)};
    // The second press of a double click arrives as E_MOUSE_DBL in place of another E_MOUSE_DOWN,
    // after a full first click.
    kittest::mouse(graph, E_MOUSE_DOWN, at);
    kittest::mouse(graph, E_MOUSE_UP, at);
    kittest::mouse(graph, E_MOUSE_DBL, at);
    kittest::mouse(graph, E_MOUSE_UP, at);
    // A document may be open without a window, so it must also have views to count as shown.
    ASSERT_TRUE(run.TickUntil([&] {
        for (Doc* doc : shelltest::OpenDocs())
            if (doc->url && std::string(doc->url) == base + "/about.htm" && doc->views) return true;
        return false;
    }));

    // Ctrl+W in the graph: Clean Up puts the node back.
    kittest::focus(graph);
    // 23 is the control character for Ctrl+W, W being the 23rd letter; it is passed as the text
    // that comes with the key.
    kittest::press_key(graph, Qt::Key_W, Qt::ControlModifier, QString(QChar(23)));
    app.run_pending();
    // Looked up again through the folder, so that the checks do not rely on the earlier pointer
    // still being good after Clean Up.
    about = SiteboxFindPage(SiteboxFind(base.c_str()), "about.htm");
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(about->flags & SITEBOX_PAGE_FIXED);
    EXPECT_EQ(about->node.left, placed.left);
    EXPECT_EQ(about->node.top, placed.top);
}

TEST(SiteboxGraph, ANodeDraggedOutIsImportedIntoAnotherSiteboxOrOpensWhereNoWindowIs) {
    testsupport::TempFolder folder;
    folder.Write("site/document.qdx", kManifest);
    folder.Write("site/index.htm", kHome);
    folder.Write("site/about.htm", kAbout);
    folder.Write("other/document.qdx",
                 "pelidoc 1.0\ngraph=0\nnametype=1\ntitle=Other\nstyle=\ntemplate=\nPages:\n"
                 "\"start.htm\" Up=\"\" Style=\"\" Title=\"Start\" 1\nGhosts:\nRefs:\n\"start.htm\"\n");
    folder.Write("other/start.htm", kHome);
    const std::string base = folder / "site", otherBase = folder / "other";
    ProgramRun run({"-load=sbox", base}, kPrefs);
    kittest::App& app = run.app();
    ASSERT_TRUE(run.TickUntil([] { return kittest::find_by_res(SITEBOX_WIN_RES) != NULL_WIN; }));
    WINDOW win = kittest::find_by_res(SITEBOX_WIN_RES);
    Sitebox* other = SiteboxLoadSync(otherBase.c_str(), nullptr);
    ASSERT_NE(other, nullptr);
    WINDOW otherWin = SiteboxOpenWindow(other, NULL_WIN);
    ASSERT_NE(otherWin, NULL_WIN);
    // Side by side.
    RCT left{0, 0, 470, 318}, right{0, 322, 470, 640};
    // The windows must not overlap, or a drop meant for one graph could land on the other.
    xvt_vobj_move(win, &left);
    xvt_vobj_move(otherWin, &right);
    app.run_pending();
    SiteboxWin* record = SiteboxWinRecord(win);
    WINDOW graph = record->graph, otherGraph = other->window->graph;
    SiteboxPage* about = SiteboxFindPage(record->sitebox, "about.htm");
    ASSERT_NE(about, nullptr);
    WINDOW screen = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW));
    // The target is in the coordinates of the graph where the drag starts, because that graph
    // receives all three mouse events even when the pointer is outside it. The node's place is in
    // graph units, so the scroll origin is taken off to get the point to grab. The dragging flag
    // is checked before the button is released, while the drag is still going on.
    auto dragTo = [&](PNT target) {
        PNT grab{short(about->node.top + 8 - record->originY), short(about->node.left + 8 - record->originX)};
        kittest::mouse(graph, E_MOUSE_DOWN, grab);
        kittest::mouse(graph, E_MOUSE_MOVE, target, Qt::LeftButton, Qt::NoModifier, Qt::LeftButton);
        EXPECT_TRUE(record->pointerFlags & SITEBOX_POINTER_DRAGGING);
        kittest::mouse(graph, E_MOUSE_UP, target);
        app.run_pending();
    };
    // Onto the other Sitebox's graph: the page is imported there.
    PNT inOther{40, 40};
    // Two steps by way of the screen: from the other graph's coordinates to the screen's, then to
    // those of the graph that starts the drag.
    xvt_vobj_translate_points(otherGraph, screen, &inOther, 1);
    xvt_vobj_translate_points(screen, graph, &inOther, 1);
    dragTo(inOther);
    // The import may take several ticks, so the page is awaited before its flag and its file are
    // checked.
    ASSERT_TRUE(run.TickUntil([&] { return SiteboxFindPage(other, "about.htm") != nullptr; }));
    EXPECT_TRUE(SiteboxFindPage(other, "about.htm")->flags & SITEBOX_PAGE_MEMBER);
    EXPECT_EQ(Read(otherBase + "/about.htm"), kAbout);
    // Dropping a node elsewhere is not a move within its own graph, so it must not become fixed
    // there.
    EXPECT_FALSE(about->flags & SITEBOX_PAGE_FIXED);

    // Where no window is: the page opens in a page window.
    PNT nowhere{460, 5};
    // This point is already given in screen coordinates, so one translation is enough.
    xvt_vobj_translate_points(screen, graph, &nowhere, 1);
    dragTo(nowhere);
    ASSERT_TRUE(run.TickUntil([&] {
        for (Doc* doc : shelltest::OpenDocs())
            if (doc->url && std::string(doc->url) == base + "/about.htm" && doc->views) return true;
        return false;
    }));
}
