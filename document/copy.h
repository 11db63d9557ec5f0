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
