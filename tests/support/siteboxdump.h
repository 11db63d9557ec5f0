// A Sitebox as text, for tests to compare: its header values, then each
// member and ghost page in list order (or the members first, then the
// ghosts, as a manifest lists them) with its name, title, type, Up and Style
// names and fixed place, a member's links out in order with their kind
// bits; external pages as they are linked to only.  And the check that
// every link record has its other half.
#pragma once
#include <map>
#include <string>
#include <utility>

#include "sitebox/sitebox.h"

namespace testsupport {

inline std::string SiteboxDumpPage(const SiteboxPage* page) {
    auto text = [](const char* s) { return s ? std::string(s) : std::string("-"); };
    auto name = [](const SiteboxPage* p) { return p ? std::string(p->name) : std::string("-"); };
    bool member = page->flags & SITEBOX_PAGE_MEMBER;
    std::string out = std::string(member ? "member " : "ghost ") + page->name + " title=" + text(page->title) +
                      " type=" + text(page->mimeType) + " up=" + name(page->upPage) + " style=" + name(page->stylePage);
    if (page->flags & SITEBOX_PAGE_FIXED)
        out += " at " + std::to_string(page->node.left) + "," + std::to_string(page->node.top);
    out += "\n";
    if (member)
        for (const SiteboxLink* link = page->linksOut; link; link = link->next)
            out += "  " + std::to_string(link->flags & SITEBOX_LINK_KINDS) + " " + name(link->page) + "\n";
    return out;
}

inline std::string SiteboxDump(const Sitebox* box, bool membersFirst = false) {
    auto text = [](const char* s) { return s ? std::string(s) : std::string("-"); };
    std::string out = "graph=" + std::to_string(box->graphKind) + " nametype=" + std::to_string(box->nameType) +
                      " title=" + text(box->title) + " style=" + text(box->style) + " template=" +
                      text(box->stationery) + ((box->flags & SITEBOX_CORRUPTED) ? " corrupted" : "") + "\n";
    std::string ghosts;
    for (const SiteboxPage* page = box->firstPage; page; page = page->next) {
        if (page->flags & SITEBOX_PAGE_EXTERNAL) continue;
        bool later = membersFirst && !(page->flags & SITEBOX_PAGE_MEMBER);
        (later ? ghosts : out) += SiteboxDumpPage(page);
    }
    return out + ghosts;
}

// Every link out has its link in at the target with the same kind bits, and
// the other way round; a page's Style and Up entries stand in the links in and
// the Up referrers of the page named; no page is both member and external.
inline bool SiteboxLinksConsistent(const Sitebox* box) {
    // (holder, other end, kind bits) of each record, counted.
    using Key = std::pair<std::pair<const SiteboxPage*, const SiteboxPage*>, int>;
    std::map<Key, int> out, in, up, referrers;
    for (const SiteboxPage* page = box->firstPage; page; page = page->next) {
        if ((page->flags & SITEBOX_PAGE_MEMBER) && (page->flags & SITEBOX_PAGE_EXTERNAL)) return false;
        for (const SiteboxLink* l = page->linksOut; l; l = l->next) ++out[{{l->page, page}, l->flags & SITEBOX_LINK_KINDS}];
        if (page->stylePage) ++out[{{page->stylePage, page}, 0}];
        for (const SiteboxLink* l = page->linksIn; l; l = l->next) ++in[{{page, l->page}, l->flags & SITEBOX_LINK_KINDS}];
        if (page->upPage) ++up[{{page->upPage, page}, 0}];
        for (const SiteboxLink* l = page->upReferrers; l; l = l->next) ++referrers[{{page, l->page}, l->flags & SITEBOX_LINK_KINDS}];
    }
    return out == in && up == referrers;
}

}  // namespace testsupport
