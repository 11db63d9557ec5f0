// A reply made a document and shown: an HTML or text reply read into the
// Doc of its URL and form fields, a Doc put into a page window and scrolled
// to a fragment, and the prefetch of the HTML pages a fresh page links to.
#pragma once
#include <cstdint>
#include <string>

#include "lib/store.h"

struct Doc;
struct Elem;
struct HtmlDoc;
struct LoadContext;
struct NameValueList;
struct PageView;

// Reads the reply (whole or, with progressMark set, the part arrived so
// far) into the Doc registered for the URL and form fields (else of the
// first URL, else a new one) and answers it.  The Doc takes the form list
// when it differs from its own.  HTML (kind 1, or kind 0 and an HTML type)
// is parsed as HTML, anything else as one preformatted block of text.  The
// Doc stays locked exactly while progressMark is set.
Doc* LoadReplyToDoc(StoreReader* reader, const StoredDocInfo* info, const char* url, const char* firstUrl,
                    int16_t kind, NameValueList* form, int16_t progressMark);
// Moves the parsed page into the Doc (the record is freed) and sets its
// flags, Sitebox address, style sheet and timed reload from the reply.
// Links are prefetched only from a complete reply.
void LoadFillDoc(HtmlDoc* parsed, Doc* doc, const StoredDocInfo* info, int16_t writable, bool complete = true);
// Scheme, host and port of a URL, lowered; "" for a local name.
std::string LoadOrigin(const char* url);
// The reference resolved against the page URL, its fragment dropped; a new
// string (MemFree), null for a null reference or one that cannot be
// resolved.
char* LoadResolveRef(const char* pageUrl, const char* ref);
// The Sitebox address that a reply's X-PeliDoc value gives a page: the
// value resolved against the page's URL, kept only when it has the page's
// scheme and host (or both are local) and the page lies under it; else
// null.  A new string.
char* LoadSiteboxUrlOf(const char* pageUrl, const char* value);
// Shows the Doc in the view (a new page window when asked or when the
// record is no page view), scrolled to the fragment; answers the view that
// shows it, or null when no window could be opened.
PageView* LoadShowDoc(void* view, Doc* doc, const char* fragment, int16_t newWindow, LoadContext* context);
// Queues prefetches of the HTML pages the anchors of the element list link
// to, in order, each URL once.
void LoadPrefetchLinks(Elem* first, const char* pageUrl);
void LoadPrefetchLink(const char* pageUrl, const char* href);
// Forgets which URLs were prefetched (for tests).
void LoadResetPrefetched();
