/*
 * Gives list boxes and combo boxes one set of row calls, choosing the Qt widget from the window on
 * each call. Each row holds two forms of its text: the converted one that Qt shows, and row data
 * from which Row gets the program's bytes back for sorting and reading. Count and Row carry the
 * range rules the other calls lean on, and a window that is neither kind counts as having no rows.
 * Combo box changes are made with signals blocked, and an editable one gets its typed text back
 * after rows are added or all cleared.
 */
#include "kit/list.h"

#include <QSignalBlocker>
#include <string>

#include "kit/control.h"
#include "kit/ctl.h"
#include "kit/text.h"

namespace {

bool Sorted(WINDOW ctl) {
    KitObject* obj = KitObjectFind(ctl);
    return obj && (obj->flags & CTL_FLAG_SORTED);
}

// ASCII letters compared without case, every other byte as it is (the
// chooser searches its sorted list with the same rule).
int Compare(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after all of ASCII.
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return x < y ? -1 : 1;
    }
    // With the common part equal the shorter text sorts first: "ab" comes before "ABC", while "ab"
    // and "AB" are equal.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int Count(WINDOW ctl) {
    if (QListWidget* list = KitControlList(ctl)) return list->count();
    if (QComboBox* combo = KitControlCombo(ctl)) return combo->count();
    // Zero makes every index out of range, so callers that check against Count may then use the
    // combo box without a null test once the list box is ruled out.
    return 0;
}

bool Row(WINDOW ctl, int index, std::string* text) {
    if (index < 0 || index >= Count(ctl)) return false;
    if (QListWidget* list = KitControlList(ctl)) *text = KitControlRowText(list->item(index)->data(Qt::UserRole));
    else *text = KitControlRowText(KitControlCombo(ctl)->itemData(index));
    return true;
}

// Where a sorted list takes the text: after the rows that sort before it or equal it.
int SortedPlace(WINDOW ctl, const std::string& text) {
    // Binary search, which relies on the rows already being in Compare's order. Adding "b" to "a",
    // "B", "c": mid 1 is "B", equal, so low becomes 2; mid 2 is "c", greater, so high becomes 2;
    // the place is 2, after "B".
    int low = 0, high = Count(ctl);
    std::string row;
    while (low < high) {
        int mid = (low + high) / 2;
        Row(ctl, mid, &row);
        if (Compare(row, text) <= 0) low = mid + 1;
        else high = mid;
    }
    return low;
}

void SetUpdates(WINDOW ctl, bool on) {
    KitObject* obj = KitObjectFind(ctl);
    // This is a plain switch, not a count: one resume ends several suspends in a row.
    if (obj && obj->frame && KitControlIs(*obj)) obj->frame->setUpdatesEnabled(on);
}

}  // namespace

BOOLEAN xvt_list_add(WINDOW ctl, int index, const char* text) {
    if (!text) return FALSE;
    int count = Count(ctl);
    int at = (index < 0 || index > count) ? count : index;
    // In a sorted list the caller's index is ignored, since a row out of order would break the
    // binary search for later rows.
    if (Sorted(ctl)) at = SortedPlace(ctl, text);
    if (QListWidget* list = KitControlList(ctl)) {
        auto* item = new QListWidgetItem(KitTextToQt(text));
        item->setData(Qt::UserRole, KitControlRowData(text));
        // The list widget owns the item from here on.
        list->insertItem(at, item);
        return TRUE;
    }
    if (QComboBox* combo = KitControlCombo(ctl)) {
        // A list-edit keeps the text the user typed.
        QSignalBlocker block(combo);
        // Qt makes the first row added to an empty combo box current, which would overwrite the
        // edit field, so the text is read before the insertion.
        QString typed = combo->isEditable() ? combo->currentText() : QString();
        combo->insertItem(at, KitTextToQt(text), KitControlRowData(text));
        if (combo->isEditable()) combo->setEditText(typed);
        return TRUE;
    }
    return FALSE;
}

BOOLEAN xvt_list_rem(WINDOW ctl, int index) {
    if (index < 0 || index >= Count(ctl)) return FALSE;
    // takeItem hands the item over to the caller, so it must be deleted here.
    if (QListWidget* list = KitControlList(ctl)) delete list->takeItem(index);
    else if (QComboBox* combo = KitControlCombo(ctl)) {
        QSignalBlocker block(combo);
        combo->removeItem(index);
    }
    return TRUE;
}

void xvt_list_clear(WINDOW ctl) {
    if (QListWidget* list = KitControlList(ctl)) list->clear();
    if (QComboBox* combo = KitControlCombo(ctl)) {
        QSignalBlocker block(combo);
        QString typed = combo->isEditable() ? combo->currentText() : QString();
        combo->clear();
        if (combo->isEditable()) combo->setEditText(typed);
    }
}

void xvt_list_suspend(WINDOW ctl) { SetUpdates(ctl, false); }

void xvt_list_resume(WINDOW ctl) { SetUpdates(ctl, true); }

void xvt_list_set_sel(WINDOW ctl, int index, BOOLEAN selected) {
    if (QListWidget* list = KitControlList(ctl)) {
        QSignalBlocker block(list);
        // A negative index with TRUE does nothing; there is no call to select every row.
        if (index < 0) {
            if (!selected) list->clearSelection();
            return;
        }
        QListWidgetItem* item = list->item(index);
        if (!item) return;
        if (selected) {
            if (list->selectionMode() == QAbstractItemView::SingleSelection) list->clearSelection();
            item->setSelected(true);
            // NoUpdate moves the current row without touching the selection just made; the default
            // would let the selection mode change it again.
            list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            list->scrollToItem(item);
        } else {
            item->setSelected(false);
        }
        return;
    }
    if (QComboBox* combo = KitControlCombo(ctl)) {
        QSignalBlocker block(combo);
        // A combo box has one current row at most, so selecting replaces it. Deselecting row 2
        // while row 4 is current changes nothing; only the current row or a negative index clears
        // it.
        if (selected && index >= 0 && index < combo->count()) combo->setCurrentIndex(index);
        else if (!selected && (index < 0 || index == combo->currentIndex())) combo->setCurrentIndex(-1);
    }
}

int xvt_list_get_sel_index(WINDOW ctl) {
    if (QListWidget* list = KitControlList(ctl)) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) return i;
        return -1;
    }
    if (QComboBox* combo = KitControlCombo(ctl)) return combo->currentIndex();
    return -1;
}

SLIST xvt_list_get_sel(WINDOW ctl) {
    SLIST out = xvt_slist_create();
    std::string text;
    // For a combo box this yields one text at most, or an empty list when no row is current.
    for (int i = 0; i < Count(ctl); ++i)
        if (xvt_list_is_sel(ctl, i) && Row(ctl, i, &text)) xvt_slist_add_at_elt(out, nullptr, text.c_str(), 0);
    return out;
}

BOOLEAN xvt_list_is_sel(WINDOW ctl, int index) {
    if (index < 0 || index >= Count(ctl)) return FALSE;
    if (QListWidget* list = KitControlList(ctl)) return list->item(index)->isSelected() ? TRUE : FALSE;
    return KitControlCombo(ctl)->currentIndex() == index ? TRUE : FALSE;
}

int xvt_list_count_all(WINDOW ctl) { return Count(ctl); }

int xvt_list_count_sel(WINDOW ctl) {
    int n = 0;
    for (int i = 0; i < Count(ctl); ++i) n += xvt_list_is_sel(ctl, i) ? 1 : 0;
    return n;
}

char* xvt_list_get_elt(WINDOW ctl, int index, char* buf, long size) {
    if (!buf || size <= 0) return nullptr;
    // Emptied before the lookup, so a caller that ignores the null result still reads an empty
    // string.
    buf[0] = '\0';
    std::string text;
    if (!Row(ctl, index, &text)) return nullptr;
    return KitTextCopyOut(text, buf, size);
}
