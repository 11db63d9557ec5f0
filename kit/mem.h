// The kit's memory calls.  They go through a table of functions that the
// program hands the kit before it starts (the shell's purge-and-retry hooks);
// until then, and in tests, they go straight to the heap.
#pragma once
#include <cstddef>

struct KitMemFuncs {
    void* (*alloc)(size_t size);
    void (*free)(void* ptr);
    void* (*realloc)(void* ptr, size_t size);
    void* (*zalloc)(size_t size);
};

// Installs the program's memory functions; null restores the heap's own.
void KitMemSetFuncs(const KitMemFuncs* funcs);

void* xvt_mem_alloc(size_t size);
void* xvt_mem_zalloc(size_t size);
void* xvt_mem_realloc(void* ptr, size_t size);
void xvt_mem_free(void* ptr);

// The heap below the memory functions.  Tests make it fail to exercise the
// purge: every call after the first `after_calls` calls, or every request above
// `above_size` bytes, answers null (a negative count or zero size turns that
// rule off; KitHeapFailNever turns both off).
void* KitHeapAlloc(size_t size);
void* KitHeapZalloc(size_t size);
void* KitHeapRealloc(void* ptr, size_t size);
void KitHeapFree(void* ptr);
void KitHeapFailAfter(long after_calls, size_t above_size);
void KitHeapFailNever();
