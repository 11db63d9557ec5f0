#include "kit/mem.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <malloc.h>

namespace {

long g_fail_after = -1;  // calls left before the heap fails; negative: never
size_t g_fail_above = 0;
bool g_fail_rules = false;  // either rule is on

[[gnu::noinline]] bool RuleRefuses(size_t size) {
    if (g_fail_above > 0 && size > g_fail_above) return true;
    if (g_fail_after < 0) return false;
    if (g_fail_after == 0) return true;
    --g_fail_after;
    return false;
}

inline bool HeapRefuses(size_t size) { return g_fail_rules && RuleRefuses(size); }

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
//
// Each class keeps its blocks' addresses in an array of its own rather than
// in a list linked through the blocks, so that handing a block out reads
// nothing inside it: the blocks lie where the last page's tree was, mostly
// out of the cache by now.  Keeping and handing out a block are a few
// instructions each; everything else (the first block of a class, an array
// to grow, the heap itself) is a call out of the way.
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool KEEP_BLOCKS = false;
#else
constexpr bool KEEP_BLOCKS = true;
#endif
constexpr size_t STEP = 16;           // the size classes: 16, 32, ... bytes
constexpr size_t CLASSES = 33;        // up to 512 bytes
constexpr size_t KEEP_BYTES = 8 << 20;

struct KeptClass {
    void** blocks;  // the blocks kept, the next one handed out last
    size_t count;
    size_t room;
};
struct Kept {
    KeptClass classes[CLASSES];
    size_t bytes;
};
thread_local Kept g_kept;

// The class of a request, 0 for none (an empty request or a large one).
inline size_t RequestClass(size_t size) {
    size_t k = (size + STEP - 1) / STEP;
    return k < CLASSES ? k : 0;
}

// The class of a block of the heap's: its usable size over STEP.  glibc
// keeps a block's size in the word before it (a multiple of 16, with flags
// in the low bits), which malloc_usable_size reads too; but that call also
// reads the word after the block to check that it is in use, a second miss
// of the cache for a block freed long after it was written.  The word is
// read alone where a test at the first free shows it giving the same class.
inline size_t ClassInFront(const void* ptr) {
    size_t word;
    std::memcpy(&word, reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(ptr) - sizeof word), sizeof word);
    return (word >> 4) - 1;  // usable: the size less one word (two for a block of its own mapping)
}
std::atomic<int> g_class_in_front{0};  // 1: so, -1: not so, 0: not tested yet

bool TestClassInFront() {
    for (size_t size : {1, 24, 25, 40, 100, 500, 1000, 5000, 200000}) {
        void* p = std::malloc(size);
        if (!p) return false;
        bool same = ClassInFront(p) == malloc_usable_size(p) / STEP;
        std::free(p);
        if (!same) return false;
    }
    return true;
}

// Gives every block kept back to the heap, and the arrays too: the heap is
// short, or the thread ends.
void ReleaseKept() {
    for (KeptClass& c : g_kept.classes) {
        while (c.count) std::free(c.blocks[--c.count]);
        std::free(c.blocks);
        c = KeptClass{};
    }
    g_kept.bytes = 0;
}

// A thread's blocks go back to the heap when it ends; what it frees after
// that goes straight there.
thread_local bool g_kept_closed = false;
struct KeptCloser {
    ~KeptCloser() {
        ReleaseKept();
        g_kept_closed = true;
    }
};

// Keeps a block of class k where its class's array has room and the cache
// is not full.
inline bool KeepInRoom(void* ptr, size_t k) {
    if (k - 1 >= CLASSES - 1 || g_kept.bytes + k * STEP > KEEP_BYTES) return false;  // k == 0 too
    KeptClass& c = g_kept.classes[k];
    if (c.count == c.room) return false;
    c.blocks[c.count++] = ptr;
    g_kept.bytes += k * STEP;
    return true;
}

// A request no kept block serves, or one made while a refusal rule is on.
// A small request is rounded up to its class, so that its block can serve
// any request of the class once freed.
[[gnu::noinline]] void* HeapBlock(size_t size) {
    if (HeapRefuses(size)) return nullptr;
    size_t k = KEEP_BLOCKS ? RequestClass(size) : 0;
    if (k && g_kept.classes[k].count) {
        g_kept.bytes -= k * STEP;
        return g_kept.classes[k].blocks[--g_kept.classes[k].count];
    }
    if (k) size = k * STEP;
    void* p = std::malloc(size);
    if (!p && KEEP_BLOCKS && g_kept.bytes) {
        ReleaseKept();
        p = std::malloc(size);
    }
    return p;
}

// Frees a block that the fast path of KitHeapFree did not keep: kept after
// all once the heap's sizes have been tested or its class's array has grown,
// otherwise given back to the heap.
[[gnu::noinline]] void FreeBlock(void* ptr) {
    if (!ptr) return;
    if (!KEEP_BLOCKS) return std::free(ptr);
    int in_front = g_class_in_front.load(std::memory_order_relaxed);
    if (in_front == 0) {
        in_front = TestClassInFront() ? 1 : -1;
        g_class_in_front.store(in_front, std::memory_order_relaxed);
    }
    size_t k = in_front > 0 ? ClassInFront(ptr) : malloc_usable_size(ptr) / STEP;
    if (k > 0 && k < CLASSES && !g_kept_closed) {
        KeptClass& c = g_kept.classes[k];
        if (c.count == c.room) {
            static thread_local KeptCloser closer;  // the first array of the thread sets it
            (void)closer;
            size_t room = c.room ? 2 * c.room : 256;
            if (void* grown = std::realloc(c.blocks, room * sizeof(void*))) {
                c.blocks = static_cast<void**>(grown);
                c.room = room;
            }
        }
    }
    if (!KeepInRoom(ptr, k)) std::free(ptr);
}

}  // namespace

// The paths of a block kept or handed out again take no call.
void* KitHeapAlloc(size_t size) {
    if (KEEP_BLOCKS && !g_fail_rules) {
        size_t k = RequestClass(size);
        KeptClass& c = g_kept.classes[k];
        if (c.count) {  // class 0 keeps none
            g_kept.bytes -= k * STEP;
            return c.blocks[--c.count];
        }
    }
    return HeapBlock(size);
}
void* KitHeapZalloc(size_t size) {
    if (!KEEP_BLOCKS || !RequestClass(size)) return HeapRefuses(size) ? nullptr : std::calloc(1, size);
    void* p = KitHeapAlloc(size);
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
    if (KEEP_BLOCKS && ptr && g_class_in_front.load(std::memory_order_relaxed) > 0 &&
        KeepInRoom(ptr, ClassInFront(ptr)))
        return;
    FreeBlock(ptr);
}

void KitHeapFailAfter(long after_calls, size_t above_size) {
    g_fail_after = after_calls;
    g_fail_above = above_size;
    g_fail_rules = after_calls >= 0 || above_size > 0;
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
