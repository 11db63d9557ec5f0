#include "document/loaddoc.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "document/doc.h"
#include "document/docconvert.h"
#include "document/doclife.h"
#include "document/load.h"
#include "kit/res.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/crud.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "lib/xlocal/names.h"
#include "plat/tick.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The status text of a shown page, as long as it may grow.
constexpr size_t SHOW_TEXT_SIZE = 512;
// The value of an HREF read for a prefetch.
constexpr ptrdiff_t HREF_SIZE = 512;

bool IsHtmlReply(int16_t kind, const StoredDocInfo* info) {
    return kind == LOAD_KIND_HTML || (kind == LOAD_KIND_DEFAULT && info && info->type && StrIPrefix("text/html", info->type));
}

// A text reply read whole, each CR before an LF dropped, so that a page
// stored with CR LF shows no stray character at its line ends.
std::string ReadText(StoreReader* reader) {
    std::string text;
    for (int c; (c = StoreGetc(reader)) >= 0;) {
        if (c == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
        text += char(c);
    }
    return text;
}

HtmlDoc* ParseText(HtmlDoc* parsed, StoreReader* reader) {
    std::string text = ReadText(reader);
    FILE* stream = text.empty() ? nullptr : fmemopen(text.data(), text.size(), "r");
    if (!stream) {
        // Nothing to read (or no stream for it): an empty block all the same.
        const char* empty = "<PRE></PRE>";
        return HtmlParse(parsed, HtmlGetcString, &empty);
    }
    Text2HtmlState state{0, stream};
    HtmlParse(parsed, text2html, &state);
    std::fclose(stream);
    return parsed;
}

// The folder part of a name, its last separator kept.
std::string Folder(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Each page URL prefetched once a run: a page loaded twice asks for its
// links only the first time, and a link two pages share goes once.
std::unordered_set<std::string>& Prefetched() {
    static std::unordered_set<std::string> urls;
    return urls;
}

void EachView(Doc* doc, void (*fn)(PageView*, Doc*)) {
    for (PageView* v = doc->views; v; v = v->nextView) fn(v, doc);
}

}  // namespace

std::string LoadOrigin(const char* url) {
    size_t end = NameHostEnd(url);
    if (end == std::string::npos) return std::string();
    std::string origin(url, end);
    for (char& c : origin) c = char(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

char* LoadResolveRef(const char* pageUrl, const char* ref) {
    if (!ref) return nullptr;
    std::string out, fragment;
    if (!UrlResolveString(ref, pageUrl, nullptr, out, &fragment)) return nullptr;
    return StrDup(out.c_str());
}

char* LoadSiteboxUrlOf(const char* pageUrl, const char* value) {
    if (!pageUrl || !value) return nullptr;
    char* resolved = LoadResolveRef(pageUrl, value);
    if (!resolved) return nullptr;
    std::string origin = LoadOrigin(resolved);
    bool sameOrigin = origin == LoadOrigin(pageUrl) && NameIsUrl(resolved) == NameIsUrl(pageUrl);
    // Scheme and host compare without case, the path with it.
    std::string folder = Folder(resolved);
    bool under = sameOrigin && !folder.empty() && folder.size() >= origin.size() && std::strlen(pageUrl) >= folder.size() &&
                 std::strncmp(pageUrl + origin.size(), folder.c_str() + origin.size(), folder.size() - origin.size()) == 0;
    if (sameOrigin && under) return resolved;
    MemFree(resolved);
    return nullptr;
}

Doc* LoadReplyToDoc(StoreReader* reader, const StoredDocInfo* info, const char* url, const char* firstUrl,
                    int16_t kind, NameValueList* form, int16_t progressMark) {
    Doc* doc = DocFindByRequest(url, "", nullptr, form);
    if (!doc && firstUrl) doc = DocFindURL(firstUrl, "", nullptr);
    bool hadContent = false;
    if (doc) {
        hadContent = doc->root != nullptr;
        ViewSaveSelection(doc);
    } else {
        doc = DocCreate(url, "", nullptr, nullptr);
    }
    MemFree(doc->askedUrl);
    doc->askedUrl = StrDup(firstUrl);
    if (url && url != doc->url) {
        char* copy = StrDup(url);
        MemFree(doc->url);
        doc->url = copy;
    }
    if (form != doc->formFields) {
        FormFree(doc->formFields);
        doc->formFields = form;
    }
    auto* parsed = static_cast<HtmlDoc*>(myalloc(sizeof(HtmlDoc)));
    parsed->url = StrDup(doc->url);
    StoreReaderRewind(reader);
    if (IsHtmlReply(kind, info))
        HtmlParse(parsed, HtmlGetcStore, reader);
    else
        ParseText(parsed, reader);
    LoadFillDoc(parsed, doc, info, int16_t(info && (info->flags & STORE_WRITABLE)), !progressMark);
    if (hadContent && doc->sitebox) {
        SiteboxRefreshDocLinks(doc, nullptr, 0);
        GraphRelayout(doc->sitebox);
    }
    WinRefreshLinksTo(doc);
    if (progressMark)
        doc->flags |= DOC_LOCKED;
    else
        doc->flags &= uint16_t(~DOC_LOCKED);
    PageWinUpdateDocNavButtons(doc);
    return doc;
}

void LoadFillDoc(HtmlDoc* parsed, Doc* doc, const StoredDocInfo* info, int16_t writable, bool complete) {
    Sitebox* sitebox = doc->sitebox;
    DocFreeContent(doc);
    doc->sitebox = sitebox;
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    if (PrefPrefetchPages && complete) {
        CrudNewPrefetch(nullptr);
        LoadPrefetchLinks(doc->root, doc->url);
    }
    int status = info ? info->status : 200;
    doc->flags = uint16_t(writable ? (doc->flags | DOC_EDITABLE) : (doc->flags & ~DOC_EDITABLE));
    if (status != 200)
        doc->flags = uint16_t((doc->flags | DOC_FAILED) & ~DOC_EDITABLE);
    else
        doc->flags &= uint16_t(~DOC_FAILED);
    MemFree(doc->siteboxUrl);
    doc->siteboxUrl = LoadSiteboxUrlOf(doc->url, info ? info->name : nullptr);
    if (doc->siteboxUrl) {
        if (!doc->sitebox) doc->sitebox = SiteboxFind(doc->siteboxUrl);
        if (!doc->sitebox) doc->sitebox = SiteboxFindForURL(doc->url);
        if (doc->sitebox && !(doc->flags & DOC_FAILED) && !(doc->flags2 & DOC2_IMAGE_PAGE)) {
            const char* last = NameLast(doc->url);
            SiteboxPage* page = SiteboxFindPage(doc->sitebox, last);
            if (!page) {
                SiteboxSaveDocInto(doc->sitebox, doc, nullptr, 2, PrefNameType);
                GraphPlaceNewPages(doc->sitebox);
                GraphRedrawDirty(doc->sitebox);
                GraphRelayout(doc->sitebox);
            } else {
                page->document = doc;
                if (!(page->flags & SITEBOX_PAGE_MEMBER)) {
                    page->flags |= SITEBOX_PAGE_MEMBER;
                    MemFree(page->title);
                    page->title = StrDup(doc->title);
                }
                // The Sitebox's spelling of the name wins; both have the same
                // length, since they matched.
                const char* pageLast = NameLast(page->name);
                char* mine = NameLast(doc->url);
                if (std::strlen(pageLast) == std::strlen(mine)) std::memcpy(mine, pageLast, std::strlen(mine));
            }
        }
    }
    doc->flags = uint16_t((doc->flags | DOC_LOADED) & ~DOC_LOADING);
    if (doc->styleHref)
        doc->styleSheet = StyleGet(doc->styleHref, doc->url, doc->baseHref);
    if (!doc->styleSheet) doc->styleSheet = StyleDefault;
    EachView(doc, [](PageView* v, Doc* d) { v->styleSheet = d->styleSheet; });
    // On the program's one clock, so that timed reloads follow the clock tests
    // drive, never the calendar.
    if (doc->refreshSeconds) doc->nextReload = int64_t(GetTickCount() / 1000) + doc->refreshSeconds;
    WinRefreshDocViews(doc, NULL_WIN);
}

PageView* LoadShowDoc(void* record, Doc* doc, const char* fragment, int16_t newWindow, LoadContext* context) {
    if (!doc) return nullptr;
    if (!newWindow && record && *static_cast<const uint16_t*>(record) == SITEBOX_WIN_TAG) {
        auto* win = static_cast<SiteboxWin*>(record);
        SiteboxImport(win->sitebox, doc->url, -1, -1);
        return nullptr;
    }
    auto* view = static_cast<PageView*>(record);
    // A history entry of its window shows the page as the window's shown
    // view: a new entry goes after that one, never in place of it.
    if (LoadIsPageView(record) && view->window)
        if (PageView* shown = PageWinViewOf(view->window); shown && shown->tag == PAGEVIEW_TAG) view = shown;
    if (newWindow || !LoadIsPageView(record)) {
        view = PageWinViewOf(PageWinOpen(doc));
        if (!view) return nullptr;
        ViewPaintBackground(view);
    }
    if (view->doc != doc || (fragment && *fragment)) {
        char text[SHOW_TEXT_SIZE];
        if (!xvt_res_get_str(STR_DONE, text, sizeof text)) text[0] = '\0';
        std::string status = text;
        if (view->doc != doc) {
            status += doc->url;
            WINDOW win = view->window;
            PageWinShowDoc(view, doc);
            // The new history entry is the window's view now.
            if (PageView* shown = PageWinViewOf(win)) view = shown;
        }
        if (fragment && *fragment) {
            status += "#";
            status += fragment;
            PageWinGoToAnchor(view->window, fragment);
        }
        WinSetStatusText(view, status.c_str());
    } else {
        if (WINDOW field = xvt_win_get_ctl(view->window, 1)) xvt_vobj_set_title(field, doc->title ? doc->title : "");
        xvt_vobj_set_title(view->window, doc->title ? doc->title : doc->url);
        // A window opened before the page arrived could not reach the anchor
        // the Doc was asked for with; its content is here now.
        PageWinScrollToFragment(view);
    }
    if (!AppAbortViewLoads(view, ABORT_TEST, context)) ColorSetViewPalette(view);
    if (doc->flags & DOC_JUST_CREATED) PageWinShowPageState(view);
    view->state |= VIEW_STATE_SEL_CHANGED;
    return view;
}

void LoadPrefetchLinks(Elem* first, const char* pageUrl) {
    if (!first) return;
    // The tree is walked without recursion: a deep page cannot exhaust the stack.
    Elem* stop = first->parent;
    for (Elem* e = first; e;) {
        if (e->text) {
            size_t limit = ElemTextLimit(e);
            const char* end = e->text + limit;
            for (const char* p = e->text; p < end && *p;) {
                size_t left = size_t(end - p);
                if (ElemIsMarker(p) && ElemCode(p) == TAG_A) {
                    char href[HREF_SIZE];
                    if (ElemGetAttr(p, href, sizeof href, "HREF", left)) LoadPrefetchLink(pageUrl, href);
                    p = ElemSkipElement(p, left);
                    continue;
                }
                size_t step = ElemItemSpan(p, left);
                if (step == 0) break;
                p += step;
            }
        }
        if (e->children) {
            e = e->children;
            continue;
        }
        while (e != stop && !e->next) e = e->parent;
        if (e == stop) break;
        e = e->next;
    }
}

void LoadPrefetchLink(const char* pageUrl, const char* href) {
    if (!href || !*href) return;
    std::string url, fragment;
    if (!UrlResolveString(href, pageUrl, nullptr, url, &fragment) || url.empty()) return;
    const char* type = MimeTypeOfName(url.c_str());
    if (!type || !*type || !StrIPrefix(type, "text/html")) return;
    if (!Prefetched().insert(url).second) return;
    if (DocFindURL(url.c_str(), "", nullptr) || StoreIsFresh(url.c_str())) return;
    CrudNewPrefetch(url.c_str());
}

void LoadResetPrefetched() { Prefetched().clear(); }
