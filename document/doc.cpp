/*
 * Keeps the registry of Docs, a linked list headed by g_first, and answers lookups in it by
 * address, form fields, title or id. Addresses pass through DocResolve before a Doc is made, so
 * that lookups by URL compare resolved forms; the creating functions all end in DocMake, which
 * links the new Doc in. DocFindOrLoad joins the two halves: it looks an address up, and creates
 * and loads a Doc when none has it. DocRegistryRemove unlinks a Doc without freeing it, while
 * DocReset closes whatever is still listed.
 */
#include "document/doc.h"

#include <climits>
#include <cstring>
#include <string>

#include "document/services.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// Newest first: where Docs share an address, as after DocDuplicate, a lookup by URL meets the
// latest one.
Doc* g_first = nullptr;
// Numbers the untitled pages of a run; only grows.
int32_t g_pageCounter = 1;
// Not set back by DocReset, so an id kept from a closed Doc finds nothing instead of a later Doc.
int64_t g_nextId = 1;

// The resolved URL, whole whatever its length, and its fragment.  Without
// either base the resolver would keep the link as written, fragment and all:
// a Doc's address never holds one.  A local name that cannot be made
// canonical (no current directory) is taken as written.
std::string DocResolve(const char* url, const char* base, const char* fallback, std::string* frag = nullptr) {
    std::string out;
    if (!UrlResolveString(url, base ? base : "", fallback, out, frag)) out = url ? url : "";
    // A page of this host named by a file: URL is the page of its path.
    return UrlFileToName(out.c_str());
}

// Either address will do: a Doc whose url has come to differ from the one asked for is still found
// under both.
bool DocHasAddress(const Doc* doc, const std::string& url) {
    return (doc->url && NameCompare(doc->url, url.c_str()) == 0) ||
           (doc->askedUrl && NameCompare(doc->askedUrl, url.c_str()) == 0);
}

Doc* DocFindResolved(const std::string& url) {
    for (Doc* doc = g_first; doc; doc = doc->next)
        if (DocHasAddress(doc, url)) return doc;
    return nullptr;
}

// Registers a Doc of an address already resolved.
Doc* DocMake(const std::string& url, const char* name) {
    // Fields not set here, flags among them, are later tested or OR-ed into, so this counts on
    // myalloc giving zeroed memory.
    auto* doc = static_cast<Doc*>(myalloc(sizeof(Doc)));
    doc->tag = DOC_TAG;
    doc->id = g_nextId++;
    doc->url = StrDup(url.c_str());
    // A second copy, not a shared pointer, so that either string can be replaced and freed without
    // the other.
    doc->askedUrl = StrDup(url.c_str());
    if (name && *name) doc->name = StrDup(name);
    doc->mimeType = StrDup("text/html");
    doc->bgColor = SysBackColor;
    doc->textColor = SysTextColor;
    doc->styleSheet = StyleDefault;
    doc->next = g_first;
    g_first = doc;
    return doc;
}

// The number a page name carries after its prefix ("page" or "Page"), or -1
// when it carries none.  Only digits count, and only as many as fit 31 bits:
// a server's manifest may name any page.
int64_t DocPageNumber(const char* name, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (!name || std::strncmp(name, prefix, n) != 0) return -1;
    const char* p = name + n;
    if (*p < '0' || *p > '9') return -1;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the name:
        // "page12.htm" gives 12, "page2147483648.htm" gives -1.
        if (value > INT32_MAX) return -1;
    }
    return value;
}

}  // namespace

Doc* DocCreate(const char* url, const char* base, const char* fallback, const char* name) {
    return DocMake(DocResolve(url, base, fallback), name);
}

Doc* DocCreateEmpty(const char* url, const char* base, const char* fallback, const char* name) {
    Doc* doc = DocCreate(url, base, fallback, name);
    auto* root = static_cast<Elem*>(myalloc(sizeof(Elem)));
    root->code = TAG_P;
    root->text = static_cast<char*>(myalloc(10));
    // Must match the size allocated for the text just above.
    root->capacity = 10;
    doc->root = root;
    return doc;
}

Doc* DocCreateUntitled(const char* url, const char* title) {
    Doc* doc = DocCreateEmpty(url, "", nullptr, nullptr);
    doc->title = StrDup(title);
    doc->flags |= DOC_LOADED | DOC_EDITABLE | DOC_JUST_CREATED | DOC_IS_NEW;
    return doc;
}

WINDOW DocNewPage(Sitebox* sitebox) {
    DocPageName page = DocNewPageName(sitebox);
    Doc* doc = DocCreateUntitled(page.name.c_str(), page.title.c_str());
    doc->flags |= DOC_UNTITLED;
    if (sitebox) {
        // The stationery is applied before the page is entered and its window opened, so the
        // window opens on a Doc that already has it.
        SiteboxApplyStationery(sitebox, doc);
        SiteboxNewPageDoc(sitebox, doc, page.name.c_str());
    }
    return PageWinOpen(doc);
}

DocPageName DocNewPageName(Sitebox* sitebox) {
    bool longNames = sitebox && sitebox->nameType != 0;
    int64_t n = g_pageCounter;
    if (sitebox) {
        int64_t highest = -1, pages = 0;
        for (SiteboxPage* page = sitebox->firstPage; page; page = page->next, ++pages) {
            int64_t number = DocPageNumber(page->name, longNames ? "Page" : "page");
            if (number > highest) highest = number;
        }
        // One past the highest number in use, or past the count of pages when no name carries a
        // number: page3.htm and index.htm give 4, while index.htm and links.htm give 3. The sum is
        // 64-bit, so a page numbered INT32_MAX does not overflow it.
        n = (highest >= 0 ? highest : pages) + 1;
    }
    const char* folder = sitebox && sitebox->base ? NameLastPart(sitebox->base) : "";
    for (;;) {
        DocPageName result;
        std::string number = std::to_string(n);
        result.name = (longNames ? "Page" : "page") + number + (longNames ? ".html" : ".htm");
        // The Sitebox's name is visible output only: it may be cut.
        std::string in = sitebox ? " in " + std::string(folder).substr(0, 40) : "";
        result.title = "Please title this page. (Page " + number + in + ")";
        result.location = sitebox && sitebox->base ? NameJoinString(sitebox->base, result.name) : result.name;
        ++n;
        // Moves on for each candidate tried, rejected ones included, so the next call without a
        // Sitebox starts past them. At INT32_MAX the counter stays put while n still grows.
        if (!sitebox && g_pageCounter < INT32_MAX) ++g_pageCounter;
        const char* location = result.location.c_str();
        bool onDisk = !NameIsUrl(location) && NameExists(location);
        // A name is free when no file and no registered Doc has it; for a URL location only the
        // Docs are asked. Otherwise the loop tries the next number.
        if (!onDisk && !DocFindURL(location, "", nullptr)) return result;
    }
}

void DocDefaultTitle(Doc* doc) {
    std::string title = "Please title this page. (";
    title += std::string(NameLastPart(doc->url ? doc->url : "")).substr(0, 40);
    if (doc->sitebox && doc->sitebox->base)
        title += " in " + std::string(NameLastPart(doc->sitebox->base)).substr(0, 40);
    title += ")";
    MemFree(doc->title);
    doc->title = StrDup(title.c_str());
    PageWinSetDocTitle(doc, nullptr);
}

Doc* DocDuplicate(const Doc* doc) {
    Doc* copy = DocCreate(doc->url, "", nullptr, nullptr);
    copy->title = StrDup(doc->title);
    copy->bodyAttrs = StrDup(doc->bodyAttrs);
    copy->styleHref = StrDup(doc->styleHref);
    // The sheet is shared with the original, whereas the strings and the element list are copied.
    copy->styleSheet = doc->styleSheet;
    copy->root = DocCopyElemList(doc->root, nullptr);
    copy->flags |= DOC_LOADED;
    DocApplyBodyAttrs(copy);
    return copy;
}

Doc* DocFindURL(const char* url, const char* base, const char* fallback) {
    return DocFindResolved(DocResolve(url, base, fallback));
}

Doc* DocFindByRequest(const char* url, const char* base, const char* fallback,
                      const NameValueList* fields) {
    std::string resolved = DocResolve(url, base, fallback);
    for (Doc* doc = g_first; doc; doc = doc->next) {
        if (!DocHasAddress(doc, resolved)) continue;
        // A page got without form fields and replies to different fields may share one address:
        // null fields match only a Doc that has none, and given fields only a Doc with the same
        // set.
        if (fields ? doc->formFields && DocSameFields(fields, doc->formFields) : !doc->formFields) return doc;
    }
    return nullptr;
}

// Compares without regard to order: {a=1, b=2} equals {b=2, a=1}. A null name or value equals only
// another null, and two null lists are equal.
bool DocSameFields(const NameValueList* a, const NameValueList* b) {
    if (!a || !b) return !a && !b;
    if (a->count != b->count) return false;
    auto same = [](const char* x, const char* y) { return x && y ? std::strcmp(x, y) == 0 : x == y; };
    // Each entry of b answers for one entry of a only: with repeated names
    // {x=1, x=1} is not the same as {x=1, y=2}.
    std::string used(size_t(b->count > 0 ? b->count : 0), '\0');
    for (int32_t i = 0; i < a->count; ++i) {
        const NameValue& entry = a->entries[i];
        int32_t j = 0;
        for (; j < b->count; ++j)
            if (!used[size_t(j)] && same(entry.name, b->entries[j].name) && same(entry.value, b->entries[j].value))
                break;
        if (j == b->count) return false;
        used[size_t(j)] = 1;
    }
    return true;
}

// The wait flag matters only for a Doc created here; one already registered is answered as it
// stands. Without waiting, the new Doc is returned while its load may still be running.
Doc* DocFindOrLoad(const char* url, const char* base, const char* fallback, const char* name, bool wait) {
    std::string fragment;
    std::string resolved = DocResolve(url, base, fallback, &fragment);
    Doc* doc = DocFindResolved(resolved);
    if (!doc) {
        doc = DocCreate(resolved.c_str(), "", nullptr, name);
        int64_t id = doc->id;
        LoadDocAsync(doc, wait ? 0 : 1);
        if (wait) {
            // The load may have closed the Doc: only its id is safe to keep.
            bool loaded = LoadDocSync(doc) != nullptr;
            doc = DocFindById(id);
            // A Doc whose load failed is closed so that it does not stay registered and answer the
            // next lookup of this address.
            if (!loaded) {
                if (doc) DocClose(doc);
                return nullptr;
            }
            if (!doc) return nullptr;
        }
    }
    // A link without a fragment leaves the Doc's earlier one in place.
    if (!fragment.empty()) {
        MemFree(doc->fragment);
        doc->fragment = StrDup(fragment.c_str());
    }
    return doc;
}

Doc* DocFindOrLoadAsync(const char* url, const char* base, const char* fallback, const char* name) {
    return DocFindOrLoad(url, base, fallback, name, false);
}

Doc* DocFindOrLoadSync(const char* url, const char* base, const char* fallback, const char* name) {
    return DocFindOrLoad(url, base, fallback, name, true);
}

void DocPrefetch(const char* url) {
    if (!url) return;
    // The URL is compared as given, unresolved, and with url alone, not askedUrl.
    for (Doc* doc = g_first; doc; doc = doc->next)
        if (doc->url && NameCompare(doc->url, url) == 0) return;
    LoadDocAsync(DocCreate(url, "", nullptr, nullptr), 0);
}

// Exact, case-sensitive match; passing a Doc as except asks whether another one has its title.
Doc* DocFindByTitle(const char* title, const Doc* except) {
    if (!title) return nullptr;
    for (Doc* doc = g_first; doc; doc = doc->next)
        if (doc != except && doc->title && std::strcmp(doc->title, title) == 0) return doc;
    return nullptr;
}

Doc* DocFirst() { return g_first; }

Doc* DocFindById(int64_t id) {
    for (Doc* doc = g_first; doc; doc = doc->next)
        if (doc->id == id) return doc;
    return nullptr;
}

bool DocOrImageExists(const char* url, const char* base, const char* fallback) {
    return DocFindURL(url, base, fallback) || ImageFind(url, base, fallback);
}

bool DocRegistryRemove(Doc* doc) {
    // Walks the links themselves rather than the Docs, so removing the head needs no case of its
    // own.
    for (Doc** link = &g_first; *link; link = &(*link)->next) {
        if (*link == doc) {
            *link = doc->next;
            doc->next = nullptr;
            return true;
        }
    }
    return false;
}

// Takes the head afresh each round, so it ends only if DocClose unlinks the Doc it is given.
void DocReset() {
    while (g_first) DocClose(g_first);
    g_pageCounter = 1;
}
