// Building Sitebox graphs by hand: pages of each kind and their Up, Style
// and link records, both halves of each, kept in the order they are made.
#pragma once
#include <cstdint>

#include "sitebox/sitebox.h"

namespace testsupport {

inline void GraphAppendLink(SiteboxLink*& list, SiteboxLink* link) {
    SiteboxLink** end = &list;
    while (*end) end = &(*end)->next;
    *end = link;
}

// A page of the Sitebox: a member, or with flags given (0 for a ghost,
// SITEBOX_PAGE_EXTERNAL ...), the new mark cleared as a placed page has it.
inline SiteboxPage* GraphPage(Sitebox* box, const char* name, uint16_t flags = SITEBOX_PAGE_MEMBER,
                              const char* type = "text/html") {
    SiteboxPage* page = SiteboxAddPage(box, name, type, nullptr);
    page->flags = uint16_t((page->flags & ~(SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_EXTERNAL | SITEBOX_PAGE_NEW)) | flags);
    return page;
}

// A link from one page to another of the kind bits, at the end of both lists.
inline SiteboxLink* GraphLink(SiteboxPage* from, SiteboxPage* to, uint16_t kinds = 0) {
    auto bit = [kinds](uint16_t b) { return (kinds & b) ? 1 : 0; };
    SiteboxLink* out = SiteboxNewLink(to, nullptr, bit(SITEBOX_LINK_IN_LIST), bit(SITEBOX_LINK_SOURCE),
                                      bit(SITEBOX_LINK_BACK), bit(SITEBOX_LINK_ACTION), 0);
    GraphAppendLink(from->linksOut, out);
    GraphAppendLink(to->linksIn, SiteboxNewLink(from, nullptr, bit(SITEBOX_LINK_IN_LIST), bit(SITEBOX_LINK_SOURCE),
                                                bit(SITEBOX_LINK_BACK), bit(SITEBOX_LINK_ACTION), 0));
    return out;
}

// The page names up as its Up page: the last of up's Up referrers.
inline void GraphUp(SiteboxPage* page, SiteboxPage* up) {
    page->upPage = up;
    GraphAppendLink(up->upReferrers, SiteboxNewLink(page, nullptr, 0, 0, 0, 0, 0));
}

inline void GraphStyle(SiteboxPage* page, SiteboxPage* style) {
    page->stylePage = style;
    GraphAppendLink(style->linksIn, SiteboxNewLink(page, nullptr, 0, 0, 0, 0, 0));
}

// A node fixed by the user with its top left there.
inline void GraphFix(SiteboxPage* page, int32_t left, int32_t top) {
    page->flags |= SITEBOX_PAGE_FIXED;
    page->node = {top, left, top + SITEBOX_NODE_SIZE, left + SITEBOX_NODE_SIZE};
}

}  // namespace testsupport
