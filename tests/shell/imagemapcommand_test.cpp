/*
 * Drives the image map editor through a running program, reached once from a picture on a page and
 * once from a map in a Sitebox graph. Each test writes its files into a temporary folder before it
 * starts the program on them, then sends menu choices, keys and mouse events. Input is followed by
 * run_pending, so that its effects have been carried out before windows, files or the document are
 * read. The first test makes a map and reads it back through the editor, while the second starts
 * from a map already on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "res/menus.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/gifwriter.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

using shelltest::ProgramRun;

namespace {

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// Binary mode keeps the line ends as they were written, so a comparison also tells LF from CR LF.
// A file that can't be opened reads as an empty string, which fails the comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Works only when the picture is the first thing on the page: Ctrl+Home puts the caret before it,
// and Shift+Right extends the selection over that one item.
void SelectImageAtStart(kittest::App& app, WINDOW drawing) {
    kittest::focus(drawing);
    kittest::press_key(drawing, Qt::Key_Home, Qt::ControlModifier);
    kittest::press_key(drawing, Qt::Key_Right, Qt::ShiftModifier);
    app.run_pending();
    // The tick refreshes the menus for the new selection.
    app.advance(50);
    app.run_pending();
}

}  // namespace

// The user selects the picture, opens Element > Image Map, drags a rectangle
// on it, names its page, and saves the map with OK: the map file stands
// beside the page and the picture links to it; Get Attribute on the picture
// opens the editor on that map again.
TEST(ImageMapCommandRun, AUserDrawsARegionSavesTheMapAndOpensItAgain) {
    // Declared before run and so destroyed after it, which keeps the folder in place for as long
    // as the program lives.
    testsupport::TempFolder folder;
    folder.Write("logo.gif", testsupport::GifFlat(120, 80));
    const std::string page = folder.Write("page.html", "<HTML><BODY><P><IMG SRC=\"logo.gif\"> after</P></BODY></HTML>");
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    WINDOW drawing = view->viewWindow;
    SelectImageAtStart(app, drawing);

    ASSERT_TRUE(kittest::choose(CMD_PAGE_IMAGE_MAP));
    app.run_pending();
    WINDOW editor = kittest::find_by_res(MAP_WINDOW);
    // On failure the message shows the text of the last box the program put up, if there was one.
    ASSERT_TRUE(editor) << (app.boxes().boxes().empty() ? "" : app.boxes().boxes().back().text);
    EXPECT_EQ(kittest::text(editor), "Image Map");
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(editor, MAP_NAME)), "logo.qmx");
    // The page stays locked while the editor is open; the check after OK sees the lock released.
    EXPECT_TRUE(view->doc->flags & DOC_LOCKED);
    MapEdState* state = MapEdStateOf(editor);
    ASSERT_TRUE(state && state->canvas);
    WINDOW canvas = state->canvas;

    // PNT takes the vertical coordinate first. The drag from {10, 10} to {30, 50} therefore ends
    // at x 50, y 30, and the fields read left 10, top 10, right 50, bottom 30.
    kittest::mouse(canvas, E_MOUSE_DOWN, PNT{10, 10});
    // A move has no button of its own, so the left button is passed separately as the one held
    // down during the drag.
    kittest::mouse(canvas, E_MOUSE_MOVE, PNT{20, 30}, Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
    kittest::mouse(canvas, E_MOUSE_MOVE, PNT{30, 50}, Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
    kittest::mouse(canvas, E_MOUSE_UP, PNT{30, 50});
    app.run_pending();
    const long fields[] = {MAP_LEFT, MAP_TOP, MAP_RIGHT, MAP_BOTTOM};
    std::vector<std::string> shown;
    for (long id : fields) shown.push_back(kittest::text(xvt_win_get_ctl(editor, id)));
    EXPECT_EQ(shown, (std::vector<std::string>{"10", "10", "50", "30"}));

    WINDOW url = xvt_win_get_ctl(editor, MAP_URL);
    kittest::type_text(url, "a.htm");
    // Return is pressed before the list is read, and the region's row then carries the typed
    // address.
    kittest::press_key(url, Qt::Key_Return);
    app.run_pending();
    EXPECT_EQ(kittest::rows(xvt_win_get_ctl(editor, MAP_LIST)), std::vector<std::string>{"(10,10, 50,30) a.htm"});
    // The region's outline inverts the picture, its last row and column
    // included; the pixels beside it are the picture's own.
    const uint32_t inside = kittest::pixel(canvas, 30, 20);
    // pixel takes x before y, unlike PNT. The mask keeps the 24 colour bits of the complement, so
    // 0x112233 would become 0xEEDDCC.
    EXPECT_EQ(kittest::pixel(canvas, 10, 10), ~inside & 0xFFFFFF);
    EXPECT_EQ(kittest::pixel(canvas, 50, 30), ~inside & 0xFFFFFF);
    EXPECT_EQ(kittest::pixel(canvas, 51, 31), inside);

    ASSERT_TRUE(xvt_vobj_is_enabled(xvt_win_get_ctl(editor, MAP_OK)));
    kittest::click(xvt_win_get_ctl(editor, MAP_OK));
    app.run_pending();
    EXPECT_FALSE(kittest::find_by_res(MAP_WINDOW));
    // The first line names the image, and the region follows as its address and then its left,top
    // and right,bottom corners.
    EXPECT_EQ(ReadFile(folder.Path("logo.qmx")), ";Image=logo.gif\nrect a.htm 10,10 50,30\n");
    EXPECT_FALSE(view->doc->flags & DOC_LOCKED);
    // This looks at the document held by the view, not at the page's file. The expected text has
    // no quotes around logo.gif although the page was written with them.
    const std::string body = testsupport::PageBody(view->doc);
    EXPECT_NE(body.find("<A HREF=logo.qmx><IMG SRC=logo.gif ISMAP></A>"), std::string::npos) << body;

    // The picture is still first on the page now that a link surrounds it, so the same keys select
    // it.
    SelectImageAtStart(app, drawing);
    kittest::press_key(drawing, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    app.run_pending();
    // The earlier handle belonged to the window that OK closed, so the new editor has to be looked
    // up again.
    editor = kittest::find_by_res(MAP_WINDOW);
    ASSERT_TRUE(editor);
    EXPECT_EQ(kittest::rows(xvt_win_get_ctl(editor, MAP_LIST)), std::vector<std::string>{"(10,10, 50,30) a.htm"});
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(editor, MAP_NAME)), "logo.qmx");
    kittest::click(xvt_win_get_ctl(editor, MAP_CANCEL));
    app.run_pending();
    EXPECT_FALSE(kittest::find_by_res(MAP_WINDOW));
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
}

// A double click on a map page of a Sitebox's graph opens the editor on
// that map, with the image its first line names.
TEST(ImageMapCommandRun, ADoubleClickOnAMapInTheSiteboxGraphOpensItsEditor) {
    testsupport::TempFolder folder;
    // Lists nav.qmx as a page below index.htm and records the reference between them; the lookup
    // further down finds the node by this name.
    folder.Write("site/document.qdx",
                 "pelidoc 1.0\ngraph=0\nnametype=1\ntitle=Map box\nstyle=\ntemplate=\nPages:\n"
                 "\"index.htm\" Up=\"\" Style=\"\" Title=\"Home\" 1\n\"nav.qmx\" Up=\"index.htm\" Style=\"\" Title=\"\" 1\n"
                 "Ghosts:\nRefs:\n\"index.htm\"\n\t0 \"nav.qmx\"\n\"nav.qmx\"\n");
    folder.Write("site/index.htm", "<HTML><BODY><P><A HREF=\"nav.qmx\"><IMG SRC=\"nav.gif\" ISMAP></A></BODY></HTML>");
    folder.Write("site/nav.gif", testsupport::GifFlat(50, 40));
    folder.Write("site/nav.qmx", ";Image=nav.gif\nrect index.htm 1,2 30,20\n");
    const std::string base = folder / "site";
    ProgramRun run({"-load=sbox", base}, kPrefs);
    kittest::App& app = run.app();
    ASSERT_TRUE(run.TickUntil([] { return kittest::find_by_res(SITEBOX_WIN_RES) != NULL_WIN; }));
    WINDOW win = kittest::find_by_res(SITEBOX_WIN_RES);
    app.run_pending();
    SiteboxWin* record = SiteboxWinRecord(win);
    ASSERT_NE(record, nullptr);
    SiteboxPage* nav = SiteboxFindPage(record->sitebox, "nav.qmx");
    ASSERT_NE(nav, nullptr);
    // Five units inside the node's top left corner, vertical first: a node at top 40, left 100 is
    // hit at {45, 105}.
    PNT at{short(nav->node.top + 5), short(nav->node.left + 5)};
    kittest::mouse(record->graph, E_MOUSE_DOWN, at);
    kittest::mouse(record->graph, E_MOUSE_UP, at);
    // The double click event takes the place of the second press, so the sequence is down, up,
    // double, up.
    kittest::mouse(record->graph, E_MOUSE_DBL, at);
    kittest::mouse(record->graph, E_MOUSE_UP, at);
    app.run_pending();
    WINDOW editor = kittest::find_by_res(MAP_WINDOW);
    ASSERT_TRUE(editor) << (app.boxes().boxes().empty() ? "" : app.boxes().boxes().back().text);
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(editor, MAP_NAME)), "nav.qmx");
    // The row comes from the rect line written to nav.qmx above: 1,2 30,20 is shown as (1,2,
    // 30,20), followed by the address.
    EXPECT_EQ(kittest::rows(xvt_win_get_ctl(editor, MAP_LIST)), std::vector<std::string>{"(1,2, 30,20) index.htm"});
    kittest::click(xvt_win_get_ctl(editor, MAP_CANCEL));
    app.run_pending();
    EXPECT_FALSE(kittest::find_by_res(MAP_WINDOW));
}
