/*
 * Keeps an ordered list of pages, labels and separators in g_entries, read from the profile on
 * first use and edited in memory. HotlistLoad has to run before code that uses g_entries directly;
 * HotlistWinCreate sees to that for the window's handlers. While the window is open, the line at
 * an index stands for the entry at the same index, so edits change both. g_changed marks edits not
 * yet written: HotlistSave writes only when it is set, while HotlistAddPage writes at once.
 */
#include "shell/hotlist.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "document/services.h"
#include "editor/services.h"
#include "kit/attr.h"
#include "kit/cursor.h"
#include "kit/dm.h"
#include "kit/list.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/respages.h"
#include "plat/profile.h"
#include "shell/app.h"
#include "shell/services.h"
#include "shell/winhandlers.h"
#include "shell/winplace.h"
#include "sitebox/services.h"

WINDOW HotlistWindow = NULL_WIN;

namespace {

constexpr const char* SECTION = "default";
constexpr long STRING_HOTLIST_SHORT_TITLE = 623;  // "Hotlist"
constexpr const char* WRITE_FAILED = "The hot list could not be written.";
constexpr int LABEL_NAME_SIZE = 393;  // 392 characters and the NUL
constexpr size_t UNTITLED_URL_CHARS = 70;
constexpr size_t LINE_PART_CHARS = 200;

std::vector<HotlistEntry> g_entries;
// Tells a hotlist that was read and is empty from one not read yet; without it an empty one would
// be read again at each HotlistLoad.
bool g_loaded = false;
bool g_changed = false;

std::string ProfileFile() { return std::string(AppHomeDir()) + "/pelicart.ini"; }

// The date of now as ctime gives it in the C locale, without its line end.
std::string DateNow() {
    static const char* const DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm t{};
    if (!localtime_r(&now, &t)) return std::string();
    // The day is padded to three places, so a one-digit day has two blanks before it: "Thu Jan  1
    // 00:00:00 1970". These blanks do no harm in the profile, where only the first blank of a
    // value separates.
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", DAYS[t.tm_wday % 7], MONTHS[t.tm_mon % 12],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    return text;
}

// A profile value ends at its first line end (and at a NUL, where a caller's
// C string would).
std::string CutAtLineEnd(std::string_view value) {
    // The explicit length 3 puts the NUL into the set of characters searched for. When none is
    // found, substr takes the whole value.
    return std::string(value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3))));
}

// Lowers ASCII letters only. Keys are folded both when stored and when looked up, so "NUMENTRIES"
// in the file still answers to "NumEntries".
std::string Fold(std::string_view key) {
    std::string out(key);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// In a stored value the first blank ends the URL. "a b.htm" written as it is would read back as
// the URL "a", with the rest taken for the date; it is written as "a%20b.htm".
std::string BlanksEncoded(const std::string& url) {
    std::string out;
    for (char c : url) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

WINDOW List(WINDOW win) { return win ? xvt_win_get_ctl(win, HOTLIST_LIST) : NULL_WIN; }

// Gives -1 for a null window, a missing list, no selection or an index beyond the entries, so
// callers may index g_entries with any result that is not negative.
int Selected(WINDOW win) {
    WINDOW list = List(win);
    int index = list ? xvt_list_get_sel_index(list) : -1;
    return index >= 0 && index < static_cast<int>(g_entries.size()) ? index : -1;
}

void Enable(WINDOW win, long id, bool on) {
    if (WINDOW ctl = xvt_win_get_ctl(win, id)) xvt_vobj_set_enabled(ctl, on ? TRUE : FALSE);
}

bool IsPage(const HotlistEntry& e) { return !(e.flags & (HOTLIST_SEPARATOR | HOTLIST_LABEL)); }

// The two lines at a and b shown anew, the entry now at selected chosen.
void ReplaceLines(WINDOW win, int a, int b, int selected) {
    WINDOW list = List(win);
    if (!list) return;
    xvt_list_suspend(list);
    // Each line is removed and added again at its own index, so the number of lines is the same
    // after each round and the second index still fits. Removing a line can lose the selection,
    // which is why it is set at the end.
    for (int i : {std::min(a, b), std::max(a, b)}) {
        xvt_list_rem(list, i);
        xvt_list_add(list, i, HotlistListLine(g_entries[static_cast<size_t>(i)]).c_str());
    }
    xvt_list_resume(list);
    xvt_list_set_sel(list, selected, TRUE);
}

// Swaps the selected entry with its neighbour step away (-1 up, 1 down).
void MoveSelected(WINDOW win, int step) {
    int index = Selected(win);
    int target = index + step;
    // The index needs its own test: with nothing selected it is -1, and a step down would give the
    // target 0, which looks valid.
    if (index < 0 || target < 0 || target >= static_cast<int>(g_entries.size())) {
        xvt_scr_beep();
        return;
    }
    g_changed = true;
    std::swap(g_entries[static_cast<size_t>(index)], g_entries[static_cast<size_t>(target)]);
    ReplaceLines(win, index, target, target);
    // The same entry stays selected, only at a new place, so Fetch, Copy URL and Remove keep their
    // state and just the two Move buttons are set.
    Enable(win, HOTLIST_MOVE_UP, target > 0);
    Enable(win, HOTLIST_MOVE_DOWN, target + 1 < static_cast<int>(g_entries.size()));
}

// With grow the top left corner stays and the bottom right one moves by dx and dy. Without it the
// control shifts sideways by dx and dy is not used. RCT lists its sides as top, left, bottom,
// right.
void MoveBy(WINDOW ctl, int dx, int dy, bool grow) {
    if (!ctl) return;
    RCT r;
    xvt_vobj_get_outer_rect(ctl, &r);
    RCT moved = grow ? RCT{r.top, r.left, static_cast<short>(r.bottom + dy), static_cast<short>(r.right + dx)}
                     : RCT{r.top, static_cast<short>(r.left + dx), r.bottom, static_cast<short>(r.right + dx)};
    xvt_vobj_move(ctl, &moved);
}

}  // namespace

std::vector<HotlistEntry> HotlistReadSection(const char* section) {
    std::vector<HotlistEntry> entries;
    std::unordered_map<std::string, std::string> values;
    // emplace keeps the value already there, so of keys that differ only in case, or not at all,
    // the first in the section counts.
    for (auto& [key, value] : PlatProfileReadSection(section, ProfileFile().c_str()))
        values.emplace(Fold(key), CutAtLineEnd(value));
    auto value = [&](const std::string& key) {
        auto it = values.find(Fold(key));
        return it == values.end() ? std::string() : it->second;
    };
    // Read as GetPrivateProfileInt reads a number: digits after leading blanks.
    int64_t count = 0;
    std::string number = value("NumEntries");
    size_t at = number.find_first_not_of(" \t");
    // A missing, blank or negative count gives an empty hotlist. Reading stops at the first
    // character that is no digit, so "12abc" counts as 12.
    if (at == std::string::npos || number[at] == '-') return entries;
    for (; at < number.size() && number[at] >= '0' && number[at] <= '9'; ++at) {
        count = count * 10 + (number[at] - '0');
        // Tested after each digit, so a long row of digits cannot overflow the count. A count
        // above the limit gives an empty list, not a shortened one.
        if (count > HOTLIST_MAX_ENTRIES) return entries;
    }
    const std::string name = section;
    for (int64_t i = 0; i < count; ++i) {
        HotlistEntry entry{};
        std::string text = value(name + std::to_string(i));
        size_t blank = text.find(' ');
        if (blank == std::string::npos) {
            entry.url = text;
        } else {
            entry.url = text.substr(0, blank);
            size_t rest = blank + 1;
            if (rest < text.size() && text[rest] == '+') {
                entry.flags = HOTLIST_SEPARATOR;
                ++rest;
            } else if (rest < text.size() && text[rest] == '-') {
                entry.flags = HOTLIST_LABEL;
                ++rest;
            }
            entry.date = text.substr(rest);
        }
        entry.title = value("Title" + std::to_string(i));
        if (entry.title.empty()) entry.title = "Untitled";
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool HotlistWriteSection(const char* section, const std::vector<HotlistEntry>& entries) {
    std::string pairs;
    auto add = [&](const std::string& key, const std::string& value) {
        // The profile cannot hold a line end: the value stops there, as it
        // would read back.
        pairs += key + "=" + CutAtLineEnd(value);
        // Each pair ends with a NUL and one more follows the last pair, which is how the profile
        // call finds the end of the block. One entry gives default0=..., Title0=... and
        // NumEntries=1, in that order.
        pairs += '\0';
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const HotlistEntry& e = entries[i];
        // An entry has room for one marker, so a separator flag wins over a label flag, as it does
        // in HotlistPage.
        const char* marker = (e.flags & HOTLIST_SEPARATOR) ? "+" : (e.flags & HOTLIST_LABEL) ? "-" : "";
        // The URL is cut before the rest is joined on. Left to the cut in add, a line end inside
        // the URL would take the marker and the date away with it.
        add(section + std::to_string(i), BlanksEncoded(CutAtLineEnd(e.url)) + " " + marker + e.date);
        add("Title" + std::to_string(i), e.title);
    }
    add("NumEntries", std::to_string(entries.size()));
    pairs += '\0';
    return WritePrivateProfileSection(section, pairs.c_str(), ProfileFile().c_str());
}

// Returns the live list itself, not a copy. After the first read the file is not looked at again
// until HotlistReset.
std::vector<HotlistEntry>& HotlistLoad() {
    if (!g_loaded) {
        g_entries = HotlistReadSection(SECTION);
        g_loaded = true;
    }
    return g_entries;
}

// Labels and separators show their whole title. For a page the title and the URL are cut to 200
// characters each, so its line has at most 405.
std::string HotlistListLine(const HotlistEntry& entry) {
    if (!IsPage(entry)) return entry.title;
    return entry.title.substr(0, LINE_PART_CHARS) + "   (" + entry.url.substr(0, LINE_PART_CHARS) + ")";
}

void HotlistAddEntry(const char* title, const char* url, int separator, int label) {
    std::vector<HotlistEntry>& entries = HotlistLoad();
    std::string address = url ? url : "";
    HotlistEntry entry{};
    // Only a null title gets this substitute. An empty one is stored as it is and becomes
    // "Untitled" when the section is read back.
    entry.title = title ? title : "Untitled (" + address.substr(0, UNTITLED_URL_CHARS) + ")";
    entry.url = address;
    entry.date = DateNow();
    entry.flags = static_cast<uint16_t>((separator ? HOTLIST_SEPARATOR : 0) | (label ? HOTLIST_LABEL : 0));
    // Without the window the entry goes to the end. With it the entry goes in front of the
    // selected one, or to the top when nothing is selected.
    int index = static_cast<int>(entries.size());
    if (HotlistWindow) {
        int selected = Selected(HotlistWindow);
        index = selected >= 0 ? selected : 0;
    }
    entries.insert(entries.begin() + index, entry);
    g_changed = true;
    if (HotlistWindow) {
        // The line is added at the index the entry has just taken, and the buttons come last
        // because they depend on both the selection and the number of entries.
        WinHotlistAddLine(index, HotlistListLine(entry).c_str());
        HotlistEnableButtons(HotlistWindow);
    }
}

void HotlistAddPage(PageView* view) {
    if (!view || !view->doc) return;
    if (view->doc->flags & DOC_UNTITLED) {
        // The handle is copied before the wait, since the view may be gone after it. The test that
        // follows asks about the window first, then whether it still has this view, and reads the
        // view only after both.
        WINDOW win = view->window;
        SaveAsCommand(view);
        RunTasksForWindow(view);
        // The wait lets the user close the window, and the page with it.
        if (!xvt_vobj_is_valid(win) || PageWinViewOf(win) != view || !view->doc ||
            (view->doc->flags & DOC_UNTITLED))
            return;
    }
    // The Doc is read from the view only here, after a possible save, so the entry gets the title
    // and address the page has now.
    Doc* doc = view->doc;
    HotlistAddEntry(doc->title, doc->url, 0, 0);
    // The whole list is written, earlier unsaved edits included, which is why g_changed may be
    // cleared below. After a failure it stays set from HotlistAddEntry, so HotlistSave tries
    // again.
    if (!HotlistWriteSection(SECTION, g_entries)) {
        MsgErrorf("%s", WRITE_FAILED);
        return;
    }
    g_changed = false;
    WinSetStatusText(view, "Added to hotlist");
}

void HotlistSave() {
    // A hotlist that was not loaded or not changed is not written, which leaves the file as it is.
    if (g_loaded && g_changed && !HotlistWriteSection(SECTION, g_entries)) MsgErrorf("%s", WRITE_FAILED);
    HotlistReset();
}

StoreId HotlistPage() {
    StoreWriter* page = StoreCreate(200, "text/html");
    StorePuts(page, "<HTML><HEAD><TITLE>Pelicarte Hotlist</TITLE></HEAD><BODY>");
    // Goes through HotlistLoad, so the page can be made without the window ever having been open.
    // A separator gives only a rule, a label a heading, and a page its date followed by a link.
    for (const HotlistEntry& e : HotlistLoad()) {
        if (e.flags & HOTLIST_SEPARATOR) {
            StorePuts(page, "<HR>");
        } else if (e.flags & HOTLIST_LABEL) {
            StorePuts(page, "<H1>");
            StorePutEscaped(page, e.title.c_str());
            StorePuts(page, "</H1>");
        } else {
            StorePutEscaped(page, e.date.c_str());
            StorePuts(page, " <A HREF=\"");
            StorePutEscaped(page, e.url.c_str());
            StorePuts(page, "\">");
            StorePutEscaped(page, e.title.c_str());
            StorePuts(page, "</A><BR>");
        }
    }
    StorePuts(page, "</BODY></HTML>");
    return StoreFinish(page);
}

void HotlistOpenWindow() {
    if (!HotlistWindow) {
        WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
        if (!WinCreate(HOTLIST_WINDOW_RES, task, 0, HotlistWinEventHandler, 0)) {
            xvt_dm_post_error("Can't open window");
            return;
        }
    }
    // HotlistWindow is set by HotlistWinCreate, not from the result of WinCreate, so it is tested
    // again before the raise.
    if (HotlistWindow) xvt_vobj_raise(HotlistWindow);
}

void HotlistWinCreate(WINDOW win) {
    HotlistWindow = win;
    // Must come before HotlistFillList, which reads g_entries directly and would show an empty
    // list.
    HotlistLoad();
    char title[64];
    xvt_res_get_str(STRING_HOTLIST_SHORT_TITLE, title, sizeof title);
    PlatSetIconTitle(win, title);
    HotlistFillList(win);
}

void HotlistWinDestroyed(WINDOW win) {
    // Once this is null, HotlistAddEntry appends to the end again and leaves the list control
    // alone.
    if (HotlistWindow == win) HotlistWindow = NULL_WIN;
}

void HotlistWinResize(WINDOW win, int width, int height) {
    WINDOW list = List(win);
    WINDOW copy = xvt_win_get_ctl(win, HOTLIST_COPY_URL);
    if (!list || !copy) return;
    RCT listRect, copyRect;
    xvt_vobj_get_outer_rect(list, &listRect);
    xvt_vobj_get_outer_rect(copy, &copyRect);
    // The least size is counted from the list's top left corner: with its left side at 10, the
    // client area must be at least 190 wide.
    int minWidth = listRect.left + 180, minHeight = listRect.top + 58;
    if (width < minWidth || height < minHeight) {
        // The frame comes on top of the client area asked for.
        RCT outer, client;
        xvt_vobj_get_outer_rect(win, &outer);
        xvt_vobj_get_client_rect(win, &client);
        // Outer width less client width is the frame's share: an outer width of 208 around a
        // client width of 200 adds 8. A side that is already large enough keeps its size, and no
        // control is moved in this call.
        WinEnsureMinSize(win, std::max(minWidth, width) + (outer.right - outer.left) - client.right,
                         std::max(minHeight, height) + (outer.bottom - outer.top) - client.bottom);
        return;
    }
    // The shifts are measured from where the controls stand now, to keep 14 right of Copy URL and
    // 16 below the list. At a width of 500 with Copy URL ending at 466, dx is 20: the list grows
    // by 20 and the buttons move by 20. A second call at the same size finds both zero.
    int dx = width - (copyRect.right + 14);
    int dy = height - (listRect.bottom + 16);
    if (dx == 0 && dy == 0) return;
    MoveBy(list, dx, dy, true);
    for (long id : {HOTLIST_FETCH, HOTLIST_CLOSE, HOTLIST_ADD_LABEL, HOTLIST_ADD_SEPARATOR, HOTLIST_MOVE_UP,
                    HOTLIST_MOVE_DOWN, HOTLIST_REMOVE, HOTLIST_COPY_URL, HOTLIST_HELP})
        MoveBy(xvt_win_get_ctl(win, id), dx, 0, false);
}

void HotlistWinClose(WINDOW win) { xvt_vobj_destroy(win); }

void HotlistEnableButtons(WINDOW win) {
    // With nothing selected the index is -1, and each of the five tests below comes out false.
    int index = Selected(win);
    bool page = index >= 0 && IsPage(g_entries[static_cast<size_t>(index)]);
    Enable(win, HOTLIST_FETCH, page);
    Enable(win, HOTLIST_COPY_URL, page);
    Enable(win, HOTLIST_MOVE_UP, index > 0);
    Enable(win, HOTLIST_MOVE_DOWN, index >= 0 && index + 1 < static_cast<int>(g_entries.size()));
    Enable(win, HOTLIST_REMOVE, index >= 0);
}

void HotlistFillList(WINDOW win) {
    WINDOW list = List(win);
    if (list) {
        xvt_list_suspend(list);
        xvt_list_clear(list);
        for (size_t i = 0; i < g_entries.size(); ++i)
            xvt_list_add(list, static_cast<int>(i), HotlistListLine(g_entries[i]).c_str());
        xvt_list_resume(list);
        // The first entry is selected before the buttons are set, so they match it from the start.
        if (!g_entries.empty()) xvt_list_set_sel(list, 0, TRUE);
    }
    HotlistEnableButtons(win);
}

void HotlistListKey(WINDOW win, int ch) {
    switch (ch) {
    case K_INS:
    case K_COPY: HotlistCopyURL(win); break;
    case K_BS:
    case K_DEL: HotlistRemove(win); break;
    case K_ENTER: HotlistFetch(win); break;
    default: xvt_scr_beep(); break;
    }
}

void HotlistFetch(WINDOW win) {
    int index = Selected(win);
    // Labels and separators have no page to open, so they beep like a missing selection.
    if (index < 0 || !IsPage(g_entries[static_cast<size_t>(index)])) {
        xvt_scr_beep();
        return;
    }
    if (PlatTooManyWindows()) return;
    // The entry may go while the load starts: the address is copied first.
    std::string url = g_entries[static_cast<size_t>(index)].url;
    // A page shown into a Sitebox window would be imported into its Sitebox:
    // an open page goes to the current page window only.
    bool pageWindow = CurrentWinRecord && *static_cast<uint16_t*>(CurrentWinRecord) == PAGEVIEW_TAG;
    // The current window gets the page in two cases: it is a page window and the Doc is already
    // held, or SiteboxFind knows the address. Otherwise the address opens in a window of its own.
    if ((pageWindow && DocFindURL(url.c_str(), "", nullptr)) || (CurrentWinRecord && SiteboxFind(url.c_str()))) {
        SubmitURLTitled(url.c_str(), CurrentWinRecord, "Pelicarte: Hotlist");
        return;
    }
    xvt_scr_set_busy_cursor();
    PageWinOpenURL(url.c_str());
}

void HotlistCopyURL(WINDOW win) {
    int index = Selected(win);
    if (index < 0) {
        xvt_scr_beep();
        return;
    }
    const HotlistEntry& e = g_entries[static_cast<size_t>(index)];
    ClipCopyLink(CurrentWinRecord, e.url.c_str(), e.title.c_str(), false);
}

void HotlistRemove(WINDOW win) {
    int index = Selected(win);
    if (index < 0) return;
    g_entries.erase(g_entries.begin() + index);
    g_changed = true;
    // The line goes at the index its entry had, which keeps the later lines level with their
    // entries. The buttons are set after both removals.
    WinHotlistRemoveLine(index);
    HotlistEnableButtons(win);
}

void HotlistMoveUp(WINDOW win) { MoveSelected(win, -1); }

void HotlistMoveDown(WINDOW win) { MoveSelected(win, 1); }

void HotlistAddLabel(WINDOW) {
    char name[LABEL_NAME_SIZE] = "";
    // A cancelled prompt adds nothing. The name "Work" becomes the title "--- Work ---"; the
    // dashes are part of the stored title, so they show in HotlistPage too.
    if (!MsgPrompt("Label Name", "Label Name?", name, sizeof name)) return;
    std::string title = std::string("--- ") + name + " ---";
    HotlistAddEntry(title.c_str(), "", 0, 1);
}

// The 34 hyphens are the entry's title and draw the rule in the list control; HotlistPage writes
// its own rule instead.
void HotlistAddSeparator(WINDOW) { HotlistAddEntry(std::string(34, '-').c_str(), "", 1, 0); }

// Drops edits that were not written. With g_loaded false, the next HotlistLoad reads the profile
// again.
void HotlistReset() {
    g_entries.clear();
    g_loaded = false;
    g_changed = false;
}
