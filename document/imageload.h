// Image loads: fetching an inline picture for its image cache entry and
// decoding it by its type (GIF, JPEG, XBM, or the kit's own reader).
#pragma once

struct ImageCacheEntry;
struct PageView;

// Fetches and decodes the entry's picture for the view (which names the
// requesting page; may be null), waiting when wait is set.  Answers non-zero
// when the entry is loaded on return.  It writes "Image readin of URL" to
// the debug trace; an entry already loaded needs nothing more.  For now a
// local file is decoded at once: the entry takes the picture and its size,
// or the broken placeholder and IMAGE_BROKEN, and is then loaded; a network
// URL stays pending (marked IMAGE_FETCHING): nothing fetches it yet.
int LoadImage(ImageCacheEntry* entry, PageView* view, int wait);
