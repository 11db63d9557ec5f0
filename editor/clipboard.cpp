#include "editor/clipboard.h"

#include <cstring>
#include <string>

#include "kit/clipboard.h"
#include "kit/event.h"
#include "kit/list.h"
#include "kit/screen.h"
#include "kit/textedit.h"
#include "kit/win.h"
#include "shell/services.h"

namespace {

// The recently copied links, newest first; empty until links are copied.
struct RecentLink {
    std::string url;
    std::string title;
};
RecentLink g_recent[CLIP_RECENT_LINKS];
int g_recentCount = 0;

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_RETURN = 13;

bool HasSelection(TXEDIT tx) {
    long p1 = 0, l1 = 0, c1 = 0, p2 = 0, l2 = 0, c2 = 0;
    xvt_tx_get_sel(tx, &p1, &l1, &c1, &p2, &l2, &c2);
    return p1 != p2 || l1 != l2 || c1 != c2;
}

void SendChar(WINDOW win, int ch) {
    EVENT ev{};
    ev.type = E_CHAR;
    ev.v.chr.ch = ch;
    xvt_win_dispatch_event(win, &ev);
}

// The clipboard's text: a "LINK" entry's URL (after its title and NUL), else
// the plain text; "" when it has neither or cannot be had.
std::string ClipboardText() {
    if (!xvt_cb_open(FALSE)) return std::string();
    std::string text;
    long size = 0;
    if (const char* link = xvt_cb_get_data(CB_APPL, "LINK", &size); link && size > 0) {
        const char* end = link + size;
        const char* nul = static_cast<const char*>(std::memchr(link, '\0', size_t(size)));
        if (nul && nul + 1 < end) text.assign(nul + 1, strnlen(nul + 1, size_t(end - nul - 1)));
    } else if (const char* plain = xvt_cb_get_data(CB_TEXT, nullptr, &size); plain && size > 0) {
        text.assign(plain, strnlen(plain, size_t(size)));
    }
    xvt_cb_free_data();
    xvt_cb_close();
    return text;
}

}  // namespace

std::string ClipTextEditSelText(TXEDIT tx) {
    long p1 = 0, l1 = 0, c1 = 0, p2 = 0, l2 = 0, c2 = 0;
    xvt_tx_get_sel(tx, &p1, &l1, &c1, &p2, &l2, &c2);
    std::string text;
    for (long par = p1; par <= p2; ++par) {
        long lines = xvt_tx_get_num_par_lines(tx, par);
        for (long line = par == p1 ? l1 : 0; line < lines && (par < p2 || line <= l2); ++line) {
            long length = 0;
            const char* chars = xvt_tx_get_line(tx, par, line, TX_LINE_GET, &length);
            if (!chars) length = 0;
            long from = par == p1 && line == l1 ? c1 : 0;
            long to = par == p2 && line == l2 ? c2 : length;
            if (to > length) to = length;
            if (!(par == p1 && line == l1)) text += "\r\n";
            if (from < to) text.append(chars + from, size_t(to - from));
        }
    }
    return text;
}

bool ClipCopyTextEdit(WINDOW, TXEDIT tx) {
    std::string text = HasSelection(tx) ? ClipTextEditSelText(tx) : std::string();
    if (text.empty() || !xvt_cb_open(TRUE)) {
        xvt_scr_beep();
        return false;
    }
    bool put = xvt_cb_put_data(CB_TEXT, nullptr, long(text.size() + 1), text.c_str());
    xvt_cb_close();
    if (!put) xvt_scr_beep();
    return put;
}

void ClipClearTextEdit(WINDOW win, TXEDIT tx) {
    if (HasSelection(tx)) SendChar(win, KEY_BACKSPACE);
}

void ClipPasteTextEdit(WINDOW win, TXEDIT tx) {
    std::string text = ClipboardText();
    if (text.empty()) {
        ClipClearTextEdit(win, tx);
        return;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        SendChar(win, c == '\n' ? KEY_RETURN : c);
    }
}

void ClipFillLinkList(WINDOW list) {
    xvt_list_suspend(list);
    xvt_list_clear(list);
    for (int i = 0; i < g_recentCount; ++i) xvt_list_add(list, i, g_recent[i].title.c_str());
    xvt_list_resume(list);
}

const char* ClipLinkURLByTitle(const char* text) {
    if (!text) return text;
    for (int i = 0; i < g_recentCount; ++i)
        if (g_recent[i].title == text) return g_recent[i].url.c_str();
    return text;
}

const char* ClipAddRecentLink(const char* url, const char* title) {
    for (int i = CLIP_RECENT_LINKS - 1; i > 0; --i) g_recent[i] = std::move(g_recent[i - 1]);
    g_recent[0].url = url ? url : "";
    g_recent[0].title = title && *title ? title : g_recent[0].url;
    if (g_recentCount < CLIP_RECENT_LINKS) ++g_recentCount;
    PrefSetDirty();
    return g_recent[0].title.c_str();
}

void ClipWriteCopyURLs(FILE* file) {
    std::fprintf(file, "CopyURLs %d\n", g_recentCount);
    for (int i = g_recentCount - 1; i >= 0; --i) {
        PrefPutLine(file, g_recent[i].url.c_str());
        PrefPutLine(file, g_recent[i].title.c_str());
    }
    std::fputc('\n', file);
}

int ClipRecentLinkCount() { return g_recentCount; }

void ClipClearRecentLinks() {
    for (RecentLink& link : g_recent) link = RecentLink();
    g_recentCount = 0;
}
