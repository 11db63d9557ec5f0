// Saving and publishing: the stores of a page, of a Sitebox's manifest and
// of a whole Sitebox as one bundle, with the contexts their requests carry,
// their completions, and the error text a refused store shows.
#pragma once
#include <cstdint>
#include <string>

#include "kit/types.h"
#include "lib/store.h"

struct Crud;
struct Doc;
struct NameValueList;
struct PageView;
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
    Doc* doc;             // the page saved, for the scans of the request queue: compared, not owned
    char* url;            // the target; a redirect's Location replaces it
    void* view;           // the window record that asked (PageView or SiteboxWin), or null; not owned
    NameValueList* form;  // made when the page is sent as a form
    StoreReader* body;    // on the stored page
    uint16_t flags;       // SAVE_* above
    // The completion finds the Doc again by its id and the view through
    // its window, as a load does: either may have gone while the store ran.
    int64_t docId;
    WINDOW viewWindow;
    int32_t redirects;  // followed so far
    // A Save As that writes a copy of the page: the id of the page copied.
    // The copy is closed once its store has ended.
    int64_t copiedDocId;
    // What a Save As changed in the Doc besides its tags, put back when the
    // store fails: its BASE HREF and its style link (owned copies).
    bool restoreBase;
    char* oldBaseHref;
    bool restoreStyle;
    char* oldStyleHref;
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
    Sitebox* sitebox;     // for the scans of the request queue: compared, not owned
    char* url;            // the target; a redirected probe's Location replaces it
    SiteboxPage* page;    // being fetched, or null once the pages are done; compared, not owned
    StoreWriter* writer;  // collecting the bundle; null once finished
    void* statusWindow;   // the Sitebox's window record, for progress texts; compared, not owned
    StoreReader* body;    // on the finished bundle
    // Pages may come and go while a fetch runs: the Sitebox is found again
    // by its id, the page being fetched by its place in the list and its name.
    uint32_t siteboxId;
    int32_t pageIndex;  // -1 while no page is fetched
    char* pageName;     // owned
    char* pageUrl;      // owned: the URL fetched, for a credential retry
    int32_t redirects;  // of the probe, followed so far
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

// Writes the Doc as HTML (a complete head with forceHead, LF line ends) and
// stores it at the target: a PUT for a URL, a replacement of the file for a
// local name; with form set it goes to a Merrowgate server as a form with
// the field "Url".  The Doc is locked until the store has ended.  With wait
// the store is waited for (1), else 0 at once.
int SavePage(Doc* doc, const char* target, int16_t forceHead, int16_t wait, PageView* view, int16_t form);
// The same with the Save As context's restore data already set in the
// context given (taken over); answers the store's request, or null when
// nothing could be submitted (the save has then failed already).
Crud* SavePageWith(Doc* doc, const char* target, int16_t forceHead, PageView* view, int16_t form,
                   SaveContext* context);
// Submits the context's store, completed by SavePageDone.
Crud* SavePageStore(SaveContext* context);
// A page store's reply: any 2xx saves the page (DocSaved: "Saved"; a 202
// opens the server's page "*save results*"), a link suggestion reply goes to
// the suggestions; a redirect to the same scheme, host and port is followed
// (ten at most, else "Redirect refused: %s"); anything else shows the
// server's error text and fails (DocSaveFailed).  1 for a 2xx reply.
int SavePageDone(void* context, StoreId reply);
// The release routine of a page store that ended without its completion
// (stopped, its credential prompt cancelled): a quiet failure.
void SavePageRelease(void* context);

// The error text of a reply in the status line of the view (else of the
// Doc's first view still shown in its window): the text outside tags, each
// white-space byte a blank, with the first H1 heading read by LoadReadH1;
// 99 characters at most.
void LoadShowReplyH1(StoreReader* reader, void* view, Doc* doc);
// That text of the rest of the reply.
std::string LoadReplyText(StoreReader* reader);
// The Location a store may follow: resolved against the target, on the
// target's own scheme, host and port, within the redirect limit (followed
// so far); "" when it may not.
std::string StoreRedirect(const char* target, const char* location, int32_t followed);
// Reads an H1 heading (the reader stands after "<H1") into the text held
// (size bytes, position the length held) and answers the new length: after
// a text held (a title) a blank follows, then the heading unless that text
// begins it, cut to the room left; a page that begins with its heading
// keeps none of it.  "<H1" and "</H1>" without case.
int32_t LoadReadH1(char* text, int32_t size, int32_t position, StoreReader* reader);

// Stores the Sitebox as one bundle ("application/x-peliwad") at the target
// after a probe of it: its pages as fetched from its base, then its
// manifest; in save mode (publish 0) the Sitebox then moves to the target
// and its modified pages are saved one by one.  Answers 1.
int SaveSiteboxBundle(Sitebox* sitebox, const char* target, int16_t publish);
// The next request of a bundle: the probe, the page being fetched, the
// final store, or (after a credential wait) the parts from the start.
Crud* SaveBundleStep(void* context);
// Fetches the first page from page on that goes into the bundle, or, when
// none is left, appends the manifest and stores the bundle.
Crud* SaveBundleNextPart(BundleContext* context, SiteboxPage* page);
// A bundle request's reply: the probe's, a page's, or the final store's.
int SaveBundleDone(void* context, StoreId reply);
