// The form guard: keeps a page's forms sound while it is edited.  Every
// replacement of a selection passes FormPalCheckInsert before anything
// changes: no form inside a form, no field outside a form, no field torn
// out of its form by a delete, and no second field of one identity in a
// form (a pasted field that clashes gets a free name after one question).
// The field palettes and dialogs ask FormPalNameIsFree or FormPalCheckName
// before they write a field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct PageView;

// The 63 characters a clashing name is varied with, in the order tried.
constexpr char FORM_RENAME_ALPHABET[] = "0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// 1 when the run (length bytes) may take the place of the view's
// selection; its fields may have been given free names in place.  0 when
// refused: a message was shown, or the user cancelled the question.
int FormPalCheckInsert(PageView* view, char* run, int32_t length);
// The field whose marker is at the position (limit: the bytes from there to
// the run's end) is free in the form at the selection, or is given a free
// name; the question is asked while *ask is set, which it then clears.  0
// when refused.
int FormPalFixPastedField(PageView* view, char* marker, size_t limit, int* ask);
// Varies one character of text (the field's NAME, or its VALUE when
// renameValue is set), from the last towards the first, until the field of
// the kind is free, and writes the new value into the marker in place (same
// length).  1 when written; 0 when no one-character change frees it.
int FormPalRenameField(std::string& text, bool renameValue, PageView* view, const std::string& name,
                       const std::string& value, char* marker, size_t limit, int kind);
// 1 when no other field of the kind with that NAME (and for radio buttons
// and check boxes that VALUE; for buttons the VALUE alone) is in the form
// at the selection: the only one there may stand inside the selection,
// which is about to be replaced.  0 when taken.
int FormPalNameIsFree(PageView* view, int kind, const char* name, const char* value);
// The same; a taken name is told with message 107 first.
int FormPalCheckName(PageView* view, int kind, const char* name, const char* value);
