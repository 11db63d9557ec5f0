// The General Preferences dialog (301): the single-valued settings of the
// preferences file, shown at once and stored together at OK.
#pragma once
#include <string>

#include "kit/types.h"

constexpr long GENERAL_PREFS_DIALOG = 301;

// Its controls.
constexpr long GENERAL_PREFS_OK = 1;
constexpr long GENERAL_PREFS_MAIL = 4;
constexpr long GENERAL_PREFS_SERVER_FIRST = 5;  // the name server's four numbers, 5 to 8
constexpr long GENERAL_PREFS_SERVER_LAST = 8;
constexpr long GENERAL_PREFS_ALWAYS_PROXY = 9;
constexpr long GENERAL_PREFS_PROXY = 10;
constexpr long GENERAL_PREFS_NEVER_PROXY = 11;
constexpr long GENERAL_PREFS_REMOTE_IMAGES = 12;
constexpr long GENERAL_PREFS_PREFETCH = 13;
constexpr long GENERAL_PREFS_UNIX_DELETE = 14;
constexpr long GENERAL_PREFS_DOS_NAMES = 15;      // run 15-16: Nametype 0, 1
constexpr long GENERAL_PREFS_MAC_NAMES = 16;
constexpr long GENERAL_PREFS_ONE_SPACE = 22;      // run 22-23: Multiple spaces 0, 1
constexpr long GENERAL_PREFS_NBSP = 23;
constexpr long GENERAL_PREFS_BLANK_PAGE = 25;     // run 25-27: Startup type 0, 1, 2
constexpr long GENERAL_PREFS_SITEBOX_START = 26;
constexpr long GENERAL_PREFS_TUTORIAL = 27;
constexpr long GENERAL_PREFS_SHORT_MENUS = 28;

// Tools > Preferences > General...: the modal dialog; "Can't open dialog"
// when it cannot be made.
void PrefGeneralOpen();
// Shows every setting in the dialog, with the focus in the mail address.
void PrefGeneralFill(WINDOW dlg);
// The text of a name-server field changed: a number below 0 or above 255
// gives error 527 and the field "0"; characters after the number give the
// same box and are cut off.  Blanks and a sign before the digits, as strtol
// reads them, and an empty field pass.
void PrefCheckNumberField(WINDOW dlg, long id);
// Box 9 and field 11 are enabled only while a proxy is typed; their contents
// stay as they are.
void PrefProxyChanged(WINDOW dlg);
// Field 11 is enabled exactly while box 9 is ticked.
void PrefEnableProxyExceptions(WINDOW dlg);
// Stores every setting, switches every window's menus when Short Menus
// changed, marks the preferences changed and closes the dialog.  A name
// server that is not four numbers from 0 to 255 gives error 527, and one of
// four zeros (all fields empty) asks whether to go on without one; either
// keeps the dialog open with nothing stored.
void PrefGeneralOK(WINDOW dlg);

// The name server that fields of these texts give, four numbers joined by
// dots (an empty field counts as 0), or "" when one does not read as a
// number from 0 to 255 with nothing after it.
std::string PrefNameServerText(const std::string (&fields)[4]);
