#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/attr.h"
#include "kit/dlg.h"
#include "kit/res.h"
#include "kit/test_driver.h"
#include "kit/win.h"
#include "res/strings.h"
#include "view/services.h"

namespace {

class Colors : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterStrings();
        ColorReset();
    }
    void TearDown() override {
        ResRegisterStrings();
        ColorReset();
    }
};

const std::vector<std::string> kNames = {"red",      "green",    "blue",  "cyan",      "magenta",
                                         "yellow",   "black",    "darkgray", "darkgrey", "gray",
                                         "grey",     "lightgray", "lightgrey", "white"};

}  // namespace

TEST_F(Colors, ParseReadsNamesHexadecimalAndDecimalTexts) {
    struct Case {
        const char* text;
        COLOR color;  // for an unreadable text: what it gives without the error flag
        bool unreadable;
    };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorParse(c.text, false), c.color);
        EXPECT_EQ(ColorParse(c.text, true), c.unreadable ? COLOR_PARSE_ERROR : c.color);
    }
    EXPECT_EQ(ColorParse(nullptr, false), COLOR_BLACK);
    EXPECT_EQ(ColorParse(nullptr, true), COLOR_PARSE_ERROR);
}

TEST_F(Colors, NamesAreTheStringTablesWords) {
    const KitStringRes french[] = {{299, "rouge"}, {325, "blanc"}};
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
        ColorReset();
        kittest::Options options;
        options.attrs[ATTR_DISPLAY_TYPE] = c.display;
        kittest::App app(nullptr, options);
        EXPECT_EQ(ColorNeedsNoPalette(), c.needsNone) << c.display;
    }
    EXPECT_EQ(ColorDefaultPalette(), xvt_palet_default());
    EXPECT_EQ(ColorDefaultPalette(), ColorDefaultPalette());
}
