/*
 * Checks what painting a laid-out page sends to the kit and leaves in the window. Most tests take
 * one path: open HTML in a harness, lay it out, start recording draw calls, run a paint routine,
 * then compare the recorded calls or the window's pixels with expected values. Layout has to come
 * before painting, since the lines and their positions come from it. Recordings are cleared
 * between paints so that each comparison covers one paint. Where text is checked against a strip,
 * the expected lines are worked out from the layout itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/dwin.h"
#include "kit/image.h"
#include "kit/test_driver.h"
#include "lib/lhtml/elemtext.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

using testsupport::ViewHarness;
using testsupport::ViewPage;

// Keeps the text of the draw_text calls in drawing order and drops other calls. Callers that care
// about which lines were drawn, not their order, turn the result into a multiset.
std::vector<std::string> Texts(const std::vector<kittest::DrawCall>& draws) {
    std::vector<std::string> out;
    for (const kittest::DrawCall& d : draws)
        if (d.call == "draw_text") out.push_back(d.text);
    return out;
}

// The line of the page's first HR: its VPara and index.
bool FindRule(ViewPage& page, VPara** vpara, int32_t* line) {
    // Goes through the elements in page order and stops at the first match. On failure the two
    // outputs are left unset, which is why callers assert the result before using them.
    for (Elem* e : page.Elems()) {
        VPara* v = page.ParaOf(e);
        // Elements without a paragraph or without text have no line start to inspect.
        if (!v || !e->text) continue;
        for (int32_t i = 0; i < v->lineCount; ++i) {
            // A rule sits in the text as a marker at the start of its line. The marker test runs
            // first, so ElemCode is not applied to ordinary text.
            const char* p = v->lineStart[i];
            if (ElemIsMarker(p) && ElemCode(p) == TAG_HR) {
                *vpara = v;
                *line = i;
                return true;
            }
        }
    }
    return false;
}

// The texts of the lines of every leaf that reach window rows top .. bottom.
std::multiset<std::string> LinesReaching(ViewPage& page, int top, int bottom) {
    PageView* view = page.view();
    std::multiset<std::string> lines;
    for (Elem* e : page.Elems()) {
        VPara* v = page.ParaOf(e);
        // A paragraph with children is skipped because this collects from the leaves; its children
        // come up as elements of their own.
        if (!v || v->firstChild) continue;
        for (int32_t i = 0; i < v->lineCount; ++i) {
            // Line positions are relative to the paragraph and the paragraph's to the page, so
            // taking away yOrigin gives window rows.
            int from = v->y + v->lineY[i] - view->yOrigin;
            int to = from + v->lineAscent[i] + v->lineDescent[i];
            const char* start;
            const char* end;
            ViewLineRange(v, i, &start, &end);
            // Trailing blanks and newlines belong to the line's range but not to the text expected
            // from the kit, so they are trimmed below.
            std::string text(start, end);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
            // Both extents exclude their end. A line on rows 10 to 26 reaches a strip from 25 to
            // 26, but not one from 26 to 27. The multiset keeps duplicates, so a line painted
            // twice fails the comparison.
            if (from < bottom && to > top) lines.insert(text);
        }
    }
    return lines;
}

}  // namespace

TEST(ViewRects, ClampEverySideToTheKitRange) {
    struct Case {
        ViewRect in;
        RCT out;
    };
    // ViewRect lists top, bottom, left, right, while RCT lists top, left, bottom, right. In the
    // first case top -100000 and bottom -99990 both become -16000, leaving a rectangle of no
    // height, and 0 and 50 pass unchanged.
    const Case cases[] = {
        {{-100000, -99990, 0, 50}, {-16000, 0, -16000, 50}},
        {{10, 20, -70000, 70000}, {10, -16000, 20, 16000}},
        {{2000000000, 2100000000, 5, 6}, {16000, 5, 16000, 6}},
        {{-5, 16000, -16000, 15999}, {-5, -16000, 16000, 15999}},
    };
    for (const Case& c : cases) {
        RCT r = RectClamp(c.in);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.bottom, c.out.bottom);
        EXPECT_EQ(r.right, c.out.right);
    }
}

TEST(ViewRects, ARectangleFarAboveTheWindowReachesTheKitAtTheLimit) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>x");
    // Recording begins after the page is open, so the count of two below covers just the two calls
    // made here.
    harness.app().record_draws(page.drawing());
    RectDraw(page.drawing(), ViewRect{-100000, -99000, 10, 20});
    // The rectangle is clamped and the scroll distances 0 and -5 pass through as given; they are
    // the last two recorded arguments.
    RectScroll(page.drawing(), ViewRect{-100000, 30, 0, 100}, 0, -5);
    ASSERT_EQ(harness.app().draws().size(), 2u);
    const kittest::DrawCall& d = harness.app().draws()[0];
    EXPECT_EQ(d.call, "draw_rect");
    EXPECT_EQ(d.args[0], -16000);
    EXPECT_EQ(d.args[2], -16000);
    const kittest::DrawCall& s = harness.app().draws()[1];
    EXPECT_EQ(s.call, "scroll_rect");
    EXPECT_EQ(s.args, (std::vector<long>{-16000, 0, 30, 100, 0, -5}));
}

TEST(ViewPaint, AStripAtTheBottomDrawsExactlyTheLinesReachingIntoIt) {
    ViewHarness harness;
    std::string pre = "<PRE>";
    // Numbers from 100 to 139 make each line distinct and equally long, so a missing or repeated
    // line can be told from its neighbours.
    for (int i = 0; i < 40; ++i) pre += "L" + std::to_string(100 + i) + "\n";
    ViewPage& page = harness.Open(pre + "</PRE>", "http://test/p.html", 300, 300);
    page.Layout();
    PageView* view = page.view();
    // Shifts the page by 5 rows, so the strips are tested at a position other than the page's
    // start.
    ViewScrollToY(view, 5);
    for (int bottom : {300, 290, 1}) {
        // Every line whose extent holds the strip's one row, whole, once.
        harness.app().record_draws(page.drawing());
        // The strip is one row high: 299 to 300 at the window's bottom, 289 to 290 just above it,
        // and 0 to 1 at its top.
        ViewPaintRect(page.drawing(), RCT{short(bottom - 1), 0, short(bottom), 300}, true);
        std::vector<std::string> drawn = Texts(harness.app().draws());
        EXPECT_EQ(std::multiset<std::string>(drawn.begin(), drawn.end()), LinesReaching(page, bottom - 1, bottom))
            << bottom;
        harness.app().clear_draws();
    }
}

TEST(ViewPaint, AnyRectangleDrawsTheLinesReachingItWherePaintingWasBefore) {
    ViewHarness harness;
    std::string html;
    // Paragraphs 3, 13 and so on to 53 become quotes holding two paragraphs each, which puts
    // nested paragraphs among the flat ones.
    for (int i = 0; i < 60; ++i)
        html += i % 10 == 3 ? "<BLOCKQUOTE><P>Q" + std::to_string(i) + "<P>R" + std::to_string(i) + "</BLOCKQUOTE>"
                            : "<P>P" + std::to_string(i);
    ViewPage& page = harness.Open(html, "http://test/p.html", 300, 200);
    page.Layout();
    PageView* view = page.view();
    // Down the page, back up, and a strip above the window's top row.
    const int origins[] = {0, 700, 1400, 1200, 300, 0};
    for (int origin : origins) {
        // The origin is set directly, so each paint starts from a jump rather than from a scroll
        // that could repaint by itself.
        view->yOrigin = origin;
        // The whole 200-row window, a single row in its middle and its bottom quarter are painted
        // at each origin.
        for (RCT r : {RCT{0, 0, 200, 300}, RCT{60, 0, 61, 300}, RCT{150, 0, 200, 300}}) {
            harness.app().record_draws(page.drawing());
            ViewPaintRect(page.drawing(), r, true);
            std::vector<std::string> drawn = Texts(harness.app().draws());
            EXPECT_EQ(std::multiset<std::string>(drawn.begin(), drawn.end()), LinesReaching(page, r.top, r.bottom))
                << origin << " " << r.top;
            harness.app().clear_draws();
        }
    }
    // Painted low on the page, then the page cut short: the paragraphs
    // painted last are gone, and painting finds what is left.
    view->yOrigin = 1400;
    ViewRepaint(view);
    Elem* keep = page.FirstText();
    // Moves at most five siblings past the first text element and stops early when the list ends.
    for (int i = 0; i < 5 && keep->next; ++i) keep = keep->next;
    // The rest of the list is freed and then unhooked. The link has to be null before the next
    // layout, which would otherwise walk into freed elements.
    ElemFreeList(keep->next);
    keep->next = nullptr;
    page.Layout();
    // Makes sure the page now ends well above 1400, the origin of the last paint, so nothing is
    // left at the place painted before.
    ASSERT_LT(view->docHeight, 700);
    view->yOrigin = 0;
    harness.app().clear_draws();
    ViewRepaint(view);
    std::vector<std::string> drawn = Texts(harness.app().draws());
    EXPECT_EQ(std::multiset<std::string>(drawn.begin(), drawn.end()), LinesReaching(page, 0, 200));
}

TEST(ViewPaint, NoRunIsHandedToTheKitRightOfItsCoordinates) {
    ViewHarness harness;
    // At 8 pixels a character the first run is 16,800 pixels wide, so the run after it would start
    // beyond the limit of 16,000. The first run starts inside and is still handed over whole.
    ViewPage& page = harness.Open("<PRE>" + std::string(2100, 'a') + " tail</PRE>", "http://test/p.html", 300, 200);
    page.Layout();
    harness.app().record_draws(page.drawing());
    ViewRepaint(page.view());
    EXPECT_EQ(Texts(harness.app().draws()), std::vector<std::string>{std::string(2100, 'a')});
}

TEST(ViewPaint, NothingButTheBackgroundWithoutContent) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>words");
    page.Layout();
    // Drops the loaded flag after the layout, so the lines exist and it is the flag alone that
    // holds the text back.
    page.doc()->flags &= uint16_t(~DOC_LOADED);
    harness.app().record_draws(page.drawing());
    ViewRepaint(page.view());
    EXPECT_TRUE(Texts(harness.app().draws()).empty());
    EXPECT_NE(page.view()->tools->toolFlags & TOOLS_BACKGROUND_PAINTED, 0);
    // An empty client rectangle paints nothing at all.
    page.doc()->flags |= DOC_LOADED;
    // The flag is back on by now, so missing content cannot be the reason for the empty recording
    // below.
    harness.app().clear_draws();
    ViewPaintRect(page.drawing(), RCT{500, 0, 600, 100}, true);
    EXPECT_TRUE(harness.app().draws().empty());
}

TEST(ViewDrawRule, SizesAndShadesInPixels) {
    // Each filled rectangle as (top, bottom) from the rule's top, and
    // whether it is in the mid tone of the page's background and text.
    struct Fill {
        long top, bottom;
        bool mid;
        bool operator==(const Fill& o) const { return top == o.top && bottom == o.bottom && mid == o.mid; }
    };
    struct Case {
        const char* hr;
        std::vector<Fill> fills;
    };
    // SIZE=6 covers 8 rows, 4 in the brush colour and 4 in the mid tone, and NOSHADE makes them a
    // single fill. SIZE=0 still gives one row, like SIZE=1. Without a size the rule has two rows,
    // one of each tone.
    const Case cases[] = {
        {"<HR SIZE=1>", {{0, 1, false}}},
        {"<HR SIZE=6>", {{0, 4, false}, {4, 8, true}}},
        {"<HR SIZE=0>", {{0, 1, false}}},
        {"<HR SIZE=6 NOSHADE>", {{0, 8, false}}},
        {"<HR>", {{0, 1, false}, {1, 2, true}}},
    };
    for (const Case& c : cases) {
        ViewHarness harness;
        ViewPage& page = harness.Open(std::string("<P>a") + c.hr + "<P>b", "http://test/r.html", 544, 300);
        page.Layout();
        VPara* v = nullptr;
        int32_t i = 0;
        ASSERT_TRUE(FindRule(page, &v, &i));
        // The rule hangs from the line's baseline. The page is not scrolled, so page rows and
        // window rows are the same here.
        long top = v->y + v->lineY[i] + v->lineAscent[i];
        COLOR bg = page.doc()->bgColor, fg = page.doc()->textColor;
        COLOR mid = 0;
        // Averages each colour channel on its own, so no carry runs into the next one: 0xFF and
        // 0x00 give 0x7F.
        for (int shift : {16, 8, 0}) mid |= ((((bg >> shift) & 0xFF) + ((fg >> shift) & 0xFF)) / 2) << shift;
        DRAW_CTOOLS before;
        // Read before painting, both for the brush colour expected in the upper part and for the
        // comparison after the paint.
        xvt_dwin_get_draw_ctools(page.drawing(), &before);
        harness.app().record_draws(page.drawing());
        ViewRepaint(page.view());
        std::vector<Fill> fills;
        for (const kittest::DrawCall& d : harness.app().draws()) {
            if (d.call != "draw_rect") continue;
            bool isMid = d.tools.pen.color == mid && d.tools.brush.color == mid;
            // The upper part is filled with the window's own brush colour.
            if (!isMid && c.fills.size() > 1) {
                EXPECT_EQ(d.tools.brush.pat, PAT_SOLID) << c.hr;
                EXPECT_EQ(d.tools.brush.color, before.brush.color) << c.hr;
            }
            // Rows are stored relative to the rule's top, so the expected fills hold wherever the
            // layout puts the line.
            fills.push_back({d.args[0] - top, d.args[2] - top, isMid});
        }
        // The comparison covers number and order too: the upper fill has to come before the mid
        // one, and no other rectangle may be drawn on the page.
        EXPECT_TRUE(fills == c.fills) << c.hr;
        // What the rule inks: its last row, and nothing below it.
        long last = c.fills.back().bottom;
        EXPECT_NE(kittest::pixel(page.drawing(), 200, int(top + last - 1)), bg & 0xFFFFFF) << c.hr;
        EXPECT_EQ(kittest::pixel(page.drawing(), 200, int(top + last)), bg & 0xFFFFFF) << c.hr;
        EXPECT_EQ(kittest::pixel(page.drawing(), 200, int(top - 1)), bg & 0xFFFFFF) << c.hr;
        // The window's tools are as they were.
        DRAW_CTOOLS after;
        xvt_dwin_get_draw_ctools(page.drawing(), &after);
        EXPECT_EQ(after.brush.pat, before.brush.pat);
        EXPECT_EQ(after.pen.color, before.pen.color);
    }
}

TEST(ViewDrawRule, WidthAsAPercentageAndItsAlignment) {
    struct Case {
        const char* hr;
        int from, to;  // inked columns, the second excluded
    };
    // The full rule runs from 21 to 521, 500 columns, so half of it is 250. Left gives 21 to 271
    // and right 271 to 521. Without ALIGN it is centred, with 125 columns free on either side: 146
    // to 396.
    const Case cases[] = {
        {"<HR WIDTH=50%>", 146, 396},
        {"<HR WIDTH=50% ALIGN=left>", 21, 271},
        {"<HR WIDTH=50% ALIGN=RIGHT>", 271, 521},
        {"<HR>", 21, 521},
    };
    for (const Case& c : cases) {
        ViewHarness harness;
        ViewPage& page = harness.Open(std::string("<P>a") + c.hr, "http://test/r.html", 544, 300);
        page.Layout();
        ViewRepaint(page.view());
        VPara* v = nullptr;
        int32_t i = 0;
        ASSERT_TRUE(FindRule(page, &v, &i));
        int y = v->y + v->lineY[i] + v->lineAscent[i];
        uint32_t bg = page.doc()->bgColor & 0xFFFFFF;
        // Four probes on the rule's first row, one on each side of both ends, catch a rule that is
        // off by a single column.
        EXPECT_EQ(kittest::pixel(page.drawing(), c.from - 1, y), bg) << c.hr;
        EXPECT_NE(kittest::pixel(page.drawing(), c.from, y), bg) << c.hr;
        EXPECT_NE(kittest::pixel(page.drawing(), c.to - 1, y), bg) << c.hr;
        EXPECT_EQ(kittest::pixel(page.drawing(), c.to, y), bg) << c.hr;
    }
}

namespace {

// A 10 x 8 picture whose every pixel tells where it lies.
IMAGE Checker() {
    IMAGE image = xvt_image_create(IMAGE_MAPPED, 10, 8);
    // The palette has one colour for each of the 80 pixels, and the pixel at (x, y) gets index y *
    // 10 + x. The pixel at (3, 2) has index 23 and so the colour 0x102018.
    for (int i = 0; i < 80; ++i) xvt_image_set_clut(image, short(i), COLOR(0x100000 + (i / 10) * 0x1000 + (i % 10) * 8));
    for (short y = 0; y < 8; ++y) {
        unsigned char* row = xvt_image_get_scanline(image, y);
        for (int x = 0; x < 10; ++x) row[x] = static_cast<unsigned char>(y * 10 + x);
    }
    return image;
}

// The colour expected at a page position when the picture repeats from the page's origin. Position
// (13, 10) wraps to (3, 2) and gives 0x102018, the colour Checker puts there.
uint32_t CheckerAt(int64_t x, int64_t y) { return 0x100000 + uint32_t(y % 8) * 0x1000 + uint32_t(x % 10) * 8; }

}  // namespace

TEST(ViewPaintBackground, ALoadedPictureTilesTheWindowCutAtTopAndLeftWhenScrolled) {
    ViewHarness harness;
    std::string html;
    for (int i = 0; i < 60; ++i) html += "<P>x\n";
    ViewPage& page = harness.Open(html, "http://test/bg.html", 300, 200);
    // The cache entry is filled by hand instead of being loaded, so its picture and the loaded
    // flag have to be set here too.
    ImageCacheEntry* entry = ImageNewEntry("tile.gif", page.doc()->url, nullptr);
    entry->image = Checker();
    entry->flags |= IMAGE_LOADED;
    page.doc()->bgImage = entry;
    page.Layout();
    PageView* view = page.view();
    // The text is narrow, so the page is declared wider to leave room for the horizontal scrolls
    // to 7 and 123.
    view->docWidth = 2000;
    struct Case {
        int32_t y, x;
    };
    // The offsets cut into the 10 by 8 tile: scrolling down 13 hides 5 rows of the top tile, and
    // scrolling right 7 hides 7 columns. At 397 and 123 whole tiles are skipped first, leaving 5
    // rows and 3 columns cut.
    for (const Case& c : {Case{0, 0}, Case{13, 0}, Case{13, 7}, Case{397, 123}}) {
        ViewScrollToY(view, c.y);
        ViewScrollToX(view, c.x);
        ViewRepaint(view);
        // The test does not set the entry's size, so the paint has to have taken it from the
        // picture.
        EXPECT_EQ(entry->width, 10);
        EXPECT_EQ(entry->height, 8);
        // Right of the text, where only the background shows.
        for (int y : {0, 1, 7, 8, 100, 199})
            for (int x : {150, 151, 159, 160, 299})
                EXPECT_EQ(kittest::pixel(page.drawing(), x, y), CheckerAt(x + view->xOrigin, y + view->yOrigin))
                    << "at " << x << "," << y << " scrolled " << c.y << "," << c.x;
    }
    EXPECT_EQ(view->tools->backgroundImage, entry);
    // A scale of 0 would tile forever: the page colour alone shows.
    view->scaleX = 0;
    ViewRepaint(view);
    EXPECT_EQ(kittest::pixel(page.drawing(), 200, 50), page.doc()->bgColor & 0xFFFFFF);
    view->scaleX = 1;
    // A picture still pending is not tiled either.
    entry->flags &= uint16_t(~IMAGE_LOADED);
    ViewRepaint(view);
    EXPECT_EQ(kittest::pixel(page.drawing(), 200, 50), page.doc()->bgColor & 0xFFFFFF);
    // The Doc lets go of the entry before the page closes, and the picture made by Checker is
    // destroyed by the test once nothing paints it.
    page.doc()->bgImage = nullptr;
    page.Close();
    xvt_image_destroy(entry->image);
    entry->image = nullptr;
}

TEST(ViewDrawStructureBars, DashedForAListDottedForAFormAndTheOldOneErased) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>a<UL><LI>one<LI>two</UL><FORM><P>f</FORM>", "http://test/s.html", 400, 300);
    PageView* view = page.view();
    view->flags |= VIEW_SHOW_BARS;
    page.Layout();
    harness.app().record_draws(page.drawing());
    ViewRepaint(view);
    std::vector<int> styles;
    for (const kittest::DrawCall& d : harness.app().draws())
        if (d.call == "draw_polyline" && d.tools.pen.color == VIEW_BAR_COLOR) styles.push_back(d.tools.pen.style);
    // Two bars for the list come first, then two for the form, in page order. Filtering on the bar
    // colour leaves other lines out of the count.
    EXPECT_EQ(styles, (std::vector<int>{P_DASH, P_DASH, P_DOT, P_DOT}));
    // Painted again where they stand: nothing to erase.
    harness.app().clear_draws();
    ViewRepaint(view);
    for (const kittest::DrawCall& d : harness.app().draws())
        if (d.call == "draw_polyline") {
            EXPECT_EQ(d.tools.pen.color, VIEW_BAR_COLOR);
        }
    // A bar that moved is cleared where it was, in the page colour.
    VPara* list = nullptr;
    for (Elem* e : page.Elems())
        if (e->code == TAG_UL) list = page.ParaOf(e);
    ASSERT_NE(list, nullptr);
    int32_t was = list->topBarY;
    // Moves the recorded position instead of the list itself, so the next paint believes the old
    // bar stands 40 rows higher and has to erase it there.
    list->topBarY = was - 40;
    harness.app().clear_draws();
    ViewRepaint(view);
    bool erased = false;
    for (const kittest::DrawCall& d : harness.app().draws())
        if (d.call == "draw_polyline" && d.tools.pen.color == (page.doc()->bgColor & 0xFFFFFF) &&
            d.args.size() >= 2 && d.args[1] == was - 40 - view->yOrigin)
            erased = true;
    EXPECT_TRUE(erased);
    // Painting also writes the true position back, which the next paint will compare against.
    EXPECT_EQ(list->topBarY, was);
}

TEST(ViewPrintBand, TheTitleElseTheNameElseTheUrlCentredOnTheFirstBandOnly) {
    struct Case {
        const char* title;
        const char* name;
        std::string header;
    };
    const Case cases[] = {
        {"Title", "name", "Title"},
        {nullptr, "name", "name"},
        {nullptr, nullptr, "http://test/print.html"},
    };
    for (const Case& c : cases) {
        ViewHarness harness;
        ViewPage& page = harness.OpenPrint("<P>body text", testsupport::ViewPrintOptions(), "http://test/print.html");
        Doc* doc = page.doc();
        // The strings are swapped with free and strdup, so the Doc holds heap copies and not the
        // literals of the case table.
        free(doc->title);
        doc->title = c.title ? strdup(c.title) : nullptr;
        free(doc->name);
        doc->name = c.name ? strdup(c.name) : nullptr;
        page.Layout();
        harness.app().record_draws(page.drawing());
        // The result is the number of rows the band covered, here all 100 that were asked for.
        EXPECT_EQ(ViewPrintBand(page.view(), 0, 0, RCT{0, 0, 100, 544}), 100);
        std::vector<kittest::DrawCall> first = harness.app().draws();
        ASSERT_FALSE(first.empty());
        bool header = false;
        for (const kittest::DrawCall& d : first)
            if (d.call == "draw_text" && d.text == c.header) {
                header = true;
                // Centred over the band's width of 544 with 8 pixels a character: "Title" is 40
                // wide and starts at 252.
                EXPECT_EQ(d.args[0], (544 - int(c.header.size()) * 8) / 2);
                EXPECT_EQ(d.args[1], 12);
            }
        EXPECT_TRUE(header) << c.header;
        harness.app().clear_draws();
        // A band taller than the page is cut to it; no header below the first.
        EXPECT_EQ(ViewPrintBand(page.view(), 0, 100, RCT{100, 0, 900, 544}), 400);
        for (const std::string& t : Texts(harness.app().draws())) EXPECT_NE(t, c.header);
    }
}

TEST(ViewRestyleLinksTo, AVisibleLinkTakesTheKnownLinkColourOneOutsideTheWindowIsLeft) {
    std::string filler;
    for (int i = 0; i < 80; ++i) filler += "<P>filler\n";
    struct Case {
        std::string html;
        bool restyled;
    };
    // The first link leads to the Doc created below and is in view. The second leads there too but
    // lies under 80 paragraphs of filler, and the third is in view but leads elsewhere.
    const Case cases[] = {
        {"<P><A HREF=\"other.html\">near</A>" + filler, true},
        {filler + "<P><A HREF=\"other.html\">far</A>", false},
        {"<P><A HREF=\"third.html\">near</A>" + filler, false},
    };
    for (const Case& c : cases) {
        ViewHarness harness;
        ViewPage& page = harness.Open(c.html, "http://test/links.html", 400, 300);
        page.Layout();
        ViewRepaint(page.view());
        // Created after the first paint, so the links were painted before this Doc existed and a
        // change of colour has to come from the restyling.
        Doc* other = DocCreate("http://test/other.html", nullptr, nullptr, nullptr);
        harness.app().record_draws(page.drawing());
        ViewRestyleLinksTo(page.view(), other);
        bool coloured = false;
        for (const kittest::DrawCall& d : harness.app().draws())
            if (d.call == "draw_text" && d.text == "near") coloured = d.tools.fore_color == 0x008080;
        EXPECT_EQ(coloured, c.restyled) << c.html.substr(0, 40);
        // When nothing is to be restyled, nothing may be drawn at all. This is what tests the far
        // link, whose text the loop above does not look for.
        if (!c.restyled) {
            EXPECT_TRUE(harness.app().draws().empty());
        }
        DocClose(other);
    }
}

TEST(ViewPaint, ADemonstrationPageSavedAsAPicture) {
    testsupport::ViewHarnessOptions options;
    // Real font metrics make positions depend on the machine, so this test checks the amount of
    // ink and not where it lies.
    options.fixedMetrics = false;
    ViewHarness harness(options);
    const char* html =
        "<TITLE>Demonstration</TITLE><H1>A heading</H1><H2>A smaller one</H2>"
        "<P>Flowing text with a <A HREF=\"elsewhere.html\">link to elsewhere</A>, <B>bold</B>, <I>italic</I> "
        "and <TT>typewriter</TT> words, broken into lines where the window ends.</P>"
        "<UL><LI>First item<LI>Second item<UL><LI>Nested item<OL><LI>One<LI>Two</OL></UL><LI>Third</UL>"
        "<HR><PRE>col1\tcol2\tcol3\na\tb\tc</PRE><HR SIZE=6 WIDTH=50%>"
        "<CENTER>Centred text</CENTER><H3>The end</H3>";
    ViewPage& page = harness.Open(html, "http://test/demo.html", 544, 500);
    page.Layout();
    ViewRepaint(page.view());
    QImage shot = kittest::grab(page.drawing());
    // The picture goes to the directory named by the environment variable, or to the current one
    // when it is not set.
    const char* dir = std::getenv("PELICARTE_BUILD_DIR");
    std::string path = std::string(dir ? dir : ".") + "/view_demo.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(path)));
    // Something besides the background was drawn.
    int inked = 0;
    // Samples every second pixel both ways, 68,000 of them for a window of 544 by 500, and masks
    // off the alpha byte before comparing with white.
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) inked += (shot.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(inked, 500);
}

TEST(ViewRepaintLine, PaintsTheTypedLineAloneFromTheEditOn) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>first line<P>second words here<P>third", "http://test/t.html", 544, 300);
    page.Layout();
    ViewRepaint(page.view());
    Elem* second = nullptr;
    for (Elem* e : page.Elems())
        if (e->text && std::string(e->text, size_t(e->length)).find("second") != std::string::npos) second = e;
    ASSERT_NE(second, nullptr);
    VPara* v = page.ParaOf(second);
    harness.app().record_draws(page.drawing());
    // The edit is at offset 7, just after "second ", and at x 74: the left edge at 18 plus 7
    // characters of 8 pixels.
    ViewRepaintLine(page.view(), v, 7, 18 + 7 * 8);
    std::vector<std::string> texts = Texts(harness.app().draws());
    // The runs of the line are all drawn again, including "second" left of the edit, while the
    // neighbouring paragraphs are not touched.
    EXPECT_EQ(texts, (std::vector<std::string>{"second", "words", "here"}));
    // The background is cleared only from the edit's x on, over the line.
    bool cleared = false;
    for (const kittest::DrawCall& d : harness.app().draws())
        if (d.call == "clear") {
            cleared = true;
            // The clear has to be clipped, or it would wipe the rest of the window, which this
            // call does not repaint.
            EXPECT_TRUE(d.clipped);
            EXPECT_EQ(d.clip.left, 18 + 7 * 8);
            EXPECT_EQ(d.clip.top, v->y + v->lineY[0]);
            EXPECT_EQ(d.clip.bottom, v->y + v->lineY[0] + v->lineAscent[0] + v->lineDescent[0]);
        }
    EXPECT_TRUE(cleared);
    // The fonts pushed while painting the line are popped again; a leftover entry would carry over
    // into the next paint.
    EXPECT_EQ(page.view()->fontDepth, 0);
}

TEST(ViewUpdateNoErase, PaintsWhatIsPendingOverWhatIsShown) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>words");
    page.Layout();
    // Runs the updates left from opening and layout first, so that the invalidation below is the
    // one thing pending.
    harness.app().run_pending();
    xvt_dwin_invalidate_rect(page.drawing(), nullptr);
    harness.app().record_draws(page.drawing());
    ViewUpdateNoErase(page.drawing());
    bool cleared = false, text = false;
    for (const kittest::DrawCall& d : harness.app().draws()) {
        cleared = cleared || d.call == "clear";
        text = text || d.call == "draw_text";
    }
    EXPECT_FALSE(cleared);
    EXPECT_TRUE(text);
    // The global is back to true after the call. Left false, it would keep later updates from
    // clearing, which the ordinary update below checks.
    EXPECT_TRUE(EraseOnUpdate);
    // An ordinary update clears first.
    harness.app().clear_draws();
    xvt_dwin_invalidate_rect(page.drawing(), nullptr);
    harness.app().run_pending();
    ASSERT_FALSE(harness.app().draws().empty());
    // The clear has to be the first call recorded, since one coming later would wipe text already
    // drawn.
    EXPECT_EQ(harness.app().draws()[0].call, "clear");
}
