// Image and style sheet loads: fetching an inline picture for its image
// cache entry and decoding it by its type (a GIF as it arrives), a picture
// opened on its own shown as a page of its own, and the fetch of a remote
// style sheet.
#pragma once
#include "kit/types.h"
#include "lib/store.h"

struct Doc;
struct ImageCacheEntry;
struct LoadContext;
struct PageView;
struct StyleSheet;

// Fetches and decodes the entry's picture for the view (which names the
// requesting page; may be null), waiting when wait is set.  It writes
// "Image readin of URL" to the debug trace.  Answers non-zero when the
// entry is loaded on return (already, from a fresh stored copy, or a local
// file decoded at once), else, without waiting, non-zero when a request was
// started.  With wait the request is run to its end and the answer is
// whether the entry is loaded.
int LoadImage(ImageCacheEntry* entry, PageView* view, bool wait);
// The partial-data routine of an image load: a GIF is decoded as its rows
// arrive and its page repainted.
int LoadImageProgress(void* context, StoreId partial);
// Decodes a reply into the context's image entry: the picture and its size,
// or the broken placeholder and IMAGE_BROKEN; then the page is told.
void LoadImageDone(const StoredDocInfo* info, StoreReader* reader, LoadContext* context);
// A decoding that went on between passes (view/imagedecode.h) has ended
// with the picture (or the broken placeholder) for the entry: the entry takes
// it as LoadImageDone's end would, and the view (null when none, or gone)
// shows it unless it was for the background.
void LoadImageDecoded(ImageCacheEntry* entry, PageView* view, IMAGE image, bool background);
// The page that shows an image opened on its own: URL + ".htm", one IMG of
// the image's last component, not editable.
Doc* LoadImagePage(const char* url, const char* peliDoc);
// Starts the fetch of a remote sheet into it unless its fetch runs; the
// status title (else the view's page URL) goes with the request.
void LoadStyleSheet(StyleSheet* sheet, PageView* view, const char* title);
