// The list preferences dialog (303): one dialog for the six preference
// lists, edited as a table of text pairs and stored whole at Done.  Its
// category (the list's number, 0 to 5) is its application data.
#pragma once
#include "kit/types.h"

constexpr long PREF_LIST_DIALOG = 303;

// Its controls.
constexpr long PREF_LIST_ADD = 1;
constexpr long PREF_LIST_DONE = 3;
constexpr long PREF_LIST_CHANGE = 4;
constexpr long PREF_LIST_DELETE = 5;
constexpr long PREF_LIST_BROWSE = 6;
constexpr long PREF_LIST_HELP = 7;
constexpr long PREF_LIST_FIRST = 8;          // the first text typed
constexpr long PREF_LIST_FIRSTS = 9;         // the first texts, a line a row
constexpr long PREF_LIST_SECOND = 10;        // the second text typed
constexpr long PREF_LIST_SECONDS = 11;       // hidden: the second texts, line for line beside list 9
constexpr long PREF_LIST_SECOND_LABEL = 12;
constexpr long PREF_LIST_FIRST_LABEL = 13;

// Tools > Preferences > (a list)...: the modal dialog on the list of the
// category; "Can't open dialog" when it cannot be made.
void PrefListOpen(int category);
// Caption, labels and the rows of the category's list, up to the first row
// without a first text; the Browse button only for the Sitebox icons, the
// second text hidden for the servers.
void PrefListFill(WINDOW dlg);
// The line selected in the list given (9 or 11) is selected in the other
// too and its texts go into the fields; Add, Change and Delete are enabled
// exactly while a line is selected.
void PrefListSelect(WINDOW dlg, long listId);
// Add is enabled exactly while both texts are typed (the first alone for
// the servers).
void PrefListEnableOK(WINDOW dlg);
// The typed pair goes in before the selected line, or at the end.  An
// extension gets its leading "."; a Sitebox icon must name a readable local
// file, or error 189 refuses it.
void PrefListAdd(WINDOW dlg);
// The selected line becomes the typed pair; an empty first text (or second,
// but for the servers) deletes it instead, and with nothing selected the
// pair is added.
void PrefListChange(WINDOW dlg);
void PrefListDelete(WINDOW dlg);
// The file dialog for an icon file; the path chosen goes into field 10.  A
// dialog that fails says so and leaves the list dialog as it was.
void PrefListBrowseIcon(WINDOW dlg);
// A pair typed but not added is offered first (Add, Cancel, then Change and
// Proceed with a line selected, else Proceed); then the table replaces the
// list through its setter, the preferences are marked changed and the
// dialog closes.  Cancel keeps it open.
void PrefListOK(WINDOW dlg);
