#include "document/reload.h"

#include <cstdint>
#include <map>
#include <string>

#include "document/auth.h"
#include "document/chooser.h"
#include "document/doc.h"
#include "document/doclife.h"
#include "document/exists.h"
#include "document/imageload.h"
#include "document/load.h"
#include "document/loaddoc.h"
#include "kit/app.h"
#include "kit/cursor.h"
#include "kit/res.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/error.h"
#include "lib/gif.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "lib/url.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

Crud* LoadReloadURL(const char* url, void* view, ImageCacheEntry* image) {
    Crud* request = LoadURL(url, view, 0, LOAD_KIND_DEFAULT, 0, url);
    if (!request) return nullptr;
    request->flags |= CRUD_REVALIDATE;
    if (image) {
        auto* context = static_cast<LoadContext*>(request->context);
        context->image = image;
        GifClose(context->gifLoader);
        context->gifLoader = nullptr;
        StoreClose(context->progress);
        context->progress = nullptr;
        request->data = LoadImageProgress;
    }
    return request;
}

Crud* LoadDocAsync(Doc* doc, int16_t openWindow) {
    if (!doc) return nullptr;
    // The load view counts while a page window shows it.
    void* view = nullptr;
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    for (int i = 0; i < count && doc->loadView; ++i)
        if (PageWinViewOf(wins[i]) == doc->loadView) view = doc->loadView;
    if (!view && openWindow) {
        // Marked loading first: a window opened on a Doc that is neither
        // loaded nor loading fetches it itself, and this load would be a
        // second one.
        uint16_t loading = doc->flags & DOC_LOADING;
        doc->flags |= DOC_LOADING;
        view = PageWinViewOf(PageWinOpen(doc));
        if (!view) {
            doc->flags = uint16_t((doc->flags & ~DOC_LOADING) | loading);
            return nullptr;
        }
    }
    LoadContext* context = LoadContextNew(view, doc->url);
    LoadContextMarkDoc(context, doc, DOC_LOADING);
    if (!openWindow) context->flags |= LOAD_BACKGROUND;
    Crud* request = CrudNewGet(doc->url, nullptr);
    doc->request = request;
    return LoadStart(request, LoadPageDone, context);
}

Doc* LoadDocSync(Doc* doc) {
    if (!doc) return nullptr;
    int64_t id = doc->id;
    if (!doc->request) LoadDocAsync(doc, 1);
    if (!doc->request) return nullptr;
    _SyncCrud(doc->request);
    return DocFindById(id);
}

int _SyncCrud(Crud* request) {
    xvt_scr_set_busy_cursor();
    CrudWait(request);
    return 1;
}

int LoadWaitRequest(Crud* request) {
    if (!CrudIsQueued(request)) return 0;
    if (TaskDepth() != 0) {
        InternalError("Recursive call to LoadWaitRequest");
        return 0;
    }
    CrudId id = request->id;
    while (CrudIsQueuedId(id)) {
        bool moved = CrudRunPass();
        xvt_app_process_pending_events();
        if (!CrudIsQueuedId(id)) break;
        if (!moved) CrudWaitIdle(CRUD_WAIT_MILLIS);
    }
    return 0;
}

void* LoadReloadDocContext(const Doc* doc) { return reinterpret_cast<void*>(static_cast<intptr_t>(doc->id)); }

Doc* LoadReloadDocOf(const void* context) { return DocFindById(reinterpret_cast<intptr_t>(context)); }

bool LoadReloadDocPending(const Doc* doc) {
    void* context = LoadReloadDocContext(doc);
    for (const Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next)
        if (c->done == LoadReloadDocDone && c->context == context && !(c->flags & CRUD_ABORTED)) return true;
    return false;
}

namespace {

// Redirects followed by each Doc's re-fetch, by the Doc's id: a loop of
// redirects ends as a page load's does.
std::map<int64_t, int32_t> g_refetchRedirects;

// The end of a re-fetch that gave the Doc nothing to read: a revalidation
// answered "Not Modified", a credential prompt cancelled, an abort.  A
// discard still ends: its Sitebox page shows the stored version and a Doc
// no window shows goes.
// The end of a discard: the Sitebox page shows the stored page, no longer
// the Doc, and a Doc no window shows is unregistered and destroyed (nothing
// else would ever free it).
void EndDiscard(Doc* doc, Sitebox* sitebox) {
    if (!(doc->flags2 & DOC2_RELOAD_TO_DISCARD)) return;
    doc->flags2 &= uint16_t(~DOC2_RELOAD_TO_DISCARD);
    if (sitebox && doc->url) {
        SiteboxPage* page = SiteboxFindPage(sitebox, NameLast(doc->url));
        if (page && page->document == doc) page->document = nullptr;
    }
    if (!doc->views) DocClose(doc);
}

void EndReloadDoc(void* context) {
    Doc* doc = LoadReloadDocOf(context);
    if (!doc) return;
    g_refetchRedirects.erase(doc->id);
    doc->request = nullptr;
    EndDiscard(doc, doc->sitebox);
}

Crud* RetryReloadDoc(void* context) {
    Doc* doc = LoadReloadDocOf(context);
    return doc ? LoadReloadDocFetch(doc) : nullptr;
}

}  // namespace

Crud* LoadReloadDocFetch(Doc* doc) {
    if (!doc || !doc->url) return nullptr;
    // A local name is asked for by its bytes, as a page load asks for it.
    Crud* request = CrudNewGet(UrlIsLocal(doc->url) ? UrlDecodeName(doc->url).c_str() : doc->url, nullptr);
    if (!request) return nullptr;
    request->release = EndReloadDoc;
    doc->request = request;
    return LoadStart(request, LoadReloadDocDone, LoadReloadDocContext(doc));
}

int LoadReloadDocDone(void* context, StoreId reply) {
    Doc* doc = LoadReloadDocOf(context);
    StoredDocInfo info;
    // A Doc closed meanwhile leaves the reply unread.
    StoreReader* reader = StoreOpen(reply, doc ? &info : nullptr);
    if (!doc || !reader) {
        StoreClose(reader);
        if (doc) EndReloadDoc(context);
        return 0;
    }
    if (info.status == 301 || info.status == 302) {
        std::string target;
        if (info.type && !UrlResolveString(info.type, doc->url, nullptr, target)) target.clear();
        int32_t& followed = g_refetchRedirects[doc->id];
        std::string refusal = LoadRedirectRefusal(followed, doc->url, target.c_str());
        StoreClose(reader);
        if (!refusal.empty()) {
            MsgErrorf("%s", refusal.c_str());
            EndReloadDoc(context);
            return 0;
        }
        ++followed;
        MemFree(doc->url);
        doc->url = StrDup(target.c_str());
        PageWinUpdateHistoryEntry(doc);
        LoadReloadDocFetch(doc);
        return 0;
    }
    if (info.status == 401 && AuthQueueRetry(doc->url, RetryReloadDoc, context, EndReloadDoc)) {
        StoreClose(reader);
        return 0;
    }
    g_refetchRedirects.erase(doc->id);
    if (info.flags & STORE_FROM_SERVER) LoadRememberServer(doc->url);
    doc->request = nullptr;
    // The refill frees the content, the Sitebox link with it.
    Sitebox* sitebox = doc->sitebox;
    if (info.type && StrIPrefix("text/", info.type)) {
        std::string url = doc->url;
        char* siteboxUrl = StrDup(doc->siteboxUrl);
        LoadReplyToDoc(reader, &info, url.c_str(), nullptr, 0, nullptr, 0);
        if (!doc->sitebox) doc->sitebox = sitebox;
        if (!doc->siteboxUrl) doc->siteboxUrl = siteboxUrl;
        else MemFree(siteboxUrl);
        DocSetModified(doc, false);
        if (doc->views) ViewLayoutDocViews(doc);
    }
    StoreClose(reader);
    EndDiscard(doc, sitebox);
    return 1;
}

Crud* LoadDeleteURL(const char* url) { return url ? LoadDeleteStart(StrDup(url)) : nullptr; }

Crud* LoadDeleteStart(char* name) {
    Crud* request = CrudNewDelete(name);
    request->release = LoadDeleteRelease;
    return LoadStart(request, LoadDeleteDone, name);
}

namespace {

Crud* RetryDelete(void* context) { return LoadDeleteStart(static_cast<char*>(context)); }

// "Cannot Delete" in the status line of the window that shows what was to
// go, or in an error box when none shows it.
void TellCannotDelete(Doc* doc, Sitebox* box) {
    void* record = nullptr;
    if (doc && doc->views && doc->views->window && !PageWinIsPrintView(doc->views)) record = doc->views;
    else if (!doc && box && box->window) record = box->window;
    if (!record) {
        MsgError(STR_CANNOT_DELETE);
        return;
    }
    char text[64];
    if (!xvt_res_get_str(STR_CANNOT_DELETE, text, sizeof text)) text[0] = '\0';
    WinSetStatusText(record, text);
}

}  // namespace

int LoadDeleteDone(void* context, StoreId reply) {
    char* url = static_cast<char*>(context);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    if (info.status == 401 && reader && AuthQueueRetry(url, RetryDelete, url, LoadDeleteRelease)) {
        StoreClose(reader);
        return 0;
    }
    StoreClose(reader);
    Sitebox* box = SiteboxFind(url);
    Doc* doc = DocFindURL(url, "", nullptr);
    StyleSheet* sheet = StyleFind(url, nullptr, nullptr);
    Sitebox* parent = SiteboxFindForURL(url);
    // Any 2xx: a local back-end answers 205, a WebDAV server 204.
    if (info.status >= 200 && info.status <= 299) {
        DocRemove(doc);
        if (box) SiteboxDetach(box);
        if (sheet) StyleUnload(sheet);
        if (!doc && parent && parent != box) {
            SiteboxRemovePageByName(parent, NameLast(url));
            GraphRelayout(parent);
            parent->flags |= SITEBOX_CHANGED_ALONE;
        }
        // The Delete chooser lists its location again, so that the deleted
        // entry leaves its list.
        ChooserRefreshDelete(url);
    } else if (!doc && !box) {
        MsgError(STR_CANNOT_DELETE);
    } else if (box && (box->flags & SITEBOX_DELETE_ASKED)) {
        uint32_t id = box->id;
        int answer = MsgAsk("Delete Failed!", "Don't Close", "Close", nullptr, nullptr, nullptr,
                            "Delete Failed! Close Sitebox %.100s anyway?", box->base ? box->base : "");
        // The question waits for the user: the Sitebox may have gone meanwhile.
        if (answer == 2 && SiteboxFindById(id) == box) SiteboxDetach(box);
    } else {
        TellCannotDelete(doc, box);
    }
    MemFree(url);
    return 0;
}

void LoadDeleteRelease(void* context) { MemFree(context); }

const char* LoadURLType(const char* url) {
    // The wait follows a redirect to its target's answer and waits for the
    // user's credentials, so the type is that of the test asked for.
    int16_t never = 0;
    LoadWaitURLExists(url, &never);
    return LoadExistsType();
}
