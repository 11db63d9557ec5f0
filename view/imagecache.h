// The inline image cache: one entry for each image URL that a page shows,
// shared by every view and document that shows it, the decision whether and
// when its picture is fetched, the queue of fetches that wait for their file
// to be free, the marks of the memory trimmer, and the two placeholders a
// picture is shown as until it has arrived or when it cannot be shown.
#pragma once
#include <array>
#include <cstdint>

#include "kit/image.h"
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

// What ImageAgeAll sets every age to: past any trimming threshold.
constexpr int32_t IMAGE_AGE_ALL = 1000;

// The budget for decoded pictures: the bytes of pixels all kit images hold
// together (KitImageBytes).  A setting, 256 MB unless the preferences say
// otherwise.  A page of pictures that each claim a large size would
// otherwise take gigabytes.
constexpr int64_t IMAGE_MEMORY_DEFAULT = int64_t(256) << 20;
extern int64_t ImageMemoryBudget;
// A picture of more pixels than this is refused whatever the budget: 48
// megapixels, more than a camera's photograph, less than what a small file
// can claim (16384 by 4096).
constexpr int64_t IMAGE_MAX_PIXELS = int64_t(48) << 20;
// Asked by every reader once a picture's size is known and before its image
// is made: true when a picture of that size and kit image format may be
// decoded.  Refused are a picture above IMAGE_MAX_PIXELS and one that alone
// would pass the budget; when the pictures held already and this one would
// pass it, the trimmer's pass (ImageSetTrimmer) runs first, and the picture
// is refused only when it is still passed.  A refused picture shows the
// broken placeholder.
bool ImageBudgetAdmit(int32_t width, int32_t height, IMAGE_FORMAT format);
// The bytes a picture of that size and format holds in the kit.
int64_t ImageBytes(int32_t width, int32_t height, IMAGE_FORMAT format);
// The pass that gives up pictures no window shows (the shell's memory
// trimmer), run when a picture would pass the budget; answers non-zero when
// it gave one up.  None until the shell installs it.
using ImageTrimmer = int (*)();
void ImageSetTrimmer(ImageTrimmer trimmer);

// The look-ups resolve the reference against the page's URL (base) and BASE
// HREF (fallback); the fragment is dropped.  Entries are never removed and
// their URLs never change, so whoever holds one may keep it.  An index by
// URL stands beside the list, so a look-up does not walk it.
// A new entry at the head of the list, showing the pending placeholder.
ImageCacheEntry* ImageNewEntry(const char* ref, const char* base, const char* fallback);
// The newest entry of the URL (names compared exactly, local paths too);
// made when there is none.
ImageCacheEntry* ImageGetEntry(const char* ref, const char* base, const char* fallback);
// The same look-up without making an entry; an entry still showing the
// pending placeholder has no picture and gives null too.
ImageCacheEntry* ImageFind(const char* ref, const char* base, const char* fallback);

// Asks for the entry's picture for the view (which may be null; it names
// the requesting page).  Nothing happens once the session is ending
// (KitAppSessionEnding), while image fetches are suspended,
// while a fetch of the entry is queued or running, once it has loaded, or
// for a network URL while remote images are off.  When the entry's file is
// still being written by a transfer the fetch is queued for a later tick;
// with wait set the transfers are run to their end first instead, except
// inside a pass over the task tree, where they cannot be, so it is queued
// too.  Otherwise LoadImage fetches it (waiting when asked).
void ImageRequest(ImageCacheEntry* entry, PageView* view, bool wait);
// ImageGetEntry, then ImageRequest of the entry.
ImageCacheEntry* ImageGetAndRequest(const char* ref, const char* base, const char* fallback, PageView* view,
                                    bool wait);
// The usual way a view asks for a picture: ImageGetAndRequest without waiting.
ImageCacheEntry* ImageLoad(const char* ref, const char* base, const char* fallback, PageView* view);
// The same, waiting for the picture: for those who need it at once.
ImageCacheEntry* ImageLoadWait(const char* ref, const char* base, const char* fallback, PageView* view);

// Queues a fetch of the entry for the view and marks it IMAGE_FETCHING; the
// queue runs newest first.  When no memory is left for it, the transfers
// are run to their end (outside a pass) and the fetch starts at once.
void ImageQueueFetch(ImageCacheEntry* entry, PageView* view);
// Starts the queued fetches from the newest on, each without waiting, until
// one whose file is still being written: it and all older ones wait for a
// later tick.  The timer tick calls it.
void ImageRunFetchQueue();
// A view that is being freed: queued fetches, waits and decodings that named
// it go on without it.
void ImageForgetView(PageView* view);
// Empties the queue, clearing IMAGE_FETCHING of what it held: for tests.
void ImageQueueReset();

// After a document and its images moved: the entry of the new reference
// (resolved as it stands) with the old one's picture.  An entry of the new
// URL that has a picture is answered as it is; without an old entry that has
// a picture, null.  Otherwise the new URL's entry (made when there is none,
// filled when it is still pending) takes the old one's picture and size and
// is loaded (broken too when the picture is the broken placeholder); the
// old entry shows the pending placeholder again, neither loaded nor
// fetching, and is marked IMAGE_GIVEN_UP.
ImageCacheEntry* ImageMoveToUrl(const char* newRef, const char* oldRef, const char* oldBase);
// Destroys the entry's picture unless it is a placeholder; the entry shows
// the pending placeholder, neither loaded nor fetching.  Answers its flags.
uint16_t ImageUnload(ImageCacheEntry* entry);

// For the memory trimmer: the start of a pass clears every IMAGE_SHOWN; a
// purge ages every entry to IMAGE_AGE_ALL; the pass walks the list from its
// first entry.
void ImageClearShownMarks();
void ImageAgeAll();
ImageCacheEntry* ImageFirstEntry();

// The placeholders: 32 by 32 two-colour images made on first use from the
// bits below, in the page background and text colours of that moment, then
// the same image every time.  They are never destroyed: whoever would
// destroy an entry's picture checks first that it is neither of them.
// Broken: a torn picture; pending: an outlined question mark.
IMAGE ImageBrokenIcon();
IMAGE ImagePendingIcon();
constexpr int32_t IMAGE_ICON_SIDE = 32;
constexpr int32_t IMAGE_ICON_BYTES = IMAGE_ICON_SIDE * IMAGE_ICON_SIDE / 8;
extern const std::array<uint8_t, IMAGE_ICON_BYTES> IMAGE_BROKEN_BITS;
extern const std::array<uint8_t, IMAGE_ICON_BYTES> IMAGE_PENDING_BITS;

// A two-colour image from packed 1-bit rows of (width + 7) / 8 bytes, the
// least significant bit leftmost: 0 bits in the page background colour, 1
// bits in the page text colour.  Null for no data, a side below 1 or above
// GIF_MAX_SIDE, or when the kit cannot make it.
IMAGE ImageFromBitmap(const uint8_t* bits, int32_t width, int32_t height);
// An 8-bit colour-mapped image of 16 greys from packed 4-bit rows of
// (width + 1) / 2 bytes, the high half of a byte the left pixel.  Entry i of
// its table is the grey 17 * i, but for entries 4 (64), 11 (192) and 13
// (224).  Null as for ImageFromBitmap.
IMAGE ImageFrom4Bit(const uint8_t* pixels, int32_t width, int32_t height);
