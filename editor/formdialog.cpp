// The Form dialog (111), and Remove Format on a form.
#include "editor/formdialog.h"

#include <cstring>
#include <string>

#include "document/services.h"
#include "editor/format.h"
#include "editor/parawrap.h"
#include "editor/services.h"
#include "editor/shownviews.h"
#include "editor/tagbinding.h"
#include "kit/ctl.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/memory.h"
#include "lib/xlocal/namerules.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

constexpr long FORM_DIALOG = 111;
// Control 4's data: the Elem index + 1 of the form the dialog shows, 0 for
// none, and before the first fill this, which no form matches.
constexpr long FORM_UNBOUND = -1;

const char MSG_FORM_IN_FORM[] = "You may not put one form inside another";

WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }
void Enable(WINDOW dlg, long id, bool on) {
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_set_enabled(c, on ? TRUE : FALSE);
}
void SetText(WINDOW dlg, long id, const std::string& text) {
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_set_title(c, text.c_str());
}
void SelectMethod(WINDOW dlg, long id) { WinCheckRadio(dlg, int(id), int(FORM_DLG_GET), int(FORM_DLG_POST)); }
bool PostChosen(WINDOW dlg) {
    WINDOW post = Ctl(dlg, FORM_DLG_POST);
    return post && xvt_ctl_is_checked(post);
}
long Bound(WINDOW dlg) {
    WINDOW c = Ctl(dlg, FORM_DLG_LOCATION);
    return c ? xvt_vobj_get_data(c) : FORM_UNBOUND;
}
void Bind(WINDOW dlg, long key) {
    if (WINDOW c = Ctl(dlg, FORM_DLG_LOCATION)) xvt_vobj_set_data(c, key);
}

bool Collapsed(const PageView* view) { return view->selection.start.flags & POS_COLLAPSED; }

// The paragraph the dialog reads: the caret's at an insertion point, else
// the selection's start.
VPara* StartPara(const PageView* view) {
    if (Collapsed(view) && view->caret.vpara) return view->caret.vpara;
    return view->selection.start.vpara;
}

// An attribute of the FORM, read whole.
std::string FormAttr(const Elem* form, const char* name, bool* present) {
    // The element keeps its attributes as bare text, so a FORM marker is built around them for
    // EditMarkerAttr to read. The buffer is cut to the end that TagBuildMarker answers, which
    // makes marker.size() the limit of the reading.
    const char* attrs = form->attributes ? form->attributes : "";
    std::string marker(ELEM_MARKER_HEAD + std::strlen(attrs), '\0');
    marker.resize(size_t(TagBuildMarker(marker.data(), TAG_FORM, attrs) - marker.data()));
    return EditMarkerAttr(marker.data(), name, marker.size(), present);
}

// Recursive: a container is judged by its children alone, and only a leaf's text is scanned. One
// field at whatever depth is enough for FormPalRemoveForm to refuse.
bool HoldsFields(const VPara* vpara) {
    if (vpara->firstChild) {
        for (const VPara* c = vpara->firstChild; c; c = c->next)
            if (HoldsFields(c)) return true;
        return false;
    }
    const Elem* elem = vpara->elem;
    if (!elem || !elem->text) return false;
    const size_t limit = size_t(elem->length);
    // Steps item by item, so that the bytes of a marker's attributes are passed over with it and
    // not taken for markers themselves. A length of 0 ends the scan, which could not advance
    // otherwise.
    for (size_t at = 0; at < limit;) {
        const char* p = elem->text + at;
        size_t n = ElemItemLen(p, limit - at);
        if (!n) break;
        if (ElemIsMarker(p)) {
            int code = ElemCode(p);
            if (code == TAG_INPUT || code == TAG_TEXTAREA || code == TAG_SELECT) return true;
        }
        at += n;
    }
    return false;
}

// The selected paragraphs wrapped in a new FORM: the outermost of them that
// share a parent, from the start's to the end's.  Answers the FORM, or null.
VPara* WrapInForm(PageView* view) {
    VPara* start = StartPara(view);
    VPara* end = Collapsed(view) ? start : view->selection.end.vpara;
    if (!start || !end) return nullptr;
    VPara* first = nullptr;
    VPara* last = nullptr;
    // For the start and then each of its ancestors, the end's chain is searched for one with the
    // same parent. Say the start is a leaf in a list entry and the end a paragraph right after
    // that list: leaf and entry find no match but the list does, so the whole list is wrapped with
    // the paragraph. With start and end equal, the first pair matches at once.
    for (VPara* a = start; a && !first; a = a->parent)
        for (VPara* b = end; b; b = b->parent)
            if (a->parent == b->parent) {
                first = a;
                last = b;
                break;
            }
    if (!first) return nullptr;
    ParaWrapInView(view, first, last, TAG_FORM, 0, Collapsed(view));
    return first->parent && first->parent->elem && first->parent->elem->code == TAG_FORM ? first->parent : nullptr;
}

}  // namespace

WINDOW FormPalOpenForm(WINDOW pageWin) {
    return InsertDlgOpenInSlot(pageWin, &PageWinTools::formDialog, FORM_DIALOG, FormDlgEventHandler);
}

void FormPalFormInit(WINDOW dlg) {
    SelectMethod(dlg, FORM_DLG_GET);
    Bind(dlg, FORM_UNBOUND);
    FormPalFormFill(dlg);
    if (WINDOW field = Ctl(dlg, FORM_DLG_LOCATION)) xvt_scr_set_focus_vobj(field);
}

void FormPalFormFill(WINDOW dlg) {
    PageView* view = InsertDlgView(dlg);
    VPara* at = view ? StartPara(view) : nullptr;
    VPara* form = at ? FormCtlFormOf(at) : nullptr;
    const long key = form && form->elem ? long(form->elem->index) + 1 : 0;
    // While the selection stays in the same form, or stays outside forms, the key is unchanged and
    // what the user has typed is kept. A form with element index 7 has the key 8; the 1 added
    // tells index 0 from no form.
    if (key == Bound(dlg)) return;
    if (form && form->elem) {
        bool present = false;
        std::string action = FormAttr(form->elem, "ACTION", &present);
        if (present) SetText(dlg, FORM_DLG_LOCATION, action);
        Enable(dlg, FORM_DLG_OK, !action.empty());
        std::string method = FormAttr(form->elem, "METHOD", nullptr);
        // METHOD is compared without regard to case: clearing bit 0x20 turns p (0x70) into P
        // (0x50). The length is tested first, so POSTS does not pass, and a missing or other
        // method selects GET.
        bool post = method.size() == 4;
        for (size_t i = 0; post && i < 4; ++i) post = (method[i] & ~0x20) == "POST"[i];
        SelectMethod(dlg, post ? FORM_DLG_POST : FORM_DLG_GET);
    } else {
        SetText(dlg, FORM_DLG_LOCATION, "");
        Enable(dlg, FORM_DLG_OK, false);
        SelectMethod(dlg, FORM_DLG_GET);
    }
    Bind(dlg, key);
}

void FormPalFormEdited(WINDOW dlg) {
    Enable(dlg, FORM_DLG_OK, !ControlTextGet(Ctl(dlg, FORM_DLG_LOCATION)).empty());
}

void FormPalFormOK(WINDOW dlg) {
    PageView* view = InsertDlgView(dlg);
    if (!view || !view->doc) return;
    WINDOW pageWin = InsertDlgPageWin(dlg);
    // Marked before the first change, so that the wrap, the paragraph put after the form and the
    // new attributes fall into the one group that UndoEndGroup closes below.
    const UndoMarker undoMark = UndoMarkerOf(view->doc, 0);
    if (PageWinEditRefused(view)) return;
    view = InsertDlgView(dlg);
    if (!view || !view->doc) return;
    Doc* doc = view->doc;
    EditEnsureInsertPoint(view);

    VPara* start = StartPara(view);
    VPara* startForm = start ? FormCtlFormOf(start) : nullptr;
    // Both ends must lie in the same form or both in none. With both in none, a form met between
    // them is put in endForm, which makes the two differ and refuses the selection; a selection
    // inside one form passes and changes that form.
    if (!Collapsed(view)) {
        VPara* endForm = view->selection.end.vpara ? FormCtlFormOf(view->selection.end.vpara) : nullptr;
        if (!startForm && !endForm) endForm = FormPalFormInSel(view);
        if (endForm != startForm) {
            MsgErrorf("%s", MSG_FORM_IN_FORM);
            return;
        }
    }
    std::string location = ControlTextGet(Ctl(dlg, FORM_DLG_LOCATION));
    if (location.empty()) {
        Enable(dlg, FORM_DLG_OK, false);
        xvt_scr_beep();
        return;
    }
    std::string attrs;
    TagAppendAttr(attrs, "ACTION", location.c_str());
    // GET is left unwritten since it is the default in HTML, and FormPalFormFill reads a missing
    // METHOD back as GET.
    if (PostChosen(dlg)) attrs += " METHOD=POST";
    // A blank is quoted in the attribute, so only the rest of the location
    // must make a valid name.
    std::string check;
    for (char c : location)
        if (c != ' ') check += c;
    if (NameIsInvalid(check.data(), -1, true) || attrs.size() > EDIT_RECORD_PAYLOAD_MAX) {
        MsgError(STR_NAME_ILLEGAL, location.c_str());
        if (WINDOW field = Ctl(dlg, FORM_DLG_LOCATION)) xvt_scr_set_focus_vobj(field);
        return;
    }

    VPara* form = startForm;
    if (!form) {
        if (Collapsed(view)) {
            view->selection.start = view->caret;
            view->selection.start.flags |= POS_COLLAPSED;
            view->selection.end = view->caret;
        }
        form = WrapInForm(view);
        if (form && !VParaHasFollower(form)) {
            // The element index is noted before the exit and the form looked up by it afterwards,
            // so that no VPara pointer from before that edit is used. A failed lookup ends in the
            // message below.
            const int32_t index = form->elem->index;
            FormPalExitAfterForm(view);
            form = ViewFindVPara(view, nullptr, index);
        }
    }
    if (form && form->elem) {
        Elem* elem = form->elem;
        // The undo record gets the old attribute string before the field is overwritten, and
        // nothing here frees that string. The element needs its own copy, as attrs ends with this
        // function.
        UndoAddAttrs(doc, 0, elem->index, elem->attributes);
        elem->attributes = StrDup(attrs.c_str());
        DocSetModified(doc, true);
        SiteboxRefreshFormLinks(doc, elem);
    } else {
        MsgError(STR_NO_FORM_HERE);
    }
    UndoEndGroup(doc, 0, undoMark);
    EditNoteSelChange(view);
    xvt_vobj_destroy(dlg);
    FormPalOpenTools(view->window);
    if (form && !(view->flags & (VIEW_BARS_CHOSEN | VIEW_SHOW_BARS)) && pageWin) PageWinToggleBorder(pageWin);
}

VPara* FormPalFormInSel(PageView* view) {
    VPara* p = view ? view->selection.start.vpara : nullptr;
    VPara* end = view ? view->selection.end.vpara : nullptr;
    // Where a paragraph has no next sibling the walk climbs until an ancestor has one: after the
    // last entry of a list comes what follows the list. Containers climbed out of are not tested;
    // FormPalFormOK has looked upward from both ends before it calls this.
    while (p && p != end) {
        if (p->elem && p->elem->code == TAG_FORM) return p;
        while (p && !p->next) p = p->parent;
        if (p) p = p->next;
    }
    return nullptr;
}

void FormPalRemoveForm(PageView* view) {
    if (!view || !view->doc) return;
    // A selection is judged by its end here, where the dialog goes by its start.
    VPara* at = Collapsed(view) && view->caret.vpara ? view->caret.vpara : view->selection.end.vpara;
    VPara* form = at ? FormCtlFormOf(at) : nullptr;
    if (!form) {
        xvt_scr_beep();
        return;
    }
    if (HoldsFields(form)) {
        MsgError(STR_REMOVE_FIELDS_FIRST);
        return;
    }
    // The unwrap keeps the container's kind alone: its attributes go first,
    // as a step of their own, so that Undo gives the FORM back whole.
    Doc* doc = view->doc;
    const UndoMarker undoMark = UndoMarkerOf(doc, 0);
    Elem* elem = form->elem;
    UndoAddAttrs(doc, 0, elem->index, elem->attributes);
    elem->attributes = nullptr;
    ParaUnwrapInView(view, form, 0);
    UndoEndGroup(doc, 0, undoMark);
    DocSetModified(doc, true);
    EditNoteSelChange(view);
}

void FormPalFollowSel(PageView* view) {
    if (view && view->tools && view->tools->formDialog) FormPalFormFill(view->tools->formDialog);
}
