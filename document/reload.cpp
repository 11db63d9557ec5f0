#include "document/reload.h"

#include "document/doc.h"
#include "document/imageload.h"
#include "document/load.h"
#include "kit/app.h"
#include "kit/cursor.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/error.h"
#include "lib/gif.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "shell/services.h"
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

int LoadReloadDocDone(void*, StoreId reply) {
    StoreClose(StoreOpen(reply, nullptr));
    return 0;
}

Crud* LoadDeleteURL(const char* url) { return url ? LoadDeleteStart(StrDup(url)) : nullptr; }

Crud* LoadDeleteStart(char* name) {
    Crud* request = CrudNewDelete(name);
    request->release = LoadDeleteRelease;
    return LoadStart(request, LoadDeleteDone, name);
}

int LoadDeleteDone(void* context, StoreId reply) {
    StoreClose(StoreOpen(reply, nullptr));
    MemFree(context);
    return 0;
}

void LoadDeleteRelease(void* context) { MemFree(context); }
