// Form controls: the kit controls that stand for the fields of a form in a
// page (radio buttons, check boxes, one-line text and password fields,
// submit and reset buttons, selection lists), made at a given place in the
// page's drawing window, and the control sizes measured once so that layout
// can reserve boxes of the right size.  The TEXTAREA's window is
// view/textarea.h.
//
// Every control carries the FORM VPara it belongs to as its kit application
// data; its id in the drawing window comes from the view's counter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/slist.h"
#include "kit/types.h"
#include "lib/lhtml/elemtext.h"

struct PageView;
struct VPara;

// Where a field is made, outside any window, until layout places it.
constexpr int32_t FORM_PARKED = -16000;
// Boxes stay under this many pixels a side: kit rectangles are 16-bit, and a
// box is a control and 3 pixels on each side.
constexpr int32_t FORM_BOX_LIMIT = 16000;
constexpr int32_t FORM_CONTROL_LIMIT = FORM_BOX_LIMIT - 7;

// The kit's control sizes, in pixels.
struct FormCtlMetrics {
    int32_t radioSize;   // width and height of a radio button; 0 until measured
    int32_t checkboxSize;
    int32_t buttonHeight;
    int32_t editHeight;  // of a one-line edit field, and of a closed drop-down list
    int32_t rowHeight;   // of a list row
    int32_t charWidth;   // row height x 9 / 15
    int32_t editExtraWidth;    // an edit field's border, plus 2
    int32_t buttonExtraWidth;  // a push button's border
    int32_t controlTopGap;
    int32_t buttonTopGap;
    int32_t scrollBarWidth;
    int32_t fixedAscent;  // of the 12-point "Fixed" font in the page's window
};

// The metrics as measured last.
const FormCtlMetrics& FormCtlGetMetrics();
// Measures the metrics once per run: the kit's attributes, the borders of a
// hidden edit field and push button made for it (so a view without a frame
// measures the same), and the fixed ascent in the view's drawing window.
void FormCtlInitMetrics(PageView* view);
// Forgets the metrics, so that the next field measures them again (tests
// that change the kit's metrics).
void FormCtlResetMetrics();

// The makers, each in the parent window at (x, y) with the id, the FORM
// VPara as the control's data; null when the kit cannot make it.  No side
// of a control passes FORM_CONTROL_LIMIT.
WINDOW FormCtlCreateRadio(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, bool checked);
WINDOW FormCtlCreateCheckbox(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, bool checked);
// A field size characters wide; its text is set by the caller.  A password
// field shows '*' for each character and keeps its real text.
WINDOW FormCtlCreateTextField(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, int32_t size,
                              bool password = false);
// The label in ISO-8859-1, shown in the host set.
WINDOW FormCtlCreateButton(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, const char* label);
// A list box of size rows (several selections with multiple), or, for size 1
// without multiple, a drop-down list; filled with the OPTIONs of the SELECT
// marker at tag, those marked SELECTED selected.
WINDOW FormCtlCreateList(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, int32_t size,
                         bool multiple, const char* tag, size_t limit = ELEM_NO_LIMIT);

// The option texts of the SELECT marker at tag, trimmed and in the host set,
// each with its SELECTED state (0 or 1) as its data; the length of the
// widest into widest when asked.  The caller destroys the list.
SLIST FormCtlOptionList(const char* tag, int32_t* widest, size_t limit = ELEM_NO_LIMIT);
// From p, the next OPTION marker or the end marker of the SELECT, else the
// text's end.
const char* FormCtlNextOption(const char* p, size_t limit = ELEM_NO_LIMIT);
// The OPTION markers of the SELECT marker at tag, in order: the first (or
// null), and the one after the OPTION at option (or null).  limit is the
// bytes from tag (or option) to the text's end.
const char* FormCtlFirstOption(const char* tag, size_t limit = ELEM_NO_LIMIT);
const char* FormCtlOptionAfter(const char* option, size_t limit = ELEM_NO_LIMIT);
// Every character of the string becomes '*'.
void FormCtlStars(char* text);

// The whole text of a control or the title of a window, however long.
std::string FormCtlGetText(WINDOW obj);
