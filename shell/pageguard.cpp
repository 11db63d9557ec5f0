/*
 * Guards a page against unwanted change or loss: it decides whether editing may begin, closes a
 * window after its save questions, and reloads a page with its pictures. Closing and reloading
 * both run background tasks, which let other events through, so window and view are looked up
 * again after each wait. Inside a task pass neither waits: a close is put off with a flag, and a
 * reload is only started. Document flags carry the user's answers from the questions to the final
 * step.
 */
#include "shell/pageguard.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/menu.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/form.h"
#include "lib/store.h"
#include "lib/tasks.h"
#include "lib/xlocal/names.h"
#include "res/menus.h"
#include "res/strings.h"
#include "shell/pagelinks.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

constexpr const char NOT_MODIFIABLE[] = "You may not modify this page";

void CloseSourceWindow(PageView* view) {
    if (view->tools && view->tools->sourceWindow) xvt_vobj_destroy(view->tools->sourceWindow);
}

PageView* OldestEntry(PageView* entry) {
    while (entry && entry->historyBack) entry = entry->historyBack;
    return entry;
}

// A document can have several views. One still shown in another window loses nothing when this
// window closes; print views do not count.
bool ShownByOtherWindow(const Doc* doc, WINDOW win) {
    for (const PageView* v = doc->views; v; v = v->nextView)
        if (v->window && v->window != win && !PageWinIsPrintView(v)) return true;
    return false;
}

void ClearDiscarded(PageView* first) {
    for (PageView* e = first; e; e = e->historyForward)
        if (e->doc) e->doc->flags2 &= uint16_t(~DOC2_DISCARDING);
}

// The inline images of the paragraphs, depth first.
void CollectImages(VPara* first, std::vector<EmbeddedObj*>& out) {
    for (VPara* v = first; v; v = v->next) {
        for (int32_t i = 0; i < v->objectCount; ++i)
            if ((v->objects[i].kind == OBJ_IMAGE || v->objects[i].kind == OBJ_IMAGE_INPUT) && v->objects[i].image)
                out.push_back(&v->objects[i]);
        CollectImages(v->firstChild, out);
    }
}

}  // namespace

// The match is exact, case included. A null string or list gives false, and null entries are
// passed over.
bool PageWinStrInList(const char* string, const char* const* list, int count) {
    if (!string || !list) return false;
    for (int i = 0; i < count; ++i)
        if (list[i] && std::strcmp(list[i], string) == 0) return true;
    return false;
}

// Returns 0 when editing may go on. Agreeing to edit a protected page marks the document editable,
// so the next edit does not ask again.
int PageWinEditRefused(PageView* view) {
    if (!view) return 1;
    uint16_t traps = view->state & (VIEW_STATE_VIEW_TRAP | VIEW_STATE_FRAME_TRAP);
    // The trap bits are taken out while a box may be open and put back only if editing goes on.
    view->state &= uint16_t(~traps);
    Doc* doc = view->doc;
    int refused = 0;
    bool asked = false;
    if (!doc) {
        xvt_dm_post_warning(NOT_MODIFIABLE);
        refused = 1;
    } else if (doc->flags & DOC_LOCKED) {
        MsgWarning(STR_PAGE_LOCKED);
        refused = 1;
    } else if ((doc->flags & DOC_FAILED) || (doc->flags2 & DOC2_IMAGE_PAGE)) {
        // The pointer is released so that the box can be used.
        WinReleasePointer();
        xvt_dm_post_warning(NOT_MODIFIABLE);
        refused = 1;
    } else if (!(doc->flags & DOC_EDITABLE)) {
        asked = true;
        const char* url = doc->url ? doc->url : "";
        const char* text =
            PrefIsServerURL(url) ? "A password may be required to save this page.  Edit it anyway?"
            : NameIsUrl(url)
                ? "You will probably not be able save this protected page (though you may be able to save it as "
                  "something else).  Edit it anyway?"
                : "You will not be able to save this page (though you may save it as something else).  Edit it "
                  "anyway?";
        // Only the first button answers 1. An unattended question answers 0 and so refuses the
        // edit.
        if (MsgAsk("Protected page", "Edit", "Don't Edit", nullptr, nullptr, nullptr, "%s", text) == 1) {
            doc->flags |= DOC_EDITABLE;
            if (view->tools) view->tools->toolFlags &= uint16_t(~TOOLS_FIELD_PALETTE);
            EditNoteSelChange(view);
            PageWinUpdateCursor(view);
        } else {
            refused = 1;
        }
    }
    if (!refused) CloseSourceWindow(view);
    // A box may have swallowed the button's release, so a press or drag in progress is cancelled
    // here. MouseUp then ignores a release that still arrives.
    if (refused || asked) {
        view->flags &= uint16_t(~VIEW_BUTTON_DOWN);
        if (view->flags & VIEW_DRAGGING) {
            view->flags &= uint16_t(~(VIEW_DRAGGING | VIEW_OUTLINE_DRAWN));
            view->outlineMarker = -1;
        }
        PageWinUpdateCursor(view);
    }
    if (!refused) view->state |= traps;
    return refused;
}

void PageWinClose(WINDOW win) {
    if (!WinIsRegistered(win)) return;
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG) return;
    PageWinCommitTitle(win);
    // The tasks now running may still use the view, so only the wish to close is recorded.
    if (TaskDepth() > 0) {
        view->state |= VIEW_STATE_DEFERRED_CLOSE;
        return;
    }
    // A second close can arrive while the first is waiting for tasks or an answer.
    if (view->state & VIEW_STATE_CLOSING) {
        xvt_scr_beep();
        return;
    }
    view->state &= uint16_t(~VIEW_STATE_DEFERRED_CLOSE);
    view->state |= VIEW_STATE_CLOSING;
    if (view->viewWindow) PlatSetCursor(view->viewWindow, PLAT_CURSOR_WAIT);
    // The follow window's set-aside entries belong to the window too.
    if (view->tools && (view->tools->toolFlags & TOOLS_FOLLOWING)) PageWinFollowSettled(view);
    // Loads are stopped in every history entry, not just the shown one, and the task run that
    // follows lets them finish.
    for (PageView* e = OldestEntry(view); e; e = e->historyForward) AppAbortViewLoads(e, ABORT_SPARE_FILE_COPIES);
    RunTasksForWindow(view);
    if (!WinIsRegistered(win) || PageWinViewOf(win) != view) return;
    PageView* newest = view;
    while (newest->historyForward) newest = newest->historyForward;
    auto refuse = [&](PageView* shown) {
        shown->state &= uint16_t(~VIEW_STATE_CLOSING);
        PageWinUpdateCursor(shown);
    };
    // Asks from the newest entry back. One refusal keeps the whole window open.
    for (PageView* e = newest; e; e = e->historyBack) {
        if (!e->doc || ShownByOtherWindow(e->doc, win)) continue;
        if (!DocAskSave(e->doc, e)) {
            refuse(PageWinViewOf(win));
            return;
        }
    }
    // Lets saves begun by the answers finish before their result is judged.
    RunTasksForWindow(view);
    if (!WinIsRegistered(win)) return;
    PageView* shown = PageWinViewOf(win);
    PageView* first = OldestEntry(shown);
    for (PageView* e = first; e; e = e->historyForward) {
        Doc* doc = e->doc;
        if (!doc || ShownByOtherWindow(doc, win)) continue;
        // Still modified, with neither a discard nor a save recorded, means the save did not
        // succeed. That entry is brought into the window so the user sees which page is meant.
        if ((doc->flags & DOC_MODIFIED) && !(doc->flags2 & (DOC2_DISCARDING | DOC2_SAVED))) {
            if (e != shown) {
                PageWinReplaceView(e, win, shown);
                ViewRepaint(e);
                shown->state &= uint16_t(~VIEW_STATE_CLOSING);
                shown = e;
            }
            xvt_dm_post_error("Save Failed!");
            // The window stays, so answers to discard changes no longer hold.
            ClearDiscarded(first);
            refuse(shown);
            return;
        }
    }
    // Discards become final only here, after every entry has passed.
    for (PageView* e = first; e; e = e->historyForward)
        if (e->doc && (e->doc->flags2 & DOC2_DISCARDING)) {
            e->doc->flags2 &= uint16_t(~DOC2_DISCARDING);
            e->doc->flags2 |= DOC2_DISCARD_ON_PURGE;
        }
    if (!WinIsRegistered(win)) return;
    CaretLoseFocus(shown->viewWindow);
    xvt_vobj_destroy(win);
}

void PageWinReload(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG || !view->doc) return;
    Doc* doc = view->doc;
    CloseSourceWindow(view);
    if (doc->flags & DOC_LOCKED) {
        // Called for its warning; a locked document is always refused.
        PageWinEditRefused(view);
        return;
    }
    PageWinShowPageState(view);
    // Inside a pass (a page shown from a completion) nothing can be waited
    // for: the fetch is started and the pass carries it.
    bool inPass = TaskDepth() > 0;
    // Copies of the URL and id outlive the document, which the wait below may free.
    std::string url = doc->url ? doc->url : "";
    int64_t docId = doc->id;
    if (!(doc->flags2 & DOC2_IMAGE_PAGE)) {
        if ((doc->flags & DOC_MODIFIED) &&
            MsgAsk("Lose changes", "Reload", "Cancel", nullptr, nullptr, nullptr,
                   "Reloading will lose your changes.  Reload anyway?") != 1)
            return;
        // A new page that was never stored has nothing to fetch, so it is emptied instead and its
        // undo history dropped.
        if ((doc->flags & (DOC_IS_NEW | DOC_UNTITLED)) && !LoadURLExists(url.c_str())) {
            SelSelectAll(view);
            EditReplaceSel(view, "", 0, 0, 0);
            if (view->styleSheet != StyleDefault) {
                doc->styleSheet = StyleDefault;
                view->styleSheet = StyleDefault;
                ViewLayout(view);
            }
            UndoDropLists(doc, UNDO_DROP_CLEAN);
            DocSetModified(doc, false);
            return;
        }
        if (doc->formFields && MsgAsk("Reload Form", "Reload", "Cancel", nullptr, nullptr, nullptr,
                                      "Should the query be reposted?") != 1)
            return;
        // Flushed first, so that the stored copy does not answer the reload.
        StoreFlush(url.c_str());
        UndoDropLists(doc, UNDO_DROP_CLEAN);
        DocSetModified(doc, false);
        doc->flags &= uint16_t(~DOC_LOADING);
        PageWinShowPageState(view);
        // The selection has to be saved before the paragraphs it points into are freed.
        ViewSaveSelection(doc);
        ViewFreeParas(view);
        // Held back until the text has arrived and cleared after the wait. Inside a pass there is
        // no wait to clear it, so it is not set.
        if (!inPass) ImageFetchSuspended = 1;
        if (doc->formFields) LoadSubmitRequest(FormCopy(doc->formFields), view, url.c_str());
        else LoadReloadURL(url.c_str(), view, nullptr);
    }
    if (inPass) return;
    if (view->viewWindow) PlatSetCursor(view->viewWindow, PLAT_CURSOR_WAIT);
    RunTasksForWindow(view);
    ImageFetchSuspended = 0;
    // The wait let events through: the window or its page may be gone.
    if (!WinIsRegistered(win) || PageWinViewOf(win) != view || !DocFindById(docId) || view->doc != doc) return;
    PageWinUpdateCursor(view);
    view->styleSheet = doc->styleSheet ? doc->styleSheet : StyleDefault;
    char aborted[64];
    // After a stop by the user the pictures are not fetched either.
    if (xvt_res_get_str(STR_ABORTED, aborted, sizeof aborted) && std::strcmp(view->statusText, aborted) == 0) return;
    if (doc->bgImage && doc->bgImage->url) {
        std::string background = doc->bgImage->url;
        StoreFlush(background.c_str());
        if (view->tools) view->tools->backgroundImage = nullptr;
        LoadReloadURL(background.c_str(), view, doc->bgImage);
    }
    std::vector<EmbeddedObj*> images;
    CollectImages(view->root, images);
    std::vector<std::string> done;
    for (EmbeddedObj* obj : images) {
        ImageCacheEntry* entry = obj->image;
        if (!entry->url) continue;
        std::string imageUrl = entry->url;
        bool seen = false;
        for (const std::string& d : done) seen = seen || d == imageUrl;
        // A picture used three times on the page is flushed and loaded once.
        if (seen) continue;
        done.push_back(imageUrl);
        // With remote pictures turned off, one that was never loaded stays that way; those already
        // loaded are refreshed.
        if (!(entry->flags & IMAGE_LOADED) && !PrefLoadRemoteImages) continue;
        StoreFlush(imageUrl.c_str());
        LoadReloadURL(imageUrl.c_str(), view, entry);
    }
}
