// The Link dialog (208).
#include "editor/linkdialog.h"

#include <cstdio>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "editor/tagbinding.h"
#include "kit/list.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/url.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// The dialog edits one link at a time through a binding kept for its window, which records the
// paragraph and the tag it currently shows. InsertLinkDlgInit clears that binding and loads the
// link at the selection; afterwards InsertDlgsFollowSel passes selection changes to
// InsertLinkDlgLoad, which refills the fields only when the binding differs. Picking a recent link
// or browsing merely fills the fields, and InsertLinkDlgOk turns them into a URL and writes the
// link into the page.
constexpr long LINK_DIALOG = 208;

WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }
std::string Text(WINDOW dlg, long id) { return ControlTextGet(Ctl(dlg, id)); }
void SetText(WINDOW dlg, long id, const std::string& text) {
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_set_title(c, text.c_str());
}
void Enable(WINDOW dlg, long id, bool on) {
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_set_enabled(c, on ? TRUE : FALSE);
}

WINDOW PageWinOf(WINDOW dlg) { return InsertDlgPageWin(dlg); }
PageView* ViewOfDlg(WINDOW dlg) { return InsertDlgView(dlg); }

void RefreshSelectOnly(WINDOW dlg, PageView* view) {
    const InsertDlgBinding& b = InsertDlgBindingOf(dlg);
    // There must be a bound paragraph and a selection that is not collapsed, and the button stays
    // off once the selection already covers the bound tag.
    bool on = view && b.para >= 0 && !(view->selection.start.flags & POS_COLLAPSED) &&
              !InsertDlgSelIsBound(view, b);
    Enable(dlg, LINK_DLG_SELECT_ONLY, on);
}

}  // namespace

WINDOW InsertLinkDlgOpen(WINDOW pageWin) {
    return InsertDlgOpenInSlot(pageWin, &PageWinTools::linkDialog, LINK_DIALOG, LinkDlgEventHandler);
}

void InsertLinkDlgInit(WINDOW dlg) {
    // A binding left over here could match the new link, and the load below would then return
    // early with the fields still blank.
    InsertDlgBindingOf(dlg) = InsertDlgBinding{};
    SetText(dlg, LINK_DLG_PAGE, "");
    SetText(dlg, LINK_DLG_ANCHOR, "");
    Enable(dlg, LINK_DLG_OK, false);
    PageView* view = ViewOfDlg(dlg);
    if (view) {
        char* marker = nullptr;
        char* end = nullptr;
        if (EditFindSelElem(view, TAG_A, nullptr, &marker, &end)) InsertLinkDlgLoad(view, dlg, marker, end);
    }
    if (WINDOW list = Ctl(dlg, LINK_DLG_RECENT)) ClipFillLinkList(list);
    if (WINDOW page = Ctl(dlg, LINK_DLG_PAGE)) xvt_scr_set_focus_vobj(page);
}

void InsertLinkDlgLoad(PageView* view, WINDOW dlg, char* marker, char* end) {
    if (!view || !dlg) return;
    InsertDlgBinding& b = InsertDlgBindingOf(dlg);
    VPara* vpara = view->selection.start.vpara;
    // With a collapsed selection the caret's paragraph is the one that counts, if the caret has
    // one.
    if ((view->selection.start.flags & POS_COLLAPSED) && view->caret.vpara) vpara = view->caret.vpara;
    bool href = false;
    std::string value;
    if (marker && vpara && vpara->elem)
        value = EditMarkerAttr(marker, "HREF", size_t(vpara->elem->text + vpara->elem->length - marker), &href);
    // Only a link binds: an anchor counts as no tag.
    if (!href) marker = end = nullptr;
    InsertDlgBinding fresh{};
    InsertDlgBind(fresh, vpara, marker, end);
    // The same tag is still bound, so the fields are left alone: refilling them would overwrite
    // what the user is typing.
    if (fresh.para == b.para && fresh.start == b.start && fresh.marker == b.marker && b.para >= 0) {
        RefreshSelectOnly(dlg, view);
        return;
    }
    // Without a link the fields keep their text, so a page typed beforehand survives a click
    // elsewhere in the document.
    if (marker) {
        SelSnapToTag(view, vpara, marker, end);
        std::string anchor;
        std::string page = InsertDlgShownName(view->doc, value, &anchor);
        SetText(dlg, LINK_DLG_PAGE, page);
        SetText(dlg, LINK_DLG_ANCHOR, anchor);
    }
    b = fresh;
    InsertLinkDlgEnableOk(dlg);
    RefreshSelectOnly(dlg, view);
}

void InsertLinkDlgEnableOk(WINDOW dlg) {
    // An anchor name alone is enough, which allows a link without a page name.
    Enable(dlg, LINK_DLG_OK, !Text(dlg, LINK_DLG_PAGE).empty() || !Text(dlg, LINK_DLG_ANCHOR).empty());
}

void InsertLinkDlgPickRecent(WINDOW dlg, bool doubleClick) {
    WINDOW list = Ctl(dlg, LINK_DLG_RECENT);
    int index = list ? xvt_list_get_sel_index(list) : -1;
    if (index < 0) return;
    char title[1024] = "";
    if (!xvt_list_get_elt(list, index, title, sizeof title)) return;
    std::string url = ClipLinkURLByTitle(title);
    // For "a.html#top" the hash is at 6, giving page "a.html" and anchor "top"; without a hash the
    // whole URL goes to the page field.
    size_t hash = url.find('#');
    SetText(dlg, LINK_DLG_PAGE, url.substr(0, hash));
    SetText(dlg, LINK_DLG_ANCHOR, hash == std::string::npos ? "" : url.substr(hash + 1));
    InsertLinkDlgEnableOk(dlg);
    if (doubleClick) InsertLinkDlgOk(dlg);
}

void InsertLinkDlgOk(WINDOW dlg) {
    PageView* view = ViewOfDlg(dlg);
    if (!view || PageWinEditRefused(view)) return;
    // The view is looked up again because the edit guard may have let the page go.
    view = ViewOfDlg(dlg);
    if (!view) return;
    std::string page = Text(dlg, LINK_DLG_PAGE);
    std::string anchor = Text(dlg, LINK_DLG_ANCHOR);
    std::string url = ClipLinkURLByTitle(page.c_str());
    // The target is looked up before the anchor is appended, and serves only to supply a title for
    // the link text.
    const Doc* target = page.empty() ? nullptr : DocFindURL(url.c_str(), view->doc->url, view->doc->baseHref);
    // Typing "top" or "#top" gives the same ending, "#top".
    if (!anchor.empty()) url += (anchor[0] == '#' ? "" : "#") + anchor;
    // A target without a title falls back to the page as typed; with only an anchor the text is
    // empty.
    std::string text = target && target->title && *target->title ? target->title : page;
    // Kept so that the view can be found afresh from its window after the insertion.
    WINDOW pageWin = PageWinOf(dlg);
    if (InsertLink(view, url.c_str(), text.c_str(), nullptr)) {
        if (PageView* now = PageWinViewOf(pageWin)) EditNoteSelChange(now);
        // The dialog is gone after this, so nothing below may use dlg; when the insertion fails it
        // stays open with its fields intact.
        xvt_vobj_destroy(dlg);
        return;
    }
    if (WINDOW field = Ctl(dlg, LINK_DLG_PAGE)) xvt_scr_set_focus_vobj(field);
}

void InsertLinkDlgSelectTag(WINDOW dlg) {
    if (PageView* view = ViewOfDlg(dlg)) InsertDlgSelectBound(dlg, LINK_DLG_SELECT_ONLY, view);
}

namespace {
// The chooser hands back the dialog as the owner; a null location empties the page field.
int LinkBrowseDone(void* owner, const char* location, ChooserState*) {
    WINDOW dlg = static_cast<WINDOW>(owner);
    SetText(dlg, LINK_DLG_PAGE, location ? location : "");
    InsertLinkDlgEnableOk(dlg);
    return 1;
}
}  // namespace

void InsertLinkDlgBrowse(WINDOW dlg) {
    InsertDlgBrowse(dlg, ViewOfDlg(dlg), Text(dlg, LINK_DLG_PAGE), STR_LOCAL_FILE_TO_LINK, CHOOSER_LINK,
                    LinkBrowseDone);
}

void InsertLinkDlgDestroy(WINDOW dlg) { InsertDlgBindingForget(dlg); }

void InsertDlgsFollowSel(PageView* view) {
    if (!view || !view->tools || !view->tools->linkDialog) return;
    char* marker = nullptr;
    char* end = nullptr;
    // Both pointers are cleared together, so the load sees either a whole tag or none.
    if (!EditFindSelElem(view, TAG_A, nullptr, &marker, &end)) marker = end = nullptr;
    InsertLinkDlgLoad(view, view->tools->linkDialog, marker, end);
}
