/*
 * Builds the program's controls as Qt widgets and turns what the user does to them into E_CONTROL
 * events for the parent window. KitControlCreate makes a KitObject, has MakeWidget choose the
 * widget, then applies text, rectangle and state. Signal handlers hold just the WINDOW handle:
 * clicks, edits and focus changes go through Notify and key presses through RouteKey, and both
 * look the handle up afresh, so nothing is sent for an object that is gone or dying. The functions
 * at the end lead from a handle back to the widget or its row data.
 */
#include "kit/control.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "kit/attr.h"
#include "kit/ctl.h"
#include "kit/dlg.h"
#include "kit/input.h"
#include "kit/scroll.h"
#include "kit/surface.h"
#include "kit/text.h"
#include "kit/textedit.h"
#include "kit/win.h"

namespace {

bool IsDialog(WIN_TYPE type) { return type == WIN_MODAL || type == WIN_MODELESS; }

bool InDialog(const KitObject& ctl) {
    KitObject* parent = KitObjectFind(ctl.parent);
    return parent && IsDialog(parent->type);
}

bool IsNavigation(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
    }
}

// Looks at the first UTF-16 unit of the key's text; control characters such as Backspace's 0x08 do
// not count, nor does DEL.
bool IsPrintable(const QKeyEvent& e) { return !e.text().isEmpty() && e.text().at(0).unicode() >= 0x20 && e.text().at(0).unicode() != 0x7F; }

// Whether the control keeps the key for itself; the others go to its parent.
bool Keeps(const KitObject& ctl, const QKeyEvent& e, bool in_dialog) {
    int key = e.key();
    Qt::KeyboardModifiers mods = e.modifiers();
    if (mods & Qt::AltModifier) return true;  // mnemonics and the platform's own keys
    // In a dialog Tab stays with the widget, so that Qt moves the focus. Outside one, or with Ctrl
    // held, it goes to the parent.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return in_dialog && !(mods & Qt::ControlModifier);
    // Tested before the kinds of control, so that no control swallows these keys: the parent
    // decides what they do.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return false;
    switch (ctl.type) {
    case CTL_EDIT:
    case CTL_LISTEDIT:
        // A list-edit pages through its list; an edit has no pages.
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) return ctl.type == CTL_LISTEDIT;
        if (IsNavigation(key) || key == Qt::Key_Backspace || key == Qt::Key_Delete) return true;
        // Copy, cut, paste, undo and selecting all stay with the edit.
        if ((mods & Qt::ControlModifier) || (key == Qt::Key_Insert && (mods & Qt::ShiftModifier))) return true;
        return IsPrintable(e);
    // Left, Right and letters go to the parent, so a list does no search by typing.
    case CTL_LIST: return IsNavigation(key) && key != Qt::Key_Left && key != Qt::Key_Right;
    case CTL_DROPDOWN: return IsNavigation(key) || key == Qt::Key_F4 || (IsPrintable(e) && !(mods & Qt::ControlModifier));
    case CTL_BUTTON:
    case CTL_CHECKBOX:
    // Arrow keys leave too, so they do not move between radio buttons as they would in plain Qt.
    case CTL_RADIO: return key == Qt::Key_Space && !(mods & Qt::ControlModifier);
    default: return false;
    }
}

// True when the key left the control for its parent; the focus stays.
bool RouteKey(WINDOW ctl, const QKeyEvent& e) {
    // False leaves the key to Qt's normal handling, which is also the answer for an object that is
    // gone or dying. A dialog is told which control the key came from; another parent gets just
    // the key.
    KitObject* obj = KitObjectFind(ctl);
    if (!obj || obj->dying) return false;
    bool in_dialog = InDialog(*obj);
    if (Keeps(*obj, e, in_dialog)) return false;
    if (in_dialog) {
        KitDlgKey(obj->parent, ctl, e);
        return true;
    }
    KitInputKey(obj->parent, e);
    return true;
}

// E_CONTROL to the control's parent; sub fills the kind's part of the record.
template <class Fill>
void Notify(WINDOW ctl, Fill sub) {
    KitObject* obj = KitObjectFind(ctl);
    if (!obj || obj->dying) return;
    // Zeroed first, so the parts of the record that sub does not fill read as 0.
    EVENT ev{};
    ev.type = E_CONTROL;
    ev.v.ctl.id = obj->ctl_id;
    ev.v.ctl.ci.type = obj->type;
    ev.v.ctl.ci.win = ctl;
    sub(ev.v.ctl.ci);
    // The program's handler may destroy the control during this call, so obj is not used after it.
    KitSend(obj->parent, ev);
}

void NotifyClick(WINDOW ctl) {
    Notify(ctl, [](CONTROL_INFO&) {});
}

// Typing is reported with both flags false; a focus change sets focus_change, and active then
// tells gained from lost.
void NotifyEdit(WINDOW ctl, bool focus_change, bool active) {
    Notify(ctl, [=](CONTROL_INFO& ci) {
        ci.v.edit.focus_change = focus_change ? TRUE : FALSE;
        ci.v.edit.active = active ? TRUE : FALSE;
    });
}

void NotifyList(WINDOW ctl, bool double_click) {
    Notify(ctl, [=](CONTROL_INFO& ci) { ci.v.lbox.dbl_click = double_click ? TRUE : FALSE; });
}

// A widget that hands the keys it does not use to the kit.
template <class Base>
class Routed : public Base {
public:
    // The handle comes first; the remaining arguments, here the host widget, go to the Qt class's
    // constructor.
    template <class... Args>
    explicit Routed(WINDOW handle, Args&&... args) : Base(std::forward<Args>(args)...), handle_(handle) {}

protected:
    // Keys are caught here and not in keyPressEvent because QWidget::event uses Tab and Backtab
    // for moving the focus before keyPressEvent would see them. Returning true ends the key's
    // handling in this widget.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress && RouteKey(handle_, *static_cast<QKeyEvent*>(e))) return true;
        return Base::event(e);
    }

    // Focus gained and lost as an edit reports them: not for the popups of
    // the edit's own menus and lists, and once a change (a dialog that shows
    // hands its focus widget a focus event of its own).
    void NotifyFocus(QFocusEvent* e, bool gained) {
        // Losing the focus to a popup leaves focused_ true, so the focus coming back is no change
        // either and the program hears of neither. A second focus-in in a row finds gained equal
        // to focused_ and stops here as well.
        if (e->reason() == Qt::PopupFocusReason || gained == focused_) return;
        focused_ = gained;
        NotifyEdit(handle_, true, gained);
    }

    WINDOW handle_;
    bool focused_ = false;
};

class PushButton : public Routed<QPushButton> {
public:
    using Routed::Routed;
};

// Check boxes and radio buttons only report clicks: the program sets them.
class CheckBox : public Routed<QCheckBox> {
public:
    using Routed::Routed;

protected:
    // Qt calls this on a click before it emits clicked. Doing nothing keeps the old check mark
    // while the program is told, and the mark changes when the program sets it.
    void nextCheckState() override {}
};

class RadioButton : public Routed<QRadioButton> {
public:
    using Routed::Routed;

protected:
    // Empty for the same reason as in CheckBox: a click must not select the button by itself.
    void nextCheckState() override {}
};

class Edit : public Routed<QLineEdit> {
public:
    using Routed::Routed;

protected:
    void focusInEvent(QFocusEvent* e) override {
        // The base class goes first, so the edit is already in its new focus state when the
        // program's handler runs.
        QLineEdit::focusInEvent(e);
        NotifyFocus(e, true);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        NotifyFocus(e, false);
    }
};

class ListBox : public Routed<QListWidget> {
public:
    using Routed::Routed;

protected:
    // A selection moved by the keyboard is the user's too.
    void keyPressEvent(QKeyEvent* e) override {
        // Compared before and after the key, so a key that moves nothing, such as Down on the last
        // row, sends no event.
        QModelIndexList before = selectionModel()->selectedIndexes();
        QListWidget::keyPressEvent(e);
        if (selectionModel()->selectedIndexes() != before) NotifyList(handle_, false);
    }
};

class Combo : public Routed<QComboBox> {
public:
    using Routed::Routed;

protected:
    void focusInEvent(QFocusEvent* e) override {
        QComboBox::focusInEvent(e);
        // Only a list-edit is editable; a plain drop-down reports no focus changes.
        if (isEditable()) NotifyFocus(e, true);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QComboBox::focusOutEvent(e);
        if (isEditable()) NotifyFocus(e, false);
    }
};

// Null when the object has no control part or one of another kind. This is the test that tells
// controls from the other kit objects.
KitControl* PartOf(const KitObject& obj) { return dynamic_cast<KitControl*>(obj.control.get()); }

// The number of a picture text "#n", or 0.
long PictureNumber(const std::string& text) {
    // "#32513" gives 32513. A lone "#" or a text without it gives 0, and so does "#abc", where
    // strtol finds no digits.
    if (text.size() < 2 || text[0] != '#') return 0;
    return std::strtol(text.c_str() + 1, nullptr, 10);
}

// The listed numbers take the style's standard icons, which may come out smaller than size. Any
// other number is looked up in the program's picture resources and stretched to exactly size,
// whatever its proportions. A missing or unreadable picture gives a null pixmap, which leaves the
// label blank.
QPixmap IconPicture(long number, QSize size) {
    QStyle::StandardPixmap standard;
    switch (number) {
    case 32512: standard = QStyle::SP_DesktopIcon; break;
    case 32513: standard = QStyle::SP_MessageBoxCritical; break;
    case 32514: standard = QStyle::SP_MessageBoxQuestion; break;
    case 32515: standard = QStyle::SP_MessageBoxWarning; break;
    case 32516: standard = QStyle::SP_MessageBoxInformation; break;
    default: {
        QImage picture;
        const KitPictureRes* res = KitResPicture(number);
        if (!res || !res->data || !picture.loadFromData(res->data, static_cast<int>(res->size))) return QPixmap();
        return QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    }
    return QApplication::style()->standardIcon(standard).pixmap(size);
}

// Must list the same kinds as MakeWidget: KitControlCreate asks here before it makes an object and
// then uses the widget without a null test.
bool Supported(WIN_TYPE kind) {
    switch (kind) {
    case CTL_BUTTON:
    case CTL_CHECKBOX:
    case CTL_RADIO:
    case CTL_EDIT:
    case CTL_TEXT:
    case CTL_GROUPBOX:
    case CTL_LIST:
    case CTL_DROPDOWN:
    case CTL_LISTEDIT:
    case CTL_HSCROLL:
    case CTL_VSCROLL:
    case CTL_ICON: return true;
    default: return false;
    }
}

// The handlers capture the handle by value and not obj, so a late signal finds no object instead
// of a dangling reference. The widget is also the context of each connection, which therefore ends
// with it, and host owns the widget as its Qt parent.
QWidget* MakeWidget(KitObject& obj, QWidget* host) {
    WINDOW h = obj.handle;
    switch (obj.type) {
    case CTL_BUTTON: {
        auto* b = new PushButton(h, host);
        // Qt makes push buttons in a QDialog auto-default, which would let the default mark follow
        // the focus. Switched off, the mark stays with the button that has the flag.
        b->setAutoDefault(false);
        b->setDefault(obj.flags & CTL_FLAG_DEFAULT);
        QObject::connect(b, &QAbstractButton::clicked, b, [h] { NotifyClick(h); });
        return b;
    }
    case CTL_CHECKBOX:
    case CTL_RADIO: {
        QAbstractButton* b;
        if (obj.type == CTL_CHECKBOX) b = new CheckBox(h, host);
        else b = new RadioButton(h, host);
        b->setCheckable(true);
        // Radio buttons under one parent would otherwise uncheck each other. The program keeps its
        // own groups, so Qt must not.
        b->setAutoExclusive(false);
        b->setChecked(obj.flags & CTL_FLAG_CHECKED);
        QObject::connect(b, &QAbstractButton::clicked, b, [h] { NotifyClick(h); });
        return b;
    }
    case CTL_EDIT: {
        auto* e = new Edit(h, host);
        if (obj.flags & CTL_FLAG_PASSWORD) {
            e->setEchoMode(QLineEdit::Password);
            // The mask is a platform choice (often a dot) unless a style sheet
            // names it; the delay would show each typed character for a moment.
            e->setStyleSheet("QLineEdit { lineedit-password-character: 42; lineedit-password-mask-delay: 0; }");
        }
        // textEdited fires for the user's changes only, so text set through KitControlSetText
        // sends no event back to the program.
        QObject::connect(e, &QLineEdit::textEdited, e, [h] { NotifyEdit(h, false, false); });
        return e;
    }
    case CTL_TEXT: {
        auto* label = new QLabel(host);
        label->setAlignment(Qt::AlignTop | ((obj.flags & CTL_FLAG_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft));
        // Without this Qt would guess the format, and a text with tags such as "<b>" could be
        // shown as rich text.
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case CTL_GROUPBOX: return new QGroupBox(host);
    case CTL_ICON: {
        auto* label = new QLabel(host);
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    case CTL_LIST: {
        auto* list = new ListBox(h, host);
        list->setSelectionMode((obj.flags & CTL_FLAG_MULTIPLE) ? QAbstractItemView::MultiSelection
                                                               : QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
        // Reports as the button goes down, not on release. A double click therefore sends a plain
        // report for its first press and then one with dbl_click TRUE.
        QObject::connect(list, &QAbstractItemView::pressed, list, [h] { NotifyList(h, false); });
        QObject::connect(list, &QAbstractItemView::doubleClicked, list, [h] { NotifyList(h, true); });
        return list;
    }
    case CTL_DROPDOWN:
    case CTL_LISTEDIT: {
        auto* combo = new Combo(h, host);
        bool edit = obj.type == CTL_LISTEDIT;
        combo->setEditable(edit);
        // activated means a choice by the user, even of the row already current; setCurrentIndex
        // does not emit it.
        QObject::connect(combo, &QComboBox::activated, combo, [h] { NotifyList(h, false); });
        if (edit) {
            // Typing changes only the text: no completion, no rows added.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr);
            // The line edit exists only once setEditable(true) has run, so this connection has to
            // come after it.
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [h] { NotifyEdit(h, false, false); });
        }
        return combo;
    }
    case CTL_HSCROLL:
    case CTL_VSCROLL: {
        bool vertical = obj.type == CTL_VSCROLL;
        auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, host);
        // No signal is connected here: the bar is handed to KitScrollAttach together with its
        // direction.
        KitScrollAttach(obj, vertical ? VSCROLL : HSCROLL, bar);
        return bar;
    }
    default: return nullptr;
    }
}

}  // namespace

WINDOW KitControlCreate(const WIN_DEF& def, WINDOW parent_handle, long app_data) {
    KitObject* parent = KitObjectFind(parent_handle);
    // A parent that is gone, is being destroyed, has no client widget or is a pixmap cannot hold a
    // control.
    if (!parent || parent->dying || !parent->client || parent->place == KitPlace::Pixmap) return NULL_WIN;
    if (def.kind == WIN_PLAIN) {
        // A plain child window: the program gives it a handler afterwards.
        WINDOW win = KitWinBuild(WIN_PLAIN, &def.rct, def.text, 0, parent_handle, def.flags, nullptr, app_data, 0);
        // KitWinBuild answers a handle, so the object is looked up to give it the id, and this is
        // done before KitWinFinish.
        if (KitObject* obj = KitObjectFind(win)) obj->ctl_id = def.id;
        return win ? KitWinFinish(win) : NULL_WIN;
    }
    if (!Supported(def.kind)) return NULL_WIN;
    KitObject* obj = KitObjectNew(def.kind, parent_handle);
    WINDOW h = obj->handle;
    obj->data = app_data;
    obj->ctl_id = def.id;
    obj->flags = def.flags;
    obj->place = KitPlace::Child;
    obj->created = true;
    obj->visible = !(def.flags & CTL_FLAG_INVISIBLE);
    obj->enabled = !(def.flags & CTL_FLAG_DISABLED);
    // Has to exist before KitControlMove below, which returns at once for an object without a
    // control part.
    obj->control = std::make_unique<KitControl>();
    QWidget* widget = MakeWidget(*obj, parent->client);
    obj->frame = widget;
    KitObjectTagWidget(widget, h);
    if (obj->type == CTL_TEXT || obj->type == CTL_GROUPBOX || obj->type == CTL_ICON) widget->setFocusPolicy(Qt::NoFocus);
    // The text comes before the rectangle because KitControlMove draws an icon again from the
    // stored title, this time at its final size.
    KitControlSetText(*obj, def.text);
    KitControlMove(*obj, def.rct);
    widget->setEnabled(obj->enabled);
    // Qt does not show a child added to a window that is already visible, so it is shown
    // explicitly.
    widget->setVisible(obj->visible);
    return h;
}

// The array ends at an entry of kind WIN_NONE. The parent is looked up again before each entry, so
// the loop stops if it has gone meanwhile; an entry that cannot be made is skipped and the rest
// still follow.
void KitControlCreateAll(const WIN_DEF* defs, WINDOW parent) {
    if (!defs) return;
    for (const WIN_DEF* d = defs; d->kind != WIN_NONE; ++d) {
        if (!KitObjectFind(parent)) return;
        // A text edit is no kit object: the window holds it (xvt_win_get_tx).
        if (d->kind == CTL_TEXTEDIT) xvt_tx_create_def(d, parent, 0);
        else KitControlCreate(*d, parent, 0);
    }
}

bool KitControlIs(const KitObject& obj) { return PartOf(obj) != nullptr; }

void KitControlMove(KitObject& obj, const RCT& rct) {
    if (!PartOf(obj) || !obj.frame) return;
    QRect r = KitRectToQt(rct);
    if (auto* combo = qobject_cast<QComboBox*>(obj.frame.data())) {
        // The rectangle holds the open list too: the box is one edit high.
        int edit = static_cast<int>(xvt_vobj_get_attr(NULL_WIN, ATTR_EDIT_HEIGHT));
        // At least 1, since the next line divides by it.
        int row = std::max(1L, xvt_vobj_get_attr(NULL_WIN, ATTR_ROW_HEIGHT));
        // With the fixed metrics (edit 24, row 16) a rectangle 120 high gives (120 - 24) / 16 = 6
        // visible rows and a box 24 high. One only 20 high gives 0, raised to 1 row, and the box
        // stays 20 high.
        combo->setMaxVisibleItems(std::max(1, (r.height() - edit) / row));
        r.setHeight(std::min(r.height(), edit));
    }
    obj.frame->setGeometry(r);
    // The picture is scaled to the label's size, so a new size needs it made again from the title.
    if (obj.type == CTL_ICON) KitControlSetText(obj, obj.title.c_str());
}

// The rectangle starts at 0,0 and loses the style's frame on both sides: a 100 x 24 edit with a
// frame of 1 gives 98 x 22. A widget smaller than its frames gives an empty rectangle, not a
// negative one, and so does an object without a widget.
RCT KitControlClientRect(const KitObject& obj) {
    QWidget* w = obj.frame;
    if (!w) return RCT{0, 0, 0, 0};
    int inset = 0;
    switch (obj.type) {
    case CTL_EDIT:
    case CTL_LIST:
    case CTL_DROPDOWN:
    case CTL_LISTEDIT:
    case CTL_BUTTON: inset = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w); break;
    default: break;
    }
    QSize size = w->size() - QSize(2 * inset, 2 * inset);
    return KitRectFromQt(QRect(QPoint(0, 0), size.expandedTo(QSize(0, 0))));
}

// Edits are read from the widget, because typing does not update title. A drop-down answers the
// bytes kept with its current row, or an empty string when no row is chosen. The other kinds
// answer the title last set.
std::string KitControlText(const KitObject& obj) {
    switch (obj.type) {
    case CTL_EDIT:
        if (auto* e = qobject_cast<QLineEdit*>(obj.frame.data())) return KitTextFromQt(e->text());
        break;
    case CTL_LISTEDIT:
        if (auto* c = qobject_cast<QComboBox*>(obj.frame.data())) return KitTextFromQt(c->currentText());
        break;
    case CTL_DROPDOWN:
        if (auto* c = qobject_cast<QComboBox*>(obj.frame.data()))
            return c->currentIndex() < 0 ? std::string() : KitControlRowText(c->itemData(c->currentIndex()));
        break;
    default: break;
    }
    return obj.title;
}

// The title is stored even without a widget. The static casts rely on MakeWidget having paired
// each type with its widget class, so the two switches must change together. For lists, drop-downs
// and scroll bars only the title changes.
void KitControlSetText(KitObject& obj, const char* text) {
    obj.title = text ? text : "";
    QString q = KitTextToQt(obj.title.c_str());
    QWidget* w = obj.frame;
    if (!w) return;
    switch (obj.type) {
    case CTL_BUTTON:
    case CTL_CHECKBOX:
    case CTL_RADIO: static_cast<QAbstractButton*>(w)->setText(q); break;
    case CTL_EDIT: static_cast<QLineEdit*>(w)->setText(q); break;
    case CTL_LISTEDIT: static_cast<QComboBox*>(w)->setEditText(q); break;
    case CTL_TEXT: static_cast<QLabel*>(w)->setText(q); break;
    case CTL_GROUPBOX: static_cast<QGroupBox*>(w)->setTitle(q); break;
    case CTL_ICON:
        static_cast<QLabel*>(w)->setPixmap(IconPicture(PictureNumber(obj.title), w->size().expandedTo(QSize(1, 1))));
        break;
    default: break;
    }
}

namespace {

// The control's widget when it is a W; null for any other object.
template <class W>
W* FrameAs(WINDOW ctl) {
    KitObject* obj = KitObjectFind(ctl);
    return obj && KitControlIs(*obj) ? qobject_cast<W*>(obj->frame.data()) : nullptr;
}

}  // namespace

QAbstractButton* KitControlButton(WINDOW ctl) { return FrameAs<QAbstractButton>(ctl); }
QListWidget* KitControlList(WINDOW ctl) { return FrameAs<QListWidget>(ctl); }
QComboBox* KitControlCombo(WINDOW ctl) { return FrameAs<QComboBox>(ctl); }

// The combo is tried first because a list-edit's line edit is a child of its widget. A plain
// drop-down has none, so the answer is null.
QLineEdit* KitControlEdit(WINDOW ctl) {
    if (QComboBox* combo = KitControlCombo(ctl)) return combo->lineEdit();
    return FrameAs<QLineEdit>(ctl);
}

// Reads back what KitControlRowData stored: the row's text as bytes, with no conversion through
// QString. A row without data gives an empty string.
std::string KitControlRowText(const QVariant& data) {
    QByteArray bytes = data.toByteArray();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QVariant KitControlRowData(const char* text) { return QVariant(QByteArray(text ? text : "")); }

// Sends the event alone; the widget is not pressed and its check mark does not change.
void KitControlSendClick(WINDOW ctl) { NotifyClick(ctl); }

// Acts as if the user had chosen the row; a row out of range does nothing. The index is set first,
// so a handler that asks for the selection gets the new row, and activated is emitted by hand
// because setCurrentIndex does not do it.
void KitControlComboPick(WINDOW ctl, int row) {
    QComboBox* combo = KitControlCombo(ctl);
    if (!combo || row < 0 || row >= combo->count()) return;
    combo->setCurrentIndex(row);
    emit combo->activated(row);
}
