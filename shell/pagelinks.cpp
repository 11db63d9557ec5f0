/*
 * Carries a link from the pointer passing over it to the page it opens. Hovering picks the hotspot
 * under the pointer; the release takes the armed link and, by the button, the distance moved and
 * what lies under the pointer, loads it, drops it as a new link or calls it off. A follow into the
 * same view stays open in the view's tools, with its load context, a timer and the forward entries
 * set aside. It ends either in PageWinFollowInNewWindow, which gives the old page those entries
 * back, or in PageWinFollowSettled, which drops them if the user agrees. The tools hold one follow
 * at a time, so a new one settles the last first.
 */
#include "shell/pagelinks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/attr.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/timer.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/crud.h"
#include "lib/form.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

bool Contains(const Hotspot& spot, int32_t x, int32_t y) {
    // All four edges belong to the spot, so where two spots touch, the first in the page's list is
    // found.
    return y >= spot.top && y <= spot.bottom && x >= spot.left && x <= spot.right;
}

void ShowFollow(PageView* view, const char* text) {
    char prefix[64];
    // If the string cannot be read, the prefix is made empty and the link's text shows alone.
    if (!xvt_res_get_str(STR_FOLLOW_LINK, prefix, sizeof prefix)) prefix[0] = '\0';
    char line[VIEW_STATUS_TEXT_SIZE];
    std::snprintf(line, sizeof line, "%s%.80s", prefix, text ? text : "");
    PageWinSetStatus(view, line);
}

WINDOW ScreenWindow() { return reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)); }

void StopFollowTimer(PageWinTools* tools) {
    // Zero stands for no timer, which makes a second call harmless.
    if (tools->followTimer) xvt_timer_destroy(tools->followTimer);
    tools->followTimer = 0;
}

// The record may be another kind of window's, so its tag is checked before it is used as a
// PageView.
bool IsPageView(void* record) { return record && static_cast<PageView*>(record)->tag == PAGEVIEW_TAG; }

}  // namespace

void PageWinHoverLink(PageView* view, EVENT* ev) {
    if (!view) return;
    PNT where = ev->v.mouse.where;
    // Mouse points are relative to the view window, hotspots to the page: with yOrigin 500 a
    // pointer at 20 looks for y 520.
    int32_t x = where.h + view->xOrigin, y = where.v + view->yOrigin;
    bool inSelection = SelContainsPoint(view, where);
    // The bit is flipped only when it differs from the new state, so the cursor is updated on
    // crossing the selection's edge and not on each move.
    if (inSelection != bool(view->state & VIEW_STATE_IN_SELECTION)) {
        view->state ^= VIEW_STATE_IN_SELECTION;
        PageWinUpdateCursor(view);
    }
    if (view->hoverHotspot && Contains(*view->hoverHotspot, x, y)) return;
    Hotspot* found = nullptr;
    for (int32_t i = 0; i < view->hotspotCount && !found; ++i)
        if (Contains(view->hotspots[i], x, y)) found = &view->hotspots[i];
    // While a link is armed, only a hotspot with the same URL counts as hovered; passing over
    // another link clears the hover instead.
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
    } else if (view->armedLink) {
        PNT screen = where;
        xvt_vobj_translate_points(view->viewWindow, ScreenWindow(), &screen, 1);
        RCT outer;
        xvt_vobj_get_outer_rect(view->window, &outer);
        // A PNT holds v before h, hence top before left. The outer rectangle is measured in the
        // parent, so both points are brought to screen coordinates before they are compared.
        PNT origin = {outer.top, outer.left};
        xvt_vobj_translate_points(xvt_vobj_get_parent(view->window), ScreenWindow(), &origin, 1);
        int height = outer.bottom - outer.top, width = outer.right - outer.left;
        // Top and left edges are inside, bottom and right are outside: a window at 100 with height
        // 50 covers 100 to 149.
        bool outside = screen.v < origin.v || screen.v >= origin.v + height || screen.h < origin.h ||
                       screen.h >= origin.h + width;
        // Status line and cursor change only when the pointer crosses the window's border, with
        // the state bit remembering the side it was on.
        if (outside != bool(view->state & VIEW_STATE_POINTER_OUTSIDE)) {
            if (outside) ShowFollow(view, view->armedLink);
            else PageWinShowPageState(view);
            view->state ^= VIEW_STATE_POINTER_OUTSIDE;
            PageWinUpdateCursor(view);
        }
    } else if (view->state & VIEW_STATE_TOOL_TEXT) {
        PageWinShowPageState(view);
    }
}

EmbeddedObj* PageWinFindMapImage(VPara* first, int32_t x, int32_t y) {
    for (VPara* v = first; v; v = v->next) {
        for (int32_t i = 0; i < v->objectCount; ++i) {
            EmbeddedObj* obj = &v->objects[i];
            if (!(obj->flags & OBJ_ISMAP)) continue;
            // The right and bottom edges are excluded, so an image at x 10 with width 5 takes 10
            // to 14.
            if (x >= obj->x && x < obj->x + obj->width && y >= obj->y && y < obj->y + obj->height) return obj;
        }
        // Siblings are walked by the loop and nested paragraphs by recursion; a paragraph's own
        // images are tried before those of its children.
        if (EmbeddedObj* inner = PageWinFindMapImage(v->firstChild, x, y)) return inner;
    }
    return nullptr;
}

bool PageWinSameDocURL(const char* link, const char* docUrl) {
    if (!link || !docUrl) return false;
    const char* hash = std::strchr(link, '#');
    size_t length = hash ? size_t(hash - link) : std::strlen(link);
    return std::strlen(docUrl) == length && std::strncmp(link, docUrl, length) == 0;
}

void PageWinFollowLink(PageView* view, int h, int v, int button) {
    if (!view || !view->armedLink) return;
    // This runs before anything of the new follow is stored, as the tools have room for one
    // context and one set of forward entries.
    if (view->tools && (view->tools->toolFlags & TOOLS_FOLLOWING)) PageWinFollowSettled(view);
    Doc* doc = view->doc;
    if (doc && (doc->flags & DOC_LOCKED)) {
        xvt_scr_beep();
        PageWinSetStatus(view, "This page is temporarily locked, you may not follow links");
        MemFree(view->armedLink);
        view->armedLink = nullptr;
        return;
    }
    // The string now belongs to this function, and each way out below must free it once.
    char* url = view->armedLink;
    view->armedLink = nullptr;
    // Such a hotspot stands for an image of this page, so the release loads the image in place and
    // leaves the history alone.
    if (view->hoverHotspot && (view->hoverHotspot->flags & HOTSPOT_IMAGE)) {
        ImageCacheEntry* entry = ImageGetEntry(url, "", nullptr);
        MemFree(url);
        if (entry) {
            LoadImage(entry, view, false);
            // An entry already loaded at this point is passed to the page straight away.
            if ((entry->flags & IMAGE_LOADED) && doc) ViewImageArrived(doc, entry);
        }
        return;
    }
    int32_t x = h + view->xOrigin, y = v + view->yOrigin;
    void* target = view;
    // A release on the very point of the press is a click and keeps this view as target; any
    // movement makes the target whatever lies under the pointer.
    if (x != view->clickX || y != view->clickY) {
        PNT screen = {short(v), short(h)};
        xvt_vobj_translate_points(view->viewWindow, ScreenWindow(), &screen, 1);
        target = WinFindAtPoint(view, screen);
        if (button > 0 && IsPageView(target)) {
            auto* other = static_cast<PageView*>(target);
            // A drop back onto a link of the same view inserts nothing.
            if (!(other == view && view->hoverHotspot)) PageWinDropLink(other, screen.h, screen.v, url, nullptr);
            MemFree(url);
            return;
        }
    } else if (button > 0) {
        // Released where it went down: the drop target is this very link.
        MemFree(url);
        return;
    }
    // Released over plain page in its own view, the link is called off.
    if (target == view && !view->hoverHotspot) {
        MemFree(url);
        return;
    }
    auto* targetView = IsPageView(target) ? static_cast<PageView*>(target) : nullptr;
    bool siteboxWin = target && !targetView && static_cast<SiteboxWin*>(target)->tag == SITEBOX_WIN_TAG;
    // A jump within the page the target already shows leaves its loads running; another page, or
    // an import into a Sitebox, stops them.
    if (siteboxWin || (targetView && !(targetView->doc && PageWinSameDocURL(url, targetView->doc->url))))
        AppAbortViewLoads(target, ABORT_SPARE_COPIES_AND_NEW_WINDOWS);
    if (targetView) FormCtlSaveValues(view);
    PageView* setAside = nullptr;
    // The forward entries are unlinked but not freed, because the follow may still be sent to a
    // new window and this page would then need them back.
    if (targetView == view && view->historyForward) {
        setAside = view->historyForward;
        setAside->historyBack = nullptr;
        view->historyForward = nullptr;
    }
    if (targetView && targetView->pendingRequest) {
        FormFree(targetView->pendingRequest);
        targetView->pendingRequest = nullptr;
    }
    const char* statusTitle = doc && doc->url ? doc->url : "";
    EmbeddedObj* map = PageWinFindMapImage(view->root, view->clickX, view->clickY);
    Crud* started = nullptr;
    if (map) {
        char query[48];
        // The query is the press point measured from the image's corner, not the release point: a
        // press at 130,245 in an image at 100,200 sends "30,45".
        std::snprintf(query, sizeof query, "%ld,%ld", long(view->clickX - map->x), long(view->clickY - map->y));
        NameValueList* fields = FormAdd(FormNew("GET", url, 1), nullptr, query);
        started = fields ? LoadSubmitRequest(fields, view, statusTitle) : nullptr;
    } else if (siteboxWin) {
        SiteboxImport(static_cast<SiteboxWin*>(target)->sitebox, url, -1, -1);
    } else if (doc && doc->url && !UrlIsLocal(doc->url) && StrIPrefix("file:", url)) {
        // A network page may not open the user's files, as its redirects
        // may not.
        std::string text = std::string("Link refused: ") + url;
        WinSetStatusText(view, text.c_str());
        xvt_scr_beep();
    } else {
        started = SubmitURL(url, target ? target : view, target ? 0 : 1, 0, 0, statusTitle);
    }
    MemFree(url);
    if (targetView == view && view->tools) {
        PageWinTools* tools = view->tools;
        // When no load was started the context is null, yet the follow stays open until it is
        // settled or sent to a new window.
        tools->followContext = started ? static_cast<LoadContext*>(started->context) : nullptr;
        tools->toolFlags |= TOOLS_FOLLOWING;
        if (tools->followSavedForward) PageWinFreeHistory(tools->followSavedForward, false);
        tools->followSavedForward = setAside;
        tools->followView = view;
        StopFollowTimer(tools);
        tools->followTimer = xvt_timer_create(view->viewWindow, PAGE_FOLLOW_MS);
    } else if (setAside) {
        view->historyForward = setAside;
        setAside->historyBack = view;
    }
    PageWinUpdateCursor(view);
}

void PageWinFollowInNewWindow(PageView* view) {
    PageWinTools* tools = view ? view->tools : nullptr;
    if (!tools) return;
    // The entries are taken out of the tools here so they can be hung after whichever view ends up
    // shown.
    PageView* saved = tools->followSavedForward;
    tools->followSavedForward = nullptr;
    StopFollowTimer(tools);
    PageView* follow = tools->followView;
    PageView* shown = view;
    // There are three cases: a load still under way is redirected to a new window; a page that
    // already replaced the old one is stepped back from and its Doc opened anew; a view that never
    // changed opens its own Doc a second time.
    if (tools->followContext) {
        LoadContextSetNewWindow(tools->followContext);
    } else if (follow && view->historyBack == follow) {
        Doc* linked = view->doc;
        AppAbortViewLoads(view, ABORT_SPARE_FILE_COPIES);
        WINDOW win = view->window;
        PageWinBack(win);
        xvt_vobj_set_data(win, reinterpret_cast<long>(follow));
        if (follow->viewWindow) xvt_vobj_set_data(follow->viewWindow, reinterpret_cast<long>(follow));
        if (follow->historyForward) PageWinFreeHistory(follow->historyForward, false);
        shown = follow;
        // The linked page's entry went with the forward run just freed, so from here on the work
        // is done on shown and its tools, not on view.
        tools = shown->tools;
        PageWinUpdateMenus(shown, true);
        if (linked && DocFindById(linked->id)) PageWinOpen(linked);
    } else if (view == follow) {
        PageWinOpen(view->doc);
    } else {
        // No follow fits this view, so the entries are handed back for PageWinFollowSettled to
        // drop or keep.
        tools->followSavedForward = saved;
        PageWinFollowSettled(view);
        return;
    }
    if (saved) {
        // Whatever came after the shown page is freed first, or the assignment below would cut it
        // loose from the chain.
        if (shown->historyForward) PageWinFreeHistory(shown->historyForward, false);
        shown->historyForward = saved;
        saved->historyBack = shown;
    }
    if (tools) {
        tools->followContext = nullptr;
        tools->followView = nullptr;
        tools->toolFlags &= uint16_t(~TOOLS_FOLLOWING);
    }
    PageWinUpdateCursor(shown);
    PageWinFillHistoryList(shown);
}

void PageWinFollowSettled(PageView* view) {
    PageWinTools* tools = view ? view->tools : nullptr;
    if (!tools) return;
    StopFollowTimer(tools);
    // The follow is cleared from the tools before the save questions, so a call arriving meanwhile
    // finds nothing pending.
    tools->followContext = nullptr;
    tools->toolFlags &= uint16_t(~TOOLS_FOLLOWING);
    PageView* saved = tools->followSavedForward;
    tools->followSavedForward = nullptr;
    tools->followView = nullptr;
    if (saved) {
        // Set aside forward entries may hold the last view of a changed page:
        // they are asked about as a push asks, and kept after the window's
        // newest entry when the user cancels.
        if (PageWinHistoryReleasable(saved)) {
            PageWinFreeHistory(saved, false);
        } else {
            // If A led to D while B and C were set aside, a Cancel leaves A, D, B, C, and the
            // location list is refilled to match.
            PageView* newest = view;
            while (newest->historyForward) newest = newest->historyForward;
            newest->historyForward = saved;
            saved->historyBack = newest;
            PageWinFillHistoryList(view);
        }
    }
    view->state &= uint16_t(~VIEW_STATE_ICON_DRAG);
    PageWinUpdateCursor(view);
    PageWinUpdateFrameCursor(view);
}

void PageWinDropLink(PageView* target, int x, int y, const char* url, const char* title) {
    if (!target || !url) return;
    Doc* dropped = DocFindURL(url, "", nullptr);
    if (PageWinEditRefused(target)) return;
    // A page that is still untitled cannot be linked to, so the user gets a note and nothing is
    // inserted.
    if (dropped && (dropped->flags & DOC_UNTITLED)) {
        MsgNote(STR_UNSAVED_PAGE);
        return;
    }
    PNT point = {short(y), short(x)};
    xvt_vobj_translate_points(ScreenWindow(), target->viewWindow, &point, 1);
    // A drop inside a real selection leaves it standing; anywhere else, or when there is only a
    // caret, a caret is placed at the drop point first.
    if ((target->selection.start.flags & POS_COLLAPSED) || !SelContainsPoint(target, point)) {
        TextPos pos{};
        pos.y = point.v + target->yOrigin;
        pos.x = point.h + target->xOrigin;
        ViewPointToPosition(target, &pos, true);
        Selection caret{pos, pos};
        // The collapsed mark goes on the start position, the one tested above.
        caret.start.flags |= POS_COLLAPSED;
        SelSet(target, &caret);
        target->caret = pos;
    }
    // The link's text is the given title, else the title of the linked page if its Doc is found,
    // else the URL.
    const char* text = title ? title : dropped && dropped->title ? dropped->title : url;
    InsertLink(target, url, text, nullptr);
}
