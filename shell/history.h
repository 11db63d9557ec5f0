// The global history: the modeless dialog 117 "Global History", listing
// every Doc the program holds, newest first, to open one in a new page
// window or copy its address as a link.  One such dialog at a time.
#pragma once
#include <cstddef>

#include "kit/event.h"
#include "kit/types.h"

struct Doc;

// The dialog and its controls.
constexpr long HISTORY_DIALOG = 117;
constexpr long HISTORY_FETCH = 1;
constexpr long HISTORY_CLOSE = 2;
constexpr long HISTORY_COPY_URL = 3;
constexpr long HISTORY_HELP = 4;
constexpr long HISTORY_LIST = 5;
// The longest URL shown with its title; a longer one is shown bare.
constexpr size_t HISTORY_URL_WITH_TITLE = 400;

// The open dialog, or null.
extern WINDOW HistoryDialog;

// The Browse menus' Global History: the open dialog raised, else a new one;
// the kit's error "Can't open dialog" when it cannot be made.
void HistoryOpenDialog();
// Fills list 5 with a line for each Doc of the list, in its order: "URL
// (title)" with the title (or else the name given at its opening) cut to 80
// characters, or the URL alone when it has neither or is longer than
// HISTORY_URL_WITH_TITLE.  Each line keeps its Doc's id, so that a Doc
// opened later does not move the lines off theirs.
void HistoryFill(WINDOW dlg);
// Fills the list again while the dialog is open (the registry calls it when
// a Doc leaves the list).
void HistoryRefresh();
// Copy URL is enabled exactly while a line is selected.
void HistoryEnableButtons(WINDOW dlg);
// The Doc of the selected line; null when none is selected or it is gone.
Doc* HistorySelectedDoc(WINDOW dlg);
// Fetch and a double click: the Doc in a new page window.  A beep without a
// selection; a Doc gone meanwhile beeps too and the list is filled again.
void HistoryOpenSelected(WINDOW dlg);
// Copy URL: the Doc's URL and title on the clipboard as a link (and among
// the recent links); beeps as Fetch does.
void HistoryCopySelectedURL(WINDOW dlg);
void HistoryDlgClose(WINDOW dlg);
void HistoryDlgDestroyed(WINDOW dlg);
