#include "sitebox/sitebox.h"

#include <cstring>
#include <string>

#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"

namespace {

Sitebox* g_open = nullptr;

// The location without one trailing separator, or before a last component
// "document.qdx"; the root "/" stays whole.
std::string StripLocation(const char* location) {
    std::string name = location ? location : "";
    if (name.size() > 1 && NameEndsWithSep(name.c_str())) {
        name.pop_back();
    } else if (NameCompare(NameLast(name.c_str()), SITEBOX_MANIFEST) == 0) {
        size_t sep = name.size() - std::strlen(SITEBOX_MANIFEST);
        name.erase(sep > 1 ? sep - 1 : sep);
    }
    return name;
}

bool SameName(const Sitebox* box, const char* a, const char* b) {
    return box->nameType == 2 ? std::strcmp(a, b) == 0 : StrICmp(a, b) == 0;
}

SiteboxPage* FindByName(Sitebox* box, const char* name) {
    for (SiteboxPage* page = box->firstPage; page; page = page->next)
        if (page->name && SameName(box, page->name, name)) return page;
    return nullptr;
}

void PageFree(SiteboxPage* page) {
    MemFree(page->name);
    MemFree(page->title);
    MemFree(page->mimeType);
    MemFree(page);
}

void SiteboxFree(Sitebox* box) {
    for (SiteboxPage* page = box->firstPage; page;) {
        SiteboxPage* next = page->next;
        PageFree(page);
        page = next;
    }
    MemFree(box->base);
    MemFree(box->stationery);
    MemFree(box->window);
    MemFree(box);
}

}  // namespace

Sitebox* SiteboxNew(const char* base) {
    auto* box = static_cast<Sitebox*>(myalloc(sizeof(Sitebox)));
    box->tag = SITEBOX_TAG;
    if (base) {
        std::string canonical;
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

Sitebox* SiteboxFindForURL(const char* url) {
    if (!url) return nullptr;
    std::string copy = url;
    size_t last = size_t(NameLast(copy.c_str()) - copy.c_str());
    size_t hostEnd = NameHostEnd(copy.c_str());
    if (hostEnd != std::string::npos && last <= hostEnd) return nullptr;
    copy.erase(last);
    return SiteboxFind(copy.c_str());
}

SiteboxPage* SiteboxFindPage(Sitebox* box, const char* name) {
    if (!box || !name) return nullptr;
    bool inBase = !box->base || NameIsInDir(name, box->base);
    if (SiteboxPage* page = FindByName(box, inBase ? NameLast(name) : name)) return page;
    if (!NameIsUrl(name)) return nullptr;
    // A server's root is named with and without its '/'.
    const char* colon = std::strchr(name, ':');
    if (!colon || std::strlen(colon) < 3) return nullptr;
    const char* slash = std::strchr(colon + 3, '/');
    if (!slash) return FindByName(box, (std::string(name) + "/").c_str());
    if (slash[1] == '\0') return FindByName(box, std::string(name, size_t(slash - name)).c_str());
    return nullptr;
}

SiteboxPage* SiteboxAddPage(Sitebox* box, const char* name, const char* mimeType, Doc* doc) {
    if (!box || !name) return nullptr;
    auto* page = static_cast<SiteboxPage*>(myalloc(sizeof(SiteboxPage)));
    const char* kept = box->base && NameIsInDir(name, box->base) ? NameLast(name) : name;
    page->name = StrDup(kept);
    bool hasFolder = std::strchr(page->name, NAME_SEPARATOR) != nullptr;
    if (box->nameType == 0 && !hasFolder && !NameIsUrl(page->name)) NameLower(page->name);
    page->mimeType = StrDup(mimeType ? mimeType : MimeTypeOfName(page->name));
    page->document = doc;
    page->flags = SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_NEW | SITEBOX_PAGE_REDRAW;
    if (NameIsUrl(page->name) || hasFolder)
        page->flags = uint16_t((page->flags & ~SITEBOX_PAGE_MEMBER) | SITEBOX_PAGE_EXTERNAL);
    if (box->lastPage)
        box->lastPage->next = page;
    else
        box->firstPage = page;
    box->lastPage = page;
    return page;
}

void SiteboxFreeAll() {
    while (Sitebox* box = g_open) {
        g_open = box->next;
        SiteboxFree(box);
    }
}

void SiteboxDiscard(Sitebox* box) {
    for (Sitebox** link = &g_open; *link; link = &(*link)->next) {
        if (*link == box) {
            *link = box->next;
            SiteboxFree(box);
            return;
        }
    }
}
