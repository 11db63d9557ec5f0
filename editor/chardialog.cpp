// The Special Characters dialog (127).
#include "editor/chardialog.h"

#include <vector>

#include "editor/services.h"
#include "kit/list.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/entities.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

constexpr long CHAR_DIALOG = 127;

PageView* ViewOfDlg(WINDOW dlg) { return InsertDlgView(dlg); }

// The list holds the table's characters in its order, 255 left out; its
// rows are the table's codes again.
std::vector<unsigned char>& CodesOf() {
    // One vector serves each opening of the dialog: InsertCharDlgInit refills it and
    // InsertCharDlgOk reads it by list index.
    static std::vector<unsigned char> codes;
    return codes;
}

}  // namespace

WINDOW InsertCharDlgOpen(WINDOW pageWin) {
    return InsertDlgOpenInSlot(pageWin, &PageWinTools::specialCharsDialog, CHAR_DIALOG, SpecialCharsDlgEventHandler);
}

void InsertCharDlgInit(WINDOW dlg) {
    WINDOW list = xvt_win_get_ctl(dlg, CHAR_DLG_LIST);
    if (!list) return;
    std::vector<unsigned char>& codes = CodesOf();
    // The vector outlives the dialog, so codes from an earlier opening must go or indexes would
    // stop matching.
    codes.clear();
    xvt_list_suspend(list);
    for (const EntityEntry* row = HtmlHostCharTable(); row && row->name; ++row) {
        // Skipped before either the list or the vector grows, so list row n stays codes[n].
        if (row->code == 255) continue;
        char text[2] = {static_cast<char>(row->code), '\0'};
        xvt_list_add(list, -1, text);
        codes.push_back(row->code);
    }
    xvt_list_resume(list);
    if (!codes.empty()) xvt_list_set_sel(list, 0, TRUE);
}

void InsertCharDlgOk(WINDOW dlg) {
    PageView* view = ViewOfDlg(dlg);
    WINDOW list = xvt_win_get_ctl(dlg, CHAR_DLG_LIST);
    if (!view || !list) return;
    int index = xvt_list_get_sel_index(list);
    const std::vector<unsigned char>& codes = CodesOf();
    // The sign is tested before the cast, since -1 as size_t would be a huge index.
    if (index < 0 || size_t(index) >= codes.size()) return;
    if (PageWinEditRefused(view)) return;
    // Looked up again after the edit check, so the replace uses no pointer obtained before that
    // call.
    view = ViewOfDlg(dlg);
    if (!view) return;
    // Holds no terminating NUL; the length 1 passed below bounds it.
    char run[1] = {static_cast<char>(codes[size_t(index)])};
    EditReplaceSel(view, run, 1, 0, 1);
}

void InsertCharDlgClose(WINDOW dlg) { xvt_vobj_destroy(dlg); }

void InsertCharDlgDestroy(WINDOW) {}
