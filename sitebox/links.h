// The links of a Sitebox's pages taken from their documents: which page links
// to which (anchors, pictures, backgrounds, form actions), which page names
// which as its Up page or style sheet, and how those records follow a page
// as it is read, edited, undone or stored as an image map.  Every link is
// recorded twice (sitebox/sitebox.h), and each routine here keeps both
// halves alike.
#pragma once
#include <cstdint>

#include "sitebox/sitebox.h"

struct Doc;
struct Elem;
struct TextPos;

// The header fields of a Doc whose change SiteboxSyncDocInfo carries into
// its page.
constexpr int SITEBOX_INFO_TITLE = 7;
constexpr int SITEBOX_INFO_UP = 9;
constexpr int SITEBOX_INFO_STYLE = 10;

// The routine SaveWalkTags calls for each tag of a page being scanned: an
// IMG SRC, a BODY BACKGROUND, an A HREF or a FORM ACTION is recorded as a
// link of the scanned page (context: the walk's state); always 1.
int SiteboxLinkAttr(Doc* doc, Elem* elem, int code, int32_t length, const char* text, void* context);
// Records a link of the page to the target text (cut at its first '#'; an
// empty rest is the page itself): the target page, or a new ghost of that
// name; a link already recorded only gains the kinds and is marked seen.  A
// new link is marked links-back (both ways) when the target links back.
void SiteboxAddLink(SiteboxPage* page, Sitebox* box, const char* target, int inList, int source, int action);
// The page's Up and Style pages from the Doc's head (a Style named by a URL
// counts as none), then every link of its elements; its links out then
// stand in the order the page names them.
void SiteboxScanPageLinks(Doc* doc, SiteboxPage* page, Sitebox* box);
// The list in the other order; answers its new head.
SiteboxLink* SiteboxReverseLinks(SiteboxLink* list);
// The Doc's page brought up to date: with positions[0] and positions[1] (a
// range, count 2) the links of that range are added; with none, or when the
// page's links are stale, the whole page is scanned again and the links it no
// longer holds dropped.  0 when the Doc belongs to no Sitebox or its page is
// not in it, else 1.
int SiteboxRefreshDocLinks(Doc* doc, const TextPos* positions, int count);
// A FORM block (the paragraph Elem) of the Doc changed: its page is scanned
// again whole.
void SiteboxRefreshFormLinks(Doc* doc, Elem* para);
// An A or an IMG element was removed from the Doc: its page's links are
// stale, and the next refresh scans the page again.  The Sitebox is loaded
// first when the Doc names one that is not open.
void SiteboxLinkRemoved(Doc* doc);
void SiteboxImageLinkRemoved(Doc* doc);
// Drops every link out of the page not marked seen; true when one was.
bool SiteboxDropStaleLinks(SiteboxPage* page, Sitebox* box);
// Drops the link (already off the page's links out) with its other half and
// frees it; a ghost that nothing refers to any more goes with it.
void SiteboxDropLink(Sitebox* box, SiteboxLink* link, SiteboxPage* page);
// Removes one entry for the source from the page's links in: one with the
// kind bits given when there is one (kinds -1: the entry of a Style, no kind
// bits).  A ghost that nothing refers to any more is removed.
void SiteboxUnlinkIn(Sitebox* box, SiteboxPage* page, SiteboxPage* source, int kinds = -1);
// Removes the page from its Up page's Up referrers, likewise.
void SiteboxUnlinkUp(Sitebox* box, SiteboxPage* upPage, SiteboxPage* page);
// The link of the page to the URL (cut at '#'), recorded when it was not,
// and marked seen.
SiteboxLink* SiteboxTouchLink(Sitebox* box, SiteboxPage* page, const char* url);
// An image map stored at mapUrl: its page's links become those of its
// regions, its default (when not empty) and its picture (a source link).
void SiteboxSetMapLinks(Sitebox* box, const char* mapUrl, int32_t count, const char* const* regionUrls,
                        const char* defaultUrl, const char* imageUrl);
// A header field of the Doc (SITEBOX_INFO_TITLE, _UP, _STYLE) changed: its
// page follows.
void SiteboxSyncDocInfo(Sitebox* box, Doc* doc, int what);
// The title field of a page window showing the Doc was left: a title that
// another open page has is warned of once, and the Doc's Sitebox page takes
// the title.
void SiteboxDocTitleChanged(Doc* doc);
