// The Image (124) and Image Field (122) dialogs.  The two differ in their
// control ids, the field's NAME and Image Map; one set of steps serves both.
#include "editor/imagedialog.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <string>

#include "document/services.h"
#include "editor/insertimage.h"
#include "editor/services.h"
#include "editor/tagbinding.h"
#include "kit/ctl.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/tags.h"
#include "lib/url.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// What sets the two dialogs apart. The exported functions pick one of the two constants and hand
// it to the shared steps, which reach the controls through these ids. A zero id means the dialog
// lacks that control: Ctl then gives NULL_WIN and the setters do nothing.
struct ImageDlgKind {
    bool field;        // the Image Field dialog
    long resId;
    // The member of the page window's tools that holds the open dialog; FollowSel reads it to find
    // the dialog.
    WINDOW PageWinTools::*slot;
    long location, name, top, middle, bottom, selectOnly, imageMap, importBox, ok;
};

// The values are matched to the members by position, so a member added or moved in the struct must
// be changed in both constants. The zero is the missing NAME field.
const ImageDlgKind IMAGE_KIND = {false, 124, &PageWinTools::imageDialog, IMAGE_DLG_LOCATION, 0,
                                 IMAGE_DLG_TOP, IMAGE_DLG_MIDDLE, IMAGE_DLG_BOTTOM, IMAGE_DLG_SELECT_ONLY,
                                 IMAGE_DLG_IMAGE_MAP, IMAGE_DLG_IMPORT, IMAGE_DLG_OK};
// The zero after Select Only is the missing Image Map box.
const ImageDlgKind FIELD_KIND = {true, 122, &PageWinTools::imageFieldDialog, IMAGE_FIELD_DLG_LOCATION,
                                 IMAGE_FIELD_DLG_NAME, IMAGE_FIELD_DLG_TOP, IMAGE_FIELD_DLG_MIDDLE,
                                 IMAGE_FIELD_DLG_BOTTOM, IMAGE_FIELD_DLG_SELECT_ONLY, 0, IMAGE_FIELD_DLG_IMPORT,
                                 IMAGE_FIELD_DLG_OK};

// The import boxes the user clicked since the last load.
std::map<WINDOW, bool> g_touched;
// Which of the two each open dialog is; a chooser's done routine finds its
// dialog here, or nothing once it is gone.
std::map<WINDOW, const ImageDlgKind*> g_kinds;

WINDOW Ctl(WINDOW dlg, long id) { return id ? xvt_win_get_ctl(dlg, id) : NULL_WIN; }
std::string Text(WINDOW dlg, long id) { return ControlTextGet(Ctl(dlg, id)); }
void SetText(WINDOW dlg, long id, const std::string& text) {
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_set_title(c, text.c_str());
}
void Enable(WINDOW dlg, long id, bool on) {
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_set_enabled(c, on ? TRUE : FALSE);
}
bool Checked(WINDOW dlg, long id) {
    WINDOW c = Ctl(dlg, id);
    return c && xvt_ctl_is_checked(c);
}
void SetChecked(WINDOW dlg, long id, bool on) {
    if (WINDOW c = Ctl(dlg, id)) xvt_ctl_set_checked(c, on ? TRUE : FALSE);
}
// The toolkit is given the whole group so that it can clear the other two buttons; if one of the
// three is missing, nothing is changed.
void CheckRadio(WINDOW dlg, const ImageDlgKind& k, long id) {
    WINDOW run[3] = {Ctl(dlg, k.top), Ctl(dlg, k.middle), Ctl(dlg, k.bottom)};
    if (WINDOW c = Ctl(dlg, id); c && run[0] && run[1] && run[2]) xvt_ctl_check_radio_button(c, run, 3);
}

// Compares without regard to case, so "texttop" matches "TEXTTOP". The casts matter because
// tolower is undefined for negative char values.
bool SameText(const std::string& a, const char* b) {
    if (a.size() != std::char_traits<char>::length(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Run whenever the location may have changed: it sets OK and then the import box. The Image dialog
// needs a location for OK; Image Field needs a NAME too.
void CheckImport(WINDOW dlg, const ImageDlgKind& k) {
    std::string location = Text(dlg, k.location);
    if (k.field)
        Enable(dlg, k.ok, !location.empty() && !Text(dlg, k.name).empty());
    else
        Enable(dlg, k.ok, !location.empty());
    PageView* view = InsertDlgView(dlg);
    // The call gives two answers: the returned advice says whether the box should be ticked, and
    // choose says whether the user may alter it.
    int choose = 0;
    int advice = ImageImportAdvice(view, location.c_str(), &choose);
    Enable(dlg, k.importBox, choose != 0);
    // A tick the user set stays as long as there is a choice. With choose at 0 the box is
    // disabled, follows the advice, and the user's click is forgotten, so a later location starts
    // from the advice again.
    if (choose && g_touched[dlg]) return;
    SetChecked(dlg, k.importBox, advice != 0);
    g_touched[dlg] = false;
}

void RefreshSelectOnly(WINDOW dlg, const ImageDlgKind& k, PageView* view) {
    const InsertDlgBinding& b = InsertDlgBindingOf(dlg);
    Enable(dlg, k.selectOnly, view && b.para >= 0 && !InsertDlgSelIsBound(view, b));
}

// Binds the dialog to the field or image at the marker and shows its attributes; a null marker
// unbinds it. Init calls this at opening and FollowSel as the selection moves.
void Load(const ImageDlgKind& k, PageView* view, WINDOW dlg, char* marker, char* end) {
    if (!view || !dlg || !view->doc) return;
    InsertDlgBinding& b = InsertDlgBindingOf(dlg);
    VPara* vpara = view->selection.start.vpara;
    // The marker must lie in this paragraph's text, since the binding and the limit are both
    // worked out against it.
    if ((view->selection.start.flags & POS_COLLAPSED) && view->caret.vpara) vpara = view->caret.vpara;
    if (!vpara || !vpara->elem) marker = end = nullptr;
    InsertDlgBinding fresh{};
    InsertDlgBind(fresh, vpara, marker, end);
    // Still bound to the same tag: the controls are left alone, so what the user has typed but not
    // yet confirmed survives a selection change. An unbound dialog does not leave here, even when
    // it stays unbound.
    if (fresh.para == b.para && fresh.start == b.start && fresh.marker == b.marker && b.para >= 0) {
        RefreshSelectOnly(dlg, k, view);
        return;
    }
    // Without a marker the location, name and alignment keep what they show; only the binding, the
    // import box and the buttons are brought up to date below.
    if (marker) {
        SelSnapToTag(view, vpara, marker, end);
        const size_t limit = size_t(vpara->elem->text + vpara->elem->length - marker);
        std::string align = EditMarkerAttr(marker, "ALIGN", limit);
        // Bottom stands for a missing ALIGN and for values not tested below: "LEFT" shows as
        // bottom, "AbsMiddle" as middle.
        long radio = k.bottom;
        if (SameText(align, "TOP") || SameText(align, "TEXTTOP")) radio = k.top;
        if (SameText(align, "MIDDLE") || SameText(align, "ABSMIDDLE")) radio = k.middle;
        CheckRadio(dlg, k, radio);
        bool hasSrc = false;
        std::string src = EditMarkerAttr(marker, "SRC", limit, &hasSrc);
        SetText(dlg, k.location, hasSrc ? InsertDlgShownName(view->doc, src) : "");
        if (k.field) {
            SetText(dlg, k.name, EditMarkerAttr(marker, "NAME", limit));
        } else {
            // ISMAP counts by being present, so its value is ignored and just the found flag is
            // used. The box is ticked when the selection's link also fits, asked after the
            // selection was snapped to the image.
            bool isMap = false;
            EditMarkerAttr(marker, "ISMAP", limit, &isMap);
            SetChecked(dlg, k.imageMap, isMap && EditSelLinkFit(view) != 0);
        }
    }
    // The binding is stored before RefreshSelectOnly reads it, and the touched flag is cleared
    // before CheckImport, which would otherwise keep a tick meant for the previous image.
    b = fresh;
    g_touched[dlg] = false;
    CheckImport(dlg, k);
    RefreshSelectOnly(dlg, k, view);
}

// Sets the empty state first, because Load leaves most controls alone when there is no tag. OK
// starts disabled and is enabled by CheckImport once the fields allow it.
void Init(WINDOW dlg, const ImageDlgKind& k) {
    g_kinds[dlg] = &k;
    InsertDlgBindingOf(dlg) = InsertDlgBinding{};
    g_touched[dlg] = false;
    SetText(dlg, k.location, "");
    if (k.field) SetText(dlg, k.name, "");
    CheckRadio(dlg, k, k.bottom);
    Enable(dlg, k.ok, false);
    if (PageView* view = InsertDlgView(dlg)) {
        char* marker = nullptr;
        char* end = nullptr;
        // An image field is an INPUT tag, so the search is narrowed by the filter "Image"; a plain
        // image needs no filter.
        if (EditFindSelElem(view, k.field ? TAG_INPUT : TAG_IMG, k.field ? "Image" : nullptr, &marker, &end))
            Load(k, view, dlg, marker, end);
        else
            CheckImport(dlg, k);
    }
    if (WINDOW field = Ctl(dlg, k.location)) xvt_scr_set_focus_vobj(field);
}

void Ok(WINDOW dlg, const ImageDlgKind& k) {
    PageView* view = InsertDlgView(dlg);
    if (!view || PageWinEditRefused(view)) return;
    // The edit guard may have asked the user something, and the window may show another view
    // since.
    view = InsertDlgView(dlg);
    if (!view) return;
    // The controls are read before the insert, and the page window is noted too, because the
    // dialog is destroyed once the tag is written.
    std::string location = Text(dlg, k.location);
    // Bottom is written as an empty alignment, which Load shows as bottom again.
    const char* align = Checked(dlg, k.top) ? "Top" : Checked(dlg, k.middle) ? "Middle" : "";
    const bool isMap = !k.field && Checked(dlg, k.imageMap);
    const bool doImport = Checked(dlg, k.importBox);
    std::string source = ClipLinkURLByTitle(location.c_str());
    std::string name = k.field ? Text(dlg, k.name) : "";
    WINDOW pageWin = InsertDlgPageWin(dlg);
    if (InsertImageTag(view, k.field ? 0 : 1, source.c_str(), k.field ? name.c_str() : nullptr, isMap ? 1 : 0, align,
                       doImport ? 1 : 0, nullptr)) {
        // The view is looked up anew from the page window, as the insert may have changed what it
        // shows.
        if (PageView* now = PageWinViewOf(pageWin)) EditNoteSelChange(now);
        xvt_vobj_destroy(dlg);
        return;
    }
    // The insert failed or was refused: the dialog stays open with its entries and the user is put
    // back in the location field.
    if (WINDOW field = Ctl(dlg, k.location)) xvt_scr_set_focus_vobj(field);
}

// The owner is the dialog's handle, passed through the chooser as a pointer. It is looked up in
// g_kinds before any use, and an answer for a closed dialog is dropped. The new location goes
// through CheckImport so that OK and the import box follow it.
int BrowseDone(void* owner, const char* location, ChooserState*) {
    WINDOW dlg = static_cast<WINDOW>(owner);
    auto found = g_kinds.find(dlg);
    if (found == g_kinds.end()) return 1;
    SetText(dlg, found->second->location, location ? location : "");
    CheckImport(dlg, *found->second);
    return 1;
}

void Browse(WINDOW dlg, const ImageDlgKind& k) {
    InsertDlgBrowse(dlg, InsertDlgView(dlg), Text(dlg, k.location), STR_INSERT_IMAGE, CHOOSER_IMAGE, BrowseDone);
}

// Erasing the g_kinds entry is what makes a chooser's late answer harmless to a closed dialog.
void Destroy(WINDOW dlg) {
    InsertDlgBindingForget(dlg);
    g_touched.erase(dlg);
    g_kinds.erase(dlg);
}

// Expects a view with tools, which InsertImageDlgsFollowSel checks. When the selection holds no
// matching tag, Load is still called with nulls, so that the dialog lets go of its old one.
void FollowSel(PageView* view, const ImageDlgKind& k) {
    WINDOW dlg = view->tools->*k.slot;
    if (!dlg) return;
    char* marker = nullptr;
    char* end = nullptr;
    if (!EditFindSelElem(view, k.field ? TAG_INPUT : TAG_IMG, k.field ? "Image" : nullptr, &marker, &end))
        marker = end = nullptr;
    Load(k, view, dlg, marker, end);
}

}  // namespace

WINDOW InsertImageDlgOpen(WINDOW pageWin) {
    return InsertDlgOpenInSlot(pageWin, IMAGE_KIND.slot, IMAGE_KIND.resId, ImageDlgEventHandler);
}
void InsertImageDlgInit(WINDOW dlg) { Init(dlg, IMAGE_KIND); }
void InsertImageDlgOk(WINDOW dlg) { Ok(dlg, IMAGE_KIND); }
void InsertImageDlgBrowse(WINDOW dlg) { Browse(dlg, IMAGE_KIND); }
void InsertImageDlgCheckImport(WINDOW dlg) { CheckImport(dlg, IMAGE_KIND); }
// Records the user's click, which CheckImport then respects until the next load or until a
// location leaves no choice.
void InsertImageDlgImportTouched(WINDOW dlg) { g_touched[dlg] = true; }
void InsertImageDlgSelectTag(WINDOW dlg) {
    if (PageView* view = InsertDlgView(dlg)) InsertDlgSelectBound(dlg, IMAGE_DLG_SELECT_ONLY, view);
}
void InsertImageDlgDestroy(WINDOW dlg) { Destroy(dlg); }
void InsertImageDlgLoad(PageView* view, WINDOW dlg, char* marker, char* end) {
    Load(IMAGE_KIND, view, dlg, marker, end);
}

WINDOW InsertInputImageDlgOpen(WINDOW pageWin) {
    return InsertDlgOpenInSlot(pageWin, FIELD_KIND.slot, FIELD_KIND.resId, ImageFieldDlgEventHandler);
}
void InsertInputImageDlgInit(WINDOW dlg) { Init(dlg, FIELD_KIND); }
void InsertInputImageDlgOk(WINDOW dlg) { Ok(dlg, FIELD_KIND); }
void InsertInputImageDlgBrowse(WINDOW dlg) { Browse(dlg, FIELD_KIND); }
void InsertInputImageDlgCheckImport(WINDOW dlg) { CheckImport(dlg, FIELD_KIND); }
void InsertInputImageDlgImportTouched(WINDOW dlg) { g_touched[dlg] = true; }
// The same OK rule as in CheckImport, without asking for import advice or moving the import box;
// it fits a change of NAME, which has no bearing on the import.
void InsertInputImageDlgEnableOk(WINDOW dlg) {
    Enable(dlg, IMAGE_FIELD_DLG_OK,
           !Text(dlg, IMAGE_FIELD_DLG_LOCATION).empty() && !Text(dlg, IMAGE_FIELD_DLG_NAME).empty());
}
void InsertInputImageDlgSelectTag(WINDOW dlg) {
    if (PageView* view = InsertDlgView(dlg)) InsertDlgSelectBound(dlg, IMAGE_FIELD_DLG_SELECT_ONLY, view);
}
void InsertInputImageDlgDestroy(WINDOW dlg) { Destroy(dlg); }
void InsertInputImageDlgLoad(PageView* view, WINDOW dlg, char* marker, char* end) {
    Load(FIELD_KIND, view, dlg, marker, end);
}

// Both dialogs can be open at once, so each is brought in line with the selection separately; a
// closed one is skipped in FollowSel.
void InsertImageDlgsFollowSel(PageView* view) {
    if (!view || !view->tools) return;
    FollowSel(view, IMAGE_KIND);
    FollowSel(view, FIELD_KIND);
}
