// Saving and publishing: the stores of a page, of a Sitebox's manifest and
// of a whole Sitebox as one bundle, with the contexts their requests carry.
// So far the contexts, the manifest's store and the least completions of the
// others.
#pragma once
#include <cstdint>

#include "lib/store.h"

struct Crud;
struct Doc;
struct NameValueList;
struct Sitebox;
struct SiteboxPage;

// Flags of a page store.
constexpr uint16_t SAVE_FULL_HEAD = 0x1;  // the page is written with a complete head
constexpr uint16_t SAVE_AS_FORM = 0x2;    // sent as a form with the field "Url"

// The Merrowgate path of link suggestions: a page store to it asks for them.
constexpr const char* SAVE_LINK_SUGGESTION_PATH = "/MG/PeliLink";

// Contexts own their strings, form list and readers.
// A page store.
struct SaveContext {
    Doc* doc;             // the page saved; not owned
    char* url;            // the target; a redirect's Location replaces it
    void* view;           // the window record that asked (PageView or SiteboxWin), or null; not owned
    NameValueList* form;  // made when the page is sent as a form
    StoreReader* body;    // on the stored page
    uint16_t flags;       // SAVE_* above
};
// A manifest store.
struct ManifestContext {
    char* url;          // the base joined with "document.qdx"; a redirect's Location replaces it
    Sitebox* sitebox;   // for the scans of the request queue: compared, not owned
    StoreReader* body;  // on the manifest's text
    uint32_t siteboxId;  // the completion finds the Sitebox by it
    int32_t redirects;   // followed so far
};
// Flags of a bundle store.
constexpr uint16_t BUNDLE_PROBING = 0x1;  // the target probe is pending
constexpr uint16_t BUNDLE_PUBLISH = 0x2;
// A bundle store.
struct BundleContext {
    uint16_t flags;       // BUNDLE_* above
    Sitebox* sitebox;     // not owned
    char* url;            // the target; a redirected probe's Location replaces it
    SiteboxPage* page;    // being fetched, or null once the pages are done; not owned
    StoreWriter* writer;  // collecting the bundle; null once finished
    void* statusWindow;   // the Sitebox's window record, for progress texts; not owned
    StoreReader* body;    // on the finished bundle
};

// New contexts with copies of the URL; the rest is null.
SaveContext* SaveContextNew(Doc* doc, const char* url, void* view);
ManifestContext* ManifestContextNew(Sitebox* sitebox, const char* url);
BundleContext* BundleContextNew(Sitebox* sitebox, const char* url, uint16_t flags);
// The release routines of their requests: each frees its context.
void SaveContextRelease(void* context);
void ManifestContextRelease(void* context);
void BundleContextRelease(void* context);

// Stores the Sitebox's manifest as "document.qdx" of the base (its own for
// null).  A manifest that cannot be written whole is not stored at all:
// "Save failed", and the Sitebox stays as it was.  Answers 0.
int SaveSiteboxManifest(Sitebox* sitebox, const char* base);
// Submits the store of the context's manifest, completed by SaveManifestDone.
Crud* SaveManifestStore(ManifestContext* context);
// A manifest store's reply: any 2xx marks the Sitebox saved ("Saved"); a
// redirect to the same scheme, host and port is followed (ten at most); any
// other answer ends its Save As ("Save failed") and leaves it dirty.  The
// message goes to the Sitebox window's status line.  Answers 1 when the
// manifest is no longer dirty.
int SaveManifestDone(void* context, StoreId reply);

// The other completions.  For now each lets the reply go and frees its
// context: nothing stores a page or a bundle yet.
int SavePageDone(void* context, StoreId reply);
int SaveBundleDone(void* context, StoreId reply);
