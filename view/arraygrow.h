// Growth of the arrays of the view's records (line tables, stacks, link areas,
// anchors, objects): through the program's allocator, which purges what it
// can and ends the program when nothing is left, so that no record is ever
// left half grown.
#pragma once
#include <cstddef>
#include <cstdint>

// The capacity after the next growth of one of capacity entries in steps of
// step: at least a step, and half again once that is more, so that a page of
// ten thousand links or lines grows in linear time.
int32_t ViewGrownCapacity(int32_t capacity, int32_t step);
// Resizes the array of capacity entries of size bytes each to newCapacity,
// the new entries zero-filled.  Blocks may pass the 64 KB the original data
// model allowed without a warning: the line tables of a long paragraph and the
// link areas of a long page do.
void ViewGrowArray(void** array, int32_t capacity, int32_t newCapacity, size_t size);
template <typename T>
void ViewGrowArray(T** array, int32_t capacity, int32_t newCapacity) {
    ViewGrowArray(reinterpret_cast<void**>(array), capacity, newCapacity, sizeof(T));
}
