// The selection list palette (293).
#include "editor/listpalette.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/formpalettes.h"
#include "editor/runbuffer.h"
#include "editor/services.h"
#include "editor/tagbinding.h"
#include "kit/ctl.h"
#include "kit/dm.h"
#include "kit/list.h"
#include "kit/screen.h"
#include "kit/slist.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/lhtml/writer.h"
#include "lib/memory.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// The palette keeps two parallel stores in step: the option texts in the list box and one SELECTED
// byte for each row in the page window's tools record. FormPalListInit empties the flags and
// FormPalListFill loads both stores from the SELECT at the selection. Add, change, delete and move
// then edit row and byte together, so an index must mean the same option in both. FormPalListOK
// copies them into FormPalListFields, settles the marks of a single-choice list with the user, and
// has FormPalListRun build the records that replace the field in the page.
constexpr long LIST_PALETTE = 293;
// The flags grow by this many bytes whenever the options fill them.
constexpr int32_t FLAGS_STEP = 3;

WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

WINDOW List(WINDOW dlg) { return Ctl(dlg, LIST_PAL_LIST); }
int Count(WINDOW dlg) {
    WINDOW list = List(dlg);
    return list ? xvt_list_count_all(list) : 0;
}

// The row's whole text, however long.
std::string RowText(WINDOW list, int row) {
    // A text that fills the buffer may have been cut, so it is read again with four times the
    // room: 255 characters in 256 bytes cause a second read with 1024.
    std::vector<char> buf(256);
    for (;;) {
        if (!xvt_list_get_elt(list, row, buf.data(), long(buf.size()))) return "";
        size_t n = std::strlen(buf.data());
        if (n + 1 < buf.size()) return std::string(buf.data(), n);
        buf.resize(buf.size() * 4);
    }
}

// The page window's tools record, where the flags hang.
PageWinTools* ToolsOf(WINDOW dlg) {
    PageView* view = PageWinViewOf(InsertDlgPageWin(dlg));
    return view && view->tag == PAGEVIEW_TAG ? view->tools : nullptr;
}

// The capacity travels with the Add button, so it reads as 0 when that button is missing.
int32_t Capacity(WINDOW dlg) {
    WINDOW add = Ctl(dlg, LIST_PAL_ADD);
    return add ? int32_t(xvt_vobj_get_data(add)) : 0;
}

// The flags array with room for capacity bytes, the new ones clear; the
// capacity is written back to the Add button.
uint8_t* Resize(WINDOW dlg, PageWinTools* tools, int32_t capacity) {
    // Without an array the stored capacity means nothing and counts as 0, so that the whole new
    // block is cleared.
    int32_t old = tools->optionFlags ? Capacity(dlg) : 0;
    // The array never shrinks here; a smaller request gets the present one back.
    if (capacity <= old) return tools->optionFlags;
    auto* flags = static_cast<uint8_t*>(myrealloc(tools->optionFlags, size_t(capacity)));
    // On failure the record still holds the old array and its capacity, so the palette goes on
    // with those.
    if (!flags) return nullptr;
    // Growing from 3 to 6 clears bytes 3 to 5 and keeps the first three.
    std::memset(flags + old, 0, size_t(capacity - old));
    tools->optionFlags = flags;
    if (WINDOW add = Ctl(dlg, LIST_PAL_ADD)) xvt_vobj_set_data(add, long(capacity));
    return flags;
}

// Room for one more option: the capacity grows by the step once the
// options have reached it.
uint8_t* RoomForOne(WINDOW dlg, PageWinTools* tools) {
    int32_t cap = Capacity(dlg);
    // Three options in a capacity of 3 grow it to 6; two options still fit and leave it alone.
    if (Count(dlg) >= cap || !tools->optionFlags) return Resize(dlg, tools, cap + FLAGS_STEP);
    return tools->optionFlags;
}

uint8_t* Flags(WINDOW dlg) {
    PageWinTools* tools = ToolsOf(dlg);
    return tools ? tools->optionFlags : nullptr;
}
uint8_t FlagAt(WINDOW dlg, int row) {
    uint8_t* flags = Flags(dlg);
    // A row beyond the array reads as not selected, which covers a palette whose flags could not
    // be allocated.
    return flags && row >= 0 && row < Capacity(dlg) ? flags[row] : 0;
}

}  // namespace

// The two strings are of use only when the answer is 0: a refusal comes after NAME has been
// written, and leaves the content empty.
long FormPalListRun(const FormPalListFields& f, std::string& attributes, std::string& content) {
    attributes.clear();
    content.clear();
    std::string name = FormPalToLatin1(f.name);
    TagAppendAttr(attributes, "NAME", name.c_str());
    if (f.lines != "1") {
        if (!FormPalAllDigits(f.lines)) return STR_BAD_DISPLAY_SIZE;
        if (!f.lines.empty()) TagAppendAttr(attributes, "SIZE", f.lines.c_str());
    }
    if (f.multiple) attributes += " MULTIPLE";
    bool marked = false;
    for (size_t i = 0; i < f.options.size(); ++i) {
        // In a single-choice list the first mark wins: flags 0, 1, 1 select the second option
        // only, while a multiple-choice list keeps both. Options without a flag count as unmarked.
        bool selected = i < f.flags.size() && f.flags[i] && (f.multiple || !marked);
        marked = marked || selected;
        EditRunAppendStart(content, TAG_OPTION, selected ? " SELECTED" : "");
        // An option's text is plain text: a stray mark byte would start a
        // marker.
        std::string text = FormPalToLatin1(f.options[i]);
        for (char& c : text)
            if (static_cast<unsigned char>(c) == ELEM_MARK) c = ' ';
        content += text;
    }
    // Only the SELECT gets an end record; each option simply runs up to the next one.
    EditRunAppendEnd(content, TAG_SELECT);
    return 0;
}

WINDOW FormPalOpenList(WINDOW pageWin) {
    return FormPalOpenInSlot(pageWin, &PageWinTools::selectListPalette, LIST_PALETTE, SelectionListDlgEventHandler);
}

void FormPalListInit(WINDOW dlg) {
    // The opener holds the palette in its slot.
    PageView* view = FormPalView(dlg);
    InsertDlgBindingOf(dlg) = InsertDlgBinding{};
    // The capacity must drop to 0 along with the array. With a stale 6 and a SELECT of two
    // options, the fill would see room enough, use the null array and lose the SELECTED states.
    if (WINDOW add = Ctl(dlg, LIST_PAL_ADD)) xvt_vobj_set_data(add, 0);
    if (PageWinTools* tools = ToolsOf(dlg)) {
        MemFree(tools->optionFlags);
        tools->optionFlags = nullptr;
    }
    char* marker = nullptr;
    char* end = nullptr;
    // When no SELECT is found the pointers stay null and the fill shows an empty palette.
    FormPalFindField(view, TAG_SELECT, nullptr, &marker, &end);
    FormPalListFill(view, dlg, marker, end);
    FormPalFocus(dlg, LIST_PAL_NAME);
    FormPalListEnableOK(dlg);
}

void FormPalListFill(PageView* view, WINDOW dlg, char* marker, char* end) {
    FormPalFill fill;
    // A false answer ends the fill before the list is touched, so options being edited are kept.
    if (!FormPalBindBegin(view, dlg, marker, end, LIST_PAL_SELECT_ONLY, &fill)) return;
    PageWinTools* tools = ToolsOf(dlg);
    WINDOW list = List(dlg);
    if (!tools || !list) return;
    xvt_list_suspend(list);
    xvt_list_clear(list);
    // Only the name and the options are emptied here; the display lines and the multiple-choice
    // box keep their settings for a new list.
    if (!fill.marker) {
        FormPalSetText(dlg, LIST_PAL_NAME, "");
        FormPalEnable(dlg, LIST_PAL_OK, false);
    } else {
        FormPalSetText(dlg, LIST_PAL_NAME, FormPalToHost(EditMarkerAttr(fill.marker, "NAME", fill.limit)));
        FormPalSetText(dlg, LIST_PAL_LINES, EditMarkerAttr(fill.marker, "SIZE", fill.limit));
        bool multiple = false;
        EditMarkerAttr(fill.marker, "MULTIPLE", fill.limit, &multiple);
        FormPalSetChecked(dlg, LIST_PAL_MULTIPLE, multiple);
        SLIST options = FormCtlOptionList(fill.marker, nullptr, fill.limit);
        int32_t count = options ? xvt_slist_count(options) : 0;
        // An equal count also grows the array, leaving spare bytes for additions: three options in
        // a capacity of 3 give 6. If that fails the options are still listed, only without flags.
        uint8_t* flags = count >= Capacity(dlg) ? Resize(dlg, tools, count + FLAGS_STEP) : tools->optionFlags;
        int row = 0;
        for (SLIST_ELT e = options ? xvt_slist_get_first(options) : nullptr; e;
             e = xvt_slist_get_next(options, e), ++row) {
            long selected = 0;
            const char* text = xvt_slist_get(options, e, &selected);
            // Appending at the end keeps the list row equal to the row counter that indexes the
            // flags.
            xvt_list_add(list, -1, text ? text : "");
            if (flags) flags[row] = selected ? 1 : 0;
        }
        // The option list was made for this fill and is released here, after its texts have gone
        // into the list box.
        if (options) xvt_slist_destroy(options);
        FormPalEnable(dlg, LIST_PAL_OK, !FormPalText(dlg, LIST_PAL_NAME).empty() && count > 0);
    }
    xvt_list_resume(list);
    // The list was just rebuilt, so the item field and its buttons must be brought in line with
    // it.
    FormPalListShowItem(dlg);
    FormPalBindEnd(view, dlg, fill, LIST_PAL_SELECT_ONLY);
}

void FormPalListShowItem(WINDOW dlg) {
    WINDOW list = List(dlg);
    int row = list ? xvt_list_get_sel_index(list) : -1;
    FormPalEnable(dlg, LIST_PAL_CHANGE, row >= 0);
    FormPalEnable(dlg, LIST_PAL_DELETE, row >= 0);
    // With no row selected there is nothing to change or delete, and Add waits until text is
    // typed.
    if (row < 0) {
        FormPalEnable(dlg, LIST_PAL_ADD, false);
        FormPalSetText(dlg, LIST_PAL_ITEM, "");
        FormPalSetChecked(dlg, LIST_PAL_SELECT, false);
        return;
    }
    std::string text = RowText(list, row);
    FormPalSetText(dlg, LIST_PAL_ITEM, text);
    FormPalSetChecked(dlg, LIST_PAL_SELECT, FlagAt(dlg, row) != 0);
    FormPalEnable(dlg, LIST_PAL_ADD, !text.empty());
}

void FormPalListEnableAdd(WINDOW dlg) { FormPalEnable(dlg, LIST_PAL_ADD, !FormPalText(dlg, LIST_PAL_ITEM).empty()); }

void FormPalListAddItem(WINDOW dlg) {
    WINDOW list = List(dlg);
    PageWinTools* tools = ToolsOf(dlg);
    if (!list || !tools) return;
    std::string text = FormPalText(dlg, LIST_PAL_ITEM);
    int count = Count(dlg);
    int at = xvt_list_get_sel_index(list);
    // The new option goes in before the selected row, or at the end when none is selected.
    if (at < 0 || at > count) at = count;
    // Room is made before the list changes, so a failed allocation leaves texts and flags
    // matching.
    uint8_t* flags = RoomForOne(dlg, tools);
    if (!flags || !xvt_list_add(list, at, text.c_str())) return;
    bool select = FormPalChecked(dlg, LIST_PAL_SELECT);
    // A newly selected option in a single-choice list clears every other mark, so no shifting is
    // needed. Otherwise the later flags move up by one: with 4 rows and an insertion at 1, bytes 1
    // to 3 go to 2 to 4.
    if (!FormPalChecked(dlg, LIST_PAL_MULTIPLE) && select)
        std::memset(flags, 0, size_t(count + 1));
    else
        std::memmove(flags + at + 1, flags + at, size_t(count - at));
    flags[at] = select ? 1 : 0;
    FormPalSetText(dlg, LIST_PAL_ITEM, "");
    FormPalSetChecked(dlg, LIST_PAL_SELECT, false);
    FormPalEnable(dlg, LIST_PAL_ADD, false);
    FormPalFocus(dlg, LIST_PAL_ITEM);
    FormPalListEnableOK(dlg);
}

void FormPalListChangeItem(WINDOW dlg) {
    WINDOW list = List(dlg);
    int row = list ? xvt_list_get_sel_index(list) : -1;
    uint8_t* flags = Flags(dlg);
    // With no row to change, or no flag byte for it, the text is added as a new option instead.
    if (row < 0 || !flags || row >= Capacity(dlg)) {
        FormPalListAddItem(dlg);
        return;
    }
    std::string text = FormPalText(dlg, LIST_PAL_ITEM);
    xvt_list_suspend(list);
    // The row is replaced by removing it and adding the new text at the same index, which drops
    // its selection; hence the reselection that follows.
    xvt_list_rem(list, row);
    xvt_list_add(list, row, text.c_str());
    xvt_list_set_sel(list, row, TRUE);
    xvt_list_resume(list);
    bool select = FormPalChecked(dlg, LIST_PAL_SELECT);
    // Selecting this option in a single-choice list takes the mark from all the others first.
    if (!FormPalChecked(dlg, LIST_PAL_MULTIPLE) && select) std::memset(flags, 0, size_t(Count(dlg)));
    flags[row] = select ? 1 : 0;
    FormPalFocus(dlg, LIST_PAL_ITEM);
}

void FormPalListDeleteItems(WINDOW dlg) {
    WINDOW list = List(dlg);
    uint8_t* flags = Flags(dlg);
    if (!list || xvt_list_count_sel(list) == 0) {
        xvt_scr_beep();
        return;
    }
    int count = Count(dlg);
    std::vector<int> rows;
    // The selected rows are noted before anything is removed, since removals shift the indexes and
    // the selection is cleared next.
    for (int row = 0; row < count; ++row)
        if (xvt_list_is_sel(list, row)) rows.push_back(row);
    xvt_list_set_sel(list, -1, FALSE);
    xvt_list_suspend(list);
    // Going from the last row to the first keeps the remaining indexes valid. Deleting rows 1 and
    // 3 of 5 moves one flag down for row 3, then, with 4 rows left, two flags for row 1.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        xvt_list_rem(list, *it);
        if (flags && count <= Capacity(dlg)) std::memmove(flags + *it, flags + *it + 1, size_t(count - *it - 1));
        --count;
    }
    xvt_list_resume(list);
    FormPalEnable(dlg, LIST_PAL_CHANGE, false);
    FormPalEnable(dlg, LIST_PAL_DELETE, false);
    FormPalListEnableOK(dlg);
}

namespace {

// Moves the first selected row by step (-1 up, +1 down) with its flag.
void MoveBy(WINDOW dlg, int step) {
    WINDOW list = List(dlg);
    uint8_t* flags = Flags(dlg);
    int count = Count(dlg);
    int row = list ? xvt_list_get_sel_index(list) : -1;
    int to = row + step;
    // The row needs its own test: with none selected, a step down from -1 would give a target of
    // 0, which looks valid. The capacity test keeps the swap below inside the array.
    if (row < 0 || count < 2 || to < 0 || to >= count || !flags || count > Capacity(dlg)) {
        xvt_scr_beep();
        return;
    }
    std::string text = RowText(list, row);
    xvt_list_suspend(list);
    xvt_list_set_sel(list, -1, FALSE);
    xvt_list_rem(list, row);
    // The target index is right after the removal in both directions: moving B down in A B C
    // leaves A C, and adding at 2 gives A C B.
    xvt_list_add(list, to, text.c_str());
    xvt_list_set_sel(list, to, TRUE);
    xvt_list_resume(list);
    // The step is a single row, so exchanging two neighbouring flags matches the move of the text.
    std::swap(flags[row], flags[to]);
    FormPalListEnableMove(dlg);
}

}  // namespace

void FormPalListMoveUp(WINDOW dlg) { MoveBy(dlg, -1); }
void FormPalListMoveDown(WINDOW dlg) { MoveBy(dlg, 1); }

void FormPalListEnableMove(WINDOW dlg) {
    WINDOW list = List(dlg);
    int count = Count(dlg);
    int row = list ? xvt_list_get_sel_index(list) : -1;
    // The first row cannot go up nor the last one down, the same limits at which MoveBy beeps.
    FormPalEnable(dlg, LIST_PAL_UP, row > 0 && count >= 2);
    FormPalEnable(dlg, LIST_PAL_DOWN, row >= 0 && row < count - 1 && count >= 2);
}

void FormPalListEnableOK(WINDOW dlg) {
    // A SELECT is accepted only with a name and at least one option.
    FormPalEnable(dlg, LIST_PAL_OK, !FormPalText(dlg, LIST_PAL_NAME).empty() && Count(dlg) > 0);
}

std::vector<uint8_t> FormPalListFlags(WINDOW dlg) {
    std::vector<uint8_t> out;
    int count = Count(dlg);
    // One entry is made for each row even when flags are missing, so FormPalListOK can index the
    // result by row.
    for (int row = 0; row < count; ++row) out.push_back(FlagAt(dlg, row));
    return out;
}

void FormPalListOK(WINDOW dlg) {
    PageView* view = FormPalOKBegin(dlg);
    WINDOW list = List(dlg);
    if (!view || !list) return;
    FormPalListFields f;
    f.multiple = FormPalChecked(dlg, LIST_PAL_MULTIPLE);
    int count = Count(dlg);
    for (int row = 0; row < count; ++row) f.options.push_back(RowText(list, row));
    f.flags = FormPalListFlags(dlg);
    // A single-choice list should have exactly one mark; none or several are settled with the user
    // before anything is written.
    if (!f.multiple && count > 0) {
        int marked = 0;
        for (uint8_t flag : f.flags) marked += flag ? 1 : 0;
        if (marked == 0) {
            // Any answer but the first button leaves the palette open and unchanged; agreeing
            // marks the first option.
            if (MsgAskIds(0, STR_YES, STR_NO, 0, 0, 0, STR_LIST_NONE_SELECTED) != 1) return;
            f.flags[0] = 1;
        } else if (marked > 1) {
            if (MsgAskIds(0, STR_YES, STR_NO, 0, 0, 0, STR_LIST_TOO_MANY) != 1) return;
            bool first = true;
            for (uint8_t& flag : f.flags) {
                // Marks after the first are dropped: 0, 1, 1 becomes 0, 1, 0.
                if (flag && !first) flag = 0;
                if (flag) first = false;
            }
        }
        // What the user agreed to stays in the palette when a later step
        // refuses.
        if (uint8_t* flags = Flags(dlg); flags && count <= Capacity(dlg))
            std::memcpy(flags, f.flags.data(), size_t(count));
        // The question may have let the page go.
        view = FormPalView(dlg);
        if (!view) return;
    }
    f.name = FormPalText(dlg, LIST_PAL_NAME);
    f.lines = FormPalText(dlg, LIST_PAL_LINES);
    if (!FormPalCheckName(view, 1, FormPalToLatin1(f.name).c_str(), nullptr)) return;
    std::string attributes, content;
    // A refused field is reported by its message id and the page is not touched, so the user can
    // correct it and press OK again.
    if (long refused = FormPalListRun(f, attributes, content)) {
        MsgError(refused);
        return;
    }
    FormPalWriteField(dlg, view, TAG_SELECT, attributes, content);
}

void FormPalListSelectOnly(WINDOW dlg) { FormPalSelectOnly(dlg, LIST_PAL_SELECT_ONLY); }

void FormPalListClose(WINDOW dlg) { xvt_vobj_destroy(dlg); }

void FormPalListClosed(WINDOW dlg) {
    PageWinTools* tools = ToolsOf(dlg);
    FormPalForget(dlg);
    // The flags belong to the palette in the slot. If another one is there by now, freeing them
    // would take away that palette's states.
    if (!tools || tools->selectListPalette != dlg) return;
    MemFree(tools->optionFlags);
    // The pointer is cleared with the slot, so the next palette of this window starts without an
    // array.
    tools->optionFlags = nullptr;
    tools->selectListPalette = NULL_WIN;
}
