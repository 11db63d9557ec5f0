#include "lib/webcrud.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lib/credential.h"
#include "lib/form.h"
#include "lib/ftp.h"
#include "lib/http.h"
#include "lib/netsettings.h"
#include "lib/respages.h"
#include "lib/sock.h"
#include "lib/strings.h"
#include "lib/url.h"

namespace {

// The list's form-urlencoding, of whatever length: a posted list gives its
// fields alone, any other the action URL, '?' and the fields.
std::optional<std::string> EncodeForm(const NameValueList* list) {
    for (size_t size = FORM_ENCODE_SIZE; size <= (size_t(1) << 30); size *= 2) {
        std::vector<char> buf(size);
        if (FormEncodeQuery(list, buf.data(), size)) return std::string(buf.data());
    }
    return std::nullopt;
}

bool IsBlankOrEnd(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Cuts "host:port" into its parts; false for a port that is not a number
// from 1 to 65535.
bool SplitPort(std::string& host, uint16_t* port) {
    *port = 80;
    size_t colon = host.find(':');
    if (colon == std::string::npos) return true;
    std::string digits = host.substr(colon + 1);
    host.erase(colon);
    return UrlParsePort(digits, port);
}

// The authority of a URL ("host:port" after "scheme://", user information
// removed), or "" when it has none.
std::string AuthorityOf(const std::string& url) {
    size_t start = url.find("://");
    if (start == std::string::npos) return std::string();
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    return authority;
}

StoreId RetrieveOrRevalidate(Crud* request) {
    if (request->url) {
        bool headOnly = request->flags & CRUD_HEAD_ONLY;
        if (StoreId cached = StoreCacheFind(request->url, CrudCredentialKey(request->credential), headOnly)) {
            if (!(request->flags & CRUD_REVALIDATE)) return cached;
            // The server answers 304 when nothing changed since the cached copy was fetched.
            if (StoredDoc* doc = StoreFindById(cached)) request->ifModifiedSince = doc->date;
        }
    }
    return HttpStartGet(request);
}

}  // namespace

StoreId webcrud(Crud* request) {
    const char* target = CrudTarget(request);
    if (!target) return StoreErrorPage("null URL");
    if (const char* rest = StrIPrefix("ftp://", target)) return FtpStart(request, rest);
    switch (request->kind) {
        case CRUD_UPDATE: {
            StoreFlushUrl(target);
            if (!request->form) return HttpStartTask(request, "PUT", target);
            // A form stored to is always addressed by its action URL with the
            // fields as the query: a posted form's fields alone name no place.
            NameValueList query = *request->form;
            query.flags = 0;
            std::optional<std::string> encoded = EncodeForm(&query);
            if (!encoded) return StoreErrorPage("form too long");
            return HttpStartTask(request, "PUT", encoded->c_str());
        }
        case CRUD_RETRIEVE: return RetrieveOrRevalidate(request);
        case CRUD_DELETE: StoreFlushUrl(target); return HttpStartTask(request, "DELETE", target);
        case CRUD_BROWSE: return HttpStartTask(request, "BROWSE", target);
        case CRUD_MKDIR: return HttpStartTask(request, "MKDIR", target);
        default: return StoreErrorPage("unknown crud type in [webcrud]");
    }
}

StoreId HttpStartGet(Crud* request) {
    const char* target = request->url;
    std::optional<std::string> encoded;
    std::optional<std::string> fields;
    if (NameValueList* form = request->form) {
        std::optional<std::string> text = EncodeForm(form);
        if (!text) return StoreErrorPage("form too long");
        if (form->flags) {
            target = form->value;
            fields = std::move(text);
        } else {
            encoded = std::move(text);
            target = encoded->c_str();
        }
    }
    if (!target) return StoreErrorPage("null URL");
    if (fields) {
        StoreWriter w;
        StoreWriterBegin(&w, 200, "application/x-www-form-urlencoded");
        StoreWriterWrite(&w, static_cast<int32_t>(fields->size()), fields->data());
        StoreId body = StoreWriterFinish(&w);
        request->ifModifiedSince = 0;
        request->flags &= ~CRUD_HEAD_ONLY;
        StoreId answer = HttpStartTask(request, "POST", target, body);
        if (answer)
            if (StoredDoc* doc = StoreFindById(body)) StoreDocDrop(doc);
        return answer;
    }
    return HttpStartTask(request, (request->flags & CRUD_HEAD_ONLY) ? "HEAD" : "GET", target);
}

StoreId HttpStartTask(Crud* request, const char* method, const char* urlText, StoreId body) {
    // The fragment names a place in the document, never part of the request.
    std::string url(urlText);
    url.erase(std::min(url.find('#'), url.size()));
    std::string hostPart, path = "/";
    const char* rest = StrIPrefix("http://", url.c_str());
    if (rest) {
        size_t end = std::strcspn(rest, "/?");
        hostPart.assign(rest, end);
        if (rest[end]) {
            path = rest + end;
            if (path[0] != '/') path.insert(path.begin(), '/');
        }
        if (size_t at = hostPart.rfind('@'); at != std::string::npos) hostPart.erase(0, at + 1);
    }
    std::string hostName = hostPart.substr(0, hostPart.find(':'));
    // Refused before any look-up: a blank or a control byte would reach the
    // name server and the Host header as it stands.
    std::string authority = AuthorityOf(url);
    if (!authority.empty() && !UrlHostIsValid(authority.substr(0, authority.find(':'))))
        return StoreErrorPage("bad host name");
    const NetSettings& net = LibNetSettings;
    bool viaProxy = !rest || (net.alwaysProxy && !HttpNoProxy(hostName.c_str(), net.neverProxy));
    std::string connectHost = hostPart;
    if (viaProxy) {
        if (!net.proxy || !*net.proxy) return StoreErrorPage("please set a proxy server (Tools->Preferences->General)");
        connectHost = net.proxy;
        path = url;
    }
    // What the user sees keeps its bytes; the request line must not: a
    // blank would end the path there and start what the server reads next.
    path = UrlEncodeRequestPath(path);
    uint16_t port;
    if (!SplitPort(connectHost, &port)) return StoreErrorPage("bad port number");
    if (connectHost.empty()) return StoreErrorPage("couldn't find server");
    // Checked before any connection is made: a request that must not be
    // sent never reaches the server at all.
    StoreId sent = body ? body : request->body;
    std::vector<std::string> lines;
    if (const char* refused = HttpRequestLines(request, method, path.c_str(), authority.c_str(), sent, &lines))
        return StoreErrorPage(refused);
    request->task = new HttpTask(connectHost.c_str(), port, method, path.c_str(), request, url.c_str(),
                                 std::move(lines), sent, body != 0);
    return 0;
}

const char* StrSkipPast(const char* text, char c) {
    if (!text) return nullptr;
    const char* p = std::strchr(text, c);
    return p ? p + 1 : nullptr;
}

bool HttpDomainMatch(const char* name, const char* item) {
    while (*name == ' ' || *name == '\t') ++name;
    while (*item == ' ' || *item == '\t') ++item;
    for (;; ++name, ++item) {
        bool nameEnds = IsBlankOrEnd(*name);
        bool itemEnds = IsBlankOrEnd(*item) || *item == ',';
        if (nameEnds || itemEnds) return nameEnds && itemEnds;
        if (Lower(*name) != Lower(*item)) return false;
    }
}

bool HttpHostInItem(const char* host, const char* item) {
    for (const char* h = host; h; h = StrSkipPast(h, '.'))
        if (HttpDomainMatch(h, item)) return true;
    return false;
}

bool HttpNoProxy(const char* host, const char* list) {
    if (!host || !list) return false;
    for (const char* item = list; item; item = StrSkipPast(item, ','))
        if (HttpHostInItem(host, item)) return true;
    return false;
}

bool HttpProgressText(const ConnTask* conn, uint32_t total, char* status) {
    int64_t done = static_cast<int64_t>(conn->bytesReceived - conn->progressBaseline);
    uint32_t elapsed = SockTicks() - conn->connectedAt;
    int64_t rate = elapsed ? static_cast<int64_t>(conn->bytesReceived * 1000 / elapsed) : 0;
    if (status) {
        if (!total && !rate)
            std::snprintf(status, SOCK_STATUS_SIZE, "read %" PRId64, done);
        else if (!total)
            std::snprintf(status, SOCK_STATUS_SIZE, "read %" PRId64 " (%" PRId64 " bps)", done, rate);
        else if (!rate)
            std::snprintf(status, SOCK_STATUS_SIZE, "read %" PRId64 "%% of %" PRIu32, done * 100 / total, total);
        else
            std::snprintf(status, SOCK_STATUS_SIZE,
                          "read %" PRId64 "%% of %" PRIu32 " (%" PRId64 " bps) %" PRId64 " secs remaining",
                          done * 100 / total, total, rate, (static_cast<int64_t>(total) - done) / rate);
    }
    return done > static_cast<int64_t>(total);
}
