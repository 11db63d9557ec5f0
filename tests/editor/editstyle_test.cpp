// The Edit Style dialog on a copy of a loaded sheet, run modally as a sheet
// shown as a page runs it (no Styles Sheet dialog), driven through its
// controls as the user drives them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/support/programhome.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

struct Resources {
    Resources() { ResRegisterAll(); }
};

// Where the dialog's movable controls stand, by category: (left, top).
using Places = std::map<long, std::pair<int, int>>;
// Control numbers with their places. These six show in every category, and With adds a category's
// own controls to them.
const Places kAlways = {{1, {410, 10}}, {2, {410, 40}}, {17, {19, 12}}, {36, {10, 46}}, {3, {130, 10}}, {4, {130, 45}}};
const Places kParagraphs = {
    {14, {410, 80}},  {32, {19, 93}},   {33, {19, 127}},  {18, {35, 183}},  {21, {128, 183}},
    {19, {35, 213}},  {23, {128, 213}}, {31, {222, 183}}, {27, {354, 183}}, {35, {19, 245}},
    {34, {25, 268}},  {9, {129, 120}},  {10, {80, 180}},  {11, {80, 213}},  {12, {303, 180}},
    {6, {129, 91}},   {29, {19, 160}},  {28, {204, 160}},
};
// Some controls are shared with the paragraphs but stand elsewhere: 33 is at (19, 123) here and at
// (19, 127) there. A change of category therefore has to move controls as well as show and hide
// them.
const Places kTypes = {{14, {410, 80}}, {15, {410, 110}}, {37, {19, 93}}, {33, {19, 123}}, {35, {19, 248}},
                       {34, {25, 268}}, {9, {130, 121}},  {7, {129, 91}}};
// Controls 24 and 30 have the same place because only one shows at a time: 24 for the numbered
// list, 30 for the unnumbered one.
const Places kLists = {
    {25, {19, 93}},   {24, {19, 123}},  {30, {19, 123}},  {18, {35, 183}},  {21, {128, 183}}, {19, {35, 213}},
    {23, {128, 213}}, {22, {222, 183}}, {27, {354, 183}}, {26, {222, 213}}, {20, {354, 213}}, {8, {129, 120}},
    {10, {80, 180}},  {11, {80, 213}},  {12, {303, 180}}, {13, {303, 213}}, {5, {129, 91}},   {29, {19, 160}},
    {28, {204, 160}},
};
// All four also belong to the paragraphs, at other places: 12 moves from (303, 180) to (80, 115).
const Places kRule = {{28, {19, 93}}, {31, {35, 118}}, {27, {128, 118}}, {12, {80, 115}}};

// Each test hands Edit a body that works the dialog's controls and ends by closing it. While the
// body runs, StyleCurrent is the dialog's copy and sheet_ the untouched original; after OK the
// same sheet_ holds the edited values, after Cancel its old ones. Tests therefore look at
// StyleCurrent inside the body and at sheet_ after it. The file is a third place to check, and it
// is written later, by a task.
class EditStyle : public ::testing::Test {
protected:
    void SetUp() override {
        // The file holds a heading and no styles, so the values the tests find, such as the block
        // quote's indent of 24, are defaults and not read from it. The text is read back after
        // loading, as the baseline for tests that expect no save.
        path_ = folder_.Write("edited.stl", "STYLE\n");
        sheet_ = StyleLoad(path_.c_str(), NULL_WIN, nullptr, nullptr);
        ASSERT_TRUE(sheet_);
        before_ = folder_.Read("edited.stl");
    }
    kittest::App& app() { return harness_.app(); }
    static WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

    // The dialog on a copy of the sheet, answered by body; the font dialogs
    // it shows are answered by fonts, scripted after it.
    void Edit(const std::function<void(WINDOW)>& body, const std::function<void()>& fonts = nullptr) {
        // The dialog is modal and the call that opens it returns only once it is closed, so the
        // answers have to be queued beforehand. They are used up in order, which is why the font
        // answers follow the dialog's own.
        app().script().dialog(body, EDIT_STYLE_DIALOG);
        if (fonts) fonts();
        StyleDlgEditSheet(NULL_WIN);
        app().run_pending();
        EXPECT_EQ(StyleCurrent, sheet_) << "the sheet is current again";
    }
    // The visible controls of the dialog at their places.
    static Places Shown(WINDOW dlg) {
        Places shown;
        // Hidden controls are left out, so one comparison of maps checks both which controls show
        // and where they stand.
        for (const kittest::ObjectInfo& o : kittest::objects())
            if (o.parent == dlg && o.visible) shown[o.ctl_id] = {o.rect.left, o.rect.top};
        return shown;
    }
    static Places With(const Places& category, std::set<long> hidden) {
        Places all = kAlways;
        // The hidden numbers are taken from the category's controls only; those in kAlways can't
        // be hidden this way.
        for (const auto& [id, place] : category)
            if (!hidden.count(id)) all[id] = place;
        return all;
    }
    static void Choose(WINDOW dlg, long combo, int row) { kittest::pick_row(Ctl(dlg, combo), row); }
    static void Retype(WINDOW edit, const std::string& text) {
        // Selecting the whole text first makes the typing replace it. An empty text has no key to
        // type, so Backspace removes the selection instead.
        xvt_ctl_set_text_sel(edit, 0, 32767);
        if (text.empty())
            kittest::press_key(edit, Qt::Key_Backspace);
        else
            kittest::type_text(edit, QString::fromStdString(text));
    }
    // The texts pile up over a whole test, across several dialogs. A test that wants only the new
    // ones has to compare with a count taken earlier.
    std::vector<std::string> Boxes(KitBoxKind kind) { return app().boxes().texts(kind); }

    // Members are built in the order declared, so the resources are registered before the harness
    // exists and outlive it.
    Resources resources_;
    testsupport::ProgramHome home_;
    testsupport::ViewHarness harness_;
    testsupport::TempFolder folder_;
    std::string path_, before_;
    StyleSheet* sheet_ = nullptr;
};

// An unset colour is a null pointer, which a std::string can't be built from; the word keeps it
// apart from an empty text.
std::string Text(const char* s) { return s ? s : "(none)"; }

}  // namespace

TEST_F(EditStyle, EachCategoryShowsExactlyItsControlsAtTheirPlaces) {
    Edit([&](WINDOW dlg) {
        // No category chosen yet: the rule's.
        EXPECT_EQ(kittest::selected_rows(Ctl(dlg, EDIT_STYLE_CATEGORY)), std::vector<int>{});
        EXPECT_EQ(Shown(dlg), With(kRule, {}));
        EXPECT_EQ(kittest::rows(Ctl(dlg, EDIT_STYLE_ITEM)), std::vector<std::string>{"Horizontal Rule"});
        EXPECT_EQ(kittest::rows(Ctl(dlg, EDIT_STYLE_CATEGORY)),
                  (std::vector<std::string>{"Paragraphs", "Type Styles", "Lists", "Horizontal Rule"}));
        struct Case {
            int category, item;
            Places expected;
        };
        const Case cases[] = {
            {EDIT_STYLE_PARAGRAPHS, 0, With(kParagraphs, {})},
            // Bold has no font: no Delete Font.
            {EDIT_STYLE_TYPES, STYLE_TYPE_B, With(kTypes, {15})},
            {EDIT_STYLE_TYPES, STYLE_TYPE_TT, With(kTypes, {})},
            {EDIT_STYLE_TYPES, STYLE_TYPE_CACHED_ANCHOR, With(kTypes, {14, 15})},
            {EDIT_STYLE_LISTS, 0, With(kLists, {30})},
            {EDIT_STYLE_LISTS, 1, With(kLists, {24})},
            {EDIT_STYLE_RULE, 0, With(kRule, {})},
        };
        // All cases run in the same dialog, one after another, so each also checks that the
        // controls of the case before have gone or moved.
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.category << "/" << c.item);
            Choose(dlg, EDIT_STYLE_CATEGORY, c.category);
            // Item 0 needs no pick, since choosing a category already shows its first item.
            if (c.item) Choose(dlg, EDIT_STYLE_ITEM, c.item);
            EXPECT_EQ(Shown(dlg), c.expected);
        }
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_PARAGRAPHS);
        EXPECT_EQ(kittest::rows(Ctl(dlg, EDIT_STYLE_ITEM)).size(), size_t(STYLE_PARA_COUNT));
        EXPECT_EQ(kittest::rows(Ctl(dlg, EDIT_STYLE_ITEM))[9], "Lineprinter Listing");
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_LISTS);
        EXPECT_EQ(kittest::rows(Ctl(dlg, EDIT_STYLE_ITEM)),
                  (std::vector<std::string>{"Numbered List", "Unnumbered List"}));
        kittest::click(Ctl(dlg, EDIT_STYLE_OK));
    });
    EXPECT_EQ(folder_.Read("edited.stl"), before_) << "nothing changed, nothing saved";
}

TEST_F(EditStyle, AnItemsValuesShowAsTheSheetHoldsThem) {
    // Set before the dialog opens, because the dialog shows a copy made from the sheet at that
    // time.
    sheet_->para[STYLE_PARA_HEADER1 + 1].color = StrDup("0 128 0");
    Edit([&](WINDOW dlg) {
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_PARAGRAPHS);
        Choose(dlg, EDIT_STYLE_ITEM, STYLE_PARA_HEADER1);
        EXPECT_EQ(kittest::text(Ctl(dlg, EDIT_STYLE_COLOR)), "Normal");
        EXPECT_EQ(kittest::selected_rows(Ctl(dlg, EDIT_STYLE_ALIGN)), std::vector<int>{STYLE_ALIGN_CENTRE});
        // With a font the line gives family, emphasis and size. A style without one shows just its
        // emphasis, as the anchor's "ItalicUnder" below.
        EXPECT_EQ(kittest::text(Ctl(dlg, EDIT_STYLE_FONT_LINE)), "times-Normal 24");
        Choose(dlg, EDIT_STYLE_ITEM, STYLE_PARA_BLOCKQUOTE);
        EXPECT_EQ(kittest::text(Ctl(dlg, EDIT_STYLE_FIELD1)), "24");
        EXPECT_EQ(kittest::text(Ctl(dlg, EDIT_STYLE_FIELD1 + 2)), "12");
        Choose(dlg, EDIT_STYLE_ITEM, STYLE_PARA_HEADER1 + 1);
        EXPECT_EQ(kittest::text(Ctl(dlg, EDIT_STYLE_COLOR)), "0 128 0");

        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_TYPES);
        Choose(dlg, EDIT_STYLE_ITEM, STYLE_TYPE_ANCHOR);
        EXPECT_EQ(kittest::text(Ctl(dlg, EDIT_STYLE_COLOR)), "blue");
        EXPECT_EQ(kittest::text(Ctl(dlg, EDIT_STYLE_FONT_LINE)), "ItalicUnder");

        // A level's style shows only once a level is chosen.
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_LISTS);
        Choose(dlg, EDIT_STYLE_ITEM, 1);
        EXPECT_EQ(kittest::selected_rows(Ctl(dlg, EDIT_STYLE_LIST_STYLE)), std::vector<int>{});
        // Levels count from 0, so this is the second one.
        Choose(dlg, EDIT_STYLE_LEVEL, 1);
        EXPECT_EQ(kittest::selected_rows(Ctl(dlg, EDIT_STYLE_LIST_STYLE)), std::vector<int>{STYLE_BULLET_CIRCLE});
        EXPECT_EQ(kittest::text(Ctl(dlg, EDIT_STYLE_FIELD4)), "10");
        kittest::click(Ctl(dlg, EDIT_STYLE_CANCEL));
    });
}

TEST_F(EditStyle, ChoicesGoIntoTheSheetAtOnce) {
    Edit([&](WINDOW dlg) {
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_PARAGRAPHS);
        Choose(dlg, EDIT_STYLE_ITEM, STYLE_PARA_ADDRESS);
        Choose(dlg, EDIT_STYLE_ALIGN, STYLE_ALIGN_RIGHT);
        // The alignment is already in the copy while the dialog is open. The original gets it with
        // OK, as checked after the body.
        EXPECT_EQ(StyleCurrent->para[STYLE_PARA_ADDRESS].alignment, STYLE_ALIGN_RIGHT);
        EXPECT_TRUE(StyleCurrent->flags & STYLE_DIALOG_CHANGED);

        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_LISTS);
        // Without a level a style changes nothing.
        Choose(dlg, EDIT_STYLE_LIST_STYLE, STYLE_NUMBER_UPPER_ROMAN);
        EXPECT_EQ(StyleCurrent->numbering[0], STYLE_NUMBER_DECIMAL);
        Choose(dlg, EDIT_STYLE_LEVEL, 2);
        Choose(dlg, EDIT_STYLE_LIST_STYLE, STYLE_NUMBER_UPPER_ROMAN);
        // The level stays chosen when the item changes: the bullet picked next goes to level 2
        // without choosing the level again.
        Choose(dlg, EDIT_STYLE_ITEM, 1);
        Choose(dlg, EDIT_STYLE_LIST_STYLE, STYLE_BULLET_HOLLOW_SQUARE);
        EXPECT_EQ(StyleCurrent->numbering[2], STYLE_NUMBER_UPPER_ROMAN);
        EXPECT_EQ(StyleCurrent->bullets[2].style, STYLE_BULLET_HOLLOW_SQUARE);
        EXPECT_EQ(StyleCurrent->numbering[0], STYLE_NUMBER_DECIMAL);
        kittest::click(Ctl(dlg, EDIT_STYLE_OK));
    });
    EXPECT_EQ(sheet_->para[STYLE_PARA_ADDRESS].alignment, STYLE_ALIGN_RIGHT);
    // OK only schedules the save. Without running the tasks the file would still hold its old
    // text.
    RunTasks();  // the sheet's store
    std::string saved = folder_.Read("edited.stl");
    // Level index 2 is written as 3, and one line carries that level's style for both lists.
    EXPECT_NE(saved.find("\n3: 2 3\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nAddress: \"times\" 12 0x2 24 24 12 2 \"-\"\n"), std::string::npos) << saved;
}

TEST_F(EditStyle, NumbersTakeTheirLeadingDigitsAndTheNearerLimit) {
    struct Case {
        std::string typed, shown;
        int32_t stored;
        size_t boxes;
    };
    // A number is an optional sign and the digits after it, held within -32768 to 32767. "12a"
    // becomes 12 with one note, and 99999 becomes 32767 with one note. A plus sign stays in the
    // field while 7 is stored. An empty field counts as 0 without a note, but "x", which has no
    // digits, is emptied with one.
    const Case cases[] = {
        {"12a", "12", 12, 1},
        {"99999", "32767", 32767, 1},
        {"-99999", "-32768", -32768, 1},
        {"-40", "-40", -40, 0},
        {"+7", "+7", 7, 0},
        {"", "", 0, 0},
        {"x", "", 0, 1},
    };
    Edit([&](WINDOW dlg) {
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_PARAGRAPHS);
        WINDOW field = Ctl(dlg, EDIT_STYLE_FIELD1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            size_t before = Boxes(KIT_BOX_NOTE).size();
            Retype(field, c.typed);
            EXPECT_EQ(kittest::text(field), c.shown);
            // The first paragraph style is the normal one, so it is the one being edited here
            // without picking an item.
            EXPECT_EQ(StyleCurrent->para[STYLE_PARA_NORMAL].firstIndent, c.stored);
            std::vector<std::string> notes = Boxes(KIT_BOX_NOTE);
            ASSERT_EQ(notes.size() - before, c.boxes);
            // Boxes of earlier cases are still in the list, so the last one belongs to this case
            // only if the count went up.
            if (c.boxes) {
                EXPECT_EQ(notes.back(), "Bad number");
            }
        }
        // Pasted whole, a number past any width still reads as the limit.
        size_t before = Boxes(KIT_BOX_NOTE).size();
        // Twenty nines exceed even an unsigned 64-bit integer, about 1.8 * 10^19, so the limit has
        // to hold for digits that overflow while being read. Setting the title isn't typing, so
        // the edit event is sent by hand.
        xvt_vobj_set_title(field, "99999999999999999999");
        kittest::send(dlg, kittest::control_event(EDIT_STYLE_FIELD1, CTL_EDIT, field));
        EXPECT_EQ(kittest::text(field), "32767");
        EXPECT_EQ(Boxes(KIT_BOX_NOTE).size(), before + 1);
        // The list indents and spaces, and the rule's one field for both of
        // its spaces.
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_LISTS);
        Retype(Ctl(dlg, EDIT_STYLE_FIELD4), "3");
        Retype(Ctl(dlg, EDIT_STYLE_FIELD1 + 1), "50");
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_RULE);
        Retype(Ctl(dlg, EDIT_STYLE_FIELD1 + 2), "4");
        kittest::click(Ctl(dlg, EDIT_STYLE_OK));
    });
    EXPECT_EQ(sheet_->para[STYLE_PARA_NORMAL].firstIndent, 32767);
    RunTasks();  // the sheet's store
    std::string saved = folder_.Read("edited.stl");
    // The first and third list numbers are untouched defaults; 50 and 3 are the ones typed. The
    // rule's single 4 appears twice, since its field sets the space above and the space below.
    EXPECT_NE(saved.find("\nLists: 40 50 12 3\nHR: 4 4\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nNormal: \"times\" 12 0x0 32767 0 12 0 \"-\"\n"), std::string::npos) << saved;
    // What was saved reads back without a bad line.
    StyleSheet* again = StyleCopy("again", StyleBuiltIn());
    EXPECT_TRUE(StyleLoad(path_.c_str(), NULL_WIN, again, nullptr));
    EXPECT_EQ(again->ruleSpaceBelow, 4);
    EXPECT_TRUE(Boxes(KIT_BOX_WARNING).empty());
    StyleFree(again);
}

TEST_F(EditStyle, NormalOrAnEmptyColourClearsIt) {
    Edit([&](WINDOW dlg) {
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_TYPES);
        Choose(dlg, EDIT_STYLE_ITEM, STYLE_TYPE_STRONG);
        WINDOW color = Ctl(dlg, EDIT_STYLE_COLOR);
        EXPECT_EQ(kittest::text(color), "red");
        struct Case {
            std::string typed;
            std::string stored;
        };
        // The order matters: each clearing entry follows one that stored a colour, so a null
        // result means it was cleared and not just never set. Spaces around a name are dropped,
        // and "NORMAL" shows that case doesn't count.
        const Case cases[] = {{"  green ", "green"}, {"NORMAL", "(none)"}, {"#00f", "#00f"}, {"", "(none)"}};
        for (const Case& c : cases) {
            Retype(color, c.typed);
            EXPECT_EQ(Text(StyleCurrent->type[STYLE_TYPE_STRONG].color), c.stored) << c.typed;
        }
        // A name picked from the list is stored as typed one is.
        kittest::pick_row(color, 4);
        EXPECT_EQ(Text(StyleCurrent->type[STYLE_TYPE_STRONG].color), "magenta");
        // The same combo serves both categories, so the handle stays good, and a colour typed now
        // goes to the paragraph style. The type style keeps its magenta, as checked after the
        // dialog.
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_PARAGRAPHS);
        Retype(color, "yellow");
        EXPECT_EQ(Text(StyleCurrent->para[STYLE_PARA_NORMAL].color), "yellow");
        kittest::click(Ctl(dlg, EDIT_STYLE_OK));
    });
    EXPECT_EQ(Text(sheet_->type[STYLE_TYPE_STRONG].color), "magenta");
    EXPECT_TRUE(Boxes(KIT_BOX_ERROR).empty());
}

TEST_F(EditStyle, ABadColourIsReportedWhenLeftAndStopsOkOnce) {
    Edit([&](WINDOW dlg) {
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_PARAGRAPHS);
        WINDOW color = Ctl(dlg, EDIT_STYLE_COLOR);
        Retype(color, "bluish");
        // Moving the focus away is what starts the check; no button has been pressed yet.
        kittest::focus(Ctl(dlg, EDIT_STYLE_FIELD1));
        EXPECT_EQ(Boxes(KIT_BOX_ERROR), std::vector<std::string>{"Bad color bluish"});
        kittest::click(Ctl(dlg, EDIT_STYLE_OK));
        EXPECT_TRUE(kittest::valid(dlg)) << "the first OK is refused";
        EXPECT_EQ(kittest::focused(), color);
        int first = -1, last = -1;
        xvt_ctl_get_text_sel(color, &first, &last);
        // "bluish" has six letters, so 0 to 6 is the whole text, ready to be typed over.
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 6);
        // On the screen the button takes the focus as it is pressed: the
        // combo is left once more, and the colour refused already stays so.
        kittest::focus(Ctl(dlg, EDIT_STYLE_OK));
        kittest::click(Ctl(dlg, EDIT_STYLE_OK));
        EXPECT_FALSE(kittest::valid(dlg)) << "the second closes";
    });
    EXPECT_EQ(Boxes(KIT_BOX_ERROR).size(), 1u) << "reported once";
    // A refusal only holds OK back once. Pressed again on the same text, it accepts the colour and
    // stores it as typed.
    EXPECT_EQ(Text(sheet_->para[STYLE_PARA_NORMAL].color), "bluish");

    // Typed and OK pressed at once: the check runs as the combo is left, and
    // a text typed after the refusal is checked again.
    Edit([&](WINDOW dlg) {
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_PARAGRAPHS);
        WINDOW color = Ctl(dlg, EDIT_STYLE_COLOR);
        Retype(color, "reddish");
        kittest::click(Ctl(dlg, EDIT_STYLE_OK));
        EXPECT_TRUE(kittest::valid(dlg));
        // The earlier refusal counts for "reddish" only, so this new text is refused in its turn.
        // Three numbers make a valid colour, and OK then closes at the first press.
        Retype(color, "pinkish");
        kittest::click(Ctl(dlg, EDIT_STYLE_OK));
        EXPECT_TRUE(kittest::valid(dlg));
        Retype(color, "12 200 3");
        kittest::click(Ctl(dlg, EDIT_STYLE_OK));
        EXPECT_FALSE(kittest::valid(dlg));
    });
    // The list still holds the box from the first dialog. Each bad text is there once, and opening
    // the second dialog on a sheet that already stores "bluish" added none.
    EXPECT_EQ(Boxes(KIT_BOX_ERROR),
              (std::vector<std::string>{"Bad color bluish", "Bad color reddish", "Bad color pinkish"}));
    EXPECT_EQ(Text(sheet_->para[STYLE_PARA_NORMAL].color), "12 200 3");
}

TEST_F(EditStyle, TheFontDialogSetsTheStylesFontAndWarnsOncePerSheet) {
    auto fonts = [&] {
        // Each press of the Font button takes the next answer, so this order has to match the
        // order of the presses in the body.
        app().script()
            .font("Fixed", 14, FS_BOLD)  // Bold: a new font, not portable
            .font("System", 0, 0)        // Code: not portable again, size 0
            .font_cancel()               // Sample: no font before, none after
            .font("TIMES", 20, FS_ITALIC);  // Normal paragraphs
    };
    Edit(
        [&](WINDOW dlg) {
            Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_TYPES);
            WINDOW line = Ctl(dlg, EDIT_STYLE_FONT_LINE);
            EXPECT_EQ(kittest::text(line), "Bold");
            kittest::click(Ctl(dlg, EDIT_STYLE_FONT));
            // A reference into the dialog's copy, which the checks below read again after each
            // change. It is of no use once the dialog has closed.
            TypeStyle& bold = StyleCurrent->type[STYLE_TYPE_B];
            ASSERT_TRUE(bold.font);
            EXPECT_EQ(bold.emphasis, STYLE_EMPH_BOLD);
            EXPECT_EQ(kittest::text(line), "Fixed-Bold 14");
            EXPECT_TRUE(xvt_vobj_is_visible(Ctl(dlg, EDIT_STYLE_DELETE_FONT)));
            EXPECT_EQ(Boxes(KIT_BOX_WARNING), std::vector<std::string>{"This font may not be portable"});

            // An emphasis chosen sets the font's style bits.
            Choose(dlg, EDIT_STYLE_EMPHASIS, 6);  // BoldUnder
            EXPECT_EQ(bold.emphasis, 0x40001u);
            EXPECT_EQ(xvt_font_get_style(bold.font), 0x40001u);
            EXPECT_EQ(kittest::text(line), "Fixed-BoldUnder 14");

            Choose(dlg, EDIT_STYLE_ITEM, STYLE_TYPE_CODE);
            kittest::click(Ctl(dlg, EDIT_STYLE_FONT));
            EXPECT_EQ(xvt_font_get_size(StyleCurrent->type[STYLE_TYPE_CODE].font), 12) << "size 0 reads 12";
            EXPECT_EQ(kittest::text(line), "System-Normal 12");
            EXPECT_EQ(Boxes(KIT_BOX_WARNING).size(), 1u) << "warned once for the sheet";

            Choose(dlg, EDIT_STYLE_ITEM, STYLE_TYPE_SAMPLE);
            // This style starts with a font. Once it is removed the button for removing it hides,
            // and the cancelled font dialog doesn't bring it back.
            kittest::click(Ctl(dlg, EDIT_STYLE_DELETE_FONT));
            EXPECT_FALSE(StyleCurrent->type[STYLE_TYPE_SAMPLE].font);
            EXPECT_FALSE(xvt_vobj_is_visible(Ctl(dlg, EDIT_STYLE_DELETE_FONT)));
            kittest::click(Ctl(dlg, EDIT_STYLE_FONT));
            EXPECT_FALSE(StyleCurrent->type[STYLE_TYPE_SAMPLE].font) << "a cancelled dialog leaves it without";
            EXPECT_FALSE(xvt_vobj_is_visible(Ctl(dlg, EDIT_STYLE_DELETE_FONT)));
            EXPECT_EQ(kittest::text(line), "Normal");

            Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_PARAGRAPHS);
            kittest::click(Ctl(dlg, EDIT_STYLE_FONT));
            EXPECT_EQ(kittest::text(line), "TIMES-Normal 20");
            kittest::click(Ctl(dlg, EDIT_STYLE_OK));
        },
        fonts);
    const std::vector<kittest::Shown>& shown = app().script().shown();
    // One Edit Style dialog and four font dialogs. Entry 0 is the former, so entry 1 is Bold's
    // font dialog and entry 4 the paragraph's, which starts from the font that style already had.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[1].text, "system") << "a style without a font starts from a new one";
    EXPECT_EQ(shown[4].text, "times");
    RunTasks();  // the sheet's store
    std::string saved = folder_.Read("edited.stl");
    // The file numbers the emphasis differently from memory: bold and underlined is 0x40001 in the
    // style but 0x11 here. A style without a font, as Sample below, is written without family and
    // size.
    EXPECT_NE(saved.find("\nB: \"-\" \"Fixed\" 14 0x11\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nSample: \"-\" 0x0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nNormal: \"TIMES\" 20 0x2 0 0 12 0 \"-\"\n"), std::string::npos) << saved;

    // Portable families, in any case, give no warning.
    StyleSheet* other = StyleCopyAndAppend((folder_ / "other.stl").c_str(), StyleBuiltIn(), NULL_WIN);
    // Edit expects sheet_ to be current when it ends, so it has to follow the new sheet. A new
    // sheet has not warned yet, so a font that isn't portable would add a second box here.
    sheet_ = other;
    Edit(
        [&](WINDOW dlg) {
            Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_TYPES);
            kittest::click(Ctl(dlg, EDIT_STYLE_FONT));
            kittest::click(Ctl(dlg, EDIT_STYLE_FONT));
            kittest::click(Ctl(dlg, EDIT_STYLE_OK));
        },
        [&] { app().script().font("helvetica", 10, 0).font("Courier", 10, 0); });
    // The one box is from the first sheet; neither "helvetica" nor "Courier" added another, though
    // they differ in case.
    EXPECT_EQ(Boxes(KIT_BOX_WARNING).size(), 1u);
}

TEST_F(EditStyle, CancelDropsTheCopyAndSavesNothing) {
    Edit([&](WINDOW dlg) {
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_TYPES);
        Choose(dlg, EDIT_STYLE_ITEM, STYLE_TYPE_TT);
        kittest::click(Ctl(dlg, EDIT_STYLE_DELETE_FONT));
        Retype(Ctl(dlg, EDIT_STYLE_COLOR), "green");
        // The edits above went into the copy, so dropping it is enough to undo them.
        EXPECT_NE(StyleCurrent, sheet_);
        kittest::click(Ctl(dlg, EDIT_STYLE_CANCEL));
    });
    EXPECT_TRUE(sheet_->type[STYLE_TYPE_TT].font);
    EXPECT_EQ(Text(sheet_->type[STYLE_TYPE_TT].color), "(none)");
    // The close box cancels as Cancel does.
    Edit([&](WINDOW dlg) {
        Choose(dlg, EDIT_STYLE_CATEGORY, EDIT_STYLE_RULE);
        Retype(Ctl(dlg, EDIT_STYLE_FIELD1 + 2), "77");
        kittest::close_box(dlg);
    });
    // The 77 typed before closing is gone and the default 9 remains.
    EXPECT_EQ(sheet_->ruleSpaceAbove, 9);
    EXPECT_EQ(folder_.Read("edited.stl"), before_);
    // The mark of a cancelled dialog must not stay on the original sheet, which goes on being
    // used.
    EXPECT_EQ(sheet_->flags & STYLE_CANCELLED, 0u);
}
