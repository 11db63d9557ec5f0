#include "sitebox/pages.h"

#include "document/services.h"
#include "lib/error.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "sitebox/lifecycle.h"
#include "sitebox/links.h"
#include "sitebox/services.h"

namespace {

bool TypeIsHtml(const SiteboxPage* page) { return page->mimeType && StrIPrefix("text/html", page->mimeType); }

void FillPageList(Sitebox* box) {
    if (box->window) SiteboxWinFillPageList(box->window->window);
}

// Takes the page off the list, keeping the last page right; false when it
// is not on it.
bool Unlist(Sitebox* box, SiteboxPage* page) {
    SiteboxPage* prev = nullptr;
    for (SiteboxPage* p = box->firstPage; p; prev = p, p = p->next) {
        if (p != page) continue;
        (prev ? prev->next : box->firstPage) = page->next;
        if (box->lastPage == page) box->lastPage = prev;
        page->next = nullptr;
        return true;
    }
    return false;
}

}  // namespace

SiteboxPage* SiteboxAddDoc(Sitebox* box, const char* name, Doc* doc) {
    if (!box || !name) return nullptr;
    SiteboxPage* page = SiteboxFindPage(box, name);
    // The member's record is kept, so that its place in the list and in the
    // graph stays with the name; what it recorded of its old content goes.
    if (page && (page->flags & SITEBOX_PAGE_MEMBER)) SiteboxRemovePage(box, page, 0);
    if (!page && !(page = SiteboxAddPage(box, name, nullptr, doc))) return nullptr;
    page->document = doc;
    if (!(page->flags & SITEBOX_PAGE_EXTERNAL)) page->flags |= SITEBOX_PAGE_MEMBER;
    page->flags |= SITEBOX_PAGE_REDRAW;
    MemFree(page->title);
    page->title = doc ? StrDup(doc->title) : nullptr;
    if (doc) {
        SiteboxPage* home = box->firstPage;
        bool homeStays = !home || home->document || TypeIsHtml(home) || (page->flags & SITEBOX_PAGE_EXTERNAL) ||
                         !SiteboxPageIsHtml(page);
        if (homeStays)
            FillPageList(box);
        else
            SiteboxSetHome(box, page);
        if (!(page->flags & SITEBOX_PAGE_EXTERNAL)) SiteboxScanPageLinks(doc, page, box);
    }
    SiteboxCheckHome(box);
    return page;
}

void SiteboxRemovePage(Sitebox* box, SiteboxPage* page, int free) {
    if (!box || !page) return;
    // A ghost let go of below may be this page (a link to itself), or may
    // take its own links with it: the page is held, and its list is off it.
    uint16_t walked = page->flags & SITEBOX_PAGE_WALKED;
    page->flags |= SITEBOX_PAGE_WALKED;
    SiteboxLink* list = page->linksOut;
    page->linksOut = nullptr;
    while (SiteboxLink* link = list) {
        list = link->next;
        SiteboxDropLink(box, link, page);
    }
    if (SiteboxPage* up = page->upPage) {
        page->upPage = nullptr;
        SiteboxUnlinkUp(box, up, page);
    }
    if (SiteboxPage* style = page->stylePage) {
        page->stylePage = nullptr;
        SiteboxUnlinkIn(box, style, page);
    }
    page->flags = uint16_t((page->flags & ~(SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_WALKED)) | walked);
    if (free && !walked && !page->linksIn && !page->upReferrers && Unlist(box, page)) {
        if (SiteboxWin* w = box->window) {
            if (w->selected == page) w->selected = nullptr;
            if (w->pointerPage == page) w->pointerPage = nullptr;
        }
        SiteboxPageFree(page);
    }
    SiteboxMarkDirty(box);
    SiteboxCheckHome(box);
}

void SiteboxSetHome(Sitebox* box, SiteboxPage* page) {
    if (!box || !page || box->firstPage == page) return;
    SiteboxPage* former = box->firstPage;
    if (!Unlist(box, page)) {
        InternalError("Not in document");
        return;
    }
    page->next = box->firstPage;
    box->firstPage = page;
    if (!box->lastPage) box->lastPage = page;
    GraphRedrawNode(box, page);
    GraphRedrawNode(box, former);
}

void SiteboxCheckHome(Sitebox* box) {
    if (!box) return;
    SiteboxPage* home = box->firstPage;
    if (home && ((home->flags & SITEBOX_PAGE_EXTERNAL) || !SiteboxPageIsHtml(home))) {
        for (SiteboxPage* p = home->next; p; p = p->next) {
            if (!(p->flags & SITEBOX_PAGE_EXTERNAL) && SiteboxPageIsHtml(p)) {
                SiteboxSetHome(box, p);
                return;
            }
        }
    }
    FillPageList(box);
}

void SiteboxForgetDoc(Doc* doc) {
    if (!doc) return;
    // By the record, not by name: a name the Sitebox lower-cased, or a Doc
    // moved to another URL, would leave a page holding a closed Doc.
    for (Sitebox* box = SiteboxListHead(); box; box = box->next)
        for (SiteboxPage* page = box->firstPage; page; page = page->next)
            if (page->document == doc) page->document = nullptr;
    doc->sitebox = nullptr;
    MemFree(doc->siteboxUrl);
    doc->siteboxUrl = nullptr;
}
