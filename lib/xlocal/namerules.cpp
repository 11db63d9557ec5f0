/*
 * Tests the last component of a name against one of three sets of limits and shortens or filters
 * one that breaks them. RulesFor turns a kind into its limits and forbidden characters, and both
 * the tests and the rewriting take them from there. NameIsInvalid and NameMakeValid work on the
 * caller's own text, NameShortFromUrl on a string it copies out at the end. Rewriting only ever
 * removes characters, so it can be done in place. Kind 0 forbids capitals, so a name must be
 * lowered before MakeValid sees it or it loses them.
 */
#include "lib/xlocal/namerules.h"

#include <cstring>
#include <string>

#include "lib/strings.h"
#include "lib/xlocal/names.h"

namespace {

// The 8.3 set: blank, punctuation that 8.3 file systems refuse, quote marks,
// bar, backslash and the capitals.
const char k83Forbidden[] =
    " !#%&'()*+,-/:;<=>?@[]^{}~\"`|\\ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Neither set holds '.', so dots pass the character filter and are left to the extension code.
const char SHORT_FORBIDDEN[] = " #%*&/\\:";

// The kind here is the one settled on, which may differ from the one asked for; callers test this
// one to decide whether to lower the name.
struct Rules {
    int kind;
    int maxLen;
    int maxExt;  // -1: no extension rule
    const char* forbidden;
};

Rules RulesFor(const char* name, int kind, bool urls_unlimited) {
    if (kind == -1 || (urls_unlimited && NameIsUrl(name))) kind = 2;
    switch (kind) {
    case 0: return {0, 8, 3, k83Forbidden};
    case 1: return {1, 30, -1, SHORT_FORBIDDEN};
    default: return {2, 255, -1, SHORT_FORBIDDEN};
    }
}

bool Allowed(char c, const Rules& rules) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 32 && byte < 127 && !std::strchr(rules.forbidden, c);
}

// strchr also finds the terminating NUL, so '\0' is ruled out first.
bool IsVowel(char c) { return c != '\0' && std::strchr("aeiouAEIOU", c); }

bool TooLong(const std::string& c, const Rules& r) {
    return NameTooLong(c.c_str(), r.maxLen, r.maxExt);
}

bool ExtTooLong(const std::string& c, const Rules& r) {
    return NameExtTooLong(c.c_str(), r.maxLen, r.maxExt);
}

// From position `from` back to position `to`, while `too_long` holds, removes
// each character that doubles the one before it (or each vowel).
template <typename TooLongFn>
void SqueezeBack(std::string& c, size_t from, size_t to, bool vowels, TooLongFn too_long) {
    // Going backwards, an erase moves only characters already visited. The decrement inside the
    // condition lets the body see both ends of the range and still stop at 0 with an unsigned
    // index.
    for (size_t i = from + 1; i-- > to;) {
        if (!too_long()) return;
        bool drop = vowels ? IsVowel(c[i]) : (i > 0 && c[i] == c[i - 1]);
        if (drop) c.erase(i, 1);
    }
}

void MakeValid(std::string& c, const Rules& r) {
    std::string kept;
    for (char ch : c) {
        if (Allowed(ch, r)) kept += ch;
    }
    c = kept;
    if (c.empty()) return;

    size_t dot = c.find('.');
    auto too_long = [&] { return TooLong(c, r); };
    if (dot == std::string::npos || r.maxExt < 0) {
        // The pass for doubles stops at 1, as the first character has none before it; the vowel
        // pass may take the first one too.
        SqueezeBack(c, c.size() - 1, 1, false, too_long);
        if (!c.empty()) SqueezeBack(c, c.size() - 1, 0, true, too_long);
    } else {
        // Only the last '.' stays as the extension mark. "archive.tar.gz" becomes "archivetar.gz";
        // its base of 10 then loses the vowels 'a' and 'e' from the end and gives "archivtr.gz".
        size_t last = c.rfind('.');
        std::string base;
        for (size_t i = 0; i < last; ++i) {
            if (c[i] != '.') base += c[i];
        }
        c = base + c.substr(last);
        auto ext_too_long = [&] { return ExtTooLong(c, r); };
        // Looked up afresh for each pass, because squeezing the base moves the dot.
        auto dot_at = [&] { return c.find('.'); };
        SqueezeBack(c, c.size() - 1, dot_at() + 1, false, ext_too_long);
        if (dot_at() > 1) SqueezeBack(c, dot_at() - 1, 1, false, too_long);
        SqueezeBack(c, c.size() - 1, dot_at() + 1, true, ext_too_long);
        if (dot_at() > 0) SqueezeBack(c, dot_at() - 1, 0, true, too_long);
    }

    size_t max_len = static_cast<size_t>(r.maxLen);
    dot = c.find('.');
    if (dot == std::string::npos) {
        if (c.size() > max_len) c.resize(max_len);
    } else if (r.maxExt < 0) {
        // Cuts just before the first '.' so that the ending survives: under a limit of 30, 31
        // characters and ".txt" end as 26 and ".txt". If the dot reaches the front, the tail is
        // cut instead.
        while (c.size() > max_len && dot > 0) {
            c.erase(dot - 1, 1);
            --dot;
        }
        if (c.size() > max_len) c.resize(max_len);
    } else {
        std::string base = c.substr(0, dot), ext = c.substr(dot + 1);
        if (base.size() > max_len) base.resize(max_len);
        if (ext.size() > static_cast<size_t>(r.maxExt)) ext.resize(static_cast<size_t>(r.maxExt));
        c = base + "." + ext;
    }
}

}  // namespace

const char* NameRules(const char* name, int kind, int* max_len, int* max_ext, bool urls_unlimited) {
    Rules r = RulesFor(name, kind, urls_unlimited);
    if (max_len) *max_len = r.maxLen;
    if (max_ext) *max_ext = r.maxExt;
    return r.forbidden;
}

bool NameTooLong(const char* component, int max_len, int max_ext) {
    const char* dot = max_ext < 0 ? nullptr : std::strchr(component, '.');
    size_t len = dot ? static_cast<size_t>(dot - component) : std::strlen(component);
    return len > static_cast<size_t>(max_len);
}

bool NameExtTooLong(const char* component, int, int max_ext) {
    if (max_ext < 0) return false;
    const char* dot = std::strchr(component, '.');
    return dot && std::strlen(dot + 1) > static_cast<size_t>(max_ext);
}

bool NameIsInvalid(char* name, int kind, bool urls_unlimited) {
    if (!name || StrIPrefix("mailto:", name)) return false;
    Rules r = RulesFor(name, kind, urls_unlimited);
    // A name ending in a separator has an empty last component, which passes the tests below.
    char* last = NameLast(name);
    if (r.kind == 0) NameLower(last);
    if (r.maxExt < 0) {
        if (std::strlen(last) > static_cast<size_t>(r.maxLen)) return true;
    } else {
        if (NameTooLong(last, r.maxLen, r.maxExt)) return true;
        // Under an extension rule a second '.' is invalid, however short the parts are.
        const char* dot = std::strchr(last, '.');
        if (dot && (NameExtTooLong(last, r.maxLen, r.maxExt) || std::strchr(dot + 1, '.')))
            return true;
    }
    for (const char* p = last; *p; ++p) {
        if (!Allowed(*p, r)) return true;
    }
    return false;
}

char* NameMakeValid(char* name, int kind, bool urls_unlimited) {
    if (!name) return name;
    Rules r = RulesFor(name, kind, urls_unlimited);
    // This component keeps a trailing '/', which both sets forbid, so "a b/" becomes "ab".
    char* part = NameLastPart(name);
    std::string c = part;
    MakeValid(c, r);
    std::memcpy(part, c.c_str(), c.size() + 1);  // never longer than before
    return name;
}

const char* NameShortFromUrl(const char* url, char* buf, size_t size, int kind) {
    if (!url) return url;
    // Here buf is left untouched, so callers must use the returned pointer.
    if (!NameHasNoFile(url)) return NameLast(url);
    std::string part = NameLastPart(url);
    size_t last = part.rfind('.');
    if (last == std::string::npos) {
        if (!part.empty() && (part.back() == NAME_SEPARATOR || part.back() == ':')) part.pop_back();
    } else {
        // With the dot at 0, last - 1 would wrap round and search the whole string.
        size_t before = last == 0 ? std::string::npos : part.rfind('.', last - 1);
        size_t start = before == std::string::npos ? 0 : before + 1;
        part = part.substr(start, last - start);
    }
    // Six bytes are ".html" and its NUL; comparing the sizes first keeps the unsigned subtraction
    // from wrapping.
    if (size > part.size() && size - part.size() >= 6) part += ".html";
    // The made name is a bare name: its kind comes from the caller alone.
    Rules r = RulesFor(part.c_str(), kind, false);
    if (r.kind == 0) NameLower(part.data());
    MakeValid(part, r);
    StrCopyFits(part.data(), part.size(), buf, size);
    return buf;
}
