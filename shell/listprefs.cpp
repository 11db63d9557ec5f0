/*
 * Edits one of six preference lists as rows held in two parallel list boxes, and stores the whole
 * table only at Done. PrefListOpen puts the category in the dialog's application data, from which
 * CategoryOf reads it back, and PrefListFill copies that list's pairs into the boxes. Add, Change
 * and Delete then alter the boxes alone, so closing the dialog without PrefListOK leaves the
 * stored list untouched. They finish in PrefListSelect, which brings the other box, the fields and
 * the buttons into line with the selection. Row i of one box must belong to row i of the other
 * throughout.
 */
#include "shell/listprefs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/services.h"
#include "kit/dm.h"
#include "kit/fsys.h"
#include "kit/list.h"
#include "kit/res.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "lib/xlocal/filespec.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"

namespace {

constexpr long ADD = STR_ADD;
constexpr long CANCEL = STR_CANCEL;
constexpr long CHANGE = STR_CHANGE;
constexpr long PROCEED = STR_PROCEED;
constexpr long ADD_TYPED = STR_PREF_ADD_TYPED;
constexpr long BAD_ICON = STR_PREF_BAD_ICON;
constexpr long ICON_PROMPT = STR_PREF_ICON_LOCATION;
// Category numbers, which index both CATEGORIES and LISTS; the order of the rows in CATEGORIES has
// to agree with them.
constexpr int EXTENSIONS = 0;
constexpr int ICONS = 4;
constexpr size_t CAPTION_SIZE = 50;

// The caption and the two labels of each category, by string id (0: the
// label is hidden with its field).
struct Category {
    long caption;
    long firstLabel;
    long secondLabel;
};
constexpr Category CATEGORIES[PREF_LIST_COUNT] = {
    {STR_PREF_LIST_EXTENSIONS, STR_PREF_EXTENSION, STR_PREF_MIME_TYPE},
    {STR_PREF_LIST_VIEWERS, STR_PREF_MIME_TYPE, STR_PREF_VIEWER},
    {STR_PREF_LIST_SAVE_FILTERS, STR_PREF_FORMAT_NAME, STR_PREF_SAVE_FILTER},
    {STR_PREF_LIST_INPUT_FILTERS, STR_PREF_FORMAT_NAME, STR_PREF_INPUT_FILTER},
    {STR_PREF_LIST_ICONS, STR_PREF_MIME_TYPE, STR_PREF_ICON_LOCATION},
    {STR_PREF_LIST_SERVERS, STR_PREF_SERVER_LOCATION, 0},
};

// The dialog's category; a value outside the lists is taken for the first.
int CategoryOf(WINDOW dlg) {
    // The value indexes CATEGORIES and LISTS, so the range check keeps both lookups in bounds; a
    // 6, for example, becomes 0.
    long category = xvt_vobj_get_data(dlg);
    return category >= 0 && category < PREF_LIST_COUNT ? static_cast<int>(category) : EXTENSIONS;
}

WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

std::string FieldText(WINDOW dlg, long id) { return ControlTextGet(Ctl(dlg, id)); }

// A control that the dialog lacks is passed over silently, as in the two setters below.
void SetFieldText(WINDOW dlg, long id, const std::string& text) {
    if (WINDOW ctl = Ctl(dlg, id)) xvt_vobj_set_title(ctl, text.c_str());
}

void SetEnabled(WINDOW dlg, long id, bool on) {
    if (WINDOW ctl = Ctl(dlg, id)) xvt_vobj_set_enabled(ctl, on ? TRUE : FALSE);
}

void SetVisible(WINDOW dlg, long id, bool on) {
    if (WINDOW ctl = Ctl(dlg, id)) xvt_vobj_set_visible(ctl, on ? TRUE : FALSE);
}

// A string id without a text blanks the label, so no earlier caption stays behind.
void SetLabel(WINDOW dlg, long id, long stringId) {
    char text[CAPTION_SIZE];
    SetFieldText(dlg, id, xvt_res_get_str(stringId, text, sizeof text) ? text : "");
}

// A row of a list box, whole however long.
std::string RowText(WINDOW list, int row) {
    std::string text(256, '\0');
    for (;;) {
        if (!xvt_list_get_elt(list, row, text.data(), static_cast<long>(text.size()))) return std::string();
        size_t length = std::strlen(text.c_str());
        // A text that fills the buffer may have been cut, so it is read again at twice the size:
        // 254 characters return from the first 256 bytes, while 255 go round once more with 512.
        if (length + 1 < text.size()) return text.substr(0, length);
        text.assign(text.size() * 2, '\0');
    }
}

// Answers -1 when nothing is selected, which InsertRow takes as "at the end".
int Selected(WINDOW dlg) {
    WINDOW list = Ctl(dlg, PREF_LIST_FIRSTS);
    return list ? xvt_list_get_sel_index(list) : -1;
}

// The pair as typed, made ready for the list: an extension with its leading
// ".", an icon file by its canonical path.  False (error 189 shown) when an
// icon that is checked names no readable local file.
bool TypedPair(WINDOW dlg, bool checkIcon, std::string* first, std::string* second) {
    // Both results are written even when the answer is false, so callers use them only after true.
    // For extensions, "gif" becomes ".gif" and ".gif" stays as it is.
    int category = CategoryOf(dlg);
    *first = FieldText(dlg, PREF_LIST_FIRST);
    *second = FieldText(dlg, PREF_LIST_SECOND);
    // An empty text stays empty, so that Change can still delete the row.
    if (category == EXTENSIONS && !first->empty() && (*first)[0] != '.') first->insert(0, ".");
    if (category == ICONS && checkIcon) {
        std::string canonical;
        // A URL is refused even when it has a canonical form. The file is opened only to prove
        // that it can be read, and is closed again at once.
        FILE* icon = NameCanonicalString(second->c_str(), canonical) && !NameIsUrl(canonical.c_str())
                         ? NameOpenRegular(canonical.c_str())
                         : nullptr;
        if (!icon) {
            MsgError(BAD_ICON);
            return false;
        }
        std::fclose(icon);
        *second = canonical;
    }
    return true;
}

// Both boxes get their text at the same index, which keeps the pair together; -1 appends to each.
void InsertRow(WINDOW dlg, int at, const std::string& first, const std::string& second) {
    xvt_list_add(Ctl(dlg, PREF_LIST_FIRSTS), at, first.c_str());
    xvt_list_add(Ctl(dlg, PREF_LIST_SECONDS), at, second.c_str());
}

}  // namespace

void PrefListOpen(int category) {
    if (!WinCreateDialog(WIN_MODAL, PREF_LIST_DIALOG, 0, PrefListDlgEventHandler, category))
        xvt_dm_post_error("Can't open dialog");
}

void PrefListFill(WINDOW dlg) {
    int category = CategoryOf(dlg);
    const Category& texts = CATEGORIES[category];
    // Shown first and hidden again below when the category has no second label, so the outcome
    // does not depend on the controls' earlier state.
    SetVisible(dlg, PREF_LIST_SECOND_LABEL, true);
    SetVisible(dlg, PREF_LIST_SECOND, true);
    char caption[CAPTION_SIZE];
    if (xvt_res_get_str(texts.caption, caption, sizeof caption)) xvt_vobj_set_title(dlg, caption);
    SetLabel(dlg, PREF_LIST_FIRST_LABEL, texts.firstLabel);
    if (texts.secondLabel) {
        SetLabel(dlg, PREF_LIST_SECOND_LABEL, texts.secondLabel);
    } else {
        SetVisible(dlg, PREF_LIST_SECOND_LABEL, false);
        SetVisible(dlg, PREF_LIST_SECOND, false);
    }
    SetVisible(dlg, PREF_LIST_BROWSE, category == ICONS);
    WINDOW firsts = Ctl(dlg, PREF_LIST_FIRSTS);
    WINDOW seconds = Ctl(dlg, PREF_LIST_SECONDS);
    // Suspended so that the boxes do not redraw for each row; both must be resumed after the loop.
    // Rows are appended without clearing, so the boxes are expected to be empty here.
    xvt_list_suspend(firsts);
    xvt_list_suspend(seconds);
    for (const PrefPair* row = LISTS[category].get(); row && row->first; ++row) {
        xvt_list_add(firsts, -1, row->first);
        xvt_list_add(seconds, -1, row->second ? row->second : "");
    }
    xvt_list_resume(firsts);
    xvt_list_resume(seconds);
    // With no row selected yet, this empties the fields and disables Add, Change and Delete.
    PrefListSelect(dlg, PREF_LIST_FIRSTS);
    PlatFocusControl(dlg, PREF_LIST_FIRST);
}

void PrefListSelect(WINDOW dlg, long listId) {
    WINDOW list = Ctl(dlg, listId);
    WINDOW other = Ctl(dlg, listId == PREF_LIST_FIRSTS ? PREF_LIST_SECONDS : PREF_LIST_FIRSTS);
    int row = list ? xvt_list_get_sel_index(list) : -1;
    for (long id : {PREF_LIST_ADD, PREF_LIST_CHANGE, PREF_LIST_DELETE}) SetEnabled(dlg, id, row >= 0);
    // Either box may be the one clicked; copying its row number to the other lets Selected look at
    // the first box alone.
    if (other) xvt_list_set_sel(other, row, row >= 0 ? TRUE : FALSE);
    WINDOW firsts = Ctl(dlg, PREF_LIST_FIRSTS);
    WINDOW seconds = Ctl(dlg, PREF_LIST_SECONDS);
    // Typed text is overwritten here, so callers must read the fields before they call this.
    SetFieldText(dlg, PREF_LIST_FIRST, row >= 0 ? RowText(firsts, row) : std::string());
    SetFieldText(dlg, PREF_LIST_SECOND, row >= 0 ? RowText(seconds, row) : std::string());
}

void PrefListEnableOK(WINDOW dlg) {
    bool first = !FieldText(dlg, PREF_LIST_FIRST).empty();
    bool second = !FieldText(dlg, PREF_LIST_SECOND).empty();
    SetEnabled(dlg, PREF_LIST_ADD, first && (second || CategoryOf(dlg) == PREF_LIST_SERVERS));
}

void PrefListAdd(WINDOW dlg) {
    // Taken before the boxes change; with row 2 selected the new pair becomes row 2 and the old
    // one moves to 3.
    int row = Selected(dlg);
    std::string first, second;
    if (!TypedPair(dlg, true, &first, &second)) return;
    if (!first.empty() && (!second.empty() || CategoryOf(dlg) == PREF_LIST_SERVERS)) InsertRow(dlg, row, first, second);
    PrefListSelect(dlg, PREF_LIST_FIRSTS);
}

void PrefListChange(WINDOW dlg) {
    int row = Selected(dlg);
    std::string first, second;
    // An icon path is checked only when one is typed; otherwise an emptied field would raise the
    // icon error and never reach the deletion below.
    if (!TypedPair(dlg, !FieldText(dlg, PREF_LIST_SECOND).empty(), &first, &second)) return;
    if (first.empty() || (second.empty() && CategoryOf(dlg) != PREF_LIST_SERVERS)) {
        PrefListDelete(dlg);
    } else if (row < 0) {
        PrefListAdd(dlg);
    } else {
        // After the removal the same index names the following row, so inserting there puts the
        // new pair in the old place. The row is selected again because the selected line itself
        // was removed, and PrefListSelect then carries that to the second box.
        for (long id : {PREF_LIST_FIRSTS, PREF_LIST_SECONDS}) xvt_list_rem(Ctl(dlg, id), row);
        InsertRow(dlg, row, first, second);
        xvt_list_set_sel(Ctl(dlg, PREF_LIST_FIRSTS), row, TRUE);
    }
    PrefListSelect(dlg, PREF_LIST_FIRSTS);
}

void PrefListDelete(WINDOW dlg) {
    int row = Selected(dlg);
    if (row >= 0)
        for (long id : {PREF_LIST_FIRSTS, PREF_LIST_SECONDS}) xvt_list_rem(Ctl(dlg, id), row);
    // Runs even when nothing was selected, in which case its effect is to clear the typed texts.
    PrefListSelect(dlg, PREF_LIST_FIRSTS);
}

void PrefListBrowseIcon(WINDOW dlg) {
    FILE_SPEC spec{};
    xvt_fsys_get_default_dir(&spec.dir);
    std::strcpy(spec.type, "gif");
    char prompt[CAPTION_SIZE];
    xvt_res_get_str(ICON_PROMPT, prompt, sizeof prompt);
    FL_STATUS status = xvt_dm_post_file_open(&spec, prompt);
    if (status == FL_CANCEL) return;
    // A file that cannot be read, or a folder, is put in as chosen: adding
    // it then says why it cannot be an icon.
    char path[KIT_PATH_MAX + KIT_NAME_MAX];
    if ((status != FL_OK && status != FL_NOT_READABLE && status != FL_IS_DIR) ||
        !NameFromFileSpec(&spec, path, sizeof path)) {
        MsgErrorf("Error getting file name.");
        return;
    }
    // The path is only placed in the field; the row changes when Add or Change is used. Add is
    // re-evaluated right after, since it depends on both fields having text.
    SetFieldText(dlg, PREF_LIST_SECOND, path);
    PrefListEnableOK(dlg);
}

void PrefListOK(WINDOW dlg) {
    int category = CategoryOf(dlg);
    WINDOW firsts = Ctl(dlg, PREF_LIST_FIRSTS);
    WINDOW seconds = Ctl(dlg, PREF_LIST_SECONDS);
    std::string first = FieldText(dlg, PREF_LIST_FIRST);
    std::string second = FieldText(dlg, PREF_LIST_SECOND);
    int row = Selected(dlg);
    bool typed = !first.empty() && (!second.empty() || category == PREF_LIST_SERVERS);
    // PrefListSelect fills the fields from the row, so an untouched selection compares equal and
    // no question is asked. The comparison uses the raw text: "gif" typed over a row ".gif" counts
    // as different.
    if (typed && (row < 0 || first != RowText(firsts, row) || second != RowText(seconds, row))) {
        // Answers are button positions, so 3 means Change when a row is selected but Proceed when
        // none is. Cancel gives 2 and an unanswered box 0; both return below with nothing stored.
        int answer = row >= 0 ? MsgAskIds(0, ADD, CANCEL, CHANGE, PROCEED, 0, ADD_TYPED)
                              : MsgAskIds(0, ADD, CANCEL, PROCEED, 0, 0, ADD_TYPED);
        if (answer == 1) {
            PrefListAdd(dlg);
        } else if (answer == 3 && row >= 0) {
            PrefListChange(dlg);
        } else if (answer != 3 && answer != 4) {
            return;
        }
    }
    // Counted after the question, as Add or Change may have altered the number of rows. The one
    // extra element is the end mark, the row without a first text at which PrefListFill stops; the
    // loop does not write it, so it relies on the allocation being zeroed.
    int count = xvt_list_count_all(firsts);
    auto* rows = static_cast<PrefPair*>(MemAllocWhole((static_cast<size_t>(count) + 1) * sizeof(PrefPair)));
    for (int i = 0; i < count; ++i) {
        rows[i].first = PrefCopyText(RowText(firsts, i));
        rows[i].second = PrefCopyText(RowText(seconds, i));
    }
    // The new array goes to the list's setter and is not freed here. The dialog is destroyed last,
    // because the rows are read from its controls.
    LISTS[category].set(rows);
    PrefSetDirty();
    xvt_vobj_destroy(dlg);
}
