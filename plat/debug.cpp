/*
 * Sends debug text to the sink last set or, while that is null, to standard error, flushed at
 * once.
 */
#include "plat/debug.h"

#include <cstdio>

namespace {
PlatDebugSink g_sink = nullptr;
}

void OutputDebugString(const char* text) {
    if (!text) return;
    if (g_sink) {
        g_sink(text);
        return;
    }
    std::fputs(text, stderr);
    std::fflush(stderr);
}

PlatDebugSink PlatSetDebugSink(PlatDebugSink sink) {
    PlatDebugSink old = g_sink;
    g_sink = sink;
    return old;
}
