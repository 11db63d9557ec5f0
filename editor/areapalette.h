// The text area palette (window 295): a TEXTAREA's NAME, rows and columns,
// and its initial text in a text edit of its own, held in a plain child
// window between the palette's two scroll bars.
#pragma once
#include <string>
#include <vector>

#include "editor/formpalettes.h"
#include "kit/event.h"
#include "kit/types.h"

struct PageView;

// The palette's controls; the horizontal bar's data is the child window
// that holds the text edit.
constexpr long AREA_PAL_VBAR = 2;
constexpr long AREA_PAL_HBAR = 3;
constexpr long AREA_PAL_NAME = 6;
constexpr long AREA_PAL_ROWS = 7;
constexpr long AREA_PAL_COLS = 8;
constexpr long AREA_PAL_SELECT_ONLY = 9;
constexpr long AREA_PAL_OK = 10;
constexpr long AREA_PAL_CANCEL = 11;
constexpr long AREA_PAL_HELP = 12;
constexpr long AREA_PAL_TEXT = 123;

// What OK writes, in the host character set as the palette shows it.
struct FormPalAreaFields {
    std::string name;
    std::string rows;     // "2" is the default and is not written
    std::string columns;  // "20" likewise
    std::vector<std::string> lines;  // the text edit's paragraphs, each one line
};
// The TEXTAREA of the fields: the attribute text of its start record
// (NAME, ROWS, COLS) and its content, every line followed by a line feed,
// in ISO-8859-1, then its end record.  0 with both built, else the id of
// the message that refuses the fields (rows or columns not digits).
long FormPalAreaRun(const FormPalAreaFields& fields, std::string& attributes, std::string& content);

// FormPalOpenTextArea and FormPalAreaFill are declared with the other
// palettes' (editor/formpalettes.h).
// The create handler: the text edit made, the palette bound to the
// TEXTAREA at the selection.
void FormPalAreaInit(WINDOW win);
// OK writes the TEXTAREA over the selection and closes the palette; a
// refusal leaves both as they are.
void FormPalAreaOK(WINDOW win);
void FormPalAreaSelectOnly(WINDOW win);
// OK follows NAME.
void FormPalAreaEnableOK(WINDOW win);
// A character event of the palette window: 1 when taken.  Esc closes the
// palette, Return writes it, any other key steps the focus through NAME,
// rows and columns.
int FormPalAreaKey(WINDOW win, EVENT* ev);
// The event handler of the child window that holds the text edit.
long FormPalAreaEditHandler(WINDOW child, EVENT* ev);
// Events of the palette's scroll bars.
void FormPalAreaHScroll(WINDOW win, EVENT* ev);
void FormPalAreaVScroll(WINDOW win, EVENT* ev);
// The text edit's scroll callback: both bars follow it.
void FormPalAreaScrolled(TXEDIT tx, long firstLine, long lineCount, long hOrigin);
// The bars' ranges from the text edit.
void FormPalAreaSetScroll(WINDOW win);
// The palette's text edit, or null.
TXEDIT FormPalAreaEdit(WINDOW win);
// The destroy handler: the slot cleared.
void FormPalAreaClosed(WINDOW win);
