#include "lib/memory.h"

#include "kit/dm.h"
#include "kit/mem.h"

void* myalloc(size_t size) {
    if (size > MEM_BLOCK_LIMIT) xvt_dm_post_warning("%s", "truncating myalloc request");
    return MemAllocWhole(size);
}

void* MemAllocWhole(size_t size) {
    // A zero-byte request still gets a block of its own, so null always means failure.
    void* p = xvt_mem_zalloc(size ? size : 1);
    if (!p) xvt_dm_post_fatal_exit("%s", "out of memory");
    return p;
}

void* myrealloc(void* ptr, size_t size) {
    if (size > MEM_BLOCK_LIMIT) xvt_dm_post_warning("%s", "truncating myrealloc request");
    if (!ptr) return xvt_mem_zalloc(size ? size : 1);
    return xvt_mem_realloc(ptr, size ? size : 1);
}

void MemFree(void* ptr) {
    if (ptr) xvt_mem_free(ptr);
}
