// The selection list palette (293): a SELECT's NAME, display lines and
// multiple choice, and the list of its OPTIONs edited in place: added,
// changed, deleted, moved up and down, each with its SELECTED state.
//
// The SELECTED states of the options the list box shows are one byte each
// in the page window's PageWinTools::optionFlags, in list order; its
// capacity in bytes is the application data of the Add button.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "editor/formpalettes.h"
#include "kit/types.h"

struct PageView;

// The palette's controls.
constexpr long LIST_PAL_ADD = 1;
constexpr long LIST_PAL_CANCEL = 2;
constexpr long LIST_PAL_OK = 3;
constexpr long LIST_PAL_SELECT_ONLY = 4;
constexpr long LIST_PAL_CHANGE = 5;
constexpr long LIST_PAL_DELETE = 6;
constexpr long LIST_PAL_HELP = 7;
constexpr long LIST_PAL_NAME = 8;
constexpr long LIST_PAL_LINES = 9;
constexpr long LIST_PAL_MULTIPLE = 10;
constexpr long LIST_PAL_ITEM = 11;
constexpr long LIST_PAL_SELECT = 12;
constexpr long LIST_PAL_LIST = 13;
constexpr long LIST_PAL_UP = 19;
constexpr long LIST_PAL_DOWN = 20;

// What OK writes, in the host character set as the palette shows it.
struct FormPalListFields {
    std::string name;
    std::string lines;  // display lines: "1" is the default and is not written
    bool multiple = false;
    std::vector<std::string> options;
    std::vector<uint8_t> flags;  // one for each option: 1 when SELECTED
};
// The SELECT of the fields: the attribute text of its start record (NAME,
// SIZE, MULTIPLE) and its content, an OPTION start record for each option
// (SELECTED on the first marked one only in a single-choice list) followed
// by its text, and its end record; texts and NAME converted to ISO-8859-1.
// 0 with both built, else the id of the message that refuses the fields
// (display lines not digits).
long FormPalListRun(const FormPalListFields& fields, std::string& attributes, std::string& content);

// FormPalOpenList, FormPalListFill and FormPalListEnableOK are declared
// with the other palettes' (editor/formpalettes.h).
// The create handler: binds to the SELECT at the selection.
void FormPalListInit(WINDOW dlg);
// A click in the list box: the first selected option into the item field.
void FormPalListShowItem(WINDOW dlg);
void FormPalListAddItem(WINDOW dlg);
void FormPalListChangeItem(WINDOW dlg);
void FormPalListDeleteItems(WINDOW dlg);
void FormPalListMoveUp(WINDOW dlg);
void FormPalListMoveDown(WINDOW dlg);
void FormPalListEnableMove(WINDOW dlg);
// Add follows the item field: enabled when it is not empty.
void FormPalListEnableAdd(WINDOW dlg);
// OK writes the SELECT over the selection and closes the palette; a
// refusal leaves both as they are.
void FormPalListOK(WINDOW dlg);
void FormPalListSelectOnly(WINDOW dlg);
// Cancel and the close box.
void FormPalListClose(WINDOW dlg);
// The destroy handler: the option flags freed, the slot cleared.
void FormPalListClosed(WINDOW dlg);
// The option flags of the palette's list, as many as the list has rows.
std::vector<uint8_t> FormPalListFlags(WINDOW dlg);
