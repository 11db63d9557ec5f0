#include "document/copy.h"

#include "lib/crudtask.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

// The reply of a request waited for.  When the wait cannot run, the caller
// lets go of it and the request's end frees it (releasing its reply).
struct Waiter {
    StoreId reply = 0;
    bool abandoned = false;
};

int WaiterDone(void* context, StoreId reply) {
    auto* w = static_cast<Waiter*>(context);
    if (!w->abandoned) {
        w->reply = reply;
        return 1;
    }
    StoreClose(StoreOpen(reply, nullptr));
    delete w;
    return 1;
}

void WaiterRelease(void* context) {
    auto* w = static_cast<Waiter*>(context);
    if (w->abandoned) delete w;
}

}  // namespace

int CopyRunRequest(Crud* request, StoreReader** keep) {
    if (keep) *keep = nullptr;
    if (!request) return 0;
    auto* w = new Waiter;
    request->release = WaiterRelease;
    CrudSubmit(request, WaiterDone, w);
    if (!CrudWait(request)) {
        w->abandoned = true;
        return 0;
    }
    StoreId reply = w->reply;
    delete w;
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    if (!reader) return 0;
    int status = info.status;
    if (keep)
        *keep = reader;
    else
        StoreClose(reader);
    return status;
}

int CopyURLToFilePlain(const char* source, const char* destination, Sitebox*, PageView*) {
    if (!source || !destination) return 0;
    MsgTrace("### CopyURLToFile %s %s\n", source, destination);
    StoreReader* content = nullptr;
    if (!IsSuccess(CopyRunRequest(CrudNewGet(source, nullptr), &content))) {
        StoreClose(content);
        MsgError(STR_CANNOT_READ, source);
        return 0;
    }
    // The open reader holds the fetched document while the store reads it.
    int stored = CopyRunRequest(CrudNewUpdate(destination, nullptr, StoreReaderId(content)), nullptr);
    StoreClose(content);
    if (!IsSuccess(stored)) {
        MsgError(STR_CANNOT_WRITE, destination);
        return 0;
    }
    StoreFlush(destination);
    return 1;
}

int SaveStyleSheetToURL(StyleSheet* sheet, const char* url, int16_t mode, Sitebox* sitebox, Doc*) {
    if (!sheet || !url) return 0;
    // Writing the text clears the flag; a store that fails must not leave it clear.
    unsigned modified = sheet->flags & STYLE_MODIFIED;
    StoreWriter* writer = StoreCreate(200, STYLE_MIME_TYPE);
    int saved = StyleSave(writer, url, sheet, mode, sitebox);
    if (saved <= 0) {
        // A failed image copy has told the user already; a failed write has not.
        bool writeFailed = writer->failed;
        delete writer;
        if (writeFailed) MsgError(STR_CANNOT_WRITE, url);
        return saved;
    }
    StoreReader* body = StoreOpen(StoreFinish(writer), nullptr);
    int stored = CopyRunRequest(CrudNewUpdate(url, nullptr, StoreReaderId(body)), nullptr);
    StoreClose(body);
    if (!IsSuccess(stored)) {
        sheet->flags |= modified;
        MsgError(STR_CANNOT_WRITE, url);
        return 0;
    }
    StoreFlush(url);
    return 1;
}

CopyContext* CopyContextNew(const char* destination, Sitebox* sitebox, void* view) {
    auto* context = static_cast<CopyContext*>(myalloc(sizeof(CopyContext)));
    context->destination = StrDup(destination);
    context->storeUrl = StrDup(destination);
    context->sitebox = sitebox;
    context->view = view;
    return context;
}

void CopyContextRelease(void* context) {
    auto* c = static_cast<CopyContext*>(context);
    if (!c) return;
    StoreClose(c->body);
    MemFree(c->destination);
    MemFree(c->storeUrl);
    MemFree(c->mimeType);
    MemFree(c);
}

int LoadCopyStoreDone(void* context, StoreId reply) {
    StoreClose(StoreOpen(reply, nullptr));
    CopyContextRelease(context);
    return 0;
}
