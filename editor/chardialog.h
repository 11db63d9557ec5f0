// The Special Characters dialog (127): a modeless list of the characters of
// the host character set beyond ASCII's printable ones; OK types the chosen
// one at the page's selection and leaves the dialog open.
#pragma once
#include "kit/types.h"

constexpr long CHAR_DLG_OK = 1;
constexpr long CHAR_DLG_CANCEL = 2;
constexpr long CHAR_DLG_LIST = 3;
constexpr long CHAR_DLG_HELP = 5;

// Element > Special Characters...: opens the dialog in the window's tools
// slot, or raises the one open; "Can't open dialog" when it cannot be made.
WINDOW InsertCharDlgOpen(WINDOW pageWin);
void InsertCharDlgInit(WINDOW dlg);
void InsertCharDlgOk(WINDOW dlg);
void InsertCharDlgClose(WINDOW dlg);
void InsertCharDlgDestroy(WINDOW dlg);
