// New pages: a page the user asked to create where a load found none.  The
// page is an empty Doc, marked new, entered into its Sitebox with the
// Sitebox's stationery and a default title, and shown; a Sitebox not open
// yet, or a stationery page not loaded yet, is fetched first and the page
// finished when it has come.
#pragma once
#include <cstdint>

#include "kit/types.h"
#include "lib/store.h"

struct Crud;
struct LoadContext;

// The context of a Sitebox fetch for a new page; it owns its fetch URL.
struct NewPageContext {
    uint16_t flags;    // LOAD_BACKGROUND and LOAD_NEW_WINDOW of the failed load
    void* view;        // the view the page is shown in, or null; held with viewWindow, not owned
    int64_t docId;     // the new page's Doc, found again by its id
    char* fetchUrl;    // the Sitebox manifest's URL, or the stationery page's
    WINDOW viewWindow; // the window of view
    int32_t redirects; // followed so far
};

// A missing page the user asked to create, made from the failed load's
// context (which it releases) and reply: the Doc registered for the request
// (its content freed) or a new one, an empty editable page marked new, in
// the Sitebox the reply's X-PeliDoc names or whose base is the page's
// folder.  Outside a Sitebox it is not modified; inside one it is, and
// comes with the stationery and a default title.  Shown unless the load was
// in the background.
void LoadNewPage(LoadContext* context, const StoredDocInfo* info);
// The retrieve of the context's fetch URL, ended by LoadNewPageDone.
Crud* LoadNewPageFetch(NewPageContext* context);
// Its completion: a redirect as page loads follow them and a 401 fetch
// again; a manifest fills a new Sitebox (and its stationery page is fetched
// next when no Doc holds it); a stationery page is read into its own Doc;
// then the page is entered and shown.  Answers 1 when the page was finished.
int LoadNewPageDone(void* context, StoreId reply);
// Frees the context (the release routine of its requests).
void NewPageContextRelease(void* context);
