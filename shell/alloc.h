// The memory functions the program hands the kit, and the purge that frees
// what can be rebuilt when the heap runs short.
#pragma once
#include <cstddef>

#include "kit/mem.h"

// Each tries the heap once and, on failure, gives up the caches that no
// caller can be in the middle of building (MemPurgeInAllocation) and
// answers null: the library then reports "out of memory".
void* AppMalloc(size_t size);
void* AppRealloc(void* ptr, size_t size);
void* AppCalloc(size_t size);
// The table given to the kit before it starts.
extern const KitMemFuncs AppMemFuncs;
void AppInstallMemFuncs();

// The level that frees everything at once (at exit).
constexpr int MEM_PURGE_ALL = 809;

// Frees memory at the level: the registered credentials, the store's cached
// documents and the images' ages (so that every picture no window shows
// goes), then the pictures no window shows and the documents the level
// allows (DocPurgeMemory).  Answers 1 when pictures or documents were
// freed: the store and the credentials do not count.  Runs at exit and
// outside allocations; a purge already running answers 0 at once.
int MemPurge(int level);
// The purge inside an allocation (the memory functions, the kit's report of
// a failed allocation): only the credentials, the store's cache and the
// images' ages, never a document or a picture that the caller may be
// building (a Doc being parsed has no view yet).  Answers 0.
int MemPurgeInAllocation(int level);
