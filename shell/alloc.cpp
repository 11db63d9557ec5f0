#include "shell/alloc.h"

const KitMemFuncs AppMemFuncs = {AppMalloc, KitHeapFree, AppRealloc, AppCalloc};

void AppInstallMemFuncs() { KitMemSetFuncs(&AppMemFuncs); }

void* AppMalloc(size_t size) {
    for (int level = 0;; ++level) {
        if (void* p = KitHeapAlloc(size)) return p;
        if (!MemPurge(level)) return nullptr;
    }
}

void* AppRealloc(void* ptr, size_t size) {
    for (int level = 0;; ++level) {
        if (void* p = KitHeapRealloc(ptr, size)) return p;
        if (!MemPurge(level)) return nullptr;
    }
}

void* AppCalloc(size_t size) {
    for (int level = 0;; ++level) {
        if (void* p = KitHeapZalloc(size)) return p;
        if (!MemPurge(level)) return nullptr;
    }
}

// Nothing the program caches exists yet: the caches (store, images, documents)
// free themselves here as they are built.
int MemPurge(int) { return 0; }
