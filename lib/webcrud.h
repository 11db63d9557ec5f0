// The web back-end: requests for network names (http://, ftp:// and any
// other scheme not served locally) are answered from the document cache or
// become protocol tasks, which go to the server directly or through the
// configured proxy (the proxy settings of lib/netsettings.h).
#pragma once
#include <cstdint>

#include "lib/conntask.h"
#include "lib/crud.h"

// A reply id for an immediate answer (a cached document, an error page), or
// 0 when a protocol task has been attached to the request.
StoreId webcrud(Crud* request);
// A retrieve: GET, HEAD, or a POST of a posted form's fields (sent whole,
// whatever their length).  0, or an error page id.
StoreId HttpStartGet(Crud* request);
// Attaches an HttpTask for the method and URL: to the URL's server when it
// is an http:// URL that needs no proxy, else to the proxy with the whole
// URL as the path.  0, or an error page id: no proxy set where one is
// needed, no host, a bad port, a request that must not be sent
// (HttpRequestLines).  A non-zero body is a document made for this request,
// sent in place of its own and dropped with the task.
StoreId HttpStartTask(Crud* request, const char* method, const char* url, StoreId body = 0);

// True when the host (without port) is in the never-proxy list: one of its
// items, separated by commas with optional blanks after them, equals the
// host or one of its '.'-suffixes (an item b.c covers b.c and a.b.c, not
// ab.c).  Names compare without case.
bool HttpNoProxy(const char* host, const char* list);
bool HttpHostInItem(const char* host, const char* item);
// The name equals the item at the position: leading white space skipped,
// the name ending at its end or white space, the item also at a ','.
bool HttpDomainMatch(const char* name, const char* item);
// The position just after the next occurrence of the character, or null.
const char* StrSkipPast(const char* text, char c);

// Writes the progress of a body into the status text (SOCK_STATUS_SIZE
// bytes): "read %ld", "read %ld (%ld bps)", "read %ld%% of %ld" or "read
// %ld%% of %ld (%ld bps) %ld secs remaining", counted in 64 bits.  True when
// more body bytes arrived than the total (0: unknown).
bool HttpProgressText(const ConnTask* conn, uint32_t total, char* status);
