#include "sitebox/webize.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/vobj.h"
#include "lib/crud.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/links.h"
#include "sitebox/pages.h"
#include "sitebox/services.h"

namespace {

constexpr long STR_SAVE_AS_SITEBOX = 647;  // "Save As Sitebox", the chooser's title
// The chooser's buffer: the Part's 500 bytes, or room for a longer start.
constexpr size_t WEBIZE_BUFFER = 500;
constexpr const char* LISTING_TYPE = "application/x-pelibrowse";

void Status(Sitebox* box, const char* text) {
    if (box && box->window) SiteboxWinStatus(box->window, text);
}

std::string WithSeparator(std::string place) {
    if (!place.empty() && !NameEndsWithSep(place.c_str())) place += '/';
    return place;
}

// A listed name that becomes no page: the manifest and its copies, the
// folder itself and its parent, and any name the Sitebox would take for one
// outside its base.
bool Skipped(const std::string& name) {
    return name.empty() || name == "." || name == ".." || name == SITEBOX_MANIFEST ||
           name.find(".qdx") != std::string::npos || name.find('/') != std::string::npos ||
           NameIsUrl(name.c_str());
}

// The next page to fetch, from this one on: a listed member HTML page inside
// the base that no Doc stands for yet.
SiteboxPage* NextToFetch(SiteboxPage* from) {
    for (SiteboxPage* page = from; page; page = page->next)
        if ((page->flags & (SITEBOX_PAGE_EXTERNAL | SITEBOX_PAGE_LISTED | SITEBOX_PAGE_MEMBER)) ==
                (SITEBOX_PAGE_LISTED | SITEBOX_PAGE_MEMBER) &&
            !page->document && SiteboxPageIsHtml(page))
            return page;
    return nullptr;
}

// The run's Sitebox and page, found again; null when either has gone.
SiteboxPage* FindAgain(WebizeScan* scan) {
    scan->sitebox = SiteboxFindById(scan->siteboxId);
    scan->page = scan->sitebox && scan->pageName ? SiteboxFindPage(scan->sitebox, scan->pageName) : nullptr;
    // A page removed that others still name stays as a ghost: gone all the same.
    if (scan->page && !(scan->page->flags & SITEBOX_PAGE_MEMBER)) scan->page = nullptr;
    return scan->page;
}

// A run whose Sitebox or page went meanwhile.
void EndRun(WebizeScan* scan) {
    if (Sitebox* box = SiteboxFindById(scan->siteboxId); box && box->window) {
        PlatWindowIdle(box->window->window);
        SiteboxWinStatus(box->window, "");
    }
    WebizeScanFree(scan);
}

void Finish(WebizeScan* scan, Sitebox* box) {
    SiteboxPrunePages(box);
    if (SiteboxWin* w = box->window) {
        SiteboxWinFillPageList(w->window);
        PlatWindowIdle(w->window);
    }
    GraphRelayout(box);
    if (box->window) GraphShowPage(box->window, box->firstPage);
    Status(box, "Webization complete");
    WebizeScanFree(scan);
}

void FetchNext(WebizeScan* scan, Sitebox* box, SiteboxPage* next) {
    if (!next) {
        Finish(scan, box);
        return;
    }
    MemFree(scan->pageName);
    scan->pageName = StrDup(next->name);
    WebizeFetchPage(scan);
}

// The Doc joins the Sitebox as the page's.
void Attach(Sitebox* box, Doc* doc) {
    doc->sitebox = box;
    if (!doc->siteboxUrl) doc->siteboxUrl = StrDup(box->base);
}

Crud* RetryListing(void* scan) { return WebizeListStart(static_cast<WebizeScan*>(scan)); }
Crud* RetryFetch(void* scan) { return WebizeFetchPage(static_cast<WebizeScan*>(scan)); }

// A reply of the run: a 401 waits for the credential prompt, which asks
// again; any other goes on to the step.
int Answered(void* context, StoreId reply, Crud* (*retry)(void*),
             void (*step)(WebizeScan*, StoreReader*, const StoredDocInfo*)) {
    auto* scan = static_cast<WebizeScan*>(context);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    if (!(reader && info.status == 401 && AuthQueueRetry(scan->url, retry, scan, WebizeScanFree)))
        step(scan, reader, reader ? &info : nullptr);
    StoreClose(reader);
    return 1;
}

// The reply's bytes, whole.
std::string ReadAll(StoreReader* reader) {
    std::string bytes;
    char buffer[8192];
    for (int32_t n; reader && (n = StoreReaderRead(reader, int32_t(sizeof buffer), buffer)) > 0;)
        bytes.append(buffer, size_t(n));
    return bytes;
}

}  // namespace

void WebizeScanFree(void* p) {
    auto* scan = static_cast<WebizeScan*>(p);
    if (!scan) return;
    MemFree(scan->url);
    MemFree(scan->pageName);
    MemFree(scan);
}

void WebizeCommand(WINDOW win) {
    if (ChooserRaiseWebize()) return;
    std::string start;
    auto* record = win ? reinterpret_cast<uint16_t*>(xvt_vobj_get_data(win)) : nullptr;
    if (record && *record == SITEBOX_WIN_TAG) {
        if (Sitebox* box = reinterpret_cast<SiteboxWin*>(record)->sitebox; box && box->base) start = box->base;
    } else if (record && *record == PAGEVIEW_TAG) {
        if (Doc* doc = reinterpret_cast<PageView*>(record)->doc) {
            if (doc->sitebox && doc->sitebox->base)
                start = doc->sitebox->base;
            else if (doc->url)
                start.assign(doc->url, size_t(NameLast(doc->url) - doc->url));
        }
    }
    start = WithSeparator(start);
    std::vector<char> buffer(std::max(WEBIZE_BUFFER, start.size() + WEBIZE_BUFFER), '\0');
    std::memcpy(buffer.data(), start.c_str(), start.size());
    ChooserRun(win, int(STR_SAVE_AS_SITEBOX), buffer.data(), int32_t(buffer.size()), CHOOSER_WEBIZE,
               WebizeDirChosen, nullptr);
}

int WebizeDirChosen(void* owner, const char* location, ChooserState*) {
    if (!location || !*location) return 0;
    std::string place = WithSeparator(location);
    Sitebox* box = SiteboxFind(place.c_str());
    // Loading waits on its request: never inside a pass over the task tree.
    if (!box && TaskDepth() == 0) box = SiteboxLoadSync(place.c_str(), nullptr);
    if (box) {
        if (MsgAsk("Sitebox exists", "Regenerate", "Cancel", nullptr, nullptr, nullptr,
                   "Sitebox exists, regenerate it?") != 1)
            return 0;
        Status(box, "Searching directory...");
    }
    auto* scan = static_cast<WebizeScan*>(myalloc(sizeof(WebizeScan)));
    scan->url = StrDup(place.c_str());
    scan->owner = static_cast<WINDOW>(owner);
    WebizeListStart(scan);
    return 1;
}

Crud* WebizeListStart(WebizeScan* scan) {
    Crud* request = CrudNewBrowse(scan->url);
    request->release = WebizeScanFree;
    return CrudSubmit(request, WebizeListDone, scan);
}

int WebizeListDone(void* context, StoreId reply) { return Answered(context, reply, RetryListing, WebizeListingDone); }

int WebizeFetchDone(void* context, StoreId reply) { return Answered(context, reply, RetryFetch, WebizePageDone); }

void WebizeListingDone(WebizeScan* scan, StoreReader* reader, const StoredDocInfo* info) {
    if (!info || info->status != 200 || !info->type || !StrIPrefix(LISTING_TYPE, info->type)) {
        MsgErrorf("Can't find directory");
        WebizeScanFree(scan);
        return;
    }
    Sitebox* box = SiteboxFind(scan->url);
    if (box) {
        SiteboxForgetLinks(box);
        // Their Style entries went with the links in: a Style page kept would
        // name a page that pruning may free.
        for (SiteboxPage* page = box->firstPage; page; page = page->next) page->stylePage = nullptr;
    } else {
        box = SiteboxNew(scan->url);
        // Listed names are kept as they are and compared with case: a name
        // lower-cased would name no file.
        box->nameType = SITEBOX_NAMES_EXACT;
    }
    scan->sitebox = box;
    scan->siteboxId = box->id;

    std::string listing = ReadAll(reader);
    for (size_t at = 0; at < listing.size();) {
        size_t end = std::min(listing.find('\n', at), listing.size());
        std::string line = listing.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        std::string type = line.substr(0, blank), name = line.substr(blank + 1);
        if (Skipped(name)) continue;
        if (SiteboxPage* page = SiteboxFindPage(box, name.c_str())) {
            page->flags = uint16_t((page->flags | SITEBOX_PAGE_LISTED | SITEBOX_PAGE_MEMBER) & ~SITEBOX_PAGE_EXTERNAL);
            if (!type.empty()) {
                MemFree(page->mimeType);
                page->mimeType = StrDup(type.c_str());
            }
        } else if (SiteboxPage* added = SiteboxAddPage(box, name.c_str(), type.empty() ? nullptr : type.c_str(), nullptr)) {
            added->flags |= SITEBOX_PAGE_LISTED;
        }
    }
    for (SiteboxPage* page = box->firstPage; page; page = page->next) {
        if ((page->flags & SITEBOX_PAGE_LISTED) && SiteboxPageIsHtml(page)) {
            SiteboxSetHome(box, page);
            break;
        }
    }
    SiteboxOpenWindow(box, NULL_WIN);
    Status(box, "Checking Links...");

    // Pages open in a window are scanned as they stand there.  By name: a
    // scan adds ghosts to the list.
    std::vector<std::string> listed;
    for (SiteboxPage* page = box->firstPage; page; page = page->next)
        if ((page->flags & SITEBOX_PAGE_LISTED) && SiteboxPageIsHtml(page)) listed.emplace_back(page->name);
    for (const std::string& name : listed) {
        SiteboxPage* page = SiteboxFindPage(box, name.c_str());
        Doc* doc = page ? WebizeOpenLocalPage(box, page) : nullptr;
        if (!doc || !(doc->flags & DOC_LOADED)) continue;
        Attach(box, doc);
        DocUpdateViewTitles(doc);
        SiteboxAddDoc(box, name.c_str(), doc);
    }
    SiteboxPage* first = NextToFetch(box->firstPage);
    if (first && box->window) PlatWindowBusy(box->window->window);
    FetchNext(scan, box, first);
}

Crud* WebizeFetchPage(WebizeScan* scan) {
    SiteboxPage* page = FindAgain(scan);
    if (!page) {
        EndRun(scan);
        return nullptr;
    }
    Sitebox* box = scan->sitebox;
    MemFree(scan->url);
    scan->url = StrDup(NameJoinString(box->base ? box->base : "", page->name).c_str());
    char text[SITEBOX_STATUS_SIZE];
    std::snprintf(text, sizeof text, "Checking links in %.150s...", page->name);
    Status(box, text);
    Crud* request = CrudNewGet(scan->url, nullptr);
    request->release = WebizeScanFree;
    return CrudSubmit(request, WebizeFetchDone, scan);
}

Doc* WebizeReadPage(WebizeScan* scan, StoreReader* reader, const StoredDocInfo* info) {
    return LoadReplyToDoc(reader, info, scan->url, nullptr, 0, nullptr, 0);
}

void WebizePageDone(WebizeScan* scan, StoreReader* reader, const StoredDocInfo* info) {
    SiteboxPage* page = FindAgain(scan);
    if (!page) {
        EndRun(scan);
        return;
    }
    Sitebox* box = scan->sitebox;
    if (info && info->status == 200 && info->type && StrIPrefix("text/html", info->type)) {
        // A Doc opened meanwhile holds what the user sees, perhaps changed:
        // it is scanned as it stands, never read over.
        Doc* doc = WebizeOpenLocalPage(box, page);
        bool own = !doc;
        if (!doc || !(doc->flags & DOC_LOADED)) doc = WebizeReadPage(scan, reader, info);
        Attach(box, doc);
        page->document = doc;
        MemFree(page->title);
        page->title = StrDup(doc->title);
        SiteboxScanPageLinks(doc, page, box);
        // Only its scan needed it: a whole site is not kept in memory.
        if (own && !doc->views) DocClose(doc);
        page = FindAgain(scan);
        if (!page) {
            EndRun(scan);
            return;
        }
    }
    FetchNext(scan, box, NextToFetch(page->next));
}

Doc* WebizeOpenLocalPage(Sitebox* box, SiteboxPage* page) {
    if (!box || !page || !box->base) return nullptr;
    return DocFindURL(NameJoinString(box->base, page->name).c_str(), "", nullptr);
}

void SiteboxPrunePages(Sitebox* box) {
    if (!box) return;
    // One at a time from the head: a page's removal may take ghosts with it.
    for (;;) {
        SiteboxPage* gone = box->firstPage;
        while (gone && ((gone->flags & (SITEBOX_PAGE_LISTED | SITEBOX_PAGE_WALKED)) || gone->linksIn || gone->upReferrers))
            gone = gone->next;
        if (!gone) return;
        SiteboxRemovePage(box, gone, 1);
    }
}
