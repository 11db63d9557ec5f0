#include "kit/mem.h"

#include <cstdlib>
#include <cstring>

#include <malloc.h>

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

// Small blocks freed are kept by size for the next requests of their size.
// A page's tree is thousands of small blocks, freed together when the page
// goes and asked for again by the next one: more than glibc's own per-thread
// cache holds (seven a size), so without this most of them took its slower
// paths both ways.  The blocks kept are the heap's own, so any of them may be
// reallocated or given back to free() as usual; at most KEEP_BYTES are kept,
// and a request the heap refuses empties the cache first.  The sanitizer
// build keeps none, so that a block used after its free is still caught.
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool KEEP_BLOCKS = false;
#else
constexpr bool KEEP_BLOCKS = true;
#endif
constexpr size_t STEP = 16;           // the size classes: 16, 32, ... bytes
constexpr size_t CLASSES = 33;        // up to 512 bytes
constexpr size_t KEEP_BYTES = 8 << 20;

struct Kept {
    void* first[CLASSES];  // each block's first word links to the next
    size_t bytes;
};
thread_local Kept g_kept;

void* TakeKept(size_t size) {
    size_t k = (size + STEP - 1) / STEP;
    if (k == 0 || k >= CLASSES || !g_kept.first[k]) return nullptr;
    void* p = g_kept.first[k];
    std::memcpy(&g_kept.first[k], p, sizeof(void*));
    g_kept.bytes -= k * STEP;
    return p;
}

// A block of the class its usable size fills (every class's size fits in it).
bool Keep(void* ptr) {
    size_t k = malloc_usable_size(ptr) / STEP;
    if (k == 0 || k >= CLASSES || g_kept.bytes + k * STEP > KEEP_BYTES) return false;
    std::memcpy(ptr, &g_kept.first[k], sizeof(void*));
    g_kept.first[k] = ptr;
    g_kept.bytes += k * STEP;
    return true;
}

void ReleaseKept() {
    for (void*& first : g_kept.first) {
        while (first) {
            void* p = first;
            std::memcpy(&first, p, sizeof(void*));
            std::free(p);
        }
    }
    g_kept.bytes = 0;
}

// A small request is rounded up to its class, so that its block can serve
// any request of the class once freed.
void* HeapBlock(size_t size) {
    if (KEEP_BLOCKS) {
        if (void* p = TakeKept(size)) return p;
        if (size > 0 && size < (CLASSES - 1) * STEP) size = (size + STEP - 1) / STEP * STEP;
    }
    void* p = std::malloc(size);
    if (!p && KEEP_BLOCKS && g_kept.bytes) {
        ReleaseKept();
        p = std::malloc(size);
    }
    return p;
}

}  // namespace

void* KitHeapAlloc(size_t size) { return HeapRefuses(size) ? nullptr : HeapBlock(size); }
void* KitHeapZalloc(size_t size) {
    if (HeapRefuses(size)) return nullptr;
    if (!KEEP_BLOCKS || size >= (CLASSES - 1) * STEP) return std::calloc(1, size);
    void* p = HeapBlock(size);
    if (p) std::memset(p, 0, size);
    return p;
}
void* KitHeapRealloc(void* ptr, size_t size) {
    if (HeapRefuses(size)) return nullptr;
    void* p = std::realloc(ptr, size);
    if (!p && KEEP_BLOCKS && g_kept.bytes) {
        ReleaseKept();
        p = std::realloc(ptr, size);
    }
    return p;
}
void KitHeapFree(void* ptr) {
    if (ptr && !(KEEP_BLOCKS && Keep(ptr))) std::free(ptr);
}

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
