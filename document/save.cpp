#include "document/save.h"

#include <string>

#include "document/load.h"
#include "document/loaddoc.h"
#include "document/services.h"
#include "kit/res.h"
#include "lib/crud.h"
#include "lib/form.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"
#include "sitebox/services.h"

namespace {

template <typename Context>
Context* ContextNew(const char* url) {
    auto* context = static_cast<Context*>(myalloc(sizeof(Context)));
    context->url = StrDup(url);
    return context;
}

constexpr long STRING_SAVED = 47;        // "Saved"
constexpr long STRING_SAVE_FAILED = 49;  // "Save failed"
// A Sitebox window's message is cut to this.
constexpr long MESSAGE_SIZE = 101;

int StoreSink(void* writer, int c) { return StorePutc(static_cast<StoreWriter*>(writer), c); }

void ShowSiteboxMessage(Sitebox* sitebox, long id) {
    char text[MESSAGE_SIZE];
    if (!xvt_res_get_str(id, text, sizeof text)) text[0] = '\0';
    if (sitebox && sitebox->window) SiteboxWinStatus(sitebox->window, text);
}

void SaveManifestFailed(Sitebox* sitebox) {
    SiteboxEndSaveAs(sitebox);
    ShowSiteboxMessage(sitebox, STRING_SAVE_FAILED);
}

Crud* RetryManifestStore(void* context) { return SaveManifestStore(static_cast<ManifestContext*>(context)); }

// The Location a store may follow: resolved against the target, on the
// target's own scheme, host and port, within the redirect limit; "" when it
// may not.
std::string StoreRedirect(const char* target, const char* location, int32_t followed) {
    if (followed >= LOAD_MAX_REDIRECTS || !location || !*location) return std::string();
    char* resolved = LoadResolveRef(target, location);
    std::string next = resolved ? resolved : "";
    MemFree(resolved);
    if (next.empty() || !NameIsUrl(target) || LoadOrigin(next.c_str()) != LoadOrigin(target)) return std::string();
    return next;
}

}  // namespace

SaveContext* SaveContextNew(Doc* doc, const char* url, void* view) {
    auto* context = ContextNew<SaveContext>(url);
    context->doc = doc;
    context->view = view;
    return context;
}

ManifestContext* ManifestContextNew(Sitebox* sitebox, const char* url) {
    auto* context = ContextNew<ManifestContext>(url);
    context->sitebox = sitebox;
    context->siteboxId = sitebox ? sitebox->id : 0;
    return context;
}

BundleContext* BundleContextNew(Sitebox* sitebox, const char* url, uint16_t flags) {
    auto* context = ContextNew<BundleContext>(url);
    context->sitebox = sitebox;
    context->flags = flags;
    return context;
}

void SaveContextRelease(void* context) {
    auto* c = static_cast<SaveContext*>(context);
    if (!c) return;
    MemFree(c->url);
    FormFree(c->form);
    StoreClose(c->body);
    MemFree(c);
}

void ManifestContextRelease(void* context) {
    auto* c = static_cast<ManifestContext*>(context);
    if (!c) return;
    MemFree(c->url);
    StoreClose(c->body);
    MemFree(c);
}

void BundleContextRelease(void* context) {
    auto* c = static_cast<BundleContext*>(context);
    if (!c) return;
    MemFree(c->url);
    delete c->writer;  // abandons the unfinished bundle
    StoreClose(c->body);
    MemFree(c);
}

int SavePageDone(void* context, StoreId reply) {
    StoreClose(StoreOpen(reply, nullptr));
    SaveContextRelease(context);
    return 0;
}

int SaveSiteboxManifest(Sitebox* sitebox, const char* base) {
    if (!sitebox) return 0;
    if (!base) base = sitebox->base;
    sitebox->flags &= uint16_t(~SITEBOX_SAVED);
    StoreWriter* writer = base ? StoreCreate(200, SITEBOX_MANIFEST_TYPE) : nullptr;
    if (!writer || ManifestWrite(sitebox, StoreSink, writer) < 0) {
        // Stored, a part of the manifest would replace the whole one.
        delete writer;
        SaveManifestFailed(sitebox);
        return 0;
    }
    // A write that failed only when the text went to disk finishes as the
    // error page "Out of Resources", which is no manifest either.
    StoredDocInfo info;
    StoreReader* body = StoreOpen(StoreFinish(writer), &info);
    if (!body || info.status != 200) {
        StoreClose(body);
        SaveManifestFailed(sitebox);
        return 0;
    }
    ManifestContext* context = ManifestContextNew(sitebox, NameJoinString(base, SITEBOX_MANIFEST).c_str());
    context->body = body;
    SaveManifestStore(context);
    return 0;
}

Crud* SaveManifestStore(ManifestContext* context) {
    Crud* request = CrudNewUpdate(context->url, nullptr, StoreReaderId(context->body));
    request->release = ManifestContextRelease;
    return LoadStart(request, SaveManifestDone, context);
}

int SaveManifestDone(void* p, StoreId reply) {
    auto* context = static_cast<ManifestContext*>(p);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    int status = reader ? info.status : 0;
    if (status == 301 || status == 302) {
        std::string next = StoreRedirect(context->url, info.type, context->redirects);
        if (!next.empty()) {
            StoreClose(reader);
            MemFree(context->url);
            context->url = StrDup(next.c_str());
            ++context->redirects;
            SaveManifestStore(context);
            return 0;
        }
    }
    if (status == 401 && AuthQueueRetry(context->url, RetryManifestStore, context, ManifestContextRelease)) {
        StoreClose(reader);
        return 0;
    }
    if (reader && (info.flags & STORE_FROM_SERVER)) LoadRememberServer(context->url);
    StoreClose(reader);
    // Found again by its id: the Sitebox may have gone while the store ran.
    Sitebox* sitebox = SiteboxFindById(context->siteboxId);
    if (sitebox) {
        if (status >= 200 && status <= 299) {
            SiteboxMarkSaved(sitebox);
            ShowSiteboxMessage(sitebox, STRING_SAVED);
        } else {
            SaveManifestFailed(sitebox);
        }
    }
    int answer = sitebox && !(sitebox->flags & SITEBOX_DIRTY);
    ManifestContextRelease(context);
    return answer;
}

int SaveBundleDone(void* context, StoreId reply) {
    StoreClose(StoreOpen(reply, nullptr));
    BundleContextRelease(context);
    return 0;
}
