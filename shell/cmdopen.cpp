#include "shell/cmdopen.h"

#include <cstring>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/dm.h"
#include "kit/fsys.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "shell/winhandlers.h"
#include "shell/winplace.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// Where the dialog starts: the folder of the page window's local page, else
// the Sitebox window's local base, else the kit's default folder.
std::string StartFolder(WINDOW win) {
    const char* location = nullptr;
    bool isFolder = false;
    long data = win ? xvt_vobj_get_data(win) : 0;
    if (data && *reinterpret_cast<uint16_t*>(data) == PAGEVIEW_TAG) {
        const PageView* view = reinterpret_cast<PageView*>(data);
        if (view->doc && !(view->doc->flags & DOC_UNTITLED)) location = view->doc->url;
    } else if (data && *reinterpret_cast<uint16_t*>(data) == SITEBOX_WIN_TAG) {
        const SiteboxWin* sbw = reinterpret_cast<SiteboxWin*>(data);
        if (sbw->sitebox) location = sbw->sitebox->base;
        isFolder = true;
    }
    if (!location || !*location || NameIsUrl(location)) return std::string();
    std::string folder = location;
    if (!isFolder) {
        size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash ? slash : 1);
    }
    return folder;
}

}  // namespace

void CmdOpen(WINDOW win) {
    FILE_SPEC spec{};
    std::string folder = StartFolder(win);
    if (folder.empty() || folder.size() >= sizeof spec.dir.path) {
        xvt_fsys_get_default_dir(&spec.dir);
    } else {
        std::memcpy(spec.dir.path, folder.c_str(), folder.size() + 1);
    }
    char title[64];
    xvt_res_get_str(STR_OPEN, title, sizeof title);
    if (xvt_dm_post_file_open(&spec, title) != FL_OK) return;
    std::string path = spec.dir.path;
    if (!path.empty() && path.back() != '/') path += '/';
    path += spec.name;
    long data = win ? xvt_vobj_get_data(win) : 0;
    CmdOpenDone(reinterpret_cast<void*>(data), path.c_str(), nullptr);
}

int CmdOpenDone(void* owner, const char* url, ChooserState*) {
    SubmitURL(url, owner, 1, 0, 0, "Pelicarte: Open Dialogue");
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
