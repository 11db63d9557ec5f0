/*
 * Tests the style model: the built-in sheet, the list of sheets linked behind it, and the lookups
 * that turn keys, emphasis codes and file names into indexes or records. The fixture hands over a
 * newly initialised model, so the shared StyleCurrent and StyleDefault pointers start at the
 * built-in sheet. Tests commonly take a StyleCopy of that sheet and change the copy, then either
 * free it themselves or append it, after which it belongs to the list. The checks read the records
 * directly, with small helpers that turn null fonts and null texts into strings that can be
 * compared. Lookups that need no sheet run without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/dlg.h"
#include "kit/font.h"
#include "kit/list.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/strings.h"
#include "res/strings.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

// Every test starts from the program's string table and a fresh style model,
// and frees every sheet at its end.
class StyleSheets : public ::testing::Test {
protected:
    // StyleInit gets no file name, so the tests see the built-in defaults and nothing read from
    // disk. A test that needs another start calls StyleFreeAll first and then StyleInit again.
    void SetUp() override {
        ResRegisterStrings();
        StyleInit(nullptr);
    }
    // StyleFreeAll reaches the sheets in the list. A StyleCopy that was never appended is not
    // among them, so the test that made it must pass it to StyleFree or StyleUnload.
    void TearDown() override { StyleFreeAll(); }
};

// A null font gives an empty text, so a missing font shows up as a failed comparison and not as a
// crash. The returned string is a copy, since buf is gone once the function returns.
std::string Family(FONT_OBJ font) {
    char buf[100];
    return font ? xvt_font_get_family(font, buf, sizeof buf) : "";
}

// A std::string must not be built from a null pointer. Wrapping both sides of a comparison in this
// helper makes null equal to null and different from an empty text.
std::string Text(const char* s) { return s ? s : "(null)"; }

// Stand-ins for image cache entries: a sheet only compares and hands on the
// pointers, never reads what they point at.
ImageCacheEntry* FakeEntry(int n) {
    // The array is static so that the same n gives the same address on every call, which lets a
    // later FakeEntry(1) be compared with an earlier one. Valid n run from 0 to 7; the tests go up
    // to 4, the last bullet level plus one.
    static char places[8];
    return reinterpret_cast<ImageCacheEntry*>(&places[n]);
}

// Follows the next links from the built-in sheet, which is therefore the first element. A size of
// 1 means that no other sheet is linked. The walk ends at a null link, so a sheet linked in twice
// could keep it from ending.
std::vector<StyleSheet*> Listed() {
    std::vector<StyleSheet*> out;
    for (StyleSheet* s = StyleBuiltIn(); s; s = s->next) out.push_back(s);
    return out;
}

}  // namespace

// Row i of the table is checked against index i of the keys, the display names and the sheet's
// entries, so the rows must stay in the order of the paragraph kinds. Moving a kind without moving
// its row fails on the key first.
TEST_F(StyleSheets, TheBuiltInSheetHoldsTheDefaultOfEveryParagraphKind) {
    struct Case {
        const char* key;
        const char* displayName;
        const char* family;
        long points;
        unsigned long style;
        int firstIndent, otherIndent, alignment;
    };
    const Case cases[STYLE_PARA_COUNT] = {
        {"Normal", "Normal", "times", 12, 0, 0, 0, STYLE_ALIGN_LEFT},
        {"Header1", "Hdg 1", "times", 24, 0x1, 0, 0, STYLE_ALIGN_CENTRE},
        {"Header2", "Hdg 2", "times", 18, 0x1, 0, 0, STYLE_ALIGN_LEFT},
        {"Header3", "Hdg 3", "times", 18, 0, 0, 0, STYLE_ALIGN_LEFT},
        {"Header4", "Hdg 4", "times", 14, 0x1, 0, 0, STYLE_ALIGN_LEFT},
        {"Header5", "Hdg 5", "times", 14, 0, 0, 0, STYLE_ALIGN_LEFT},
        {"Header6", "Hdg 6", "times", 12, 0, 18, 18, STYLE_ALIGN_LEFT},
        {"BlockQuote", "BlockQuote", "times", 12, 0, 24, 24, STYLE_ALIGN_LEFT},
        {"Pre", "Preformatted", "courier", 12, 0, 0, 0, STYLE_ALIGN_LEFT},
        {"Listing", "Lineprinter Listing", "courier", 10, 0, 0, 0, STYLE_ALIGN_LEFT},
        {"Address", "Address", "times", 12, 0x2, 24, 24, STYLE_ALIGN_LEFT},
    };
    const StyleSheet* sheet = StyleBuiltIn();
    for (int i = 0; i < STYLE_PARA_COUNT; ++i) {
        const Case& c = cases[i];
        const ParaStyle& p = sheet->para[i];
        SCOPED_TRACE(c.key);
        EXPECT_STREQ(StyleParaKeys[i], c.key);
        EXPECT_EQ(Text(StyleParaNames[i]), c.displayName);
        // An ASSERT ends the test at once, which matters here because the size and style calls
        // below are given the font with no further check.
        ASSERT_NE(p.font, nullptr);
        EXPECT_EQ(Family(p.font), c.family);
        EXPECT_EQ(xvt_font_get_size(p.font), c.points);
        EXPECT_EQ(xvt_font_get_style(p.font), c.style);
        // The space before is 12 for each paragraph kind, headings included, so it is checked here
        // and has no column in the table.
        EXPECT_EQ(p.spaceBefore, 12);
        EXPECT_EQ(p.firstIndent, c.firstIndent);
        EXPECT_EQ(p.otherIndent, c.otherIndent);
        EXPECT_EQ(p.alignment, c.alignment);
        EXPECT_EQ(p.color, nullptr);
    }
    // Both tables hold one slot more than there are kinds, and that slot is null. StyleFindName is
    // given a table without a count, so it needs this mark to know where to stop.
    EXPECT_EQ(StyleParaKeys[STYLE_PARA_COUNT], nullptr);
    EXPECT_EQ(StyleParaNames[STYLE_PARA_COUNT], nullptr);
}

// Emphasis is a set of bits: 0x40002 for Anchor is underline 0x40000 with italic 0x2, and 0x8002
// for CachedAnchor is dashed 0x8000 with italic 0x2. A null font means that the style brings none
// of its own, and a null colour that it names none. As with the paragraph kinds, the row order is
// the index order.
TEST_F(StyleSheets, TheBuiltInSheetHoldsTheDefaultOfEveryCharacterStyle) {
    struct Case {
        const char* key;
        const char* displayName;
        uint32_t emphasis;
        bool courier;  // a 12-point plain courier font, else none
        const char* color;
    };
    const Case cases[STYLE_TYPE_COUNT] = {
        {"B", "Bold", 0x1, false, nullptr},
        {"I", "Italic", 0x2, false, nullptr},
        {"U", "Underline", 0x40000, false, nullptr},
        {"TT", "Fixed", 0, true, nullptr},
        {"Citation", "Citation", 0x2, false, nullptr},
        {"Code", "Code", 0, true, nullptr},
        {"Definition", "Definition", 0x1, false, nullptr},
        {"Emphasis", "Emphasis", 0x1, false, nullptr},
        {"KeyBoard", "Keyboard", 0, true, nullptr},
        {"Sample", "Sample", 0, true, nullptr},
        {"Strong", "Strong", 0x1, false, "red"},
        {"Sub", "Subscript", 0x10000, false, nullptr},
        {"Sup", "Superscript", 0x20000, false, nullptr},
        {"Variable", "Variable", 0, true, nullptr},
        {"Anchor", "Link Anchor", 0x40002, false, "blue"},
        {"CachedAnchor", "Link Cached Anchor", 0x8002, false, "0 128 128"},
        {"AnchorPoint", "Anchor", 0x2, false, "magenta"},
    };
    const StyleSheet* sheet = StyleBuiltIn();
    for (int i = 0; i < STYLE_TYPE_COUNT; ++i) {
        const Case& c = cases[i];
        const TypeStyle& t = sheet->type[i];
        SCOPED_TRACE(c.key);
        EXPECT_STREQ(StyleTypeKeys[i], c.key);
        EXPECT_EQ(Text(StyleTypeNames[i]), c.displayName);
        EXPECT_EQ(t.emphasis, c.emphasis);
        if (c.courier) {
            // The font must exist before its size and style are asked for, hence ASSERT here and
            // EXPECT in the other branch, where null is the wanted answer.
            ASSERT_NE(t.font, nullptr);
            EXPECT_EQ(Family(t.font), "courier");
            EXPECT_EQ(xvt_font_get_size(t.font), 12);
            EXPECT_EQ(xvt_font_get_style(t.font), 0u);
        } else {
            EXPECT_EQ(t.font, nullptr);
        }
        // Both sides go through Text because most rows have no colour; two nulls then compare as
        // equal.
        EXPECT_EQ(Text(t.color), Text(c.color));
    }
    EXPECT_EQ(StyleTypeKeys[STYLE_TYPE_COUNT], nullptr);
    EXPECT_EQ(StyleTypeNames[STYLE_TYPE_COUNT], nullptr);
}

TEST_F(StyleSheets, TheBuiltInSheetHoldsTheDefaultListsRulesAndNames) {
    const StyleSheet* sheet = StyleBuiltIn();
    EXPECT_STREQ(sheet->name, "Normal");
    // Each nesting level has its own bullet shape, while the numbering below is decimal at all
    // levels.
    const int bullets[STYLE_LEVEL_COUNT] = {STYLE_BULLET_DISC, STYLE_BULLET_CIRCLE, STYLE_BULLET_SQUARE,
                                            STYLE_BULLET_HOLLOW_SQUARE};
    for (int i = 0; i < STYLE_LEVEL_COUNT; ++i) {
        EXPECT_EQ(sheet->numbering[i], STYLE_NUMBER_DECIMAL) << i;
        EXPECT_EQ(sheet->bullets[i].style, bullets[i]) << i;
        EXPECT_EQ(sheet->bullets[i].imageUrl, nullptr);
        EXPECT_EQ(sheet->bullets[i].image, nullptr);
        // Level keys count from 1 while the arrays count from 0, so index 0 has the key "1" and
        // index 3 the key "4".
        EXPECT_STREQ(StyleLevelKeys[i], std::to_string(i + 1).c_str());
    }
    EXPECT_EQ(StyleLevelKeys[STYLE_LEVEL_COUNT], nullptr);
    EXPECT_EQ(sheet->listFirstIndent, 40);
    EXPECT_EQ(sheet->listOtherIndent, 40);
    EXPECT_EQ(sheet->listFirstSpace, 12);
    EXPECT_EQ(sheet->listItemSpace, 10);
    EXPECT_EQ(sheet->ruleSpaceAbove, 9);
    EXPECT_EQ(sheet->ruleSpaceBelow, 9);
    EXPECT_EQ(sheet->ruleImageUrl, nullptr);
    EXPECT_EQ(sheet->ruleImage, nullptr);
    EXPECT_EQ(sheet->flags, 0u) << "not modified after StyleInit";
    EXPECT_EQ(sheet->next, nullptr);
    // With no file loaded, one record plays three parts: the built-in, the current and the default
    // sheet.
    EXPECT_EQ(StyleCurrent, StyleBuiltIn());
    EXPECT_EQ(StyleDefault, StyleBuiltIn());

    // The order of these names is the index that StyleEmphasisIndex returns and StyleEmphasisCode
    // takes. For example, bold with italic, 0x3, is index 5, "BoldItalic".
    const char* emphasis[STYLE_EMPHASIS_COUNT] = {
        "Normal",     "Bold",           "Italic",          "Underline",      "UnderDash", "BoldItalic", "BoldUnder",
        "BoldDash",   "ItalicUnder",    "ItalicDash",      "BoldItalicUnder", "BoldItalicDash", "Subscript", "Superscript",
    };
    for (int i = 0; i < STYLE_EMPHASIS_COUNT; ++i) EXPECT_EQ(Text(StyleEmphasisNames[i]), emphasis[i]) << i;
    EXPECT_EQ(StyleEmphasisNames[STYLE_EMPHASIS_COUNT], nullptr);
}

TEST_F(StyleSheets, AFailedLoadAtStartLeavesTheBuiltInSheetCurrentAndDefault) {
    // SetUp has already initialised the model, so it is emptied before StyleInit runs a second
    // time with a file name.
    StyleFreeAll();
    testsupport::TempFolder folder;
    // The folder is new and nothing is written to it, so the load has to fail. The built-in sheet
    // must then stay unmodified and without a neighbour in the list, as if no file had been named.
    StyleInit((folder / "missing.stl").c_str());
    EXPECT_EQ(StyleCurrent, StyleBuiltIn());
    EXPECT_EQ(StyleDefault, StyleBuiltIn());
    EXPECT_EQ(StyleBuiltIn()->flags & STYLE_MODIFIED, 0u);
    EXPECT_EQ(StyleBuiltIn()->next, nullptr);
}

// These conversions work on the code alone and need no initialised model, hence plain TEST without
// the fixture.
TEST(StyleEmphasis, CodesAndListLinesAnswerEachOther) {
    struct Case {
        uint32_t code;
        int index;
    };
    // Subscript and superscript bits do not count on the way to an index: 0x20000 alone gives 0,
    // and 0x20001 gives 1 for its bold bit. When underline and dashed are both set, dashed wins,
    // so 0x48003 gives 11, the same as 0x8003, and 0x48000 gives 4.
    const Case toIndex[] = {
        {0x40003, 10}, {0x3, 5},       {0x20000, 0}, {0x10000, 0}, {0, 0},        {0x1, 1},
        {0x2, 2},      {0x40000, 3},   {0x8000, 4},  {0x40001, 6}, {0x8001, 7},   {0x40002, 8},
        {0x8002, 9},   {0x8003, 11},   {0x48003, 11}, {0x20001, 1}, {0x48000, 4},
    };
    for (const Case& c : toIndex) EXPECT_EQ(StyleEmphasisIndex(c.code), c.index) << std::hex << c.code;

    const Case toCode[] = {
        {0x20000, 13}, {0, 14}, {0, 0}, {0, -1}, {0x10000, 12}, {0x8003, 11}, {0x3, 5}, {0x1, 1},
    };
    for (const Case& c : toCode) EXPECT_EQ(StyleEmphasisCode(c.index), c.code) << c.index;
    // The round trip holds for the first twelve lines only. Index 12 gives 0x10000, which
    // StyleEmphasisIndex turns into 0, and index 13 fares the same.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(StyleEmphasisIndex(StyleEmphasisCode(i)), i) << i;
}

// "Norma" and "Normal2" rule out a prefix match in either direction, and "Anchor" must give 14
// although "AnchorPoint" begins with it. "Keyboard" is the display name of the style whose key is
// "KeyBoard", so it is not found. An empty or null key gives -1.
TEST(StyleKeys, FindNameComparesWholeKeysWithCase) {
    struct Case {
        const char* const* table;
        const char* key;
        int index;
    };
    const Case cases[] = {
        {StyleParaKeys, "Normal", 0},        {StyleParaKeys, "Pre", 8},
        {StyleParaKeys, "Address", 10},      {StyleParaKeys, "pre", -1},
        {StyleParaKeys, "Normal2", -1},      {StyleParaKeys, "Norma", -1},
        {StyleParaKeys, "", -1},             {StyleTypeKeys, "AnchorPoint", 16},
        {StyleTypeKeys, "B", 0},             {StyleTypeKeys, "Anchor", 14},
        {StyleTypeKeys, "Keyboard", -1},     {StyleLevelKeys, "4", 3},
        {StyleLevelKeys, "5", -1},           {StyleParaKeys, nullptr, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(StyleFindName(c.table, c.key), c.index) << Text(c.key);
}

TEST_F(StyleSheets, ACopyOwnsItsOwnFontsAndTextsAndSharesTheImages) {
    // The source is itself a copy, so the changes below do not touch the built-in sheet. It gets a
    // distinct value in each place where a copy could wrongly share a pointer or lose data.
    StyleSheet* source = StyleCopy("/styles/source.stl", StyleBuiltIn());
    StyleSetParaEntry(&source->para[STYLE_PARA_NORMAL], StyleMakeFont("Palatino", 0x2, 11), 1, 2, 3,
                      STYLE_ALIGN_RIGHT, "#112233");
    // The texts are heap copies because a sheet owns its strings and releases them when it is
    // freed. The image pointers are borrowed and are handed on as they are.
    source->ruleImageUrl = StrDup("rule.gif");
    source->ruleImage = FakeEntry(0);
    for (int i = 0; i < STYLE_LEVEL_COUNT; ++i) {
        source->bullets[i].style = STYLE_BULLET_IMAGE;
        source->bullets[i].imageUrl = StrDup(("ball" + std::to_string(i) + ".gif").c_str());
        source->bullets[i].image = FakeEntry(i + 1);
    }
    source->flags = STYLE_PENDING | STYLE_FONT_WARNED;

    // An entry may be handed its own colour text.
    StyleSetTypeEntry(&source->type[STYLE_TYPE_STRONG], nullptr, STYLE_EMPH_BOLD, source->type[STYLE_TYPE_STRONG].color);
    EXPECT_STREQ(source->type[STYLE_TYPE_STRONG].color, "red");

    StyleSheet* copy = StyleCopy("/styles/copy.stl", source);
    EXPECT_STREQ(copy->name, "/styles/copy.stl");
    EXPECT_EQ(copy->next, nullptr);
    // Of the source's two flags, the copy keeps the font warning and drops STYLE_PENDING. It gains
    // STYLE_MODIFIED and STYLE_COPY.
    EXPECT_EQ(copy->flags, STYLE_MODIFIED | STYLE_COPY | STYLE_FONT_WARNED);
    EXPECT_EQ(Listed().size(), 1u) << "a copy is not in the list";
    for (int i = 0; i < STYLE_PARA_COUNT; ++i) {
        // The handles must differ while family, size and style agree: each font is made anew from
        // the same description. Comparing the description alone would let a shared handle pass.
        EXPECT_NE(copy->para[i].font, source->para[i].font);
        EXPECT_EQ(Family(copy->para[i].font), Family(source->para[i].font));
        EXPECT_EQ(xvt_font_get_size(copy->para[i].font), xvt_font_get_size(source->para[i].font));
        EXPECT_EQ(xvt_font_get_style(copy->para[i].font), xvt_font_get_style(source->para[i].font));
    }
    EXPECT_NE(copy->para[0].color, source->para[0].color);
    EXPECT_STREQ(copy->para[0].color, "#112233");
    EXPECT_EQ(copy->para[0].alignment, STYLE_ALIGN_RIGHT);
    EXPECT_NE(copy->type[STYLE_TYPE_STRONG].color, source->type[STYLE_TYPE_STRONG].color);
    EXPECT_STREQ(copy->type[STYLE_TYPE_STRONG].color, "red");
    EXPECT_NE(copy->type[STYLE_TYPE_TT].font, source->type[STYLE_TYPE_TT].font);
    // A style without a font stays without one in the copy; no default font is put in its place.
    EXPECT_EQ(copy->type[STYLE_TYPE_B].font, nullptr);
    EXPECT_NE(copy->ruleImageUrl, source->ruleImageUrl);
    EXPECT_STREQ(copy->ruleImageUrl, "rule.gif");
    EXPECT_EQ(copy->ruleImage, FakeEntry(0));
    for (int i = 0; i < STYLE_LEVEL_COUNT; ++i) {
        // The pointers must differ and the texts agree. The image pointer in the same bullet is
        // the one thing that stays the same on both sides.
        EXPECT_NE(copy->bullets[i].imageUrl, source->bullets[i].imageUrl);
        EXPECT_STREQ(copy->bullets[i].imageUrl, source->bullets[i].imageUrl);
        EXPECT_EQ(copy->bullets[i].image, FakeEntry(i + 1));
    }

    // Refonting the copy leaves the source's fonts as they were.
    xvt_font_set_family(copy->para[STYLE_PARA_NORMAL].font, "Helvetica");
    xvt_font_set_size(copy->type[STYLE_TYPE_TT].font, 30);
    // Replacing an entry in the copy drops the font it held there. The source's Code entry must
    // still have its courier font, as checked below.
    StyleSetTypeEntry(&copy->type[STYLE_TYPE_CODE], nullptr, 0x1, "green");
    EXPECT_EQ(Family(source->para[STYLE_PARA_NORMAL].font), "Palatino");
    EXPECT_EQ(xvt_font_get_size(source->type[STYLE_TYPE_TT].font), 12);
    EXPECT_EQ(Family(source->type[STYLE_TYPE_CODE].font), "courier");

    // Freeing the copy leaves every string and font of the source whole.
    StyleFree(copy);
    EXPECT_STREQ(source->name, "/styles/source.stl");
    EXPECT_STREQ(source->para[0].color, "#112233");
    EXPECT_STREQ(source->ruleImageUrl, "rule.gif");
    for (int i = 0; i < STYLE_LEVEL_COUNT; ++i)
        EXPECT_EQ(Text(source->bullets[i].imageUrl), "ball" + std::to_string(i) + ".gif");
    EXPECT_EQ(Family(source->para[STYLE_PARA_PRE].font), "courier");
    EXPECT_STREQ(source->type[STYLE_TYPE_ANCHOR].color, "blue");
    StyleFree(source);
}

// The entries are filled with values unlike the defaults, so whatever survives StyleSetDefaults
// shows up. The name is the exception: it says which sheet this is and must stay.
TEST_F(StyleSheets, SetDefaultsReplacesWhatTheEntriesHeld) {
    StyleSheet* sheet = StyleCopy("/styles/a.stl", StyleBuiltIn());
    StyleSetParaEntry(&sheet->para[3], StyleMakeFont("Palatino", 0, 40), 7, 8, 9, STYLE_ALIGN_JUSTIFY, "white");
    StyleSetTypeEntry(&sheet->type[STYLE_TYPE_B], StyleMakeFont("Garamond", 0, 9), 0x8000, "#fff");
    sheet->ruleImageUrl = StrDup("hr.png");
    sheet->ruleImage = FakeEntry(0);
    sheet->bullets[2].imageUrl = StrDup("dot.png");
    sheet->bullets[2].image = FakeEntry(1);
    sheet->listItemSpace = 99;
    // StyleCopy has already set STYLE_MODIFIED, so the flags are cleared first. Only then does the
    // check at the end show that StyleSetDefaults sets the flag itself, and sets no other.
    sheet->flags = 0;
    StyleSetDefaults(sheet);
    EXPECT_STREQ(sheet->name, "/styles/a.stl");
    EXPECT_EQ(Family(sheet->para[3].font), "times");
    // Index 3 is Header3, so the size goes from the 40 set above back to 18.
    EXPECT_EQ(xvt_font_get_size(sheet->para[3].font), 18);
    EXPECT_EQ(sheet->para[3].alignment, STYLE_ALIGN_LEFT);
    EXPECT_EQ(sheet->para[3].color, nullptr);
    EXPECT_EQ(sheet->type[STYLE_TYPE_B].font, nullptr);
    EXPECT_EQ(sheet->type[STYLE_TYPE_B].emphasis, STYLE_EMPH_BOLD);
    EXPECT_EQ(sheet->type[STYLE_TYPE_B].color, nullptr);
    EXPECT_EQ(sheet->ruleImageUrl, nullptr);
    EXPECT_EQ(sheet->ruleImage, nullptr);
    EXPECT_EQ(sheet->bullets[2].imageUrl, nullptr);
    EXPECT_EQ(sheet->bullets[2].image, nullptr);
    EXPECT_EQ(sheet->listItemSpace, 10);
    EXPECT_EQ(sheet->flags, STYLE_MODIFIED);
    StyleFree(sheet);
}

// The rule image and the last bullet's image are set while the other bullets stay null. This
// checks that the search gets past empty slots, and that a null argument does not match one of
// them.
TEST_F(StyleSheets, ASheetUsesItsRuleAndBulletImagesOnly) {
    StyleSheet* sheet = StyleCopy("/s.stl", StyleBuiltIn());
    sheet->ruleImage = FakeEntry(0);
    sheet->bullets[3].image = FakeEntry(1);
    EXPECT_TRUE(StyleUsesImage(sheet, FakeEntry(0)));
    EXPECT_TRUE(StyleUsesImage(sheet, FakeEntry(1)));
    EXPECT_FALSE(StyleUsesImage(sheet, FakeEntry(2)));
    EXPECT_FALSE(StyleUsesImage(sheet, nullptr)) << "a sheet without some image does not use 'none'";
    EXPECT_FALSE(StyleUsesImage(StyleBuiltIn(), FakeEntry(0)));
    StyleFree(sheet);
}

namespace {

// A Styles Sheet dialog as far as the style model knows it: list control 7.
const WIN_DEF kSheetDialog[] = {
    {WIN_MODELESS, {100, 100, 300, 400}, "Styles Sheet", 307, 0, 0},
    {CTL_LIST, {10, 10, 150, 290}, nullptr, 7, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

}  // namespace

TEST_F(StyleSheets, AppendPutsEachSheetAtItsListPlaceInTheDialog) {
    kittest::App app;
    WINDOW dialog = xvt_dlg_create_def(kSheetDialog, 0, kittest::ignore_events, 0);
    ASSERT_NE(dialog, NULL_WIN);
    WINDOW list = xvt_win_get_ctl(dialog, 7);
    // The test puts in the row of the built-in sheet itself. From then on row n of the control
    // stands for the n-th sheet of the list, counted from 0, so the first appended sheet is
    // expected at row 1 and the third at row 3.
    xvt_list_add(list, -1, StyleBuiltIn()->name);

    StyleSheet* first = StyleCopyAndAppend("/styles/first.stl", StyleBuiltIn(), dialog);
    EXPECT_EQ(kittest::selected_rows(list), std::vector<int>{1});
    EXPECT_EQ(StyleCurrent, first);
    StyleSheet* second = StyleCopyAndAppend("/styles/second.stl", StyleBuiltIn(), dialog);
    StyleSheet* third = StyleCopyAndAppend("/styles/third.stl", StyleBuiltIn(), dialog);
    EXPECT_EQ(kittest::rows(list),
              (std::vector<std::string>{"Normal", "/styles/first.stl", "/styles/second.stl", "/styles/third.stl"}));
    EXPECT_EQ(kittest::selected_rows(list), std::vector<int>{3});
    EXPECT_EQ(StyleCurrent, third);
    EXPECT_EQ(StyleDefault, StyleBuiltIn()) << "appending never changes the default sheet";

    // The handle now names a dialog that no longer exists. StyleCopyAndAppend must still link the
    // sheet in and make it current, with no list control to update.
    xvt_vobj_destroy(dialog);
    StyleSheet* fourth = StyleCopyAndAppend("/styles/fourth.stl", StyleBuiltIn(), dialog);
    EXPECT_EQ(Listed(), (std::vector<StyleSheet*>{StyleBuiltIn(), first, second, third, fourth}));
    EXPECT_EQ(StyleCurrent, fourth);

    // A listed sheet appended again only becomes current: the list stays whole.
    StyleAppend(second, NULL_WIN);
    StyleAppend(StyleBuiltIn(), NULL_WIN);
    EXPECT_EQ(StyleCurrent, StyleBuiltIn());
    EXPECT_EQ(Listed(), (std::vector<StyleSheet*>{StyleBuiltIn(), first, second, third, fourth}));
}

TEST_F(StyleSheets, UnloadTakesASheetOutOfUseAndFreesIt) {
    // Unloading null or the built-in sheet does nothing. The built-in sheet is what the current
    // and default pointers fall back to, so it must keep its name and its fonts.
    StyleUnload(nullptr);
    StyleUnload(StyleBuiltIn());
    EXPECT_STREQ(StyleBuiltIn()->name, "Normal");
    EXPECT_NE(StyleBuiltIn()->para[0].font, nullptr);
    EXPECT_EQ(Listed().size(), 1u);

    StyleSheet* a = StyleCopyAndAppend("/styles/a.stl", StyleBuiltIn(), NULL_WIN);
    StyleSheet* b = StyleCopyAndAppend("/styles/b.stl", StyleBuiltIn(), NULL_WIN);
    StyleSheet* c = StyleCopyAndAppend("/styles/c.stl", StyleBuiltIn(), NULL_WIN);
    // Appending sets StyleCurrent but not StyleDefault, so the default is set by hand. Now a is
    // the default, c is the current sheet, and b is neither, which lets each part of unloading be
    // checked by itself.
    StyleDefault = a;

    // Taking b from the middle must join a to c, and must leave both shared pointers alone as
    // neither of them points at b.
    StyleUnload(b);
    EXPECT_EQ(Listed(), (std::vector<StyleSheet*>{StyleBuiltIn(), a, c}));
    EXPECT_EQ(StyleCurrent, c);
    EXPECT_EQ(StyleDefault, a);

    // The default and the current sheet give their places to the built-in sheet.
    StyleUnload(a);
    EXPECT_EQ(StyleDefault, StyleBuiltIn());
    EXPECT_EQ(StyleCurrent, c);
    StyleUnload(c);
    EXPECT_EQ(StyleCurrent, StyleBuiltIn());
    EXPECT_EQ(Listed(), std::vector<StyleSheet*>{StyleBuiltIn()});

    // A sheet that never entered the list is freed all the same (LeakSanitizer
    // tells otherwise); so is one that is current without being listed.
    StyleUnload(StyleCopy("/styles/loose.stl", StyleBuiltIn()));
    StyleCurrent = StyleCopy("/styles/current.stl", StyleBuiltIn());
    StyleUnload(StyleCurrent);
    EXPECT_EQ(StyleCurrent, StyleBuiltIn());
}

TEST_F(StyleSheets, GetAndFindAnswerOneRecordForEveryWayOfNamingIt) {
    testsupport::TempFolder folder;
    std::string page = folder / "docs/page.htm";
    StyleSheet* local = StyleCopyAndAppend((folder / "docs/site.stl").c_str(), StyleBuiltIn(), NULL_WIN);
    StyleSheet* remote = StyleCopyAndAppend("http://example.org/s/main.stl", StyleBuiltIn(), NULL_WIN);
    // The reference is resolved against base, the address of the page that names the sheet. The
    // fallback is a second base for when the first leads to no sheet; answer is the expected
    // record, or null for none.
    struct Case {
        std::string reference;
        const char* base;
        const char* fallback;
        StyleSheet* answer;
    };
    // References are made absolute before they are compared. With the page in docs, "site.stl"
    // becomes docs/site.stl; "../docs/./site.stl" comes to the same place, and a "#top" part is
    // ignored. The row with a fallback finds nothing beside the local page and then succeeds with
    // the second base. The built-in sheet answers to its plain name with no base at all.
    const Case cases[] = {
        {"site.stl", page.c_str(), nullptr, local},
        {folder / "docs/site.stl", nullptr, nullptr, local},
        {folder / "docs/site.stl", page.c_str(), nullptr, local},
        {"../docs/./site.stl", page.c_str(), nullptr, local},
        {"site.stl#top", page.c_str(), nullptr, local},
        {"Site.stl", page.c_str(), nullptr, nullptr},  // local names keep their case
        {"other.stl", page.c_str(), nullptr, nullptr},
        {"main.stl", "http://example.org/s/index.html", nullptr, remote},
        {"/s/main.stl", "http://example.org/x/y.html", nullptr, remote},
        {"main.stl", page.c_str(), "http://example.org/s/", remote},
        {"http://example.org/s/main.stl", nullptr, nullptr, remote},
        {"http://example.org/S/main.stl", nullptr, nullptr, nullptr},
        {"Normal", nullptr, nullptr, StyleBuiltIn()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(StyleFind(c.reference.c_str(), c.base, c.fallback), c.answer);
        // StyleGet is called only where a sheet is expected, and it must return the very record
        // that StyleFind gave, not a second one for the same file.
        if (c.answer) {
            EXPECT_EQ(StyleGet(c.reference.c_str(), c.base, c.fallback), c.answer);
        }
    }
    EXPECT_EQ(StyleFind(nullptr, page.c_str(), nullptr), nullptr);
    EXPECT_EQ(Listed().size(), 3u) << "finding loads nothing";
}

TEST(StyleDefaultPath, NamesDefaultStlInTheHomeFolder) {
    const char* home = std::getenv("PELICARTE_HOME");
    // The home folder has to be set in the environment; a std::string cannot be built from null,
    // so the test stops here without it.
    ASSERT_NE(home, nullptr);
    std::string expected = std::string(home) + "/default.stl";
    char buf[4096];
    EXPECT_EQ(StyleDefaultPath(buf, sizeof buf), buf);
    EXPECT_EQ(std::string(buf), expected);
    // Filled with x beforehand, so that the empty text below shows that the function wrote the
    // terminator itself. "/default.stl" alone has 12 characters, so 8 bytes are too few whatever
    // the home folder is.
    char small[8] = "xxxxxxx";
    EXPECT_EQ(StyleDefaultPath(small, sizeof small), nullptr);
    EXPECT_STREQ(small, "") << "a path that does not fit is refused, never cut";
}

TEST_F(StyleSheets, FreeAllLeavesOnlyTheEmptyBuiltInSheet) {
    StyleCopyAndAppend("/styles/a.stl", StyleBuiltIn(), NULL_WIN);
    StyleSheet* b = StyleCopyAndAppend("/styles/b.stl", StyleBuiltIn(), NULL_WIN);
    b->bullets[0].imageUrl = StrDup("x.gif");
    // Makes a sheet that is about to be freed the default one. StyleFreeAll must move StyleDefault
    // back to the built-in sheet, or it would be left pointing at freed memory.
    StyleDefault = b;
    StyleFreeAll();
    // The built-in record outlives StyleFreeAll; only its contents go. Its address therefore stays
    // valid, while the name, the fonts and the display names are null until StyleInit runs again.
    const StyleSheet* builtIn = StyleBuiltIn();
    EXPECT_EQ(builtIn->next, nullptr);
    EXPECT_EQ(builtIn->name, nullptr);
    for (const ParaStyle& p : builtIn->para) EXPECT_EQ(p.font, nullptr);
    for (const TypeStyle& t : builtIn->type) {
        EXPECT_EQ(t.font, nullptr);
        EXPECT_EQ(t.color, nullptr);
    }
    EXPECT_EQ(StyleCurrent, builtIn);
    EXPECT_EQ(StyleDefault, builtIn);
    EXPECT_EQ(StyleParaNames[0], nullptr);
    EXPECT_EQ(StyleTypeNames[0], nullptr);
    EXPECT_EQ(StyleEmphasisNames[0], nullptr);

    // The model starts again as new.
    StyleInit(nullptr);
    EXPECT_STREQ(StyleBuiltIn()->name, "Normal");
    EXPECT_EQ(Family(StyleBuiltIn()->para[0].font), "times");
}
