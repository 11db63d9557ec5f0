/*
 * Carries a load from the asked URL to what is shown. SubmitURL answers from open pages and
 * Siteboxes where it can, else LoadURL makes a LoadContext and LoadStart submits its request.
 * LoadPageProgress may show a page early; LoadPageDone sorts by status, restarting the same
 * context for a redirect or sign-in, otherwise passing the reply to HandleReply, which chooses by
 * purpose, kind and type. LoadContextRelease ends the context and takes back its marks. Windows
 * may close meanwhile, so the view is looked up again through LoadContextView.
 */
#include "document/load.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "document/doc.h"
#include "document/doclife.h"
#include "document/imageload.h"
#include "document/loaddoc.h"
#include "document/services.h"
#include "editor/services.h"
#include "kit/dm.h"
#include "kit/res.h"
#include "kit/vobj.h"
#include "lib/crud.h"
#include "lib/form.h"
#include "lib/gif.h"
#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/respages.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The servers the user was asked about this run, by scheme and host.
std::set<std::string>& AskedServers() {
    // Made at the first call and kept until LoadResetAskedServers empties it. The keys are in
    // lower case.
    static std::set<std::string> servers;
    return servers;
}

// Relies on the tag being the first member of each record that a window's data may point to. It
// reads the record, so a pointer to a freed one must not come here.
uint16_t RecordTag(const void* record) { return record ? *static_cast<const uint16_t*>(record) : 0; }

WINDOW RecordWindow(const void* record) {
    switch (RecordTag(record)) {
    case PAGEVIEW_TAG: return static_cast<const PageView*>(record)->window;
    case SITEBOX_WIN_TAG: return static_cast<const SiteboxWin*>(record)->window;
    // A record of another kind leaves the context without a window, and WindowGone then does not
    // take the load for one whose window was closed.
    default: return NULL_WIN;
    }
}

// Compares pointers without reading the sheet, so it may be asked about one that was unloaded
// meanwhile.
bool SheetIsLoaded(const StyleSheet* sheet) {
    for (const StyleSheet* s = StyleBuiltIn(); s; s = s->next)
        if (s == sheet) return true;
    return false;
}

const char* WorkingUrl(const LoadContext* context) {
    if (context->url) return context->url;
    // A request made by LoadSubmitRequest has no URL of its own; the value of the form's first
    // entry stands for it. The answer points into the context and ends with the next SetUrl or the
    // form's release.
    return context->form ? context->form->value : nullptr;
}

// Cuts the URL at its '#': the context keeps what follows as its fragment.
void SetUrl(LoadContext* context, const char* url) {
    // The old strings go before the new one is copied, so url must not point into this context.
    // "a.html#top" becomes the URL "a.html" and the fragment "top".
    MemFree(context->url);
    MemFree(context->fragment);
    context->url = StrDup(url);
    context->fragment = nullptr;
    if (char* hash = context->url ? std::strchr(context->url, '#') : nullptr) {
        *hash = '\0';
        context->fragment = StrDup(hash + 1);
    }
}

// A local name as linked is percent-encoded (a folder listing writes its
// links so); the local back-end wants the file's own name.
Crud* NewRequest(const LoadContext* context) {
    if (context->url && UrlIsLocal(context->url))
        return CrudNewGet(UrlDecodeName(context->url).c_str(), context->form);
    return CrudNewGet(context->url, context->form);
}

bool IsNetworkName(const char* url) { return url && !UrlIsLocal(url); }

// What a redirect of a reply to a request for url may not do: an error text,
// or "" when it may be followed.
std::string RedirectRefusal(const LoadContext* context, const char* from, const char* target) {
    return LoadRedirectRefusal(context->redirects, from, target);
}

}  // namespace

std::string LoadRedirectRefusal(int32_t followed, const char* from, const char* target) {
    if (!target || !*target) return "Redirect without a location";
    // followed counts the redirects already taken, so exactly LOAD_MAX_REDIRECTS are followed and
    // the next is refused.
    if (followed >= LOAD_MAX_REDIRECTS) return "Too many redirects";
    // From the network a reply may lead only to the network's own schemes: a
    // page must not open the user's files or mail, or a built-in page.
    if (IsNetworkName(from) && !StrIPrefix("http://", target) && !StrIPrefix("ftp://", target)) {
        char text[400];
        // The cut at 300 bytes keeps the message within the buffer: 18 characters before it make
        // at most 318.
        std::snprintf(text, sizeof text, "Redirect refused: %.300s", target);
        return text;
    }
    return std::string();
}

namespace {

// The Doc's load view while a page window shows it; a view freed with its
// window is never read.
void* LiveLoadView(const Doc* doc) {
    if (!doc->loadView || AppHasExited()) return nullptr;
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    for (int i = 0; i < count; ++i)
        if (PageWinViewOf(wins[i]) == doc->loadView) return doc->loadView;
    return nullptr;
}

// A load asked for a window the user has closed since: its page is not
// shown in a new one.
bool WindowGone(const LoadContext* context, const void* view) { return context->viewWindow && !view; }

// Runs twice when a context is released, once from LoadContextRelease and once from
// LoadContextFree, so both pointers must be left null.
void CloseProgress(LoadContext* context) {
    GifClose(context->gifLoader);  // before the reader it reads from
    context->gifLoader = nullptr;
    StoreClose(context->progress);
    context->progress = nullptr;
}

// The Create File question of a missing HTML page: 1 when the page was made
// (the context is gone), 2 when the load ends silently, 0 to show the reply.
int OfferCreate(LoadContext* context, const char* url, StoreReader* reader, const StoredDocInfo* info) {
    // The question is for a page load alone: a missing picture, style sheet or Sitebox copy goes
    // on to its own handling in HandleReply.
    if (context->destination || context->image || context->styleSheet) return 0;
    if (context->kind != LOAD_KIND_DEFAULT && context->kind != LOAD_KIND_HTML) return 0;
    // The type is judged by the name, since the reply describes the error and not the missing
    // page.
    if (!url || !StrIPrefix("text/html", MimeTypeOfName(url))) return 0;
    Sitebox* sitebox = SiteboxFindForURL(url);
    if (!sitebox && info->name) sitebox = SiteboxFind(info->name);
    std::string last = NameLast(url);
    // Inside a Sitebox the name must suit the Sitebox's naming rules; elsewhere the place must be
    // writable as well.
    bool offer = sitebox ? !NameIsInvalid(last.data(), sitebox->nameType, false)
                         : (info->flags & STORE_WRITABLE) && !NameIsInvalid(last.data(), -1, false);
    if (!offer) return 0;
    int answer = MsgAsk("Create File", "OK", "Cancel", nullptr, nullptr, nullptr, "%.50s does not exist.  Create it?",
                        NameLast(url));
    if (answer == 1) {
        // LoadPageDone returns at once on 1, so the reader is closed here, and the context now
        // belongs to LoadNewPage.
        StoreClose(reader);
        LoadNewPage(context, info);
        return 1;
    }
    // Declined for a Sitebox page, the load ends without a word; elsewhere the server's own error
    // page is shown.
    return sitebox ? 2 : 0;
}

// A Sitebox manifest: 1 when it made or filled a Sitebox, 0 when it could
// not be read (the caller shows it as text).
int OpenManifest(LoadContext* context, const char* url, StoreReader* reader, const StoredDocInfo* info,
                 void* view) {
    // The Doc already open under the manifest's URL, if there is one: it places the Sitebox window
    // and is dealt with below.
    Doc* noted = DocFindURL(url, "", nullptr);
    Sitebox* sitebox = SiteboxFind(url);
    bool made = !sitebox;
    // Remembered, so that a failed read deletes a Sitebox made here but leaves an older one
    // standing.
    if (made) sitebox = SiteboxNew(url);
    const char* path = StoreLocalPath(reader);
    if (!path || ManifestRead(sitebox, path) <= 0) {
        // A manifest that cannot be read makes no Sitebox.
        if (made) SiteboxDelete(sitebox);
        return 0;
    }
    // The writable bit follows this reply in both directions: a manifest that is no longer
    // writable clears it.
    sitebox->flags = uint16_t((info->flags & STORE_WRITABLE) ? (sitebox->flags | SITEBOX_WRITABLE)
                                                            : (sitebox->flags & ~SITEBOX_WRITABLE));
    // A background load fills the Sitebox without opening a window or a home page.
    if (!(context->flags & LOAD_BACKGROUND)) {
        SiteboxPage* home = sitebox->firstPage;
        bool homeIsHtml = home && home->mimeType && StrIPrefix("text/html", home->mimeType);
        // The Sitebox window stays closed just when StartupLoadChoice is 2, the load did not ask
        // for a Sitebox by kind, and there is an HTML home page to show in its place.
        if (!(StartupLoadChoice == 2 && context->kind != LOAD_KIND_SITEBOX && homeIsHtml)) {
            WINDOW near = noted && noted->views ? noted->views->window : NULL_WIN;
            SiteboxOpenWindow(sitebox, near);
        }
        if (StartupLoadChoice != 0 && context->kind == LOAD_KIND_DEFAULT) {
            if (noted) noted->flags |= DOC_FAILED;
            LoadSiteboxHome(sitebox, view);
        } else if (noted) {
            DocClose(noted);
        }
    }
    DocJoinSitebox(sitebox);
    return 1;
}

// A page fetched in the background is not shown, but its Sitebox learns of it: a page not yet
// known is added and placed in the graph, a known one gets the type the server gave. Without a
// known Sitebox in info->name nothing happens.
void RecordBackgroundMember(const char* url, const StoredDocInfo* info) {
    Sitebox* sitebox = info->name ? SiteboxFind(info->name) : nullptr;
    if (!sitebox) return;
    SiteboxPage* page = SiteboxFindPage(sitebox, url);
    if (!page) {
        page = SiteboxAddPage(sitebox, NameLast(url), info->type, nullptr);
        if (!page) return;
        GraphPlaceNewPage(sitebox, page);
    }
    page->flags |= SITEBOX_PAGE_MEMBER;
    if (info->type && (!page->mimeType || std::strcmp(page->mimeType, info->type) != 0)) {
        MemFree(page->mimeType);
        page->mimeType = StrDup(info->type);
    }
    GraphRedrawNode(sitebox, page);
}

// Serves two loads: one fetching the sheet the context already names, which is read and laid out
// quietly, and one the user asked for by URL, which finds the sheet or starts it as a copy of the
// built-in one and then opens the editor.
int ShowStyleSheet(LoadContext* context, const char* url, StoreReader* reader, void* view) {
    StyleSheet* sheet = context->styleSheet;
    if (!sheet) sheet = StyleFind(url, "", nullptr);
    if (!sheet) {
        sheet = StyleCopyAndAppend(url, StyleBuiltIn(), NULL_WIN);
        WinSetStatusText(view, "Style sheet loaded");
    }
    // Without a local file, or when it cannot be opened, the sheet keeps the rules it has; a new
    // one stays a copy of the built-in.
    if (const char* path = StoreLocalPath(reader)) {
        if (FILE* file = std::fopen(path, "r")) {
            StyleReadFile(file, url, NULL_WIN, sheet);
            std::fclose(file);
        }
    }
    StyleRelayoutUsers(sheet);
    if (!context->styleSheet) {
        // The editor works on the current sheet: this one, for as long as it runs.
        StyleSheet* current = StyleCurrent;
        StyleCurrent = sheet;
        StyleDlgEditSheet(NULL_WIN);
        // The earlier sheet may have been unloaded while the editor ran; the built-in one then
        // takes its place.
        StyleCurrent = SheetIsLoaded(current) ? current : StyleBuiltIn();
    }
    return 1;
}

// Shows a picture as a page of its own: a Doc is made around it, and the reply is then finished by
// LoadImageDone as if that page had asked for the picture.
int ShowImagePage(LoadContext* context, const char* url, StoreReader* reader, const StoredDocInfo* info, void*) {
    Doc* doc = LoadImagePage(url, info->name);
    void* view = LoadContextView(context);
    ImageCacheEntry* entry = ImageGetEntry(url, "", nullptr);
    entry->flags |= IMAGE_LOADED | IMAGE_FETCHING;
    // LoadImageDone needs a context that names the image and the view showing it. The load's own
    // context stays as it is, since LoadPageDone still has to release it.
    LoadContext* shown = LoadContextNew(nullptr, nullptr);
    shown->image = entry;
    if (!(context->flags & LOAD_BACKGROUND) && !WindowGone(context, view)) {
        shown->view = LoadShowDoc(view, doc, context->fragment, int16_t((context->flags & LOAD_NEW_WINDOW) != 0), context);
        shown->viewWindow = RecordWindow(shown->view);
    } else {
        // With no window to show the picture in, it is finished as a background load.
        shown->flags |= LOAD_BACKGROUND;
    }
    LoadImageDone(info, reader, shown);
    // No request was submitted with this context, so no request will release it.
    LoadContextRelease(shown);
    return 1;
}

int ShowPage(LoadContext* context, const char* url, StoreReader* reader, const StoredDocInfo* info, void*) {
    Doc* doc = LoadReplyToDoc(reader, info, url, context->firstUrl, context->kind, context->form, 0);
    // Found again now: what ran since (a question, a busy state shown) may
    // have let the kit close the window.
    void* view = LoadContextView(context);
    // The Doc has taken the form over; unless the context lets go, LoadContextFree would free it
    // under the Doc.
    if (doc->formFields == context->form) context->form = nullptr;
    if (!view) view = LiveLoadView(doc);
    if (!(context->flags & LOAD_BACKGROUND) && !WindowGone(context, view)) {
        view = LoadShowDoc(view, doc, context->fragment, int16_t((context->flags & LOAD_NEW_WINDOW) != 0), context);
        // Kept up to date so that LoadContextRelease settles the busy state of the view that shows
        // the page now.
        context->view = view;
        context->viewWindow = RecordWindow(view);
    }
    // A page that names a Sitebox not yet known has its manifest fetched in the background, with
    // the page's URL as the title.
    if (doc->siteboxUrl && !SiteboxFind(doc->siteboxUrl))
        SubmitURL(doc->siteboxUrl, view, 0, LOAD_KIND_SITEBOX, 1, doc->url);
    return 1;
}

// The handling of a reply by its type and the load's kind (the status was
// dealt with before).  Answers 1 when the reply was used.
int HandleReply(LoadContext* context, const char* url, StoreReader* reader, StoredDocInfo* info, void* view) {
    const char* type = info->type ? info->type : "";
    int16_t kind = context->kind;
    if (info->flags & STORE_FROM_SERVER) LoadRememberServer(url);
    // Loads with a purpose of their own come before the sorting by type, or a picture fetched for
    // a page would open as a page itself.
    if (context->destination) {
        LoadCopyIntoSitebox(info, reader, context);
        return 0;
    }
    if (context->image) {
        LoadImageDone(info, reader, context);
        return 0;
    }
    if (kind == LOAD_KIND_IMPORT) {
        InsertImportedFile(context, reader, info);
        return 0;
    }
    if (kind == LOAD_KIND_DEFAULT && (StrIPrefix("application/x-pelistyle", type) || StrIPrefix("application/SLA", type)))
        return ShowStyleSheet(context, url, reader, view);
    // Reached when a sheet was asked for and something else came. The sheet is unloaded if it
    // still stands, and the pointer cleared so that LoadContextRelease leaves it alone.
    if (context->styleSheet) {
        MsgError(STR_STYLE_CANNOT_OPEN, url);
        if (SheetIsLoaded(context->styleSheet)) StyleUnload(context->styleSheet);
        context->styleSheet = nullptr;
        return 0;
    }
    // A picture with a viewer is passed by under the default kind and ends in LoadRunViewer; asked
    // for as HTML, it is shown as a page even then.
    if (StrIPrefix("image/", type) &&
        (kind == LOAD_KIND_HTML || (kind == LOAD_KIND_DEFAULT && LoadFindViewer(type) < 0)))
        return ShowImagePage(context, url, reader, info, view);
    if (kind == LOAD_KIND_HTML || kind == LOAD_KIND_TEXT || (kind == LOAD_KIND_DEFAULT && StrIPrefix("text/", type)))
        return ShowPage(context, url, reader, info, view);
    if (kind == LOAD_KIND_SITEBOX || (kind == LOAD_KIND_DEFAULT && StrIPrefix("application/x-pelidoc", type))) {
        if (OpenManifest(context, url, reader, info, view)) return 1;
        // Unread, it is no Sitebox: shown as the text it is, or dropped.
        if (context->flags & LOAD_BACKGROUND) return 0;
        // The kind is changed before ShowPage, which hands it on to the reading of the reply, so
        // the manifest is taken as plain text.
        context->kind = LOAD_KIND_TEXT;
        return ShowPage(context, url, reader, info, view);
    }
    if (kind == LOAD_KIND_SAVE && StrIPrefix("application/x-pelidoc", type)) {
        xvt_dm_post_error("You may not use this method to save a sitebox locally");
        return 0;
    }
    // A filter that does not take the reply lets it fall through to the viewer, like a type that
    // nothing above handles.
    if (kind >= LOAD_KIND_FILTER && LoadApplyInputFilter(context, reader, info)) return 1;
    if (!(context->flags & LOAD_BACKGROUND)) {
        MsgTrace("***dropped\n");
        LoadRunViewer(type, StoreLocalPath(reader), url, kind);
    } else {
        RecordBackgroundMember(url, info);
    }
    return 0;
}

}  // namespace

// The window is stored beside the view so that the view can later be tested without being read.
// The view must be live at this call, as its tag is read. The URL is kept whole; LoadURL passes
// null and uses SetUrl, which splits off the fragment.
LoadContext* LoadContextNew(void* view, const char* url) {
    auto* context = static_cast<LoadContext*>(myalloc(sizeof(LoadContext)));
    context->view = view;
    context->viewWindow = RecordWindow(view);
    context->url = StrDup(url);
    return context;
}

void LoadContextSetNewWindow(LoadContext* context) {
    if (context) context->flags |= LOAD_NEW_WINDOW;
}

// Frees the memory alone. Marks on the Doc, a pending sheet and the busy state are taken back by
// LoadContextRelease, which ends by calling this.
void LoadContextFree(LoadContext* context) {
    if (!context) return;
    // A clip copy whose fetch ends here never reached its store.
    if (context->clipTicket) LoadClipCopyEnded(context->clipTicket, false);
    FormFree(context->form);
    MemFree(context->url);
    MemFree(context->firstUrl);
    MemFree(context->fragment);
    MemFree(context->destination);
    MemFree(context->title);
    CloseProgress(context);
    MemFree(context);
}

// Remembers just the bits this load turned on: for a Doc already locked, marking it locked and
// loading records loading alone, so the release leaves the other holder's lock. One Doc is
// remembered at a time; marking another forgets the first one's bits.
void LoadContextMarkDoc(LoadContext* context, Doc* doc, uint16_t flags) {
    if (!context || !doc) return;
    if (context->docId != doc->id) {
        context->docId = doc->id;
        context->docFlagsSet = 0;
    }
    // Must come before the flags are set: afterwards no bit would count as new.
    context->docFlagsSet |= uint16_t(flags & ~doc->flags);
    doc->flags |= flags;
}

// The full end of a load, taking a void pointer because it serves as the request's release
// routine. What the load marked is undone while the context can still say what that was, then the
// memory goes.
void LoadContextRelease(void* p) {
    auto* context = static_cast<LoadContext*>(p);
    if (!context) return;
    CloseProgress(context);
    if (context->docFlagsSet)
        if (Doc* doc = DocFindById(context->docId)) doc->flags &= uint16_t(~context->docFlagsSet);
    // However the load ends, the sheet may be fetched again.
    if (context->styleSheet && SheetIsLoaded(context->styleSheet)) context->styleSheet->flags &= ~STYLE_PENDING;
    void* view = LoadContextView(context);
    if (LoadIsPageView(view)) {
        PageWinTools* tools = static_cast<PageView*>(view)->tools;
        // Tools that name another context belong to a later load and are left as they are.
        if (tools && tools->followContext == context) tools->followContext = nullptr;
    }
    // The ending load may still be counted among the running ones, so it is left out; otherwise
    // the view would stay busy.
    LoadSetViewBusy(view, context);
    LoadContextFree(context);
}

void* LoadContextView(const LoadContext* context) {
    return context ? LoadWindowRecord(context->view, context->viewWindow) : nullptr;
}

void* LoadWindowRecord(const void* record, WINDOW win) {
    // Once the program has exited its windows go, with their views, while
    // the last requests end.
    if (!record || !win || AppHasExited()) return nullptr;
    if (!xvt_vobj_is_valid(win)) return nullptr;
    // The record is compared, never read, until it is found among the live
    // ones: a view freed with its history may not be touched.
    auto* shown = reinterpret_cast<void*>(xvt_vobj_get_data(win));
    // The plain case: the window still shows the record that was asked about.
    if (shown == record) return shown;
    if (RecordTag(shown) != PAGEVIEW_TAG) return nullptr;
    auto* first = static_cast<PageView*>(shown);
    // A page left behind in the window's history still counts as live, so a load for it can go on
    // after the user moved to another page.
    for (PageView* v = first->historyBack; v; v = v->historyBack)
        if (v == record) return v;
    for (PageView* v = first->historyForward; v; v = v->historyForward)
        if (v == record) return v;
    return nullptr;
}

// Reads the record's tag, so it is for pointers known to be live, such as the answers of
// LoadContextView.
bool LoadIsPageView(const void* record) { return RecordTag(record) == PAGEVIEW_TAG; }

// The entry for a URL the user or the program wants shown. Null means that no request was started:
// the page was open already, a Sitebox answered, the same load is running, or the URL was null.
Crud* SubmitURL(const char* url, void* view, int16_t newWindow, int16_t kind, int16_t background,
                const char* title) {
    MsgTrace("SubmitURL %s\n", url ? url : "");
    if (!url) return nullptr;
    // Every way in (typed, chosen, followed) names a local page by its path.
    const std::string name = UrlFileToName(url);
    // From here url points into name, which lasts until the return; LoadURL copies what it keeps.
    url = name.c_str();
    Doc* doc = DocFindURL(url, "", nullptr);
    // A URL with a query after its last name is fetched anew, even when a page of that URL is
    // open.
    if (doc && !std::strchr(NameLast(url), '?') && (kind == LOAD_KIND_DEFAULT || kind == LOAD_KIND_HTML)) {
        if (doc->formFields && doc->formFields->flags == 0) doc = DocFindByRequest(url, "", nullptr, nullptr);
        // New and changed pages are shown as they stand, since a fetch would bring the stored text
        // instead of the user's; an unchanged page needs a fresh stored copy to be shown without a
        // fetch.
        if (doc && ((doc->flags & (DOC_IS_NEW | DOC_UNTITLED | DOC_MODIFIED)) || StoreIsFresh(doc->url))) {
            const char* hash = std::strchr(url, '#');
            LoadShowDoc(view, doc, hash ? hash + 1 : nullptr, newWindow, nullptr);
            return nullptr;
        }
    }
    // A known Sitebox is not fetched again: its window is opened, or in the background nothing is
    // done.
    if (Sitebox* sitebox = SiteboxFind(url); sitebox && (kind == LOAD_KIND_DEFAULT || kind == LOAD_KIND_SITEBOX)) {
        if (!background) SiteboxOpenWindow(sitebox, NULL_WIN);
        return nullptr;
    }
    return LoadURL(url, view, newWindow, kind, background, title);
}

Crud* SubmitURLTitled(const char* url, void* view, const char* title) { return SubmitURL(url, view, 0, 0, 0, title); }

Crud* LoadURL(const char* url, void* view, int16_t newWindow, int16_t kind, int16_t background, const char* title) {
    if (!url) return nullptr;
    // The fragment plays no part in the fetch, so "a.html#x" waits for a running load of "a.html".
    std::string bare(url, std::strcspn(url, "#"));
    if (AppIsUrlLoading(bare.c_str())) {
        if (!background)
            MsgAsk("Load in progress", "OK", nullptr, nullptr, nullptr, nullptr,
                   "%.100s is already being loaded.  Please wait for that to complete.", url);
        return nullptr;
    }
    LoadContext* context = LoadContextNew(view, nullptr);
    SetUrl(context, url);
    context->flags = uint16_t((newWindow ? LOAD_NEW_WINDOW : 0) | (background ? LOAD_BACKGROUND : 0));
    context->kind = kind;
    context->title = StrDup(title);
    Crud* request = NewRequest(context);
    // The referrer is the context's own string, not a copy, so the title must last as long as the
    // request.
    request->referrer = context->title;
    // A background load has no partial-data routine, so no page of it is shown before the end.
    if (!background) request->data = LoadPageProgress;
    return LoadStart(request, LoadPageDone, context);
}

// Takes the form over: the context frees it unless a Doc has claimed it by then. The context has
// no URL, so WorkingUrl answers with the form's first value.
Crud* LoadSubmitRequest(NameValueList* form, void* view, const char* title) {
    if (!form) return nullptr;
    LoadContext* context = LoadContextNew(view, nullptr);
    context->form = form;
    context->title = StrDup(title);
    Crud* request = CrudNewGet(nullptr, form);
    request->referrer = context->title;
    return LoadStart(request, LoadPageDone, context);
}

Crud* LoadStart(Crud* request, int (*done)(void*, StoreId), void* context) {
    // Set before the submit, so that a request that ends without reaching LoadPageDone still gives
    // its context back. A release routine chosen by the caller stays.
    if (done == LoadPageDone && !request->release) request->release = LoadContextRelease;
    CrudSubmit(request, done, context);
    // Done after the submit so that the new load is counted. With another completion routine the
    // context may be of another type and is not touched.
    if (done == LoadPageDone) LoadSetViewBusy(LoadContextView(static_cast<LoadContext*>(context)), nullptr);
    return request;
}

// The view is busy while a load other than leaveOut belongs to it. The busy state is worked out
// anew each time, not counted up and down, so one load's end cannot hide another.
void LoadSetViewBusy(void* view, const LoadContext* leaveOut) {
    if (!view) return;
    PageWinSetBusy(view, AppAbortViewLoads(view, ABORT_TEST, leaveOut) != 0);
}

Crud* LoadRestart(void* p) {
    auto* context = static_cast<LoadContext*>(p);
    // A new request on the old context: the redirect count, the marks on the Doc and the window
    // carry over from the request before.
    Crud* request = NewRequest(context);
    request->referrer = context->title;
    // The partial-data routine goes with the load: a redirected picture is
    // still decoded as it arrives, a redirected page still shown early.
    if (context->image)
        request->data = LoadImageProgress;
    else if (!(context->flags & LOAD_BACKGROUND) && !context->styleSheet && !context->destination)
        request->data = LoadPageProgress;
    return LoadStart(request, LoadPageDone, context);
}

// Called with what has arrived so far, possibly several times in one load. Short HTML or text
// replies are read into a Doc and shown at once; others wait for LoadPageDone.
int LoadPageProgress(void* p, StoreId partial) {
    auto* context = static_cast<LoadContext*>(p);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(partial, &info);
    if (!reader) return 0;
    // The first reader stays open until the context closes it; those of later calls are closed
    // before the return.
    if (!context->progress) context->progress = reader;
    const char* type = info.type ? info.type : "";
    int16_t kind = context->kind;
    if (info.status >= 200 && info.status <= 299 && info.length < 8192 &&
        (kind == LOAD_KIND_HTML || kind == LOAD_KIND_TEXT || (kind == LOAD_KIND_DEFAULT && StrIPrefix("text/html", type)))) {
        const char* url = WorkingUrl(context);
        Doc* before = DocFindByRequest(url, "", nullptr, context->form);
        // After a redirect the page may still be open under the URL first asked for.
        if (!before && context->firstUrl) before = DocFindURL(context->firstUrl, "", nullptr);
        // On a second call the Doc is locked by this load's own first call; the test of docId and
        // docFlagsSet tells that from another holder's lock, which the release must leave.
        bool lockedElsewhere = before && (before->flags & DOC_LOCKED) &&
                               !(context->docId == before->id && (context->docFlagsSet & DOC_LOCKED));
        Doc* doc = LoadReplyToDoc(reader, &info, url, context->firstUrl, kind, context->form, 1);
        if (doc->formFields == context->form) context->form = nullptr;
        // Read in with the progress mark, the Doc is locked now: whether this
        // load locked it was known only before.
        if (!lockedElsewhere) {
            if (context->docId != doc->id) {
                context->docId = doc->id;
                context->docFlagsSet = 0;
            }
            context->docFlagsSet |= DOC_LOCKED;
        }
        void* view = LoadContextView(context);
        if (!view) view = LiveLoadView(doc);
        // The user closed the window: the text stays in the Doc, but no new window is opened for
        // it.
        if (WindowGone(context, view)) {
            if (reader != context->progress) StoreClose(reader);
            return 0;
        }
        view = LoadShowDoc(view, doc, context->fragment, int16_t((context->flags & LOAD_NEW_WINDOW) != 0), context);
        context->view = view;
        context->viewWindow = RecordWindow(view);
        // The window has been opened by now. With the flag left on, the next part, or ShowPage at
        // the end, would open another.
        context->flags &= uint16_t(~LOAD_NEW_WINDOW);
    }
    if (reader != context->progress) StoreClose(reader);
    return 0;
}

// The completion of a page request. Three ways out return without releasing the context, because
// it lives on elsewhere or is gone: a followed redirect, a queued sign-in and a newly created
// page. The rest meet at the end, where reader and context are given up.
int LoadPageDone(void* p, StoreId id) {
    auto* context = static_cast<LoadContext*>(p);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(id, &info);
    const char* url = WorkingUrl(context);
    void* view = LoadContextView(context);
    // This load has ended but is not released yet, so it is left out of the count.
    LoadSetViewBusy(view, context);
    int used = 0;
    switch (info.status) {
    case 204:
        // No content came for the picture: it gets the broken icon and counts as loaded, so it is
        // no longer waited for.
        if (ImageCacheEntry* entry = context->image) {
            entry->image = ImageBrokenIcon();
            entry->flags = uint16_t((entry->flags | IMAGE_LOADED) & ~IMAGE_FETCHING);
            if (LoadIsPageView(view) && static_cast<PageView*>(view)->doc)
                ViewImageArrived(static_cast<PageView*>(view)->doc, entry);
        } else if (context->styleSheet) {
            MsgError(STR_STYLE_CANNOT_OPEN, url);
            if (SheetIsLoaded(context->styleSheet)) StyleUnload(context->styleSheet);
            context->styleSheet = nullptr;
        }
        {
            char text[256];
            if (!xvt_res_get_str(STR_HTTP_NO_RESPONSE, text, sizeof text)) text[0] = '\0';
            WinSetStatusText(view, text);
        }
        break;
    case 301:
    case 302: {
        // For a redirect the type field carries the target's URL. It is copied before the reader
        // is closed.
        std::string target = info.type ? info.type : "";
        std::string refusal = RedirectRefusal(context, url, target.c_str());
        StoreClose(reader);
        if (refusal.empty()) {
            ++context->redirects;
            // What was opened of the redirecting reply must not be taken for the start of the next
            // one.
            CloseProgress(context);
            // A form sent without a URL is dropped, and the target is fetched without it.
            // Otherwise the first URL moves to firstUrl, and url is cleared so that SetUrl does
            // not free it. Later redirects leave firstUrl: from a to b to c it stays a, and url
            // ends as c.
            if (context->form && !context->url) {
                FormFree(context->form);
                context->form = nullptr;
            } else if (!context->firstUrl) {
                context->firstUrl = context->url;
                context->url = nullptr;
            }
            SetUrl(context, target.c_str());
            LoadRestart(context);
            return 0;
        }
        // The refusal is the reply: shown as any error page would be.
        reader = StoreOpen(StoreErrorPage(refusal.c_str()), &info);
        used = HandleReply(context, url, reader, &info, view);
        break;
    }
    case 304:
        if (LoadIsPageView(view) && !context->image) {
            auto* page = static_cast<PageView*>(view);
            if (page->doc && !(page->doc->flags & DOC_LOADED)) {
                ViewRepaint(page);
                page->doc->flags |= DOC_LOADED;
                // Marked through the context, so that LoadContextRelease takes the loading mark
                // back at the end.
                LoadContextMarkDoc(context, page->doc, DOC_LOADING);
            }
        }
        break;
    case 400:
    case 404:
        switch (OfferCreate(context, url, reader, &info)) {
        case 1: return 0;  // the new page's making has ended the load
        case 2: break;
        default: used = HandleReply(context, url, reader, &info, view);
        }
        break;
    case 401:
        // When the retry is queued, the context belongs to the queue, which restarts or releases
        // it. Otherwise the server's refusal is shown like a page.
        if (AuthQueueRetry(url, LoadRestart, context, LoadContextRelease)) {
            StoreClose(reader);
            return 0;
        }
        used = HandleReply(context, url, reader, &info, view);
        break;
    default: used = HandleReply(context, url, reader, &info, view);
    }
    StoreClose(reader);
    LoadContextRelease(context);
    return used;
}

void LoadRememberServer(const char* url) {
    if (!url) return;
    const char* scheme = std::strstr(url, "://");
    if (!scheme) return;
    const char* slash = std::strchr(scheme + 3, '/');
    std::string server = slash ? std::string(url, size_t(slash - url)) : std::string(url);
    if (PrefIsServerURL(server.c_str())) return;
    std::string key = server;
    // Spellings that differ in case count as one server. The key is stored before the question is
    // asked, so a refusal is remembered too, and a reply that arrives meanwhile does not ask
    // again.
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    // A server names itself in its reply; only the user may add it to the
    // list, whose members the program trusts with its requests.
    if (!AskedServers().insert(key).second) return;
    int answer = MsgAsk("Server List", "Add", "Don't Add", nullptr, nullptr, nullptr,
                        "%.100s says it is a Merrowgate server.  Add it to your server list?", server.c_str());
    if (answer == 1) PrefAddServer(server.c_str());
}

// Servers the user declined may be asked about again after this.
void LoadResetAskedServers() { AskedServers().clear(); }

// The home page is the Sitebox's first page and must be HTML; otherwise nothing is loaded.
void LoadSiteboxHome(Sitebox* sitebox, void* view) {
    if (!sitebox) return;
    SiteboxPage* home = sitebox->firstPage;
    if (!home || !home->mimeType || !StrIPrefix("text/html", home->mimeType)) return;
    char url[1000];
    // A name that cannot be joined to the base within the buffer ends the call without a load.
    if (!NameJoin(sitebox->base, home->name, url, sizeof url)) return;
    // Without a view the Sitebox's own window is handed on as the place the load belongs to.
    SubmitURL(url, view ? view : sitebox->window, 0, 0, 0, sitebox->base);
}
