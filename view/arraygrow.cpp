/*
 * Computes the next capacity of a growing array and resizes its block, replacing the caller's
 * pointer once the new entries are zeroed.
 */
#include "view/arraygrow.h"

#include <cstring>
#include <limits>

#include "kit/dm.h"
#include "kit/mem.h"

int32_t ViewGrownCapacity(int32_t capacity, int32_t step) {
    // In steps of 8, 10 entries become 18 and 100 become 150; the 64-bit sum can't overflow before
    // it is clamped.
    int64_t grown = int64_t(capacity) + (capacity / 2 > step ? capacity / 2 : step);
    constexpr int64_t most = std::numeric_limits<int32_t>::max();
    return int32_t(grown < most ? grown : most);
}

void ViewGrowArray(void** array, int32_t capacity, int32_t newCapacity, size_t size) {
    if (newCapacity <= capacity) return;
    void* grown = xvt_mem_realloc(*array, size_t(newCapacity) * size);
    if (!grown) xvt_dm_post_fatal_exit("%s", "out of memory");
    std::memset(static_cast<char*>(grown) + size_t(capacity) * size, 0, size_t(newCapacity - capacity) * size);
    *array = grown;
}
