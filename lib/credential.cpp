#include "lib/credential.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lib/strings.h"

namespace {

// The parts of a URL a credential is matched on.  A name without "://" (a
// local path) has only a path.
struct Place {
    std::string scheme;  // lowered
    std::string host;    // lowered
    std::string port;    // decimal, the scheme's own when the URL gives none
    std::string path;    // up to the query or fragment, as the server resolves it
    bool servable = true;  // false for a path no server serves (PathAsServed): it matches nothing
};

std::string Lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

const char* DefaultPort(const std::string& scheme) {
    if (scheme == "http") return "80";
    if (scheme == "https") return "443";
    if (scheme == "ftp") return "21";
    return "";
}

// "080" and "80" are one port; anything that is not a number is kept as it is.
std::string NormalPort(const std::string& port) {
    size_t i = 0;
    while (i + 1 < port.size() && port[i] == '0') ++i;
    return port.substr(i);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path a server serves for this one, as a server resolves it: escapes
// decoded once ("%2e" is '.', "%2F" is '/'), repeated '/' taken for one, then
// the dot segments removed, so "/secret//../public", "/secret/..%2fpublic"
// and "/secret/%2e%2e%2fpublic" are all "/public".  Matched raw, a
// credential given for "/secret/" would go with every request that climbs
// out of it.  Null when no server would serve it (a broken escape, an
// escaped NUL, a ".." above the root): such a path gets no credential.
std::optional<std::string> PathAsServed(const std::string& raw) {
    std::string decoded;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '%') {
            int high = i + 2 < raw.size() ? HexValue(raw[i + 1]) : -1;
            int low = high >= 0 ? HexValue(raw[i + 2]) : -1;
            if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '/' && !decoded.empty() && decoded.back() == '/') continue;
        decoded += c;
    }
    std::vector<std::string> segments;
    size_t start = decoded.empty() || decoded[0] != '/' ? 0 : 1;
    bool endsInDirectory = false;
    while (start <= decoded.size()) {
        size_t slash = decoded.find('/', start);
        std::string segment = decoded.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        endsInDirectory = segment == "." || segment == ".." || (segment.empty() && slash == std::string::npos);
        if (segment == "..") {
            if (segments.empty()) return std::nullopt;
            segments.pop_back();
        } else if (segment != "." && !segment.empty()) {
            segments.push_back(segment);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string path = decoded.empty() || decoded[0] != '/' ? "" : "/";
    for (size_t k = 0; k < segments.size(); ++k) path += (k ? "/" : "") + segments[k];
    if (endsInDirectory && !segments.empty()) path += '/';
    return path;
}

Place PlaceOf(const char* url) {
    Place place;
    std::string s = url ? url : "";
    size_t mark = s.find("://");
    size_t pathStart = 0;
    if (mark != std::string::npos && s.find('/') == mark + 1) {
        place.scheme = Lowered(s.substr(0, mark));
        size_t hostStart = mark + 3;
        pathStart = s.find_first_of("/?#", hostStart);
        if (pathStart == std::string::npos) pathStart = s.size();
        std::string authority = s.substr(hostStart, pathStart - hostStart);
        size_t at = authority.rfind('@');
        if (at != std::string::npos) authority.erase(0, at + 1);  // a user name is not part of the place
        size_t colon = authority.rfind(':');
        if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
            place.port = NormalPort(authority.substr(colon + 1));
            authority.erase(colon);
        }
        if (place.port.empty()) place.port = DefaultPort(place.scheme);
        place.host = Lowered(authority);
    }
    size_t end = s.find_first_of("?#", pathStart);
    std::optional<std::string> path =
        PathAsServed(s.substr(pathStart, end == std::string::npos ? std::string::npos : end - pathStart));
    place.servable = path.has_value();
    if (path) place.path = *path;
    return place;
}

struct Registration {
    Place place;  // its path is the directory, without its last '/'
    Credential* credential;
};

std::vector<Registration> g_registry;
uint64_t g_lastId = 1;  // the default credential's

Credential* DefaultCredential() {
    static Credential* credential = [] {
        auto* c = new Credential;
        c->id = 1;
        c->scheme = StrDup("");
        c->value = StrDup("");
        c->holders = 1;
        return c;
    }();
    return credential;
}

bool SamePlace(const Place& a, const Place& b) {
    return a.servable && b.servable && a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

// The path lies in the directory or below it: "/a/dir" holds "/a/dir/x" and
// "/a/dir" itself, never "/a/directory".
bool PathUnder(const std::string& path, const std::string& dir) {
    if (dir.empty()) return true;
    if (path.size() < dir.size() || StrNICmp(path.c_str(), dir.c_str(), dir.size()) != 0) return false;
    return path.size() == dir.size() || path[dir.size()] == '/' || dir.back() == '/';
}

}  // namespace

Credential::~Credential() {
    MemFree(from);
    MemFree(scheme);
    MemFree(value);
}

Credential* CrudNewCredential(const char* scheme, const char* value) {
    auto* c = new Credential;
    c->id = ++g_lastId;
    c->scheme = StrDup(scheme ? scheme : "");
    c->value = StrDup(value ? value : "");
    c->holders = 1;
    return c;
}

Credential* CrudHoldCredential(Credential* credential) {
    if (credential) ++credential->holders;
    return credential;
}

void CrudFreeCredential(Credential* credential) {
    if (!credential || credential == DefaultCredential()) return;
    if (--credential->holders <= 0) delete credential;
}

Credential* CrudAddCredential(const char* url, Credential* credential) {
    if (!credential) return nullptr;
    Place place = PlaceOf(url);
    size_t slash = place.path.rfind('/');
    place.path.erase(slash == std::string::npos ? 0 : slash);
    for (Registration& r : g_registry) {
        if (SamePlace(r.place, place) && r.place.path.size() == place.path.size() &&
            StrICmp(r.place.path.c_str(), place.path.c_str()) == 0) {
            if (r.credential != credential) {
                CrudFreeCredential(r.credential);
                r.credential = credential;
            } else {
                CrudFreeCredential(credential);  // registered twice: the registry holds it once
            }
            return credential;
        }
    }
    g_registry.push_back({place, credential});
    return credential;
}

Credential* CrudFindCredential(const char* url) {
    if (!url) return DefaultCredential();
    Place place = PlaceOf(url);
    const Registration* best = nullptr;
    for (const Registration& r : g_registry) {
        if ((!best || r.place.path.size() > best->place.path.size()) && SamePlace(r.place, place) &&
            PathUnder(place.path, r.place.path))
            best = &r;
    }
    return best ? best->credential : DefaultCredential();
}

Credential* CrudDefaultCredential() { return DefaultCredential(); }

void CrudFreeCredentials() {
    std::vector<Registration> registry;
    registry.swap(g_registry);
    for (Registration& r : registry) CrudFreeCredential(r.credential);
}

StoreCacheKey CrudCredentialKey(const Credential* credential) { return credential ? credential->id : 0; }
