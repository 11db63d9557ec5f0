#include "document/save.h"

#include "lib/form.h"
#include "lib/memory.h"
#include "lib/strings.h"

namespace {

template <typename Context>
Context* ContextNew(const char* url) {
    auto* context = static_cast<Context*>(myalloc(sizeof(Context)));
    context->url = StrDup(url);
    return context;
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

int SaveManifestDone(void* context, StoreId reply) {
    StoreClose(StoreOpen(reply, nullptr));
    ManifestContextRelease(context);
    return 0;
}

int SaveBundleDone(void* context, StoreId reply) {
    StoreClose(StoreOpen(reply, nullptr));
    BundleContextRelease(context);
    return 0;
}
