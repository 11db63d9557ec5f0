// The tag of the page an element dialog is bound to.
#include "editor/tagbinding.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "editor/services.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "kit/dm.h"
#include "lib/lhtml/elemtext.h"
#include "lib/url.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// Keyed by the dialog's window. InsertDlgBindingOf makes an entry on first use and
// InsertDlgBindingForget drops it, after which a reference got earlier must not be used.
std::map<WINDOW, InsertDlgBinding> g_bindings;
// The dialogs carry the address of an entry as their application data. A std::map does not move
// its entries when others are added, and nothing here erases one, so the addresses hold.
std::map<WINDOW, InsertDlgOwner> g_owners;

// Past the markers that take no position, from p up to the limit.
const char* SkipSilent(const char* p, const char* limit) {
    // A span of 0 means the item cannot be measured; the walk then stops where it is instead of
    // looping for ever.
    while (p < limit && ElemIsMarker(p) && !ElemTakesPosition(p, size_t(limit - p))) {
        size_t n = ElemItemSpan(p, size_t(limit - p));
        if (!n) break;
        p += n;
    }
    return p;
}

// Back over the markers that take no position before p, down to the floor.
const char* SkipSilentBack(const char* floor, const char* p) {
    // Items can be measured from their first byte only, so each round walks from the floor to find
    // the last item before p. That item is passed over if it is a marker without a position, and
    // the next round walks again; the cost grows with the text before p times the markers passed.
    for (;;) {
        const char* q = floor;
        const char* before = nullptr;
        while (q < p) {
            size_t n = ElemItemSpan(q, size_t(p - q));
            if (!n) return p;
            before = q;
            q += n;
        }
        if (!before || !ElemIsMarker(before) || ElemTakesPosition(before, size_t(p - before))) return p;
        p = before;
    }
}

}  // namespace

long InsertDlgOwnerData(WINDOW pageWin) {
    InsertDlgOwner& owner = g_owners[pageWin];
    owner.pageWin = pageWin;
    return reinterpret_cast<long>(&owner);
}

WINDOW InsertDlgOpenInSlot(WINDOW pageWin, WINDOW PageWinTools::*slot, long resId, EVENT_HANDLER handler) {
    // The slot lives in the page window's tools, so a window without a view or tools gets no
    // dialog. A new dialog is stored before it is shown, and the next call finds it there and just
    // shows it again.
    PageView* view = PageWinViewOf(pageWin);
    if (!view || view->tag != PAGEVIEW_TAG || !view->tools) return NULL_WIN;
    PageWinTools* tools = view->tools;
    if (!(tools->*slot)) {
        WINDOW dlg = WinCreateDialog(WIN_MODELESS, resId, 0, handler, InsertDlgOwnerData(pageWin));
        if (!dlg) {
            xvt_dm_post_error("Can't open dialog");
            return NULL_WIN;
        }
        tools->*slot = dlg;
    }
    PlatShowWindow(tools->*slot);
    return tools->*slot;
}

WINDOW InsertDlgPageWin(WINDOW dlg) {
    const auto* owner = reinterpret_cast<const InsertDlgOwner*>(xvt_vobj_get_data(dlg));
    return owner ? owner->pageWin : NULL_WIN;
}

PageView* InsertDlgView(WINDOW dlg) {
    // The dialogs go with their page window's tools, so the window stands.
    WINDOW win = InsertDlgPageWin(dlg);
    PageView* view = win ? PageWinViewOf(win) : nullptr;
    return view && view->tag == PAGEVIEW_TAG && view->doc ? view : nullptr;
}

InsertDlgBinding& InsertDlgBindingOf(WINDOW dlg) { return g_bindings[dlg]; }

void InsertDlgBindingForget(WINDOW dlg) { g_bindings.erase(dlg); }

VPara* InsertDlgBoundPara(PageView* view, const InsertDlgBinding& b) {
    if (!view || !view->doc || b.para < 0) return nullptr;
    // The lookup's answer is compared with the index asked for, so a different element is not
    // taken for the bound paragraph.
    Elem* elem = ViewFindElem(view->doc, b.para);
    if (!elem || elem->index != b.para || !elem->text) return nullptr;
    if (b.start < 0 || b.end < b.start || b.end > elem->length) return nullptr;
    // The bounds were tested on the line before, so the subtraction cannot go below zero.
    // Comparing the marker's bytes finds a tag that moved within the paragraph or whose attributes
    // were changed, even when the offsets still fit the text.
    if (size_t(elem->length - b.start) < b.marker.size() ||
        std::memcmp(elem->text + b.start, b.marker.data(), b.marker.size()) != 0)
        return nullptr;
    return ViewFindVParaByElem(view, elem);
}

void InsertDlgBind(InsertDlgBinding& b, const VPara* vpara, const char* marker, const char* end) {
    if (!vpara || !vpara->elem || !marker || !end) {
        b = InsertDlgBinding{};
        return;
    }
    const Elem* elem = vpara->elem;
    b.para = elem->index;
    b.start = int32_t(marker - elem->text);
    b.end = int32_t(end - elem->text);
    // Copying the whole item, attributes included, makes the later check in InsertDlgBoundPara
    // strict: the same element with another attribute text no longer matches.
    b.marker.assign(marker, ElemItemSpan(marker, size_t(elem->length - b.start)));
}

void SelSnapToTag(PageView* view, VPara* vpara, const char* marker, const char* end) {
    if (!view || !vpara || !vpara->elem || !marker || !end) return;
    Selection& sel = view->selection;
    if (sel.start.flags & POS_COLLAPSED) return;
    const Elem* elem = vpara->elem;
    const char* text = elem->text;
    const char* limit = text + elem->length;
    if (sel.start.vpara != vpara) return;
    const char* selStart = text + sel.start.offset;
    const char* selEnd = sel.end.vpara == vpara ? text + sel.end.offset : limit;
    // An edge fits when both places come to the same spot after skipping silent markers either
    // forward or backward. A selection starting at the first letter of a link thus fits the link's
    // start marker, and so does one starting before another silent marker in front of it.
    bool startFits = SkipSilent(selStart, limit) == SkipSilent(marker, limit) ||
                     SkipSilentBack(text, selStart) == SkipSilentBack(text, marker);
    bool endFits = SkipSilent(selEnd, limit) == SkipSilent(end, limit) ||
                   SkipSilentBack(text, selEnd) == SkipSilentBack(text, end);
    // An end in another paragraph was measured as the end of this text just to have a value; such
    // a selection is left alone here.
    if (!startFits || !endFits || sel.end.vpara != vpara) return;
    Selection snapped = sel;
    snapped.start.offset = int32_t(marker - text);
    snapped.end.offset = int32_t(end - text);
    snapped.start.flags &= uint16_t(~POS_HIGHLIGHT_DRAWN);
    SelSet(view, &snapped);
    view->caret = view->selection.end;
}

bool InsertDlgSelIsBound(PageView* view, const InsertDlgBinding& b) {
    VPara* vpara = InsertDlgBoundPara(view, b);
    const Selection& sel = view->selection;
    return vpara && !(sel.start.flags & POS_COLLAPSED) && sel.start.vpara == vpara && sel.end.vpara == vpara &&
           sel.start.offset == b.start && sel.end.offset == b.end;
}

void InsertDlgSelectBinding(PageView* view, VPara* vpara, const InsertDlgBinding& b) {
    Selection sel{};
    sel.start.vpara = sel.end.vpara = vpara;
    sel.start.offset = b.start;
    sel.end.offset = b.end;
    // Only the paragraph and offset are filled in by hand, so the flags claim no more than that
    // until ViewPositionToGeometry has worked out the rest.
    sel.start.flags = sel.end.flags = POS_PARA_VALID;
    ViewPositionToGeometry(view, &sel.start);
    ViewPositionToGeometry(view, &sel.end);
    SelSet(view, &sel);
    view->caret = view->selection.end;
}

void InsertDlgSelectBound(WINDOW dlg, long buttonId, PageView* view) {
    InsertDlgBinding& b = InsertDlgBindingOf(dlg);
    VPara* vpara = InsertDlgBoundPara(view, b);
    if (!vpara) {
        xvt_scr_beep();
    } else {
        InsertDlgSelectBinding(view, vpara, b);
        EditNoteSelChange(view);
    }
    // The button goes grey after the beep as well, so a binding that no longer matches cannot be
    // tried again until something enables the button.
    if (WINDOW button = xvt_win_get_ctl(dlg, buttonId)) xvt_vobj_set_enabled(button, FALSE);
}

std::string InsertDlgShownName(const Doc* doc, const std::string& ref, std::string* fragment) {
    std::string resolved, frag;
    // A reference that cannot be resolved is shown as it was written, and its fragment is then
    // whatever the resolver left, at first empty.
    if (!UrlResolveString(ref.c_str(), doc->url, doc->baseHref, resolved, &frag) || resolved.empty()) resolved = ref;
    if (doc->url && NameSameDir(resolved.c_str(), doc->url)) {
        // With the page at a/b/page.htm, a/b/pic.gif is shown as pic.gif. A name ending in '/' has
        // nothing after the slash and stays whole.
        size_t slash = resolved.rfind('/');
        std::string last = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
        if (!last.empty()) resolved = last;
    }
    if (fragment) *fragment = frag;
    return resolved;
}

void InsertDlgBrowse(WINDOW dlg, PageView* view, const std::string& shown, int titleId, int mode,
                     ChooserDoneFn done) {
    if (!view || !view->doc) return;
    std::string start = shown;
    if (!start.empty()) {
        std::string resolved;
        if (UrlResolveString(start.c_str(), view->doc->url, view->doc->baseHref, resolved) && !resolved.empty())
            start = resolved;
    }
    // Room for 500 characters and the closing zero; a longer start name is cut by snprintf. The
    // chooser gets the buffer's size with it, and the buffer lasts just for this call.
    std::string buffer(501, '\0');
    std::snprintf(buffer.data(), buffer.size(), "%s", start.c_str());
    ChooserRun(dlg, titleId, buffer.data(), int32_t(buffer.size()), mode, done, view->doc->url);
}
