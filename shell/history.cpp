/*
 * Shows the program's Docs as lines of a list control and turns a selected line back into its Doc.
 * HistoryFill writes the lines and g_lineDocs in step, and HistorySelectedDoc goes from the line's
 * index to the id and then to DocFindById, so no Doc pointer is held between events. HistoryDialog
 * is set by HistoryFill rather than by HistoryOpenDialog, so the dialog counts as open once it has
 * been filled; HistoryDlgDestroyed clears it.
 */
#include "shell/history.h"

#include <cstdint>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/dm.h"
#include "kit/list.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "shell/services.h"
#include "shell/winhandlers.h"
#include "shell/winplace.h"

WINDOW HistoryDialog = NULL_WIN;

namespace {

constexpr long STRING_HISTORY_SHORT_TITLE = 621;  // "History"
constexpr size_t TITLE_CHARS = 80;

// The Doc id of each line, in the list's order.
std::vector<int64_t> g_lineDocs;

std::string Line(const Doc* doc) {
    std::string url = doc->url ? doc->url : "";
    const char* title = doc->title && *doc->title ? doc->title : doc->name && *doc->name ? doc->name : nullptr;
    if (!title || url.size() > HISTORY_URL_WITH_TITLE) return url;
    return url + " (" + std::string(title).substr(0, TITLE_CHARS) + ")";
}

// The selected line's Doc; a line whose Doc has gone beeps and fills the
// list again.  Null for either.
Doc* SelectedOrBeep(WINDOW dlg) {
    WINDOW list = xvt_win_get_ctl(dlg, HISTORY_LIST);
    if (list && xvt_list_get_sel_index(list) >= 0) {
        // The line is selected but its Doc may have left the list; refilling removes such lines.
        if (Doc* doc = HistorySelectedDoc(dlg)) return doc;
        xvt_scr_beep();
        HistoryFill(dlg);
        return nullptr;
    }
    xvt_scr_beep();
    return nullptr;
}

}  // namespace

void HistoryOpenDialog() {
    if (HistoryDialog) {
        xvt_vobj_raise(HistoryDialog);
        return;
    }
    if (!WinCreateDialog(WIN_MODELESS, HISTORY_DIALOG, 0, HistoryDlgEventHandler, 0))
        xvt_dm_post_error("Can't open dialog");
}

void HistoryFill(WINDOW dlg) {
    HistoryDialog = dlg;
    g_lineDocs.clear();
    if (WINDOW list = xvt_win_get_ctl(dlg, HISTORY_LIST)) {
        xvt_list_suspend(list);
        xvt_list_clear(list);
        int i = 0;
        for (Doc* doc = DocFirst(); doc; doc = doc->next, ++i) {
            xvt_list_add(list, i, Line(doc).c_str());
            g_lineDocs.push_back(doc->id);
        }
        xvt_list_resume(list);
    }
    // Refilling cleared the old selection, so the Copy URL button must be set anew.
    HistoryEnableButtons(dlg);
    char title[64];
    xvt_res_get_str(STRING_HISTORY_SHORT_TITLE, title, sizeof title);
    PlatSetIconTitle(dlg, title);
}

void HistoryRefresh() {
    if (HistoryDialog) HistoryFill(HistoryDialog);
}

void HistoryEnableButtons(WINDOW dlg) {
    WINDOW list = xvt_win_get_ctl(dlg, HISTORY_LIST);
    bool selected = list && xvt_list_get_sel_index(list) >= 0;
    if (WINDOW copy = xvt_win_get_ctl(dlg, HISTORY_COPY_URL)) xvt_vobj_set_enabled(copy, selected ? TRUE : FALSE);
}

Doc* HistorySelectedDoc(WINDOW dlg) {
    WINDOW list = xvt_win_get_ctl(dlg, HISTORY_LIST);
    int index = list ? xvt_list_get_sel_index(list) : -1;
    // The index comes from the control and the ids from g_lineDocs, so it is checked against the
    // vector before use.
    if (index < 0 || index >= static_cast<int>(g_lineDocs.size())) return nullptr;
    return DocFindById(g_lineDocs[static_cast<size_t>(index)]);
}

void HistoryOpenSelected(WINDOW dlg) {
    // On null SelectedOrBeep has already beeped, so nothing more is done here.
    if (Doc* doc = SelectedOrBeep(dlg)) PageWinOpen(doc);
}

void HistoryCopySelectedURL(WINDOW dlg) {
    if (Doc* doc = SelectedOrBeep(dlg)) ClipCopyLink(CurrentWinRecord, doc->url, doc->title, false);
}

void HistoryDlgClose(WINDOW dlg) { xvt_vobj_destroy(dlg); }

void HistoryDlgDestroyed(WINDOW dlg) {
    // Only the recorded dialog clears the state; the end of another one leaves the ids of the open
    // dialog in place.
    if (HistoryDialog != dlg) return;
    HistoryDialog = NULL_WIN;
    g_lineDocs.clear();
}
