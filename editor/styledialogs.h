// The Styles Sheet dialog (307) and the New Style dialog (120): choosing the
// loaded style sheet a page is drawn with, marking the default sheet, making,
// editing and loading sheets, and attaching the chosen one to the page.
//
// The Styles Sheet dialog is modal, its application data the PageView of
// the page window it was opened from (0 for none).  It acts on the current
// sheet (StyleCurrent): selecting a line of its list makes that sheet
// current.  The New Style dialog's application data is the Styles Sheet
// dialog.
#pragma once
#include <string>

#include "kit/types.h"

struct ChooserState;

// The Styles Sheet dialog's controls.
constexpr long STYLE_DLG_APPLY = 1;
constexpr long STYLE_DLG_DONE = 2;
constexpr long STYLE_DLG_NEW = 3;
constexpr long STYLE_DLG_EDIT = 4;
constexpr long STYLE_DLG_BROWSE = 5;
constexpr long STYLE_DLG_HELP = 6;
constexpr long STYLE_DLG_LIST = 7;
constexpr long STYLE_DLG_DEFAULT = 8;
// The New Style dialog's.
constexpr long STYLE_NEW_OK = 1;
constexpr long STYLE_NEW_HELP = 3;
constexpr long STYLE_NEW_NAME = 5;

// The dialogs' resources.
constexpr long STYLES_SHEET_DIALOG = 307;
constexpr long NEW_STYLE_DIALOG = 120;

// Dialog 307 made: every sheet's dialog-change flag cleared, the list filled
// with the loaded sheets' names and the page's sheet (else the current one)
// selected, box 8 ticked when the current sheet is the default one and
// Edit... enabled unless it is the built-in sheet.  The current sheet stays.
void StyleDlgInit(WINDOW dlg);
// The list filled in list order, and the line of the page's sheet (without a
// page, of the current sheet; else the first) selected.
void StyleDlgFillList(WINDOW dlg);
// The sheet of the selected line becomes current; box 8 and Edit... follow.
void StyleDlgSelectSheet(WINDOW dlg);
// After box 8 was toggled: ticked, the current sheet becomes the default;
// cleared, the built-in sheet does, unless it is the default already (the
// box is then ticked again and nothing changes).  The preferences are then
// marked changed.
void StyleDlgSetDefault(WINDOW dlg);
// Edit...: the Edit Style dialog on a copy of the current sheet.  OK puts
// the copy's contents in the sheet's place (saved at once when anything was
// changed); Cancel, or a dialog that cannot be made, drops the copy.  dlg is
// the Styles Sheet dialog, or null for a sheet shown as a page.
void StyleDlgEditSheet(WINDOW dlg);
// New...: the New Style dialog, modal, on this one.
void StyleDlgNew(WINDOW dlg);
// Browse...: the location chooser for a style file (mode 8, string 295)
// from the page's location; the file chosen is loaded by
// StyleDlgBrowseLoaded, owned by the dialog.
void StyleDlgBrowse(WINDOW dlg);
// The chooser's done routine: a name already loaded gives 289 and 0 (the
// chooser stays); any other is loaded, listed and made current: 1.
int StyleDlgBrowseLoaded(void* owner, const char* name, ChooserState* state);
// Apply (attach 1) and Done (attach 0).  Attaching gives the page the
// current sheet: a local sheet on a remote page asks whether it is for
// display only (Cancel keeps the dialog open); otherwise the page's style
// link names it (none for the built-in sheet, the bare name beside the page,
// else the whole name) and the page is modified.  Then every page window
// whose sheet the dialog changed, or that shows the page and so changed
// sheets, is laid out and painted again, and the dialog closes.
void StyleDlgApply(WINDOW dlg, int attach);

// Dialog 120 made: the name proposed for the page goes into field 5, OK is
// enabled when it is not empty, and the field has the focus.
void StyleDlgNewInit(WINDOW dlg);
// OK follows field 5: enabled exactly when it is not empty.
void StyleDlgNewEnableOk(WINDOW dlg);
// OK: the name in field 5 made a .stl name; a loaded sheet's name gives 297,
// and an existing file asks before it is replaced; otherwise a copy of the
// current sheet under that name is edited in the Edit Style dialog and, when
// kept, saved, listed and made current (and a page of the Sitebox of its
// folder).
void StyleDlgNewOk(WINDOW dlg);
// The name proposed for a new sheet of the page: the page's name with the
// extension .stl; while that is a loaded sheet's name or (for a local name)
// an existing file, the stem, cut to leave room within eight characters,
// takes a counter from 0 up.  "" without a page.
std::string StyleDlgProposeName(const char* pageUrl);
// The text typed as a sheet's name made a .stl name: the extension of its
// last component replaced, or .stl appended.
std::string StyleDlgForceExtension(const std::string& name);
