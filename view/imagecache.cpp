/*
 * Turns image references into shared cache entries and decides when their pictures are loaded. A
 * reference is resolved to a key, looked up in g_index and, by the functions that may create,
 * added to both the index and the g_entries list. ImageRequest then uses the entry's flags and the
 * state of its file to ignore the request, load at once or put it on g_queue, which
 * ImageRunFetchQueue drains later. Queue nodes and waits hold bare view pointers, so
 * ImageForgetView must run before a view's memory goes. Decoded pictures are held to a common
 * budget through ImageBudgetAdmit.
 */
#include "view/imagecache.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "kit/app.h"
#include "kit/image.h"
#include "kit/mem.h"
#include "lib/gif.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "lib/url.h"
#include "lib/xlocal/names.h"
#include "view/imagedecode.h"
#include "view/viewhost.h"

namespace {

using IconArt = const char* const[IMAGE_ICON_SIDE];

// '#' is a text-colour pixel.  Each row must be IMAGE_ICON_SIDE long: a row
// of another length fails the build.
constexpr std::array<uint8_t, IMAGE_ICON_BYTES> IconBits(IconArt& art) {
    // Packs the rows least significant bit leftmost, the order ImageFromBitmap reads. The pixel at
    // x 10, y 2 goes to byte 2 * 32 / 8 + 10 / 8 = 9, bit 2.
    std::array<uint8_t, IMAGE_ICON_BYTES> bits{};
    for (int32_t y = 0; y < IMAGE_ICON_SIDE; ++y) {
        std::string_view row = art[y];
        if (row.size() != size_t(IMAGE_ICON_SIDE)) throw "an icon row is not 32 pixels";
        for (int32_t x = 0; x < IMAGE_ICON_SIDE; ++x)
            if (row[size_t(x)] == '#') bits[size_t(y * IMAGE_ICON_SIDE / 8 + x / 8)] |= uint8_t(1u << (x % 8));
    }
    return bits;
}

// A framed picture, a sun over hills, torn in two, the right half fallen.
constexpr IconArt kBrokenArt = {
    "................................",
    "................................",
    ".#############..................",
    ".#...........#..................",
    ".#............#.................",
    ".#...##......#...##############.",
    ".#..#..#....#.....#...........#.",
    ".#..#..#.....#.....#..........#.",
    ".#...##.......#...#...........#.",
    ".#.............#...#..........#.",
    ".#............#.....#.........#.",
    ".#...........#.....#..........#.",
    ".#............#...#...........#.",
    ".#.......#.....#...#..........#.",
    ".#......#.#...#.....#....#....#.",
    ".#.....#...#.#.....#....#.#...#.",
    ".#....#.....#.....#....#...#..#.",
    ".#...#.......#.....#..#.....#.#.",
    ".#..#.........#.....##.......##.",
    ".#.#.........#.....#..........#.",
    ".##.........#.....#...........#.",
    ".#...........#.....#..........#.",
    ".#............#.....#.........#.",
    ".#...........#.....#..........#.",
    ".#############......#.........#.",
    "...................#..........#.",
    "..................#...........#.",
    "...................############.",
    "................................",
    "................................",
    "................................",
    "................................",
};

// The outline of a thick question mark.
constexpr IconArt kPendingArt = {
    "................................",
    "................................",
    "...............###..............",
    "............####.####...........",
    "...........##.......##..........",
    "..........##.........##.........",
    ".........##...#####...##........",
    ".........#..###...###..#........",
    "........##..#.......#..##.......",
    "........#...#.......#...#.......",
    "........#####.......#...#.......",
    "....................#...#.......",
    "....................#...#.......",
    "....................#..##.......",
    "..................###..#........",
    "..............#####...##........",
    "..............#......##.........",
    "..............#.....##..........",
    "..............#...###...........",
    "..............#...#.............",
    "..............#...#.............",
    "..............#...#.............",
    "..............#####.............",
    "................................",
    "................#...............",
    "..............#####.............",
    "..............#...#.............",
    "..............#...#.............",
    "..............#####.............",
    "................#...............",
    "................................",
    "................................",
};

// A fetch waiting for its file to be free.
struct FetchNode {
    FetchNode* next;
    ImageCacheEntry* entry;
    // Null when no view asked or the view has been freed since; the fetch still runs, as the entry
    // is shared.
    PageView* view;
};

// A view held across a wait that may free it; ImageForgetView clears it.
struct ViewWatch {
    // The watches live on the stack of RunTasksKeeping; nested waits form this chain, innermost
    // first.
    ViewWatch* next;
    PageView* view;
};

// Both stay null until first asked for, and a failed creation is tried again at the next call.
IMAGE g_broken = nullptr;
IMAGE g_pending = nullptr;
ImageCacheEntry* g_entries = nullptr;
// The newest entry of each URL.  Entries are never freed, so it never holds
// a stale pointer.
std::unordered_map<std::string, ImageCacheEntry*> g_index;
FetchNode* g_queue = nullptr;
ViewWatch* g_watches = nullptr;
ImageTrimmer g_trimmer = nullptr;

// RunTasks, keeping the view: a transfer run meanwhile may free it.
void RunTasksKeeping(PageView*& view) {
    // The watch is a local, so it must be unlinked before returning. Nested waits unlink theirs
    // first, which makes this one the head again. The caller's pointer comes back null if the view
    // was freed meanwhile.
    ViewWatch watch{g_watches, view};
    g_watches = &watch;
    ViewHostGet().runTasks();
    g_watches = watch.next;
    view = watch.view;
}

// Compares with the globals instead of calling the icon functions, so a mere test creates no icon.
// Null is not a placeholder.
bool IsPlaceholder(IMAGE image) { return image && (image == g_broken || image == g_pending); }

// The broken icon counts as a picture: ImageFind answers such an entry, and ImageMoveToUrl carries
// the icon over.
bool HasPicture(const ImageCacheEntry* entry) { return entry->image && entry->image != g_pending; }

// The key of a reference.  A local name that cannot be made canonical (no
// current directory) is taken as written rather than as "".
std::string ImageKey(const char* ref, const char* base, const char* fallback) {
    std::string url;
    if (!UrlResolveString(ref, base, fallback, url)) url = ref ? ref : "";
    return url;
}

ImageCacheEntry* ImageLookUp(const std::string& url) {
    auto found = g_index.find(url);
    return found == g_index.end() ? nullptr : found->second;
}

// A second entry for the same URL takes over the index, while the older one stays in the list,
// where walks over all entries still reach it.
ImageCacheEntry* ImageAdd(const std::string& url) {
    auto* entry = static_cast<ImageCacheEntry*>(myalloc(sizeof(ImageCacheEntry)));
    entry->url = StrDup(url.c_str());
    entry->image = ImagePendingIcon();
    entry->next = g_entries;
    g_entries = entry;
    g_index[url] = entry;
    return entry;
}

// Sides the kit's 16-bit coordinates hold, as the readers allow.
bool ImageSidesFit(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && width <= GIF_MAX_SIDE && height <= GIF_MAX_SIDE;
}

}  // namespace

int64_t ImageMemoryBudget = IMAGE_MEMORY_DEFAULT;

// A mapped picture of 10 by 5 takes rows of 12 bytes, 60 in all; in another format rows of 40, 200
// in all. The width is widened first, so the products do not overflow 32 bits.
int64_t ImageBytes(int32_t width, int32_t height, IMAGE_FORMAT format) {
    // Mapped images take a byte a pixel, the others a 32-bit word; each row
    // is padded to a whole word.
    int64_t row = format == IMAGE_MAPPED ? (int64_t(width) + 3) / 4 * 4 : int64_t(width) * 4;
    return row * height;
}

// A picture of 8192 by 6144 has exactly IMAGE_MAX_PIXELS and passes the first test. At 4 bytes a
// pixel it takes 192 MB, which fits a budget of 256 MB alone, but with 70 MB already held the
// trimmer has to run first.
bool ImageBudgetAdmit(int32_t width, int32_t height, IMAGE_FORMAT format) {
    if (width < 1 || height < 1 || int64_t(width) * height > IMAGE_MAX_PIXELS) return false;
    int64_t bytes = ImageBytes(width, height, format);
    // Tested before the trimmer runs, so that a picture that can never fit does not cost others
    // their place.
    if (bytes > ImageMemoryBudget) return false;
    if (KitImageBytes() + bytes <= ImageMemoryBudget) return true;
    if (g_trimmer) g_trimmer();
    // The total is read again rather than trusting the trimmer's answer: giving up one picture may
    // not be enough.
    return KitImageBytes() + bytes <= ImageMemoryBudget;
}

// With null no pass runs, and a picture that would exceed the budget is refused straight away.
void ImageSetTrimmer(ImageTrimmer trimmer) { g_trimmer = trimmer; }

// The header's extern declaration gives these constants external linkage; constexpr alone would
// keep them local to this unit.
constexpr std::array<uint8_t, IMAGE_ICON_BYTES> IMAGE_BROKEN_BITS = IconBits(kBrokenArt);
constexpr std::array<uint8_t, IMAGE_ICON_BYTES> IMAGE_PENDING_BITS = IconBits(kPendingArt);

// Makes an entry even when the URL has one; later look-ups then find the new one.
ImageCacheEntry* ImageNewEntry(const char* ref, const char* base, const char* fallback) {
    return ImageAdd(ImageKey(ref, base, fallback));
}

ImageCacheEntry* ImageGetEntry(const char* ref, const char* base, const char* fallback) {
    std::string url = ImageKey(ref, base, fallback);
    ImageCacheEntry* entry = ImageLookUp(url);
    return entry ? entry : ImageAdd(url);
}

ImageCacheEntry* ImageFind(const char* ref, const char* base, const char* fallback) {
    ImageCacheEntry* entry = ImageLookUp(ImageKey(ref, base, fallback));
    return entry && HasPicture(entry) ? entry : nullptr;
}

void ImageRequest(ImageCacheEntry* entry, PageView* view, bool wait) {
    // The session is ending: a page of pictures decoded one after another in
    // its layout would hold the end up.
    if (!entry || ViewHostGet().imageFetchSuspended() || KitAppSessionEnding()) return;
    if (entry->flags & (IMAGE_FETCHING | IMAGE_LOADED)) return;
    // The entry is left unmarked, so a later request can still fetch it once remote images are
    // allowed.
    if (!ViewHostGet().prefLoadRemoteImages() && NameIsUrl(entry->url)) return;
    bool busy = ViewHostGet().appIsDestinationBusy(entry->url);
    // Only outside a pass can the transfers be run to their end; inside one
    // the fetch waits in the queue, as reading the file now would read it
    // half written.
    if (busy && wait && TaskDepth() == 0) {
        // May set view to null; the load below then goes on without a requesting page.
        RunTasksKeeping(view);
        busy = false;
        // The transfers run may have asked for it meanwhile.
        if (entry->flags & (IMAGE_FETCHING | IMAGE_LOADED)) return;
    }
    if (busy)
        ImageQueueFetch(entry, view);
    else
        ViewHostGet().loadImage(entry, view, wait);
}

ImageCacheEntry* ImageGetAndRequest(const char* ref, const char* base, const char* fallback, PageView* view,
                                    bool wait) {
    // The entry comes back whatever became of the request, so its image may still be the pending
    // placeholder.
    ImageCacheEntry* entry = ImageGetEntry(ref, base, fallback);
    ImageRequest(entry, view, wait);
    return entry;
}

ImageCacheEntry* ImageLoad(const char* ref, const char* base, const char* fallback, PageView* view) {
    return ImageGetAndRequest(ref, base, fallback, view, false);
}

ImageCacheEntry* ImageLoadWait(const char* ref, const char* base, const char* fallback, PageView* view) {
    return ImageGetAndRequest(ref, base, fallback, view, true);
}

void ImageQueueFetch(ImageCacheEntry* entry, PageView* view) {
    if (!entry) return;
    // Comes from the kit's allocator, so the queue must release nodes with xvt_mem_free.
    auto* node = static_cast<FetchNode*>(xvt_mem_zalloc(sizeof(FetchNode)));
    if (!node) {
        if (TaskDepth() == 0) RunTasksKeeping(view);
        ViewHostGet().loadImage(entry, view, false);
        return;
    }
    *node = FetchNode{g_queue, entry, view};
    g_queue = node;
    // The mark makes ImageRequest ignore further requests, so an entry shown many times on a page
    // is queued once.
    entry->flags |= IMAGE_FETCHING;
}

// The head is read afresh each round, since a load may change the queue. The first busy file stops
// the loop, even if older fetches behind it could run.
void ImageRunFetchQueue() {
    while (g_queue && !ViewHostGet().appIsDestinationBusy(g_queue->entry->url)) {
        // Off the queue before the load: a load may queue others, which
        // then stand at the head and run next.
        FetchNode node = *g_queue;
        xvt_mem_free(g_queue);
        g_queue = node.next;
        // Cleared before the load, so that a mark standing afterwards is one set during the load.
        node.entry->flags &= uint16_t(~IMAGE_FETCHING);
        ViewHostGet().loadImage(node.entry, node.view, false);
    }
}

void ImageForgetView(PageView* view) {
    ImageDecodeForgetView(view);
    for (FetchNode* node = g_queue; node; node = node->next)
        if (node->view == view) node->view = nullptr;
    // Nested waits may hold the same view, so the walk does not stop at the first match.
    for (ViewWatch* watch = g_watches; watch; watch = watch->next)
        if (watch->view == view) watch->view = nullptr;
}

void ImageQueueReset() {
    while (g_queue) {
        FetchNode* node = g_queue;
        g_queue = node->next;
        node->entry->flags &= uint16_t(~IMAGE_FETCHING);
        xvt_mem_free(node);
    }
}

// The new name is resolved without a base, so it should be complete in itself. When both names
// give the same key, one of the two early returns ends the call: the entry either has a picture
// and is answered, or has none and gives null.
ImageCacheEntry* ImageMoveToUrl(const char* newRef, const char* oldRef, const char* oldBase) {
    std::string url = ImageKey(newRef, nullptr, nullptr);
    ImageCacheEntry* target = ImageLookUp(url);
    if (target && HasPicture(target)) return target;
    ImageCacheEntry* old = ImageFind(oldRef, oldBase, nullptr);
    if (!old) return nullptr;
    // One entry for the URL: views that already hold its pending entry get
    // the picture too.
    if (!target) target = ImageAdd(url);
    target->image = old->image;
    target->width = old->width;
    target->height = old->height;
    // IMAGE_FETCHING and IMAGE_SHOWN of the target survive; only the marks that describe its
    // picture are replaced.
    target->flags = uint16_t((target->flags & ~(IMAGE_BROKEN | IMAGE_GIVEN_UP)) | IMAGE_LOADED |
                             (old->flags & IMAGE_BROKEN));
    // A real picture must belong to one entry only: if both kept it, ImageUnload of one would
    // destroy the image the other still shows.
    old->image = ImagePendingIcon();
    old->flags = uint16_t((old->flags & ~(IMAGE_BROKEN | IMAGE_LOADED | IMAGE_FETCHING)) | IMAGE_GIVEN_UP);
    return target;
}

// Clearing IMAGE_LOADED is what lets ImageRequest fetch the picture again. Width and height keep
// their last values, and IMAGE_GIVEN_UP is not set here. A null entry answers 0.
uint16_t ImageUnload(ImageCacheEntry* entry) {
    if (!entry) return 0;
    if (entry->image && !IsPlaceholder(entry->image)) xvt_image_destroy(entry->image);
    entry->image = ImagePendingIcon();
    entry->flags &= uint16_t(~(IMAGE_LOADED | IMAGE_FETCHING));
    return entry->flags;
}

void ImageClearShownMarks() {
    for (ImageCacheEntry* entry = g_entries; entry; entry = entry->next) entry->flags &= uint16_t(~IMAGE_SHOWN);
}

// Frees nothing itself; it only makes the entries old enough for a later trimming pass.
void ImageAgeAll() {
    for (ImageCacheEntry* entry = g_entries; entry; entry = entry->next) entry->age = IMAGE_AGE_ALL;
}

ImageCacheEntry* ImageFirstEntry() { return g_entries; }

IMAGE ImageBrokenIcon() {
    if (!g_broken) g_broken = ImageFromBitmap(IMAGE_BROKEN_BITS.data(), IMAGE_ICON_SIDE, IMAGE_ICON_SIDE);
    return g_broken;
}

IMAGE ImagePendingIcon() {
    if (!g_pending) g_pending = ImageFromBitmap(IMAGE_PENDING_BITS.data(), IMAGE_ICON_SIDE, IMAGE_ICON_SIDE);
    return g_pending;
}

IMAGE ImageFromBitmap(const uint8_t* bits, int32_t width, int32_t height) {
    if (!bits || !ImageSidesFit(width, height)) return nullptr;
    IMAGE image = xvt_image_create(IMAGE_MONO, short(width), short(height));
    if (!image) return nullptr;
    // Filling with the background first leaves only the 1 bits to be set below.
    xvt_image_fill_rect(image, ViewHostGet().sysBackColor(), nullptr);
    // Rows start on whole bytes: at width 10 each takes 2 bytes, and pixel 9 is bit 1 of the
    // second.
    size_t rowBytes = size_t(width + 7) / 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = bits + size_t(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x)
            if ((row[x / 8] >> (x % 8)) & 1) xvt_image_set_pixel(image, PNT{short(y), short(x)}, ViewHostGet().sysTextColor());
    }
    return image;
}

IMAGE ImageFrom4Bit(const uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels || !ImageSidesFit(width, height)) return nullptr;
    IMAGE image = xvt_image_create(IMAGE_MAPPED, short(width), short(height));
    if (!image) return nullptr;
    constexpr short kGreys = 16;
    xvt_image_set_ncolors(image, kGreys);
    for (short i = 0; i < kGreys; ++i) {
        // Entry 5 is 85. The three exceptions replace 68, 187 and 221. The same value goes into
        // all three channels, so the result is a neutral grey.
        unsigned grey = i == 4 ? 64 : i == 11 ? 192 : i == 13 ? 224 : 17u * unsigned(i);
        xvt_image_set_clut(image, i, COLOR(grey << 16 | grey << 8 | grey));
    }
    // An odd width leaves a half byte unused: at width 5 a row takes 3 bytes, and pixel 4 is the
    // high half of the third.
    size_t rowBytes = size_t(width + 1) / 2;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = pixels + size_t(y) * rowBytes;
        uint8_t* out = xvt_image_get_scanline(image, short(y));
        for (int32_t x = 0; x < width; ++x) {
            uint8_t byte = in[x / 2];
            // What is stored is the index into the grey table, one byte a pixel, not a colour.
            out[x] = x % 2 ? byte & 0x0F : byte >> 4;
        }
    }
    return image;
}
