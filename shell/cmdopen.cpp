#include "shell/cmdopen.h"

#include <cstring>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/dm.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "shell/winhandlers.h"
#include "shell/winplace.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

constexpr long OPEN_TITLE = STR_OPEN;
constexpr long DELETE_TITLE = STR_DELETE;
// The chooser's field holds at most one character less.
constexpr int32_t OPEN_BUFFER = 600;
constexpr int32_t DELETE_BUFFER = 400;

// The record of a page or Sitebox window; null for any other window.
void* OwnerOf(WINDOW win) {
    long data = win ? xvt_vobj_get_data(win) : 0;
    if (!data) return nullptr;
    uint16_t tag = *reinterpret_cast<uint16_t*>(data);
    return tag == PAGEVIEW_TAG || tag == SITEBOX_WIN_TAG ? reinterpret_cast<void*>(data) : nullptr;
}

PageView* ViewOf(void* owner) {
    return owner && *static_cast<uint16_t*>(owner) == PAGEVIEW_TAG ? static_cast<PageView*>(owner) : nullptr;
}

SiteboxWin* SiteboxWinOf(void* owner) {
    return owner && *static_cast<uint16_t*>(owner) == SITEBOX_WIN_TAG ? static_cast<SiteboxWin*>(owner) : nullptr;
}

// The Open and Delete choosers stay open after the window their command
// came from has closed: its record is used only while a window holds it.
void* LiveOwner(void* owner) {
    if (!owner) return nullptr;
    int count = 0;
    WINDOW* pages = WinGetPageWins(&count);
    for (int i = 0; i < count; ++i)
        if (PageWinViewOf(pages[i]) == owner) return owner;
    for (Sitebox* box = SiteboxListHead(); box; box = box->next)
        if (box->window == owner) return owner;
    return nullptr;
}

// Where the Open chooser starts: the page's URL, the Sitebox's base.
std::string OpenLocation(void* owner) {
    if (PageView* view = ViewOf(owner)) return view->doc && view->doc->url ? view->doc->url : "";
    if (SiteboxWin* sbw = SiteboxWinOf(owner)) return sbw->sitebox && sbw->sitebox->base ? sbw->sitebox->base : "";
    return std::string();
}

// What the Delete chooser's field first holds: the page's URL; the selected
// page of a Sitebox window (a page in the base by its name there, another
// by its whole name), else its base.
std::string DeleteLocation(void* owner) {
    if (PageView* view = ViewOf(owner)) return view->doc && view->doc->url ? view->doc->url : "";
    SiteboxWin* sbw = SiteboxWinOf(owner);
    Sitebox* box = sbw ? sbw->sitebox : nullptr;
    if (!box || !box->base) return std::string();
    const SiteboxPage* page = sbw->selected;
    if (!page || !page->name) return box->base;
    if (NameIsUrl(page->name) || page->name[0] == NAME_SEPARATOR) return page->name;
    return NameJoinString(box->base, page->name);
}

// A canonical folder without its trailing separators ("/" stays).
std::string FolderKey(const char* path) {
    std::string canonical;
    if (!path || !*path || !NameCanonicalString(path, canonical)) return std::string();
    while (canonical.size() > 1 && canonical.back() == NAME_SEPARATOR) canonical.pop_back();
    return canonical;
}

// The working folder, the home and the folder of the installed files, which
// the program runs from: compared as canonical paths, not as typed.
bool IsOwnFolder(const char* location) {
    if (NameIsUrl(location) || !fsys_isdir(location)) return false;
    std::string folder = FolderKey(location);
    for (const char* own : {".", AppHomeDir(), AppDataDir()}) {
        std::string key = FolderKey(own);
        if (!key.empty() && key == folder) return true;
    }
    return false;
}

bool AskDeleteChanges() {
    return MsgAsk("Delete Changes", "Delete", "Cancel", nullptr, nullptr, nullptr,
                  "This item has been modified, delete it anyway?") == 1;
}

}  // namespace

void CmdOpen(WINDOW win) {
    if (ChooserRaiseOpen()) return;
    void* owner = OwnerOf(win);
    std::string location = OpenLocation(owner);
    char buffer[OPEN_BUFFER] = "";
    ChooserRun(owner, OPEN_TITLE, buffer, OPEN_BUFFER, CHOOSER_OPEN, CmdOpenDone, location.c_str());
}

int CmdOpenDone(void* owner, const char* url, ChooserState* state) {
    owner = LiveOwner(owner);
    SubmitURL(url, owner, 1, static_cast<int16_t>(state ? state->formatChoice : 0), 0, "Pelicarte: Open Dialogue");
    return 1;
}

void CmdDelete(WINDOW win) {
    if (ChooserRaiseDelete()) return;
    void* owner = OwnerOf(win);
    std::string location = DeleteLocation(owner);
    char buffer[DELETE_BUFFER] = "";
    // A location that does not fit leaves the field empty, never cut.
    if (location.size() < sizeof buffer) std::memcpy(buffer, location.c_str(), location.size() + 1);
    ChooserRun(owner, DELETE_TITLE, buffer, DELETE_BUFFER, CHOOSER_DELETE, CmdDeleteDone, "");
}

int CmdDeleteDone(void* owner, const char* location, ChooserState*) {
    if (!location || !*location) return 0;
    owner = LiveOwner(owner);
    if (IsOwnFolder(location)) {
        MsgErrorf("You may not delete the directory in which pelicarte is running");
        return 0;
    }
    bool confirmed = false;
    if (Doc* doc = DocFindURL(location, "", nullptr)) {
        if (doc->flags & (DOC_IS_NEW | DOC_UNTITLED)) {
            if (MsgAsk("Delete New", "Delete", "Cancel", nullptr, nullptr, nullptr,
                       "This is a new page, delete it anyway?") != 1)
                return 0;
            DocRemove(doc);
            return 1;
        }
        if ((doc->flags & DOC_MODIFIED) || (doc->flags2 & DOC2_TITLE_EDITING)) {
            if (!AskDeleteChanges()) return 0;
            confirmed = true;
        }
    } else if (Sitebox* box = SiteboxFind(location)) {
        if ((box->flags & SITEBOX_DIRTY) || SiteboxHasModifiedPages(box)) {
            if (!AskDeleteChanges()) return 0;
            confirmed = true;
        }
        box->flags &= uint16_t(~SITEBOX_DELETE_ASKED);
    }
    SiteboxLoadForURL(location, owner);
    if (!confirmed && MsgAsk("Delete", "Delete", "Cancel", nullptr, nullptr, nullptr,
                             "Are you sure you want to delete permanently?") != 1)
        return 0;
    LoadDeleteURL(location);
    return 1;
}

void PageWinToggleBorder(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG) return;
    view->flags ^= VIEW_SHOW_BARS;
    view->flags |= VIEW_BARS_CHOSEN;
    ViewRepaint(view);
    PageWinUpdateMenus(view, false);
}

void CmdStylesSheet(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG || PageWinEditRefused(view)) return;
    if (!WinCreateDialog(WIN_MODAL, STYLES_SHEET_DIALOG, 0, StylesSheetDlgEventHandler, reinterpret_cast<long>(view)))
        xvt_dm_post_error("Can't open dialog");
}
