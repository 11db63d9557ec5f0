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
// The budget for decoded pictures a file may set, in megabytes.
constexpr int PREF_IMAGE_MEMORY_MIN = 16;
constexpr int PREF_IMAGE_MEMORY_MAX = 65536;

int g_changed = 0;

// How far the file has been read: it is written only once it was read whole
// (or found missing), so that an end of the session during the start-up
// never writes a file from half its settings.
enum class ReadState { NOT_READ, READING, READ_WHOLE };
ReadState g_readState = ReadState::NOT_READ;
// The lines (numbered from 1) of the file read that were not taken as they
// stand: writing the file again would lose them, so the old file is kept
// as Pelicart.prf.bak first.
std::vector<size_t> g_refused;

const char PREF_FILE[] = "Pelicart.prf";
const char PREF_BACKUP[] = "Pelicart.prf.bak";

}  // namespace

const PrefList LISTS[PREF_LIST_COUNT] = {
    {MimeGetExtTable, MimeSetExtTable},
    {LoadGetViewers, LoadSetViewers},
    {SaveGetFilters, SaveSetFilters},
    {LoadGetInputFilters, LoadSetInputFilters},
    {GraphGetUserIcons, GraphSetUserIcons},
    {PrefGetServers, PrefSetServers},
};

namespace {

constexpr int SERVER_LIST = PREF_LIST_SERVERS;

// An owned copy however long the text: a setting is read whole, never cut
// nor warned about as a block above the allocator's old limit.
char* CopyOf(std::string_view text) {
    auto* copy = static_cast<char*>(MemAllocWhole(text.size() + 1));
    if (!text.empty()) std::memcpy(copy, text.data(), text.size());
    return copy;
}

void SetText(char*& setting, std::string_view value) {
    MemFree(setting);
    setting = CopyOf(value);
}

void Refuse(size_t index) { g_refused.push_back(index + 1); }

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
    if (!ReadNumber(value, pos, INT_MIN, INT_MAX, &n) || !BlankLine(value.substr(pos))) return false;
    *setting = static_cast<int>(n);
    return true;
}

// The Location value: the client area's left, top, right and bottom, then
// the width and height of the screen it was saved on.  The window goes there
// only when this screen is as large, and the rectangle is not empty.
bool ReadLocation(std::string_view value) {
    long n[6];
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            while (pos < value.size() && IsBlank(value[pos])) ++pos;
            if (pos >= value.size() || value[pos] != ',') return false;
            ++pos;
        }
        if (!ReadNumber(value, pos, SHRT_MIN, SHRT_MAX, &n[i])) return false;
    }
    PrefSavedLocation = RCT{static_cast<short>(n[1]), static_cast<short>(n[0]), static_cast<short>(n[3]),
                            static_cast<short>(n[2])};
    RCT screen = ScreenClient();
    WINDOW task = TaskWindow();
    if (task && screen.right >= n[4] && screen.bottom >= n[5] && n[2] > n[0] && n[3] > n[1])
        xvt_vobj_move(task, &PrefSavedLocation);
    return true;
}

// The budget for decoded pictures, in megabytes.
bool ReadImageMemory(std::string_view value) {
    int megabytes = 0;
    if (!ReadSetting(value, &megabytes) || megabytes < PREF_IMAGE_MEMORY_MIN || megabytes > PREF_IMAGE_MEMORY_MAX)
        return false;
    ImageMemoryBudget = int64_t(megabytes) << 20;
    return true;
}

// The keyed lines up to the first empty one; answers the line after it.
size_t ReadKeyedLines(const std::vector<std::string_view>& lines, size_t i, std::string* style, bool* haveStyle,
                      bool* haveMail) {
    enum { PROXY, ALWAYS_PROXY, NEVER_PROXY, NAME_SERVER, MAIL_ADDRESS, STYLE, NAME_TYPE, MENU_TYPE,
           STARTUP_TYPE, MULTIPLE_SPACES, LOCATION, IMAGE_MEMORY };
    static const char* const KEYS[] = {"Proxy: ",     "AlwaysProxy: ",  "NeverProxy: ",      "NameServer: ",
                                       "MailAddress: ", "Style: ",        "Nametype: ",        "Menutype: ",
                                       "Startup type: ", "Multiple spaces: ", "Location: ",  "ImageMemory: "};
    for (; i < lines.size(); ++i) {
        if (lines[i].empty()) return i + 1;
        std::string_view line = lines[i];
        bool taken = false;
        for (int key = PROXY; key <= IMAGE_MEMORY && !taken; ++key) {
            size_t keyLength = std::strlen(KEYS[key]);
            if (line.size() < keyLength || StrNICmp(line.data(), KEYS[key], keyLength) != 0) continue;
            std::string_view value = line.substr(keyLength);
            taken = true;
            switch (key) {
            case PROXY: SetText(Proxy, value); break;
            case ALWAYS_PROXY: taken = ReadSetting(value, &AlwaysProxy); break;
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
            case NAME_TYPE: taken = ReadSetting(value, &PrefNameType); break;
            case MENU_TYPE: taken = ReadSetting(value, &PrefMenuType); break;
            case STARTUP_TYPE: taken = ReadSetting(value, &PrefStartupType); break;
            case MULTIPLE_SPACES: taken = ReadSetting(value, &PrefMultipleSpaces); break;
            case LOCATION: taken = ReadLocation(value); break;
            case IMAGE_MEMORY: taken = ReadImageMemory(value); break;
            }
        }
        if (!taken) Refuse(i);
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

// The first line from i on that is not blank: what the count after it, or
// the end of the file, would leave unread.
void RefuseUnread(const std::vector<std::string_view>& lines, size_t i) {
    while (i < lines.size() && BlankLine(lines[i])) ++i;
    if (i < lines.size()) Refuse(i);
}

// A list's rows as the file has them; a file that ends early keeps the rows
// it has.
PrefPair* ReadListRows(const std::vector<std::string_view>& lines, size_t& i, long count, bool servers) {
    std::vector<PrefPair> rows;
    if (count > 0 && lines.size() - i < size_t(count)) Refuse(lines.size() - 1);
    for (long k = 0; k < count && i < lines.size(); ++k, ++i) {
        std::string_view line = lines[i];
        size_t tab = line.find('\t');
        PrefPair row{nullptr, nullptr};
        if (servers) {
            std::string_view server = tab == std::string_view::npos ? line : line.substr(tab + 1);
            row.first = CopyOf(server);
        } else {
            // A row without a tab keeps its text with an empty second one,
            // so that the writer, which stops at a row without a second
            // text, does not drop the rows after it.
            std::string_view first = line.substr(0, tab);
            std::string_view second = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
            row.first = CopyOf(first);
            row.second = CopyOf(second);
        }
        rows.push_back(row);
    }
    auto* table = static_cast<PrefPair*>(MemAllocWhole((rows.size() + 1) * sizeof(PrefPair)));
    for (size_t k = 0; k < rows.size(); ++k) table[k] = rows[k];
    return table;
}

}  // namespace

FILE* PrefOpenFile(const char* mode, PlatReplacement* replacement) {
    char* path = NameHomeFile(PREF_FILE);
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
    g_readState = ReadState::READING;
    FILE* file = PrefOpenFile("r");
    if (!file) {
        SetDefaultMailAddress();
        StyleInit(nullptr);
        g_readState = ReadState::READ_WHOLE;
        return;
    }
    std::string text;
    char block[8192];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
    bool failed = std::ferror(file);
    std::fclose(file);
    std::optional<std::string> style = PrefReadText(text);
    // A read error may have cut the file anywhere: keep it as it was, too.
    if (failed) g_refused.push_back(SplitLines(text).size() + 1);
    if (!g_refused.empty()) {
        std::string numbers;
        for (size_t k = 0; k < g_refused.size() && k < 5; ++k) numbers += (k ? ", " : "") + std::to_string(g_refused[k]);
        if (g_refused.size() > 5) numbers += ", ...";
        std::fprintf(stderr,
                     "pelicart: %s: line %s could not be read; the file will be kept as %s when the preferences "
                     "are written\n",
                     PREF_FILE, numbers.c_str(), PREF_BACKUP);
    }
    StyleInit(style ? style->c_str() : nullptr);
    g_readState = ReadState::READ_WHOLE;
}

std::optional<std::string> PrefReadText(std::string_view text) {
    g_refused.clear();
    std::vector<std::string_view> lines = SplitLines(text);
    // A NUL ends every value where the program keeps it.
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].find('\0') != std::string_view::npos) Refuse(k);
    size_t i = 0;
    if (i < lines.size()) {
        int* flags[] = {&PrefDeleteKey, &PrefLoadRemoteImages, &PrefPrefetchPages};
        size_t pos = 0;
        int read = 0;
        for (int* flag : flags) {
            long value;
            if (!ReadNumber(lines[i], pos, INT_MIN, INT_MAX, &value)) break;
            *flag = static_cast<int>(value);
            ++read;
        }
        if (read < 3 || !BlankLine(lines[i].substr(pos))) Refuse(i);
        ++i;
    }
    std::string style;
    bool haveStyle = false, haveMail = false;
    i = ReadKeyedLines(lines, i, &style, &haveStyle, &haveMail);
    if (!haveMail) SetDefaultMailAddress();

    long count;
    if (ReadCount(lines, i, "CopyURLs", &count) && count >= 0 && count <= PREF_LIST_LIMIT) {
        if (lines.size() - i < 2 * size_t(count)) Refuse(lines.size() - 1);
        for (long k = 0; k < count && i + 1 < lines.size(); ++k, i += 2)
            ClipAddRecentLink(std::string(lines[i]).c_str(), std::string(lines[i + 1]).c_str());
    }
    // A list whose count does not read keeps its built-in table, and so
    // does every list after it.
    for (int list = 0; list < 6; ++list) {
        if (!ReadCount(lines, i, "", &count) || count < 0 || count > PREF_LIST_LIMIT) break;
        LISTS[list].set(ReadListRows(lines, i, count, list == SERVER_LIST));
    }
    // Whatever stands where no more was read would be lost to a rewrite.
    RefuseUnread(lines, i);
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
    // Written only when set, so that a file that never set it stays as it was.
    if (ImageMemoryBudget != IMAGE_MEMORY_DEFAULT)
        std::fprintf(file, "ImageMemory: %d\n", static_cast<int>(ImageMemoryBudget >> 20));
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
    if (g_readState != ReadState::READ_WHOLE) {
        std::fprintf(stderr, "pelicart: the preferences were not written: %s had not been read whole\n", PREF_FILE);
        return;
    }
    if (!g_refused.empty() && !PrefKeepBackup()) {
        MsgError(STR_PREFS_READ_ONLY);
        return;
    }
    PlatReplacement replacement;
    FILE* file = PrefOpenFile("w", &replacement);
    if (!file || !PrefWriteFile(file, client, ScreenClient()) || !PlatReplaceCommit(&replacement)) {
        MsgError(STR_PREFS_READ_ONLY);
        return;
    }
    if (!g_refused.empty())
        std::fprintf(stderr, "pelicart: %s held lines that could not be read: the old file is kept as %s\n",
                     PREF_FILE, PREF_BACKUP);
    // The backup holds them; a second write needs none.
    g_refused.clear();
}

bool PrefKeepBackup() {
    char* path = NameHomeFile(PREF_FILE);
    char* backupPath = NameHomeFile(PREF_BACKUP);
    std::string name = path ? path : "", backup = backupPath ? backupPath : "";
    MemFree(path);
    MemFree(backupPath);
    if (name.empty() || backup.empty()) return false;
    FILE* old = NameOpenRegular(name.c_str());
    // Gone meanwhile: nothing is left to keep.
    if (!old) return true;
    PlatReplacement replacement;
    bool kept = PlatReplaceBegin(&replacement, backup.c_str(), 0600);
    char block[8192];
    size_t n;
    while (kept && (n = std::fread(block, 1, sizeof block, old)) > 0)
        kept = std::fwrite(block, 1, n, replacement.file) == n;
    kept = kept && !std::ferror(old);
    std::fclose(old);
    return kept && PlatReplaceCommit(&replacement);
}

const std::vector<size_t>& PrefRefusedLines() { return g_refused; }

void PrefShutdown() {
    PrefWrite();
    FreeNetworkTexts();
    for (int list : {0, 1, 2, 4, 3, 5}) LISTS[list].set(nullptr);
}

char* PrefCopyText(std::string_view text) { return CopyOf(text); }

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
    ImageMemoryBudget = IMAGE_MEMORY_DEFAULT;
    for (const PrefList& list : LISTS) list.set(nullptr);
    g_changed = 0;
    g_readState = ReadState::NOT_READ;
    g_refused.clear();
}
