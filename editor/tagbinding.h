// The tag of the page an element dialog is bound to: the Link, Image and
// Image Field dialogs follow the selection and act on that tag.
//
// A binding keeps the tag's paragraph (its Elem's index), the offsets of its
// start marker and of its end, and a copy of the start marker; it is checked
// against the page before it is used, since any edit may move the tag.  A
// tag no longer there counts as none.
#pragma once
#include <cstdint>
#include <string>

#include "document/services.h"
#include "kit/event.h"
#include "kit/types.h"
#include "view/services.h"

struct Doc;
struct PageView;
struct VPara;

struct InsertDlgBinding {
    int32_t para = -1;    // the Elem index of the tag's paragraph; -1: nothing bound
    int32_t start = 0;    // offset of the start marker in that paragraph's text
    int32_t end = 0;      // after the end marker, or after the start marker of an empty element
    std::string marker;   // the start marker's bytes as bound
};

// The application data of a page window's element dialogs: a record that
// names the window (the dialog acts on the view it shows at the time).  It
// is no PageView, so the tool slots are looked up through every page window.
struct InsertDlgOwner {
    uint16_t tag = 0;
    WINDOW pageWin = NULL_WIN;
};
// The window's record, the same for all its dialogs; it stays while the
// program runs.
long InsertDlgOwnerData(WINDOW pageWin);
// Opens the page window's dialog of the resource into the tools slot, or
// raises the one the slot holds; "Can't open dialog" and null when it
// cannot be made.
WINDOW InsertDlgOpenInSlot(WINDOW pageWin, WINDOW PageWinTools::*slot, long resId, EVENT_HANDLER handler);
// The view the dialog's page window shows now, with its Doc; else null.
PageView* InsertDlgView(WINDOW dlg);
WINDOW InsertDlgPageWin(WINDOW dlg);

// The dialog's binding, made empty on first use; dropped with the dialog.
InsertDlgBinding& InsertDlgBindingOf(WINDOW dlg);
void InsertDlgBindingForget(WINDOW dlg);
// The view's VPara of the bound tag's paragraph when the tag still stands
// there as bound, else null.
VPara* InsertDlgBoundPara(PageView* view, const InsertDlgBinding& binding);
// Binds to the tag from marker to end in the VPara's text (none: unbinds).
void InsertDlgBind(InsertDlgBinding& binding, const VPara* vpara, const char* marker, const char* end);

// When the selection is not empty and differs from the tag only by markers
// that take no position at its edges, the selection becomes the tag.
void SelSnapToTag(PageView* view, VPara* vpara, const char* marker, const char* end);
// The view's selection becomes the bound tag in its VPara (found by
// InsertDlgBoundPara).
void InsertDlgSelectBinding(PageView* view, VPara* vpara, const InsertDlgBinding& binding);
// Select Only: the view's selection becomes the bound tag, then the button
// of that id is disabled; without a bound tag (or one an edit moved) a beep.
void InsertDlgSelectBound(WINDOW dlg, long buttonId, PageView* view);
// Whether the selection is exactly the bound tag.
bool InsertDlgSelIsBound(PageView* view, const InsertDlgBinding& binding);

// A reference as the element dialogs show it: resolved against the page,
// the bare file name when it lies in the page's folder; its fragment goes
// to fragment when given.
std::string InsertDlgShownName(const Doc* doc, const std::string& ref, std::string* fragment = nullptr);
// Browse of an element dialog: the location chooser of the mode and title,
// starting from the shown name resolved against the page (the page's URL
// when it is empty); the done routine gets the dialog as its owner.
void InsertDlgBrowse(WINDOW dlg, PageView* view, const std::string& shown, int titleId, int mode,
                     ChooserDoneFn done);
