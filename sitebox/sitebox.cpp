/*
 * Keeps the Siteboxes and owns their pages, links and window records from creation to freeing.
 * SiteboxNew puts a Sitebox on the open list, which the look-ups search; SiteboxDetach moves it to
 * a second list that waits for SiteboxFreeAll. Given a base, SiteboxAddPage and SiteboxFindPage
 * encode a name and cut it to its last component in the same way, which is what lets a stored page
 * be found again. Loading holds on to a Sitebox's id across its wait, not to its pointer. Freeing
 * clears the Docs' pointers first, then takes the pages, the window and the record.
 */
#include "sitebox/sitebox.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/services.h"
#include "kit/list.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"
#include "sitebox/manifest.h"

namespace {

// Newest first, as SiteboxNew adds at the front. Both lists are linked through the same next
// field, so a Sitebox can be on only one of them at a time.
Sitebox* g_open = nullptr;
// Siteboxes whose folder was deleted: off the open list, freed at exit.
Sitebox* g_detached = nullptr;
// Counted up before use, so the first Sitebox gets id 1.
uint32_t g_lastId = 0;

// The location without one trailing separator, or before a last component
// "document.qdx"; the root "/" stays whole.
std::string StripLocation(const char* location) {
    std::string name = location ? location : "";
    if (name.size() > 1 && NameEndsWithSep(name.c_str())) {
        name.pop_back();
    } else if (NameCompare(NameLast(name.c_str()), SITEBOX_MANIFEST) == 0) {
        // For "/a/document.qdx" sep is 3 and the cut at 2 leaves "/a"; for "/document.qdx" sep is
        // 1 and the cut at 1 keeps the root.
        size_t sep = name.size() - std::strlen(SITEBOX_MANIFEST);
        name.erase(sep > 1 ? sep - 1 : sep);
    }
    return name;
}

// Only the exact name type tells "A.htm" from "a.htm"; under the others they are one page.
bool SameName(const Sitebox* box, const char* a, const char* b) {
    return box->nameType == SITEBOX_NAMES_EXACT ? std::strcmp(a, b) == 0 : StrICmp(a, b) == 0;
}

SiteboxPage* FindByName(Sitebox* box, const std::string& name) {
    for (SiteboxPage* page = box->firstPage; page; page = page->next)
        if (page->name && SameName(box, page->name, name.c_str())) return page;
    return nullptr;
}

void FreeLinkList(SiteboxLink*& list) {
    while (SiteboxLink* link = list) {
        list = link->next;
        MemFree(link);
    }
}

// The folder of the URL or path with its separator, or "" for a URL of only
// scheme and host.
std::string FolderOf(const char* url) {
    std::string copy = url;
    // In "/a/b.htm" the last component starts at 3, so "/a/" is kept. A bare name keeps nothing,
    // and both callers answer null for that, as they do for a host alone.
    size_t last = size_t(NameLast(copy.c_str()) - copy.c_str());
    size_t hostEnd = NameHostEnd(copy.c_str());
    if (hostEnd != std::string::npos && last <= hostEnd) return std::string();
    copy.erase(last);
    return copy;
}

bool Unlink(Sitebox*& head, Sitebox* box) {
    // The loop holds the address of the pointer that leads to each Sitebox, so taking off the head
    // needs no case of its own.
    for (Sitebox** link = &head; *link; link = &(*link)->next) {
        if (*link == box) {
            *link = box->next;
            box->next = nullptr;
            return true;
        }
    }
    return false;
}

void FreeList(Sitebox*& head) {
    while (Sitebox* box = head) {
        // The head moves on first, because SiteboxFree does not take the Sitebox off its list.
        head = box->next;
        SiteboxFree(box);
    }
}

}  // namespace

bool SiteboxPageIsHtml(const SiteboxPage* page) {
    if (!page || !page->mimeType) return false;
    static const char HTML[] = "text/html";
    size_t length = std::strlen(page->mimeType);
    // The size of HTML is 10 with its terminator, so a type of up to 9 characters is compared,
    // over its own length and without regard to case. A longer one such as "text/html; x" fails.
    return length < sizeof HTML && StrNICmp(page->mimeType, HTML, length) == 0;
}

// A name of a, tab and b becomes "a%09b". The percent sign itself is left alone, so encoding a
// name a second time changes nothing.
std::string SiteboxEncodeName(std::string_view name) {
    std::string out;
    for (char c : name) {
        // Without the cast a byte above 0x7F could be negative and pass for a control character.
        auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte < 0x20 || byte == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Fields not set here, such as the flags and the page list, are counted on to come zeroed from
// myalloc.
Sitebox* SiteboxNew(const char* base) {
    auto* box = static_cast<Sitebox*>(myalloc(sizeof(Sitebox)));
    box->tag = SITEBOX_TAG;
    box->id = ++g_lastId;
    box->graphKind = SITEBOX_GRAPH_RADIAL;
    if (base) {
        std::string canonical;
        // A base that has no canonical form is kept as given. It is stripped either way, to match
        // the stripped location SiteboxFind compares it with.
        if (!NameCanonicalString(base, canonical)) canonical = base;
        box->base = StrDup(StripLocation(canonical.c_str()).c_str());
    }
    box->next = g_open;
    g_open = box;
    return box;
}

Sitebox* SiteboxListHead() { return g_open; }

Sitebox* SiteboxFind(const char* location) {
    if (!location) return nullptr;
    std::string name = StripLocation(location);
    for (Sitebox* box = g_open; box; box = box->next) {
        if (!box->base) continue;
        std::string base = box->base;
        if (base.size() > 1 && NameEndsWithSep(base.c_str())) base.pop_back();
        if (NameCompare(base.c_str(), name.c_str()) == 0) return box;
    }
    return nullptr;
}

// Answers null once the Sitebox was deleted or detached, as both take it off the open list. That
// is how a caller that waited learns it is gone.
Sitebox* SiteboxFindById(uint32_t id) {
    for (Sitebox* box = g_open; box; box = box->next)
        if (box->id == id) return box;
    return nullptr;
}

Sitebox* SiteboxFindForURL(const char* url) {
    if (!url) return nullptr;
    std::string folder = FolderOf(url);
    return folder.empty() ? nullptr : SiteboxFind(folder.c_str());
}

// A Sitebox already open is answered at once, even with wait set and its manifest still on the
// way, so the folder is not asked for twice.
Sitebox* SiteboxLoad(const char* name, void*, int wait) {
    if (!name) return nullptr;
    std::string stripped = StripLocation(name);
    if (Sitebox* open = SiteboxFind(stripped.c_str())) return open;
    Sitebox* box = SiteboxNew(stripped.c_str());
    uint32_t id = box->id;
    // The folder itself is asked for, as named: a Sitebox folder or server
    // answers it with the manifest.
    Crud* request = CrudNewGet(name, nullptr);
    // The id travels in the callback's pointer argument, so a reply arriving after the Sitebox was
    // freed brings no dead pointer with it.
    CrudSubmit(request, ManifestFetchDone, reinterpret_cast<void*>(uintptr_t(id)));
    if (!wait) return box;
    CrudWait(request);
    // The Sitebox may have gone during the wait, so it is looked up again. One still without the
    // loaded flag is deleted, or the next load would find it open and answer it.
    box = SiteboxFindById(id);
    if (box && !(box->flags & SITEBOX_LOADED)) {
        SiteboxDelete(box);
        box = nullptr;
    }
    return box;
}

Sitebox* SiteboxLoadSync(const char* name, void* view) { return SiteboxLoad(name, view, 1); }

Sitebox* SiteboxLoadForURL(const char* url, void* view) {
    if (!url) return nullptr;
    std::string folder = FolderOf(url);
    return folder.empty() ? nullptr : SiteboxLoadSync(folder.c_str(), view);
}

SiteboxPage* SiteboxFindPage(Sitebox* box, const char* given) {
    if (!box || !given) return nullptr;
    std::string name = SiteboxEncodeName(given ? given : "");
    // With base "/s", "/s/a.htm" is looked up as "a.htm"; a name outside the base is looked up
    // whole, as external pages are stored.
    bool inBase = !box->base || NameIsInDir(name.c_str(), box->base);
    if (SiteboxPage* page = FindByName(box, inBase ? NameLast(name.c_str()) : name)) return page;
    if (!NameIsUrl(name.c_str())) return nullptr;
    // A server's root is named with and without its '/'.
    size_t colon = name.find(':');
    if (colon == std::string::npos || name.size() - colon < 3) return nullptr;
    size_t slash = name.find('/', colon + 3);
    if (slash == std::string::npos) return FindByName(box, name + "/");
    if (slash + 1 == name.size()) return FindByName(box, name.substr(0, slash));
    return nullptr;
}

// No page of the same name is looked for, so a caller that wants one record per name asks
// SiteboxFindPage first.
SiteboxPage* SiteboxAddPage(Sitebox* box, const char* given, const char* mimeType, Doc* doc) {
    if (!box || !given) return nullptr;
    std::string name = SiteboxEncodeName(given ? given : "");
    if (box->base && NameIsInDir(name.c_str(), box->base)) name = NameLast(name.c_str());
    auto* page = static_cast<SiteboxPage*>(myalloc(sizeof(SiteboxPage)));
    page->name = StrDup(name.c_str());
    bool hasFolder = name.find(NAME_SEPARATOR) != std::string::npos;
    bool url = NameIsUrl(page->name);
    // Only a plain file name is lower-cased; a URL or a path keeps its case.
    if (box->nameType == SITEBOX_NAMES_SHORT && !hasFolder && !url) NameLower(page->name);
    page->mimeType = StrDup(mimeType ? mimeType : MimeTypeOfName(page->name));
    page->document = doc;
    if (doc && doc->title) page->title = StrDup(doc->title);
    page->level = -1;
    page->flags = SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_NEW | SITEBOX_PAGE_REDRAW;
    // "." and ".." would name the base or its parent: a Clear of such a page
    // would delete them.
    if (url || hasFolder || name.empty() || name == "." || name == "..")
        page->flags = uint16_t((page->flags & ~SITEBOX_PAGE_MEMBER) | SITEBOX_PAGE_EXTERNAL);
    // Adding at the end leaves the home page in front; in an empty Sitebox the new page becomes
    // the first.
    if (box->lastPage)
        box->lastPage->next = page;
    else
        box->firstPage = page;
    box->lastPage = page;
    if (box->window && !(page->flags & SITEBOX_PAGE_EXTERNAL) && SiteboxPageIsHtml(page))
        if (WINDOW list = xvt_win_get_ctl(box->window->window, SITEBOX_CTL_PAGE_LIST))
            xvt_list_add(list, -1, page->title ? page->title : page->name);
    return page;
}

// Only the member flag is taken off, so a page that SiteboxAddPage found external stays external.
SiteboxPage* SiteboxAddGhost(Sitebox* box, const char* name) {
    SiteboxPage* page = SiteboxAddPage(box, name, nullptr, nullptr);
    if (page) page->flags &= uint16_t(~SITEBOX_PAGE_MEMBER);
    return page;
}

// The new link stands before the given list but is stored nowhere: the caller must keep the result
// as its list's new head. The page it names is not told of it.
SiteboxLink* SiteboxNewLink(SiteboxPage* page, SiteboxLink* list, int inList, int source, int linksBack,
                            int action, int) {
    auto* link = static_cast<SiteboxLink*>(myalloc(sizeof(SiteboxLink)));
    link->page = page;
    link->next = list;
    link->flags = uint16_t(SITEBOX_LINK_REDRAW | SITEBOX_LINK_SEEN | (inList ? SITEBOX_LINK_IN_LIST : 0) |
                           (source ? SITEBOX_LINK_SOURCE : 0) | (linksBack ? SITEBOX_LINK_BACK : 0) |
                           (action ? SITEBOX_LINK_ACTION : 0));
    return link;
}

SiteboxWin* SiteboxWinNew(Sitebox* box) {
    if (!box) return nullptr;
    if (box->window) return box->window;
    auto* record = static_cast<SiteboxWin*>(myalloc(sizeof(SiteboxWin)));
    record->tag = SITEBOX_WIN_TAG;
    record->sitebox = box;
    record->zoom = SITEBOX_ZOOM_MIN;
    // With -1 the level loop in SiteboxClearHeader does not run, so it leaves alone level arrays
    // that are not there yet.
    record->deepestLevel = -1;
    record->levelCapacity = -1;
    record->grabX = record->grabY = -1;
    box->window = record;
    return record;
}

// Frees the link records, but neither the pages they name nor the matching entries in those pages'
// lists. It therefore suits a page that nothing refers to any more, or a pass over all the pages.
void SiteboxPageFreeLinks(SiteboxPage* page) {
    if (!page) return;
    FreeLinkList(page->linksOut);
    FreeLinkList(page->linksIn);
    FreeLinkList(page->upReferrers);
    page->upPage = nullptr;
}

// The page is not taken off the Sitebox's list here: the caller has done so, or is dropping the
// whole list.
void SiteboxPageFree(SiteboxPage* page) {
    if (!page) return;
    SiteboxPageFreeLinks(page);
    MemFree(page->name);
    MemFree(page->title);
    MemFree(page->mimeType);
    MemFree(page);
}

// The page list is dropped without being freed, so the caller must have freed the pages or hold
// them itself.
void SiteboxClearHeader(Sitebox* box) {
    MemFree(box->title);
    box->title = nullptr;
    MemFree(box->style);
    box->style = nullptr;
    box->firstPage = box->lastPage = nullptr;
    if (SiteboxWin* w = box->window) {
        // The pages they name are gone or going.
        w->externalChain = w->unplacedChain = nullptr;
        // The second bound keeps the loop inside the arrays when the deepest level lies beyond
        // what they hold.
        for (int32_t level = 0; level <= w->deepestLevel && level <= w->levelCapacity; ++level) {
            w->levelHeads[level] = nullptr;
            w->levelCursors[level] = nullptr;
        }
        w->selected = w->pointerPage = nullptr;
        w->layoutWhole = true;
    }
}

// The pages keep their records, names and Docs and stay in the list, but none counts as a member
// until its flag is set again.
void SiteboxForgetLinks(Sitebox* box) {
    for (SiteboxPage* page = box->firstPage; page; page = page->next) {
        SiteboxPageFreeLinks(page);
        page->flags &= uint16_t(~(SITEBOX_PAGE_LISTED | SITEBOX_PAGE_MEMBER));
    }
}

void SiteboxFreePages(Sitebox* box) {
    for (SiteboxPage* page = box->firstPage; page;) {
        // Read before the page goes. Later pages may still have links to freed ones, which does no
        // harm as freeing a link does not follow its page pointer.
        SiteboxPage* next = page->next;
        SiteboxPageFree(page);
        page = next;
    }
    SiteboxClearHeader(box);
}

void SiteboxFree(Sitebox* box) {
    if (!box) return;
    // No Doc may keep a pointer to the freed record.
    for (Doc* doc = DocFirst(); doc; doc = doc->next)
        if (doc->sitebox == box) doc->sitebox = nullptr;
    // The pages go while the window record still exists, so that its pointers to them are cleared
    // before the window is closed.
    SiteboxFreePages(box);
    SiteboxCloseWindow(box);
    MemFree(box->base);
    MemFree(box->stationery);
    MemFree(box);
}

// A Sitebox that is not on the open list is left alone, so a detached one stays until
// SiteboxFreeAll.
void SiteboxDelete(Sitebox* box) {
    if (box && Unlink(g_open, box)) SiteboxFree(box);
}

void SiteboxDetach(Sitebox* box) {
    if (!box) return;
    for (SiteboxPage* page = box->firstPage; page; page = page->next) {
        if (Doc* doc = page->document) {
            // Cleared before the close, so this page no longer leads to the Doc while it goes.
            page->document = nullptr;
            DocClose(doc);
        }
    }
    SiteboxCloseWindow(box);
    // The record lives on, so pointers to it stay valid although the look-ups no longer find it.
    // Moving it only when it was on the open list keeps a second call from adding it twice.
    if (Unlink(g_open, box)) {
        box->next = g_detached;
        g_detached = box;
    }
}

void SiteboxFreeAll() {
    FreeList(g_open);
    FreeList(g_detached);
}

// Frees the record and not the window itself. The Sitebox's pointer ends up null, so a further
// call does nothing.
void SiteboxWinFree(Sitebox* box) {
    SiteboxWin* w = box ? box->window : nullptr;
    if (!w) return;
    // The graph child names the record too: its last events find none.
    if (w->graph && xvt_vobj_is_valid(w->graph)) xvt_vobj_set_data(w->graph, 0);
    MemFree(w->levelHeads);
    MemFree(w->levelCursors);
    MemFree(w->levelCounts);
    MemFree(w->ringRadii);
    MemFree(w);
    box->window = nullptr;
}

void SiteboxCloseWindow(Sitebox* box) {
    // The handle is fetched first because it is stored in the record that SiteboxWinFree frees.
    WINDOW win = box && box->window ? box->window->window : NULL_WIN;
    SiteboxWinFree(box);
    if (win && xvt_vobj_is_valid(win)) {
        // Its handler may run while it goes: it finds no record.
        xvt_vobj_set_data(win, 0);
        xvt_vobj_destroy(win);
    }
}
