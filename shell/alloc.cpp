#include "shell/alloc.h"

#include "document/services.h"
#include "lib/credential.h"
#include "lib/store.h"
#include "shell/winreg.h"
#include "view/services.h"

const KitMemFuncs AppMemFuncs = {AppMalloc, KitHeapFree, AppRealloc, AppCalloc};

void AppInstallMemFuncs() { KitMemSetFuncs(&AppMemFuncs); }

namespace {

// A purge allocates (the store's flush, a closed document's views); an
// allocation failing inside it must not start another.
bool g_purging = false;

void PurgeCaches() {
    CrudFreeCredentials();
    StoreFlush(nullptr);
    ImageAgeAll();
}

}  // namespace

// The caches given up make room for what follows the failure (the "out of
// memory" report); the failed request itself is not tried again, since the
// purge answers 0 inside an allocation.
void* AppMalloc(size_t size) {
    if (void* p = KitHeapAlloc(size)) return p;
    MemPurgeInAllocation(0);
    return nullptr;
}

void* AppRealloc(void* ptr, size_t size) {
    if (void* p = KitHeapRealloc(ptr, size)) return p;
    MemPurgeInAllocation(0);
    return nullptr;
}

void* AppCalloc(size_t size) {
    if (void* p = KitHeapZalloc(size)) return p;
    MemPurgeInAllocation(0);
    return nullptr;
}

int MemPurge(int level) {
    if (g_purging) return 0;
    g_purging = true;
    PurgeCaches();
    int trimmed = WinTrimImageMemory();
    int purged = DocPurgeMemory(level);
    g_purging = false;
    return trimmed || purged ? 1 : 0;
}

int MemPurgeInAllocation(int) {
    if (g_purging) return 0;
    g_purging = true;
    PurgeCaches();
    g_purging = false;
    return 0;
}
