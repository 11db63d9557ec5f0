// The Edit Style dialog (309): the styles of one sheet edited in place, by
// category (paragraph kinds, character styles, the two kinds of list, the
// horizontal rule), each change written into the sheet at once and marking
// it modified and changed in the dialog.
//
// It edits the sheet that is current when it opens (a copy the Styles
// Sheet dialog made); its application data is the Styles Sheet dialog, or
// 0.  OK keeps the copy, Cancel and the close box mark it cancelled; a
// dialog destroyed otherwise (help asked for in it) keeps the copy too.
#pragma once
#include <cstdint>

#include "kit/types.h"

// The dialog's controls.
enum EditStyleControl : long {
    EDIT_STYLE_OK = 1,
    EDIT_STYLE_CANCEL = 2,
    EDIT_STYLE_CATEGORY = 3,
    EDIT_STYLE_ITEM = 4,
    EDIT_STYLE_LEVEL = 5,
    EDIT_STYLE_ALIGN = 6,
    EDIT_STYLE_EMPHASIS = 7,
    EDIT_STYLE_LIST_STYLE = 8,
    EDIT_STYLE_COLOR = 9,
    EDIT_STYLE_FIELD1 = 10,  // to EDIT_STYLE_FIELD4 = 13
    EDIT_STYLE_FIELD4 = 13,
    EDIT_STYLE_FONT = 14,
    EDIT_STYLE_DELETE_FONT = 15,
    EDIT_STYLE_HELP = 16,
    EDIT_STYLE_FONT_LINE = 34,
};

// The categories, in the order combo 3 lists them.
enum EditStyleCategory : int {
    EDIT_STYLE_PARAGRAPHS = 0,
    EDIT_STYLE_TYPES = 1,
    EDIT_STYLE_LISTS = 2,
    EDIT_STYLE_RULE = 3,
};

constexpr long EDIT_STYLE_DIALOG = 309;

// The colour combo's check mark, its application data.
constexpr long EDIT_STYLE_COLOR_GOOD = 0;
constexpr long EDIT_STYLE_COLOR_BAD = 1;
constexpr long EDIT_STYLE_COLOR_REFUSED = -1;

// Made: the controls placed by the create table, the movable ones hidden,
// the lists filled, then the Horizontal Rule category shown until the user
// chooses one.
void StyleDlgEditInit(WINDOW dlg);
// Combo 3: the category's items listed (the first chosen), exactly its
// controls shown at their places, its values shown.
void StyleDlgEditCategory(WINDOW dlg);
// The chosen item's values in the controls.
void StyleDlgEditShowValues(WINDOW dlg);
// Lists: combo 8 shows the numbering or bullet style of the chosen level
// (nothing without one).
void StyleDlgEditShowListStyle(WINDOW dlg);
// The changes the controls make.
void StyleDlgEditAlign(WINDOW dlg);
void StyleDlgEditEmphasis(WINDOW dlg);
void StyleDlgEditListStyle(WINDOW dlg);
// Every change of the colour text: "Normal" (any case) and an empty text
// clear the style's colour; any other is stored as typed, blanks trimmed.
void StyleDlgEditColor(WINDOW dlg, long id);
// The colour combo left: a text ColorParse refuses gives string 285 and
// marks the combo bad, unless it was refused at OK already and is unchanged.
void StyleDlgEditCheckColor(WINDOW dlg);
// Every change of field 10 to 13: its number (optional sign; empty is 0)
// into the category's value.  Characters after the number, or a number
// beyond -32768..32767, give "Bad number", and the field keeps the number
// read, or the nearer limit.
void StyleDlgEditNumber(WINDOW dlg, long id);
// Font...: the kit's font dialog on the style's font (a character style
// without one gets a new one, dropped again on Cancel); the first family of
// a sheet that is not portable warns once.
void StyleDlgEditFont(WINDOW dlg);
void StyleDlgEditDeleteFont(WINDOW dlg);
// OK: a colour not checked yet is checked; a bad one is selected and keeps
// the dialog open once; otherwise the dialog closes.
void StyleDlgEditOk(WINDOW dlg);
// Cancel and the close box: the dialog closes, the sheet marked cancelled.
void StyleDlgEditCancel(WINDOW dlg);

// One row of a layout table: a control and its place, left and top in the
// dialog's client pixels.
struct EditStyleSpot {
    long id;
    short left, top;
};
// A layout table, ended by a row of id 0.
using EditStyleLayoutTable = const EditStyleSpot*;
// The controls of the table moved to their places (drop-downs with room
// for their lists) and shown or hidden by show; Help is never shown.
void StyleDlgEditLayout(WINDOW dlg, EditStyleLayoutTable table, bool show);
// Fills the combo with the names (ended by a null entry) and selects the
// first.
void StyleDlgEditFillCombo(WINDOW combo, const char* const* names);
// Control 34: the font's family, "-", the emphasis name and the size (a
// size of 0 becomes 12 first), or the emphasis name alone without a font.
void StyleDlgEditFontLine(WINDOW dlg, FONT_OBJ font, uint32_t emphasis);
// The tables: the create table, then one per category.
extern const EditStyleSpot STYLE_EDIT_CREATE_TABLE[];
extern const EditStyleSpot* const STYLE_EDIT_CATEGORY_TABLES[4];
// The controls whose visibility the tables decide, ended by 0.
extern const long STYLE_EDIT_MOVABLE[];

// What the help key does in the Edit Style dialog (and in New Style): the
// dialog is destroyed, not cancelled, so the edits made so far stay in the
// sheet as after OK; pending events are processed; then the Styles Sheet
// dialog behind it (its application data) is destroyed too.  The help
// front-end calls this before it opens the dialog's page.
void StyleDlgCloseForHelp(WINDOW dlg);
