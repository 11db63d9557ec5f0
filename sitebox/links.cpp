#include "sitebox/links.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/res.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/lifecycle.h"
#include "sitebox/pages.h"
#include "sitebox/services.h"

namespace {

constexpr long STR_LOADING_SITEBOX = 69;  // "Loading Sitebox..."
constexpr long STR_TITLE_EXISTS = 521;    // "This title already exists, (%.100s)."

// One scan of a page: the walk's state.  In a scan of the whole page the
// links out are taken off the page first (old): each one met is moved back
// at the head, so that reversing the list at the end gives the order in
// which the page names them, and what is left of old was not met.  A scan of
// a range leaves the list on the page and only adds.
struct ScanState {
    Sitebox* box;
    SiteboxPage* page;
    Doc* doc;
    SiteboxLink* old;
    bool whole;
};

uint16_t Kinds(const SiteboxLink* link) { return uint16_t(link->flags & SITEBOX_LINK_KINDS); }

SiteboxLink* FindLink(SiteboxLink* list, const SiteboxPage* page) {
    for (SiteboxLink* l = list; l; l = l->next)
        if (l->page == page) return l;
    return nullptr;
}

// The entry for the page: one with exactly those kind bits when there is
// one, else any.  A page's links in hold at most one link of another page
// and one Style entry of it, which differ in their kinds only when the link
// has any.
SiteboxLink** FindEntry(SiteboxLink** list, const SiteboxPage* page, int kinds) {
    SiteboxLink** any = nullptr;
    for (SiteboxLink** l = list; *l; l = &(*l)->next) {
        if ((*l)->page != page) continue;
        if (Kinds(*l) == kinds) return l;
        if (!any) any = l;
    }
    return any;
}

bool RemoveEntry(SiteboxLink*& list, const SiteboxPage* page, int kinds) {
    SiteboxLink** entry = FindEntry(&list, page, kinds);
    if (!entry) return false;
    SiteboxLink* gone = *entry;
    *entry = gone->next;
    MemFree(gone);
    return true;
}

// Gives the link of source and its half in the target's links in the kinds.
void SetKinds(SiteboxPage* source, SiteboxLink* link, uint16_t kinds) {
    if (SiteboxLink** partner = FindEntry(&link->page->linksIn, source, Kinds(link)))
        (*partner)->flags = uint16_t(((*partner)->flags & ~SITEBOX_LINK_KINDS) | kinds | SITEBOX_LINK_REDRAW);
    link->flags = uint16_t((link->flags & ~SITEBOX_LINK_KINDS) | kinds | SITEBOX_LINK_REDRAW);
}

// A ghost nothing refers to any more, and that no walk holds.
bool Unreferenced(const SiteboxPage* page) {
    return !page->linksIn && !page->upReferrers &&
           !(page->flags & (SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_WALKED));
}

// The page a reference names: the part before its first '#', the page itself
// when that is empty; an unknown name becomes a ghost when make is set.
SiteboxPage* Target(Sitebox* box, SiteboxPage* page, const char* text, bool make) {
    std::string name = text ? text : "";
    name.erase(std::min(name.find('#'), name.size()));
    if (name.empty()) return page;
    if (SiteboxPage* found = SiteboxFindPage(box, name.c_str())) return found;
    return make ? SiteboxAddGhost(box, name.c_str()) : nullptr;
}

// The page's link to the target met in this scan: found, or moved back from
// the links taken off; a link met first in a scan of the whole page takes the
// kinds it is met with (its links-back bit kept), later meetings add theirs.
SiteboxLink* Meet(ScanState& s, SiteboxPage* target, uint16_t kinds) {
    SiteboxPage* page = s.page;
    SiteboxLink* link = FindLink(page->linksOut, target);
    if (link) {
        if (kinds & ~Kinds(link)) SetKinds(page, link, uint16_t(Kinds(link) | kinds));
    } else {
        for (SiteboxLink** l = &s.old; *l; l = &(*l)->next) {
            if ((*l)->page != target) continue;
            link = *l;
            *l = link->next;
            link->next = page->linksOut;
            page->linksOut = link;
            uint16_t now = s.whole ? uint16_t((Kinds(link) & SITEBOX_LINK_BACK) | kinds) : uint16_t(Kinds(link) | kinds);
            if (now != Kinds(link)) SetKinds(page, link, now);
            break;
        }
    }
    if (link) link->flags |= SITEBOX_LINK_SEEN | SITEBOX_LINK_REDRAW;
    return link;
}

// A new link of the page to the target, both halves, marked links-back (on
// both links) when the target links back.
SiteboxLink* NewLink(ScanState& s, SiteboxPage* target, uint16_t kinds) {
    SiteboxPage* page = s.page;
    SiteboxLink* back = FindLink(target->linksOut, page);
    if (back) {
        SetKinds(target, back, uint16_t(Kinds(back) | SITEBOX_LINK_BACK));
        kinds |= SITEBOX_LINK_BACK;
    }
    int inList = kinds & SITEBOX_LINK_IN_LIST, source = kinds & SITEBOX_LINK_SOURCE;
    int linksBack = kinds & SITEBOX_LINK_BACK, action = kinds & SITEBOX_LINK_ACTION;
    page->linksOut = SiteboxNewLink(target, page->linksOut, inList, source, linksBack, action, 0);
    target->linksIn = SiteboxNewLink(page, target->linksIn, inList, source, linksBack, action, 0);
    return page->linksOut;
}

void Record(ScanState& s, const char* text, uint16_t kinds) {
    Sitebox* box = s.box;
    SiteboxPage* page = s.page;
    if (box->window && box->window->selected == page) {
        // The node is drawn again, so its frame goes with the selection.
        box->window->selected = nullptr;
        page->flags |= SITEBOX_PAGE_REDRAW;
    }
    SiteboxPage* target = Target(box, page, text, true);
    if (!target || Meet(s, target, kinds)) return;
    if (target->upPage == page) target->flags |= SITEBOX_PAGE_UP_LINKS_HERE;
    SiteboxMarkDirty(box);
    NewLink(s, target, kinds);
    if (Doc* doc = s.doc ? s.doc : page->document) doc->flags2 |= DOC2_LINKS_SCANNED;
}

SiteboxLink* Touch(ScanState& s, const char* url) {
    SiteboxPage* target = Target(s.box, s.page, url, true);
    if (!target) return nullptr;
    if (SiteboxLink* link = Meet(s, target, 0)) return link;
    return NewLink(s, target, 0);
}

// Ends a walk: the links met in the order met, then those not met.
void EndWalk(ScanState& s) {
    SiteboxLink* met = SiteboxReverseLinks(s.page->linksOut);
    if (!met) {
        met = s.old;
    } else {
        SiteboxLink* tail = met;
        while (tail->next) tail = tail->next;
        tail->next = s.old;
    }
    s.page->linksOut = met;
    s.old = nullptr;
}

ScanState BeginWalk(Sitebox* box, SiteboxPage* page, Doc* doc, bool whole) {
    ScanState s{box, page, doc, nullptr, whole};
    if (whole) {
        for (SiteboxLink* l = page->linksOut; l; l = l->next) l->flags &= uint16_t(~SITEBOX_LINK_SEEN);
        s.old = page->linksOut;
        page->linksOut = nullptr;
    }
    return s;
}

bool InList(const Elem* elem) {
    for (const Elem* e = elem; e; e = e->parent)
        if (e->code == TAG_UL || e->code == TAG_OL || e->code == TAG_DL) return true;
    return false;
}

// The reference of a Doc's header, or "" for none.
std::string HeaderRef(const char* ref) {
    std::string name = ref ? ref : "";
    name.erase(std::min(name.find('#'), name.size()));
    return name;
}

// Makes target the page's Up page (referrers kept right); the old one may go
// as an unreferenced ghost, so it is let go only after the new one is held.
void SetUp(Sitebox* box, SiteboxPage* page, SiteboxPage* target) {
    SiteboxPage* old = page->upPage;
    if (old == target) return;
    page->upPage = target;
    page->flags |= SITEBOX_PAGE_UP_REDRAW;
    if (target) target->upReferrers = SiteboxNewLink(page, target->upReferrers, 0, 0, 0, 0, 0);
    if (old) SiteboxUnlinkUp(box, old, page);
}

void SetStyle(Sitebox* box, SiteboxPage* page, SiteboxPage* target) {
    SiteboxPage* old = page->stylePage;
    if (old == target) return;
    page->stylePage = target;
    page->flags |= SITEBOX_PAGE_STYLE_REDRAW;
    if (target) target->linksIn = SiteboxNewLink(page, target->linksIn, 0, 0, 0, 0, 0);
    if (old) SiteboxUnlinkIn(box, old, page);
}

// The page named by a changed header reference (none when the Sitebox does
// not hold it: no ghost is made) becomes the page's, through set; losing
// another one changes the graph's shape.
void Follow(Sitebox* box, SiteboxPage* page, const char* reference, SiteboxPage* now,
            void (*set)(Sitebox*, SiteboxPage*, SiteboxPage*)) {
    std::string ref = HeaderRef(reference);
    SiteboxPage* target = ref.empty() ? nullptr : SiteboxFindPage(box, ref.c_str());
    set(box, page, target);
    if (now && now != target) GraphRelayout(box);
}

// The Sitebox a Doc belongs to: the one it knows, else the open one of its
// Sitebox address, which it then knows.
Sitebox* DocSitebox(Doc* doc) {
    if (!doc->sitebox && doc->siteboxUrl) doc->sitebox = SiteboxFind(doc->siteboxUrl);
    return doc->sitebox;
}

SiteboxPage* DocPage(Sitebox* box, const Doc* doc) {
    return box && doc->url ? SiteboxFindPage(box, doc->url) : nullptr;
}

// SiteboxLoadSync of the Doc's Sitebox address, which waits on its request:
// not inside a pass over the task tree.  The Doc may be closed meanwhile:
// null then.
Doc* LoadDocSitebox(Doc* doc, bool showStatus) {
    if (TaskDepth() > 0) return doc;
    int64_t id = doc->id;
    PageView* view = showStatus ? doc->views : nullptr;
    char text[80] = "";
    if (view && xvt_res_get_str(STR_LOADING_SITEBOX, text, sizeof text)) PageWinSetStatus(view, text);
    std::string url = doc->siteboxUrl;
    Sitebox* box = SiteboxLoadSync(url.c_str(), view);
    doc = DocFindById(id);
    if (!doc) return nullptr;
    if (box && doc->siteboxUrl && url == doc->siteboxUrl) doc->sitebox = box;
    if (view)
        for (PageView* v = doc->views; v; v = v->nextView)
            if (v == view) PageWinSetStatus(view, "");
    return doc;
}

}  // namespace

int SiteboxLinkAttr(Doc*, Elem* elem, int code, int32_t length, const char* text, void* context) {
    auto* s = static_cast<ScanState*>(context);
    const char* name;
    uint16_t kinds = 0;
    switch (code) {
        case TAG_IMG: name = "SRC", kinds = SITEBOX_LINK_SOURCE; break;
        case TAG_BODY: name = "BACKGROUND", kinds = SITEBOX_LINK_SOURCE; break;
        case TAG_FORM: name = "ACTION", kinds = SITEBOX_LINK_ACTION; break;
        case TAG_A:
            name = "HREF";
            if (InList(elem)) kinds = SITEBOX_LINK_IN_LIST;
            break;
        default: return 1;
    }
    if (!s || !text || length <= 0) return 1;
    // A value is never longer than the text it stands in: read whole.
    std::vector<char> value(size_t(length) + 1);
    if (!HtmlFindAttr(text, length, code, value.data(), ptrdiff_t(value.size()), name)) return 1;
    Record(*s, value.data(), kinds);
    return 1;
}

void SiteboxAddLink(SiteboxPage* page, Sitebox* box, const char* target, int inList, int source, int action) {
    if (!page || !box) return;
    ScanState s{box, page, nullptr, nullptr, false};
    Record(s, target, uint16_t((inList ? SITEBOX_LINK_IN_LIST : 0) | (source ? SITEBOX_LINK_SOURCE : 0) |
                               (action ? SITEBOX_LINK_ACTION : 0)));
}

void SiteboxScanPageLinks(Doc* doc, SiteboxPage* page, Sitebox* box) {
    if (!doc || !page || !box) return;
    // Held while its lists change: a ghost page let go of must not free it.
    uint16_t walked = page->flags & SITEBOX_PAGE_WALKED;
    page->flags |= SITEBOX_PAGE_WALKED;
    std::string up = HeaderRef(doc->upHref);
    SetUp(box, page, up.empty() ? nullptr : Target(box, page, up.c_str(), true));
    std::string style = HeaderRef(doc->styleHref);
    bool styled = !style.empty() && !NameIsUrl(style.c_str());
    SetStyle(box, page, styled ? Target(box, page, style.c_str(), true) : nullptr);
    ScanState s = BeginWalk(box, page, doc, true);
    SaveWalkTags(doc, SiteboxLinkAttr, &s, nullptr);
    EndWalk(s);
    page->flags = uint16_t((page->flags & ~SITEBOX_PAGE_WALKED) | walked);
}

SiteboxLink* SiteboxReverseLinks(SiteboxLink* list) {
    SiteboxLink* reversed = nullptr;
    while (SiteboxLink* link = list) {
        list = link->next;
        link->next = reversed;
        reversed = link;
    }
    return reversed;
}

int SiteboxRefreshDocLinks(Doc* doc, const TextPos* positions, int count) {
    if (!doc) return 0;
    Sitebox* box = DocSitebox(doc);
    SiteboxPage* page = DocPage(box, doc);
    if (!page) return 0;
    uint16_t walked = page->flags & SITEBOX_PAGE_WALKED;
    page->flags |= SITEBOX_PAGE_WALKED;
    if ((page->flags & SITEBOX_PAGE_LINKS_STALE) || !positions || count < 2) {
        ScanState s = BeginWalk(box, page, doc, true);
        SaveWalkTags(doc, SiteboxLinkAttr, &s, nullptr);
        EndWalk(s);
        if (SiteboxDropStaleLinks(page, box)) {
            doc->flags2 |= DOC2_LINKS_SCANNED;
            GraphRelayout(box);
            SiteboxMarkDirty(box);
        } else {
            GraphPlaceNewPages(box);
            GraphRedrawDirty(box);
        }
        page->flags &= uint16_t(~SITEBOX_PAGE_LINKS_STALE);
    } else {
        Selection range{positions[0], positions[1]};
        ScanState s{box, page, doc, nullptr, false};
        SaveWalkTags(doc, SiteboxLinkAttr, &s, &range);
        GraphPlaceNewPages(box);
        GraphRedrawDirty(box);
    }
    page->flags = uint16_t((page->flags & ~SITEBOX_PAGE_WALKED) | walked);
    return 1;
}

void SiteboxRefreshFormLinks(Doc* doc, Elem* para) {
    if (!doc || !para || para->code != TAG_FORM || (!doc->siteboxUrl && !doc->sitebox)) return;
    if (SiteboxPage* page = DocPage(DocSitebox(doc), doc)) {
        page->flags |= SITEBOX_PAGE_LINKS_STALE;
        SiteboxRefreshDocLinks(doc, nullptr, 0);
    }
}

void SiteboxLinkRemoved(Doc* doc) {
    if (!doc || (!doc->siteboxUrl && !doc->sitebox)) return;
    if (!DocSitebox(doc) && !(doc = LoadDocSitebox(doc, true))) return;
    if (SiteboxPage* page = DocPage(doc->sitebox, doc)) page->flags |= SITEBOX_PAGE_LINKS_STALE;
}

void SiteboxImageLinkRemoved(Doc* doc) { SiteboxLinkRemoved(doc); }

bool SiteboxDropStaleLinks(SiteboxPage* page, Sitebox* box) {
    if (!page || !box) return false;
    uint16_t walked = page->flags & SITEBOX_PAGE_WALKED;
    page->flags |= SITEBOX_PAGE_WALKED;
    // Off the page while it is walked: a link dropped may free a ghost, and
    // the ghost's own links go with it.
    SiteboxLink* list = page->linksOut;
    page->linksOut = nullptr;
    SiteboxLink* kept = nullptr;
    SiteboxLink** tail = &kept;
    bool dropped = false;
    while (SiteboxLink* link = list) {
        list = link->next;
        if (link->flags & SITEBOX_LINK_SEEN) {
            link->next = nullptr;
            *tail = link;
            tail = &link->next;
        } else {
            SiteboxDropLink(box, link, page);
            dropped = true;
        }
    }
    // Nothing adds to the list meanwhile, but keep what would have been.
    *tail = page->linksOut;
    page->linksOut = kept;
    page->flags = uint16_t((page->flags & ~SITEBOX_PAGE_WALKED) | walked);
    return dropped;
}

void SiteboxDropLink(Sitebox* box, SiteboxLink* link, SiteboxPage* page) {
    if (!link) return;
    SiteboxPage* target = link->page;
    if ((link->flags & SITEBOX_LINK_BACK) && target != page)
        if (SiteboxLink* back = FindLink(target->linksOut, page))
            SetKinds(target, back, uint16_t(Kinds(back) & ~SITEBOX_LINK_BACK));
    int kinds = Kinds(link);
    MemFree(link);
    SiteboxUnlinkIn(box, target, page, kinds);
}

void SiteboxUnlinkIn(Sitebox* box, SiteboxPage* page, SiteboxPage* source, int kinds) {
    if (!page) return;
    RemoveEntry(page->linksIn, source, kinds < 0 ? 0 : kinds);
    if (Unreferenced(page)) SiteboxRemovePage(box, page, 1);
}

void SiteboxUnlinkUp(Sitebox* box, SiteboxPage* upPage, SiteboxPage* page) {
    if (!upPage) return;
    RemoveEntry(upPage->upReferrers, page, 0);
    if (Unreferenced(upPage)) SiteboxRemovePage(box, upPage, 1);
}

SiteboxLink* SiteboxTouchLink(Sitebox* box, SiteboxPage* page, const char* url) {
    if (!box || !page) return nullptr;
    ScanState s{box, page, nullptr, nullptr, false};
    return Touch(s, url);
}

void SiteboxSetMapLinks(Sitebox* box, const char* mapUrl, int32_t count, const char* const* regionUrls,
                        const char* defaultUrl, const char* imageUrl) {
    if (!box || !mapUrl) return;
    SiteboxPage* page = SiteboxFindPage(box, mapUrl);
    if (!page) {
        SiteboxImport(box, mapUrl, -1, -1);
        if (!(page = SiteboxFindPage(box, mapUrl))) return;
    }
    uint16_t walked = page->flags & SITEBOX_PAGE_WALKED;
    page->flags |= SITEBOX_PAGE_WALKED;
    ScanState s = BeginWalk(box, page, nullptr, true);
    if (imageUrl && *imageUrl)
        if (SiteboxLink* link = Touch(s, imageUrl)) SetKinds(page, link, uint16_t(Kinds(link) | SITEBOX_LINK_SOURCE));
    for (int32_t i = 0; regionUrls && i < count; ++i)
        if (regionUrls[i] && *regionUrls[i]) Touch(s, regionUrls[i]);
    if (defaultUrl && *defaultUrl) Touch(s, defaultUrl);
    EndWalk(s);
    if (SiteboxDropStaleLinks(page, box)) {
        GraphRelayout(box);
    } else {
        GraphPlaceNewPages(box);
        GraphRedrawDirty(box);
    }
    page->flags = uint16_t((page->flags & ~SITEBOX_PAGE_WALKED) | walked);
    SiteboxMarkDirty(box);
    box->flags |= SITEBOX_CHANGED_ALONE;
}

void SiteboxSyncDocInfo(Sitebox* box, Doc* doc, int what) {
    if (!box || !doc) return;
    SiteboxPage* page = DocPage(box, doc);
    if (!page) return;
    switch (what) {
        case SITEBOX_INFO_TITLE:
            MemFree(page->title);
            page->title = StrDup(doc->title);
            page->flags |= SITEBOX_PAGE_REDRAW;
            if (box->window) SiteboxWinFillPageList(box->window->window);
            break;
        case SITEBOX_INFO_UP: Follow(box, page, doc->upHref, page->upPage, SetUp); break;
        case SITEBOX_INFO_STYLE: Follow(box, page, doc->styleHref, page->stylePage, SetStyle); break;
        default: break;
    }
}

void SiteboxDocTitleChanged(Doc* doc) {
    if (!doc) return;
    if (!(doc->flags2 & DOC2_TITLE_WARNED) && doc->title && *doc->title) {
        if (Doc* other = DocFindByTitle(doc->title, doc)) {
            MsgWarning(STR_TITLE_EXISTS, other->url ? other->url : "");
            doc->flags2 |= DOC2_TITLE_WARNED;
        }
    }
    if (!doc->siteboxUrl && !doc->sitebox) return;
    if (!DocSitebox(doc) && !(doc = LoadDocSitebox(doc, false))) return;
    SiteboxSyncDocInfo(doc->sitebox, doc, SITEBOX_INFO_TITLE);
}
