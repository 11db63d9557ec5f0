// The form field palettes: small modeless dialogs of a page window, one per
// field kind, that make a new field at the selection or edit the one there.
// This module holds what every palette does alike: opening one in its tools
// slot, binding it to the field at the selection (or to none), the steps of
// OK that write the field, and Select Only; and the openers of every kind.
//
// A palette keeps its field as the element dialogs keep their tag
// (InsertDlgBinding: the paragraph's Elem index, the offsets of the field's
// start marker and of its end, and a copy of the marker), checked against
// the page before each use, since an edit comes a tick before the palette
// is bound again.  A field no longer there counts as none.
#pragma once
#include <cstddef>
#include <string>

#include "editor/tagbinding.h"
#include "kit/types.h"
#include "view/services.h"

struct PageView;
struct VPara;

// The radio button and check box palette (dialog 202).
constexpr long CHECK_PAL_OK = 1;
constexpr long CHECK_PAL_CANCEL = 2;
constexpr long CHECK_PAL_SELECT_ONLY = 3;
constexpr long CHECK_PAL_HELP = 4;
constexpr long CHECK_PAL_LABEL = 5;
constexpr long CHECK_PAL_NAME = 6;
constexpr long CHECK_PAL_VALUE = 7;
constexpr long CHECK_PAL_DEFAULT = 8;
// The submit and reset palette (dialog 297).
constexpr long BUTTON_PAL_OK = 1;
constexpr long BUTTON_PAL_CANCEL = 2;
constexpr long BUTTON_PAL_HELP = 3;
constexpr long BUTTON_PAL_LABEL = 4;
constexpr long BUTTON_PAL_SELECT_ONLY = 5;
// The text field palette (dialog 287).
constexpr long TEXT_PAL_OK = 1;
constexpr long TEXT_PAL_CANCEL = 2;
constexpr long TEXT_PAL_HELP = 3;
constexpr long TEXT_PAL_SELECT_ONLY = 4;
constexpr long TEXT_PAL_NAME = 5;
constexpr long TEXT_PAL_INITIAL = 6;
constexpr long TEXT_PAL_TEXT = 7;
constexpr long TEXT_PAL_PASSWORD = 8;
constexpr long TEXT_PAL_SIZE = 9;
constexpr long TEXT_PAL_MAX_INPUT = 10;

// The kind word of the palettes that serve two kinds: 1 radio button or
// submit button, 0 check box or reset button.
constexpr int FORM_PAL_RADIO = 1, FORM_PAL_CHECKBOX = 0;
constexpr int FORM_PAL_SUBMIT = 1, FORM_PAL_RESET = 0;

// The openers, each with the page window: the view's palette of the kind is
// raised when open, else made ("Can't open dialog" and null when it cannot
// be).  FormPalOpenImageField opens the Image Field dialog.
WINDOW FormPalOpenRadio(WINDOW pageWin);
WINDOW FormPalOpenCheckbox(WINDOW pageWin);
WINDOW FormPalOpenSubmit(WINDOW pageWin);
WINDOW FormPalOpenReset(WINDOW pageWin);
WINDOW FormPalOpenTextField(WINDOW pageWin);
WINDOW FormPalOpenList(WINDOW pageWin);
WINDOW FormPalOpenTextArea(WINDOW pageWin);
WINDOW FormPalOpenImageField(WINDOW pageWin);
// The field tool palette (window 291), raised or made near the page window.
WINDOW FormPalOpenTools(WINDOW pageWin);

// Opening, for every palette: the dialog of the resource in the tools slot,
// raised when the slot holds one.  The kind word is the palette's record,
// known to its create handler already (FormPalKindOf).
WINDOW FormPalOpenInSlot(WINDOW pageWin, WINDOW PageWinTools::*slot, long resId, EVENT_HANDLER handler,
                         int kind = 0);
int FormPalKindOf(WINDOW pal);
// The view the palette's page window shows now, with its Doc; else null.
PageView* FormPalView(WINDOW pal);
// Drops what the module keeps of the palette (its destroy event).
void FormPalForget(WINDOW pal);

// Binding.  A fill routine starts with FormPalBindBegin (view, palette,
// marker and end in the text of the selection's reference paragraph, both
// null for none): false when the palette is bound to that field already, its
// Select Only button then refreshed; else the selection is snapped to the
// field and fill.vpara / marker / end / limit say what to show (marker null:
// a new field).  Once the fields are set, FormPalBindEnd binds the palette
// and sets Select Only.
struct FormPalFill {
    VPara* vpara = nullptr;
    char* marker = nullptr;
    char* end = nullptr;
    size_t limit = 0;  // bytes from the marker to its paragraph text's end
};
bool FormPalBindBegin(PageView* view, WINDOW pal, char* marker, char* end, long selectOnlyId, FormPalFill* fill);
void FormPalBindEnd(PageView* view, WINDOW pal, const FormPalFill& fill, long selectOnlyId);
// Select Only enabled exactly when the palette is bound and the selection
// is not just its field.
void FormPalRefreshSelectOnly(PageView* view, WINDOW pal, long selectOnlyId);
// The reference paragraph of the selection: the caret's when it is
// collapsed, else the selection start's.
VPara* FormPalRefPara(PageView* view);
// The field at the selection as the palettes look for it at opening
// (EditFindSelElem): false with both outs null when there is none.
bool FormPalFindField(PageView* view, int code, const char* filter, char** marker, char** end);

// A palette's controls.
std::string FormPalText(WINDOW pal, long id);
void FormPalSetText(WINDOW pal, long id, const std::string& text);
void FormPalEnable(WINDOW pal, long id, bool on);
bool FormPalChecked(WINDOW pal, long id);
void FormPalSetChecked(WINDOW pal, long id, bool on);
void FormPalFocus(WINDOW pal, long id);
// Character sets: the page's attribute values are ISO-8859-1, the fields
// show the host set.
std::string FormPalToHost(std::string text);
std::string FormPalToLatin1(std::string text);
// Whether every character of the field's text is a digit (an empty text is).
bool FormPalAllDigits(const std::string& text);

// OK, for every palette.  FormPalOKBegin runs the edit guard: the view to
// write in, or null when the edit is refused.  FormPalWriteField replaces
// the selection with the field's start marker of the code with the
// attribute text, followed by the content bytes (a run: plain text, or
// markers and end records), through the form guard; once written the
// palette is destroyed and 1 answered.  0 leaves the page as it was and the
// palette open.
PageView* FormPalOKBegin(WINDOW pal);
// The replace alone, the palette left open (for a palette that has more to
// do once the field is written): 1 when written.
int FormPalReplaceWithField(PageView* view, int code, const std::string& attributes,
                            const std::string& content = std::string());
int FormPalWriteField(WINDOW pal, PageView* view, int code, const std::string& attributes,
                      const std::string& content = std::string());
// Select Only: the bound field becomes the selection and the button is
// disabled; unbound (or bound to a field an edit moved): a beep.
void FormPalSelectOnly(WINDOW pal, long selectOnlyId);

// The element dialogs bound to one element, in the order the selection
// refresh and the deselect question walk them: the tools slot, the word the
// question names the element by, and the controls of the binding (marker,
// end, paragraph; the end control is the Select Only button where the
// palette has one).
struct FormPalBindRow {
    WINDOW PageWinTools::*slot;
    const char* word;
    long markerId, endId, paraId;
};
extern const FormPalBindRow FormPalBindTable[10];

// The selection list and text area palettes' steps the selection refresh
// calls: bind to the field (both null: none), and the list's OK rule.
void FormPalListFill(PageView* view, WINDOW pal, char* marker, char* end);
void FormPalListEnableOK(WINDOW pal);
void FormPalAreaFill(PageView* view, WINDOW pal, char* marker, char* end);
