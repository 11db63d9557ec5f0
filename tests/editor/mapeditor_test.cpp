/*
 * Drives the image map editor through its windows, from a page's image or from a map in a Sitebox
 * to the stored map file and the rewritten page. A test writes its images and maps into a
 * temporary folder, opens a page there, selects the image and opens the editor on it. Regions then
 * come from mouse drags, typed fields or direct changes to the editor's state, and are checked as
 * list rows, as state and as canvas pixels. OK stores the map, and for a page also puts the image
 * back as a link to that map. Rectangles and points give the vertical value first, whereas rows
 * and map files give the horizontal one first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/scroll.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "sitebox/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/gifwriter.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::PutSelection;
using testsupport::ViewPage;

namespace {

// Reads the bytes as they are, with no line-end translation. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Gives each test its own folder with an image in it, and the helpers that work the editor.
class MapEditor : public ::testing::Test {
protected:
    // Written 120 wide and 80 high before each test body runs; the limits expected of drags, such
    // as a last pixel at 119, 79, come from this size.
    MapEditor() { folder.Write("logo.gif", testsupport::GifFlat(120, 80)); }
    ~MapEditor() override {
        // A test that stops at a failed assertion leaves its editor open. The destructor body runs
        // before the members are destroyed, so the editor goes while the harness and the folder
        // still exist.
        for (const kittest::ObjectInfo& o : kittest::objects())
            if (o.res_id == MAP_WINDOW) xvt_vobj_destroy(o.handle);
        ClipClearRecentLinks();
    }
    ViewPage& Open(const std::string& html, const std::string& url = "") {
        // Without a URL the page counts as lying in the temporary folder, so relative names such
        // as logo.gif are found there. The page itself is not written to disk.
        const std::string where = url.empty() ? folder.Path("page.html") : url;
        ViewPage& page = harness.Open(html, where.c_str());
        page.doc()->flags |= DOC_EDITABLE;
        page.Layout();
        ViewRepaint(page.view());
        edittest::GiveEditMenu(page.frame());
        harness.app().run_pending();
        return page;
    }
    // Selects the page's first IMG, as Shift+Right over it does.
    static void SelectImage(ViewPage& page) {
        for (Elem* e : page.Elems())
            for (int32_t at = 0; at < e->length;) {
                // Steps over whole items, so a byte inside a marker is not mistaken for the start
                // of another one. The length has to be at least 1 or the loop would not move on.
                size_t n = ElemItemLen(e->text + at, size_t(e->length - at));
                if (ElemIsMarker(e->text + at) && ElemCode(e->text + at) == TAG_IMG) {
                    // The selection covers exactly the image's marker, from its first byte to just
                    // after its last.
                    PutSelection(page, e->index, at, e->index, at + int32_t(n));
                    return;
                }
                at += int32_t(n);
            }
        FAIL() << "no image";
    }
    WINDOW OpenOnImage(ViewPage& page) {
        // The editor takes its image from the selection, so that has to be put first. The result
        // is null when the editor does not open, and some tests expect just that.
        SelectImage(page);
        WINDOW editor = MapEdOpen(page.frame());
        harness.app().run_pending();
        return editor;
    }
    // Gives the editor's live state, not a copy of what a test set up. The tests read it while the
    // editor is open and not after it has closed.
    MapEdState* State(WINDOW editor) { return MapEdStateOf(editor); }
    WINDOW Ctl(WINDOW editor, long id) { return xvt_win_get_ctl(editor, id); }
    std::string Field(WINDOW editor, long id) { return kittest::text(Ctl(editor, id)); }
    bool Enabled(WINDOW editor, long id) { return xvt_vobj_is_enabled(Ctl(editor, id)); }
    std::vector<std::string> Rows(WINDOW editor) { return kittest::rows(Ctl(editor, MAP_LIST)); }
    // The user's edit of a field: its text replaced, then its change told.
    void Edit(WINDOW editor, long id, const std::string& text) {
        xvt_vobj_set_title(Ctl(editor, id), text.c_str());
        kittest::send(editor, kittest::control_event(id, CTL_EDIT, Ctl(editor, id)));
        harness.app().run_pending();
    }
    void Drag(WINDOW editor, PNT from, PNT to) {
        // The points are canvas coordinates and match image coordinates only while the canvas is
        // not scrolled.
        WINDOW canvas = State(editor)->canvas;
        kittest::mouse(canvas, E_MOUSE_DOWN, from);
        // A move changes no button, hence NoButton, but reports the left one as held, which is
        // what makes it a drag.
        kittest::mouse(canvas, E_MOUSE_MOVE, to, Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
        kittest::mouse(canvas, E_MOUSE_UP, to);
        harness.app().run_pending();
    }
    // A region of the rectangle and URL, added with Add.
    void AddRegion(WINDOW editor, const MapRect& r, const std::string& url) {
        MapEdState* state = State(editor);
        // Outlines are drawn by inverting pixels, so drawing the old rectangle a second time takes
        // it off. This has to come before current is replaced, or the old outline would stay on
        // the canvas with nothing left to remove it.
        if (state->flags & MAP_CURRENT_DRAWN) MapEdDrawRect(state, state->current);
        state->flags &= ~MAP_CURRENT_DRAWN;
        state->current = r;
        // Writing to current directly goes round the editor's own handling of input, so the
        // buttons have to be brought up to date by hand.
        MapEdCheckButtons(state);
        xvt_vobj_set_title(Ctl(editor, MAP_URL), url.c_str());
        MapEdAddRegion(editor);
        harness.app().run_pending();
    }
    std::vector<std::string> Errors() { return harness.app().boxes().texts(KIT_BOX_ERROR); }

    // The folder and the resources are declared before the harness and so outlive it.
    edittest::Resources resources;
    testsupport::TempFolder folder;
    testsupport::ViewHarness harness;
};

}  // namespace

TEST_F(MapEditor, TheMapIsNamedAfterTheImage) {
    struct Case {
        const char* src;
        const char* name;
    };
    // The map takes the last part of the image's path and has its last extension replaced: a.b.gif
    // gives a.b.qmx. A name without an extension gets one added.
    const Case cases[] = {{"pics/logo.gif", "logo.qmx"}, {"photo", "photo.qmx"}, {"a.b.gif", "a.b.qmx"}};
    for (const Case& c : cases) EXPECT_EQ(MapEdNameForImage(c.src), c.name) << c.src;
    folder.Write("pics/logo.gif", testsupport::GifFlat(20, 10));
    ViewPage& page = Open("<P><IMG SRC=\"pics/logo.gif\"> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    EXPECT_EQ(Field(editor, MAP_NAME), "logo.qmx");
    // The name is filled in, but with no region and no default there is nothing to store yet.
    EXPECT_FALSE(Enabled(editor, MAP_OK));
}

TEST_F(MapEditor, TheImageIsPutAgainWithTheAlignmentItHad) {
    struct Case {
        const char* align;
        const char* alignment;
    };
    // The comparison ignores case. Left and an empty value both come out as Bottom, so an
    // alignment outside the top and middle groups is not kept as written.
    const Case cases[] = {{"absmiddle", "Middle"}, {"ABSMIDDLE", "Middle"}, {"middle", "Middle"},
                          {"texttop", "Top"},      {"top", "Top"},          {"left", "Bottom"},
                          {"", "Bottom"}};
    for (const Case& c : cases) EXPECT_EQ(MapEdAlignment(c.align), c.alignment) << c.align;
    ViewPage& page = Open("<P><IMG SRC=\"logo.gif\" ALIGN=absmiddle ALT=Logo> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    // OK stays greyed without a region, so the click below needs this one.
    AddRegion(editor, MapRect{1, 2, 3, 4}, "a.htm");
    kittest::click(Ctl(editor, MAP_OK));
    harness.app().run_pending();
    EXPECT_FALSE(kittest::valid(editor));
    // The image comes back inside a link to its map and with ISMAP, its ALT kept and absmiddle
    // written as Middle.
    EXPECT_NE(Body(page.doc()).find("<A HREF=logo.qmx><IMG SRC=logo.gif ALIGN=Middle ALT=Logo ISMAP></A>"),
              std::string::npos)
        << Body(page.doc());
}

TEST_F(MapEditor, AnImageAloneInALinkToItsMapOpensWithTheMapsRegions) {
    // The file gives left,top and then right,bottom, and the row shows them in the same order.
    // With regions loaded, OK is enabled from the start.
    folder.Write("logo.qmx", "rect a.htm 1,2 3,4\ndefault d.htm\n");
    ViewPage& page = Open("<P><A HREF=\"logo.qmx\"><IMG SRC=\"logo.gif\"></A> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    EXPECT_EQ(Rows(editor), (std::vector<std::string>{"(1,2, 3,4) a.htm", "default d.htm"}));
    EXPECT_EQ(Field(editor, MAP_NAME), "logo.qmx");
    EXPECT_TRUE(Enabled(editor, MAP_OK));
}

TEST_F(MapEditor, AnImageInALinkToAPageAsksWhetherToRemoveTheLink) {
    ViewPage& page = Open("<P><A HREF=\"b.htm\"><IMG SRC=\"logo.gif\"></A> x");
    const std::string before = Body(page.doc());
    // The question appears while the editor is opening, so the answer is set up first.
    testsupport::AnswerNextQuestion(harness.app(), "Cancel");
    EXPECT_FALSE(OpenOnImage(page));
    EXPECT_EQ(Body(page.doc()), before);
    // A cancelled opening may not leave the page locked, since a locked page would refuse the
    // second opening below.
    EXPECT_FALSE(page.doc()->flags & DOC_LOCKED);

    testsupport::AnswerNextQuestion(harness.app(), "Remove");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    // The link goes as soon as the editor opens, not when OK is pressed. The page it led to is not
    // a map, so no regions come from it.
    EXPECT_EQ(Body(page.doc()).find("<A"), std::string::npos) << Body(page.doc());
    EXPECT_TRUE(Rows(editor).empty());
}

TEST_F(MapEditor, OkWaitsForABareMapNameAndARegionOrADefault) {
    ViewPage& page = Open("<P><IMG SRC=\"logo.gif\"> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(Enabled(editor, MAP_OK));
    AddRegion(editor, MapRect{1, 2, 3, 4}, "a.htm");
    EXPECT_TRUE(Enabled(editor, MAP_OK));
    // A slash makes the name a path. The map is stored under a bare name, so OK greys although a
    // region is there, and comes back once the name is bare again.
    Edit(editor, MAP_NAME, "d/x.qmx");
    EXPECT_FALSE(Enabled(editor, MAP_OK));
    Edit(editor, MAP_NAME, "x.qmx");
    EXPECT_TRUE(Enabled(editor, MAP_OK));
    // Removing the only region leaves nothing to store.
    kittest::pick_row(Ctl(editor, MAP_LIST), 0);
    harness.app().run_pending();
    // Remove works on the picked row, so the pick and its pending work come first.
    kittest::click(Ctl(editor, MAP_REMOVE));
    harness.app().run_pending();
    EXPECT_TRUE(Rows(editor).empty());
    EXPECT_FALSE(Enabled(editor, MAP_OK));
}

TEST_F(MapEditor, ThePageIsLockedWhileItsEditorIsOpen) {
    ViewPage& page = Open("<P><IMG SRC=\"logo.gif\"> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(page.doc()->flags & DOC_LOCKED);
    EXPECT_EQ(page.view()->tools->imageMapEditor, editor);
    // While the page is locked a second open gives null, and the one editor stays where it was.
    EXPECT_FALSE(MapEdOpen(page.frame()));
    EXPECT_EQ(kittest::find_by_res(MAP_WINDOW), editor);
    kittest::click(Ctl(editor, MAP_CANCEL));
    harness.app().run_pending();
    EXPECT_FALSE(kittest::valid(editor));
    EXPECT_FALSE(page.doc()->flags & DOC_LOCKED);
    EXPECT_EQ(page.view()->tools->imageMapEditor, NULL_WIN);
    // Cancel stores nothing: the result is empty because no map was written.
    EXPECT_FALSE(ReadFile(folder.Path("logo.qmx")).size());
}

TEST_F(MapEditor, AStoreRefusedBySaysSoAndKeepsTheEditorOpen) {
    // With its DAV methods off, the server still serves files from this location but refuses to
    // store one there. The image can therefore be loaded while the map's upload fails.
    testsupport::NginxServer nginx("location /locked/ { dav_methods off; }\n");
    nginx.Put("locked/logo.gif", testsupport::GifFlat(40, 30));
    ViewPage& page = Open("<P><IMG SRC=\"logo.gif\"> x", nginx.Url("/locked/page.html"));
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor) << ::testing::PrintToString(Errors());
    AddRegion(editor, MapRect{1, 2, 3, 4}, "a.htm");
    kittest::click(Ctl(editor, MAP_OK));
    harness.app().run_pending();
    EXPECT_EQ(Errors(), std::vector<std::string>{"Save Failed! You can only edit maps where you can save pages"});
    EXPECT_TRUE(kittest::valid(editor));
    // The page may not be changed when the store fails, or it would link to a map that does not
    // exist.
    EXPECT_EQ(Body(page.doc()).find("ISMAP"), std::string::npos);
}

TEST_F(MapEditor, ADragMakesTheCurrentRectangleAndAClickAPoint) {
    struct Case {
        PNT from, to;
        MapRect rect;
        std::vector<std::string> fields;  // Left, Top, Right, Bottom
    };
    // The second drag runs from bottom right to top left and has to give the same ordered
    // rectangle as the first. In the last one, 200 down and 300 across are limited to 79 and 119,
    // the image's last row and column. The fields swap the order: a rectangle of 10, 10, 30, 50
    // shows as 10, 10, 50, 30.
    const Case cases[] = {
        {{10, 10}, {30, 50}, {10, 10, 30, 50}, {"10", "10", "50", "30"}},
        {{30, 50}, {10, 10}, {10, 10, 30, 50}, {"10", "10", "50", "30"}},
        {{7, 9}, {7, 9}, {7, 9, 7, 9}, {"9", "7", "9", "7"}},
        // The image is 120 by 80: a point beyond it is its last pixel.
        {{5, 5}, {200, 300}, {5, 5, 79, 119}, {"5", "5", "119", "79"}},
    };
    ViewPage& page = Open("<P><IMG SRC=\"logo.gif\"> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    for (const Case& c : cases) {
        Drag(editor, c.from, c.to);
        EXPECT_EQ(State(editor)->current, c.rect);
        std::vector<std::string> shown;
        for (long id : {MAP_LEFT, MAP_TOP, MAP_RIGHT, MAP_BOTTOM}) shown.push_back(Field(editor, id));
        EXPECT_EQ(shown, c.fields);
    }
    // The point shows: an outline of its one pixel.
    AddRegion(editor, MapRect{40, 60, 40, 60}, "p.htm");
    EXPECT_EQ(Rows(editor), std::vector<std::string>{"(60,40, 60,40) p.htm"});
    // The pixel call takes x before y, so column 60 in row 40 is the region's point and 61 is just
    // outside it. The two had the same colour before, so the outlined one is now the inverse of
    // its neighbour; the mask drops the top byte that the inversion also sets.
    const uint32_t beside = kittest::pixel(State(editor)->canvas, 61, 40);
    EXPECT_EQ(kittest::pixel(State(editor)->canvas, 60, 40), ~beside & 0xFFFFFF);
}

TEST_F(MapEditor, ADragBelowTheCanvasScrollsAndLeavesNoTrace) {
    folder.Write("tall.gif", testsupport::GifFlat(100, 600));
    ViewPage& page = Open("<P><IMG SRC=\"tall.gif\"> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    MapEdState* state = State(editor);
    WINDOW canvas = state->canvas;
    // Narrower than the canvas: drawn at its left edge, grey beside it.
    long low = -1, high = -1;
    xvt_sbar_get_range(canvas, HSCROLL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 101);
    EXPECT_EQ(state->scrollX, 0);
    EXPECT_EQ(kittest::pixel(canvas, state->canvasWidth - 2, 5), 0x808080u);

    // Puts an outline on the canvas before the drag, so that scrolling has something to move and
    // could leave pieces behind.
    AddRegion(editor, MapRect{20, 20, 60, 60}, "r.htm");
    const short below = short(state->canvasHeight + 20);
    kittest::mouse(canvas, E_MOUSE_DOWN, PNT{10, 10});
    std::vector<int32_t> offsets;
    // The pointer stays at one place below the canvas, and each move there scrolls 8 further: 8,
    // 16, 24.
    for (int i = 0; i < 3; ++i) {
        kittest::mouse(canvas, E_MOUSE_MOVE, PNT{below, 30}, Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
        harness.app().run_pending();
        offsets.push_back(state->scrollY);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{8, 16, 24}));
    kittest::mouse(canvas, E_MOUSE_UP, PNT{below, 30});
    harness.app().run_pending();
    // The start of the drag is kept in image coordinates, so it is still 10 although the canvas
    // has scrolled by 32.
    EXPECT_EQ(state->current.top, 10);
    // The release below the canvas scrolled once more.
    EXPECT_EQ(state->scrollY, 32);
    // A pointer below the canvas counts as being on its last visible row. With a canvas 200 high
    // that would be row 32 + 199 = 231 of the image.
    EXPECT_EQ(state->current.bottom, 32 + state->canvasHeight - 1);
    // What the canvas shows is what a fresh paint of it shows.
    const QImage shown = kittest::grab(canvas);
    // The earlier picture was built up by scrolling and inverting. Painting the whole canvas again
    // and comparing shows up any outline drawn an odd number of times too many.
    xvt_dwin_invalidate_rect(canvas, nullptr);
    xvt_dwin_update(canvas);
    EXPECT_EQ(kittest::grab(canvas), shown);
}

TEST_F(MapEditor, TheCanvasScrollsByItsLineSteps) {
    // Larger than the canvas both ways, so that each scroll bar has room to move.
    folder.Write("big.gif", testsupport::GifFlat(600, 600));
    ViewPage& page = Open("<P><IMG SRC=\"big.gif\"> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    MapEdState* state = State(editor);
    kittest::send(state->canvas, kittest::scroll_event(VSCROLL, SC_LINE_DOWN));
    kittest::send(state->canvas, kittest::scroll_event(HSCROLL, SC_LINE_DOWN));
    EXPECT_EQ(state->scrollY, 13);
    EXPECT_EQ(state->scrollX, 7);
    // A thumb position past the end is limited to the image's height less the canvas's, where the
    // last row is at the bottom edge. The bar has to show the limited value too, not 5000.
    kittest::send(state->canvas, kittest::scroll_event(VSCROLL, SC_THUMB, 5000));
    EXPECT_EQ(state->scrollY, 600 - state->canvasHeight);
    EXPECT_EQ(xvt_sbar_get_pos(state->canvas, VSCROLL), 600 - state->canvasHeight);
}

TEST_F(MapEditor, OutlinesAreExclusiveOrOnceEach) {
    ViewPage& page = Open("<P><IMG SRC=\"logo.gif\"> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    MapEdState* state = State(editor);
    WINDOW canvas = state->canvas;
    const QImage clean = kittest::grab(canvas);
    MapEdDrawRect(state, MapRect{5, 5, 20, 20});
    EXPECT_NE(kittest::grab(canvas), clean);
    // The same rectangle drawn twice restores the pixels, which is how outlines are taken off
    // without painting the image again.
    MapEdDrawRect(state, MapRect{5, 5, 20, 20});
    EXPECT_EQ(kittest::grab(canvas), clean);

    // A current rectangle equal to a region shows the region's one outline.
    const uint32_t inside = kittest::pixel(canvas, 15, 15);
    Drag(editor, PNT{10, 10}, PNT{30, 50});
    kittest::type_text(Ctl(editor, MAP_URL), "a.htm");
    // Return in the URL field adds the current rectangle as a region, without a click on Add.
    kittest::press_key(Ctl(editor, MAP_URL), Qt::Key_Return);
    harness.app().run_pending();
    ASSERT_EQ(Rows(editor), std::vector<std::string>{"(10,10, 50,30) a.htm"});
    kittest::pick_row(Ctl(editor, MAP_LIST), 0);
    harness.app().run_pending();
    // Were the current rectangle drawn over the equal region, the two inversions would cancel and
    // neither would show. The flag has to be off so that one outline remains.
    EXPECT_FALSE(state->flags & MAP_CURRENT_DRAWN);
    EXPECT_EQ(kittest::pixel(canvas, 10, 10), ~inside & 0xFFFFFF);
    EXPECT_EQ(kittest::pixel(canvas, 50, 30), ~inside & 0xFFFFFF);
}

TEST_F(MapEditor, RegionsAreListedInOrderBeforeTheDefault) {
    ViewPage& page = Open("<P><IMG SRC=\"logo.gif\"> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    AddRegion(editor, MapRect{5, 10, 20, 40}, "a.htm");
    EXPECT_EQ(Rows(editor), std::vector<std::string>{"(10,5, 40,20) a.htm"});
    kittest::click(Ctl(editor, MAP_KIND_DEFAULT));
    harness.app().run_pending();
    xvt_vobj_set_title(Ctl(editor, MAP_URL), "index.htm");
    // Setting the title from code stands in for typing, so the editor is told of the edit by this
    // call.
    MapEdURLEdited(editor);
    kittest::click(Ctl(editor, MAP_ADD));
    harness.app().run_pending();
    kittest::click(Ctl(editor, MAP_KIND_RECT));
    harness.app().run_pending();
    // Added after the default, yet it has to be listed before it.
    AddRegion(editor, MapRect{1, 1, 2, 2}, "b.htm");
    EXPECT_EQ(Rows(editor), (std::vector<std::string>{"(10,5, 40,20) a.htm", "(1,1, 2,2) b.htm", "default index.htm"}));
    // Up and Down move regions, never past the default line.
    const long beeps = kittest::beeps();
    kittest::pick_row(Ctl(editor, MAP_LIST), 1);
    harness.app().run_pending();
    EXPECT_FALSE(Enabled(editor, MAP_DOWN));
    // Down is greyed here, so the handler is called directly. It checks the position itself and
    // beeps instead of swapping the region with the default line.
    MapEdRegionDown(editor);
    kittest::pick_row(Ctl(editor, MAP_LIST), 2);
    harness.app().run_pending();
    EXPECT_EQ(Field(editor, MAP_URL), "index.htm");
    // The default line is picked, and it cannot move either; this is the second of the two beeps.
    MapEdRegionUp(editor);
    EXPECT_EQ(kittest::beeps(), beeps + 2);
    kittest::pick_row(Ctl(editor, MAP_LIST), 1);
    harness.app().run_pending();
    kittest::click(Ctl(editor, MAP_UP));
    harness.app().run_pending();
    EXPECT_EQ(Rows(editor), (std::vector<std::string>{"(1,1, 2,2) b.htm", "(10,5, 40,20) a.htm", "default index.htm"}));
    // The state's URLs follow the move and leave the default out, as it is not a region.
    EXPECT_EQ(State(editor)->urls, (std::vector<std::string>{"b.htm", "a.htm"}));
    kittest::click(Ctl(editor, MAP_OK));
    harness.app().run_pending();
    // The file names the image first, then gives the regions in list order and the default last.
    EXPECT_EQ(ReadFile(folder.Path("logo.qmx")),
              ";Image=logo.gif\nrect b.htm 1,1 2,2\nrect a.htm 10,5 40,20\ndefault index.htm\n");
}

TEST_F(MapEditor, CoordinatesTypedAreCheckedAndLimited) {
    ViewPage& page = Open("<P><IMG SRC=\"logo.gif\"> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    // Right goes in before Left and Bottom before Top, because an edge typed past its opposite one
    // is refused, as the later case shows.
    Edit(editor, MAP_RIGHT, "20");
    Edit(editor, MAP_LEFT, "10");
    Edit(editor, MAP_BOTTOM, "60");
    Edit(editor, MAP_TOP, "50");
    EXPECT_TRUE(Errors().empty());
    Edit(editor, MAP_BOTTOM, "30");
    EXPECT_EQ(Errors(), std::vector<std::string>{"Numeric value of out range."});
    // A bottom of 30 would lie above the top of 50, so it is raised to 50. The rectangle left is
    // one row high: top 50, left 10, bottom 50, right 20.
    EXPECT_EQ(Field(editor, MAP_BOTTOM), "50");
    EXPECT_EQ(State(editor)->current, (MapRect{50, 10, 50, 20}));
    Edit(editor, MAP_LEFT, "12x");
    EXPECT_EQ(Errors().back(), "Bad numeric value.");
    // Text that is not a number leaves the rectangle alone, even though it starts with the digits
    // 12.
    EXPECT_EQ(State(editor)->current, (MapRect{50, 10, 50, 20}));
}

TEST_F(MapEditor, AURLEntersBareBesideThePageAndWholeElsewhere) {
    ViewPage& page = Open("<P><IMG SRC=\"logo.gif\"> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    struct Case {
        std::string typed, entered;
    };
    // A file in the page's own folder enters as its bare name, even when typed with the whole
    // path. One in a folder below enters whole, as does an address elsewhere. A blank becomes %20,
    // and a fragment stays on.
    const Case cases[] = {
        {"x.htm", "x.htm"},
        {folder.Path("x.htm"), "x.htm"},
        {"sub/y.htm", folder.Path("sub/y.htm")},
        {"http://elsewhere.example/z.htm", "http://elsewhere.example/z.htm"},
        {"a b.htm", "a%20b.htm"},
        {"x.htm#part", "x.htm#part"},
    };
    for (const Case& c : cases) {
        std::string entered;
        EXPECT_TRUE(MapEdCheckURL(State(editor), c.typed, &entered)) << c.typed;
        EXPECT_EQ(entered, c.entered) << c.typed;
    }
    // The same treatment applies on the way through Add, so the list shows the entered form and
    // not the typed one.
    AddRegion(editor, MapRect{1, 1, 2, 2}, "a b.htm");
    EXPECT_EQ(Rows(editor), std::vector<std::string>{"(1,1, 2,2) a%20b.htm"});
}

TEST_F(MapEditor, ASiteboxMapOpensOnTheImageItNamesAndIsStoredBack) {
    folder.Write("site/pics/logo.gif", testsupport::GifFlat(60, 40));
    // The second region reaches far beyond the image of 60 by 40, so that its far corner has to
    // come back as 59,39.
    folder.Write("site/m.qmx", ";Image=pics/logo.gif\nrect a.htm 1,1 2,2\nrect b.htm 50,30 900,900\n");
    folder.Write("site/bare.qmx", "rect a.htm 1,1 2,2\n");
    Sitebox* box = SiteboxNew(folder.Path("site").c_str());
    ASSERT_TRUE(box);
    // A map that names no image cannot be edited.
    EXPECT_TRUE(MapEdOpenForSitebox(box, "bare.qmx"));
    EXPECT_FALSE(kittest::find_by_res(MAP_WINDOW));
    EXPECT_EQ(Errors(), std::vector<std::string>{"Cannot insert image."});

    ASSERT_TRUE(MapEdOpenForSitebox(box, "m.qmx"));
    harness.app().run_pending();
    WINDOW editor = kittest::find_by_res(MAP_WINDOW);
    ASSERT_TRUE(editor);
    EXPECT_EQ(Field(editor, MAP_NAME), "m.qmx");
    // The image known, the regions lie in it.
    EXPECT_EQ(Rows(editor), (std::vector<std::string>{"(1,1, 2,2) a.htm", "(50,30, 59,39) b.htm"}));
    std::string entered;
    // For a Sitebox map, bare names are reckoned from the folder the map is in, as they are from
    // the page's folder otherwise.
    EXPECT_TRUE(MapEdCheckURL(State(editor), folder.Path("site/c.htm"), &entered));
    EXPECT_EQ(entered, "c.htm");
    kittest::click(Ctl(editor, MAP_OK));
    harness.app().run_pending();
    EXPECT_FALSE(kittest::valid(editor));
    // An image outside the Sitebox's own folder is named whole.
    EXPECT_EQ(ReadFile(folder.Path("site/m.qmx")),
              ";Image=" + folder.Path("site/pics/logo.gif") + "\nrect a.htm 1,1 2,2\nrect b.htm 50,30 59,39\n");
    // Comes after OK has closed the editor that was opened for this box.
    SiteboxFreeAll();
}

TEST_F(MapEditor, ResizingGrowsTheCanvasAndKeepsItsLeastSize) {
    ViewPage& page = Open("<P><IMG SRC=\"logo.gif\"> x");
    WINDOW editor = OpenOnImage(page);
    ASSERT_TRUE(editor);
    MapEdState* state = State(editor);
    const int32_t width = state->canvasWidth, height = state->canvasHeight;
    RCT ok{}, client{};
    xvt_vobj_get_client_rect(editor, &client);
    xvt_vobj_get_outer_rect(Ctl(editor, MAP_OK), &ok);
    // The client area in the task window's client coordinates: where it is
    // now, 100 wider and 60 higher.
    PNT corner{0, 0};
    // Moves the client area's own origin into the parent's coordinates, which is what the move
    // below expects.
    xvt_vobj_translate_points(editor, xvt_vobj_get_parent(editor), &corner, 1);
    RCT bigger{corner.v, corner.h, short(corner.v + client.bottom + 60), short(corner.h + client.right + 100)};
    xvt_vobj_move(editor, &bigger);
    harness.app().run_pending();
    // The canvas takes up all the added room, 100 across and 60 down.
    EXPECT_EQ(state->canvasWidth, width + 100);
    EXPECT_EQ(state->canvasHeight, height + 60);
    RCT moved{};
    xvt_vobj_get_outer_rect(Ctl(editor, MAP_OK), &moved);
    // The button keeps its distance from the right edge, so it moves by the same 100, while its
    // top stays put.
    EXPECT_EQ(moved.left, ok.left + 100);
    EXPECT_EQ(moved.top, ok.top);

    // Only 150 wide and 100 high, which is asking for less than the editor allows; the move is
    // limited and not refused.
    RCT tiny{corner.v, corner.h, short(corner.v + 100), short(corner.h + 150)};
    xvt_vobj_move(editor, &tiny);
    harness.app().run_pending();
    xvt_vobj_get_client_rect(editor, &client);
    EXPECT_GE(client.right - client.left, MAP_CANVAS_MIN_WIDTH);
    EXPECT_GE(client.bottom - client.top, MAP_CANVAS_MIN_HEIGHT);
}

TEST_F(MapEditor, AMapFromTheNetworkMayNotNameALocalImage) {
    // The image does exist, so the refusal below cannot come from a missing file.
    const std::string local = folder.Path("logo.gif");
    // The server answers with a map whose image line points at a file on the local disk. A map
    // that came over the network may not reach it, so no editor opens and the usual image error is
    // shown.
    testsupport::ScriptedServer server("HTTP/1.0 200 OK\r\nContent-Type: application/x-pelimap\r\n\r\n;Image=file://" +
                                       local + "\nrect a.htm 1,1 2,2\n");
    Sitebox* box = SiteboxNew(server.Url("/site").c_str());
    ASSERT_TRUE(box);
    EXPECT_TRUE(MapEdOpenForSitebox(box, "m.qmx"));
    harness.app().run_pending();
    EXPECT_FALSE(kittest::find_by_res(MAP_WINDOW));
    EXPECT_EQ(Errors(), std::vector<std::string>{"Cannot insert image."});
    SiteboxFreeAll();
}
