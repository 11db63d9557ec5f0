#include "editor/styledialogs.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/controltext.h"
#include "editor/editstyle.h"
#include "kit/ctl.h"
#include "kit/dm.h"
#include "kit/list.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

constexpr long STRING_ALREADY_LOADED = 289;
constexpr long STRING_BROWSE_TITLE = 295;
constexpr long STRING_DUPLICATE = 297;
// The chooser's buffer for a style file's location.
constexpr int32_t BROWSE_BUFFER = 400;
// Proposed names keep their stem and counter within eight characters.
constexpr size_t PROPOSAL_STEM_MAX = 8;
constexpr int PROPOSAL_TRIES = 100000000;
constexpr const char* STYLE_EXTENSION = ".stl";

const char DISPLAY_ONLY_TEXT[] =
    "This style may not be applied permanently to this page (the style is local, the page is remote), you may "
    "attach it for display purposes or you may cancel and make a remote copy of it";

// The page view of the Styles Sheet dialog, when its window still shows it.
PageView* DialogView(WINDOW dlg) {
    auto* view = reinterpret_cast<PageView*>(dlg ? xvt_vobj_get_data(dlg) : 0);
    if (!view) return nullptr;
    // The dialog is modal, but timers run: the view is trusted only while
    // its window is registered and shows it.
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    for (int i = 0; i < count; ++i)
        if (PageWinViewOf(wins[i]) == view && view->tag == PAGEVIEW_TAG) return view;
    return nullptr;
}

// The sheet at a position of the loaded list, or null.
StyleSheet* SheetAt(int position) {
    StyleSheet* sheet = StyleBuiltIn();
    for (int i = 0; sheet && i < position; ++i) sheet = sheet->next;
    return position >= 0 ? sheet : nullptr;
}

int PositionOf(const StyleSheet* sheet) {
    int position = 0;
    for (const StyleSheet* s = StyleBuiltIn(); s; s = s->next, ++position)
        if (s == sheet) return position;
    return -1;
}

bool IsLoaded(const StyleSheet* sheet) { return sheet && PositionOf(sheet) >= 0; }

// A loaded sheet of exactly that name (NameCompare), or null.
StyleSheet* LoadedNamed(const char* name) {
    for (StyleSheet* s = StyleBuiltIn(); s; s = s->next)
        if (s->name && NameCompare(s->name, name) == 0) return s;
    return nullptr;
}

// Box 8 and Edit... follow the current sheet.
void FollowCurrent(WINDOW dlg) {
    if (WINDOW box = xvt_win_get_ctl(dlg, STYLE_DLG_DEFAULT)) xvt_ctl_set_checked(box, StyleCurrent == StyleDefault);
    if (WINDOW edit = xvt_win_get_ctl(dlg, STYLE_DLG_EDIT)) xvt_vobj_set_enabled(edit, StyleCurrent != StyleBuiltIn());
}

// Runs the Edit Style dialog on the copy, which is current; a dialog that
// cannot be made marks the copy cancelled.
void RunEditStyle(WINDOW owner, StyleSheet* copy) {
    if (!WinCreateDialog(WIN_MODAL, EDIT_STYLE_DIALOG, 0, EditStyleDlgEventHandler, reinterpret_cast<long>(owner))) {
        xvt_dm_post_error("Can't open dialog");
        copy->flags |= STYLE_CANCELLED;
    }
}

// The sheet's file as a page of the Sitebox of its folder, placed in its graph.
void AddToSitebox(Sitebox* box, const char* name, bool external) {
    if (!box) return;
    if (SiteboxPage* page = SiteboxAddDoc(box, name, nullptr); page && external)
        page->flags = uint16_t((page->flags & ~SITEBOX_PAGE_MEMBER) | SITEBOX_PAGE_EXTERNAL);
    GraphPlaceNewPages(box);
    GraphRedrawDirty(box);
    SiteboxMarkDirty(box);
}

// The page's style link names the sheet: nothing for the built-in sheet, its
// last component beside the page, else its whole name (which a Sitebox of
// the page takes as an outside page).
void AttachLink(Doc* doc, StyleSheet* sheet) {
    MemFree(doc->styleHref);
    doc->styleHref = nullptr;
    if (sheet != StyleBuiltIn() && sheet->name) {
        if (doc->url && NameSameDirLoose(sheet->name, doc->url)) {
            doc->styleHref = StrDup(NameLast(sheet->name));
        } else {
            doc->styleHref = StrDup(sheet->name);
            if (doc->sitebox && !SiteboxFindPage(doc->sitebox, sheet->name))
                AddToSitebox(doc->sitebox, sheet->name, true);
        }
    }
    DocSetModified(doc, true);
    if (doc->sitebox) {
        SiteboxSyncDocInfo(doc->sitebox, doc, SITEBOX_INFO_STYLE);
        GraphRedrawDirty(doc->sitebox);
    }
}

// The view laid out again in its sheet and painted, its caret or selection
// found again by offset (a new style moves every point) and shown.
void RestyleView(PageView* view) {
    bool caret = view->selection.start.flags & POS_COLLAPSED;
    if (!caret) SelHide(view, &view->selection);
    ViewLayout(view);
    ViewRepaint(view);
    if (caret) {
        view->caret.flags = uint16_t((view->caret.flags | POS_PARA_VALID) & ~POS_GEOMETRY_VALID);
        SelScrollToCaret(view);
    } else {
        for (TextPos* pos : {&view->selection.start, &view->selection.end}) {
            pos->flags = uint16_t((pos->flags | POS_PARA_VALID) & ~POS_GEOMETRY_VALID);
            ViewPositionToGeometry(view, pos);
        }
        SelShow(view, &view->selection);
    }
}

std::string Extension(const std::string& name) {
    size_t last = name.size() - std::strlen(NameLast(name.c_str()));
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot < last ? std::string() : name.substr(dot);
}

// Whether a proposed name is taken: a loaded sheet's, or an existing file's
// for a local name (a remote one is only looked for among the sheets).
bool Taken(const std::string& candidate) {
    if (StyleFind(candidate.c_str(), "", nullptr)) return true;
    return !NameIsUrl(candidate.c_str()) && NameExists(candidate.c_str());
}

}  // namespace

std::string StyleDlgForceExtension(const std::string& name) {
    std::string ext = Extension(name);
    return name.substr(0, name.size() - ext.size()) + STYLE_EXTENSION;
}

std::string StyleDlgProposeName(const char* pageUrl) {
    if (!pageUrl || !*pageUrl) return std::string();
    std::string candidate = StyleDlgForceExtension(pageUrl);
    size_t last = candidate.size() - std::strlen(NameLast(candidate.c_str()));
    std::string component = candidate.substr(last);
    size_t dot = component.find('.');
    size_t stemEnd = dot == std::string::npos ? PROPOSAL_STEM_MAX : dot;
    for (int counter = 0; Taken(candidate) && counter < PROPOSAL_TRIES; ++counter) {
        std::string digits = std::to_string(counter);
        size_t at = stemEnd;
        if (at + digits.size() > PROPOSAL_STEM_MAX)
            at = digits.size() < PROPOSAL_STEM_MAX ? PROPOSAL_STEM_MAX - digits.size() : 0;
        candidate = candidate.substr(0, last) + component.substr(0, at) + digits + STYLE_EXTENSION;
    }
    return candidate;
}

void StyleDlgInit(WINDOW dlg) {
    for (StyleSheet* s = StyleBuiltIn(); s; s = s->next) s->flags &= ~STYLE_DIALOG_CHANGED;
    StyleDlgFillList(dlg);
    FollowCurrent(dlg);
}

void StyleDlgFillList(WINDOW dlg) {
    WINDOW list = xvt_win_get_ctl(dlg, STYLE_DLG_LIST);
    if (!list) return;
    xvt_list_suspend(list);
    xvt_list_clear(list);
    for (StyleSheet* s = StyleBuiltIn(); s; s = s->next) xvt_list_add(list, -1, s->name ? s->name : "");
    xvt_list_resume(list);
    PageView* view = DialogView(dlg);
    int line = PositionOf(view ? view->styleSheet : StyleCurrent);
    xvt_list_set_sel(list, line >= 0 ? line : 0, TRUE);
}

void StyleDlgSelectSheet(WINDOW dlg) {
    if (StyleSheet* sheet = SheetAt(xvt_list_get_sel_index(xvt_win_get_ctl(dlg, STYLE_DLG_LIST))))
        StyleCurrent = sheet;
    FollowCurrent(dlg);
}

void StyleDlgSetDefault(WINDOW dlg) {
    WINDOW box = xvt_win_get_ctl(dlg, STYLE_DLG_DEFAULT);
    if (box && xvt_ctl_is_checked(box)) {
        StyleDefault = StyleCurrent;
    } else if (StyleDefault == StyleBuiltIn()) {
        if (box) xvt_ctl_set_checked(box, TRUE);
        return;
    } else {
        StyleDefault = StyleBuiltIn();
    }
    PrefSetDirty();
}

void StyleDlgEditSheet(WINDOW dlg) {
    StyleSheet* sheet = StyleCurrent;
    StyleSheet* copy = StyleCopy(sheet->name, sheet);
    StyleCurrent = copy;
    RunEditStyle(dlg, copy);
    if (copy->flags & STYLE_CANCELLED) {
        StyleFree(copy);
        StyleCurrent = sheet;
        return;
    }
    // The copy's contents take the sheet's place, in the list and in every
    // view and page that uses it.
    StyleSheet* next = sheet->next;
    StyleFreeContents(sheet);
    MemFree(sheet->name);
    *sheet = *copy;
    sheet->next = next;
    MemFree(copy);
    StyleCurrent = sheet;
    if (sheet->flags & STYLE_DIALOG_CHANGED) StyleSaveCurrent();
}

void StyleDlgNew(WINDOW dlg) {
    if (!WinCreateDialog(WIN_MODAL, NEW_STYLE_DIALOG, 0, NewStyleDlgEventHandler, reinterpret_cast<long>(dlg)))
        xvt_dm_post_error("Can't open dialog");
}

void StyleDlgBrowse(WINDOW dlg) {
    PageView* view = DialogView(dlg);
    const char* start = view && view->doc && view->doc->url ? view->doc->url : "";
    std::vector<char> buffer(BROWSE_BUFFER, '\0');
    ChooserRun(reinterpret_cast<void*>(dlg), STRING_BROWSE_TITLE, buffer.data(), BROWSE_BUFFER, CHOOSER_STYLE,
               StyleDlgBrowseLoaded, start);
}

int StyleDlgBrowseLoaded(void* owner, const char* name, ChooserState*) {
    if (!name || !*name) return 0;
    if (LoadedNamed(name)) {
        MsgError(STRING_ALREADY_LOADED, name);
        return 0;
    }
    StyleLoad(name, reinterpret_cast<WINDOW>(owner), nullptr, nullptr);
    return 1;
}

void StyleDlgApply(WINDOW dlg, int attach) {
    PageView* owner = attach ? DialogView(dlg) : nullptr;
    Doc* doc = owner ? owner->doc : nullptr;
    StyleSheet* before = owner ? owner->styleSheet : nullptr;
    if (doc && doc->styleSheet != StyleCurrent) {
        bool remotePage = doc->url && NameIsUrl(doc->url);
        bool localSheet = StyleCurrent->name && !NameIsUrl(StyleCurrent->name) && StyleCurrent != StyleBuiltIn();
        if (remotePage && localSheet) {
            if (MsgAsk("Display Only", "Display Only", "Cancel", nullptr, nullptr, nullptr, "%s", DISPLAY_ONLY_TEXT) !=
                1)
                return;
        } else {
            AttachLink(doc, StyleCurrent);
        }
        doc->styleSheet = StyleCurrent;
        owner->styleSheet = StyleCurrent;
    }
    int count = 0;
    WINDOW* registered = WinGetPageWins(&count);
    // Laying out paints and may run what the kit has pending: the windows
    // are taken first.
    std::vector<WINDOW> wins(registered, registered + (count > 0 ? count : 0));
    for (WINDOW win : wins) {
        PageView* view = PageWinViewOf(win);
        if (!view || view->tag != PAGEVIEW_TAG || !view->styleSheet) continue;
        bool restyled = doc && view->doc == doc && before != StyleCurrent;
        if (!(view->styleSheet->flags & STYLE_DIALOG_CHANGED) && !restyled) continue;
        if (doc && view->doc == doc) view->styleSheet = owner->styleSheet;
        RestyleView(view);
    }
    StyleCurrent->flags &= ~STYLE_DIALOG_CHANGED;
    xvt_vobj_destroy(dlg);
}

void StyleDlgNewInit(WINDOW dlg) {
    auto owner = reinterpret_cast<WINDOW>(xvt_vobj_get_data(dlg));
    PageView* view = DialogView(owner);
    WINDOW field = xvt_win_get_ctl(dlg, STYLE_NEW_NAME);
    if (view && view->doc) xvt_vobj_set_title(field, StyleDlgProposeName(view->doc->url).c_str());
    StyleDlgNewEnableOk(dlg);
    if (field) xvt_scr_set_focus_vobj(field);
}

void StyleDlgNewEnableOk(WINDOW dlg) {
    if (WINDOW ok = xvt_win_get_ctl(dlg, STYLE_NEW_OK))
        xvt_vobj_set_enabled(ok, !ControlTextGet(xvt_win_get_ctl(dlg, STYLE_NEW_NAME)).empty());
}

void StyleDlgNewOk(WINDOW dlg) {
    WINDOW field = xvt_win_get_ctl(dlg, STYLE_NEW_NAME);
    std::string typed = ControlTextGet(field);
    if (typed.empty()) return;
    std::string name = StyleDlgForceExtension(typed);
    if (LoadedNamed(name.c_str())) {
        MsgError(STRING_DUPLICATE, name.c_str());
        xvt_vobj_set_title(field, name.c_str());
        return;
    }
    // A sheet saved under the name would replace the file without a word.
    if (!NameIsUrl(name.c_str()) && NameExists(name.c_str()) &&
        MsgAsk("Replace", "Replace", "Cancel", nullptr, nullptr, nullptr, "%.100s already exists.  Replace it?",
               name.c_str()) != 1) {
        xvt_vobj_set_title(field, name.c_str());
        return;
    }
    auto owner = reinterpret_cast<WINDOW>(xvt_vobj_get_data(dlg));
    PageView* view = DialogView(owner);
    StyleSheet* former = StyleCurrent;
    StyleSheet* copy = StyleCopy(name.c_str(), former);
    xvt_vobj_destroy(dlg);
    copy->flags |= STYLE_DIALOG_CHANGED;
    StyleCurrent = copy;
    RunEditStyle(owner, copy);
    if (copy->flags & STYLE_CANCELLED) {
        StyleFree(copy);
        StyleCurrent = IsLoaded(former) ? former : StyleBuiltIn();
        return;
    }
    StyleSaveCurrent();
    StyleAppend(copy, owner);
    AddToSitebox(SiteboxLoadForURL(copy->name, view), NameLast(copy->name), false);
}
