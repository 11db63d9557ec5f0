// What every form field palette does alike: opening, binding, OK and Select
// Only.
#include "editor/formpalettes.h"

#include <map>

#include "editor/imagedialog.h"
#include "editor/services.h"
#include "editor/tagbinding.h"
#include "kit/ctl.h"
#include "kit/dm.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/writer.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// What a palette keeps beside its binding: its kind word, and whether it
// was filled once (a palette never filled differs from every binding, the
// empty one too, so that its first fill sets the new field's defaults).
struct PalRecord {
    // The kind word from the palette's opener. It is copied from g_openingKind the first time
    // FormPalKindOf is asked and read from here afterwards.
    int kind = 0;
    // Set by FormPalBindEnd. While it is false, FormPalBindBegin reports work to do even when both
    // bindings are empty.
    bool filled = false;
};
std::map<WINDOW, PalRecord> g_records;
// The kind of the palette being made: its create handler runs inside
// WinCreateDialog, before the dialog is known.
int g_openingKind = 0;

// A null palette or a zero id gives NULL_WIN, which the setters below take as nothing to do.
WINDOW Ctl(WINDOW pal, long id) { return pal && id ? xvt_win_get_ctl(pal, id) : NULL_WIN; }

}  // namespace

WINDOW FormPalOpenInSlot(WINDOW pageWin, WINDOW PageWinTools::*slot, long resId, EVENT_HANDLER handler,
                         int kind) {
    // The previous kind is put back afterwards, so one opening nested in another leaves the outer
    // palette's kind intact. Opening with kind 1 lets the create handler read 1 through
    // FormPalKindOf while InsertDlgOpenInSlot is still running.
    const int outer = g_openingKind;
    g_openingKind = kind;
    WINDOW pal = InsertDlgOpenInSlot(pageWin, slot, resId, handler);
    g_openingKind = outer;
    return pal;
}

// The first call for a palette stores the kind being opened; later calls return the stored one,
// whatever is being opened by then. The first call must therefore come while FormPalOpenInSlot
// runs.
int FormPalKindOf(WINDOW pal) {
    auto found = g_records.find(pal);
    if (found != g_records.end()) return found->second.kind;
    // Asked first by the create handler.
    g_records[pal].kind = g_openingKind;
    return g_openingKind;
}

PageView* FormPalView(WINDOW pal) { return InsertDlgView(pal); }

// Both records are keyed by the window handle. One left behind would pass its kind and filled flag
// to a later palette given the same handle.
void FormPalForget(WINDOW pal) {
    g_records.erase(pal);
    InsertDlgBindingForget(pal);
}

VPara* FormPalRefPara(PageView* view) {
    if (!view) return nullptr;
    // A collapsed selection without a caret paragraph falls through to the selection's start.
    if ((view->selection.start.flags & POS_COLLAPSED) && view->caret.vpara) return view->caret.vpara;
    return view->selection.start.vpara;
}

bool FormPalFindField(PageView* view, int code, const char* filter, char** marker, char** end) {
    *marker = *end = nullptr;
    // The outs are cleared again on failure, so callers can pass them straight on as "no field"
    // whatever the search left there.
    if (!view || !EditFindSelElem(view, code, filter, marker, end)) {
        *marker = *end = nullptr;
        return false;
    }
    return true;
}

void FormPalRefreshSelectOnly(PageView* view, WINDOW pal, long selectOnlyId) {
    const InsertDlgBinding& b = InsertDlgBindingOf(pal);
    FormPalEnable(pal, selectOnlyId, view && InsertDlgBoundPara(view, b) && !InsertDlgSelIsBound(view, b));
}

// Compares the field at the selection with the stored binding but does not store the new one; that
// is left to FormPalBindEnd, once the controls are filled. A caller that gets true must finish
// with that call, or the next selection change fills the palette again.
bool FormPalBindBegin(PageView* view, WINDOW pal, char* marker, char* end, long selectOnlyId, FormPalFill* fill) {
    *fill = FormPalFill{};
    if (!view || !view->doc || !pal) return false;
    VPara* vpara = FormPalRefPara(view);
    // Without paragraph text or either end of the field there is nothing to bind, so both pointers
    // are dropped and the palette is treated as making a new field.
    if (!vpara || !vpara->elem || !vpara->elem->text || !marker || !end) marker = end = nullptr;
    InsertDlgBinding fresh{};
    InsertDlgBind(fresh, vpara, marker, end);
    const InsertDlgBinding& b = InsertDlgBindingOf(pal);
    PalRecord& record = g_records[pal];
    // The marker copy is compared as well as the offsets: a field edited in place can keep its
    // position and length while its attributes differ, and must be shown again.
    if (record.filled && fresh.para == b.para && fresh.start == b.start && fresh.end == b.end &&
        fresh.marker == b.marker) {
        FormPalRefreshSelectOnly(view, pal, selectOnlyId);
        return false;
    }
    if (marker) {
        SelSnapToTag(view, vpara, marker, end);
        fill->vpara = vpara;
        fill->marker = marker;
        fill->end = end;
        // Bytes left in the paragraph's text: with a length of 200 and the marker at offset 150,
        // the limit is 50.
        fill->limit = size_t(vpara->elem->text + vpara->elem->length - marker);
    }
    return true;
}

void FormPalBindEnd(PageView* view, WINDOW pal, const FormPalFill& fill, long selectOnlyId) {
    // An empty fill carries null pointers here, which leaves the palette unbound. The binding has
    // to be stored before Select Only is refreshed, since the refresh reads it.
    InsertDlgBind(InsertDlgBindingOf(pal), fill.vpara, fill.marker, fill.end);
    g_records[pal].filled = true;
    FormPalRefreshSelectOnly(view, pal, selectOnlyId);
}

std::string FormPalText(WINDOW pal, long id) { return ControlTextGet(Ctl(pal, id)); }

void FormPalSetText(WINDOW pal, long id, const std::string& text) {
    if (WINDOW c = Ctl(pal, id)) xvt_vobj_set_title(c, text.c_str());
}

void FormPalEnable(WINDOW pal, long id, bool on) {
    if (WINDOW c = Ctl(pal, id)) xvt_vobj_set_enabled(c, on ? TRUE : FALSE);
}

bool FormPalChecked(WINDOW pal, long id) {
    WINDOW c = Ctl(pal, id);
    return c && xvt_ctl_is_checked(c);
}

void FormPalSetChecked(WINDOW pal, long id, bool on) {
    if (WINDOW c = Ctl(pal, id)) xvt_ctl_set_checked(c, on ? TRUE : FALSE);
}

void FormPalFocus(WINDOW pal, long id) {
    if (WINDOW c = Ctl(pal, id)) xvt_scr_set_focus_vobj(c);
}

// The argument is the function's own copy, so converting in place leaves the caller's string
// alone.
std::string FormPalToHost(std::string text) {
    HtmlLatin1ToHost(text.data());
    return text;
}

// Signs, blanks and points fail: "12" passes, "-5" and "1.5" do not.
bool FormPalAllDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string FormPalToLatin1(std::string text) {
    HtmlHostToLatin1(text.data());
    return text;
}

PageView* FormPalOKBegin(WINDOW pal) {
    PageView* view = FormPalView(pal);
    if (!view || PageWinEditRefused(view)) return nullptr;
    // The guard may have asked; the window may show another view now.
    view = FormPalView(pal);
    if (!view) return nullptr;
    // A bound palette writes over its field, whatever else the selection
    // takes in; a field an edit moved since is no longer there to write.
    const InsertDlgBinding& b = InsertDlgBindingOf(pal);
    if (b.para >= 0) {
        VPara* vpara = InsertDlgBoundPara(view, b);
        if (!vpara) {
            xvt_scr_beep();
            return nullptr;
        }
        if (!InsertDlgSelIsBound(view, b)) InsertDlgSelectBinding(view, vpara, b);
    }
    return view;
}

int FormPalReplaceWithField(PageView* view, int code, const std::string& attributes, const std::string& content) {
    if (!view || !view->doc) return 0;
    // Checked before the edit buffer is touched; an oversized attribute text is told to the user
    // and the page stays as it was.
    if (attributes.size() > EDIT_RECORD_PAYLOAD_MAX) {
        MsgError(STR_RUN_TOO_BIG);
        return 0;
    }
    // Taken before the replace, so that the view can be looked up again from its window afterwards
    // rather than relying on the old pointer.
    WINDOW pageWin = view->window;
    EditBufReset();
    EditBufPutStart(code, attributes.c_str());
    EditBufPutn(content.data(), content.size());
    // A copy of the run, so the replace does not read from the shared edit buffer while it works.
    const std::string run = EditBufString();
    if (!EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0)) return 0;
    if (PageView* now = PageWinViewOf(pageWin)) EditNoteSelChange(now);
    return 1;
}

// After an answer of 1 the palette is destroyed, so the caller must not use its handle or controls
// again.
int FormPalWriteField(WINDOW pal, PageView* view, int code, const std::string& attributes,
                      const std::string& content) {
    if (!FormPalReplaceWithField(view, code, attributes, content)) return 0;
    xvt_vobj_destroy(pal);
    return 1;
}

void FormPalSelectOnly(WINDOW pal, long selectOnlyId) {
    PageView* view = FormPalView(pal);
    if (!view) {
        xvt_scr_beep();
        return;
    }
    InsertDlgSelectBound(pal, selectOnlyId, view);
}

WINDOW FormPalOpenImageField(WINDOW pageWin) { return InsertInputImageDlgOpen(pageWin); }
