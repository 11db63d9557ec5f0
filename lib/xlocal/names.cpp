/*
 * Takes names apart, builds them and compares them as plain text; only making a relative path
 * canonical asks the system for anything, the current directory. The helpers at the top answer
 * views into the caller's string, so these live no longer than that string. Routines that build a
 * name finish it in a string of their own and hand it to Fits as the last step, which either
 * copies it whole or refuses it. Most comparisons read a null name as an empty one.
 */
#include "lib/xlocal/names.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "kit/fsys.h"
#include "lib/strings.h"

namespace {

// A URL or path with its scheme rule: the marker (":/" or "://") must stand
// before any '/'.
bool MarkerBeforeFirstSlash(const char* name, const char* marker) {
    // The first '/' needs no null check, as both markers contain one. In "a:/b" the marker is at 1
    // and the slash at 2, so it counts; in "/srv/a:/b" the slash at 0 comes first.
    const char* at = std::strstr(name, marker);
    if (!at) return false;
    const char* slash = std::strchr(name, '/');
    return slash > at;
}

bool Fits(const std::string& s, char* buf, size_t size) {
    return StrCopyFits(s.data(), s.size(), buf, size);
}

// Removes one separator at most: "a//" gives "a/", and the root "/" gives an empty view.
std::string_view WithoutTrailingSep(const char* name) {
    std::string_view s(name ? name : "");
    if (!s.empty() && s.back() == NAME_SEPARATOR) s.remove_suffix(1);
    return s;
}

// The folder part of a name, up to and with its last separator ("" for none).
std::string_view FolderPart(const char* name) {
    std::string_view s(name ? name : "");
    size_t sep = s.rfind(NAME_SEPARATOR);
    return sep == std::string_view::npos ? std::string_view() : s.substr(0, sep + 1);
}

// Runs of separators yield no empty parts, so "/a//b/" gives "a" and "b"; a caller that needs the
// root must add it itself.
std::vector<std::string_view> Components(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t sep = s.find(NAME_SEPARATOR, start);
        if (sep == std::string_view::npos) sep = s.size();
        if (sep > start) parts.push_back(s.substr(start, sep - start));
        start = sep + 1;
    }
    return parts;
}

}  // namespace

bool NameIsUrl(const char* name) {
    if (!name) return false;
    static const char* const PREFIXES[] = {"mailto:", "pop:", "news:", "http:", "ftp:"};
    for (const char* prefix : PREFIXES) {
        if (std::string_view(name).starts_with(prefix)) return true;
    }
    return MarkerBeforeFirstSlash(name, ":/");
}

bool NameHasScheme(const char* name) {
    if (!name) return false;
    static const char* const PREFIXES[] = {"mailto:", "pop:", "news:"};
    for (const char* prefix : PREFIXES) {
        if (std::string_view(name).starts_with(prefix)) return true;
    }
    return MarkerBeforeFirstSlash(name, "://");
}

bool NameHasDrive(const char*) { return false; }

bool NameEndsWithSep(const char* name) {
    size_t len = name ? std::strlen(name) : 0;
    return len > 0 && name[len - 1] == NAME_SEPARATOR;
}

bool NameHasNoFile(const char* name) {
    if (!name) return false;
    if (*NameLast(name) == '\0') return true;
    const char* host = StrIPrefix("http://", name);
    if (!host) host = StrIPrefix("ftp://", name);
    return host && !std::strchr(host, '/');
}

size_t NameHostEnd(const char* name) {
    std::string_view s(name ? name : "");
    // Looks for "://" anywhere, even in a local path, so callers check NameIsUrl first where that
    // matters.
    size_t mark = s.find("://");
    if (mark == std::string_view::npos) return std::string::npos;
    size_t slash = s.find('/', mark + 3);
    return slash == std::string_view::npos ? s.size() : slash;
}

const char* NameLast(const char* name) {
    if (!name) return nullptr;
    const char* sep = std::strrchr(name, NAME_SEPARATOR);
    return sep ? sep + 1 : name;
}

char* NameLast(char* name) { return const_cast<char*>(NameLast(static_cast<const char*>(name))); }

const char* NameLastUrl(const char* name, bool) { return NameLast(name); }

const char* NameLastPart(const char* name) {
    if (!name) return nullptr;
    size_t end = WithoutTrailingSep(name).size();
    while (end > 0 && name[end - 1] != NAME_SEPARATOR) --end;
    return name + end;
}

char* NameLastPart(char* name) {
    return const_cast<char*>(NameLastPart(static_cast<const char*>(name)));
}

std::string NameFolderOf(const char* path) {
    const char* sep = path ? std::strrchr(path, NAME_SEPARATOR) : nullptr;
    if (!sep) return ".";
    // Cutting before the separator would leave an empty string for a name in the root.
    if (sep == path) return std::string(1, NAME_SEPARATOR);
    return std::string(path, sep);
}

std::string NameJoinString(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    // An empty folder gets no separator, which would turn a relative name into one in the root.
    if (!joined.empty() && joined.back() != NAME_SEPARATOR) joined += NAME_SEPARATOR;
    joined += name;
    return joined;
}

char* NameJoin(const char* folder, const char* name, char* buf, size_t size) {
    return Fits(NameJoinString(folder ? folder : "", name ? name : ""), buf, size) ? buf : nullptr;
}

char* NameReplaceLast(const char* name, const char* last, char* buf, size_t size) {
    std::string replaced(FolderPart(name));
    replaced += last ? last : "";
    return Fits(replaced, buf, size) ? buf : nullptr;
}

bool NameResolveRelative(const char* base, const char* name, char* buf, size_t size) {
    if (!name || std::strcmp(name, "..") != 0) return !NameJoin(base, name, buf, size);
    std::string_view s = WithoutTrailingSep(base);
    std::string up(base ? base : "");
    size_t sep = s.rfind(NAME_SEPARATOR);
    if (NameIsUrl(base)) {
        size_t mark = s.find("://");
        bool in_marker = mark != std::string_view::npos && sep >= mark && sep < mark + 3;
        if (sep != std::string_view::npos && sep > 0 && !in_marker) up = s.substr(0, sep);
    } else if (sep == 0) {
        up = "/";  // the root has no parent but itself
    } else if (sep != std::string_view::npos) {
        up = s.substr(0, sep);
    }
    return !Fits(up, buf, size);
}

bool NameNthPart(const char* name, int n, char* buf, size_t size) {
    if (buf && size > 0) buf[0] = '\0';
    if (!name || n < 0) return false;
    std::string_view s(name);
    std::vector<std::string_view> parts;
    size_t host_end = NameIsUrl(name) ? NameHostEnd(name) : std::string::npos;
    if (host_end != std::string::npos) {
        size_t prefix = host_end < s.size() ? host_end + 1 : host_end;
        parts.push_back(s.substr(0, prefix));
        s.remove_prefix(prefix);
    } else if (!s.empty() && s[0] == NAME_SEPARATOR) {
        // Components drops the root, so it is added here and the first folder of an absolute path
        // is part 1.
        parts.push_back(s.substr(0, 1));
    }
    for (std::string_view part : Components(s)) parts.push_back(part);
    if (static_cast<size_t>(n) >= parts.size()) return false;
    return StrCopyFits(parts[n].data(), parts[n].size(), buf, size);
}

bool NameCanonicalString(const char* name, std::string& out) {
    // The name must not point into out, which is emptied before the name is read.
    out.clear();
    if (!name || !*name) return true;
    if (NameIsUrl(name)) {
        out = name;
        return true;
    }
    std::string full;
    if (name[0] != NAME_SEPARATOR) {
        DIRECTORY cwd;
        if (!xvt_fsys_get_dir(&cwd)) return false;
        full = cwd.path;
        full += NAME_SEPARATOR;
    }
    full += name;
    // The parts are views into full, which must stay unchanged until out is built.
    std::vector<std::string_view> kept;
    for (std::string_view part : Components(full)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();  // ".." of the root is the root
            continue;
        }
        kept.push_back(part);
    }
    for (std::string_view part : kept) {
        out += NAME_SEPARATOR;
        out += part;
    }
    // The separator is judged by the name as given: "/a/./b/../c/" gives "/a/c/", while "/a/.."
    // keeps no part and gives "/".
    if (kept.empty() || NameEndsWithSep(name)) out += NAME_SEPARATOR;
    return true;
}

char* NameCanonical(const char* name, char* buf, size_t size) {
    std::string canon;
    if (!NameCanonicalString(name, canon)) {
        // An unreadable current directory looks to the caller just like a result that does not
        // fit: null, with buf emptied.
        StrCopyFits("", 0, buf, size);
        return nullptr;
    }
    return Fits(canon, buf, size) ? buf : nullptr;
}

char* NameCanonicalPath(const char* path, char* buf, size_t size) {
    return NameCanonical(path, buf, size);
}

char* NameLower(char* text) {
    if (!text) return text;
    for (char* p = text; *p; ++p) {
        // Only ASCII letters change, whatever the locale, so the bytes of multibyte characters
        // stay intact.
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
    return text;
}

int NameCompare(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "");
}

bool NameSame(const char* a, const char* b) {
    return WithoutTrailingSep(a) == WithoutTrailingSep(b);
}

bool NameSameDir(const char* a, const char* b) { return FolderPart(a) == FolderPart(b); }

bool NameSameDirLoose(const char* a, const char* b) {
    if (!a || !b) return false;
    if (!std::strchr(a, NAME_SEPARATOR) || !std::strchr(b, NAME_SEPARATOR)) return true;
    const char* last = NameLast(a);
    // The length test keeps the comparison from reading before the start of the name.
    if (last - a >= 3 && std::strncmp(last - 3, "://", 3) == 0) return false;
    return NameSameDir(a, b);
}

bool NameIsInDir(const char* name, const char* folder) {
    if (!name || !folder) return false;
    if (NameIsUrl(name) != NameIsUrl(folder)) return false;
    std::string_view dir = FolderPart(name);
    if (dir.empty()) {
        dir = ".";
    } else {
        dir.remove_suffix(1);
    }
    return dir == WithoutTrailingSep(folder);
}
