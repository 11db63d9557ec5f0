// The inline image cache: one entry for each image URL that a page shows,
// shared by every view and document that shows it, and the two placeholders
// a picture is shown as until it has arrived or when it cannot be shown.
#pragma once
#include <cstdint>

#include "kit/types.h"

struct PageView;

struct ImageCacheEntry {
    ImageCacheEntry* next;  // the list of all entries, newest first
    char* url;              // resolved against its page: the key; owned, never changes
    char* localCopy;        // no operation fills it
    IMAGE image;            // the decoded picture, or one of the placeholders
    uint16_t flags;         // IMAGE_* below
    int32_t age;            // trimming passes since the picture was last shown
    int32_t width;          // of the decoded picture
    int32_t height;
};

constexpr uint16_t IMAGE_BROKEN = 0x1;    // the load ended without a picture
constexpr uint16_t IMAGE_LOADED = 0x2;    // the load has completed, or the picture came from another URL
constexpr uint16_t IMAGE_FETCHING = 0x4;  // a fetch is queued or running
constexpr uint16_t IMAGE_GIVEN_UP = 0x8;  // the picture was trimmed or moved and must be fetched again
constexpr uint16_t IMAGE_SHOWN = 0x10;    // seen in a window during the current trimming pass

// The look-ups resolve the reference against the page's URL (base) and BASE
// HREF (fallback); the fragment is dropped.  Entries are never removed and
// their URLs never change, so whoever holds one may keep it.
// A new entry at the head of the list, showing the pending placeholder.
ImageCacheEntry* ImageNewEntry(const char* ref, const char* base, const char* fallback);
// The newest entry of the URL (names compared with case, local paths too);
// made when there is none.
ImageCacheEntry* ImageGetEntry(const char* ref, const char* base, const char* fallback);
// The same look-up without making an entry; an entry still showing the
// pending placeholder has no picture and gives null too.
ImageCacheEntry* ImageFind(const char* ref, const char* base, const char* fallback);

// Asks for the entry's picture for the view (which may be null), waiting for
// it when wait is set.  For now nothing is fetched: the entry stays pending.
void ImageRequest(ImageCacheEntry* entry, PageView* view, int wait);
// ImageGetEntry, then ImageRequest of the entry.
ImageCacheEntry* ImageGetAndRequest(const char* ref, const char* base, const char* fallback, PageView* view,
                                    int wait);
// The usual way a view asks for a picture: ImageGetAndRequest without waiting.
ImageCacheEntry* ImageLoad(const char* ref, const char* base, const char* fallback, PageView* view);

// The placeholders: 32 by 32 two-colour images made on first use, then the
// same image every time.  They are never destroyed: whoever would destroy an
// entry's picture checks first that it is neither of them.  For now both are
// blank (all page background colour).
IMAGE ImageBrokenIcon();
IMAGE ImagePendingIcon();
