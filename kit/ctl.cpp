/*
 * Works on native controls through the Qt widget behind each handle. KitControlButton or
 * KitControlEdit finds that widget, and a handle without a fitting one is left alone or answered
 * with FALSE or zeros.
 */
#include "kit/ctl.h"

#include <QSignalBlocker>
#include <algorithm>

#include "kit/control.h"

WINDOW xvt_ctl_create_def(const WIN_DEF* def, WINDOW parent, long app_data) {
    return def ? KitControlCreate(*def, parent, app_data) : NULL_WIN;
}

BOOLEAN xvt_ctl_is_checked(WINDOW ctl) {
    QAbstractButton* b = KitControlButton(ctl);
    return b && b->isChecked() ? TRUE : FALSE;
}

void xvt_ctl_set_checked(WINDOW ctl, BOOLEAN checked) {
    if (QAbstractButton* b = KitControlButton(ctl); b && b->isCheckable()) {
        // Qt would emit toggled here as it does for a click; blocked, the program's own change
        // reaches no listener.
        QSignalBlocker block(b);
        b->setChecked(checked);
    }
}

void xvt_ctl_check_radio_button(WINDOW ctl, const WINDOW* group, int count) {
    if (group)
        for (int i = 0; i < std::min(count, 160); ++i)
            if (group[i] != ctl) xvt_ctl_set_checked(group[i], FALSE);
    xvt_ctl_set_checked(ctl, TRUE);
}

void xvt_ctl_get_text_sel(WINDOW ctl, int* first, int* last) {
    int a = 0, b = 0;
    if (QLineEdit* e = KitControlEdit(ctl)) {
        if (e->hasSelectedText()) {
            a = static_cast<int>(e->selectionStart());
            b = a + static_cast<int>(e->selectedText().size());
        } else {
            a = b = static_cast<int>(e->cursorPosition());
        }
    }
    if (first) *first = a;
    if (last) *last = b;
}

void xvt_ctl_set_text_sel(WINDOW ctl, int first, int last) {
    QLineEdit* e = KitControlEdit(ctl);
    if (!e) return;
    int len = static_cast<int>(e->text().size());
    int a = std::clamp(first, 0, len), b = std::clamp(last, 0, len);
    // In a text of 5 characters, 0 and 32767 become 0 and 5, which selects all; 4 and 2 count as
    // empty and put the caret at 4.
    if (b <= a) {
        e->setCursorPosition(a);
        return;
    }
    e->setSelection(a, b - a);
}
