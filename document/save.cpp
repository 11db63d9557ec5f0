#include "document/save.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/doclife.h"
#include "document/linksuggest.h"
#include "document/load.h"
#include "document/loaddoc.h"
#include "document/reload.h"
#include "document/services.h"
#include "kit/res.h"
#include "lib/crud.h"
#include "lib/form.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"
#include "sitebox/services.h"

namespace {

template <typename Context>
Context* ContextNew(const char* url) {
    auto* context = static_cast<Context*>(myalloc(sizeof(Context)));
    context->url = StrDup(url);
    return context;
}

constexpr long STRING_SAVED = 47;        // "Saved"
constexpr long STRING_SAVE_FAILED = 49;  // "Save failed"
// A Sitebox window's message is cut to this.
constexpr long MESSAGE_SIZE = 101;

int StoreSink(void* writer, int c) { return StorePutc(static_cast<StoreWriter*>(writer), c); }

void ShowSiteboxMessage(Sitebox* sitebox, long id) {
    char text[MESSAGE_SIZE];
    if (!xvt_res_get_str(id, text, sizeof text)) text[0] = '\0';
    if (sitebox && sitebox->window) SiteboxWinStatus(sitebox->window, text);
}

void SaveManifestFailed(Sitebox* sitebox) {
    SiteboxEndSaveAs(sitebox);
    ShowSiteboxMessage(sitebox, STRING_SAVE_FAILED);
}

Crud* RetryManifestStore(void* context) { return SaveManifestStore(static_cast<ManifestContext*>(context)); }

// A manifest store that ended without its reply (stopped, or its login
// cancelled) failed: a Save As waiting on it ends, or the Sitebox would
// count as saved by it at its next save.
void ManifestStoreRelease(void* context) {
    if (!context) return;
    if (Sitebox* sitebox = SiteboxFindById(static_cast<ManifestContext*>(context)->siteboxId))
        SaveManifestFailed(sitebox);
    ManifestContextRelease(context);
}

}  // namespace

std::string StoreRedirect(const char* target, const char* location, int32_t followed) {
    if (followed >= LOAD_MAX_REDIRECTS || !location || !*location) return std::string();
    char* resolved = LoadResolveRef(target, location);
    std::string next = resolved ? resolved : "";
    MemFree(resolved);
    if (next.empty() || !NameIsUrl(target) || LoadOrigin(next.c_str()) != LoadOrigin(target)) return std::string();
    return next;
}

namespace {

// Follows a store's redirect when it may: the context's target becomes the
// Location.  False, changing nothing, when it may not.
template <typename Context>
bool TakeRedirect(Context* context, const StoredDocInfo& info) {
    std::string next = StoreRedirect(context->url, info.type, context->redirects);
    if (next.empty()) return false;
    MemFree(context->url);
    context->url = StrDup(next.c_str());
    ++context->redirects;
    return true;
}

}  // namespace

SaveContext* SaveContextNew(Doc* doc, const char* url, void* view) {
    auto* context = ContextNew<SaveContext>(url);
    context->doc = doc;
    context->view = view;
    return context;
}

ManifestContext* ManifestContextNew(Sitebox* sitebox, const char* url) {
    auto* context = ContextNew<ManifestContext>(url);
    context->sitebox = sitebox;
    context->siteboxId = sitebox ? sitebox->id : 0;
    return context;
}

BundleContext* BundleContextNew(Sitebox* sitebox, const char* url, uint16_t flags) {
    auto* context = ContextNew<BundleContext>(url);
    context->sitebox = sitebox;
    context->siteboxId = sitebox ? sitebox->id : 0;
    context->flags = flags;
    context->pageIndex = -1;
    return context;
}

void SaveContextRelease(void* context) {
    auto* c = static_cast<SaveContext*>(context);
    if (!c) return;
    MemFree(c->url);
    FormFree(c->form);
    StoreClose(c->body);
    MemFree(c->oldBaseHref);
    MemFree(c->oldStyleHref);
    MemFree(c);
}

void ManifestContextRelease(void* context) {
    auto* c = static_cast<ManifestContext*>(context);
    if (!c) return;
    MemFree(c->url);
    StoreClose(c->body);
    MemFree(c);
}

void BundleContextRelease(void* context) {
    auto* c = static_cast<BundleContext*>(context);
    if (!c) return;
    MemFree(c->url);
    MemFree(c->pageName);
    MemFree(c->pageUrl);
    delete c->writer;  // abandons the unfinished bundle
    StoreClose(c->body);
    MemFree(c);
}


int SaveSiteboxManifest(Sitebox* sitebox, const char* base) {
    if (!sitebox) return 0;
    if (!base) base = sitebox->base;
    sitebox->flags &= uint16_t(~SITEBOX_SAVED);
    StoreWriter* writer = base ? StoreCreate(200, SITEBOX_MANIFEST_TYPE) : nullptr;
    if (!writer || ManifestWrite(sitebox, StoreSink, writer) < 0) {
        // Stored, a part of the manifest would replace the whole one.
        delete writer;
        SaveManifestFailed(sitebox);
        return 0;
    }
    // A write that failed only when the text went to disk finishes as the
    // error page "Out of Resources", which is no manifest either.
    StoredDocInfo info;
    StoreReader* body = StoreOpen(StoreFinish(writer), &info);
    if (!body || info.status != 200) {
        StoreClose(body);
        SaveManifestFailed(sitebox);
        return 0;
    }
    ManifestContext* context = ManifestContextNew(sitebox, NameJoinString(base, SITEBOX_MANIFEST).c_str());
    context->body = body;
    SaveManifestStore(context);
    return 0;
}

Crud* SaveManifestStore(ManifestContext* context) {
    Crud* request = CrudNewUpdate(context->url, nullptr, StoreReaderId(context->body));
    request->release = ManifestStoreRelease;
    return LoadStart(request, SaveManifestDone, context);
}

int SaveManifestDone(void* p, StoreId reply) {
    auto* context = static_cast<ManifestContext*>(p);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    int status = reader ? info.status : 0;
    if ((status == 301 || status == 302) && TakeRedirect(context, info)) {
        StoreClose(reader);
        SaveManifestStore(context);
        return 0;
    }
    if (status == 401 && AuthQueueRetry(context->url, RetryManifestStore, context, ManifestStoreRelease)) {
        StoreClose(reader);
        return 0;
    }
    if (reader && (info.flags & STORE_FROM_SERVER)) LoadRememberServer(context->url);
    StoreClose(reader);
    // Found again by its id: the Sitebox may have gone while the store ran.
    Sitebox* sitebox = SiteboxFindById(context->siteboxId);
    if (sitebox) {
        if (status >= 200 && status <= 299) {
            SiteboxMarkSaved(sitebox);
            ShowSiteboxMessage(sitebox, STRING_SAVED);
        } else {
            SaveManifestFailed(sitebox);
        }
    }
    int answer = sitebox && !(sitebox->flags & SITEBOX_DIRTY);
    ManifestContextRelease(context);
    return answer;
}


// A page store.

namespace {

constexpr long STRING_SAVE_RESULTS = 45;  // "*save results*"
constexpr long STRING_PAGE_SAVED = 583;   // "Saved"
constexpr const char* PUBLISHING_METADATA = "*publishing metadata*";
// The error text of a reply holds this many characters at most.
constexpr int32_t REPLY_TEXT_SIZE = 100;

std::string StringOf(long id) {
    char text[256];
    if (!xvt_res_get_str(id, text, sizeof text)) text[0] = '\0';
    return text;
}

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

// The status text of a redirect a store may not follow.
std::string RefusedText(const StoredDocInfo& info) {
    char text[CRUD_STATUS_SIZE];
    std::snprintf(text, sizeof text, "Redirect refused: %.200s", info.type ? info.type : "");
    return text;
}

// The view that asked, while it is still its window's or in that window's history.
void* SaveContextView(const SaveContext* context) { return LoadWindowRecord(context->view, context->viewWindow); }

Crud* RetrySavePageStore(void* context) { return SavePageStore(static_cast<SaveContext*>(context)); }

// The window of a reply's text: the view, else the Doc's first view that its
// window still shows.
void* ReplyTextWindow(void* view, Doc* doc) {
    if (view) return view;
    if (!doc) return nullptr;
    for (PageView* v = doc->views; v; v = v->nextView)
        if (v->window && PageWinViewOf(v->window) == v) return v;
    return nullptr;
}

// What a failed Save As changed besides the tags goes back.
void RestoreSaveAs(SaveContext* context, Doc* doc) {
    if (context->restoreBase) {
        MemFree(doc->baseHref);
        doc->baseHref = context->oldBaseHref;
        context->oldBaseHref = nullptr;
        context->restoreBase = false;
    }
    if (context->restoreStyle) {
        MemFree(doc->styleHref);
        doc->styleHref = context->oldStyleHref;
        context->oldStyleHref = nullptr;
        context->restoreStyle = false;
    }
}

// A store that did not succeed: the Doc written is put back as it was, a
// copy is closed, and unless quiet the user may try another place for the
// page that was asked to be saved.
void SettleFailure(SaveContext* context, void* view, bool quiet) {
    Doc* doc = DocFindById(context->docId);
    if (!doc) return;
    RestoreSaveAs(context, doc);
    doc->flags2 &= uint16_t(~DOC2_SAVE_IN_PLACE);
    if (!context->copiedDocId) {
        DocSaveFailed(doc, static_cast<PageView*>(LoadIsPageView(view) ? view : nullptr), context->url, quiet);
        return;
    }
    DocSaveFailed(doc, nullptr, context->url, 1);
    DocClose(doc);
    if (Doc* asked = DocFindById(context->copiedDocId); asked && !quiet) DocAskSaveElsewhere(asked, context->url);
}

// A page sent for link suggestions keeps its window busy until its store
// has ended; the store ending now no longer counts.
void SettleLinkStore(SaveContext* context, void* view) {
    if ((context->flags & SAVE_AS_FORM) && LoadIsPageView(view))
        PageWinSetBusy(view, AppAbortViewLoads(view, ABORT_TEST, context) != 0);
}

// A store that succeeded: a copy has done its work and goes.
void SettleSuccess(SaveContext* context) {
    Doc* doc = DocFindById(context->docId);
    if (!doc) return;
    DocSaved(doc, context->url);
    doc->flags2 &= uint16_t(~DOC2_SAVE_IN_PLACE);
    if (context->copiedDocId) DocClose(doc);
}

}  // namespace

Crud* SavePageWith(Doc* doc, const char* target, int16_t forceHead, PageView* view, int16_t form,
                   SaveContext* context) {
    if (!doc || !target) {
        SaveContextRelease(context);
        return nullptr;
    }
    if (!context) context = SaveContextNew(doc, target, view);
    else {
        MemFree(context->url);
        context->url = StrDup(target);
        context->doc = doc;
        context->view = view;
    }
    context->docId = doc->id;
    context->viewWindow = view ? view->window : NULL_WIN;
    context->flags = uint16_t((forceHead ? SAVE_FULL_HEAD : 0) | (form ? SAVE_AS_FORM : 0));
    doc->flags2 &= uint16_t(~DOC2_SAVED);
    // What is stored is the page as it stands now: no edit may slip in
    // between this text and the store that marks the page saved.
    doc->flags |= DOC_LOCKED;
    PageWinUpdateDocNavButtons(doc);
    // Local files take this platform's line end too.
    StoreWriter* writer = StoreCreate(200, "text/html");
    bool written = DocWriteHtml(doc, forceHead != 0, true, StoreSink, writer);
    StoredDocInfo info;
    StoreReader* body = StoreOpen(StoreFinish(writer), &info);
    // A page that could not be written whole is not stored: it would replace the one there.
    if (!written || !body || info.status != 200) {
        StoreClose(body);
        WinSetStatusText(ReplyTextWindow(view, doc), StringOf(STRING_SAVE_FAILED).c_str());
        SettleFailure(context, view, form != 0);
        SaveContextRelease(context);
        return nullptr;
    }
    context->body = body;
    return SavePageStore(context);
}

int SavePage(Doc* doc, const char* target, int16_t forceHead, int16_t wait, PageView* view, int16_t form) {
    Crud* request = SavePageWith(doc, target, forceHead, view, form, nullptr);
    return wait && request ? _SyncCrud(request) : 0;
}

Crud* SavePageStore(SaveContext* context) {
    Crud* request;
    if (context->flags & SAVE_AS_FORM) {
        FormFree(context->form);
        context->form = FormNew("", context->url, 0);
        Doc* doc = DocFindById(context->docId);
        FormAdd(context->form, "Url", doc && doc->url ? doc->url : "");
        CrudUpdateOptions options{nullptr, context->form};
        request = CrudNewUpdate(nullptr, &options, StoreReaderId(context->body));
    } else {
        request = CrudNewUpdate(context->url, nullptr, StoreReaderId(context->body));
    }
    request->release = SavePageRelease;
    return LoadStart(request, SavePageDone, context);
}

void SavePageRelease(void* p) {
    auto* context = static_cast<SaveContext*>(p);
    if (!context) return;
    void* view = SaveContextView(context);
    SettleFailure(context, view, true);
    SettleLinkStore(context, view);
    SaveContextRelease(context);
}

int SavePageDone(void* p, StoreId reply) {
    auto* context = static_cast<SaveContext*>(p);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    int status = reader ? info.status : 0;
    std::string refused;
    if (status == 301 || status == 302) {
        if (TakeRedirect(context, info)) {
            StoreClose(reader);
            SavePageStore(context);
            return 0;
        }
        refused = RefusedText(info);
    }
    if (status == 401 && AuthQueueRetry(context->url, RetrySavePageStore, context, SavePageRelease)) {
        StoreClose(reader);
        return 0;
    }
    if (reader && (info.flags & STORE_FROM_SERVER)) LoadRememberServer(context->url);
    Doc* doc = DocFindById(context->docId);
    void* view = SaveContextView(context);
    int answer = 0;
    if (IsSuccess(status) && StrIPrefix("application/x-pelilinks", info.type)) {
        // Suggestions, not a save: the page stays as it was.
        if (doc) {
            doc->flags &= uint16_t(~DOC_LOCKED);
            PageWinUpdateDocNavButtons(doc);
        }
        LinkSuggestOpen(reader, LoadIsPageView(view) ? static_cast<PageView*>(view) : nullptr);
        SettleLinkStore(context, view);
    } else if (IsSuccess(status) && (context->flags & SAVE_AS_FORM)) {
        // Sent for suggestions and answered with anything else: the server
        // stored nothing of the page, which is no more saved than before
        // (taken as saved it would be renamed to the server's address).
        LoadShowReplyH1(reader, view, doc);
        SettleFailure(context, view, true);
        SettleLinkStore(context, view);
    } else if (IsSuccess(status)) {
        if (status == 202) {
            std::string results = StringOf(STRING_SAVE_RESULTS);
            if (Doc* shown = LoadReplyToDoc(reader, &info, results.c_str(), nullptr, LOAD_KIND_DEFAULT, nullptr, 0))
                PageWinOpen(shown);
        } else if (LoadIsPageView(view)) {
            PageWinSetStatus(static_cast<PageView*>(view), StringOf(STRING_PAGE_SAVED).c_str());
        }
        SettleSuccess(context);
        WinSetStatusText(view, StringOf(STRING_SAVED).c_str());
        answer = 1;
    } else {
        if (status == 301 || status == 302) {
            WinSetStatusText(ReplyTextWindow(view, doc), refused.c_str());
        } else if (reader) {
            LoadShowReplyH1(reader, view, doc);
        } else {
            WinSetStatusText(ReplyTextWindow(view, doc), StringOf(STRING_SAVE_FAILED).c_str());
        }
        SettleFailure(context, view, (context->flags & SAVE_AS_FORM) != 0);
        SettleLinkStore(context, view);
    }
    StoreClose(reader);
    SaveContextRelease(context);
    return answer;
}

// The error text of a reply.

namespace {

// Reads the rest of a tag through its '>'.
void SkipTag(StoreReader* reader) {
    for (int c = StoreGetc(reader); c >= 0 && c != '>'; c = StoreGetc(reader)) {}
}

// White space is shown as one blank each; so are the bytes that are no
// text (control bytes, a NUL), which a status line cannot show.
char TextByte(int c) { return c < ' ' || c == 0x7F ? ' ' : char(c); }

bool IsH1Start(int first, int second) { return (first == 'H' || first == 'h') && second == '1'; }

// After a '<': reads the rest of the tag and answers whether it was "</H1>".
bool TagEndsHeading(StoreReader* reader) {
    char name[4] = {};
    int n = 0;
    int c = StoreGetc(reader);
    while (c >= 0 && c != '>' && n < 3) {
        name[n++] = char(c);
        c = StoreGetc(reader);
    }
    bool end = n == 3 && name[0] == '/' && IsH1Start(name[1], name[2]) && c == '>';
    if (c >= 0 && c != '>') SkipTag(reader);
    return end;
}

}  // namespace

int32_t LoadReadH1(char* text, int32_t size, int32_t position, StoreReader* reader) {
    if (!text || size <= 0) return 0;
    if (position < 0 || position >= size) position = size - 1;
    // The rest of the start tag (its attributes, if any) is no part of the heading.
    SkipTag(reader);
    char heading[REPLY_TEXT_SIZE];
    int32_t n = 0;
    for (int c = StoreGetc(reader); c >= 0; c = StoreGetc(reader)) {
        if (c == '<') {
            if (TagEndsHeading(reader)) break;
            continue;
        }
        if (n < REPLY_TEXT_SIZE - 1) heading[n++] = TextByte(c);
    }
    heading[n] = '\0';
    // A page that begins with its heading shows what follows it, and a title
    // that repeats the heading is not shown twice.  Blanks around the text
    // held do not count: every line end of a page is one.
    int32_t from = 0, to = position;
    while (from < to && text[from] == ' ') ++from;
    while (to > from && text[to - 1] == ' ') --to;
    if (to > from) {
        if (text[position - 1] != ' ' && position < size - 1) text[position++] = ' ';
        if (std::strncmp(text + from, heading, size_t(to - from)) != 0)
            for (int32_t i = 0; i < n && position < size - 1; ++i) text[position++] = heading[i];
    }
    text[position] = '\0';
    return position;
}

void LoadShowReplyH1(StoreReader* reader, void* view, Doc* doc) {
    WinSetStatusText(ReplyTextWindow(view, doc), LoadReplyText(reader).c_str());
}

std::string LoadReplyText(StoreReader* reader) {
    char text[REPLY_TEXT_SIZE];
    int32_t n = 0;
    int c;
    while (n < REPLY_TEXT_SIZE - 1 && (c = StoreGetc(reader)) >= 0) {
        if (c != '<') {
            text[n++] = TextByte(c);
            continue;
        }
        int first = StoreGetc(reader);
        if (first < 0 || first == '>') continue;
        int second = StoreGetc(reader);
        if (IsH1Start(first, second)) {
            // "<H1>" or "<H1 ...>": LoadReadH1 reads on from the byte after "<H1".
            if (second >= 0) {
                text[n] = '\0';
                n = LoadReadH1(text, REPLY_TEXT_SIZE, n, reader);
            }
            continue;
        }
        if (second >= 0 && second != '>') SkipTag(reader);
    }
    text[n] = '\0';
    return text;
}

// A bundle.

namespace {

constexpr const char* BUNDLE_TYPE = "application/x-peliwad";

// The page of the place in the Sitebox's list, or null.
SiteboxPage* PageAt(Sitebox* sitebox, int32_t index) {
    SiteboxPage* page = sitebox ? sitebox->firstPage : nullptr;
    for (int32_t i = 0; page && i < index; ++i) page = page->next;
    return page;
}

// A name a part can carry: one relative to the base, a line of its own.
bool IsPartName(const char* name) {
    if (!name || !*name || name[0] == '/' || NameIsUrl(name) || std::strpbrk(name, "\r\n")) return false;
    std::string_view rest = name;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        if (rest.substr(0, slash) == "..") return false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

bool LeftOut(const BundleContext* context, const SiteboxPage* page) {
    if (!IsPartName(page->name)) return true;
    if (context->flags & BUNDLE_PUBLISH) return false;
    if (page->flags & SITEBOX_PAGE_EXTERNAL) return true;
    const Doc* doc = page->document;
    return doc && (doc->flags & (DOC_MODIFIED | DOC_IS_NEW));
}

// A header line's value: no byte of it may end the line early.
std::string LineValue(const char* text) {
    std::string value = text ? text : "";
    for (char& c : value)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    return value;
}

void AppendPart(StoreWriter* writer, const char* name, const char* type, const std::string& content) {
    StorePrintf(writer, "Content-Name: %s\r\n", LineValue(name).c_str());
    StorePrintf(writer, "Content-Type: %s\r\n", LineValue(type).c_str());
    StorePrintf(writer, "Content-Length: %lu\r\n\r\n", static_cast<unsigned long>(content.size()));
    StoreWriterWrite(writer, int32_t(content.size()), content.data());
}

// The whole rest of a reply: its length is what was stored, whatever the
// server announced.
std::string ReadAll(StoreReader* reader) {
    std::string bytes;
    char chunk[4096];
    for (int32_t n; (n = StoreReaderRead(reader, sizeof chunk, chunk)) > 0;) bytes.append(chunk, size_t(n));
    return bytes;
}

void BundleStatus(Sitebox* sitebox, const char* text) {
    if (sitebox && sitebox->window) SiteboxWinStatus(sitebox->window, text);
}

Crud* BundleSubmit(Crud* request, BundleContext* context) {
    request->release = BundleContextRelease;
    return LoadStart(request, SaveBundleDone, context);
}

// The final store of the finished bundle.
Crud* StoreBundle(BundleContext* context) {
    return BundleSubmit(CrudNewUpdate(context->url, nullptr, StoreReaderId(context->body)), context);
}

Crud* BundleFails(BundleContext* context, Sitebox* sitebox, const char* text) {
    BundleStatus(sitebox, text);
    BundleContextRelease(context);
    return nullptr;
}

}  // namespace

int SaveSiteboxBundle(Sitebox* sitebox, const char* target, int16_t publish) {
    if (!sitebox || !target) return 1;
    BundleContext* context =
        BundleContextNew(sitebox, target, uint16_t(BUNDLE_PROBING | (publish ? BUNDLE_PUBLISH : 0)));
    context->writer = StoreCreate(200, BUNDLE_TYPE);
    context->statusWindow = sitebox->window;
    SaveBundleStep(context);
    return 1;
}

Crud* SaveBundleStep(void* p) {
    auto* context = static_cast<BundleContext*>(p);
    if (context->flags & BUNDLE_PROBING) {
        Crud* probe = CrudNewGet(context->url, nullptr);
        probe->flags |= CRUD_HEAD_ONLY;
        return BundleSubmit(probe, context);
    }
    Sitebox* sitebox = SiteboxFindById(context->siteboxId);
    if (context->writer) return SaveBundleNextPart(context, context->pageIndex < 0 ? nullptr : PageAt(sitebox, context->pageIndex));
    if (context->body) return StoreBundle(context);
    context->writer = StoreCreate(200, BUNDLE_TYPE);
    context->pageIndex = 0;
    return SaveBundleNextPart(context, sitebox ? sitebox->firstPage : nullptr);
}

Crud* SaveBundleNextPart(BundleContext* context, SiteboxPage* page) {
    Sitebox* sitebox = SiteboxFindById(context->siteboxId);
    if (!sitebox) return BundleFails(context, nullptr, "");
    int32_t index = 0;
    for (SiteboxPage* p = sitebox->firstPage; p && p != page; p = p->next) ++index;
    if (!page) index = -1;
    while (page && LeftOut(context, page)) {
        page = page->next;
        ++index;
    }
    context->page = page;
    MemFree(context->pageName);
    context->pageName = nullptr;
    MemFree(context->pageUrl);
    context->pageUrl = nullptr;
    if (page) {
        context->pageIndex = index;
        context->pageName = StrDup(page->name);
        context->pageUrl = StrDup(NameJoinString(sitebox->base ? sitebox->base : "", page->name).c_str());
        BundleStatus(sitebox, context->pageUrl);
        return BundleSubmit(CrudNewGet(context->pageUrl, nullptr), context);
    }
    context->pageIndex = -1;
    // The manifest is written once, and its part counts what was written.
    std::string manifest;
    int wrote = ManifestWrite(
        sitebox, [](void* out, int c) { return static_cast<std::string*>(out)->push_back(char(c)), c; }, &manifest);
    if (wrote < 0) return BundleFails(context, sitebox, StringOf(STRING_SAVE_FAILED).c_str());
    AppendPart(context->writer, SITEBOX_MANIFEST, SITEBOX_MANIFEST_TYPE, manifest);
    BundleStatus(sitebox, "Publishing...");
    StoreWriter* writer = context->writer;
    context->writer = nullptr;
    StoredDocInfo info;
    context->body = StoreOpen(StoreFinish(writer), &info);
    // A bundle that could not be written whole is not stored.
    if (!context->body || info.status != 200) return BundleFails(context, sitebox, StringOf(STRING_SAVE_FAILED).c_str());
    return StoreBundle(context);
}

int SaveBundleDone(void* p, StoreId reply) {
    auto* context = static_cast<BundleContext*>(p);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    int status = reader ? info.status : 0;
    Sitebox* sitebox = SiteboxFindById(context->siteboxId);
    if (status == 401) {
        bool probeOrStore = (context->flags & BUNDLE_PROBING) || !context->writer;
        if (AuthQueueRetry(probeOrStore ? context->url : context->pageUrl, SaveBundleStep, context, BundleContextRelease)) {
            StoreClose(reader);
            return 0;
        }
    }
    if (!sitebox) {
        StoreClose(reader);
        BundleContextRelease(context);
        return 0;
    }
    if (context->flags & BUNDLE_PROBING) {
        if (status == 301 || status == 302) {
            if (!TakeRedirect(context, info)) {
                std::string refused = RefusedText(info);
                StoreClose(reader);
                BundleFails(context, sitebox, refused.c_str());
                return 0;
            }
        } else {
            context->flags &= uint16_t(~BUNDLE_PROBING);
            context->pageIndex = 0;
        }
        StoreClose(reader);
        if (context->flags & BUNDLE_PROBING) SaveBundleStep(context);
        else SaveBundleNextPart(context, sitebox->firstPage);
        return 0;
    }
    if (context->writer) {
        // The page fetched, found again by its place and name.
        SiteboxPage* page = PageAt(sitebox, context->pageIndex);
        if (page && context->pageName && std::strcmp(page->name, context->pageName) != 0) page = nullptr;
        if (status == 200 && context->pageName)
            AppendPart(context->writer, context->pageName, info.type, ReadAll(reader));
        StoreClose(reader);
        // A page gone meanwhile: the list is taken up again after the place it had.
        SiteboxPage* next = page ? page->next : PageAt(sitebox, context->pageIndex + 1);
        SaveBundleNextPart(context, next);
        return 0;
    }
    if (status == 301 || status == 302) {
        bool taken = TakeRedirect(context, info);
        std::string refused = RefusedText(info);
        StoreClose(reader);
        if (taken) StoreBundle(context);
        else BundleFails(context, sitebox, refused.c_str());
        return 0;
    }
    if (IsSuccess(status)) {
        sitebox->flags &= uint16_t(~SITEBOX_DIRTY);
        if (context->flags & BUNDLE_PUBLISH) {
            if (status == 202)
                if (Doc* shown = LoadReplyToDoc(reader, &info, PUBLISHING_METADATA, nullptr, LOAD_KIND_DEFAULT, nullptr, 0))
                    PageWinOpen(shown);
        } else {
            SiteboxRename(sitebox, context->url);
            SiteboxSave(sitebox);
        }
    } else if (reader) {
        LoadShowReplyH1(reader, sitebox->window, nullptr);
    } else {
        BundleStatus(sitebox, StringOf(STRING_SAVE_FAILED).c_str());
    }
    StoreClose(reader);
    BundleContextRelease(context);
    return 0;
}
