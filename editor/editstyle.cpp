/*
 * Runs the Edit Style dialog on one style sheet, writing each change into the sheet as it is made.
 * StyleDlgEditInit ties the sheet to the dialog and fills the fixed combos, then
 * StyleDlgEditCategory refills the items, moves the controls into place and has
 * StyleDlgEditShowValues load them. The change handlers read category, item and level back from
 * the combos each time, so the combos are the only record of what is being edited. OK can be held
 * up once by a bad colour, while Cancel flags the sheet and closes.
 */
#include "editor/editstyle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/controltext.h"
#include "kit/app.h"
#include "kit/ctl.h"
#include "kit/dm.h"
#include "kit/font.h"
#include "kit/list.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

constexpr long STRING_BAD_COLOR = 285;
constexpr long STRING_NUMBERED = 281;
constexpr long STRING_UNNUMBERED = 283;
constexpr long LABEL_NUMERIC = 24;
constexpr long LABEL_BULLET = 30;
// The index of the numbered list in the item combo; it must agree with the order in which
// ItemNames adds the two list names.
constexpr int NUMBERED_LIST = 0;
constexpr int CACHED_ANCHOR_ITEM = STYLE_TYPE_CACHED_ANCHOR;
constexpr int32_t NUMBER_MIN = -32768;
constexpr int32_t NUMBER_MAX = 32767;
constexpr long FONT_SIZE_FALLBACK = 12;
constexpr size_t NAME_MAX = 512;

// The index of a name is the category number that Category returns and that picks the layout
// table, so the order is fixed. The null ends the list for StyleDlgEditFillCombo.
const char* const CATEGORY_NAMES[] = {"Paragraphs", "Type Styles", "Lists", "Horizontal Rule", nullptr};
const char* const LEVEL_NAMES[] = {"1", "2", "3", "4", nullptr};
// The chosen index is stored in the sheet as the alignment, so reordering these names would change
// what existing values mean. The same holds for the numbering and bullet names below.
const char* const ALIGN_NAMES[] = {"Left", "Center", "Right", "Filled", nullptr};
const char* const NUMBERING_NAMES[] = {"Arabic", "Lower case Roman", "Upper case Roman", "Lower case Letters",
                                       "Upper case Letters", nullptr};
const char* const BULLET_NAMES[] = {"Filled Circle", "Filled Square", "Open Circle", "Open Square", nullptr};
const char* const RULE_NAMES[] = {"Horizontal Rule", nullptr};
// Families every system draws alike.
const char* const PORTABLE_FAMILIES[] = {"times", "courier", "helvetica"};

const char WARN_NOT_PORTABLE[] = "This font may not be portable";
const char BAD_NUMBER[] = "Bad number";

WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

// The sheet the dialog edits, kept with its category combo: a sheet shown as
// a page may open another Edit Style dialog while this one is open.
StyleSheet* SheetOf(WINDOW dlg) { return reinterpret_cast<StyleSheet*>(xvt_vobj_get_data(Ctl(dlg, EDIT_STYLE_CATEGORY))); }

int Category(WINDOW dlg) {
    int chosen = xvt_list_get_sel_index(Ctl(dlg, EDIT_STYLE_CATEGORY));
    // With no category chosen the index is negative and the rule's is used, so the result can
    // always index the four layout tables.
    return chosen >= EDIT_STYLE_PARAGRAPHS && chosen <= EDIT_STYLE_RULE ? chosen : EDIT_STYLE_RULE;
}

// No selection counts as the first item, so callers get an index that is never negative; the upper
// bound is checked by ParaOf and TypeOf.
int Item(WINDOW dlg) { return std::max(0, xvt_list_get_sel_index(Ctl(dlg, EDIT_STYLE_ITEM))); }

void MarkChanged(StyleSheet* sheet) { sheet->flags |= STYLE_MODIFIED | STYLE_DIALOG_CHANGED; }

// The paragraph style the item stands for in every category but Type Styles
// (whose items are character styles), or null.
ParaStyle* ParaOf(StyleSheet* sheet, int item) {
    return item >= 0 && item < STYLE_PARA_COUNT ? &sheet->para[item] : nullptr;
}
TypeStyle* TypeOf(StyleSheet* sheet, int item) {
    return item >= 0 && item < STYLE_TYPE_COUNT ? &sheet->type[item] : nullptr;
}

void SetVisible(WINDOW dlg, long id, bool visible) {
    if (WINDOW ctl = Ctl(dlg, id)) xvt_vobj_set_visible(ctl, visible);
}

void SetNumber(WINDOW dlg, long id, int32_t value) {
    if (WINDOW field = Ctl(dlg, id)) xvt_vobj_set_title(field, std::to_string(value).c_str());
}

void Select(WINDOW combo, int index) {
    // The old choice is cleared first, so an index outside the list leaves the combo empty rather
    // than showing the previous style's value.
    xvt_list_set_sel(combo, -1, FALSE);
    if (index >= 0 && index < xvt_list_count_all(combo)) xvt_list_set_sel(combo, index, TRUE);
}

// The colour combo shows a colour text, and nothing of it has been refused.
void ShowColor(WINDOW dlg, const char* color) {
    WINDOW combo = Ctl(dlg, EDIT_STYLE_COLOR);
    if (!combo) return;
    // A null or empty colour shows as "Normal", the word that MeansNoColor turns back into no
    // colour.
    xvt_vobj_set_title(combo, color && *color ? color : "Normal");
    xvt_vobj_set_data(combo, EDIT_STYLE_COLOR_GOOD);
}

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool MeansNoColor(const std::string& text) { return text.empty() || StrICmp(text.c_str(), "Normal") == 0; }

std::string FontFamily(FONT_OBJ font) {
    std::vector<char> buf(NAME_MAX);
    for (;;) {
        xvt_font_get_family(font, buf.data(), static_cast<long>(buf.size()));
        size_t length = std::strlen(buf.data());
        // A name that fills the buffer may have been cut off, so it is read again into a larger
        // one. A name of 511 characters in the first 512 bytes is fetched once more with 2048.
        if (length + 1 < buf.size()) return std::string(buf.data(), length);
        buf.resize(buf.size() * 4);
    }
}

bool IsPortable(const std::string& family) {
    for (const char* portable : PORTABLE_FAMILIES)
        if (StrICmp(family.c_str(), portable) == 0) return true;
    return false;
}

bool InTable(EditStyleLayoutTable table, long id) {
    for (const EditStyleSpot* spot = table; spot->id; ++spot)
        if (spot->id == id) return true;
    return false;
}

// The number at the start of a field's text, an optional sign and digits
// after any blanks, saturated past 32 bits; how much of the text it took.
struct LeadingNumber {
    int64_t value = 0;
    size_t length = 0;
};

// The caller compares the length with the text's size to find leftovers. "12pt" gives value 12 and
// length 2, so "pt" is left over; "abc" gives 0 and length 0.
LeadingNumber ReadNumber(const std::string& text) {
    LeadingNumber n;
    size_t i = text.find_first_not_of(" \t");
    // A field of blanks counts as zero and as fully read, so emptying a field to type a new number
    // raises no complaint.
    if (i == std::string::npos) return LeadingNumber{0, text.size()};
    bool negative = false;
    // A lone sign is taken as part of the number, with value 0, so that the first keystroke of
    // "-5" is not refused.
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    // Once the value passes INT32_MAX further digits are counted in the length but no longer
    // added, so a long row of digits cannot overflow the 64 bits.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (n.value <= INT32_MAX) n.value = n.value * 10 + (text[i] - '0');
    if (negative) n.value = -n.value;
    n.length = i;
    return n;
}

// Gives a null-ended array of names for the category. For the lists it points into the two
// vectors, which the caller must keep alive until the combo is filled.
const char* const* ItemNames(int category, std::vector<std::string>& lists, std::vector<const char*>& listNames) {
    switch (category) {
    case EDIT_STYLE_PARAGRAPHS: return StyleParaNames;
    case EDIT_STYLE_TYPES: return StyleTypeNames;
    case EDIT_STYLE_LISTS: {
        for (long id : {STRING_NUMBERED, STRING_UNNUMBERED}) {
            char buf[NAME_MAX];
            xvt_res_get_str(id, buf, sizeof buf);
            lists.emplace_back(buf);
        }
        // The pointers are taken only after all the strings are in, because growing the vector
        // could move them and leave earlier pointers dangling.
        for (const std::string& name : lists) listNames.push_back(name.c_str());
        listNames.push_back(nullptr);
        return listNames.data();
    }
    default: return RULE_NAMES;
    }
}

}  // namespace

// The controls that stay put in every category. As in the tables below, an id of 0 ends the list.
const EditStyleSpot STYLE_EDIT_CREATE_TABLE[] = {
    {1, 410, 10}, {2, 410, 40}, {17, 19, 12}, {36, 10, 46}, {3, 130, 10}, {4, 130, 45}, {0, 0, 0},
};

namespace {

// A control may stand in several of these tables at different places, which is why each change of
// category moves the controls again.
const EditStyleSpot PARAGRAPHS_TABLE[] = {
    {14, 410, 80},  {16, 410, 122}, {32, 19, 93},   {33, 19, 127},  {18, 35, 183},  {21, 128, 183}, {19, 35, 213},
    {23, 128, 213}, {31, 222, 183}, {27, 354, 183}, {35, 19, 245},  {34, 25, 268},  {9, 129, 120},  {10, 80, 180},
    {11, 80, 213},  {12, 303, 180}, {6, 129, 91},   {29, 19, 160},  {28, 204, 160}, {0, 0, 0},
};
const EditStyleSpot TYPES_TABLE[] = {
    {16, 410, 150}, {14, 410, 80}, {15, 410, 110}, {37, 19, 93}, {33, 19, 123},
    {35, 19, 248},  {34, 25, 268}, {9, 130, 121},  {7, 129, 91}, {0, 0, 0},
};
const EditStyleSpot LISTS_TABLE[] = {
    {16, 410, 80},  {25, 19, 93},   {24, 19, 123},  {30, 19, 123},  {18, 35, 183},  {21, 128, 183}, {19, 35, 213},
    {23, 128, 213}, {22, 222, 183}, {27, 354, 183}, {26, 222, 213}, {20, 354, 213}, {8, 129, 120},  {10, 80, 180},
    {11, 80, 213},  {12, 303, 180}, {13, 303, 213}, {5, 129, 91},   {29, 19, 160},  {28, 204, 160}, {0, 0, 0},
};
const EditStyleSpot RULE_TABLE[] = {
    {16, 410, 80}, {28, 19, 93}, {31, 35, 118}, {27, 128, 118}, {12, 80, 115}, {0, 0, 0},
};

}  // namespace

// Indexed by the value of Category, so the order must match CATEGORY_NAMES.
const EditStyleSpot* const STYLE_EDIT_CATEGORY_TABLES[4] = {PARAGRAPHS_TABLE, TYPES_TABLE, LISTS_TABLE, RULE_TABLE};

// The controls hidden when the new category's table lacks them. One that belongs to only some
// categories must be listed here too, or it would stay on screen after a switch.
const long STYLE_EDIT_MOVABLE[] = {25, 5,  24, 30, 8,  29, 18, 10, 21, 19, 11, 23, 28, 22, 12, 27,
                                   26, 13, 20, 37, 7,  33, 9,  14, 15, 35, 34, 32, 6,  31, 0};

void StyleDlgEditLayout(WINDOW dlg, EditStyleLayoutTable table, bool show) {
    for (const EditStyleSpot* spot = table; spot->id; ++spot) {
        WINDOW ctl = Ctl(dlg, spot->id);
        if (!ctl) continue;
        // The definitions give each control its size, a drop-down's with
        // its open list.
        RCT r{};
        xvt_vobj_get_outer_rect(ctl, &r);
        RCT at{spot->top, spot->left, static_cast<short>(spot->top + (r.bottom - r.top)),
               static_cast<short>(spot->left + (r.right - r.left))};
        xvt_vobj_move(ctl, &at);
        // The help button is moved like the others but stays hidden even when the layout is to be
        // shown.
        xvt_vobj_set_visible(ctl, show && spot->id != EDIT_STYLE_HELP);
    }
}

// Replaces the combo's entries and selects the first. A caller that wants another choice, or none,
// must set it afterwards.
void StyleDlgEditFillCombo(WINDOW combo, const char* const* names) {
    if (!combo) return;
    xvt_list_suspend(combo);
    xvt_list_clear(combo);
    for (int i = 0; names && names[i]; ++i) xvt_list_add(combo, -1, names[i]);
    xvt_list_resume(combo);
    xvt_list_set_sel(combo, 0, TRUE);
}

void StyleDlgEditFontLine(WINDOW dlg, FONT_OBJ font, uint32_t emphasis) {
    char name[NAME_MAX];
    // The emphasis name is read from the combo itself, so that combo must be filled before the
    // first call.
    xvt_list_get_elt(Ctl(dlg, EDIT_STYLE_EMPHASIS), StyleEmphasisIndex(emphasis), name, sizeof name);
    std::string line = name;
    if (font) {
        // This sets the size in the font passed in, not just in the text shown, so a style's font
        // of size 0 becomes one of 12.
        if (xvt_font_get_size(font) == 0) xvt_font_set_size(font, FONT_SIZE_FALLBACK);
        // The family times at size 12 gives "times-", the emphasis name and " 12"; without a font
        // the line is the emphasis name alone.
        line = FontFamily(font) + "-" + name + " " + std::to_string(xvt_font_get_size(font));
    }
    if (WINDOW text = Ctl(dlg, EDIT_STYLE_FONT_LINE)) xvt_vobj_set_title(text, line.c_str());
}

void StyleDlgEditInit(WINDOW dlg) {
    // This comes first because every later step finds its sheet through SheetOf. The dialog keeps
    // this sheet even if StyleCurrent changes while it is open.
    xvt_vobj_set_data(Ctl(dlg, EDIT_STYLE_CATEGORY), reinterpret_cast<long>(StyleCurrent));
    StyleDlgEditLayout(dlg, STYLE_EDIT_CREATE_TABLE, true);
    for (const long* id = STYLE_EDIT_MOVABLE; *id; ++id) SetVisible(dlg, *id, false);
    SetVisible(dlg, EDIT_STYLE_HELP, false);
    for (auto [id, names] : {std::pair{EDIT_STYLE_CATEGORY, CATEGORY_NAMES}, std::pair{EDIT_STYLE_LEVEL, LEVEL_NAMES},
                             std::pair{EDIT_STYLE_ALIGN, ALIGN_NAMES}}) {
        StyleDlgEditFillCombo(Ctl(dlg, id), names);
        // Filling selected the first entry; these three start with nothing chosen instead.
        xvt_list_set_sel(Ctl(dlg, id), -1, FALSE);
    }
    StyleDlgEditFillCombo(Ctl(dlg, EDIT_STYLE_EMPHASIS), StyleEmphasisNames);
    if (WINDOW color = Ctl(dlg, EDIT_STYLE_COLOR)) ColorFillList(color, true);
    // With no category chosen yet, Category gives the rule's, so the dialog opens in that layout.
    StyleDlgEditCategory(dlg);
}

void StyleDlgEditCategory(WINDOW dlg) {
    int category = Category(dlg);
    std::vector<std::string> lists;
    std::vector<const char*> listNames;
    // Filling the item combo selects item 0. It must come before the values are shown, since they
    // are looked up by the item's index.
    StyleDlgEditFillCombo(Ctl(dlg, EDIT_STYLE_ITEM), ItemNames(category, lists, listNames));
    EditStyleLayoutTable table = STYLE_EDIT_CATEGORY_TABLES[category];
    for (const long* id = STYLE_EDIT_MOVABLE; *id; ++id)
        if (!InTable(table, *id)) SetVisible(dlg, *id, false);
    StyleDlgEditLayout(dlg, table, true);
    StyleDlgEditShowValues(dlg);
}

void StyleDlgEditShowValues(WINDOW dlg) {
    StyleSheet* sheet = SheetOf(dlg);
    if (!sheet) return;
    int item = Item(dlg);
    switch (Category(dlg)) {
    case EDIT_STYLE_PARAGRAPHS:
        if (ParaStyle* p = ParaOf(sheet, item)) {
            ShowColor(dlg, p->color);
            // The number fields have consecutive ids from EDIT_STYLE_FIELD1, and
            // StyleDlgEditNumber finds the value to change by the distance from it. Fields and
            // targets must therefore keep the same order in both places.
            SetNumber(dlg, EDIT_STYLE_FIELD1, p->firstIndent);
            SetNumber(dlg, EDIT_STYLE_FIELD1 + 1, p->otherIndent);
            SetNumber(dlg, EDIT_STYLE_FIELD1 + 2, p->spaceBefore);
            Select(Ctl(dlg, EDIT_STYLE_ALIGN), p->alignment);
            StyleDlgEditFontLine(dlg, p->font, 0);
        }
        break;
    case EDIT_STYLE_TYPES:
        if (TypeStyle* t = TypeOf(sheet, item)) {
            ShowColor(dlg, t->color);
            // The cached anchor style gets no font of its own here: both font buttons are hidden
            // for it. For other type styles the delete button shows only while there is a font to
            // delete.
            SetVisible(dlg, EDIT_STYLE_FONT, item != CACHED_ANCHOR_ITEM);
            SetVisible(dlg, EDIT_STYLE_DELETE_FONT, t->font && item != CACHED_ANCHOR_ITEM);
            Select(Ctl(dlg, EDIT_STYLE_EMPHASIS), StyleEmphasisIndex(t->emphasis));
            StyleDlgEditFontLine(dlg, t->font, t->emphasis);
        }
        break;
    case EDIT_STYLE_LISTS:
        SetVisible(dlg, EDIT_STYLE_DELETE_FONT, false);
        SetNumber(dlg, EDIT_STYLE_FIELD1, sheet->listFirstIndent);
        SetNumber(dlg, EDIT_STYLE_FIELD1 + 1, sheet->listOtherIndent);
        SetNumber(dlg, EDIT_STYLE_FIELD1 + 2, sheet->listFirstSpace);
        SetNumber(dlg, EDIT_STYLE_FIELD4, sheet->listItemSpace);
        // Both labels have the same place in the layout, so exactly one of them may be visible.
        SetVisible(dlg, LABEL_NUMERIC, item == NUMBERED_LIST);
        SetVisible(dlg, LABEL_BULLET, item != NUMBERED_LIST);
        // The two kinds of list have different style names, so the combo is refilled. That selects
        // entry 0, which StyleDlgEditShowListStyle then replaces with the sheet's value for the
        // level.
        StyleDlgEditFillCombo(Ctl(dlg, EDIT_STYLE_LIST_STYLE), item == NUMBERED_LIST ? NUMBERING_NAMES : BULLET_NAMES);
        StyleDlgEditShowListStyle(dlg);
        break;
    default:
        // One field for the two spaces of a rule: the one above it shows.
        SetNumber(dlg, EDIT_STYLE_FIELD1 + 2, sheet->ruleSpaceAbove);
        break;
    }
}

void StyleDlgEditShowListStyle(WINDOW dlg) {
    StyleSheet* sheet = SheetOf(dlg);
    WINDOW combo = Ctl(dlg, EDIT_STYLE_LIST_STYLE);
    // Cleared before the level is checked, so that with no level chosen the combo shows nothing.
    xvt_list_set_sel(combo, -1, FALSE);
    int level = xvt_list_get_sel_index(Ctl(dlg, EDIT_STYLE_LEVEL));
    if (!sheet || level < 0 || level >= STYLE_LEVEL_COUNT) return;
    Select(combo, Item(dlg) == NUMBERED_LIST ? sheet->numbering[level] : sheet->bullets[level].style);
}

void StyleDlgEditAlign(WINDOW dlg) {
    StyleSheet* sheet = SheetOf(dlg);
    int chosen = xvt_list_get_sel_index(Ctl(dlg, EDIT_STYLE_ALIGN));
    ParaStyle* p = sheet ? ParaOf(sheet, Item(dlg)) : nullptr;
    if (!p || chosen < 0) return;
    p->alignment = chosen;
    MarkChanged(sheet);
}

void StyleDlgEditListStyle(WINDOW dlg) {
    StyleSheet* sheet = SheetOf(dlg);
    int level = xvt_list_get_sel_index(Ctl(dlg, EDIT_STYLE_LEVEL));
    int chosen = xvt_list_get_sel_index(Ctl(dlg, EDIT_STYLE_LIST_STYLE));
    // Without a level there is no entry to write to, so the choice is dropped and the sheet stays
    // unmarked.
    if (!sheet || level < 0 || level >= STYLE_LEVEL_COUNT || chosen < 0) return;
    if (Item(dlg) == NUMBERED_LIST)
        sheet->numbering[level] = chosen;
    else
        sheet->bullets[level].style = chosen;
    MarkChanged(sheet);
}

void StyleDlgEditEmphasis(WINDOW dlg) {
    StyleSheet* sheet = SheetOf(dlg);
    TypeStyle* t = sheet ? TypeOf(sheet, Item(dlg)) : nullptr;
    int chosen = xvt_list_get_sel_index(Ctl(dlg, EDIT_STYLE_EMPHASIS));
    if (!t || chosen < 0) return;
    t->emphasis = StyleEmphasisCode(chosen);
    // The style's emphasis and its font's must agree, so a font that exists is changed along with
    // it.
    if (t->font) xvt_font_set_style(t->font, t->emphasis);
    MarkChanged(sheet);
    StyleDlgEditFontLine(dlg, t->font, t->emphasis);
}

void StyleDlgEditColor(WINDOW dlg, long id) {
    StyleSheet* sheet = SheetOf(dlg);
    WINDOW combo = Ctl(dlg, id);
    if (!sheet || !combo) return;
    int item = Item(dlg);
    char** color = nullptr;
    // Type styles have their own colours; for every other category the item picks a paragraph
    // style's colour.
    if (Category(dlg) == EDIT_STYLE_TYPES) {
        if (TypeStyle* t = TypeOf(sheet, item)) color = &t->color;
    } else if (ParaStyle* p = ParaOf(sheet, item)) {
        color = &p->color;
    }
    if (!color) return;
    std::string text = Trimmed(ControlTextGet(combo));
    // The sheet owns its colour text, so the old one is freed before a copy of the new one takes
    // its place. Null stands for no colour.
    MemFree(*color);
    *color = MeansNoColor(text) ? nullptr : StrDup(text.c_str());
    // A new text has not been refused yet.
    xvt_vobj_set_data(combo, EDIT_STYLE_COLOR_GOOD);
    MarkChanged(sheet);
}

void StyleDlgEditCheckColor(WINDOW dlg) {
    WINDOW combo = Ctl(dlg, EDIT_STYLE_COLOR);
    if (!combo) return;
    // Refused once at OK and not typed into since: leaving the combo for OK
    // again must not refuse it a second time.
    if (xvt_vobj_get_data(combo) == EDIT_STYLE_COLOR_REFUSED) return;
    // Set back to good first, so that a text corrected since the last check does not keep its bad
    // mark; only a failed parse below sets it again.
    xvt_vobj_set_data(combo, EDIT_STYLE_COLOR_GOOD);
    std::string text = Trimmed(ControlTextGet(combo));
    if (MeansNoColor(text)) return;
    if (ColorParse(text.c_str(), true) == COLOR_PARSE_ERROR) {
        MsgError(STRING_BAD_COLOR, text.c_str());
        xvt_vobj_set_data(combo, EDIT_STYLE_COLOR_BAD);
    }
}

void StyleDlgEditNumber(WINDOW dlg, long id) {
    StyleSheet* sheet = SheetOf(dlg);
    WINDOW field = Ctl(dlg, id);
    if (!sheet || !field) return;
    std::string text = ControlTextGet(field);
    LeadingNumber n = ReadNumber(text);
    auto value = static_cast<int32_t>(std::clamp<int64_t>(n.value, NUMBER_MIN, NUMBER_MAX));
    // A larger number would be saved as a line the sheet's reader refuses.
    bool outOfRange = value != n.value;
    // Leftover text and a number out of range are both reported and the field rewritten, yet the
    // value is still stored. "12pt" becomes "12", and "40000" becomes "32767".
    if (n.length < text.size() || outOfRange) {
        xvt_dm_post_note(BAD_NUMBER);
        std::string kept = outOfRange ? std::to_string(value) : text.substr(0, n.length);
        xvt_vobj_set_title(field, kept.c_str());
        int end = static_cast<int>(kept.size());
        // The caret goes to the end of the rewritten text, so that typing can go on there.
        xvt_ctl_set_text_sel(field, end, end);
    }
    int field1 = static_cast<int>(id - EDIT_STYLE_FIELD1);
    ParaStyle* p = ParaOf(sheet, Item(dlg));
    switch (Category(dlg)) {
    case EDIT_STYLE_LISTS: {
        int32_t* targets[] = {&sheet->listFirstIndent, &sheet->listOtherIndent, &sheet->listFirstSpace,
                              &sheet->listItemSpace};
        if (field1 >= 0 && field1 < 4) *targets[field1] = value;
        break;
    }
    case EDIT_STYLE_RULE:
        // The rule has a single field, so both spaces are kept equal.
        sheet->ruleSpaceAbove = sheet->ruleSpaceBelow = value;
        break;
    case EDIT_STYLE_PARAGRAPHS:
        if (p && field1 >= 0 && field1 < 3) {
            int32_t* targets[] = {&p->firstIndent, &p->otherIndent, &p->spaceBefore};
            *targets[field1] = value;
            break;
        }
        xvt_scr_beep();
        break;
    default: xvt_scr_beep(); break;
    }
    MarkChanged(sheet);
}

void StyleDlgEditFont(WINDOW dlg) {
    StyleSheet* sheet = SheetOf(dlg);
    if (!sheet) return;
    int item = Item(dlg);
    int category = Category(dlg);
    TypeStyle* t = category == EDIT_STYLE_TYPES ? TypeOf(sheet, item) : nullptr;
    ParaStyle* p = category == EDIT_STYLE_PARAGRAPHS ? ParaOf(sheet, item) : nullptr;
    // Only type and paragraph styles have fonts; in the other categories this stays null and
    // nothing happens.
    FONT_OBJ* font = t ? &t->font : p ? &p->font : nullptr;
    if (!font) return;
    bool created = false;
    // A type style may have no font, and the font dialog needs one to work on, so one is made for
    // the time being. A paragraph style without a font is left alone.
    if (t && !*font) {
        *font = xvt_font_create();
        created = true;
        SetVisible(dlg, EDIT_STYLE_DELETE_FONT, true);
    }
    if (!*font) return;
    if (xvt_dm_post_font_sel(*font)) {
        MarkChanged(sheet);
        if (t) {
            // The font dialog may have changed the emphasis too, so the style and its combo take
            // it over from the font.
            t->emphasis = static_cast<uint32_t>(xvt_font_get_style(*font));
            Select(Ctl(dlg, EDIT_STYLE_EMPHASIS), StyleEmphasisIndex(t->emphasis));
        }
        // The flag is kept in the sheet, so the warning comes at most once per sheet while it
        // stays set, whichever style gets the font.
        if (!(sheet->flags & STYLE_FONT_WARNED) && !IsPortable(FontFamily(*font))) {
            xvt_dm_post_warning(WARN_NOT_PORTABLE);
            sheet->flags |= STYLE_FONT_WARNED;
        }
        // The dialog's data holds its owner window. The font is mapped to a page window only if
        // that owner still exists and its data carries the page view's tag.
        auto owner = reinterpret_cast<WINDOW>(xvt_vobj_get_data(dlg));
        auto* view = reinterpret_cast<PageView*>(owner && xvt_vobj_is_valid(owner) ? xvt_vobj_get_data(owner) : 0);
        if (view && view->tag == PAGEVIEW_TAG && view->window) xvt_font_map(*font, view->window);
    } else if (created) {
        // The font dialog was cancelled: the font made above goes again, so that the style still
        // counts as having none.
        xvt_font_destroy(*font);
        *font = nullptr;
        SetVisible(dlg, EDIT_STYLE_DELETE_FONT, false);
    }
    StyleDlgEditFontLine(dlg, *font, t ? t->emphasis : 0);
}

void StyleDlgEditDeleteFont(WINDOW dlg) {
    StyleSheet* sheet = SheetOf(dlg);
    TypeStyle* t = sheet && Category(dlg) == EDIT_STYLE_TYPES ? TypeOf(sheet, Item(dlg)) : nullptr;
    if (!t || !t->font) return;
    xvt_font_destroy(t->font);
    // Cleared at once, since a null font is how the rest of the dialog knows there is none. The
    // emphasis stays and is shown alone.
    t->font = nullptr;
    SetVisible(dlg, EDIT_STYLE_DELETE_FONT, false);
    MarkChanged(sheet);
    StyleDlgEditFontLine(dlg, nullptr, t->emphasis);
}

void StyleDlgEditOk(WINDOW dlg) {
    WINDOW combo = Ctl(dlg, EDIT_STYLE_COLOR);
    // A colour already marked bad was reported when it was checked, so it is not checked again and
    // the message does not appear twice.
    if (combo && xvt_vobj_get_data(combo) == EDIT_STYLE_COLOR_GOOD) StyleDlgEditCheckColor(dlg);
    if (combo && xvt_vobj_get_data(combo) == EDIT_STYLE_COLOR_BAD) {
        xvt_ctl_set_text_sel(combo, 0, 32767);
        // The dialog stays open this once, with the text selected for retyping. If OK comes again
        // without a change, the mark is neither good nor bad, and the dialog closes with the text
        // as typed.
        xvt_vobj_set_data(combo, EDIT_STYLE_COLOR_REFUSED);
        xvt_scr_set_focus_vobj(combo);
        return;
    }
    xvt_vobj_destroy(dlg);
}

void StyleDlgEditCancel(WINDOW dlg) {
    // The flag must be set before the dialog is destroyed, because the sheet is found through one
    // of its controls. No value is put back here.
    if (StyleSheet* sheet = SheetOf(dlg)) sheet->flags |= STYLE_CANCELLED;
    xvt_vobj_destroy(dlg);
}

void StyleDlgCloseForHelp(WINDOW dlg) {
    if (!dlg || !xvt_vobj_is_valid(dlg)) return;
    // The owner is read first, as the dialog's data cannot be asked for once it is destroyed.
    auto owner = reinterpret_cast<WINDOW>(xvt_vobj_get_data(dlg));
    xvt_vobj_destroy(dlg);
    xvt_app_process_pending_events();
    // Handling the pending events may have closed the owner already, so it is checked again before
    // it is destroyed.
    if (owner && xvt_vobj_is_valid(owner)) xvt_vobj_destroy(owner);
}
