/*
 * Checks how colour texts turn into COLOR values, how the colour names fill a list control, and
 * how a window's palette is put together from the style sheet, the page and its pictures. The
 * string table and the colour state outlive a test, so the fixture puts both back before and after
 * it. The palette tests make pictures with known colour tables, wrap them in image cache entries,
 * and hang those on the VParas of a page that was mirrored but needs no fetched picture. Then they
 * call the colour functions, read the palette back from the window, and measure how near the
 * wanted colours lie to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/attr.h"
#include "kit/dlg.h"
#include "kit/res.h"
#include "kit/test_driver.h"
#include "kit/win.h"
#include "lib/lhtml/elem.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/strings.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

// The strings are registered first and the colour state is reset after them. The test of the names
// keeps to the same order when it changes the table, so that the names come from the table as it
// then stands.
class Colors : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterStrings();
        ColorReset();
    }
    // Done again here because a test may leave French words or a cleared table behind, which would
    // reach tests outside this fixture in the same process.
    void TearDown() override {
        ResRegisterStrings();
        ColorReset();
    }
};

// The order counts: the rows of the list control are compared with this vector as a whole. Three
// greys stand here in two spellings, both of which are offered. "Normal" is no colour and is added
// by the test that asks for it.
const std::vector<std::string> kNames = {"red",      "green",    "blue",  "cyan",      "magenta",
                                         "yellow",   "black",    "darkgray", "darkgrey", "gray",
                                         "grey",     "lightgray", "lightgrey", "white"};

}  // namespace

TEST_F(Colors, ParseReadsNamesHexadecimalAndDecimalTexts) {
    // A named colour carries a number in its top byte (red is 0x01FF0000), while a colour read
    // from digits leaves that byte 0. The two are therefore unequal as COLOR values even when red,
    // green and blue agree, and the expected values must be written with the top byte.
    struct Case {
        const char* text;
        COLOR color;  // for an unreadable text: what it gives without the error flag
        bool unreadable;
    };
    // Twelve digits are four to a component, of which the upper two stay: feff gives FE, so the
    // value is cut and not rounded. 300 is 0x12C and keeps 2C, -1 keeps FF and 256 keeps 00, which
    // makes "-1 0 256" a pure red. An unreadable text without the error flag gives 0x07000000,
    // whose colour bytes are black.
    const Case cases[] = {
        {"red", 0x01FF0000, false},
        {"RED", 0x01FF0000, false},
        {"rEd", 0x01FF0000, false},
        {"Grey", 0x09808080, false},
        {"darkgray", 0x08404040, false},
        {"lightgrey", 0x0AC0C0C0, false},
        {"white", 0x0BFFFFFF, false},
        {"#ff8000", 0xFF8000, false},
        {"#FF8000", 0xFF8000, false},
        {"#f80", 0xF08000, false},  // one digit d gives 16 * d
        {"#fff", 0xF0F0F0, false},
        {"#ffff80000000", 0xFF8000, false},
        {"#ffffffffffff", 0xFFFFFF, false},
        {"#feff00000000", 0xFE0000, false},
        {"255 128 0", 0xFF8000, false},
        {"  10\t20\n30", 0x0A141E, false},
        {"-1 0 256", 0xFF0000, false},  // each number keeps its low byte
        {"300 0 1", 0x2C0001, false},
        {"99999999999999999999 0 0", 0xFF0000, false},
        {"+1 +2 +3", 0x010203, false},
        {"0 128 128 and more", 0x008080, false},
        {"#ff800", 0x07000000, true},  // five digits: read as decimals, which fails
        {"#gg0000", 0x07000000, true},
        {"#ff80000", 0x07000000, true},
        {"#", 0x07000000, true},
        {"1 2", 0x07000000, true},  // fewer than three numbers
        {"1, 2, 3", 0x07000000, true},
        {"purple", 0x07000000, true},
        {"", 0x07000000, true},
        {"- 1 2 3", 0x07000000, true},
    };
    // Both settings of the flag are tried on the same text: a readable one must give the same
    // colour either way, and the flag may change the result for an unreadable one alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorParse(c.text, false), c.color);
        EXPECT_EQ(ColorParse(c.text, true), c.unreadable ? COLOR_PARSE_ERROR : c.color);
    }
    // A null text counts as unreadable, not as a mistake of the caller.
    EXPECT_EQ(ColorParse(nullptr, false), COLOR_BLACK);
    EXPECT_EQ(ColorParse(nullptr, true), COLOR_PARSE_ERROR);
}

// The two French rows are laid over the full table from SetUp. So "rouge" and "blanc" take the
// places of "red" and "white", while "blue", which has no new row, keeps its word.
TEST_F(Colors, NamesAreTheStringTablesWords) {
    const KitStringRes french[] = {{STR_COLOR_RED, "rouge"}, {STR_COLOR_WHITE, "blanc"}};
    KitResRegisterStrings(french, 2);
    ColorReset();
    EXPECT_EQ(ColorParse("Rouge", true), COLOR_RED);
    EXPECT_EQ(ColorParse("blanc", true), COLOR_WHITE);
    EXPECT_EQ(ColorParse("red", true), COLOR_PARSE_ERROR) << "the table's word replaces the name";
    EXPECT_EQ(ColorParse("blue", true), COLOR_BLUE);

    // A row the string table lacks keeps its own word.
    KitResClearStrings();
    ColorReset();
    EXPECT_EQ(ColorParse("red", true), COLOR_RED);
}

TEST_F(Colors, FillListOffersTheFourteenNamesAndNormalWhenAsked) {
    kittest::App app;
    // The WIN_NONE row ends the definition. The list's id is 4, by which it is fetched from the
    // finished dialog.
    const WIN_DEF dialogDef[] = {
        {WIN_MODELESS, {100, 100, 300, 300}, "Edit Style", 309, 0, 0},
        {CTL_LIST, {10, 10, 180, 180}, nullptr, 4, 0, 0},
        {WIN_NONE, {}, nullptr, 0, 0, 0},
    };
    WINDOW dialog = xvt_dlg_create_def(dialogDef, 0, kittest::ignore_events, 0);
    ASSERT_NE(dialog, NULL_WIN);
    WINDOW list = xvt_win_get_ctl(dialog, 4);
    ASSERT_NE(list, NULL_WIN);

    ColorFillList(list, false);
    EXPECT_EQ(kittest::rows(list), kNames);
    ColorFillList(list, true);
    std::vector<std::string> withNormal = kNames;
    withNormal.push_back("Normal");
    EXPECT_EQ(kittest::rows(list), withNormal) << "refilled, not added to";
    // Filling without "Normal" after a fill with it shows that the extra row goes away again.
    ColorFillList(list, false);
    EXPECT_EQ(kittest::rows(list), kNames);
}

TEST_F(Colors, OnlyMonochromeAndDirectColourDisplaysNeedNoPalette) {
    struct Case {
        long display;
        bool needsNone;
    };
    const Case cases[] = {
        {DISPLAY_MONO, true},       {DISPLAY_GRAY_16, false},    {DISPLAY_GRAY_256, false},
        {DISPLAY_COLOR_16, false},  {DISPLAY_COLOR_256, false},  {DISPLAY_DIRECT, true},
    };
    for (const Case& c : cases) {
        // The display type is given when the App is made, so each case needs an App of its own.
        // The reset comes before it, so that no answer found for the previous display can carry
        // over.
        ColorReset();
        kittest::Options options;
        options.attrs[ATTR_DISPLAY_TYPE] = c.display;
        kittest::App app(nullptr, options);
        EXPECT_EQ(ColorNeedsNoPalette(), c.needsNone) << c.display;
    }
    EXPECT_EQ(ColorDefaultPalette(), xvt_palet_default());
    // Asked twice, it must give the same handle and not a new palette for each call.
    EXPECT_EQ(ColorDefaultPalette(), ColorDefaultPalette());
}

namespace {

// An 8-bit picture whose table holds the colours.
IMAGE Mapped(const std::vector<COLOR>& table) {
    IMAGE image = xvt_image_create(IMAGE_MAPPED, 4, 4);
    // The size of the table is set before its entries. The pixels are left as they were created,
    // since these tests look at the colour table and not at what the picture shows.
    xvt_image_set_ncolors(image, short(table.size()));
    for (size_t i = 0; i < table.size(); ++i) xvt_image_set_clut(image, short(i), table[i]);
    return image;
}

// An entry of its own showing the picture, with the flags.
ImageCacheEntry* Showing(IMAGE image, uint16_t flags = IMAGE_LOADED) {
    // The counter runs on through the whole process, so each entry gets an address of its own and
    // the cache cannot hand back one that an earlier test has filled.
    static int n = 0;
    std::string url = "http://h/palette/" + std::to_string(n++) + ".gif";
    ImageCacheEntry* entry = ImageGetEntry(url.c_str(), nullptr, nullptr);
    entry->image = image;
    entry->flags = flags;
    return entry;
}

// n colours a step apart from the first, in one component.
std::vector<COLOR> Ramp(COLOR first, COLOR step, int n) {
    // Ramp(0x008000, 0x000200, 64) runs from 0x008000 to 0x00FE00. The caller must choose step and
    // count so that the component does not pass 0xFF, since the addition would carry into the next
    // one.
    std::vector<COLOR> colors;
    for (int i = 0; i < n; ++i) colors.push_back(first + step * COLOR(i));
    return colors;
}

// 256 near shades: 32 steps of 4 in one component by 8 steps of 4 in
// another, from the first colour.
std::vector<COLOR> Shades(COLOR first, int fastShift, int slowShift) {
    // From 0x800000 with shifts 16 and 8, i = 33 gives 0x840400: one fast step and one slow step.
    // The fast component rises by at most 124 and the slow one by 28, so a start of 0x80 in the
    // fast one stays within its byte.
    std::vector<COLOR> colors;
    for (int i = 0; i < 256; ++i)
        colors.push_back(first + (COLOR(4 * (i % 32)) << fastShift) + (COLOR(4 * (i / 32)) << slowShift));
    return colors;
}

// An object to be put on a paragraph: its kind, and its picture's cache entry, which may be null.
struct Shown {
    int16_t kind;
    ImageCacheEntry* entry;
};

// The VPara's objects, made as layout makes them (the VPara frees them).
void SetObjects(VPara* vpara, const std::vector<Shown>& shown) {
    // The array comes from myalloc because the VPara releases it later. An earlier array is not
    // released here, so this is meant for paragraphs whose page text gave them no objects.
    vpara->objects = static_cast<EmbeddedObj*>(myalloc(sizeof(EmbeddedObj) * shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        vpara->objects[i].kind = shown[i].kind;
        vpara->objects[i].image = shown[i].entry;
    }
    vpara->objectCount = vpara->objectCapacity = int32_t(shown.size());
}

int Distance(COLOR a, COLOR b) {
    // The largest difference among the three components, not their sum. The top byte is left out,
    // so a named colour and the same colour read from digits are 0 apart.
    int d = 0;
    for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

std::vector<COLOR> PaletteOf(WINDOW win) {
    // The window hands out a palette that the caller has to destroy. It is given up here once its
    // colours are copied, as the tests also count the live palettes. The vector starts at full
    // size and is then cut to the number of colours returned.
    PALETTE palette = xvt_vobj_get_palet(win);
    std::vector<COLOR> colors(PALETTE_MAX);
    colors.resize(size_t(xvt_palet_get_colors(palette, colors.data(), PALETTE_MAX)));
    xvt_palet_destroy(palette);
    return colors;
}

// How far the colour is from the nearest of the palette's.
int Nearest(COLOR color, const std::vector<COLOR>& palette) {
    // 256 is more than two colours can differ by, so an empty palette can never look like a match.
    int best = 256;
    for (COLOR c : palette) best = std::min(best, Distance(color, c));
    return best;
}

}  // namespace

TEST_F(Colors, OnlyLoadedEightBitPicturesOfImageObjectsCount) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& page = harness.Open("<P>first<UL><LI>one<UL><LI>deep</UL><LI>two</UL><P>last");
    page.MirrorParas();
    std::vector<VPara*> paras;
    for (Elem* elem : page.Elems())
        if (VPara* vpara = page.ParaOf(elem)) paras.push_back(vpara);
    // Pictures go on the first, the deepest and the last paragraph, so that the walk over the tree
    // has to go down into nested lists and come back up again.
    VPara* deepest = paras.front();
    auto depth = [](VPara* v) {
        int d = 0;
        for (; v->parent; v = v->parent) ++d;
        return d;
    };
    for (VPara* v : paras)
        if (depth(v) > depth(deepest)) deepest = v;
    ASSERT_GE(depth(deepest), 2) << "the walk goes down into children";

    IMAGE rgb = xvt_image_create(IMAGE_RGB, 2, 2);
    ImageCacheEntry* first = Showing(Mapped({0x112233}));
    ImageCacheEntry* input = Showing(Mapped({0x445566}));
    ImageCacheEntry* last = Showing(Mapped({0x778899}));
    ImageCacheEntry* pending = Showing(Mapped({0x010101}), IMAGE_FETCHING);
    ImageCacheEntry* direct = Showing(rgb);
    ImageCacheEntry* broken = Showing(ImageBrokenIcon(), IMAGE_BROKEN | IMAGE_LOADED);
    ImageCacheEntry* button = Showing(Mapped({0x020202}));
    // Three of these count: first, input and last. The submit button has a colour table but is the
    // wrong kind of object, pending is still being fetched, direct is an RGB picture without a
    // table, and broken carries the broken flag. The last object has no entry at all and must be
    // stepped over.
    SetObjects(paras.front(), {{OBJ_IMAGE, first}, {OBJ_SUBMIT, button}, {OBJ_IMAGE, pending}});
    SetObjects(deepest, {{OBJ_IMAGE, direct}, {OBJ_IMAGE_INPUT, input}, {OBJ_IMAGE, broken}});
    SetObjects(paras.back(), {{OBJ_IMAGE, last}, {OBJ_IMAGE, nullptr}});

    VPara* root = page.view()->root;
    EXPECT_EQ(ColorCountImagePalettes(root), 3);
    struct Case {
        int start, capacity;
        std::vector<ImageCacheEntry*> stored;  // from index start on
    };
    // The capacity is the end of the array, counted from index 0, not the room left after start.
    // Start 2 with capacity 2 therefore stores nothing and returns 2, and start 1 with capacity 4
    // fills indexes 1 to 3 and returns 4.
    const Case cases[] = {
        {0, 3, {first, input, last}},
        {1, 4, {first, input, last}},
        {0, 2, {first, input}},  // no further than the capacity
        {2, 2, {}},
    };
    for (const Case& c : cases) {
        std::vector<ImageCacheEntry*> array(4, nullptr);
        int next = ColorCollectImagePalettes(root, array.data(), c.start, c.capacity);
        EXPECT_EQ(next, c.start + int(c.stored.size()));
        EXPECT_EQ(std::vector<ImageCacheEntry*>(array.begin() + c.start, array.begin() + next), c.stored);
    }
    // A view without a tree has no pictures to count.
    EXPECT_EQ(ColorCountImagePalettes(nullptr), 0);
}

TEST_F(Colors, APagesPaletteGivesEveryPictureItsMainColoursBeforeAnyNuances) {
    testsupport::ViewHarnessOptions options;
    options.attrs[ATTR_DISPLAY_TYPE] = DISPLAY_COLOR_256;
    testsupport::ViewHarness harness(options);
    testsupport::ViewPage& page =
        harness.Open("<BODY BGCOLOR=\"#102030\" TEXT=\"#405060\"><P>reds<P>blues", "http://h/palette/page.html");
    page.MirrorParas();
    // Two pictures of 256 near shades each, with no colour in common, and a
    // background of 64: at tolerance 1 alone the first would fill the
    // palette by itself.
    const std::vector<COLOR> reds = Shades(0x800000, 16, 8);
    const std::vector<COLOR> blues = Shades(0x000080, 0, 8);
    const std::vector<COLOR> greens = Ramp(0x008000, 0x000200, 64);
    // A paragraph without children can take a picture of its own, so the reds and the blues land
    // on two different places of the page.
    std::vector<VPara*> leaves;
    for (Elem* elem : page.Elems())
        if (VPara* vpara = page.ParaOf(elem); vpara && !vpara->firstChild) leaves.push_back(vpara);
    ASSERT_GE(leaves.size(), 2u);
    SetObjects(leaves[0], {{OBJ_IMAGE, Showing(Mapped(reds))}});
    SetObjects(leaves[1], {{OBJ_IMAGE, Showing(Mapped(blues))}});
    page.doc()->bgImage = Showing(Mapped(greens));
    PageView* view = page.view();
    view->tools->backgroundImage = page.doc()->bgImage;
    // The default sheet is shared with other tests, so its old colour text is kept and put back at
    // the end. "10 11 12" is a colour that nothing else on the page uses: found as 0x0A0B0C in the
    // palette, it must have come from the sheet.
    char* bold = StyleDefault->type[STYLE_TYPE_B].color;
    StyleDefault->type[STYLE_TYPE_B].color = StrDup("10 11 12");

    long before = kittest::live_palettes();
    // Earlier events are dropped, so the one update counted below belongs to this call. Pending
    // work is not run in between, which is what shows that the painting happens at once.
    harness.app().clear_events();
    ColorSetViewPalette(view);
    EXPECT_EQ(kittest::live_palettes(), before + 1);
    ASSERT_EQ(harness.app().updates(page.drawing()).size(), 1u) << "painted again at once";
    RCT painted = harness.app().updates(page.drawing())[0];
    EXPECT_EQ(painted.bottom - painted.top, view->clientHeight) << "all of it";
    std::vector<COLOR> palette = PaletteOf(page.frame());
    EXPECT_EQ(palette.size(), size_t(PALETTE_MAX)) << "the nuances fill what is left";
    EXPECT_EQ(PaletteOf(page.drawing()), palette);
    // These must be in the palette exactly. 0x0A0B0C is the bold colour set above, 0x102030 and
    // 0x405060 are the page's background and text.
    for (COLOR c : {COLOR(0x0A0B0C), COLOR(0x0000FF), COLOR(0x008080), COLOR(0xFF00FF), COLOR(0xC0C0C0),
                    COLOR(0x102030), COLOR(0x405060)})
        EXPECT_EQ(Nearest(c, palette), 0) << std::hex << c << ": the sheet's and the page's colours";
    // The three tables hold 576 colours, so the test asks for nearness and not for each shade
    // itself: no component may be more than 15 off.
    int worst = 0;
    for (const std::vector<COLOR>* table : {&reds, &blues, &greens})
        for (COLOR c : *table) worst = std::max(worst, Nearest(c, palette));
    EXPECT_LE(worst, 15) << "every shade of every picture has a colour near it";
    // Painted again whole, background first: its pixmap was made again from
    // the picture under the new palette.
    EXPECT_EQ(view->tools->backgroundImage, page.doc()->bgImage) << "the background pixmap is made again";

    // The next window's palette replaces it: one of the program's own at a time.
    ColorSetViewPalette(view);
    EXPECT_EQ(kittest::live_palettes(), before + 1);
    MemFree(StyleDefault->type[STYLE_TYPE_B].color);
    StyleDefault->type[STYLE_TYPE_B].color = bold;
}

TEST_F(Colors, ADisplayThatNeedsNoPaletteGetsTheDefaultOne) {
    for (long display : {DISPLAY_DIRECT, DISPLAY_MONO}) {
        ColorReset();
        testsupport::ViewHarnessOptions options;
        options.attrs[ATTR_DISPLAY_TYPE] = display;
        testsupport::ViewHarness harness(options);
        testsupport::ViewPage& page = harness.Open("<P>plain");
        page.MirrorParas();
        // Fifty reds on the page would pull a palette of its own towards them. Getting the default
        // palette nevertheless shows that the picture was not looked at.
        SetObjects(page.view()->root, {{OBJ_IMAGE, Showing(Mapped(Ramp(0x370000, 0x010000, 50)))}});
        long before = kittest::live_palettes();
        ColorSetViewPalette(page.view());
        // The default palette is shared, so no new one may come to life here.
        EXPECT_EQ(kittest::live_palettes(), before);
        EXPECT_EQ(PaletteOf(page.frame()), PaletteOf(page.drawing()));
        PALETTE standard = xvt_palet_default();
        std::vector<COLOR> colors(PALETTE_MAX);
        colors.resize(size_t(xvt_palet_get_colors(standard, colors.data(), PALETTE_MAX)));
        EXPECT_EQ(PaletteOf(page.frame()), colors) << display;
    }
}
