// The Link dialog (208): a modeless dialog of a page window that makes the
// selection a link to the page typed or picked from the recent links, bound
// to the link at the selection while one is there.
#pragma once
#include "kit/types.h"

struct PageView;

// The dialog's controls.
constexpr long LINK_DLG_OK = 1;
constexpr long LINK_DLG_CANCEL = 2;
constexpr long LINK_DLG_SELECT_ONLY = 3;
constexpr long LINK_DLG_BROWSE = 4;
constexpr long LINK_DLG_HELP = 5;
constexpr long LINK_DLG_PAGE = 6;
constexpr long LINK_DLG_RECENT = 7;
constexpr long LINK_DLG_ANCHOR = 8;

// Element > Link...: opens the dialog in the window's tools slot, or raises
// the one open; "Can't open dialog" when it cannot be made.
WINDOW InsertLinkDlgOpen(WINDOW pageWin);
// Its handler's steps: creation, OK, Select Only, Browse, a field edited, a
// recent link picked (a double click runs OK), its destruction.
void InsertLinkDlgInit(WINDOW dlg);
void InsertLinkDlgOk(WINDOW dlg);
void InsertLinkDlgSelectTag(WINDOW dlg);
void InsertLinkDlgBrowse(WINDOW dlg);
void InsertLinkDlgEnableOk(WINDOW dlg);
void InsertLinkDlgPickRecent(WINDOW dlg, bool doubleClick);
void InsertLinkDlgDestroy(WINDOW dlg);
// Binds the dialog to the link from marker to end in the selection's start
// paragraph (null: none), filling page and anchor name from it.
void InsertLinkDlgLoad(PageView* view, WINDOW dlg, char* marker, char* end);
// After the view's selection changed: its open Link dialog follows it.
void InsertDlgsFollowSel(PageView* view);
