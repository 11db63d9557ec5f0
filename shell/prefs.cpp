#include "shell/prefs.h"

#include <charconv>
#include <climits>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/attr.h"
#include "kit/vobj.h"
#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/sock.h"
#include "lib/strings.h"
#include "lib/xlocal/filespec.h"
#include "lib/xlocal/filesys.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

char*& Proxy = LibNetSettings.proxy;
int& AlwaysProxy = LibNetSettings.alwaysProxy;
char*& NeverProxy = LibNetSettings.neverProxy;
char*& NameServer = LibNetSettings.nameServer;
char*& MailAddress = LibNetSettings.mailAddress;

int PrefDeleteKey = 1;
int PrefLoadRemoteImages = 1;
int PrefPrefetchPages = 0;
int PrefNameType = 0;
int PrefMenuType = 0;
int PrefStartupType = 0;
int PrefMultipleSpaces = 1;
RCT PrefSavedLocation = {0, 0, 0, 0};

namespace {

// A list count outside 0 to this is taken for damage, not for a list.
constexpr long PREF_LIST_LIMIT = 10000;

int g_changed = 0;

// The six lists by their number in the file; lists 0 to 4 have two texts a
// row, list 5 (servers) one.
struct PrefList {
    const PrefPair* (*get)();
    void (*set)(PrefPair* rows);
};
const PrefList LISTS[6] = {
    {MimeGetExtTable, MimeSetExtTable},
    {LoadGetViewers, LoadSetViewers},
    {SaveGetFilters, SaveSetFilters},
    {LoadGetInputFilters, LoadSetInputFilters},
    {GraphGetUserIcons, GraphSetUserIcons},
    {PrefGetServers, PrefSetServers},
};
constexpr int SERVER_LIST = 5;

void SetText(char*& setting, std::string_view value) {
    MemFree(setting);
    setting = StrNDup(value.data(), static_cast<ptrdiff_t>(value.size()));
}

void FreeNetworkTexts() {
    for (char** text : {&Proxy, &NeverProxy, &NameServer, &MailAddress}) {
        MemFree(*text);
        *text = nullptr;
    }
}

WINDOW TaskWindow() { return reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW)); }

RCT ScreenClient() {
    RCT screen;
    xvt_vobj_get_client_rect(reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)), &screen);
    return screen;
}

// The task window's client area (the MDI area) in screen coordinates: what
// moving the task window takes.
RCT TaskClientOnScreen() {
    WINDOW task = TaskWindow();
    if (!task) return RCT{0, 0, 0, 0};
    RCT client;
    xvt_vobj_get_client_rect(task, &client);
    PNT origin{0, 0};
    xvt_vobj_translate_points(task, reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)),
                              &origin, 1);
    return RCT{origin.v, origin.h, static_cast<short>(origin.v + client.bottom),
               static_cast<short>(origin.h + client.right)};
}

bool SameRect(const RCT& a, const RCT& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The file's lines, without their line feeds and a carriage return before
// one; a last line without a line feed counts too.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

bool BlankLine(std::string_view line) {
    for (char c : line)
        if (!IsBlank(c)) return false;
    return true;
}

// Reads a decimal number at pos, blanks before it skipped, as "%d" does;
// pos moves past it.  False (pos kept) when none is there or it lies
// outside low to high.
bool ReadNumber(std::string_view line, size_t& pos, long low, long high, long* value) {
    size_t p = pos;
    while (p < line.size() && IsBlank(line[p])) ++p;
    const char* begin = line.data() + p;
    const char* end = line.data() + line.size();
    if (begin < end && *begin == '+' && (++begin == end || *begin == '-')) return false;
    long n;
    auto [stop, error] = std::from_chars(begin, end, n);
    if (error != std::errc() || n < low || n > high) return false;
    *value = n;
    pos = static_cast<size_t>(stop - line.data());
    return true;
}

bool ReadSetting(std::string_view value, int* setting) {
    size_t pos = 0;
    long n;
    if (!ReadNumber(value, pos, INT_MIN, INT_MAX, &n)) return false;
    *setting = static_cast<int>(n);
    return true;
}

// The Location value: the client area's left, top, right and bottom, then
// the width and height of the screen it was saved on.  The window goes there
// only when this screen is as large, and the rectangle is not empty.
void ReadLocation(std::string_view value) {
    long n[6];
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            while (pos < value.size() && IsBlank(value[pos])) ++pos;
            if (pos >= value.size() || value[pos] != ',') return;
            ++pos;
        }
        if (!ReadNumber(value, pos, SHRT_MIN, SHRT_MAX, &n[i])) return;
    }
    PrefSavedLocation = RCT{static_cast<short>(n[1]), static_cast<short>(n[0]), static_cast<short>(n[3]),
                            static_cast<short>(n[2])};
    RCT screen = ScreenClient();
    WINDOW task = TaskWindow();
    if (task && screen.right >= n[4] && screen.bottom >= n[5] && n[2] > n[0] && n[3] > n[1])
        xvt_vobj_move(task, &PrefSavedLocation);
}

// The keyed lines up to the first empty one; answers the line after it.
size_t ReadKeyedLines(const std::vector<std::string_view>& lines, size_t i, std::string* style, bool* haveStyle,
                      bool* haveMail) {
    enum { PROXY, ALWAYS_PROXY, NEVER_PROXY, NAME_SERVER, MAIL_ADDRESS, STYLE, NAME_TYPE, MENU_TYPE,
           STARTUP_TYPE, MULTIPLE_SPACES, LOCATION };
    static const char* const KEYS[] = {"Proxy: ",     "AlwaysProxy: ",  "NeverProxy: ",      "NameServer: ",
                                       "MailAddress: ", "Style: ",        "Nametype: ",        "Menutype: ",
                                       "Startup type: ", "Multiple spaces: ", "Location: "};
    for (; i < lines.size(); ++i) {
        if (lines[i].empty()) return i + 1;
        std::string line(lines[i]);
        for (int key = PROXY; key <= LOCATION; ++key) {
            const char* rest = StrIPrefix(KEYS[key], line.c_str());
            if (!rest) continue;
            std::string_view value(rest);
            switch (key) {
            case PROXY: SetText(Proxy, value); break;
            case ALWAYS_PROXY: ReadSetting(value, &AlwaysProxy); break;
            case NEVER_PROXY: SetText(NeverProxy, value); break;
            case NAME_SERVER: SetText(NameServer, value); break;
            case MAIL_ADDRESS:
                SetText(MailAddress, value);
                *haveMail = true;
                break;
            case STYLE:
                style->assign(value);
                *haveStyle = true;
                break;
            case NAME_TYPE: ReadSetting(value, &PrefNameType); break;
            case MENU_TYPE: ReadSetting(value, &PrefMenuType); break;
            case STARTUP_TYPE: ReadSetting(value, &PrefStartupType); break;
            case MULTIPLE_SPACES: ReadSetting(value, &PrefMultipleSpaces); break;
            case LOCATION: ReadLocation(value); break;
            }
            break;
        }
    }
    return i;
}

// A count on a line of its own, blank lines before it skipped (as "%d"
// skips white space); i moves past it.
bool ReadCount(const std::vector<std::string_view>& lines, size_t& i, std::string_view prefix, long* count) {
    size_t at = i;
    while (at < lines.size() && BlankLine(lines[at])) ++at;
    if (at >= lines.size()) return false;
    std::string_view line = lines[at];
    size_t pos = 0;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (line.substr(pos, prefix.size()) != prefix) return false;
    pos += prefix.size();
    if (!ReadNumber(line, pos, LONG_MIN, LONG_MAX, count)) return false;
    i = at + 1;
    return true;
}

void SetDefaultMailAddress() {
    const char* from = SockDefaultFrom();
    if (from && *from) SetText(MailAddress, from);
}

// A list's rows as the file has them; a file that ends early keeps the rows
// it has.
PrefPair* ReadListRows(const std::vector<std::string_view>& lines, size_t& i, long count, bool servers) {
    std::vector<PrefPair> rows;
    for (long k = 0; k < count && i < lines.size(); ++k, ++i) {
        std::string_view line = lines[i];
        size_t tab = line.find('\t');
        PrefPair row{nullptr, nullptr};
        if (servers) {
            std::string_view server = tab == std::string_view::npos ? line : line.substr(tab + 1);
            row.first = StrNDup(server.data(), static_cast<ptrdiff_t>(server.size()));
        } else {
            // A row without a tab keeps its text with an empty second one,
            // so that the writer, which stops at a row without a second
            // text, does not drop the rows after it.
            std::string_view first = line.substr(0, tab);
            std::string_view second = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
            row.first = StrNDup(first.data(), static_cast<ptrdiff_t>(first.size()));
            row.second = StrNDup(second.data(), static_cast<ptrdiff_t>(second.size()));
        }
        rows.push_back(row);
    }
    auto* table = static_cast<PrefPair*>(myalloc((rows.size() + 1) * sizeof(PrefPair)));
    for (size_t k = 0; k < rows.size(); ++k) table[k] = rows[k];
    return table;
}

}  // namespace

FILE* PrefOpenFile(const char* mode, PlatReplacement* replacement) {
    char* path = NameHomeFile("Pelicart.prf");
    if (!path) return nullptr;
    std::string name = path;
    MemFree(path);
    if (mode && mode[0] == 'w') {
        if (!replacement || !PlatReplaceBegin(replacement, name.c_str(), 0600)) return nullptr;
        return replacement->file;
    }
    // Not blocking on the open, so that a FIFO in the file's place cannot hold the start-up.
    return NameOpenRegular(name.c_str());
}

void PrefRead() {
    FILE* file = PrefOpenFile("r");
    if (!file) {
        SetDefaultMailAddress();
        StyleInit(nullptr);
        return;
    }
    std::string text;
    char block[8192];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
    std::fclose(file);
    std::optional<std::string> style = PrefReadText(text);
    StyleInit(style ? style->c_str() : nullptr);
}

std::optional<std::string> PrefReadText(std::string_view text) {
    std::vector<std::string_view> lines = SplitLines(text);
    size_t i = 0;
    if (i < lines.size()) {
        int* flags[] = {&PrefDeleteKey, &PrefLoadRemoteImages, &PrefPrefetchPages};
        size_t pos = 0;
        for (int* flag : flags) {
            long value;
            if (!ReadNumber(lines[i], pos, INT_MIN, INT_MAX, &value)) break;
            *flag = static_cast<int>(value);
        }
        ++i;
    }
    std::string style;
    bool haveStyle = false, haveMail = false;
    i = ReadKeyedLines(lines, i, &style, &haveStyle, &haveMail);
    if (!haveMail) SetDefaultMailAddress();

    long count;
    if (ReadCount(lines, i, "CopyURLs", &count) && count >= 0 && count <= PREF_LIST_LIMIT) {
        for (long k = 0; k < count && i + 1 < lines.size(); ++k, i += 2)
            ClipAddRecentLink(std::string(lines[i]).c_str(), std::string(lines[i + 1]).c_str());
    }
    // A list whose count does not read keeps its built-in table, and so
    // does every list after it.
    for (int list = 0; list < 6; ++list) {
        if (!ReadCount(lines, i, "", &count) || count < 0 || count > PREF_LIST_LIMIT) break;
        LISTS[list].set(ReadListRows(lines, i, count, list == SERVER_LIST));
    }
    if (!haveStyle) return std::nullopt;
    return style;
}

bool PrefWriteFile(FILE* file, const RCT& client, const RCT& screen) {
    std::fprintf(file, "%d ", PrefDeleteKey);
    std::fprintf(file, "%d %d\n", PrefLoadRemoteImages, PrefPrefetchPages);
    auto keyed = [file](const char* key, const char* value) {
        if (!value) return;
        PrefPutLine(file, (std::string(key) + value).c_str());
    };
    keyed("Proxy: ", Proxy);
    std::fprintf(file, "AlwaysProxy: %d\n", AlwaysProxy);
    keyed("NeverProxy: ", NeverProxy);
    keyed("NameServer: ", NameServer);
    keyed("MailAddress: ", MailAddress);
    if (StyleDefault && StyleDefault != StyleBuiltIn()) keyed("Style: ", StyleDefault->name);
    std::fprintf(file, "Nametype: %d\n", PrefNameType);
    std::fprintf(file, "Menutype: %d\n", PrefMenuType);
    std::fprintf(file, "Startup type: %d\n", PrefStartupType);
    std::fprintf(file, "Multiple spaces: %d\n", PrefMultipleSpaces);
    std::fprintf(file, "Location: %d,%d,%d,%d, %d,%d\n", client.left, client.top, client.right, client.bottom,
                 screen.right, screen.bottom);
    std::fputc('\n', file);
    ClipWriteCopyURLs(file);
    for (int list = 0; list < 6; ++list) {
        const PrefPair* rows = LISTS[list].get();
        bool servers = list == SERVER_LIST;
        int count = 0;
        while (servers ? rows[count].first : rows[count].second) ++count;
        std::fprintf(file, "%d\n", count);
        for (int k = 0; k < count; ++k) {
            std::string row;
            if (servers) {
                // A server row reads as what follows its first tab: one that
                // holds a tab itself gets one in front, so that it reads back whole.
                if (std::strchr(rows[k].first, '\t')) row = "\t";
                row += rows[k].first;
            } else {
                row = std::string(rows[k].first ? rows[k].first : "") + "\t" + rows[k].second;
            }
            PrefPutLine(file, row.c_str());
        }
        std::fputc('\n', file);
    }
    return !std::ferror(file);
}

void PrefWrite() {
    RCT client = TaskClientOnScreen();
    if (!SameRect(client, PrefSavedLocation)) g_changed = 1;
    if (!g_changed) return;
    PlatReplacement replacement;
    FILE* file = PrefOpenFile("w", &replacement);
    if (!file || !PrefWriteFile(file, client, ScreenClient()) || !PlatReplaceCommit(&replacement))
        MsgError(STR_PREFS_READ_ONLY);
}

void PrefShutdown() {
    PrefWrite();
    FreeNetworkTexts();
    for (int list : {0, 1, 2, 4, 3, 5}) LISTS[list].set(nullptr);
}

void PrefSetDirty() { g_changed = 1; }

bool PrefIsDirty() { return g_changed != 0; }

void PrefPutLine(FILE* file, const char* text) {
    for (const char* p = text; *p; ++p) std::fputc(*p == '\r' || *p == '\n' ? ' ' : *p, file);
    std::fputc('\n', file);
}

void PrefReset() {
    FreeNetworkTexts();
    AlwaysProxy = 0;
    PrefDeleteKey = 1;
    PrefLoadRemoteImages = 1;
    PrefPrefetchPages = 0;
    PrefNameType = 0;
    PrefMenuType = 0;
    PrefStartupType = 0;
    PrefMultipleSpaces = 1;
    PrefSavedLocation = RCT{0, 0, 0, 0};
    for (const PrefList& list : LISTS) list.set(nullptr);
    g_changed = 0;
}
