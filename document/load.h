// The page load: the context every load carries through the request layer
// (pages, form submissions, reloads, inline images, style sheets, copies)
// and the completion that receives its reply.  So far the context and the
// least completion.
#pragma once
#include <cstdint>

#include "lib/store.h"

struct GifLoader;
struct ImageCacheEntry;
struct NameValueList;
struct Sitebox;
struct StyleSheet;

// Flags of a load.
constexpr uint16_t LOAD_BACKGROUND = 0x1;      // nothing is shown
constexpr uint16_t LOAD_NEW_WINDOW = 0x2;      // the page opens in a new window
constexpr uint16_t LOAD_INTO_CLIPFILE = 0x4;   // a copy into the clipboard transfer file
constexpr uint16_t LOAD_FROM_CLIPFILE = 0x8;   // a copy out of it

// One load, owned by its request until the completion (or the request's end
// without one) releases it.  Strings are owned.
struct LoadContext {
    // The record the load is for: a PageView or a SiteboxWin, told apart by
    // their tags; null for none.  Not owned.
    void* view;
    NameValueList* form;  // of a form submission, whose action URL is the target; owned
    char* url;            // without its fragment; null for a form submission
    char* firstUrl;       // the URL first asked for, once a redirect was followed
    char* fragment;       // after '#', without it
    ImageCacheEntry* image;  // an inline image being fetched; not owned
    StyleSheet* styleSheet;  // a style sheet being fetched; not owned
    char* destination;       // where a copy is stored
    Sitebox* sitebox;        // that receives a copy; not owned
    GifLoader* gifLoader;    // the progressive decoder of an image load; owned
    StoreReader* progress;   // of the first partial reply seen; owned
    uint16_t flags;          // LOAD_* above
    int16_t kind;            // 0 by type, 1 HTML, 2 text, 3 Sitebox, 4 save locally, 5 import, 6 on: filters
};

// A new context for the record and the URL (copied; null for none).
LoadContext* LoadContextNew(void* view, const char* url);
// Frees the context with what it owns; null is ignored.
void LoadContextFree(LoadContext* context);
// The release routine of a request whose context is a LoadContext.
void LoadContextRelease(void* context);

// The completion of every request that carries a LoadContext.  For now it
// lets the reply go and frees the context: no load is started yet.
int LoadPageDone(void* context, StoreId reply);
