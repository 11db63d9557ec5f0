#include "document/imageload.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kit/image.h"
#include "lib/gif.h"
#include "lib/mime.h"
#include "lib/strings.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/filespec.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// As much of a file of no known extension as its type is told from.
constexpr size_t kSniffBytes = 512;

std::string LocalImageType(const char* path, FILE* file) {
    const char* type = MimeTypeOfName(path);
    if (std::strcmp(type, "*/*") != 0) return type;
    unsigned char first[kSniffBytes];
    size_t n = std::fread(first, 1, sizeof first, file);
    std::rewind(file);
    return MimeSniff(first, n);
}

// Only a regular file is opened: a FIFO would block and a device may act on
// being opened.  Null when it gives no picture.
IMAGE LoadImageDecodeFile(const char* path) {
    FILE* file = NameOpenRegular(path);
    if (!file) return nullptr;
    std::string type = LocalImageType(path, file);
    IMAGE image = nullptr;
    if (StrIPrefix("image/gif", type.c_str())) {
        image = GifLoadFile(path);
    } else if (StrIPrefix("image/jpeg", type.c_str())) {
        image = ImageReadJpegFile(file);
    } else if (StrIPrefix("image/x-xbitmap", type.c_str())) {
        image = ImageReadXbmFile(file);
    } else if (StrIPrefix("image/", type.c_str())) {
        FILE_SPEC spec;
        if (NameToFileSpec(path, &spec)) image = xvt_image_read(&spec);
    }
    std::fclose(file);
    return image;
}

}  // namespace

int LoadImage(ImageCacheEntry* entry, PageView*, int) {
    if (!entry) return 0;
    MsgTrace("Image readin of %s\n", entry->url);
    if (entry->flags & IMAGE_LOADED) return 1;
    entry->flags |= IMAGE_FETCHING;
    if (NameIsUrl(entry->url)) return 0;
    IMAGE image = LoadImageDecodeFile(entry->url);
    // The JPEG reader answers the broken placeholder itself: that is a
    // failed load too.
    if (!image || image == ImagePendingIcon() || image == ImageBrokenIcon()) {
        entry->image = ImageBrokenIcon();
        entry->flags |= IMAGE_BROKEN;
    } else {
        short width = 0, height = 0;
        xvt_image_get_dimensions(image, &width, &height);
        entry->image = image;
        entry->width = width;
        entry->height = height;
        entry->flags &= uint16_t(~IMAGE_BROKEN);
    }
    entry->flags = uint16_t((entry->flags & ~IMAGE_FETCHING) | IMAGE_LOADED);
    return 1;
}
