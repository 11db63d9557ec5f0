// The memory functions the program hands the kit: each tries the heap and, on
// failure, frees what can be rebuilt at rising levels and tries again.
#pragma once
#include <cstddef>

#include "kit/mem.h"

void* AppMalloc(size_t size);
void* AppRealloc(void* ptr, size_t size);
void* AppCalloc(size_t size);
// The table given to the kit before it starts.
extern const KitMemFuncs AppMemFuncs;
void AppInstallMemFuncs();

// Frees memory for a failed allocation; non-zero when something was freed that
// a retry may use.
int MemPurge(int level);
