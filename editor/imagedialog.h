// The Image (124) and Image Field (122) dialogs: modeless dialogs of a page
// window that insert an IMG or an image field of a form, bound to the one at
// the selection while there is one.
#pragma once
#include "kit/types.h"

struct PageView;

// The Image dialog's controls.
constexpr long IMAGE_DLG_OK = 1;
constexpr long IMAGE_DLG_CANCEL = 2;
constexpr long IMAGE_DLG_BROWSE = 3;
constexpr long IMAGE_DLG_HELP = 4;
constexpr long IMAGE_DLG_LOCATION = 5;
constexpr long IMAGE_DLG_TOP = 6;
constexpr long IMAGE_DLG_MIDDLE = 7;
constexpr long IMAGE_DLG_BOTTOM = 8;
constexpr long IMAGE_DLG_SELECT_ONLY = 9;
constexpr long IMAGE_DLG_IMAGE_MAP = 11;
constexpr long IMAGE_DLG_IMPORT = 13;

// The Image Field dialog's controls.
constexpr long IMAGE_FIELD_DLG_OK = 1;
constexpr long IMAGE_FIELD_DLG_CANCEL = 2;
constexpr long IMAGE_FIELD_DLG_BROWSE = 3;
constexpr long IMAGE_FIELD_DLG_HELP = 4;
constexpr long IMAGE_FIELD_DLG_LOCATION = 5;
constexpr long IMAGE_FIELD_DLG_NAME = 6;
constexpr long IMAGE_FIELD_DLG_TOP = 7;
constexpr long IMAGE_FIELD_DLG_MIDDLE = 8;
constexpr long IMAGE_FIELD_DLG_BOTTOM = 9;
constexpr long IMAGE_FIELD_DLG_SELECT_ONLY = 10;
constexpr long IMAGE_FIELD_DLG_IMPORT = 14;

// Element > Image...: opens the Image dialog in the window's tools slot, or
// raises the one open; "Can't open dialog" when it cannot be made.
WINDOW InsertImageDlgOpen(WINDOW pageWin);
// Its handler's steps: creation, OK, Browse, the location edited (the
// import box re-advised), the import box clicked, Select Only.
void InsertImageDlgInit(WINDOW dlg);
void InsertImageDlgOk(WINDOW dlg);
void InsertImageDlgBrowse(WINDOW dlg);
void InsertImageDlgCheckImport(WINDOW dlg);
void InsertImageDlgImportTouched(WINDOW dlg);
void InsertImageDlgSelectTag(WINDOW dlg);
void InsertImageDlgDestroy(WINDOW dlg);
// Binds the dialog to the IMG from marker to end in the selection's start
// paragraph (null: none), filling location, alignment and Image Map.
void InsertImageDlgLoad(PageView* view, WINDOW dlg, char* marker, char* end);

// The Image Field dialog, opened by the field palettes: the same in the
// same slot discipline, with the field's NAME (its form tag).
WINDOW InsertInputImageDlgOpen(WINDOW pageWin);
void InsertInputImageDlgInit(WINDOW dlg);
void InsertInputImageDlgOk(WINDOW dlg);
void InsertInputImageDlgBrowse(WINDOW dlg);
void InsertInputImageDlgCheckImport(WINDOW dlg);
void InsertInputImageDlgImportTouched(WINDOW dlg);
void InsertInputImageDlgEnableOk(WINDOW dlg);
void InsertInputImageDlgSelectTag(WINDOW dlg);
void InsertInputImageDlgDestroy(WINDOW dlg);
void InsertInputImageDlgLoad(PageView* view, WINDOW dlg, char* marker, char* end);

// After the view's selection changed: its open Image and Image Field
// dialogs follow it.
void InsertImageDlgsFollowSel(PageView* view);
