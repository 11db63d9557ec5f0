/*
 * Keeps one process-wide mode value for callers to swap and restore.
 */
#include "plat/system.h"

namespace {
uint32_t g_error_mode = 0;
}

uint32_t SetErrorMode(uint32_t mode) {
    uint32_t old = g_error_mode;
    g_error_mode = mode;
    return old;
}

uint32_t GetFreeSystemResources(uint32_t) { return 100; }
