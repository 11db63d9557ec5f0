// Webize: a folder or server location made a Sitebox, or its Sitebox made
// again, from a listing of the place; then every HTML page of it fetched in
// turn and its links recorded, which makes the whole Sitebox's link check: a
// link to a name of the place that the listing lacks leaves a ghost with its
// links in.  Every step after the choice of the place runs as a request
// completion, one request at a time.
#pragma once
#include <cstdint>

#include "kit/types.h"
#include "lib/store.h"
#include "sitebox/sitebox.h"

struct ChooserState;
struct Crud;
struct Doc;

// One run.  The Sitebox and the page are found again at each completion by
// the id and the name kept here (either may go while a request is out); the
// run ends when one is gone.
struct WebizeScan {
    char* url;            // the place being listed, later the page being fetched; owned
    Sitebox* sitebox;     // the Sitebox being built, once the listing named it
    SiteboxPage* page;    // the page being fetched
    uint32_t siteboxId;   // of sitebox; 0 before the listing
    char* pageName;       // of page; owned
    WINDOW owner;         // the window the command came from
};

// The command, from a Sitebox window or a page window: the location chooser
// asks for the place, starting at the window's Sitebox base or its page's
// folder.
void WebizeCommand(WINDOW win);
// The chooser's done routine: the place is listed (after "Sitebox exists,
// regenerate it?" for one that has a Sitebox).  Non-zero when the listing
// was asked for; 0 (the chooser stays) when the user keeps the Sitebox.
int WebizeDirChosen(void* owner, const char* location, ChooserState* state);
// Asks for the listing of the scan's place; answers the request.
Crud* WebizeListStart(WebizeScan* scan);
// The done routines of the listing and of a page's fetch.
int WebizeListDone(void* context, StoreId reply);
int WebizeFetchDone(void* context, StoreId reply);
// Builds (or makes again) the Sitebox from the listing and goes on with the
// first page to fetch.
void WebizeListingDone(WebizeScan* scan, StoreReader* reader, const StoredDocInfo* info);
// Fetches the scan's page; answers the request, or null when the run ended
// (its Sitebox or page gone).
Crud* WebizeFetchPage(WebizeScan* scan);
// The fetched page as the Doc of its URL.
Doc* WebizeReadPage(WebizeScan* scan, StoreReader* reader, const StoredDocInfo* info);
// Records the fetched page and goes on with the next, or ends the run.
void WebizePageDone(WebizeScan* scan, StoreReader* reader, const StoredDocInfo* info);
// The Doc open for the page (the base joined with its name), or null.
Doc* WebizeOpenLocalPage(Sitebox* box, SiteboxPage* page);
// Drops the pages the last listing did not hold that nothing refers to.
void SiteboxPrunePages(Sitebox* box);
// Frees a run (a request's release routine).
void WebizeScanFree(void* scan);
