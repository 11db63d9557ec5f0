/*
 * Answers questions about outstanding requests by walking the run queue from its head to the
 * sentinel, keeping no index of its own. A request's completion routine decides what its untyped
 * context is cast to, so each cast follows a comparison of that routine. Questions that end at the
 * first match go through FindRequest with a predicate; aborting and the status text walk the queue
 * themselves, since they may act on or count several requests. A new kind of request has to be
 * added to each walk that should see it.
 */
#include "shell/requestwatch.h"

#include <cstdio>
#include <cstring>

#include "document/services.h"
#include "lib/form.h"
#include "lib/xlocal/names.h"
#include "shell/winreg.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The status line's text, at most this long with its NUL.
constexpr size_t STATUS_SIZE = 256;
char g_status[STATUS_SIZE];

// Reads the tag as the record's first two bytes, so the record must be alive and both record types
// must begin with it.
uint16_t RecordTag(const void* record) { return record ? *static_cast<const uint16_t*>(record) : 0; }

// The record itself, or one of the same kit window.
// A load's record may be gone (its window closed): it is compared, never
// read; the window it was made for stands for it.
bool LoadForWindow(const LoadContext* load, const void* record) {
    // Without this test a null record would match a load whose view is null.
    if (!record) return false;
    if (load->view == record) return true;
    WINDOW win = AppRecordWindow(record);
    // The window must exist: two null windows are not a match.
    return win && load->viewWindow == win;
}

// Unlike LoadForWindow, this reads the tags of the records when the pointers differ, so both must
// still be alive.
bool SameWindow(const void* a, const void* b) {
    if (!a || !b) return false;
    if (a == b) return true;
    WINDOW win = AppRecordWindow(a);
    return win && win == AppRecordWindow(b);
}

// The window record of the Sitebox; null when it has none.
const void* SiteboxRecord(const Sitebox* sitebox) { return sitebox ? sitebox->window : nullptr; }

// The Doc a re-fetch carries (by its id), while it is still registered.
const Doc* ReloadedDoc(const Crud* c) { return LoadReloadDocOf(c->context); }

bool IsLinkSuggestionStore(const SaveContext* save) {
    return save->url && std::strstr(save->url, SAVE_LINK_SUGGESTION_PATH) != nullptr;
}

// Requests without a context are passed over before the predicate runs, so predicates may
// dereference the context unchecked. The walk ends by kind, not at a null pointer, and relies on
// the sentinel being in the queue.
template <typename Fn>
Crud* FindRequest(Fn belongs) {
    for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next)
        if (c->context && belongs(c)) return c;
    return nullptr;
}

// A missing name equals nothing, not even another missing name.
bool NamesEqual(const char* a, const char* b) { return a && b && NameCompare(a, b) == 0; }

}  // namespace

WINDOW AppRecordWindow(const void* record) {
    switch (RecordTag(record)) {
    case PAGEVIEW_TAG: return static_cast<const PageView*>(record)->window;
    case SITEBOX_WIN_TAG: return static_cast<const SiteboxWin*>(record)->window;
    default: return NULL_WIN;
    }
}

Crud* AppFindWindowRequest(void* record) {
    if (!record) return nullptr;
    return FindRequest([record](const Crud* c) {
        if (c->done == LoadPageDone) return LoadForWindow(static_cast<LoadContext*>(c->context), record);
        if (c->done == SavePageDone) return SameWindow(static_cast<SaveContext*>(c->context)->view, record);
        // Comparing the records directly is enough here: record is not null, so a Sitebox without
        // a window cannot match.
        if (c->done == SaveManifestDone)
            return SiteboxRecord(static_cast<ManifestContext*>(c->context)->sitebox) == record;
        if (c->done == SaveBundleDone)
            return SiteboxRecord(static_cast<BundleContext*>(c->context)->sitebox) == record;
        if (c->done == LoadCopyStoreDone) return SameWindow(static_cast<CopyContext*>(c->context)->view, record);
        if (c->done == LoadReloadDocDone) {
            const Doc* doc = ReloadedDoc(c);
            return doc && SiteboxRecord(doc->sitebox) == record;
        }
        // A delete's context is just the name being deleted. It belongs to the Sitebox window when
        // it equals the Sitebox's base exactly, or when the Sitebox has a page of that name.
        if (c->done == LoadDeleteDone && RecordTag(record) == SITEBOX_WIN_TAG) {
            Sitebox* sitebox = static_cast<SiteboxWin*>(record)->sitebox;
            const char* name = static_cast<const char*>(c->context);
            return sitebox && name &&
                   ((sitebox->base && std::strcmp(name, sitebox->base) == 0) || SiteboxFindPage(sitebox, name));
        }
        return false;
    });
}

int AppAbortViewLoads(void* record, int mode, const void* sparedContext) {
    // The pictures its pages are still decoding are loads of the window too.
    if (mode == ABORT_TEST && ImageDecodesPending(record)) return 1;
    if (mode != ABORT_TEST && record) ImageStopDecodes(record);
    for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next) {
        // Requests aborted earlier are still queued; skipping them keeps a test from counting them
        // and a second call from aborting them again.
        if ((c->flags & CRUD_ABORTED) || !c->context) continue;
        if (c->done == LoadPageDone) {
            auto* load = static_cast<LoadContext*>(c->context);
            if (load == sparedContext || !LoadForWindow(load, record)) continue;
            if (mode == ABORT_TEST) return 1;
            // The modes are ordered, each sparing what the one before it spares and more. A load
            // for a new window without a destination is aborted in mode 2 but passes both tests
            // and goes on in mode 3.
            if (mode >= ABORT_SPARE_FILE_COPIES && load->destination) continue;
            if (mode == ABORT_SPARE_COPIES_AND_NEW_WINDOWS && (load->flags & LOAD_NEW_WINDOW)) continue;
        } else if (c->done == SavePageDone) {
            auto* save = static_cast<SaveContext*>(c->context);
            // Only the very same record counts here, not another view of its window, and no mode
            // spares a link-suggestion store.
            if (save == sparedContext || !record || save->view != record || !IsLinkSuggestionStore(save)) continue;
            if (mode == ABORT_TEST) return 1;
        } else {
            continue;
        }
        // CrudAbort leaves the request on the queue: the walk goes on from it.
        CrudAbort(c);
        WinSetStatusText(record, c->status);
    }
    return 0;
}

// Matches by record alone, so a load for another view of the same window is not counted, while an
// aborted request still on the queue is.
const char* AppViewRequestStatus(void* record) {
    if (!record) return nullptr;
    int count = 0;
    for (const Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next) {
        if (!c->context) continue;
        const char* name = nullptr;
        if (c->done == LoadPageDone) {
            auto* load = static_cast<const LoadContext*>(c->context);
            if (load->view != record) continue;
            // A load with a form shows the form's value when it has one, in place of the URL.
            name = load->form && load->form->value ? load->form->value : load->url;
        } else if (c->done == SavePageDone) {
            auto* save = static_cast<const SaveContext*>(c->context);
            if (save->view != record) continue;
            name = save->url;
        } else if (c->done == SaveManifestDone) {
            const Sitebox* sitebox = static_cast<const ManifestContext*>(c->context)->sitebox;
            if (!sitebox || SiteboxRecord(sitebox) != record) continue;
            name = sitebox->base;
        } else if (c->done == LoadReloadDocDone) {
            const Doc* doc = ReloadedDoc(c);
            if (!doc || SiteboxRecord(doc->sitebox) != record) continue;
            name = doc->url;
        } else if (c->done == LoadCopyStoreDone) {
            auto* copy = static_cast<const CopyContext*>(c->context);
            if (copy->view != record) continue;
            name = copy->destination;
        } else {
            continue;
        }
        // Only the first match is formatted; later ones just raise the count, and a count of 2
        // replaces the text by "2 requests outstanding". The longest text here is 80 + 1 + 80 =
        // 161 characters, well within the buffer.
        if (++count == 1) std::snprintf(g_status, STATUS_SIZE, "%.80s %.80s", c->status, name ? name : "");
    }
    if (count == 0) return nullptr;
    if (count > 1) std::snprintf(g_status, STATUS_SIZE, "%d requests outstanding", count);
    return g_status;
}

// Takes two walks: the first checks the target of every update, even one without a context, which
// FindRequest would skip; the second checks the names held in the contexts of loads, copies and
// page stores.
bool AppIsDestinationBusy(const char* name) {
    if (!name) return false;
    for (const Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next)
        if (c->kind == CRUD_UPDATE && NamesEqual(CrudTarget(c), name)) return true;
    return FindRequest([name](const Crud* c) {
               if (c->done == LoadPageDone)
                   return NamesEqual(static_cast<const LoadContext*>(c->context)->destination, name);
               if (c->done == LoadCopyStoreDone)
                   return NamesEqual(static_cast<const CopyContext*>(c->context)->storeUrl, name);
               if (c->done == SavePageDone) return NamesEqual(static_cast<const SaveContext*>(c->context)->url, name);
               return false;
           }) != nullptr;
}

int AppIsUrlLoading(const char* url) {
    if (!url) return 0;
    return FindRequest([url](const Crud* c) {
               // The kind is tested as well, so a request that ends in LoadPageDone without being
               // a retrieve does not count.
               return c->done == LoadPageDone && c->kind == CRUD_RETRIEVE &&
                      NamesEqual(static_cast<const LoadContext*>(c->context)->url, url);
           }) != nullptr;
}
