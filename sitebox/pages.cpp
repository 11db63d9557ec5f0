/*
 * Registers and removes the page records of a Sitebox, reusing the record a name already has, so
 * that its place in the list and graph is kept. A new Doc and an imported file both end in
 * SiteboxAddDoc; an import gets there from the chooser's callback, once the name is checked, a
 * replacement agreed to and the bytes copied. List order carries meaning, since the first page is
 * the home page, so adding and removing both finish with SiteboxCheckHome. New Docs and imports
 * then place their nodes, redraw and mark the Sitebox dirty.
 */
#include "sitebox/pages.h"

#include <cstring>
#include <string>

#include "document/services.h"
#include "lib/error.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "sitebox/graphlayout.h"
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
        // With pages a, b, c and c taken off, prev is b and becomes the last page. With a sole
        // page prev is null, so both ends of the list become null.
        if (box->lastPage == page) box->lastPage = prev;
        page->next = nullptr;
        return true;
    }
    return false;
}

}  // namespace

// The steps depend on their order: the old links go first, then the Doc and the flags are set and
// the home page is settled, and only then are the links scanned, so that the scan meets a page
// that is already a member.
SiteboxPage* SiteboxAddDoc(Sitebox* box, const char* name, Doc* doc) {
    if (!box || !name) return nullptr;
    SiteboxPage* page = SiteboxFindPage(box, name);
    // The member's record is kept, so that its place in the list and in the
    // graph stays with the name; what it recorded of its old content goes.
    if (page && (page->flags & SITEBOX_PAGE_MEMBER)) SiteboxRemovePage(box, page, 0);
    if (!page && !(page = SiteboxAddPage(box, name, nullptr, doc))) return nullptr;
    page->document = doc;
    // A URL, a name with a folder in it or an empty name was marked external by SiteboxAddPage and
    // must not turn into a member here.
    if (!(page->flags & SITEBOX_PAGE_EXTERNAL)) page->flags |= SITEBOX_PAGE_MEMBER;
    page->flags |= SITEBOX_PAGE_REDRAW;
    // A title from an earlier Doc must not outlive it; with no Doc the page is left without one.
    MemFree(page->title);
    page->title = doc ? StrDup(doc->title) : nullptr;
    if (doc) {
        SiteboxPage* home = box->firstPage;
        // The page takes the front only from a home page that has no Doc and is not HTML, and only
        // when it is HTML itself and not external. With logo.gif first, story.htm added with its
        // Doc moves ahead of it; had index.htm been first, it would stay.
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

// After a call with free set the pointer may be dead, so a caller that goes on using the page
// passes 0, as SiteboxAddDoc does.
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
    // The field is cleared before the other page is told, so a nested removal of this page finds
    // no Up entry to undo a second time.
    if (SiteboxPage* up = page->upPage) {
        page->upPage = nullptr;
        SiteboxUnlinkUp(box, up, page);
    }
    if (SiteboxPage* style = page->stylePage) {
        page->stylePage = nullptr;
        SiteboxUnlinkIn(box, style, page);
    }
    // The walked mark goes back to what it was on entry. A call nested in a removal of the same
    // page thus leaves it set and does not free the page; the outer call decides.
    page->flags = uint16_t((page->flags & ~(SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_WALKED)) | walked);
    // Unlist comes last in the condition because it changes the list: a page that stays as a ghost
    // keeps its place.
    if (free && !walked && !page->linksIn && !page->upReferrers && Unlist(box, page)) {
        if (SiteboxWin* w = box->window) {
            if (w->selected == page) w->selected = nullptr;
            if (w->pointerPage == page) w->pointerPage = nullptr;
            // Its chains would still lead to the page.
            GraphForgetChains(w);
        }
        SiteboxPageFree(page);
    }
    SiteboxMarkDirty(box);
    SiteboxCheckHome(box);
}

// The other pages keep their order: making c the home page of a, b, c gives c, a, b.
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
    // The home page has an icon of its own, so both the new and the former one need painting
    // again.
    GraphRedrawNode(box, page);
    GraphRedrawNode(box, former);
}

// A ghost may become the home page, as only the external flag and the type are tested. When no
// page qualifies, the first one stays.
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

// The name must not point into the Doc's url or siteboxUrl, which are freed before it is read. The
// address is set before the history entry is updated and the links are scanned, so both find the
// new one.
void SiteboxNewPageDoc(Sitebox* box, Doc* doc, const char* name) {
    if (!box || !doc || !name || !box->base) return;
    MemFree(doc->siteboxUrl);
    doc->siteboxUrl = StrDup(box->base);
    doc->sitebox = box;
    MemFree(doc->url);
    doc->url = StrDup(NameJoinString(box->base, name).c_str());
    PageWinUpdateHistoryEntry(doc);
    doc->flags |= DOC_EDITABLE;
    SiteboxAddDoc(box, name, doc);
    GraphPlaceNewPages(box);
    GraphRedrawDirty(box);
    SiteboxMarkDirty(box);
    if (box->window && box->window->window) SiteboxWinFillPageList(box->window->window);
}

void SiteboxRemovePageByName(Sitebox* box, const char* name) {
    SiteboxPage* page = box && name ? SiteboxFindPage(box, name) : nullptr;
    if (page && (page->flags & SITEBOX_PAGE_MEMBER)) SiteboxRemovePage(box, page, 1);
}

namespace {

constexpr long STRING_CANCEL = 11;
constexpr long STRING_SAVE = 27;
constexpr long STRING_EXISTS_SAVE_ANYWAY = 419;
constexpr long STRING_BAD_NAME = 523;
constexpr long STRING_IMPORT = 549;
constexpr int32_t IMPORT_BUFFER = 1000;

}  // namespace

std::string SiteboxIncomingName(const Sitebox* box, const char* source) {
    if (!box || !source) return std::string();
    std::string name = NameLast(source);
    // A name the name type does not allow is made to follow its rules
    // ("story.html" is "story.htm" under short names).
    if (!name.empty() && NameIsInvalid(name.data(), box->nameType, false)) {
        // The name is rewritten inside the string's buffer, which leaves its length as it was; the
        // resize cuts it at the new terminator.
        NameMakeValid(name.data(), box->nameType, false);
        name.resize(std::strlen(name.c_str()));
    }
    // The name is tested again in case the repair was not enough. A separator, "." or ".." is
    // refused as well, since the target would not be a file directly in the folder.
    if (name.empty() || NameIsInvalid(name.data(), box->nameType, false) ||
        name.find(NAME_SEPARATOR) != std::string::npos || name == "." || name == "..") {
        MsgError(STRING_BAD_NAME);
        return std::string();
    }
    return name;
}

bool SiteboxMayReplace(Sitebox* box, const char* name) {
    SiteboxPage* page = box && name ? SiteboxFindPage(box, name) : nullptr;
    return !page || !(page->flags & SITEBOX_PAGE_MEMBER) ||
           MsgAskIds(STRING_SAVE, STRING_SAVE, STRING_CANCEL, 0, 0, 0, STRING_EXISTS_SAVE_ANYWAY, name) == 1;
}

void SiteboxImport(Sitebox* box, const char* source, int32_t, int32_t) {
    if (!box || !box->base || !source || !*source) return;
    if (source[0] != NAME_SEPARATOR || box->base[0] != NAME_SEPARATOR) {
        CmdNoteUnavailable("Import");
        return;
    }
    std::string name = SiteboxIncomingName(box, source);
    if (name.empty()) return;
    // The Sitebox may be closed while the question is up, so its id is kept and the pointer looked
    // up afresh afterwards.
    uint32_t id = box->id;
    std::string target = NameJoinString(box->base, name);
    // A file chosen from the Sitebox's own folder is already in place: it is neither asked about
    // nor copied onto itself, only registered.
    bool same = NameCompare(source, target.c_str()) == 0;
    if (!same && !SiteboxMayReplace(box, name.c_str())) return;
    if (!(box = SiteboxFindById(id))) return;
    if (!same && !SiteboxCopyLocalFile(source, target.c_str())) {
        MsgErrorf("This doesn't exist, can't add it to Sitebox");
        return;
    }
    // Registered only after the copy succeeded, so a failed one leaves no member without a file.
    SiteboxAddDoc(box, name.c_str(), nullptr);
    GraphPlaceNewPages(box);
    GraphRedrawDirty(box);
    SiteboxMarkDirty(box);
    if (box->window && box->window->window) SiteboxWinFillPageList(box->window->window);
}

void SiteboxWinImport(WINDOW win) {
    SiteboxWin* record = SiteboxWinRecord(win);
    if (!record || !record->sitebox) return;
    std::string buffer(size_t(IMPORT_BUFFER), '\0');
    ChooserRun(record, STRING_IMPORT, buffer.data(), IMPORT_BUFFER, CHOOSER_SITEBOX_IMPORT, SiteboxImportChosen,
               nullptr);
}

int SiteboxImportChosen(void* owner, const char* location, ChooserState* state) {
    auto* record = static_cast<SiteboxWin*>(owner);
    if (!record || record->tag != SITEBOX_WIN_TAG || !record->sitebox || !location) return 1;
    // Flags of 24 give image choice 2 (24 >> 2 is 6, and 6 & 3 is 2) and link option 1.
    int32_t images = state ? int32_t((state->flags >> 2) & 3) : -1;
    int32_t links = state ? int32_t((state->flags >> 4) & 1) : -1;
    SiteboxImport(record->sitebox, location, images, links);
    return 1;
}
