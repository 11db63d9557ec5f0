// The program's allocator.  Every block comes through the kit's memory
// functions, and so through the shell's purge-and-retry hooks.
#pragma once
#include <cstddef>

// A zero-filled block, never null: when no memory can be found even after the
// purge, the program ends with "out of memory".  A request above 65535 bytes
// shows the warning "truncating myalloc request" and is then met in full.
void* myalloc(size_t size);
// The same without the warning, for a block whose size the input decides
// and no limit was ever meant to bound (a setting's value read whole).
void* MemAllocWhole(size_t size);
// Resizes a block (a null pointer is allocated afresh, zero-filled).  Answers
// null when the kit cannot resize; the old block then stays valid.  A request
// above 65535 bytes shows "truncating myrealloc request" and is met in full.
void* myrealloc(void* ptr, size_t size);
// A null pointer is ignored.
void MemFree(void* ptr);

// The largest block of the original data model; larger requests are warned about.
constexpr size_t MEM_BLOCK_LIMIT = 65535;

// The base of the library's records (tasks, stored documents, their readers
// and writers): they come from the program allocator, so that running short
// purges the caches and finally ends the program with "out of memory" like
// every other allocation, instead of throwing.
struct MemObject {
    static void* operator new(size_t size) { return myalloc(size); }
    static void operator delete(void* ptr) { MemFree(ptr); }
};
