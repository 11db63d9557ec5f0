// Scans arbitrary page bytes as the home page of a small Sitebox (two more
// member pages, a.htm and b.htm): every link of the page leads to one of the
// Sitebox's pages and has its other half there; its links out are, in the
// order the page first names them, exactly the targets of its A HREFs (in a
// UL, OL or DL: the in-list kind), IMG SRCs and BODY BACKGROUND (source),
// FORM ACTIONs (action), each once with the kinds of every naming OR-ed;
// its Up and Style pages are those of its head (a Style URL: none); a
// second scan of the whole page gives the same links; and the page removed,
// every ghost it made goes with it, leaving a.htm and b.htm as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/dm.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"
#include "sitebox/services.h"
#include "tests/support/siteboxdump.h"

namespace {

const char* const BASE = "http://fuzz.example/site";
const char* const PAGE_URL = "http://fuzz.example/site/index.htm";

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Expected {
    SiteboxPage* target;
    uint16_t kinds;
};

Sitebox* g_box;
SiteboxPage* g_page;
std::vector<Expected> g_expected;

// The page a reference leads to, as the scan names it: before '#', the page
// itself for nothing.
SiteboxPage* TargetOf(const std::string& value) {
    std::string name = value.substr(0, value.find('#'));
    if (name.empty()) return g_page;
    SiteboxPage* target = SiteboxFindPage(g_box, name.c_str());
    Check(target != nullptr);
    return target;
}

void Expect(const char* text, size_t len, int code, const char* attr, uint16_t kinds) {
    std::vector<char> value(len + 1);
    if (!HtmlFindAttr(text, ptrdiff_t(len), code, value.data(), ptrdiff_t(value.size()), attr)) return;
    SiteboxPage* target = TargetOf(value.data());
    for (Expected& e : g_expected)
        if (e.target == target) {
            e.kinds |= kinds;
            return;
        }
    g_expected.push_back({target, kinds});
}

bool InList(const Elem* elem) {
    for (; elem; elem = elem->parent)
        if (elem->code == TAG_UL || elem->code == TAG_OL || elem->code == TAG_DL) return true;
    return false;
}

// What one tag names, by its code: its own attribute text for an Elem (its
// block code), a marker's payload, the BODY's attributes.
void Tag(int code, const char* text, size_t len, const Elem* elem) {
    switch (code) {
        case TAG_A: Expect(text, len, code, "HREF", InList(elem) ? SITEBOX_LINK_IN_LIST : 0); break;
        case TAG_IMG: Expect(text, len, code, "SRC", SITEBOX_LINK_SOURCE); break;
        case TAG_BODY: Expect(text, len, code, "BACKGROUND", SITEBOX_LINK_SOURCE); break;
        case TAG_FORM: Expect(text, len, code, "ACTION", SITEBOX_LINK_ACTION); break;
        default: break;
    }
}

// The links the page names, walked here apart from the scan's own walk.
void Walk(const Doc* doc) {
    for (const Elem* elem = doc->root; elem;) {
        if (elem->attributes) Tag(elem->code, elem->attributes, std::strlen(elem->attributes), elem);
        size_t limit = ElemTextLimit(elem);
        for (size_t at = 0; elem->text && at < limit;) {
            const char* p = elem->text + at;
            size_t step = ElemItemLen(p, limit - at);
            if (step == 0) break;
            if (ElemIsMarker(p) && step >= ELEM_MARKER_HEAD) Tag(ElemCode(p), p + ELEM_MARKER_HEAD, step - ELEM_MARKER_HEAD, elem);
            at += step;
        }
        if (elem->children) {
            elem = elem->children;
            continue;
        }
        while (elem && !elem->next) elem = elem->parent;
        if (elem) elem = elem->next;
    }
    if (doc->bodyAttrs) Tag(TAG_BODY, doc->bodyAttrs, std::strlen(doc->bodyAttrs), nullptr);
}

SiteboxPage* HeaderPage(const char* ref, bool style) {
    std::string name = ref ? ref : "";
    name = name.substr(0, name.find('#'));
    if (name.empty() || (style && NameIsUrl(name.c_str()))) return nullptr;
    SiteboxPage* page = SiteboxFindPage(g_box, name.c_str());
    Check(page != nullptr);
    return page;
}

bool OnList(const SiteboxPage* page) {
    for (const SiteboxPage* p = g_box->firstPage; p; p = p->next)
        if (p == page) return true;
    return false;
}

void CheckLinks(const Doc* doc) {
    Check(testsupport::SiteboxLinksConsistent(g_box));
    for (const SiteboxPage* p = g_box->firstPage; p; p = p->next)
        for (const SiteboxLink* l = p->linksOut; l; l = l->next) Check(OnList(l->page));
    Check(g_page->upPage == HeaderPage(doc->upHref, false));
    Check(g_page->stylePage == HeaderPage(doc->styleHref, true));
    const SiteboxLink* link = g_page->linksOut;
    for (const Expected& e : g_expected) {
        Check(link && link->page == e.target);
        Check((link->flags & (SITEBOX_LINK_IN_LIST | SITEBOX_LINK_SOURCE | SITEBOX_LINK_ACTION)) == e.kinds);
        link = link->next;
    }
    Check(!link);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (KitSetBoxPresenter(QuietBoxes), true);
    (void)quiet;
    g_box = SiteboxNew(BASE);
    g_box->nameType = SITEBOX_NAMES_EXACT;
    g_page = SiteboxAddPage(g_box, "index.htm", nullptr, nullptr);
    SiteboxPage* a = SiteboxAddPage(g_box, "a.htm", nullptr, nullptr);
    SiteboxPage* b = SiteboxAddPage(g_box, "b.htm", nullptr, nullptr);

    HtmlMemory memory{reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size};
    HtmlDoc* parsed = HtmlParse(nullptr, HtmlGetcMemory, &memory);
    parsed->url = StrDup(PAGE_URL);
    Doc* doc = DocCreate(PAGE_URL, nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    doc->sitebox = g_box;
    doc->siteboxUrl = StrDup(BASE);
    g_page->document = doc;

    SiteboxScanPageLinks(doc, g_page, g_box);
    g_expected.clear();
    Walk(doc);
    CheckLinks(doc);
    std::string first = testsupport::SiteboxDump(g_box);
    Check(SiteboxRefreshDocLinks(doc, nullptr, 0) == 1);
    CheckLinks(doc);
    Check(testsupport::SiteboxDump(g_box) == first);

    SiteboxRemovePage(g_box, g_page, 1);
    Check(g_box->firstPage == a && a->next == b && !b->next && g_box->lastPage == b);
    for (const SiteboxPage* p : {a, b})
        Check(!p->linksIn && !p->linksOut && !p->upReferrers && !p->upPage && !p->stylePage);

    DocReset();
    SiteboxFreeAll();
    return 0;
}
