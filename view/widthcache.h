// The width cache: the widths of the text runs and inline objects measured
// while the last line was broken, so that placing that same line again at
// once (the typing fast path) takes them instead of measuring again.
//
// One for the whole program, keyed by the view and the line's start; the
// view records the start as its width-cache line.  It holds as many runs and
// objects as the line has.  A run is known by where it starts and how long
// it is, so the placing walk takes a width only for the very run measured.
#pragma once
#include <cstdint>

struct PageView;

// Empties the cache and keys it to the line of the view starting there.
void ViewWidthCacheReset(PageView* view, const char* lineStart);
// Records the width of the run of count bytes at text, or of the object of
// the marker at it.
void ViewWidthCacheAddRun(const char* text, int32_t count, int32_t width);
void ViewWidthCacheAddObject(const char* marker, int32_t width);
// Whether the cache holds the line of the view starting there.
bool ViewWidthCacheHolds(const PageView* view, const char* lineStart);
// The width measured for that run, or -1.  Runs are asked for in the order
// they were measured; one never measured (or measured otherwise) answers -1.
int32_t ViewWidthCacheRun(const char* text, int32_t count);
// Forgets a view that goes.
void ViewWidthCacheForget(const PageView* view);
