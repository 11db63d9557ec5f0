// The page load: the context every load carries through the request layer
// (pages, form submissions, reloads, inline images, style sheets, copies),
// how a URL is opened (shown at once, or fetched), the early display of a
// small page while it arrives, and the completion that dispatches a reply
// on its status and type.
#pragma once
#include <cstdint>
#include <string>

#include "kit/types.h"
#include "lib/store.h"

struct Crud;
struct GifLoader;
struct ImageCacheEntry;
struct NameValueList;
struct PageView;
struct Sitebox;
struct StyleSheet;

// Flags of a load.
constexpr uint16_t LOAD_BACKGROUND = 0x1;      // nothing is shown
constexpr uint16_t LOAD_NEW_WINDOW = 0x2;      // the page opens in a new window
constexpr uint16_t LOAD_INTO_CLIPFILE = 0x4;   // a copy into the clipboard transfer file
constexpr uint16_t LOAD_FROM_CLIPFILE = 0x8;   // a copy out of it
// An import's choices, for the splice at its end: the image copying mode
// (SAVE_COPY_*) and whether relative links become full URLs.
constexpr uint16_t LOAD_IMPORT_IMAGES_MASK = 0x30;
constexpr int LOAD_IMPORT_IMAGES_SHIFT = 4;
constexpr uint16_t LOAD_IMPORT_FULL_URLS = 0x40;

// Load kinds.
constexpr int16_t LOAD_KIND_DEFAULT = 0;  // the reply's type decides
constexpr int16_t LOAD_KIND_HTML = 1;
constexpr int16_t LOAD_KIND_TEXT = 2;
constexpr int16_t LOAD_KIND_SITEBOX = 3;
constexpr int16_t LOAD_KIND_SAVE = 4;     // save locally
constexpr int16_t LOAD_KIND_IMPORT = 5;   // inserted at the caret
constexpr int16_t LOAD_KIND_FILTER = 6;   // and on: input filter kind - 6

// A load follows no more redirects than this.
constexpr int32_t LOAD_MAX_REDIRECTS = 10;

// One load, owned by its request until the completion (or the request's end
// without one) releases it.  Strings are owned.
struct LoadContext {
    // The record the load is for: a PageView or a SiteboxWin, told apart by
    // their tags; null for none.  Not owned.  It is held with its window
    // (viewWindow): the record counts only while it is that window's view or
    // in its history (LoadContextView).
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
    int16_t kind;            // LOAD_KIND_* above
    WINDOW viewWindow;       // the window of view when the context was made
    char* title;             // the status title, the request's referrer text
    int32_t redirects;       // followed so far
    // The Doc whose flags (DOC_LOCKED, DOC_LOADING) this load set, found
    // again by its id, and those flags: the end of the load clears them.
    int64_t docId;
    uint16_t docFlagsSet;
    // A copy into the clipboard transfer file whose end someone waits for
    // (LoadCopyToClipFile with a done routine); 0 for none.
    uint32_t clipTicket;
};

// A new context for the record and the URL (copied; null for none).
LoadContext* LoadContextNew(void* view, const char* url);
// Frees the context with what it owns; null is ignored.
void LoadContextFree(LoadContext* context);
// The page of the load still running opens in a new window when it arrives
// (LOAD_NEW_WINDOW); null is ignored.
void LoadContextSetNewWindow(LoadContext* context);
// The end of every load, and the release routine of a request whose context
// is a LoadContext: closes the readers, clears the flags the load set on its
// Doc, empties the link-follow slot that names the context, recomputes the
// view's busy state and frees the context.
void LoadContextRelease(void* context);
// The context's record while it is still its window's view or in that
// window's history (or the Sitebox window's record while that window is
// registered); null once it is gone.
void* LoadContextView(const LoadContext* context);
// The same for any window record kept with the window it was made for.
void* LoadWindowRecord(const void* record, WINDOW win);
// Notes that the load set these flags on the Doc (only those it did not
// have), so that every end of the load clears them.
void LoadContextMarkDoc(LoadContext* context, struct Doc* doc, uint16_t flags);

// Opens a URL in the view: a page open and current, or held fresh in the
// store, is shown at once (answers null); the URL of an open Sitebox raises
// its window; otherwise LoadURL.  new-window, kind and background as below.
Crud* SubmitURL(const char* url, void* view, int16_t newWindow, int16_t kind, int16_t background,
                const char* title);
Crud* SubmitURLTitled(const char* url, void* view, const char* title);
// Starts a page load unless one of the same URL runs ("Load in progress" in
// the foreground); answers the request, or null.
Crud* LoadURL(const char* url, void* view, int16_t newWindow, int16_t kind, int16_t background, const char* title);
// Starts a form submission whose reply is shown in the view; the context
// takes the list.
Crud* LoadSubmitRequest(NameValueList* form, void* view, const char* title);
// Submits the request with the routine and context; a page load marks the
// view busy.  Answers the request.
Crud* LoadStart(Crud* request, int (*done)(void*, StoreId), void* context);
// The view's busy state: busy while a page load other than the given
// context's is outstanding for its window.
void LoadSetViewBusy(void* view, const LoadContext* leaveOut = nullptr);
// What a redirect of a reply to a request for from may not do, after
// followed redirects: an error text, or "" when it may be followed.  From the
// network a reply may lead only to the network's own schemes.
std::string LoadRedirectRefusal(int32_t followed, const char* from, const char* target);
// A new retrieve of the context's URL and form list with LoadPageDone.
Crud* LoadRestart(void* context);
// The partial-data routine of a foreground page load: a small HTML or text
// page is read and shown each time more of it arrives.
int LoadPageProgress(void* context, StoreId partial);
// The completion of every request that carries a LoadContext.
int LoadPageDone(void* context, StoreId reply);
// Once the user agreed, adds the scheme and host of a URL whose reply came
// from a Merrowgate server to the server list; asked once per server a run.
void LoadRememberServer(const char* url);
// Opens the Sitebox's home page (its first page, when HTML) in the view.
void LoadSiteboxHome(Sitebox* sitebox, void* view);
// True for a record whose tag is a PageView's.
bool LoadIsPageView(const void* record);
// Forgets the servers asked about (for tests).
void LoadResetAskedServers();
