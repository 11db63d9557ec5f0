#include "lib/credential.h"

#include <cstring>
#include <string>
#include <vector>

#include "lib/strings.h"
#include "lib/url.h"

namespace {

// The parts of a URL a credential is matched on.  A name without "://" (a
// local path) has only a path.
struct Place {
    std::string scheme;  // lowered
    std::string host;    // lowered
    std::string port;    // decimal, the scheme's own when the URL gives none
    std::string path;    // up to the query or fragment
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

// The path a server serves for this one: "/secret/../public" is "/public",
// and so is "/secret/%2e%2e/public" (servers decode the escape before they
// remove dot segments).  Matched raw, a credential given for "/secret/"
// would go with every request that climbs out of it.
std::string PathAsServed(std::string path) {
    for (size_t at = 0; (at = path.find('%', at)) != std::string::npos; ++at)
        if (at + 2 < path.size() && path[at + 1] == '2' && (path[at + 2] == 'e' || path[at + 2] == 'E'))
            path.replace(at, 3, ".");
    return UrlRemoveDotSegments(path);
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
    place.path = PathAsServed(s.substr(pathStart, end == std::string::npos ? std::string::npos : end - pathStart));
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
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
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
