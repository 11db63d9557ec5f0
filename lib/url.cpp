#include "lib/url.h"

#include <cstring>
#include <string>
#include <vector>

#include "lib/strings.h"
#include "lib/xlocal/names.h"

namespace {

constexpr size_t npos = std::string::npos;

// Both kinds of name use '/' here, so one separator serves links and paths.
constexpr char SEPARATOR = '/';

bool HasSchemeAndHost(const std::string& s) {
    return NameHasScheme(s.c_str()) && s.find("://") != npos;
}

size_t HostEnd(const std::string& s) { return NameHostEnd(s.c_str()); }

// "http:x" and "http:/x" against a web base: the link keeps its own scheme and
// takes the base's host (and, without the '/', its folder).
std::string SchemeRelative(const std::string& link, const std::string& base) {
    size_t colon = link.find(':');
    std::string out = link.substr(0, colon + 1);
    std::string rest = link.substr(colon + 1);
    size_t slashes = base.find("://") + 1;
    size_t path = base.find('/', slashes + 2);
    if (!rest.empty() && rest[0] == '/') {
        out += base.substr(slashes, path == npos ? npos : path - slashes);
        out += rest;
    } else {
        out += base.substr(slashes);
        if (path == npos) out += '/';
        out.erase(out.rfind(SEPARATOR) + 1);
        out += rest;
    }
    return out;
}

std::string Relative(const std::string& link, const std::string& base) {
    std::string buf = base;
    size_t last = buf.rfind(SEPARATOR);
    if (last != npos && last + 1 < buf.size() && buf[last + 1] == '~') buf += SEPARATOR;
    bool web = HasSchemeAndHost(buf);
    if (web && HostEnd(buf) == buf.size()) buf += SEPARATOR;
    if (!link.empty() && link[0] == SEPARATOR) {
        if (web) return buf.substr(0, HostEnd(buf)) + link;
        // An absolute local path needs no base.
        if (!NameIsUrl(base.c_str())) return link;
    }
    last = buf.rfind(SEPARATOR);
    if (last == npos) return link;
    return buf.substr(0, last + 1) + link;
}

// Removes "." and ".." segments after the floor: the host of a URL, else the
// start.  A ".." that has nothing left to remove stays and becomes the floor,
// so that later ones cannot climb over it.  A first segment with no separator
// before it ("mailto:a", "news:x", a relative folder) is never removed: it may
// hold the scheme.
std::string RemoveDotSegments(const std::string& s) {
    size_t floor = HasSchemeAndHost(s) ? HostEnd(s) : 0;
    std::string out = s.substr(0, floor);
    std::string rest = s.substr(floor);
    if (rest.empty()) return out;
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
            if (final) segs.emplace_back();  // "a/." keeps its separator: "a/"
        } else if (seg == "..") {
            if (segs.size() > fixed) {
                segs.pop_back();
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
    return out;
}

char* Answer(const std::string& result, char* out, size_t out_size) {
    return StrCopyFits(result.data(), result.size(), out, out_size) ? out : nullptr;
}

}  // namespace

char* UrlResolve(const char* link_in, const char* doc_url, const char* base_href, char* out,
                 size_t out_size, char* frag, size_t frag_size) {
    // Copies first: the caller may resolve a buffer into itself.
    std::string link = link_in ? link_in : "";
    bool have_doc = doc_url, have_base = base_href;
    std::string doc = doc_url ? doc_url : "";
    std::string href = base_href ? base_href : "";
    if (frag && frag_size > 0) frag[0] = '\0';
    if (!have_doc && !have_base) return Answer(link, out, out_size);

    size_t hash = link.find('#');
    if (hash != npos) {
        std::string fragment = link.substr(hash + 1);
        if (frag) StrCopyFits(fragment.data(), fragment.size(), frag, frag_size);
        link.erase(hash);
    }

    std::string result;
    if (NameHasScheme(link.c_str())) {
        result = link;
    } else {
        bool href_absolute =
            have_base && (NameHasScheme(href.c_str()) || (!href.empty() && href[0] == SEPARATOR));
        std::string base = href_absolute || !have_doc ? href : doc;
        // A BASE HREF of "/dir/" on a web page names a folder of the page's own
        // host.  Taken as a local path it would let a page aim its links and
        // images at the reader's own files.
        if (href_absolute && !href.empty() && href[0] == SEPARATOR && HasSchemeAndHost(doc))
            base = doc.substr(0, HostEnd(doc)) + href;
        if (link.empty()) {
            result = base;
        } else if (NameIsUrl(link.c_str()) && link.find("://") == npos &&
                   link.find(':') != npos && HasSchemeAndHost(base)) {
            result = SchemeRelative(link, base);
        } else {
            result = Relative(link, base);
        }
    }
    result = RemoveDotSegments(result);
    if (!NameIsUrl(result.c_str())) {
        std::string canon;
        if (!NameCanonicalString(result.c_str(), canon)) {
            StrCopyFits("", 0, out, out_size);
            return nullptr;
        }
        result = canon;
    }
    return Answer(result, out, out_size);
}

std::string UrlEncodeName(const char* name) {
    static const char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string out;
    if (!name) return out;
    const char* slash = std::strchr(name, SEPARATOR);
    const char* colon = std::strchr(name, ':');
    if (name[0] != SEPARATOR && colon && (!slash || colon < slash)) out = "./";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        bool escape = *p <= ' ' || *p == 0x7F || std::strchr("\"#%<>?", *p);
        if (escape) {
            out += '%';
            out += HEX_DIGITS[*p >> 4];
            out += HEX_DIGITS[*p & 0xF];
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
