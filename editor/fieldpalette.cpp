// The radio button and check box palette (202), the submit and reset
// palette (297) and the text field palette (287).
#include "editor/fieldpalette.h"

#include <climits>
#include <cstring>
#include <string>

#include "editor/formpalettes.h"
#include "editor/shownviews.h"
#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/event.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// The NAME of the last radio button written, offered to the next new one.
std::string g_lastRadioName;

// Only ASCII letters are folded, and the lengths are compared first, so "PASSWORD" matches
// "password" but "passwords" does not.
bool SameNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The attribute's text in the host's character set, ready for a control. A missing attribute and
// an empty one may both read as empty text, so a caller that must tell them apart passes present.
std::string Attr(const FormPalFill& fill, const char* name, bool* present = nullptr) {
    return FormPalToHost(EditMarkerAttr(fill.marker, name, fill.limit, present));
}

// The field's start marker in its Elem's text, located afresh; null when
// the layout's record no longer finds it.
char* ControlMarker(EmbeddedObj* obj, Elem** elemOut, int32_t* offsetOut) {
    // A control may have no Elem, or an Elem without text. Both give null, and then the out
    // parameters are left untouched.
    Elem* elem = obj ? obj->element : nullptr;
    if (!elem || !elem->text) return nullptr;
    // The offset is looked up on every call because edits move text. It is checked against the
    // Elem's length before a pointer is formed from it.
    int32_t offset = FormCtlFindTag(elem, obj);
    if (offset < 0 || offset >= elem->length) return nullptr;
    if (elemOut) *elemOut = elem;
    if (offsetOut) *offsetOut = offset;
    return elem->text + offset;
}

// The form that holds the selection's reference paragraph, or null when there is no such
// paragraph. The radio set is searched only within this form.
VPara* FormOfSel(PageView* view) {
    VPara* vpara = FormPalRefPara(view);
    return vpara ? FormCtlFormOf(vpara) : nullptr;
}

// The kit wants the group's controls as an array so that it can clear the others. The two ends are
// the whole group here, as the text palette's Text and Password buttons are, so a longer run would
// need more entries. Nothing is checked unless all three controls exist.
void CheckRadioIn(WINDOW pal, long id, long first, long last) {
    WINDOW run[2] = {xvt_win_get_ctl(pal, first), xvt_win_get_ctl(pal, last)};
    if (WINDOW c = xvt_win_get_ctl(pal, id); c && run[0] && run[1]) xvt_ctl_check_radio_button(c, run, 2);
}

// A check box found at opening ends after its marker; its label is part of
// it, as the selection's scan takes it, so that OK writes the label again.
char* LabelEnd(PageView* view, char* afterMarker) {
    VPara* vpara = FormPalRefPara(view);
    if (!vpara || !vpara->elem || !vpara->elem->text) return afterMarker;
    // The label may run to the end of the paragraph, but a selection that ends in the same
    // paragraph cuts it there. With 40 bytes of text and a selection ending at offset 25, the scan
    // stops at 25.
    const Selection& sel = view->selection;
    const char* limit = vpara->elem->text + vpara->elem->length;
    if (!(sel.start.flags & POS_COLLAPSED) && sel.end.vpara == vpara) limit = vpara->elem->text + sel.end.offset;
    return afterMarker < limit ? EditFieldLabelEnd(afterMarker, limit) : afterMarker;
}

}  // namespace

// Radio button and check box.

void FormPalCheckInit(WINDOW pal) {
    const int kind = FormPalKindOf(pal);
    xvt_vobj_set_title(pal, kind == FORM_PAL_RADIO ? "Radio" : "Checkbox");
    FormPalSetText(pal, CHECK_PAL_DEFAULT, kind == FORM_PAL_RADIO ? "Default" : "Checked");
    // A new palette starts bound to no field. This must come before the fill, which makes the
    // binding.
    InsertDlgBindingOf(pal) = InsertDlgBinding{};
    PageView* view = FormPalView(pal);
    char* marker = nullptr;
    char* end = nullptr;
    // With no field of this kind at the selection both pointers stay null, which the fill takes as
    // a new field. Only a check box has its end moved past the label.
    if (FormPalFindField(view, TAG_INPUT, kind == FORM_PAL_RADIO ? "Radio" : "Checkbox", &marker, &end) &&
        kind == FORM_PAL_CHECKBOX)
        end = LabelEnd(view, end);
    FormPalCheckFill(view, pal, marker, end);
    // VALUE is selected whole, so typing replaces the offered text.
    if (WINDOW value = xvt_win_get_ctl(pal, CHECK_PAL_VALUE)) xvt_ctl_set_text_sel(value, 0, SHRT_MAX);
    FormPalFocus(pal, FormPalText(pal, CHECK_PAL_NAME).empty() ? CHECK_PAL_NAME : CHECK_PAL_VALUE);
}

// Shows either the defaults of a new field or the attributes of the bound one, between a bind
// begin and a bind end that share the fill record. If the begin refuses, the controls stay as they
// were.
void FormPalCheckFill(PageView* view, WINDOW pal, char* marker, char* end) {
    FormPalFill fill;
    if (!FormPalBindBegin(view, pal, marker, end, CHECK_PAL_SELECT_ONLY, &fill)) return;
    const bool radio = FormPalKindOf(pal) == FORM_PAL_RADIO;
    if (!fill.marker) {
        FormPalSetText(pal, CHECK_PAL_LABEL, "");
        if (radio) {
            // The last NAME is offered so that buttons made one after another join one set. It
            // must be in its control before the next call, which reads NAME from there to find a
            // VALUE not yet used in that set.
            if (!g_lastRadioName.empty()) FormPalSetText(pal, CHECK_PAL_NAME, g_lastRadioName);
            FormPalUniqueValue(view, pal);
        } else {
            FormPalSetText(pal, CHECK_PAL_NAME, "");
            FormPalSetText(pal, CHECK_PAL_VALUE, "on");
        }
    } else {
        bool checked = false;
        // CHECKED has no value to read, so its presence alone decides.
        EditMarkerAttr(fill.marker, "CHECKED", fill.limit, &checked);
        FormPalSetChecked(pal, CHECK_PAL_DEFAULT, checked);
        FormPalSetText(pal, CHECK_PAL_NAME, Attr(fill, "NAME"));
        std::string value = Attr(fill, "VALUE");
        // A missing and an empty VALUE both show "on", the value HTML gives a checked field
        // without one.
        FormPalSetText(pal, CHECK_PAL_VALUE, value.empty() ? "on" : value);
        // The label: the plain text from the marker's end to the field's end,
        // shown whole.
        const size_t span = ElemItemSpan(fill.marker, fill.limit);
        // The label begins right after the marker. When the field ends there too, as a radio
        // button found at opening may, the label is empty.
        const char* labelStart = fill.marker + span;
        std::string label = labelStart < fill.end ? std::string(labelStart, size_t(fill.end - labelStart)) : "";
        FormPalSetText(pal, CHECK_PAL_LABEL, label);
    }
    // OK is judged from the controls' text, so this follows the filling of NAME and VALUE.
    FormPalCheckEnableOK(pal);
    FormPalBindEnd(view, pal, fill, CHECK_PAL_SELECT_ONLY);
}

void FormPalCheckEnableOK(WINDOW pal) {
    FormPalEnable(pal, CHECK_PAL_OK,
                  !FormPalText(pal, CHECK_PAL_NAME).empty() && !FormPalText(pal, CHECK_PAL_VALUE).empty());
}

// Works on the controls' text and asks about each candidate in Latin-1, the form in which names
// are written. With "value0" taken, the last character runs through the rename alphabet first,
// then the "e" before... it with the "0" back in place.
int FormPalUniqueValue(PageView* view, WINDOW pal) {
    const std::string name = FormPalToLatin1(FormPalText(pal, CHECK_PAL_NAME));
    std::string value = FormPalText(pal, CHECK_PAL_VALUE);
    if (value.size() < 3) value = "value0";
    if (FormPalNameIsFree(view, OBJ_RADIO, name.c_str(), FormPalToLatin1(value).c_str())) {
        FormPalSetText(pal, CHECK_PAL_VALUE, value);
        return 1;
    }
    for (size_t i = value.size(); i-- > 0;) {
        const char kept = value[i];
        for (const char* c = FORM_RENAME_ALPHABET; *c; ++c) {
            value[i] = *c;
            if (FormPalNameIsFree(view, OBJ_RADIO, name.c_str(), FormPalToLatin1(value).c_str())) {
                FormPalSetText(pal, CHECK_PAL_VALUE, value);
                return 1;
            }
        }
        // The character is put back before the next position is tried, so a variant differs from
        // the starting text in one place only.
        value[i] = kept;
    }
    return 0;
}

// A control whose marker can no longer be found counts as not checked.
int FormPalIsChecked(PageView*, EmbeddedObj* control) {
    Elem* elem = nullptr;
    int32_t offset = 0;
    char* marker = ControlMarker(control, &elem, &offset);
    if (!marker) return 0;
    bool checked = false;
    // The marker is read with the bytes left in the Elem as its limit, so a damaged one cannot
    // lead the reader past the text.
    EditMarkerAttr(marker, "CHECKED", size_t(elem->length - offset), &checked);
    return checked ? 1 : 0;
}

void FormPalClearChecked(PageView* view, EmbeddedObj* control) {
    Elem* elem = nullptr;
    int32_t offset = 0;
    char* marker = ControlMarker(control, &elem, &offset);
    // The Doc is needed for the undo record, so without one the text is not touched either.
    if (!marker || !view || !view->doc) return;
    char value[8];
    const char* after = nullptr;
    const char* name = ElemGetAttrEnd(marker, value, sizeof value, "CHECKED", &after, size_t(elem->length - offset));
    // No CHECKED attribute means nothing to take off, and the document is not marked modified.
    if (!name) return;
    // In place, same length: the attribute reads qHECKED and is no longer
    // one; undoing the change writes a 'c', which reads CHECKED again.
    const int32_t at = int32_t(name - elem->text);
    elem->text[at] = 'q';
    char* data = EditTextAlloc(2);
    data[0] = 'c';
    // The record covers the one byte from at to at + 1. As the length does not change, offsets
    // held for the rest of the paragraph stay right.
    UndoAddReplace(view->doc, 0, elem->index, at, elem->index, at + 1, data);
    DocSetModified(view->doc, true);
}

// Goes through the form's radio buttons of this NAME and takes CHECKED off each, after a single
// question. Outside a form there is no set to compare with, so the new button may be the default.
int FormPalAskDefault(PageView* view, const char* name, const char* value) {
    VPara* form = FormOfSel(view);
    if (!form) return 1;
    bool asked = false;
    for (int32_t i = 0; i < form->objectCount; ++i) {
        EmbeddedObj* obj = &form->objects[i];
        if (obj->kind != OBJ_RADIO || !obj->name || std::strcmp(obj->name, name) != 0) continue;
        // The button with the same VALUE is the one about to be written again, so its own CHECKED
        // is no conflict.
        if (obj->value && std::strcmp(obj->value, value) == 0) continue;
        if (!FormPalIsChecked(view, obj)) continue;
        if (!asked) {
            // The question lets other events run, and the view may be gone when it returns. It is
            // held before and tested after, and when it no longer stands the result is -1, before
            // the view or the form is used again.
            const EditHeldView held = EditHoldView(view);
            int answer = MsgAsk("Choose Default", "Deselect it", "Cancel", "Deselect new button", nullptr, nullptr,
                                "%s", "This set of radio buttons already has a default button.  Should Pelicarte");
            if (!EditHeldViewStands(view, held)) return -1;
            if (answer == 2) return -1;
            // The new button gives way: it is written without CHECKED and the old default is kept.
            if (answer == 3) return 0;
            asked = true;
        }
        // Reached only after the user agreed to drop the old default. Further checked buttons of
        // the set lose theirs without another question.
        FormPalClearChecked(view, obj);
    }
    return 1;
}

// Sends the control a made-up click event through the handler that serves real ones, so the set is
// updated in one way only. A button without a control on screen is skipped.
void FormPalClickRadio(PageView* view, const char* name, const char* value) {
    VPara* form = FormOfSel(view);
    EmbeddedObj* obj = form ? FormCtlFindObject(form, OBJ_RADIO, name, value) : nullptr;
    if (!obj || !obj->control) return;
    EVENT ev{};
    ev.type = E_CONTROL;
    ev.v.ctl.id = obj->id;
    ev.v.ctl.ci.type = CTL_RADIO;
    ev.v.ctl.ci.win = obj->control;
    FormCtlOnEvent(view->viewWindow, &ev, obj->control);
}

void FormPalCheckOK(WINDOW pal) {
    PageView* view = FormPalOKBegin(pal);
    if (!view) return;
    const bool radio = FormPalKindOf(pal) == FORM_PAL_RADIO;
    Doc* doc = view->doc;
    // Taken before the first possible edit, so that the group reaches back over the defaults
    // cleared below.
    const UndoMarker group = UndoMarkerOf(doc, 0);
    const std::string shownName = FormPalText(pal, CHECK_PAL_NAME);
    if (radio) g_lastRadioName = shownName;
    const std::string name = FormPalToLatin1(shownName);
    const std::string value = FormPalToLatin1(FormPalText(pal, CHECK_PAL_VALUE));
    const std::string label = FormPalText(pal, CHECK_PAL_LABEL);
    bool checked = FormPalChecked(pal, CHECK_PAL_DEFAULT);
    // A refused name ends here, with the palette still open and the document unchanged.
    if (!FormPalCheckName(view, radio ? OBJ_RADIO : OBJ_CHECKBOX, name.c_str(), value.c_str())) return;
    if (radio && checked) {
        const int keep = FormPalAskDefault(view, name.c_str(), value.c_str());
        // Cancelled: nothing is written and the palette stays open.
        if (keep < 0) return;
        checked = keep != 0;
    }
    std::string attrs;
    TagAppendAttr(attrs, "TYPE", radio ? "radio" : "checkbox");
    TagAppendAttr(attrs, "NAME", name.c_str());
    if (!value.empty()) TagAppendAttr(attrs, "VALUE", value.c_str());
    // Added by hand because CHECKED is a bare word without a value.
    if (checked) attrs += " CHECKED";
    const int written = FormPalReplaceWithField(view, TAG_INPUT, attrs, label);
    // The defaults taken from the set and the new button undo as one step.
    if (UndoMarkerOf(doc, 0) != group) UndoEndGroup(doc, 0, group);
    // When the field could not be written the palette stays open with what was typed.
    if (!written) return;
    // The click needs the new button's object in the form, so it can only follow the writing.
    if (radio && checked) FormPalClickRadio(view, name.c_str(), value.c_str());
    xvt_vobj_destroy(pal);
}

void FormPalCheckSelectOnly(WINDOW pal) { FormPalSelectOnly(pal, CHECK_PAL_SELECT_ONLY); }

// Submit and reset.

void FormPalButtonInit(WINDOW pal) {
    // Submit and reset share this dialog. The kind sets the title, the TYPE searched for and, in
    // the fill, the standard label.
    const int kind = FormPalKindOf(pal);
    InsertDlgBindingOf(pal) = InsertDlgBinding{};
    xvt_vobj_set_title(pal, kind == FORM_PAL_SUBMIT ? "Submit Button" : "Reset Button");
    PageView* view = FormPalView(pal);
    char* marker = nullptr;
    char* end = nullptr;
    FormPalFindField(view, TAG_INPUT, kind == FORM_PAL_SUBMIT ? "Submit" : "Reset", &marker, &end);
    FormPalButtonFill(view, pal, marker, end);
    FormPalFocus(pal, BUTTON_PAL_LABEL);
}

void FormPalButtonFill(PageView* view, WINDOW pal, char* marker, char* end) {
    FormPalFill fill;
    if (!FormPalBindBegin(view, pal, marker, end, BUTTON_PAL_SELECT_ONLY, &fill)) return;
    const char* standard = FormPalKindOf(pal) == FORM_PAL_SUBMIT ? "Submit" : "Reset";
    // A new button already has a label, so OK is enabled at once. A bound one goes through the
    // usual test.
    if (!fill.marker) {
        FormPalSetText(pal, BUTTON_PAL_LABEL, standard);
        FormPalEnable(pal, BUTTON_PAL_OK, true);
    } else {
        std::string label = Attr(fill, "VALUE");
        // A button without a VALUE shows the standard word, and the OK step leaves VALUE out again
        // for that word, so such a tag goes round unchanged.
        FormPalSetText(pal, BUTTON_PAL_LABEL, label.empty() ? standard : label);
        FormPalButtonEnableOK(pal);
    }
    FormPalBindEnd(view, pal, fill, BUTTON_PAL_SELECT_ONLY);
}

void FormPalButtonEnableOK(WINDOW pal) { FormPalEnable(pal, BUTTON_PAL_OK, !FormPalText(pal, BUTTON_PAL_LABEL).empty()); }

void FormPalButtonOK(WINDOW pal) {
    PageView* view = FormPalOKBegin(pal);
    if (!view) return;
    const bool submit = FormPalKindOf(pal) == FORM_PAL_SUBMIT;
    const std::string label = FormPalToLatin1(FormPalText(pal, BUTTON_PAL_LABEL));
    // These buttons carry no NAME, so the check gets an empty one and the label in the place of
    // the value.
    if (!FormPalCheckName(view, submit ? OBJ_SUBMIT : OBJ_RESET, "", label.c_str())) return;
    const char* type = submit ? "submit" : "reset";
    std::string attrs = std::string(" TYPE=") + type;
    // The label "Submit" on a submit button gives TYPE=submit alone, while "Send" adds
    // VALUE="Send". The comparison is exact, so "submit" in small letters is written out.
    if (label != (submit ? "Submit" : "Reset")) {
        // Quoted as typed; a label holding '"' or '>' could not be, and is
        // written so that the tag reads back whole.
        if (label.find_first_of("\">") == std::string::npos)
            attrs += " VALUE=\"" + label + "\"";
        else
            TagAppendAttr(attrs, "VALUE", label.c_str());
    }
    FormPalWriteField(pal, view, TAG_INPUT, attrs);
}

void FormPalButtonSelectOnly(WINDOW pal) { FormPalSelectOnly(pal, BUTTON_PAL_SELECT_ONLY); }

void FormPalButtonClosed(WINDOW pal) { FormPalForget(pal); }

// Text field.

void FormPalTextInit(WINDOW pal) {
    // As in the other palettes, the binding is emptied, the field searched for and the controls
    // filled, in that order.
    InsertDlgBindingOf(pal) = InsertDlgBinding{};
    PageView* view = FormPalView(pal);
    char* marker = nullptr;
    char* end = nullptr;
    FormPalFindField(view, TAG_INPUT, "Text", &marker, &end);
    FormPalTextFill(view, pal, marker, end);
    FormPalFocus(pal, TEXT_PAL_NAME);
}

void FormPalTextFill(PageView* view, WINDOW pal, char* marker, char* end) {
    FormPalFill fill;
    if (!FormPalBindBegin(view, pal, marker, end, TEXT_PAL_SELECT_ONLY, &fill)) return;
    if (!fill.marker) {
        FormPalSetText(pal, TEXT_PAL_NAME, "");
        FormPalSetText(pal, TEXT_PAL_INITIAL, "");
        FormPalEnable(pal, TEXT_PAL_OK, false);
        CheckRadioIn(pal, TEXT_PAL_TEXT, TEXT_PAL_TEXT, TEXT_PAL_PASSWORD);
    } else {
        // Any TYPE other than password is shown as plain text.
        const bool password = SameNoCase(EditMarkerAttr(fill.marker, "TYPE", fill.limit), "password");
        CheckRadioIn(pal, password ? TEXT_PAL_PASSWORD : TEXT_PAL_TEXT, TEXT_PAL_TEXT, TEXT_PAL_PASSWORD);
        FormPalSetText(pal, TEXT_PAL_NAME, Attr(fill, "NAME"));
        FormPalSetText(pal, TEXT_PAL_INITIAL, Attr(fill, "VALUE"));
        bool sized = false;
        std::string size = Attr(fill, "SIZE", &sized);
        // Only a missing SIZE becomes 20, HTML's default width. One that is present but empty is
        // shown empty.
        FormPalSetText(pal, TEXT_PAL_SIZE, sized ? size : "20");
        FormPalSetText(pal, TEXT_PAL_MAX_INPUT, Attr(fill, "MAXLENGTH"));
        FormPalTextEnableOK(pal);
    }
    FormPalBindEnd(view, pal, fill, TEXT_PAL_SELECT_ONLY);
}

void FormPalTextEnableOK(WINDOW pal) { FormPalEnable(pal, TEXT_PAL_OK, !FormPalText(pal, TEXT_PAL_NAME).empty()); }

// Reads all the controls first, then builds the attributes in a local string. Each early return
// below therefore leaves the document untouched and the palette open for correction.
void FormPalTextOK(WINDOW pal) {
    PageView* view = FormPalOKBegin(pal);
    if (!view) return;
    const std::string name = FormPalToLatin1(FormPalText(pal, TEXT_PAL_NAME));
    const std::string size = FormPalText(pal, TEXT_PAL_SIZE);
    const std::string maxInput = FormPalText(pal, TEXT_PAL_MAX_INPUT);
    const std::string initial = FormPalToLatin1(FormPalText(pal, TEXT_PAL_INITIAL));
    const bool password = FormPalChecked(pal, TEXT_PAL_PASSWORD);
    // Password and text fields are checked as different kinds of object. The empty last argument
    // is there because VALUE plays no part in telling text fields apart.
    if (!FormPalCheckName(view, password ? OBJ_PASSWORD : OBJ_TEXT, name.c_str(), "")) return;
    std::string attrs;
    TagAppendAttr(attrs, "TYPE", password ? "password" : "text");
    TagAppendAttr(attrs, "NAME", name.c_str());
    if (!initial.empty()) TagAppendAttr(attrs, "VALUE", initial.c_str());
    // A size of 20 is left out, since the fill shows 20 for a tag without SIZE. "35" is written as
    // given.
    if (size != "20") {
        if (!FormPalAllDigits(size)) {
            MsgError(STR_BAD_DISPLAY_SIZE);
            return;
        }
        if (!size.empty()) TagAppendAttr(attrs, "SIZE", size.c_str());
    }
    if (!FormPalAllDigits(maxInput)) {
        MsgError(STR_BAD_MAX_INPUT);
        return;
    }
    if (!maxInput.empty()) TagAppendAttr(attrs, "MAXLENGTH", maxInput.c_str());
    FormPalWriteField(pal, view, TAG_INPUT, attrs);
}

void FormPalTextSelectOnly(WINDOW pal) { FormPalSelectOnly(pal, TEXT_PAL_SELECT_ONLY); }

// The openers.

WINDOW FormPalOpenRadio(WINDOW pageWin) {
    // Each opener names the window's slot for its palette. Radio and check box use one dialog and
    // handler but separate slots, and the kind passed here is what later tells them apart.
    return FormPalOpenInSlot(pageWin, &PageWinTools::radioPalette, 202, RadioButtonDlgEventHandler, FORM_PAL_RADIO);
}
WINDOW FormPalOpenCheckbox(WINDOW pageWin) {
    return FormPalOpenInSlot(pageWin, &PageWinTools::checkboxPalette, 202, RadioButtonDlgEventHandler,
                             FORM_PAL_CHECKBOX);
}
WINDOW FormPalOpenSubmit(WINDOW pageWin) {
    // Submit and reset are set up the same way: one dialog, two slots, two kinds.
    return FormPalOpenInSlot(pageWin, &PageWinTools::submitPalette, 297, SubmitDlgEventHandler, FORM_PAL_SUBMIT);
}
WINDOW FormPalOpenReset(WINDOW pageWin) {
    return FormPalOpenInSlot(pageWin, &PageWinTools::resetPalette, 297, SubmitDlgEventHandler, FORM_PAL_RESET);
}
WINDOW FormPalOpenTextField(WINDOW pageWin) {
    // The text field palette serves one kind of dialog, so no kind is passed. Text or password is
    // chosen inside it.
    return FormPalOpenInSlot(pageWin, &PageWinTools::textFieldPalette, 287, TextFieldDlgEventHandler);
}
