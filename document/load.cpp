#include "document/load.h"

#include "lib/form.h"
#include "lib/gif.h"
#include "lib/memory.h"
#include "lib/strings.h"

LoadContext* LoadContextNew(void* view, const char* url) {
    auto* context = static_cast<LoadContext*>(myalloc(sizeof(LoadContext)));
    context->view = view;
    context->url = StrDup(url);
    return context;
}

void LoadContextFree(LoadContext* context) {
    if (!context) return;
    FormFree(context->form);
    MemFree(context->url);
    MemFree(context->firstUrl);
    MemFree(context->fragment);
    MemFree(context->destination);
    GifClose(context->gifLoader);  // before the reader it reads from
    StoreClose(context->progress);
    MemFree(context);
}

void LoadContextRelease(void* context) { LoadContextFree(static_cast<LoadContext*>(context)); }

int LoadPageDone(void* context, StoreId reply) {
    StoreClose(StoreOpen(reply, nullptr));
    LoadContextFree(static_cast<LoadContext*>(context));
    return 0;
}
