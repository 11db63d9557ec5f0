#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/dwin.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "tests/support/viewharness.h"
#include "view/listmarker.h"
#include "view/services.h"
#include "view/stylestack.h"

using testsupport::ViewPage;

// Fixed metrics: the Normal font has ascent 12 and 8 pixels a byte; at 96
// pixels per inch the built-in sheet indents list items 53 pixels.

namespace {

class ListMarkers : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    ViewPage& Laid(const std::string& html, StyleSheet* sheet = nullptr) {
        ViewPage& page = harness.Open(html);
        if (sheet) page.view()->styleSheet = sheet;
        page.Layout();
        return page;
    }
    // The paragraphs that are first children of list items, in order.
    static std::vector<Elem*> ItemParagraphs(ViewPage& page) {
        std::vector<Elem*> out;
        for (Elem* e : page.Elems())
            if (e->parent && e->parent->code == TAG_LI && e->parent->children == e) out.push_back(e);
        return out;
    }
    // The leaves of the page, in order.
    static std::vector<VPara*> Leaves(ViewPage& page) {
        std::vector<VPara*> out;
        for (Elem* e : page.Elems())
            if (!e->children)
                if (VPara* v = page.ParaOf(e)) out.push_back(v);
        return out;
    }
    // Draws the markers of every leaf; the recorded calls, one a line:
    // "oval T,L,B,R solid COLOUR", "rect ... hollow pen COLOUR", "clear T,L,B,R",
    // "text X,Y TEXT", "image T,L,B,R".
    std::vector<std::string> Drawn(ViewPage& page) {
        harness.app().record_draws(page.drawing());
        harness.app().clear_draws();
        for (VPara* v : Leaves(page)) ViewDrawListMarker(page.view(), v, v->firstIndent + 18, page.view()->yOrigin);
        std::vector<std::string> out;
        for (const kittest::DrawCall& call : harness.app().draws()) {
            auto box = [&](const std::vector<long>& a) {
                return std::to_string(a[0]) + "," + std::to_string(a[1]) + "," + std::to_string(a[2]) + "," +
                       std::to_string(a[3]);
            };
            char brushColour[16], penColour[16];
            std::snprintf(brushColour, sizeof brushColour, "%06lx", long(call.tools.brush.color & 0xFFFFFF));
            std::snprintf(penColour, sizeof penColour, "%06lx", long(call.tools.pen.color & 0xFFFFFF));
            std::string brush = call.tools.brush.pat == PAT_SOLID ? std::string(" solid ") + brushColour
                                                                  : std::string(" hollow pen ") + penColour;
            if (call.call == "draw_oval") out.push_back("oval " + box(call.args) + brush);
            if (call.call == "draw_rect") out.push_back("rect " + box(call.args) + brush);
            if (call.call == "clear") {
                std::vector<long> clip{call.clip.top, call.clip.left, call.clip.bottom, call.clip.right};
                out.push_back("clear " + box(clip));
            }
            if (call.call == "draw_text")
                out.push_back("text " + std::to_string(call.args[0]) + "," + std::to_string(call.args[1]) + " " +
                              call.text);
            if (call.call == "draw_image") out.push_back("image " + box(call.args));
        }
        harness.app().clear_draws();
        return out;
    }
    // A sheet whose list items are not indented: the room a marker takes is
    // then the whole first indent.
    StyleSheet* Unindented() {
        StyleSheet* sheet = StyleCopyAndAppend("flat.stl", StyleBuiltIn(), NULL_WIN);
        sheet->listFirstIndent = sheet->listOtherIndent = 0;
        return sheet;
    }
};

}  // namespace

TEST_F(ListMarkers, ItemNumbersAreWrittenInTheirListsStyle) {
    struct Case {
        int32_t number;
        int style;
        std::string text;
    } cases[] = {
        {7, STYLE_NUMBER_DECIMAL, "7"},
        {4, STYLE_NUMBER_LOWER_ROMAN, "iv"},
        {9, STYLE_NUMBER_LOWER_ROMAN, "ix"},
        {14, STYLE_NUMBER_LOWER_ROMAN, "xiv"},
        {40, STYLE_NUMBER_LOWER_ROMAN, "xl"},
        {90, STYLE_NUMBER_LOWER_ROMAN, "xc"},
        {400, STYLE_NUMBER_LOWER_ROMAN, "cd"},
        {900, STYLE_NUMBER_LOWER_ROMAN, "cm"},
        {1994, STYLE_NUMBER_LOWER_ROMAN, "mcmxciv"},
        {1994, STYLE_NUMBER_UPPER_ROMAN, "MCMXCIV"},
        {3888, STYLE_NUMBER_UPPER_ROMAN, "MMMDCCCLXXXVIII"},
        {1, STYLE_NUMBER_LOWER_ALPHA, "a"},
        {26, STYLE_NUMBER_LOWER_ALPHA, "z"},
        {27, STYLE_NUMBER_LOWER_ALPHA, "aa"},
        {28, STYLE_NUMBER_LOWER_ALPHA, "bb"},
        {53, STYLE_NUMBER_UPPER_ALPHA, "AAA"},
        // No letter or numeral stands below 1.
        {0, STYLE_NUMBER_LOWER_ALPHA, "0"},
        {-3, STYLE_NUMBER_UPPER_ROMAN, "-3"},
        {INT32_MIN, STYLE_NUMBER_DECIMAL, "-2147483648"},
        // The text is cut, whole letters at a time, to 49 bytes.
        {INT32_MAX, STYLE_NUMBER_LOWER_ROMAN, std::string(49, 'm')},
        {1000 * 48 + 900, STYLE_NUMBER_LOWER_ROMAN, std::string(48, 'm')},
        {INT32_MAX, STYLE_NUMBER_UPPER_ALPHA, std::string(49, 'W')},
    };
    ViewPage& page = Laid("<P>x");
    PageView* view = page.view();
    ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
    for (const Case& c : cases) {
        char buf[VIEW_ITEM_NUMBER_SIZE];
        int32_t width = ViewFormatItemNumber(view, buf, sizeof buf, c.number, c.style);
        EXPECT_EQ(buf, c.text) << c.number;
        EXPECT_EQ(width, 8 * int32_t(c.text.size())) << c.number;
    }
    char small[4];
    ViewFormatItemNumber(view, small, sizeof small, 1994, STYLE_NUMBER_LOWER_ROMAN);
    EXPECT_STREQ(small, "mcm");
}

TEST_F(ListMarkers, ItemsCountFromTheListsStartTheirValuesAndNotNestedLists) {
    struct Case {
        const char* html;
        std::vector<int32_t> numbers;
    } cases[] = {
        {"<OL><LI>a<LI>b<LI>c</OL>", {1, 2, 3}},
        {"<OL START=5><LI>a<LI>b<LI>c</OL>", {5, 6, 7}},
        {"<OL><LI>a<LI VALUE=10>b<LI>c</OL>", {1, 10, 11}},
        {"<OL START=3><LI VALUE=7>a<LI>b</OL>", {7, 8}},
        {"<OL><LI>a<OL><LI>x<LI>y</OL><LI>b</OL>", {1, 1, 2, 2}},
        {"<OL START=0><LI>a<LI>b</OL>", {0, 1}},
        {"<OL START=x3><LI>a<LI VALUE=-2>b</OL>", {1, 2}},
        // Held at the 32-bit range rather than overflowing.
        {"<OL START=99999999999><LI>a<LI>b</OL>", {INT32_MAX, INT32_MAX}},
        {"<OL><LI VALUE=2147483647>a<LI>b</OL>", {INT32_MAX, INT32_MAX}},
    };
    for (const Case& c : cases) {
        ViewPage& page = Laid(c.html);
        std::vector<int32_t> numbers;
        for (Elem* e : ItemParagraphs(page)) numbers.push_back(ViewItemNumber(e));
        EXPECT_EQ(numbers, c.numbers) << c.html;
        page.Close();
    }
}

TEST_F(ListMarkers, AnItemHoldingOnlyAListIsNumberedOnThatListsFirstLine) {
    // Each line as painted, left to right: its texts, "*" for a bullet.
    auto painted = [&](ViewPage& page) {
        harness.app().record_draws(page.drawing());
        harness.app().clear_draws();
        ViewRepaint(page.view());
        std::map<long, std::map<long, std::string>> lines;  // by baseline (a bullet ends there), then x
        for (const kittest::DrawCall& d : harness.app().draws()) {
            if (d.call == "draw_text") lines[d.args[1]][d.args[0]] = d.text;
            if (d.call == "draw_oval" || d.call == "draw_rect") lines[d.args[2]][d.args[1]] = "*";
        }
        harness.app().clear_draws();
        std::vector<std::string> out;
        for (const auto& [y, items] : lines) {
            std::string line;
            for (const auto& [x, text] : items) line += (line.empty() ? "" : " ") + text;
            out.push_back(line);
        }
        return out;
    };
    struct Case {
        const char* html;
        std::vector<std::string> lines;
        // The paragraphs that take room: one a line unless said.
        size_t rows = 0;
    } cases[] = {
        {"<OL><LI>a<LI><OL><LI>x<LI>y</OL></LI><LI>b</OL>", {"1 a", "2 1 x", "2 y", "3 b"}},
        {"<OL><LI>a<LI><OL><LI>x<LI>y</OL><LI>b</OL>", {"1 a", "2 1 x", "2 y", "3 b"}},
        {"<OL><LI>a<LI><UL><LI>x</UL></LI><LI>b</OL>", {"1 a", "2 * x", "3 b"}},
        {"<UL><LI>a<LI><OL><LI>x<LI>y</OL></LI><LI>b</UL>", {"* a", "* 1 x", "2 y", "* b"}},
        {"<UL><LI>a<LI><UL><LI>x</UL><LI>b</UL>", {"* a", "* * x", "* b"}},
        // A nested list after an item's own text is no item of its own; the
        // item's end tag after that list makes a paragraph of its own.
        {"<OL><LI>a<OL><LI>x</OL></LI><LI>b</OL>", {"1 a", "1 x", "2 b"}, 4},
        // End tags of items count no items.
        {"<OL><LI>a</LI><LI>b</LI><LI>c</LI></OL>", {"1 a", "2 b", "3 c"}},
        // Items holding lists that hold lists: each marker on the one line.
        {"<OL><LI><OL><LI><UL><LI>x</UL></OL><LI>b</OL>", {"1 1 * x", "2 b"}},
        // An empty paragraph before the list, as the editor may leave an item.
        {"<OL><LI>a<LI><P></P><OL><LI>x</OL><LI>b</OL>", {"1 a", "2 1 x", "3 b"}, 4},
    };
    for (const Case& c : cases) {
        ViewPage& page = Laid(c.html);
        std::vector<std::string> lines = painted(page);
        EXPECT_EQ(lines, c.lines) << c.html;
        // No blank rows: every paragraph that takes room is a line with text.
        size_t shown = 0;
        for (VPara* v : Leaves(page)) shown += v->height > 0;
        EXPECT_EQ(shown, c.rows ? c.rows : lines.size()) << c.html << "\n" << page.TreeDump();
        page.Close();
    }
}

TEST_F(ListMarkers, AMarkerTakesRoomFromAFirstIndentTooNarrowForIt) {
    struct Case {
        const char* html;
        int32_t first;
    } cases[] = {
        {"<UL><LI>a</UL>", 12 + 6},            // a bullet: ascent and a half
        {"<OL><LI>a</OL>", 6 + 24},            // half the ascent and "000"
        {"<OL START=9><LI>a</OL>", 6 + 24},    // 1 to 9 take the room of "000"
        {"<OL START=1000><LI>a</OL>", 6 + 32},  // 1000 its own
        {"<OL START=1994 TYPE=I><LI>a</OL>", 6 + 56},
        {"<UL><LI>a<P>second</UL>", 18},  // the item's first paragraph only
    };
    for (const Case& c : cases) {
        ViewPage& page = Laid(c.html, Unindented());
        VPara* first = page.ParaOf(ItemParagraphs(page)[0]);
        EXPECT_EQ(first->firstIndent, c.first) << c.html;
        EXPECT_EQ(first->otherIndent, 0) << c.html;
        EXPECT_EQ(first->next ? first->next->firstIndent : 0, 0) << c.html;
        page.Close();
    }
    // Indented wide enough already, an item takes no more; a wider marker
    // takes what it lacks.
    ViewPage& page = Laid("<OL START=5 TYPE=I><LI>a</OL><OL START=1994 TYPE=I><LI>a</OL>");
    EXPECT_EQ(page.ParaOf(ItemParagraphs(page)[0])->firstIndent, 53);
    EXPECT_EQ(page.ParaOf(ItemParagraphs(page)[1])->firstIndent, 6 + 56);
}

TEST_F(ListMarkers, BulletLevelsCycleAndATypeOverridesTheLevelsStyle) {
    std::string html;
    for (int i = 0; i < 5; ++i) html += "<UL><LI>x";
    html += "<OL><LI>n</OL>";
    ViewPage& page = Laid(html);
    std::vector<int> bullets, numbers;
    for (Elem* e : ItemParagraphs(page)) {
        bullets.push_back(ViewBulletLevel(e));
        numbers.push_back(ViewNumberLevel(e));
    }
    EXPECT_EQ(bullets, (std::vector<int>{0, 1, 2, 3, 0, 0}));
    EXPECT_EQ(numbers, (std::vector<int>{0, 0, 0, 0, 0, 0}));

    struct Type {
        const char* attrs;
        int bullet;  // over a level default of 1
        int number;  // over a level default of 2
    } types[] = {
        {nullptr, 1, 2},           {" TYPE=circle", 2, 2},  {" TYPE=\"Circle\"", 2, 2},
        {" TYPE=SQUARE", 3, 2},    {" TYPE=disc", 0, 2},    {" TYPE=disk", 0, 2},
        {" TYPE=triangle", 1, 2},  {" TYPE=a", 1, 3},       {" TYPE=A", 1, 4},
        {" TYPE=i", 1, 1},         {" TYPE=I", 1, 2},       {" TYPE=1", 1, 0},
        {" TYPE=7x", 1, 0},        {" TYPE=B", 1, 2},       {" TYPE=\"\"", 1, 2},
    };
    for (const Type& t : types) {
        EXPECT_EQ(ViewBulletType(1, t.attrs), t.bullet) << (t.attrs ? t.attrs : "none");
        EXPECT_EQ(ViewNumberType(2, t.attrs), t.number) << (t.attrs ? t.attrs : "none");
    }
}

TEST_F(ListMarkers, OnlyTheFirstParagraphOfAnItemCarriesItsMarker) {
    struct Case {
        const char* what;
        const char* html;
        size_t markers;
    } cases[] = {
        {"one item of two paragraphs", "<UL><LI>one<P>two</UL>", 1},
        {"a heading inside a BLOCKQUOTE is still the first", "<UL><LI><BLOCKQUOTE><H2>x</H2></BLOCKQUOTE></UL>", 1},
        {"a nested list's items have their own", "<UL><LI>a<UL><LI>b<LI>c</UL></UL>", 3},
        {"a paragraph outside lists has none", "<P>plain<BLOCKQUOTE>quoted</BLOCKQUOTE>", 0},
        {"a definition list has none", "<DL><DT>t<DD>d</DL>", 0},
    };
    for (const Case& c : cases) {
        ViewPage& page = Laid(c.html);
        EXPECT_EQ(Drawn(page).size(), c.markers) << c.what;
        page.Close();
    }
}

TEST_F(ListMarkers, BulletsAndNumbersAreDrawnAsTheirStylesSay) {
    // Four levels of bullets (disc, circle, square, outlined square) and a
    // number, in red text.
    ViewPage& page = Laid("<BODY TEXT=#FF0000><UL><LI>a<UL><LI>b<UL><LI>c<UL><LI>d</UL></UL></UL></UL>"
                          "<OL><LI>n<LI>m</OL>");
    std::vector<std::string> drawn = Drawn(page);
    // Each item's line starts 16 below it; bullets stand 4 to 12 below that,
    // 18 left of the indent; a number ends 7 left of it, in the room of
    // "000", its background cleared first.
    EXPECT_EQ(drawn, (std::vector<std::string>{
                         "oval 20,35,28,43 solid ff0000",
                         "oval 54,88,62,96 hollow pen ff0000",
                         "rect 88,141,96,149 solid ff0000",
                         "rect 122,194,130,202 hollow pen ff0000",
                         "clear 152,22,168,46",
                         "text 22,164 1",
                         "clear 183,22,199,46",
                         "text 22,195 2",
                     }));
    std::vector<Elem*> items = ItemParagraphs(page);
    EXPECT_EQ(page.ParaOf(items[4])->lastNumber, 1);
    EXPECT_EQ(page.ParaOf(items[5])->lastNumber, 2);
    // Nothing is drawn for an item whose line lies above the window; the
    // background of a number outside it is not cleared.
    page.view()->yOrigin = 200;
    EXPECT_EQ(Drawn(page), (std::vector<std::string>{"text 22,-5 2"}));
}

TEST_F(ListMarkers, AnImageBulletShowsTheSheetsPictureOrADiscWithoutOne) {
    StyleSheet* sheet = StyleCopyAndAppend("images.stl", StyleBuiltIn(), NULL_WIN);
    sheet->listFirstIndent = sheet->listOtherIndent = 0;
    sheet->bullets[0].style = STYLE_BULLET_IMAGE;
    sheet->bullets[1].style = STYLE_BULLET_IMAGE;
    sheet->bullets[0].imageUrl = StrDup("bullet.gif");
    ViewPage& page = Laid("<UL><LI>a<UL><LI>b</UL></UL>", sheet);
    // The picture asked for once, for the level that names one; until it
    // arrives the 32 pixels square placeholder stands for it.
    ImageCacheEntry* entry = sheet->bullets[0].image;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(sheet->bullets[1].image, nullptr);
    std::vector<Elem*> items = ItemParagraphs(page);
    EXPECT_EQ(page.ParaOf(items[0])->firstIndent, 32 + 8);
    EXPECT_EQ(page.ParaOf(items[1])->firstIndent, 18);
    page.Layout();
    EXPECT_EQ(sheet->bullets[0].image, entry);
    EXPECT_EQ(Drawn(page), (std::vector<std::string>{"image 28,4,60,36", "oval 54,-18,62,-10 solid 000000"}));
}

TEST_F(ListMarkers, RenumberingDrawsAgainTheVisibleItemsWhoseNumbersChanged) {
    ViewPage& page = Laid("<OL><LI>a<LI>b<LI>c<LI VALUE=20>d<LI>e</OL><OL><LI>f<LI>g<LI>h<LI>i<LI>j</OL>");
    Drawn(page);
    std::vector<Elem*> items = ItemParagraphs(page);
    // A new item after b, as the editor splices one in: its Elems, then a
    // VPara for each where its neighbours' are.
    auto insertAfter = [&](Elem* item) {
        auto* li = static_cast<Elem*>(myalloc(sizeof(Elem)));
        auto* p = static_cast<Elem*>(myalloc(sizeof(Elem)));
        li->code = TAG_LI;
        li->parent = item->parent;
        li->next = item->next;
        item->next = li;
        li->children = p;
        p->code = TAG_P;
        p->parent = li;
        ViewPage::SetText(p, "new");
        page.InsertParaAfter(li, item);
        return page.InsertParaUnder(p, li);
    };
    Selection range{};
    range.end.vpara = insertAfter(items[1]->parent);
    page.Layout();
    harness.app().record_draws(page.drawing());
    harness.app().clear_draws();
    ViewRenumberList(page.view(), &range);
    // c became 4; d keeps its VALUE, e its 21.
    std::vector<std::string> texts;
    for (const kittest::DrawCall& call : harness.app().draws())
        if (call.call == "draw_text") texts.push_back(call.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"4"}));
    EXPECT_EQ(page.ParaOf(items[2])->lastNumber, 4);

    // In the second list, only what the window shows: it ends at 316, where
    // i (now 5) starts.
    Drawn(page);
    range.end.vpara = insertAfter(items[6]->parent);
    page.Layout();
    page.view()->clientHeight = 316;
    harness.app().clear_draws();
    ViewRenumberList(page.view(), &range);
    texts.clear();
    for (const kittest::DrawCall& call : harness.app().draws())
        if (call.call == "draw_text") texts.push_back(call.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"4"}));
    // An edit outside any numbered list draws nothing.
    range.end.vpara = page.ParaOf(items[0])->parent->parent;
    harness.app().clear_draws();
    ViewRenumberList(page.view(), &range);
    EXPECT_TRUE(harness.app().draws().empty());
}
