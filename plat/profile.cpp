/*
 * Each call that reads or writes a file parses it whole into a Profile, a list of raw lines, and
 * answers from that list or edits it in memory. Scans run from the top with a flag that tells
 * whether the current line lies in a section of the wanted name, so repeated sections are searched
 * as one. The writers read first, stop when that read fails, and hand the joined lines to
 * ReplaceFile only when something changed. The one piece of state kept between calls is the folder
 * for bare file names.
 */
#include "plat/profile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "plat/replace.h"

namespace {

std::string g_dir;

struct Profile {
    std::vector<std::string> lines;  // without their line ends
    bool crlf = false;               // the line end of the file's first line
};

// MISSING lets a writer start from an empty profile; FAILED has to stop it, or the rewrite would
// lose contents that could not be read.
enum class Load { READ, MISSING, FAILED };

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The trimmed view still points into the caller's text, so it is valid only as long as that text
// is.
std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Works on ASCII letters alone, whatever the locale; bytes above 127 compare as they are.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The size test keeps a lone quote from counting as both ends of a pair.
bool Quoted(std::string_view v) { return v.size() >= 2 && IsQuote(v.front()) && v.front() == v.back(); }

// "[name]" with blanks allowed around the name and anything after the ']'.
bool SectionHeader(std::string_view line, std::string_view* name) {
    line = TrimLeft(line);
    if (line.empty() || line.front() != '[') return false;
    size_t close = line.find(']');
    // A '[' line without a ']' is neither a header nor an entry, so the section before it goes on.
    if (close == std::string_view::npos) return false;
    *name = Trim(line.substr(1, close - 1));
    return true;
}

// "key=value": the key without the blanks around it, the value as it stands.
bool Entry(std::string_view line, std::string_view* key, std::string_view* value) {
    line = TrimLeft(line);
    if (line.empty() || line.front() == ';' || line.front() == '[') return false;
    // The first '=' splits the line: "a = b=c" gives the key "a" and the value " b=c", its leading
    // blank kept.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(line.substr(0, eq));
    *value = line.substr(eq + 1);
    return true;
}

// Quotes count only as the very first and last bytes: with a blank before the opening quote the
// value comes back whole, quotes included.
std::string_view DecodeValue(std::string_view raw) {
    return Quoted(raw) ? raw.substr(1, raw.size() - 2) : raw;
}

std::string EncodeValue(std::string_view value) {
    // Without a line end find_first_of answers npos, and substr then takes the whole value.
    value = value.substr(0, value.find_first_of("\r\n"));
    // DecodeValue drops just this outer pair, so a value that came with its own quotes reads back
    // with them.
    if (Quoted(value)) return "\"" + std::string(value) + "\"";
    return std::string(value);
}

// Readers trim the blanks around a name, so one stored with them would never match again.
bool StorableName(std::string_view name, const char* forbidden) {
    return name.find_first_of(forbidden) == std::string_view::npos && Trim(name) == name;
}

bool StorableKey(std::string_view key) {
    // Entry skips lines that begin with '[' or ';', so such a key could not be read back. An empty
    // key passes here; WritePrivateProfileSection refuses it by itself.
    return StorableName(key, "=\r\n") && (key.empty() || (key.front() != '[' && key.front() != ';'));
}

std::string ProfilePath(const char* file) {
    std::string path = file;
    if (path.find('/') == std::string::npos && !g_dir.empty()) path = g_dir + "/" + path;
    return path;
}

void SplitLines(const std::string& data, Profile* profile) {
    bool first = true;
    for (size_t start = 0; start < data.size();) {
        size_t end = data.find('\n', start);
        bool ended = end != std::string::npos;
        // A last line without a line end still counts, while a final '\n' adds no empty line:
        // "a\r\nb" gives the lines a and b with crlf set, and JoinLines then ends both with CR LF.
        if (!ended) end = data.size();
        size_t stop = end;
        bool cr = stop > start && data[stop - 1] == '\r';
        if (cr) --stop;
        // Only the first ended line decides; a rewrite gives that line end to every line, also in
        // a file that mixes them.
        if (first && ended) {
            profile->crlf = cr;
            first = false;
        }
        profile->lines.emplace_back(data, start, stop - start);
        start = end + 1;
    }
}

std::string JoinLines(const Profile& profile) {
    const char* end = profile.crlf ? "\r\n" : "\n";
    std::string text;
    for (const std::string& line : profile.lines) text += line + end;
    return text;
}

Load ReadProfile(const std::string& path, Profile* profile) {
    // Not blocking: a FIFO in the file's place must not hang the program.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? Load::MISSING : Load::FAILED;
    std::string data;
    struct stat st;
    // fstat asks about the file already open, so the check holds for what is then read; a folder
    // or a FIFO fails before any read.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buf[8192];
    while (ok) {
        ssize_t n = read(fd, buf, sizeof buf);
        // A read broken off by a signal is tried again; 0 is the end of the file, and any other
        // error fails the whole load.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        data.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    if (!ok) return Load::FAILED;
    // The profile is filled only after a complete read, so a failed one leaves it untouched.
    SplitLines(data, profile);
    return Load::READ;
}

// The raw value of the first matching key, or false.
bool FindValue(const Profile& profile, std::string_view section, std::string_view key,
               std::string_view* value) {
    // The value found points into the profile's lines and lasts only while they do. On false it
    // may hold another key's value, because Entry fills it before the names are compared.
    bool in = false;
    for (const std::string& line : profile.lines) {
        std::string_view name, k;
        if (SectionHeader(line, &name))
            in = SameName(name, section);
        else if (in && Entry(line, &k, value) && SameName(k, key))
            return true;
    }
    return false;
}

// The first spelling stays: "Font" followed by "FONT" is listed once, as "Font".
void AddName(std::vector<std::string>* names, std::string_view name) {
    for (const std::string& n : *names)
        if (SameName(n, name)) return;
    names->emplace_back(name);
}

// The section names of the file, or with a section the key names in it.
std::vector<std::string> ListNames(const Profile& profile, const char* section) {
    std::vector<std::string> names;
    bool in = false;
    for (const std::string& line : profile.lines) {
        std::string_view name, key, value;
        if (SectionHeader(line, &name)) {
            // With a null section the flag below stays false, so no keys mix with the section
            // names.
            if (!section) AddName(&names, name);
            in = section && SameName(name, section);
        } else if (in && Entry(line, &key, &value)) {
            AddName(&names, key);
        }
    }
    return names;
}

// Drops the lines of the named sections for which drop(line, is a header)
// holds; answers whether any went.
template <class Drop>
bool RemoveLines(Profile* profile, std::string_view section, Drop drop) {
    std::vector<std::string> kept;
    bool in = false;
    for (std::string& line : profile->lines) {
        std::string_view name;
        bool header = SectionHeader(line, &name);
        // The name points into the line, so it is compared before the line is moved to kept.
        if (header) in = SameName(name, section);
        // A header already belongs to the section it opens, so drop is asked about it too.
        if (!in || !drop(line, header)) kept.push_back(std::move(line));
    }
    // Lines are only taken out, never altered, so the count alone tells whether anything changed.
    bool changed = kept.size() != profile->lines.size();
    profile->lines = std::move(kept);
    return changed;
}

// Everything from a matching header up to the next header goes, comments and blank lines too, in
// each section of that name.
bool DeleteSection(Profile* profile, std::string_view section) {
    return RemoveLines(profile, section, [](const std::string&, bool) { return true; });
}

// Removes every match: a duplicate left behind would be the value the next read finds.
bool DeleteKey(Profile* profile, std::string_view section, std::string_view key) {
    return RemoveLines(profile, section, [key](const std::string& line, bool header) {
        std::string_view k, value;
        return !header && Entry(line, &k, &value) && SameName(k, key);
    });
}

// Replaces the first matching key, or adds the key at the end of the first
// section of that name (before the blank lines that part it from the next),
// or adds the section at the end of the file.
bool SetKey(Profile* profile, std::string_view section, std::string_view key, std::string_view value) {
    std::string entry = std::string(key) + "=" + EncodeValue(value);
    std::vector<std::string>& lines = profile->lines;
    // seen means that the first section of the name was met, firstDone that a later header has
    // ended it. insertAt follows the last line in it that is not blank.
    bool in = false, seen = false, firstDone = false;
    size_t insertAt = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name, k, v;
        if (SectionHeader(lines[i], &name)) {
            // Set before this header is looked at: the first matching header leaves it false, and
            // the next header of any name makes it true.
            firstDone = seen;
            in = SameName(name, section);
            if (in && !seen) {
                seen = true;
                insertAt = i + 1;
            }
        } else if (in && Entry(lines[i], &k, &v) && SameName(k, key)) {
            // The whole line is compared, so another spelling of the key or blanks around it lead
            // to a rewrite; an equal line leaves the file alone.
            if (lines[i] == entry) return false;
            lines[i] = entry;
            return true;
        } else if (in && !firstDone && !Trim(lines[i]).empty()) {
            // With the lines [a], x=1, an empty one and [b], a new key for a goes in at index 2,
            // ahead of the empty line.
            insertAt = i + 1;
        }
    }
    // Adding waits for the end of the scan, since a later section of the same name may still hold
    // the key.
    if (seen) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        return true;
    }
    // An empty line sets the new section apart, unless the file is empty or already ends in a
    // blank line.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
    return true;
}

// Puts the entries in place of every key of the named sections: where the
// first header of that name stands, or in a new section at the end.
void ReplaceSectionKeys(Profile* profile, std::string_view section, const std::vector<std::string>& entries) {
    // Headers and comments survive this pass, so the loop below still finds the place for the new
    // keys.
    RemoveLines(profile, section, [](const std::string& line, bool header) {
        std::string_view k, value;
        return !header && Entry(line, &k, &value);
    });
    std::vector<std::string>& lines = profile->lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (SectionHeader(lines[i], &name) && SameName(name, section)) {
            // The first header takes all the entries; later sections of the same name keep their
            // headers but have no keys now.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i + 1), entries.begin(), entries.end());
            return;
        }
    }
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.insert(lines.end(), entries.begin(), entries.end());
}

bool ReplaceFile(const std::string& path, const std::string& text) {
    PlatReplacement replacement;
    // The mode 0600 is for a file that does not exist yet.
    if (!PlatReplaceBegin(&replacement, path.c_str(), 0600)) return false;
    // On a short write the destructor of replacement closes and removes the temporary file.
    if (std::fwrite(text.data(), 1, text.size(), replacement.file) != text.size()) return false;
    return PlatReplaceCommit(&replacement);
}

// size must be at least 1, as size - 1 would wrap at 0; the caller checks this. "hello" with size
// 4 gives "hel" and answers 3.
uint32_t CopyValue(std::string_view text, char* buf, uint32_t size) {
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return static_cast<uint32_t>(n);
}

uint32_t CopyList(const std::vector<std::string>& names, char* buf, uint32_t size) {
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    // The list already has a NUL after each name and needs one more: "a" and "bc" make 5 bytes and
    // fit from size 6 on.
    if (list.size() < size) {
        std::memcpy(buf, list.data(), list.size());
        buf[list.size()] = '\0';
        return static_cast<uint32_t>(list.size());
    }
    // With one byte there is room for a NUL only, and size - 2 would wrap.
    if (size < 2) {
        buf[0] = '\0';
        return 0;
    }
    // The cut may fall inside a name: "a" and "bc" with size 5 leave "a" and "b", and the answer
    // is 3.
    std::memcpy(buf, list.data(), size - 2);
    buf[size - 2] = '\0';
    buf[size - 1] = '\0';
    return size - 2;
}

}  // namespace

void PlatSetProfileDir(const char* dir) { g_dir = dir ? dir : ""; }

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* buf, uint32_t size, const char* file) {
    if (!buf || size == 0) return 0;
    Profile profile;
    bool read = file && *file && ReadProfile(ProfilePath(file), &profile) == Load::READ;
    // A null section lists the sections even when a key is given. An unreadable file gives an
    // empty list, as a missing one does.
    if (!section || !key) return CopyList(read ? ListNames(profile, section) : std::vector<std::string>(), buf, size);
    std::string_view value;
    if (read && FindValue(profile, section, key, &value)) return CopyValue(DecodeValue(value), buf, size);
    return CopyValue(defaultValue ? defaultValue : "", buf, size);
}

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue, const char* file) {
    Profile profile;
    std::string_view value;
    if (!section || !key || !file || !*file || ReadProfile(ProfilePath(file), &profile) != Load::READ ||
        !FindValue(profile, section, key, &value))
        return defaultValue;
    // The quotes go before the blanks, so a quoted " 12" still reads as 12.
    value = TrimLeft(DecodeValue(value));
    if (!value.empty() && value.front() == '-') return 0;
    int64_t n = 0;
    for (char c : value) {
        // "12abc" gives 12, while "+5" gives 0 because it has no digit in front.
        if (c < '0' || c > '9') break;
        // Clamping at each step keeps the product within int64_t however many digits follow:
        // 2147483648 becomes 2147483647 and stays there.
        n = std::min<int64_t>(n * 10 + (c - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(n);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
    if (!section || !file || !*file || !StorableName(section, "]\r\n") || (key && !StorableKey(key)))
        return false;
    // A link is read through and replaced through (PlatReplaceBegin), so that it stays.
    std::string path = ProfilePath(file);
    Profile profile;
    Load load = ReadProfile(path, &profile);
    if (load == Load::FAILED) return false;  // a file we cannot read must not be replaced
    // The key is tested first, so with a null key the value does not matter.
    bool changed = !key     ? DeleteSection(&profile, section)
                   : !value ? DeleteKey(&profile, section, key)
                            : SetKey(&profile, section, key, value);
    // Deleting what is not there succeeds and creates no file.
    if (!changed) return true;
    return ReplaceFile(path, JoinLines(profile));
}

std::vector<std::pair<std::string, std::string>> PlatProfileReadSection(const char* section, const char* file) {
    std::vector<std::pair<std::string, std::string>> entries;
    Profile profile;
    if (!section || !file || !*file || ReadProfile(ProfilePath(file), &profile) != Load::READ) return entries;
    // A set of the names seen, folded: a section may hold many thousands of keys.
    std::unordered_set<std::string> seen;
    bool in = false;
    for (const std::string& line : profile.lines) {
        std::string_view name, key, value;
        if (SectionHeader(line, &name)) {
            in = SameName(name, section);
        } else if (in && Entry(line, &key, &value)) {
            std::string folded(key);
            for (char& c : folded) c = FoldCase(c);
            // Only the set holds folded names; the answer keeps the file's spelling. insert
            // reports a repeated name, whose later value is passed over.
            if (seen.insert(folded).second) entries.emplace_back(std::string(key), std::string(DecodeValue(value)));
        }
    }
    return entries;
}

bool WritePrivateProfileSection(const char* section, const char* pairs, const char* file) {
    if (!section || !file || !*file || !StorableName(section, "]\r\n")) return false;
    std::vector<std::string> entries;
    // Each step passes one text and its NUL; an empty text ends the list.
    for (const char* p = pairs; p && *p; p += std::strlen(p) + 1) {
        std::string_view pair(p);
        size_t eq = pair.find('=');
        // All pairs are checked before the file is read, so one bad pair leaves it as it was.
        if (eq == std::string_view::npos || !StorableKey(pair.substr(0, eq)) || eq == 0) return false;
        entries.push_back(std::string(pair.substr(0, eq)) + "=" + EncodeValue(pair.substr(eq + 1)));
    }
    std::string path = ProfilePath(file);
    Profile profile;
    if (ReadProfile(path, &profile) == Load::FAILED) return false;
    std::string before = JoinLines(profile);
    // An empty list is not a null one: it keeps the section's header, or adds it where the section
    // is missing.
    if (pairs)
        ReplaceSectionKeys(&profile, section, entries);
    else
        DeleteSection(&profile, section);
    std::string after = JoinLines(profile);
    // Both texts come from JoinLines, so uneven line ends in the file do not by themselves cause a
    // write.
    if (after == before) return true;
    return ReplaceFile(path, after);
}
