#include "shell/pagehistory.h"

#include <cstdio>
#include <cstring>

#include "document/services.h"
#include "kit/list.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "shell/services.h"
#include "view/services.h"

void PageWinShowDoc(PageView* view, Doc* doc) {
    if (!view || !view->window) {
        PageWinOpen(doc);
        return;
    }
    PageView* entry = PageWinCreateView(doc);
    if (view->historyForward) PageWinFreeHistory(view->historyForward, 0);
    view->historyForward = entry;
    entry->historyBack = view;
    entry->viewWindow = view->viewWindow;
    entry->outputWindow = view->outputWindow;
    entry->statusWindow = view->statusWindow;
    PageWinReplaceView(entry, view->window, view);
}

void PageWinFreeHistory(PageView* first, int keepControls) {
    if (!first) return;
    if (first->historyBack) first->historyBack->historyForward = nullptr;
    first->historyBack = nullptr;
    while (first) {
        PageView* next = first->historyForward;
        PageWinFreeView(first, keepControls);
        first = next;
    }
}

void PageWinBack(WINDOW win) {
    xvt_scr_beep();
    PageWinShowPageState(PageWinViewOf(win));
}

void PageWinForward(WINDOW win) {
    xvt_scr_beep();
    PageWinShowPageState(PageWinViewOf(win));
}

void PageWinReload(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    // A reload that starts no request would say nothing at all.
    if (!view || !view->doc || !view->doc->url || !LoadReloadURL(view->doc->url, view, nullptr))
        CmdNoteUnavailable("Reload Page");
}

void PageWinClose(WINDOW win) {
    if (!WinIsRegistered(win)) return;
    PageView* view = PageWinViewOf(win);
    if (TaskDepth() != 0) {
        if (view) view->state |= VIEW_STATE_DEFERRED_CLOSE;
        return;
    }
    if (view) {
        view->state &= uint16_t(~VIEW_STATE_DEFERRED_CLOSE);
        PageView* entry = view;
        while (entry->historyBack) entry = entry->historyBack;
        for (; entry; entry = entry->historyForward)
            if (entry->doc && (entry->doc->flags & DOC_MODIFIED)) return;
    }
    xvt_vobj_destroy(win);
}

void PageWinFillHistoryList(PageView* view) {
    if (!view || !view->window) return;
    if (WINDOW combo = xvt_win_get_ctl(view->window, PAGE_CTL_LOCATION))
        xvt_vobj_set_title(combo, view->doc && view->doc->url ? view->doc->url : "");
    PageWinUpdateNavButtons(view);
}

namespace {

bool Contains(const Hotspot& spot, int32_t x, int32_t y) {
    return y >= spot.top && y <= spot.bottom && x >= spot.left && x <= spot.right;
}

void ShowFollow(PageView* view, const char* text) {
    char prefix[64];
    if (!xvt_res_get_str(327, prefix, sizeof prefix)) prefix[0] = '\0';
    char line[VIEW_STATUS_TEXT_SIZE];
    std::snprintf(line, sizeof line, "%s%.80s", prefix, text ? text : "");
    PageWinSetStatus(view, line);
}

}  // namespace

void PageWinHoverLink(PageView* view, EVENT* ev) {
    if (!view) return;
    int32_t x = ev->v.mouse.where.h + view->xOrigin, y = ev->v.mouse.where.v + view->yOrigin;
    if (view->hoverHotspot && Contains(*view->hoverHotspot, x, y)) return;
    Hotspot* found = nullptr;
    for (int32_t i = 0; i < view->hotspotCount && !found; ++i)
        if (Contains(view->hotspots[i], x, y)) found = &view->hotspots[i];
    if (found && (!view->armedLink || (found->url && std::strcmp(found->url, view->armedLink) == 0))) {
        view->hoverHotspot = found;
        PageWinUpdateCursor(view);
        ShowFollow(view, found->href);
    } else if (found) {
        view->hoverHotspot = nullptr;
        PageWinShowPageState(view);
    } else if (view->hoverHotspot) {
        view->hoverHotspot = nullptr;
        PageWinUpdateCursor(view);
        PageWinShowPageState(view);
    } else if (!view->armedLink && (view->state & VIEW_STATE_TOOL_TEXT)) {
        PageWinShowPageState(view);
    }
}

void PageWinFollowLink(PageView* view, int, int, int) {
    if (!view || !view->armedLink) return;
    char* url = view->armedLink;
    view->armedLink = nullptr;
    if (view->doc && (view->doc->flags & DOC_LOCKED)) {
        xvt_scr_beep();
        PageWinSetStatus(view, "This page is temporarily locked, you may not follow links");
    } else {
        SubmitURL(url, view, 0, 0, 0, view->doc ? view->doc->url : "");
    }
    MemFree(url);
}

void PageWinCommitTitle(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (view && view->tag == PAGEVIEW_TAG && view->doc) view->doc->flags2 &= uint16_t(~DOC2_TITLE_EDITING);
}

void PageWinGoToAnchor(WINDOW win, const char* name) {
    PageView* view = PageWinViewOf(win);
    if (!view || !name) return;
    for (int32_t i = 0; i < view->anchorCount; ++i) {
        if (view->anchors[i].name && std::strcmp(view->anchors[i].name, name) == 0) {
            ViewScrollToY(view, view->anchors[i].y);
            return;
        }
    }
    if (view->doc) {
        MemFree(view->doc->fragment);
        view->doc->fragment = StrDup(name);
    }
}
