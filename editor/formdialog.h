// The Form dialog (111): makes the selected paragraphs a form, or changes
// the handler location and method of the form at the selection; and Remove
// Format on a form.
#pragma once
#include "kit/types.h"

struct PageView;
struct VPara;

// The dialog's controls.
constexpr long FORM_DLG_OK = 1;
constexpr long FORM_DLG_CANCEL = 2;
constexpr long FORM_DLG_HELP = 3;
constexpr long FORM_DLG_LOCATION = 4;
constexpr long FORM_DLG_GET = 5;
constexpr long FORM_DLG_POST = 6;

// Format > Form...: opens the dialog in the window's form slot, or raises
// the one open; "Can't open dialog" when it cannot be made.
WINDOW FormPalOpenForm(WINDOW pageWin);
// Its handler's steps: creation, the fill from the form at the selection
// (also after every change of the selection), OK, and the location edited.
void FormPalFormInit(WINDOW dlg);
void FormPalFormFill(WINDOW dlg);
void FormPalFormOK(WINDOW dlg);
void FormPalFormEdited(WINDOW dlg);
// The first FORM paragraph met walking from the selection's start paragraph
// to its end paragraph (not tested) without descending; null when none.
VPara* FormPalFormInSel(PageView* view);
// Remove Format on a form: the FORM around the selection's paragraph goes,
// its paragraphs staying, unless it holds fields (message 597); a beep
// outside a form.
void FormPalRemoveForm(PageView* view);
// After the view's selection changed: its open Form dialog follows it.
void FormPalFollowSel(PageView* view);
