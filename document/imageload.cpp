#include "document/imageload.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/doc.h"
#include "document/load.h"
#include "document/reload.h"
#include "kit/image.h"
#include "lib/crud.h"
#include "lib/gif.h"
#include "lib/lhtml/elem.h"
#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/strings.h"
#include "lib/xlocal/filespec.h"
#include "lib/xlocal/filesys.h"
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

// Who a decoding that goes on after the first slice delivers to.
struct DecodeFor {
    ImageCacheEntry* entry;
    PageView* view;
    bool background;
};

// A picture file by its type.  Only a regular file is opened: a FIFO would
// block and a device may act on being opened.  Null when it gives no picture,
// and when a JPEG decoding goes on between passes (ImageDecodeQueue, for the
// one the picture is for: queued is set then).
IMAGE DecodeFile(const char* path, const std::string& type, const DecodeFor& target, bool* queued) {
    FILE* file = NameOpenRegular(path);
    if (!file) return nullptr;
    IMAGE image = nullptr;
    if (StrIPrefix("image/gif", type.c_str())) {
        image = GifLoadFile(path);
    } else if (StrIPrefix("image/jpeg", type.c_str())) {
        ImageJpegDecode* decode = ImageJpegBegin(file);
        if (!ImageJpegContinue(decode, IMAGE_DECODE_SLICE_WORK)) {
            ImageDecodeQueue(target.entry, target.view, target.background, decode, file);
            *queued = true;
            return nullptr;
        }
        image = ImageJpegEnd(decode);
    } else if (StrIPrefix("image/x-xbitmap", type.c_str())) {
        image = ImageReadXbmFile(file);
    } else if (StrIPrefix("image/", type.c_str())) {
        FILE_SPEC spec;
        if (NameToFileSpec(path, &spec)) image = xvt_image_read(&spec);
    }
    std::fclose(file);
    return image;
}

IMAGE DecodeLocalFile(const char* path, const DecodeFor& target, bool* queued) {
    FILE* file = NameOpenRegular(path);
    if (!file) return nullptr;
    std::string type = LocalImageType(path, file);
    std::fclose(file);
    return DecodeFile(path, type, target, queued);
}

// The entry takes the picture, or the broken placeholder when there is none:
// the JPEG reader answers a placeholder itself on a decoding error.
void TakeImage(ImageCacheEntry* entry, IMAGE image) {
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
}

bool IsGif(const char* type) { return type && *type && StrIPrefix(type, "image/gif"); }

// The entry takes its decoded picture (or the broken placeholder) and is
// loaded; the page that asked shows it, unless it was a load in the
// background, and its busy state ends with its last load (the one of the
// context given being over).
void DeliverImage(ImageCacheEntry* entry, PageView* page, IMAGE image, bool progressive, bool background,
                  const LoadContext* context) {
    WinUpdateAllViews();
    if (image && image != entry->image && entry->image && entry->image != ImagePendingIcon() &&
        entry->image != ImageBrokenIcon())
        xvt_image_destroy(entry->image);
    TakeImage(entry, image);
    entry->flags = uint16_t((entry->flags | IMAGE_LOADED) & ~IMAGE_FETCHING);
    if (page && !background) {
        if (progressive)
            ViewRepaintImage(page->doc, entry);
        else
            ViewImageArrived(page->doc, entry);
        if (!AppAbortViewLoads(page, ABORT_TEST, context)) {
            PageWinShowPageState(page);
            ColorSetViewPalette(page);
        }
    }
    // A decoding that went on between passes was the page's last load, or
    // not: no request's end tells the page.
    if (page && !context) LoadSetViewBusy(page);
}

PageView* PageOf(const LoadContext* context) {
    void* view = LoadContextView(context);
    if (!LoadIsPageView(view)) return nullptr;
    auto* page = static_cast<PageView*>(view);
    return page->doc ? page : nullptr;
}

}  // namespace

int LoadImage(ImageCacheEntry* entry, PageView* view, bool wait) {
    if (!entry) return 0;
    MsgTrace("Image readin of %s\n", entry->url);
    if (entry->flags & IMAGE_LOADED) return 1;
    entry->flags |= IMAGE_FETCHING;
    if (!NameIsUrl(entry->url)) {
        // A local picture is read here and now, as the local back-end would
        // answer it at once anyway: the layout that asked gets its size,
        // unless it is a JPEG too large to decode in one go.
        bool queued = false;
        IMAGE image = DecodeLocalFile(entry->url, DecodeFor{entry, view, false}, &queued);
        if (queued) return 1;
        TakeImage(entry, image);
        entry->flags = uint16_t((entry->flags & ~IMAGE_FETCHING) | IMAGE_LOADED);
        return 1;
    }
    LoadContext* context = LoadContextNew(view, entry->url);
    context->image = entry;
    if (StoreIsFresh(entry->url)) {
        StoredDocInfo info;
        StoreReader* reader = StoreOpen(StoreCacheLookup(entry->url, STORE_ANY_KEY, false), &info);
        if (!wait) context->flags |= LOAD_BACKGROUND;
        LoadImageDone(&info, reader, context);
        StoreClose(reader);
        LoadContextRelease(context);
        entry->flags |= IMAGE_LOADED;
        return 1;
    }
    const char* referrer = view && view->doc ? view->doc->url : "Pelicarte Image Load";
    context->title = StrDup(referrer);
    Crud* request = CrudNewGet(entry->url, nullptr);
    request->referrer = context->title;
    LoadStart(request, LoadPageDone, context);
    request->data = LoadImageProgress;
    if (!wait) return 1;
    _SyncCrud(request);
    return (entry->flags & IMAGE_LOADED) ? 1 : 0;
}

int LoadImageProgress(void* p, StoreId partial) {
    auto* context = static_cast<LoadContext*>(p);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(partial, &info);
    if (!reader) return 0;
    if (!context->progress) context->progress = reader;
    ImageCacheEntry* entry = context->image;
    if (info.status >= 200 && info.status <= 299 && entry && IsGif(info.type)) {
        if (!context->gifLoader) context->gifLoader = GifOpen(context->progress);
        IMAGE image = GifDecodeMore(context->gifLoader);
        if (PageView* page = image ? PageOf(context) : nullptr) {
            if (image == entry->image) {
                ViewRepaintImage(page->doc, entry);
            } else {
                entry->image = image;
                short width = 0, height = 0;
                xvt_image_get_dimensions(image, &width, &height);
                entry->width = width;
                entry->height = height;
                ViewImageArrived(page->doc, entry);
            }
        } else if (image && image != entry->image) {
            // Nobody shows it yet; it is the entry's all the same, so that
            // the final decode does not make a second picture.
            entry->image = image;
        }
    }
    if (reader != context->progress) StoreClose(reader);
    return 0;
}

void LoadImageDone(const StoredDocInfo* info, StoreReader* reader, LoadContext* context) {
    ImageCacheEntry* entry = context->image;
    if (!entry) return;
    IMAGE image = entry->image;
    bool progressive = context->gifLoader != nullptr;
    bool queued = false;
    const char* type = info && info->type ? info->type : "";
    if (info && info->status >= 200 && info->status <= 299 && StrIPrefix("image/", type)) {
        if (StrIPrefix("image/gif", type)) {
            if (progressive) {
                image = GifDecodeMore(context->gifLoader);
                GifClose(context->gifLoader);
                context->gifLoader = nullptr;
            } else {
                StoreReaderRewind(reader);
                image = GifDecode(reader);
            }
        } else if (const char* path = StoreLocalPath(reader)) {
            image = DecodeFile(path, type,
                               DecodeFor{entry, PageOf(context), (context->flags & LOAD_BACKGROUND) != 0}, &queued);
        }
    }
    StoreClose(context->progress);
    context->progress = nullptr;
    // The decoding goes on: its end delivers the picture.
    if (queued) return;
    DeliverImage(entry, PageOf(context), image, progressive, (context->flags & LOAD_BACKGROUND) != 0, context);
}

void LoadImageDecoded(ImageCacheEntry* entry, PageView* view, IMAGE image, bool background) {
    if (!entry) return;
    if (!LoadIsPageView(view) || !view->doc) view = nullptr;
    DeliverImage(entry, view, image, false, background, nullptr);
}

Doc* LoadImagePage(const char* url, const char*) {
    std::string pageUrl = std::string(url) + ".htm";
    Doc* doc = DocFindURL(pageUrl.c_str(), "", nullptr);
    if (!doc) doc = DocCreate(pageUrl.c_str(), "", nullptr, url);
    // The name is the server's or the file system's: quoted, and a quote in
    // it written as a reference, so that it cannot end the value.
    std::string payload = " SRC=\"";
    for (const char* p = NameLast(url); *p; ++p) payload += *p == '"' ? std::string("&#34;") : std::string(1, *p);
    payload += '"';
    auto* root = static_cast<Elem*>(myalloc(sizeof(Elem)));
    root->code = TAG_P;
    root->length = int32_t(payload.size() + 4);
    root->capacity = root->length + 1;
    root->text = static_cast<char*>(myalloc(size_t(root->capacity)));
    root->text[0] = char(0x7F);
    root->text[1] = char((payload.size() >> 8) & 0xFF);
    root->text[2] = char(payload.size() & 0xFF);
    root->text[3] = char(TAG_IMG);
    std::memcpy(root->text + 4, payload.data(), payload.size());
    ElemFreeList(doc->root);
    doc->root = root;
    doc->flags = uint16_t((doc->flags | DOC_LOADED) & ~(DOC_EDITABLE | DOC_LOADING));
    MemFree(doc->siteboxUrl);
    doc->siteboxUrl = nullptr;
    doc->flags2 |= DOC2_IMAGE_PAGE;
    doc->styleSheet = StyleDefault;
    return doc;
}

void LoadStyleSheet(StyleSheet* sheet, PageView* view, const char* title) {
    if (!sheet || (sheet->flags & STYLE_PENDING) || !sheet->name) return;
    LoadContext* context = LoadContextNew(view, sheet->name);
    context->styleSheet = sheet;
    sheet->flags |= STYLE_PENDING;
    const char* referrer = title ? title : view && view->doc ? view->doc->url : "Pelicarte Load Style Map";
    context->title = StrDup(referrer);
    Crud* request = CrudNewGet(sheet->name, nullptr);
    request->referrer = context->title;
    LoadStart(request, LoadPageDone, context);
}
