#include "lib/url.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "lib/strings.h"
#include "lib/xlocal/names.h"

namespace {

constexpr size_t npos = std::string::npos;

// Both kinds of name use '/' here, so one separator serves links and paths.
constexpr char SEPARATOR = '/';

// Where the authority of "scheme://authority..." ends: at its path, query or
// fragment, whichever comes first.  A '/' in a query is no part of a path.
size_t AuthorityEnd(const std::string& s) {
    size_t end = s.find_first_of("/?#", s.find("://") + 3);
    return end == npos ? s.size() : end;
}

// A link with a scheme of its own: "mailto:", "pop:", "news:", or a scheme
// name (a letter, then letters, digits, '+', '-', '.') before its "://".
// "?next=http://x" and "go.cgi?to=ftp://x" only carry a URL in their query.
bool IsAbsolute(const std::string& link) {
    if (!NameHasScheme(link.c_str())) return false;
    size_t colon = link.find(':');
    if (colon == 0 || !std::isalpha(static_cast<unsigned char>(link[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        auto c = static_cast<unsigned char>(link[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// A network name: a scheme of its own and "://" (an authority follows).
bool HasSchemeAndHost(const std::string& s) { return IsAbsolute(s) && s.find("://") != npos; }

// A network base in its parts: "scheme://authority", the path (from its
// first '/', or ""), the query (from its '?', or "").  A base's fragment
// names a place in its own page and never passes to a link.
struct WebBase {
    std::string origin, path, query;
};

WebBase SplitWebBase(const std::string& url) {
    std::string base = url.substr(0, url.find('#'));
    size_t end = AuthorityEnd(base);
    size_t query = base.find('?', end);
    WebBase b;
    b.origin = base.substr(0, end);
    b.path = base.substr(end, query == npos ? npos : query - end);
    if (query != npos) b.query = base.substr(query);
    return b;
}

// "http:x" and "http:/x" against a web base: the link keeps its own scheme and
// takes the base's host (and, without the '/', its folder).
std::string SchemeRelative(const std::string& link, const WebBase& base) {
    size_t colon = link.find(':');
    std::string out = link.substr(0, colon + 1);
    std::string rest = link.substr(colon + 1);
    out += base.origin.substr(base.origin.find("://") + 1);
    if (!rest.empty() && rest[0] == '/') return out + rest;
    out += base.path.empty() ? std::string(1, SEPARATOR) : base.path;
    out.erase(out.rfind(SEPARATOR) + 1);
    return out + rest;
}

// A relative link against a network base, as RFC 3986 section 5.2.2 merges
// them: "//host/x" names another host under the base's scheme, "?q" keeps
// the base's path, "/x" replaces the path, anything else the path's last
// segment.  A last segment beginning with '~' is a user's folder.
std::string WebRelative(const std::string& link, const WebBase& base) {
    if (link.empty()) return base.origin + base.path + base.query;
    if (link.starts_with("//")) return base.origin.substr(0, base.origin.find(':') + 1) + link;
    if (link[0] == '?') return base.origin + base.path + link;
    if (link[0] == SEPARATOR) return base.origin + link;
    std::string dir = base.path.empty() ? std::string(1, SEPARATOR) : base.path;
    size_t last = dir.rfind(SEPARATOR);
    if (last + 1 < dir.size() && dir[last + 1] == '~') dir += SEPARATOR;
    return base.origin + dir.substr(0, dir.rfind(SEPARATOR) + 1) + link;
}

// A relative link against a local path, or against a name that is neither
// (a base without a host).
std::string LocalRelative(const std::string& link, const std::string& base) {
    std::string buf = base;
    size_t last = buf.rfind(SEPARATOR);
    if (last != npos && last + 1 < buf.size() && buf[last + 1] == '~') buf += SEPARATOR;
    // An absolute local path needs no base.
    if (!link.empty() && link[0] == SEPARATOR && !NameIsUrl(base.c_str())) return link;
    last = buf.rfind(SEPARATOR);
    if (last == npos) return link;
    return buf.substr(0, last + 1) + link;
}

// Removes "." and ".." segments after the floor: the host of a URL, else the
// start; in a URL only its path, never its query.  A ".." that has nothing
// left to remove stays and becomes the floor, so that later ones cannot
// climb over it.  A first segment with no separator before it ("mailto:a",
// "news:x", a relative folder) is never removed: it may hold the scheme.  A
// final "." or ".." leaves its separator: "/a/b/.." is the folder "/a/".
std::string RemoveDotSegments(const std::string& s) {
    bool web = HasSchemeAndHost(s);
    size_t floor = web ? AuthorityEnd(s) : 0;
    size_t pathEnd = web ? s.find('?', floor) : npos;
    std::string out = s.substr(0, floor);
    std::string rest = s.substr(floor, pathEnd == npos ? npos : pathEnd - floor);
    std::string tail = pathEnd == npos ? std::string() : s.substr(pathEnd);
    if (rest.empty()) return out + tail;
    bool lead = rest[0] == SEPARATOR;
    if (lead) {
        out += SEPARATOR;
        rest.erase(0, 1);
    }
    std::vector<std::string> segs;
    size_t fixed = 0;
    size_t start = 0;
    for (;;) {
        size_t end = rest.find(SEPARATOR, start);
        bool final = end == npos;
        std::string seg = rest.substr(start, final ? npos : end - start);
        if (segs.empty() && !lead && fixed == 0) {
            segs.push_back(seg);
            fixed = 1;
        } else if (seg == ".") {
            if (final) segs.emplace_back();
        } else if (seg == "..") {
            if (segs.size() > fixed) {
                segs.pop_back();
                if (final) segs.emplace_back();
            } else {
                segs.push_back(seg);
                fixed = segs.size();
            }
        } else {
            segs.push_back(seg);
        }
        if (final) break;
        start = end + 1;
    }
    for (size_t i = 0; i < segs.size(); ++i) {
        if (i > 0) out += SEPARATOR;
        out += segs[i];
    }
    return out + tail;
}

char* Answer(const std::string& result, char* out, size_t out_size) {
    return StrCopyFits(result.data(), result.size(), out, out_size) ? out : nullptr;
}

}  // namespace

namespace {

// The resolution itself; false when a local result cannot be made canonical
// (the current directory cannot be read).  fragment is the text after the
// link's first '#', split off only when there is a base.
bool Resolve(const char* link_in, const char* doc_url, const char* base_href, std::string& result,
             std::string& fragment) {
    std::string link = link_in ? link_in : "";
    bool have_doc = doc_url, have_base = base_href;
    std::string doc = doc_url ? doc_url : "";
    std::string href = base_href ? base_href : "";
    fragment.clear();
    if (!have_doc && !have_base) {
        result = link;
        return true;
    }

    size_t hash = link.find('#');
    if (hash != npos) {
        fragment = link.substr(hash + 1);
        link.erase(hash);
    }

    if (IsAbsolute(link)) {
        result = link;
    } else {
        bool href_absolute =
            have_base && (NameHasScheme(href.c_str()) || (!href.empty() && href[0] == SEPARATOR));
        std::string base = href_absolute || !have_doc ? href : doc;
        // A BASE HREF of "/dir/" on a web page names a folder of the page's own
        // host.  Taken as a local path it would let a page aim its links and
        // images at the reader's own files.
        if (href_absolute && !href.empty() && href[0] == SEPARATOR && HasSchemeAndHost(doc))
            base = doc.substr(0, AuthorityEnd(doc)) + href;
        // Only a network base loses its fragment: a local name may hold a '#'.
        std::string web = base.substr(0, base.find('#'));
        if (!HasSchemeAndHost(web)) {
            result = link.empty() ? base : LocalRelative(link, base);
        } else if (NameIsUrl(link.c_str()) && link.find("://") == npos && link.find(':') != npos) {
            result = SchemeRelative(link, SplitWebBase(web));
        } else {
            result = WebRelative(link, SplitWebBase(web));
        }
    }
    result = RemoveDotSegments(result);
    if (!NameIsUrl(result.c_str())) {
        std::string canon;
        if (!NameCanonicalString(result.c_str(), canon)) {
            result.clear();
            return false;
        }
        result = canon;
    }
    return true;
}

}  // namespace

char* UrlResolve(const char* link, const char* doc_url, const char* base_href, char* out,
                 size_t out_size, char* frag, size_t frag_size) {
    // Resolve works on copies, so the caller may resolve a buffer into itself.
    std::string result, fragment;
    bool resolved = Resolve(link, doc_url, base_href, result, fragment);
    if (frag && frag_size > 0) {
        frag[0] = '\0';
        StrCopyFits(fragment.data(), fragment.size(), frag, frag_size);
    }
    if (!resolved) {
        StrCopyFits("", 0, out, out_size);
        return nullptr;
    }
    return Answer(result, out, out_size);
}

bool UrlResolveString(const char* link, const char* doc_url, const char* base_href, std::string& out,
                      std::string* frag) {
    std::string fragment;
    bool resolved = Resolve(link, doc_url, base_href, out, fragment);
    if (frag) *frag = fragment;
    return resolved;
}

namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

void AppendEscaped(std::string* out, unsigned char c) {
    *out += '%';
    *out += HEX_DIGITS[c >> 4];
    *out += HEX_DIGITS[c & 0xF];
}

}  // namespace

std::string UrlRemoveDotSegments(const std::string& name) { return RemoveDotSegments(name); }

std::string UrlEncodeName(const char* name) {
    std::string out;
    if (!name) return out;
    const char* slash = std::strchr(name, SEPARATOR);
    const char* colon = std::strchr(name, ':');
    if (name[0] != SEPARATOR && colon && (!slash || colon < slash)) out = "./";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        bool escape = *p <= ' ' || *p == 0x7F || std::strchr("\"#%<>?", *p);
        if (escape) {
            AppendEscaped(&out, *p);
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out;
}

std::string UrlDecodeName(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '%' && StrHexDigit(p[1]) >= 0 && StrHexDigit(p[2]) >= 0) {
            out += static_cast<char>(StrHexDigit(p[1]) * 16 + StrHexDigit(p[2]));
            p += 2;
        } else {
            out += *p;
        }
    }
    return out;
}

namespace {

// The host of a "file:" URL and where its path begins; false for a name
// that is no file: URL.  "file:/a" has no host.
bool FileUrlParts(const char* url, std::string& host, const char*& path) {
    if (!url || !StrIPrefix("file:", url)) return false;
    path = url + 5;
    host.clear();
    if (path[0] == '/' && path[1] == '/') {
        const char* end = std::strchr(path + 2, '/');
        if (!end) end = path + std::strlen(path);
        host.assign(path + 2, end);
        path = end;
    }
    return true;
}

bool IsThisHost(const std::string& host) { return host.empty() || StrICmp(host.c_str(), "localhost") == 0; }

}  // namespace

std::string UrlFileToName(const char* url) {
    std::string host;
    const char* path = nullptr;
    if (!FileUrlParts(url, host, path) || !IsThisHost(host)) return url ? url : "";
    const char* hash = std::strchr(path, '#');
    std::string name = UrlDecodeName(std::string(path, hash ? hash : path + std::strlen(path)).c_str());
    if (name.find('\0') != std::string::npos) return url;
    if (name.empty() || name[0] != '/') name.insert(0, "/");
    if (hash) name += hash;
    return name;
}

bool UrlFileIsOtherHost(const char* url) {
    std::string host;
    const char* path = nullptr;
    return FileUrlParts(url, host, path) && !IsThisHost(host);
}

bool UrlHostIsValid(const std::string& host) {
    if (host.empty()) return false;
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '-' && c != '.') return false;
    return true;
}

bool UrlParsePort(const std::string& digits, uint16_t* port) {
    if (digits.empty() || digits.size() > 5) return false;
    uint32_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    if (n == 0 || n > 65535) return false;
    *port = static_cast<uint16_t>(n);
    return true;
}

std::string UrlEncodeRequestPath(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (c == ' ' || c > '~')
            AppendEscaped(&out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}
