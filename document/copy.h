// Copy transfers: the content of one URL or file stored at another place,
// and a style sheet stored at a URL.
#pragma once
#include <cstdint>

#include "lib/crud.h"
#include "lib/store.h"

struct Doc;
struct PageView;
struct Sitebox;
struct StyleSheet;

// The context of a copy's store request; it owns its strings and reader.
struct CopyContext {
    StoreReader* body;   // on the document to write
    Sitebox* sitebox;    // that receives the copy, or null; not owned
    char* destination;   // as named, for messages and the Sitebox page
    char* storeUrl;      // what the request stores to; a redirect's Location replaces it
    char* mimeType;      // of the content
    void* view;          // the window record for messages (PageView or SiteboxWin), or null; not owned
};
// A new context with copies of the destination (the store URL too).
CopyContext* CopyContextNew(const char* destination, Sitebox* sitebox, void* view);
// The release routine of its request: frees the context.
void CopyContextRelease(void* context);
// The completion of the store.  For now it lets the reply go and frees the
// context: no copy stores through it yet.
int LoadCopyStoreDone(void* context, StoreId reply);

// Submits the request and waits until it has ended; answers the status of
// its reply, 0 when none came or when no wait can run (inside a pass over the
// task tree; the request then ends on its own and its reply is released).
// With keep, the reply stays open there for the caller to close
// (StoreClose); without it, it is released at once.
int CopyRunRequest(Crud* request, StoreReader** keep);

// Copies the content of the source (a URL or a local path) to the
// destination.  For now a retrieve of the source, then a store of what it
// answered at the destination, each waited for: 1 when both answered 2xx;
// else the error box "Cannot read %.60s." of the source or "Cannot write to
// %.50s." of the destination, and 0.
int CopyURLToFilePlain(const char* source, const char* destination, Sitebox* sitebox, PageView* view);

// Writes the sheet as .stl text (StyleSave with the image-copying mode and
// the Sitebox) and stores it at the URL, dropping cached copies of the URL.
// For now the store is waited for: 1 on 2xx, else the error box "Cannot
// write to %.50s." and 0.  When an image copy fails (the copy has told the
// user), nothing is stored and its answer (0 or less) is answered.
int SaveStyleSheetToURL(StyleSheet* sheet, const char* url, int16_t mode, Sitebox* sitebox, Doc* doc);
