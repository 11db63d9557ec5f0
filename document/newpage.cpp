/*
 * Gives a page that does not exist yet an empty Doc and takes it through EnterPage, if it has a
 * Sitebox, and Finish. LoadNewPage does this at once when nothing has to be fetched; otherwise it
 * passes the work to a NewPageContext, and LoadNewPageDone completes it. That one context travels
 * from request to request, its fetchUrl replaced at each step. In between, doc->sitebox records
 * the stage: null while the manifest is awaited, set while the stationery page is.
 */
#include "document/newpage.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/auth.h"
#include "document/doc.h"
#include "document/doclife.h"
#include "document/load.h"
#include "document/loaddoc.h"
#include "document/services.h"
#include "lib/crud.h"
#include "lib/form.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The empty page body: one paragraph with an empty text.
Elem* EmptyBody() {
    auto* root = static_cast<Elem*>(myalloc(sizeof(Elem)));
    root->code = TAG_P;
    // The buffer size and capacity must agree, so change both 10s together.
    root->text = static_cast<char*>(myalloc(10));
    root->capacity = 10;
    return root;
}

// The stationery page's URL in the Sitebox, or "" when it has none or a Doc
// holds it already.
std::string StationeryToFetch(const Sitebox* box, const Doc* doc) {
    // An empty answer means nothing to fetch, which covers a missing Sitebox, base or stationery
    // name as well as a failed join. The buffer holds both names plus 30 spare bytes: a base of 20
    // characters and a name of 10 give 60.
    if (!box || !box->stationery || !*box->stationery || !box->base) return std::string();
    if (DocFindURL(box->stationery, doc->url, nullptr)) return std::string();
    std::vector<char> url(std::strlen(box->base) + std::strlen(box->stationery) + 30);
    if (!NameJoin(box->base, box->stationery, url.data(), url.size())) return std::string();
    return url.data();
}

// The page enters its Sitebox: stationery, default title, member page.
void EnterPage(Sitebox* box, Doc* doc) {
    doc->sitebox = box;
    SiteboxApplyStationery(box, doc);
    DocDefaultTitle(doc);
    SiteboxAddDoc(box, NameLast(doc->url), doc);
    // Placing comes after SiteboxAddDoc, so that the new page is already a member when the graph
    // looks for pages to place.
    GraphPlaceNewPages(box);
    GraphRedrawDirty(box);
    SiteboxMarkDirty(box);
}

// Reads doc->sitebox to decide whether the page counts as modified, so the Sitebox must be settled
// before this is called.
void Finish(Doc* doc) {
    doc->flags = uint16_t((doc->flags | DOC_LOADED) & ~(DOC_LOADING | DOC_FAILED));
    DocSetModified(doc, doc->sitebox != nullptr);
}

// Passes the same context on, so the redirect count carries over a credential prompt.
Crud* Refetch(void* context) { return LoadNewPageFetch(static_cast<NewPageContext*>(context)); }

}  // namespace

void LoadNewPage(LoadContext* context, const StoredDocInfo* info) {
    const char* url = context->url ? context->url : (context->form ? context->form->value : nullptr);
    Doc* doc = DocFindByRequest(url, "", nullptr, context->form);
    if (!doc && context->firstUrl) doc = DocFindURL(context->firstUrl, "", nullptr);
    bool refilled = doc != nullptr;
    if (doc)
        DocFreeContent(doc);
    else
        doc = DocCreate(url, "", nullptr, nullptr);
    if (!doc->mimeType) doc->mimeType = StrDup("text/html");
    MemFree(doc->askedUrl);
    doc->askedUrl = StrDup(context->firstUrl);
    // The Doc may already hold this very list; freeing it then would leave formFields dangling.
    if (doc->formFields != context->form) {
        FormFree(doc->formFields);
        doc->formFields = context->form;
    }
    // The Doc owns the list now, so the context must let go of it before it is released.
    context->form = nullptr;
    if (!doc->root) doc->root = EmptyBody();
    MemFree(doc->siteboxUrl);
    doc->siteboxUrl = LoadSiteboxUrlOf(doc->url, info ? info->name : nullptr);
    doc->flags |= DOC_EDITABLE | DOC_JUST_CREATED | DOC_IS_NEW;
    doc->sitebox = doc->siteboxUrl ? SiteboxFind(doc->siteboxUrl) : nullptr;
    if (!doc->sitebox) {
        // A page created in an open Sitebox's folder belongs to it; one
        // whose reply names a Sitebox not open yet keeps that address, and
        // the Sitebox is fetched below.
        if (Sitebox* here = SiteboxFindForURL(doc->url)) {
            doc->sitebox = here;
            MemFree(doc->siteboxUrl);
            doc->siteboxUrl = StrDup(here->base);
        }
    }
    // The old content was freed above, so windows already showing this Doc need a new layout.
    if (refilled && doc->views) ViewLayoutDocViews(doc);
    if (doc->siteboxUrl) {
        std::string stationery = StationeryToFetch(doc->sitebox, doc);
        // Two cases need a fetch: the Sitebox is not open, so its own address is asked for, or it
        // is open but its stationery page is not loaded.
        if (!doc->sitebox || !stationery.empty()) {
            auto* fetch = static_cast<NewPageContext*>(myalloc(sizeof(NewPageContext)));
            fetch->flags = context->flags & (LOAD_BACKGROUND | LOAD_NEW_WINDOW);
            fetch->view = LoadContextView(context);
            fetch->viewWindow = fetch->view ? context->viewWindow : NULL_WIN;
            fetch->docId = doc->id;
            fetch->fetchUrl = StrDup(doc->sitebox ? stationery.c_str() : doc->siteboxUrl);
            // Its place in the link-follow slot goes with it.
            LoadContextRelease(context);
            LoadNewPageFetch(fetch);
            // The Doc stays registered but is neither entered nor finished until LoadNewPageDone
            // runs.
            return;
        }
        EnterPage(doc->sitebox, doc);
    }
    Finish(doc);
    void* view = LoadContextView(context);
    // Not in a new window when the one it was asked for has closed.
    if (!(context->flags & LOAD_BACKGROUND) && !(context->viewWindow && !view))
        LoadShowDoc(view, doc, context->fragment, int16_t((context->flags & LOAD_NEW_WINDOW) != 0), context);
    LoadContextRelease(context);
}

Crud* LoadNewPageFetch(NewPageContext* context) {
    Crud* request = CrudNewGet(context->fetchUrl, nullptr);
    // Set before submitting, for a request that ends without its completion; LoadNewPageDone
    // disposes of the context itself.
    request->release = NewPageContextRelease;
    CrudSubmit(request, LoadNewPageDone, context);
    return request;
}

void NewPageContextRelease(void* p) {
    auto* context = static_cast<NewPageContext*>(p);
    if (!context) return;
    MemFree(context->fetchUrl);
    MemFree(context);
}

// On each path that answers 0 the context lives on with another request or the credential queue;
// on those that answer 1 it has been freed.
int LoadNewPageDone(void* p, StoreId id) {
    auto* context = static_cast<NewPageContext*>(p);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(id, &info);
    if (info.status == 301 || info.status == 302) {
        std::string target = info.type ? info.type : "";
        // A refused redirect falls through and its reply is handled like any other.
        if (LoadRedirectRefusal(context->redirects, context->fetchUrl, target.c_str()).empty()) {
            StoreClose(reader);
            MemFree(context->fetchUrl);
            context->fetchUrl = StrDup(target.c_str());
            ++context->redirects;
            LoadNewPageFetch(context);
            return 0;
        }
    } else if (info.status == 401) {
        if (AuthQueueRetry(context->fetchUrl, Refetch, context, NewPageContextRelease)) {
            StoreClose(reader);
            return 0;
        }
    }
    // The page may have been closed while its Sitebox came.
    Doc* doc = DocFindById(context->docId);
    if (!doc) {
        StoreClose(reader);
        NewPageContextRelease(context);
        return 1;
    }
    if (info.flags & STORE_FROM_SERVER) LoadRememberServer(context->fetchUrl);
    Sitebox* box = doc->sitebox;
    // This must precede EnterPage, which applies the stationery to the page.
    if (box) {
        // The reply is the stationery page, read into its own Doc.
        LoadReplyToDoc(reader, &info, context->fetchUrl, nullptr, LOAD_KIND_DEFAULT, nullptr, 0);
    } else {
        // Looked up again because the Sitebox may have been opened while the manifest was on its
        // way.
        box = doc->siteboxUrl ? SiteboxFind(doc->siteboxUrl) : nullptr;
        if (!box) box = SiteboxNew(doc->siteboxUrl);
        ManifestLoadDone(box, reader, &info);
        doc->sitebox = box;
        // The stationery name can be asked for only now that the manifest has been read into the
        // box.
        std::string stationery = StationeryToFetch(box, doc);
        if (!stationery.empty()) {
            StoreClose(reader);
            MemFree(context->fetchUrl);
            context->fetchUrl = StrDup(stationery.c_str());
            // The stationery page is a new target, so its redirects are counted afresh.
            context->redirects = 0;
            LoadNewPageFetch(context);
            return 0;
        }
    }
    StoreClose(reader);
    EnterPage(box, doc);
    Finish(doc);
    void* view = LoadWindowRecord(context->view, context->viewWindow);
    // A viewWindow without a view means that window has closed, and the page stays unshown.
    if (!(context->flags & LOAD_BACKGROUND) && !(context->viewWindow && !view))
        LoadShowDoc(view, doc, nullptr, int16_t((context->flags & LOAD_NEW_WINDOW) != 0), nullptr);
    NewPageContextRelease(context);
    return 1;
}
