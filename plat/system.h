// What the Windows program asked of the system as a whole, where this system
// has nothing to do.
#pragma once
#include <cstdint>

// The error mode that asked the system not to show its own boxes when a file
// or library cannot be opened.  Nothing here shows such boxes, so the mode is
// only kept, for the caller to put back: answers the mode that was set.
uint32_t SetErrorMode(uint32_t mode);

// The percentage of free system, graphics or user resources (kind 0, 1 or 2):
// this system has no such fixed pools, so always 100.
uint32_t GetFreeSystemResources(uint32_t kind);
