#include "kit/mem.h"

#include <cstdlib>

namespace {

long g_fail_after = -1;  // calls left before the heap fails; negative: never
size_t g_fail_above = 0;

bool HeapRefuses(size_t size) {
    if (g_fail_above > 0 && size > g_fail_above) return true;
    if (g_fail_after < 0) return false;
    if (g_fail_after == 0) return true;
    --g_fail_after;
    return false;
}

const KitMemFuncs g_heap_funcs = {KitHeapAlloc, KitHeapFree, KitHeapRealloc, KitHeapZalloc};
KitMemFuncs g_funcs = g_heap_funcs;

}  // namespace

void* KitHeapAlloc(size_t size) { return HeapRefuses(size) ? nullptr : std::malloc(size); }
void* KitHeapZalloc(size_t size) { return HeapRefuses(size) ? nullptr : std::calloc(1, size); }
void* KitHeapRealloc(void* ptr, size_t size) { return HeapRefuses(size) ? nullptr : std::realloc(ptr, size); }
void KitHeapFree(void* ptr) { std::free(ptr); }

void KitHeapFailAfter(long after_calls, size_t above_size) {
    g_fail_after = after_calls;
    g_fail_above = above_size;
}

void KitHeapFailNever() { KitHeapFailAfter(-1, 0); }

void KitMemSetFuncs(const KitMemFuncs* funcs) {
    g_funcs = funcs ? *funcs : g_heap_funcs;
    // A table may leave slots empty; those fall back to the heap.
    if (!g_funcs.alloc) g_funcs.alloc = KitHeapAlloc;
    if (!g_funcs.free) g_funcs.free = KitHeapFree;
    if (!g_funcs.realloc) g_funcs.realloc = KitHeapRealloc;
    if (!g_funcs.zalloc) g_funcs.zalloc = KitHeapZalloc;
}

void* xvt_mem_alloc(size_t size) { return g_funcs.alloc(size); }
void* xvt_mem_zalloc(size_t size) { return g_funcs.zalloc(size); }
void* xvt_mem_realloc(void* ptr, size_t size) { return g_funcs.realloc(ptr, size); }
void xvt_mem_free(void* ptr) { g_funcs.free(ptr); }
