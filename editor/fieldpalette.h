// The radio button and check box palette (dialog 202), the submit and reset
// palette (297) and the text field palette (287): each makes a new field at
// the selection, or edits the one there, through the common steps of
// editor/formpalettes.h.
#pragma once
#include "kit/types.h"

struct EmbeddedObj;
struct PageView;

// Radio button and check box: one dialog, its kind word the palette's
// record (FORM_PAL_RADIO, FORM_PAL_CHECKBOX).  Fill binds it to the field
// from marker to end in the selection's reference paragraph (both null: a
// new field); OK is enabled while NAME and VALUE are both given.
void FormPalCheckInit(WINDOW pal);
void FormPalCheckFill(PageView* view, WINDOW pal, char* marker, char* end);
void FormPalCheckOK(WINDOW pal);
void FormPalCheckSelectOnly(WINDOW pal);
void FormPalCheckEnableOK(WINDOW pal);
// A VALUE free in the radio set of the palette's NAME into the VALUE field:
// the one shown ("value0" when shorter than three characters), else the
// first variant of one character, from the last towards the first.  0 when
// there is none (the field then unchanged).
int FormPalUniqueValue(PageView* view, WINDOW pal);
// Before a radio button with Default is written over a set that has a
// default already: asks once.  1 write it CHECKED (the old defaults lose
// theirs), 0 write it without, -1 cancelled.
int FormPalAskDefault(PageView* view, const char* name, const char* value);
// CHECKED in the field's marker, and taking it off in place (it reads
// qHECKED then; one undo record brings it back).
int FormPalIsChecked(PageView* view, EmbeddedObj* control);
void FormPalClearChecked(PageView* view, EmbeddedObj* control);
// The radio button of NAME and VALUE in the form at the selection clicked,
// so that the others of its set go off on screen.
void FormPalClickRadio(PageView* view, const char* name, const char* value);

// Submit and reset: one dialog, its kind word FORM_PAL_SUBMIT or
// FORM_PAL_RESET.
void FormPalButtonInit(WINDOW pal);
void FormPalButtonFill(PageView* view, WINDOW pal, char* marker, char* end);
void FormPalButtonOK(WINDOW pal);
void FormPalButtonSelectOnly(WINDOW pal);
void FormPalButtonEnableOK(WINDOW pal);
void FormPalButtonClosed(WINDOW pal);

// Text field (TYPE text or password).
void FormPalTextInit(WINDOW pal);
void FormPalTextFill(PageView* view, WINDOW pal, char* marker, char* end);
void FormPalTextOK(WINDOW pal);
void FormPalTextSelectOnly(WINDOW pal);
void FormPalTextEnableOK(WINDOW pal);
