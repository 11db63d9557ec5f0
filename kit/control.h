// Inside the kit: native controls as Qt widgets.  Each widget carries its
// kit handle, keeps the keys it uses and hands the others to its parent
// window (or dialog) as E_CHAR, and reports only what the user does.
#pragma once
#include <QAbstractButton>
#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <string>

#include "kit/object.h"
#include "kit/res.h"

// Marks a native control among the kit's objects (its flags are the object's).
struct KitControl : KitPart {};

// Makes the control of the record in parent with the app data; null when the
// parent cannot hold controls or the kind is none.  Sends no event.
WINDOW KitControlCreate(const WIN_DEF& def, WINDOW parent, long app_data);
// Makes every control record of a definition, up to its end record.
void KitControlCreateAll(const WIN_DEF* defs, WINDOW parent);
// A native control (not a window, dialog or custom control).
bool KitControlIs(const KitObject& obj);
void KitControlMove(KitObject& obj, const RCT& rct);
// The inner box of the control, (0, 0, height, width).
RCT KitControlClientRect(const KitObject& obj);
// What the control shows: an edit's text, a drop-down's chosen row, a label.
std::string KitControlText(const KitObject& obj);
void KitControlSetText(KitObject& obj, const char* text);

QAbstractButton* KitControlButton(WINDOW ctl);
QListWidget* KitControlList(WINDOW ctl);
QComboBox* KitControlCombo(WINDOW ctl);
// An edit field's widget, or a list-edit's edit.
QLineEdit* KitControlEdit(WINDOW ctl);

// Rows keep the program's bytes; the widget shows their Qt form.
std::string KitControlRowText(const QVariant& data);
QVariant KitControlRowData(const char* text);

// Sends the control's E_CONTROL as a click on it.
void KitControlSendClick(WINDOW ctl);
// The user chose the row from a drop-down's or list-edit's list (as its
// popup does): it becomes current and the parent hears of it.
void KitControlComboPick(WINDOW ctl, int row);
