/*
 * Decides whether an edit may go ahead where form fields are concerned, answering 1 to go on and 0
 * to refuse. FormPalCheckInsert first tests what deleting the selection would do, then walks the
 * run to be inserted and hands a field that lands in the surrounding form to
 * FormPalFixPastedField. That one looks the field up with FormPalNameIsFree and on a clash has
 * FormPalRenameField try other spellings, which are written straight into the run. So the run must
 * be writable and pass through the check before it is inserted. FormPalCheckName only reports a
 * clash.
 */
#include "editor/formguard.h"

#include <algorithm>

#include "editor/selelems.h"
#include "editor/services.h"
#include "editor/shownviews.h"
#include "lib/lhtml/elemtext.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// The paragraph whose form the field would join: the caret's for an empty
// selection, else the start's; a view without one gets an insertion point.
VPara* GuardPara(PageView* view) {
    const Selection& sel = view->selection;
    VPara* vpara = (sel.start.flags & POS_COLLAPSED) ? view->caret.vpara : sel.start.vpara;
    if (vpara) return vpara;
    EditEnsureInsertPoint(view);
    return view->root;
}

bool HasFieldAfter(const VPara* vpara, int32_t offset) {
    const Elem* elem = vpara->elem;
    if (!elem || !elem->text) return false;
    const char* end = elem->text + ElemTextLimit(elem);
    // The offset is held between 0 and the text limit; it must fall on an item's start, as the
    // walk measures items from there.
    const char* p = elem->text + std::min<size_t>(size_t(std::max(offset, 0)), ElemTextLimit(elem));
    while (p < end) {
        size_t n = ElemItemSpan(p, size_t(end - p));
        if (n == 0) break;
        if (ElemIsFormControl(p, size_t(end - p))) return true;
        p += n;
    }
    return false;
}

bool IsButton(int kind) { return kind == OBJ_SUBMIT || kind == OBJ_RESET; }
bool IsToggle(int kind) { return kind == OBJ_RADIO || kind == OBJ_CHECKBOX; }

}  // namespace

int FormPalNameIsFree(PageView* view, int kind, const char* name, const char* value) {
    if (!view) return 1;
    VPara* vpara = GuardPara(view);
    if (!vpara) return 1;
    EmbeddedObj* obj = FormCtlFindObject(vpara, kind, name, value);
    if (!obj) return 1;
    const Selection& sel = view->selection;
    if (sel.start.flags & POS_COLLAPSED) return 0;
    // A field inside the selection is about to be replaced, so its name counts as free. Only the
    // start paragraph's element is considered for this; a match in another one counts as taken.
    // The start is inclusive and the end exclusive: with 10 to 20 selected in one paragraph, a
    // field at 10 is free and one at 20 taken.
    if (obj->element != vpara->elem) return 0;
    int32_t offset = FormCtlFindTag(vpara->elem, obj);
    if (vpara == sel.start.vpara && offset < sel.start.offset) return 0;
    if (vpara == sel.end.vpara && offset >= sel.end.offset) return 0;
    return 1;
}

int FormPalCheckName(PageView* view, int kind, const char* name, const char* value) {
    if (FormPalNameIsFree(view, kind, name, value)) return 1;
    MsgError(STR_FIELD_NAME_TAKEN);
    return 0;
}

int FormPalRenameField(std::string& text, bool renameValue, PageView* view, const std::string& name,
                       const std::string& value, char* marker, size_t limit, int kind) {
    const char* attribute = renameValue ? "VALUE" : "NAME";
    // One character is changed at a time, from the last to the first, the others staying as they
    // were: for city the y is varied, then the t. The length thus stays the same, which writing in
    // place needs. An empty text has nothing to vary and answers 0.
    for (size_t i = text.size(); i-- > 0;) {
        const char kept = text[i];
        for (const char* c = FORM_RENAME_ALPHABET; *c; ++c) {
            text[i] = *c;
            const std::string& n = renameValue ? name : text;
            const std::string& v = renameValue ? text : value;
            if (FormPalNameIsFree(view, kind, n.c_str(), v.c_str())) {
                // The value is written over in place; a value that does not
                // stand in the marker as it reads (an entity in it) stays.
                ElemReplaceAttr(marker, attribute, text.c_str(), limit);
                return EditMarkerAttr(marker, attribute, limit) == text ? 1 : 0;
            }
        }
        text[i] = kept;
    }
    return 0;
}

int FormPalFixPastedField(PageView* view, char* marker, size_t limit, int* ask) {
    int kind = FormCtlInputType(marker, limit);
    bool valued = false;
    std::string name = EditMarkerAttr(marker, "NAME", limit);
    std::string value = EditMarkerAttr(marker, "VALUE", limit, &valued);
    // Looked up as layout records the fields: a radio button or check box
    // without VALUE is "on", a button without one has an empty value.
    if (!valued && IsToggle(kind)) value = "on";
    if (FormPalNameIsFree(view, kind, name.c_str(), value.c_str())) return 1;
    // The flag is shared by the fields of one run: once the user has chosen Change it is 0, and
    // later clashes are renamed without a question.
    if (*ask) {
        if (IsButton(kind) && !valued) {
            MsgError(STR_BUTTON_TAKEN);
            return 0;
        }
        // The view may be gone by the time the question is answered, so it is held before and
        // tested after.
        const EditHeldView held = EditHoldView(view);
        int answer = IsToggle(kind)
                         ? MsgAskIds(STR_CHANGE, STR_CHANGE, STR_CANCEL, 0, 0, 0, STR_FIELD_TAKEN_PAIR, name.c_str(),
                                     value.c_str())
                         : MsgAskIds(STR_CHANGE, STR_CHANGE, STR_CANCEL, 0, 0, 0, STR_FIELD_TAKEN,
                                     IsButton(kind) ? value.c_str() : name.c_str());
        if (answer != 1 || !EditHeldViewStands(view, held)) return 0;
        *ask = 0;
    }
    // A radio button or check box with a VALUE has that changed and not its NAME, since radio
    // buttons form one group by sharing a name.
    bool renameValue = (IsToggle(kind) || IsButton(kind)) && valued;
    std::string text = renameValue ? value : name;
    return FormPalRenameField(text, renameValue, view, name, value, marker, limit, kind);
}

int FormPalCheckInsert(PageView* view, char* run, int32_t length) {
    // Undo and redo put back what stood before: it passed once already.
    if (!view || (view->doc && (view->doc->flags & DOC_REPLAYING))) return 1;
    int ask = 1;
    Selection sel = view->selection;
    if (sel.start.flags & POS_COLLAPSED) sel.start = sel.end = view->caret;
    VPara* startForm = sel.start.vpara ? FormCtlFormOf(sel.start.vpara) : nullptr;
    if (sel.start.vpara != sel.end.vpara && sel.end.vpara) {
        // The text after the selection's end joins the start paragraph,
        // outside the end paragraph's form.
        VPara* endForm = FormCtlFormOf(sel.end.vpara);
        if (endForm && endForm != startForm && HasFieldAfter(sel.end.vpara, sel.end.offset)) {
            MsgErrorf("This delete would move a field of the form outside the form.");
            return 0;
        }
    }
    // Without a run the edit is a plain deletion, which the test above has covered.
    if (!run || length <= 0) return 1;
    char* end = run + length;
    for (char* p = run; p < end;) {
        size_t rest = size_t(end - p);
        size_t n = ElemItemSpan(p, rest);
        if (n == 0) break;
        if (ElemIsMarker(p) && n >= ELEM_MARKER_HEAD) {
            TagCode code = ElemCode(p);
            if (code == TAG_FORM) {
                if (startForm) {
                    MsgError(STR_NO_FORM_HERE);
                    return 0;
                }
                // The fields that follow belong to the run's own form.
                return 1;
            }
            if (code == TAG_INPUT || code == TAG_TEXTAREA || code == TAG_SELECT) {
                if (!startForm) {
                    MsgError(STR_FIELD_OUTSIDE_FORM);
                    return 0;
                }
                if (!FormPalFixPastedField(view, p, rest, &ask)) return 0;
            } else if (code == TAG_END && n > ELEM_MARKER_HEAD && static_cast<unsigned char>(p[ELEM_MARKER_HEAD]) == TAG_FORM) {
                // The run closes the surrounding form here: a field later in it is refused, while
                // a FORM is allowed.
                startForm = nullptr;
            }
        }
        p += n;
    }
    return 1;
}
