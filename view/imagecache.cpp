#include "view/imagecache.h"

#include <string>

#include "kit/image.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"

namespace {

constexpr short kIconSide = 32;

IMAGE g_broken = nullptr;
IMAGE g_pending = nullptr;
ImageCacheEntry* g_entries = nullptr;

// Null when the kit has no memory for it; the next use tries again.
IMAGE IconMake() {
    IMAGE icon = xvt_image_create(IMAGE_MONO, kIconSide, kIconSide);
    xvt_image_fill_rect(icon, SysBackColor, nullptr);
    return icon;
}

// The key of a reference.  A local name that cannot be made canonical (no
// current directory) is taken as written rather than as "".
std::string ImageKey(const char* ref, const char* base, const char* fallback) {
    std::string url;
    if (!UrlResolveString(ref, base, fallback, url)) url = ref ? ref : "";
    return url;
}

ImageCacheEntry* ImageLookUp(const std::string& url) {
    for (ImageCacheEntry* entry = g_entries; entry; entry = entry->next)
        if (NameCompare(entry->url, url.c_str()) == 0) return entry;
    return nullptr;
}

ImageCacheEntry* ImageAdd(const std::string& url) {
    auto* entry = static_cast<ImageCacheEntry*>(myalloc(sizeof(ImageCacheEntry)));
    entry->url = StrDup(url.c_str());
    entry->image = ImagePendingIcon();
    entry->next = g_entries;
    g_entries = entry;
    return entry;
}

}  // namespace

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
    if (!entry || !entry->image || entry->image == g_pending) return nullptr;
    return entry;
}

void ImageRequest(ImageCacheEntry*, PageView*, int) {}

ImageCacheEntry* ImageGetAndRequest(const char* ref, const char* base, const char* fallback, PageView* view,
                                    int wait) {
    ImageCacheEntry* entry = ImageGetEntry(ref, base, fallback);
    ImageRequest(entry, view, wait);
    return entry;
}

ImageCacheEntry* ImageLoad(const char* ref, const char* base, const char* fallback, PageView* view) {
    return ImageGetAndRequest(ref, base, fallback, view, 0);
}

IMAGE ImageBrokenIcon() {
    if (!g_broken) g_broken = IconMake();
    return g_broken;
}

IMAGE ImagePendingIcon() {
    if (!g_pending) g_pending = IconMake();
    return g_pending;
}
