/*
 * Keeps the widths measured for one line in a single global record, so a reset for another line or
 * view discards the earlier ones. A reset must come before the add calls, which drop their widths
 * while no view is set. Lookups move nextRun forward, so a run once matched is passed over until
 * the next reset.
 */
#include "view/widthcache.h"

#include <vector>

#include "view/pageview.h"

namespace {

struct Measured {
    const char* at;
    int32_t count;  // bytes of a run; -1 for an object
    int32_t width;
};

struct WidthCache {
    const PageView* view = nullptr;
    std::vector<Measured> runs;
    std::vector<Measured> objects;
    size_t nextRun = 0;  // where the placing walk looks first
};

WidthCache g_cache;

}  // namespace

void ViewWidthCacheReset(PageView* view, const char* lineStart) {
    g_cache.view = view;
    g_cache.runs.clear();
    g_cache.objects.clear();
    g_cache.nextRun = 0;
    view->widthCacheLine = lineStart;
}

void ViewWidthCacheAddRun(const char* text, int32_t count, int32_t width) {
    if (g_cache.view) g_cache.runs.push_back({text, count, width});
}

void ViewWidthCacheAddObject(const char* marker, int32_t width) {
    if (g_cache.view) g_cache.objects.push_back({marker, -1, width});
}

bool ViewWidthCacheHolds(const PageView* view, const char* lineStart) {
    return g_cache.view && g_cache.view == view && view->widthCacheLine == lineStart;
}

int32_t ViewWidthCacheRun(const char* text, int32_t count) {
    // Runs come in text order: the walk resumes where the last one was found.
    for (size_t i = g_cache.nextRun; i < g_cache.runs.size(); ++i) {
        const Measured& run = g_cache.runs[i];
        // A miss leaves nextRun where it was, so later runs can still be found.
        if (run.at > text) break;
        if (run.at == text) {
            // The run is used up even when its length differs: measured as 8 bytes and asked for
            // as 5, it answers -1.
            g_cache.nextRun = i + 1;
            return run.count == count ? run.width : -1;
        }
    }
    return -1;
}

void ViewWidthCacheForget(const PageView* view) {
    if (g_cache.view == view) {
        g_cache.view = nullptr;
        g_cache.runs.clear();
        g_cache.objects.clear();
        g_cache.nextRun = 0;
    }
}
