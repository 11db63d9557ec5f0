#include "editor/clipboard.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editor/controltext.h"
#include "editor/edges.h"
#include "editor/services.h"
#include "editor/shownviews.h"
#include "editor/typing.h"
#include "kit/clipboard.h"
#include "kit/ctl.h"
#include "kit/event.h"
#include "kit/list.h"
#include "kit/screen.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/url.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"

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
        if (c == '\r' || c == '\n') {
            SendChar(win, KEY_RETURN);
            continue;
        }
        // Another control byte would arrive as a key: 22 is the edit's own
        // paste key, which would paste again without end.
        if ((c < 32 && c != '\t') || c == ELEM_MARK) continue;
        SendChar(win, c);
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

namespace {

// The URL with the password of its user part left out ("ftp://u:pw@h/" as
// "ftp://u@h/"): the preferences file is plain text.
std::string WithoutPassword(const std::string& url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    size_t from = scheme + 3;
    size_t authorityEnd = url.find_first_of("/?#", from);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    size_t at = url.rfind('@', authorityEnd);
    if (at == std::string::npos || at < from) return url;
    size_t colon = url.find(':', from);
    if (colon == std::string::npos || colon > at) return url;
    return url.substr(0, colon) + url.substr(at);
}

}  // namespace

void ClipWriteCopyURLs(FILE* file) {
    std::fprintf(file, "CopyURLs %d\n", g_recentCount);
    for (int i = g_recentCount - 1; i >= 0; --i) {
        const RecentLink& link = g_recent[i];
        std::string url = WithoutPassword(link.url);
        PrefPutLine(file, url.c_str());
        // A title defaulted to the URL would carry the password too.
        PrefPutLine(file, link.title == link.url ? url.c_str() : link.title.c_str());
    }
    std::fputc('\n', file);
}

int ClipRecentLinkCount() { return g_recentCount; }

void ClipClearRecentLinks() {
    for (RecentLink& link : g_recent) link = RecentLink();
    g_recentCount = 0;
}

namespace {

constexpr long TITLE_FIELD = 1;

enum FieldKind { FIELD_NONE, FIELD_EDIT, FIELD_LIST_EDIT, FIELD_TEXTAREA };

PageView* ViewOfWindow(WINDOW win) {
    PageView* view = win ? PageWinViewOf(win) : nullptr;
    return view && view->tag == PAGEVIEW_TAG ? view : nullptr;
}

// The field of the window that last had the input, by its kind; the view's
// own drawing window is the page, no field.
FieldKind FocusedField(const PageView* view, WINDOW* field, TXEDIT* tx) {
    *field = NULL_WIN;
    *tx = nullptr;
    if (!view || !view->lastFocus || view->lastFocus == view->viewWindow || !xvt_vobj_is_valid(view->lastFocus))
        return FIELD_NONE;
    *field = view->lastFocus;
    switch (xvt_vobj_get_type(*field)) {
    case CTL_EDIT: return FIELD_EDIT;
    case CTL_LISTEDIT: return FIELD_LIST_EDIT;
    case WIN_PLAIN:
        *tx = xvt_win_get_tx(*field, 0);
        return *tx ? FIELD_TEXTAREA : FIELD_NONE;
    default: return FIELD_NONE;
    }
}

// The whole text of a field.
std::string FieldText(WINDOW field) { return ControlTextGet(field); }

// The field's selection as a range of its text; a list-edit's is all of it.
void FieldRange(WINDOW field, FieldKind kind, size_t length, size_t* first, size_t* last) {
    int from = 0, to = 0;
    if (kind == FIELD_EDIT) xvt_ctl_get_text_sel(field, &from, &to);
    if (kind == FIELD_LIST_EDIT) to = static_cast<int>(length);
    if (from > to) std::swap(from, to);
    *first = std::min(length, static_cast<size_t>(std::max(0, from)));
    *last = std::min(length, static_cast<size_t>(std::max(0, to)));
}

int PutText(const std::string& text) {
    if (!xvt_cb_open(TRUE)) {
        xvt_scr_beep();
        return 0;
    }
    bool put = xvt_cb_put_data(CB_TEXT, nullptr, long(text.size() + 1), text.c_str());
    xvt_cb_close();
    return put ? 1 : 0;
}

void RemoveFieldSelection(WINDOW field, FieldKind kind) {
    std::string text = FieldText(field);
    size_t first = 0, last = 0;
    FieldRange(field, kind, text.size(), &first, &last);
    text.erase(first, last - first);
    xvt_vobj_set_title(field, text.c_str());
    xvt_ctl_set_text_sel(field, static_cast<int>(first), static_cast<int>(first));
    PlatFocus(field);
    PlatSelectionChanged(field);
}

// The field's selection removed, the input back to it.
void ClearField(WINDOW field, FieldKind kind, TXEDIT tx) {
    if (kind == FIELD_TEXTAREA) {
        ClipClearTextEdit(field, tx);
        PlatFocus(field);
    } else {
        RemoveFieldSelection(field, kind);
    }
}

// A page selection as plain text (its text form) and as "HTML" (its run
// with the styles open at its start, and its NUL).  0 for an empty
// selection, one too big (471) or a clipboard that cannot be had.
int CopyPage(PageView* view, const Selection& sel) {
    if (sel.start.flags & POS_COLLAPSED) return 0;
    if (EditSelTooBig(view, &sel, 1, EDIT_RUN_LIMIT)) {
        MsgError(STR_RUN_TOO_BIG);
        return 0;
    }
    const std::string text = EditSelToText(view, &sel, 0, 0);
    const char* built = EditSelToRun(view, &sel, 1);
    const std::string run(built, ElemTextLen(built));
    if (run.empty()) return 0;
    if (!xvt_cb_open(TRUE)) {
        xvt_scr_beep();
        return 0;
    }
    bool put = xvt_cb_put_data(CB_TEXT, nullptr, long(text.size() + 1), text.c_str()) &&
               xvt_cb_put_data(CB_APPL, "HTML", long(run.size() + 1), run.c_str());
    xvt_cb_close();
    if (!put) {
        xvt_scr_beep();
        return 0;
    }
    PageWinUpdateMenus(view, false);
    return 1;
}

bool IsRecordCode(int code) {
    return code == TAG_COMMENT || code == TAG_END || code == TAG_UNKNOWN || code == TAG_ERROR ||
           HtmlTagByCode(code) != nullptr;
}

// An "HTML" block's run: any program may offer the type, so the block is
// walked within its size.  The bytes before the NUL that ends the run, or
// false when a marker runs past the block, a code is none of ours, an end
// record carries other than one code, or no NUL ends the run.
bool CheckedRun(const char* block, size_t size, std::string* run) {
    for (size_t at = 0; at < size;) {
        const char* p = block + at;
        if (*p == '\0') {
            run->assign(block, at);
            return true;
        }
        size_t n = 1;
        if (ElemIsMarker(p)) {
            if (size - at < ELEM_MARKER_HEAD) return false;
            n = ELEM_MARKER_HEAD + ElemPayloadLen(p);
            if (n > size - at) return false;
            int code = static_cast<unsigned char>(ElemCode(p));
            if (!IsRecordCode(code)) return false;
            if (code == TAG_END && (n != ELEM_MARKER_HEAD + 1 ||
                                    !IsRecordCode(static_cast<unsigned char>(p[ELEM_MARKER_HEAD]))))
                return false;
        }
        at += n;
    }
    return false;
}

// Plain text for a page: NUL and 0x7F would read as markers, and go.
std::string PlainForPage(const char* text, size_t size) {
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i)
        if (text[i] != '\0' && static_cast<unsigned char>(text[i]) != ELEM_MARK) out += text[i];
    return out;
}

// The text's lines, split at CR LF, CR and LF; a line end at the end leaves
// an empty last line.
std::vector<std::string_view> LinesOf(const std::string& text) {
    std::vector<std::string_view> lines;
    for (size_t at = 0;;) {
        size_t stop = text.find_first_of("\r\n", at);
        if (stop == std::string::npos) {
            lines.emplace_back(text.data() + at, text.size() - at);
            return lines;
        }
        lines.emplace_back(text.data() + at, stop - at);
        at = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
    }
}

// The lines typed one by one, Return after each but the last, in one undo
// group: the route for what one run cannot put the same.
int PasteLineByLine(PageView* view, const std::vector<std::string_view>& lines) {
    Doc* doc = view->doc;
    const UndoMarker marker = UndoMarkerOf(doc, 0);
    const EditHeldView held = EditHoldView(view);
    int done = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            EditNewPara(view);
            if (!EditHeldViewStands(view, held, false)) return 0;
            done = 1;
        }
        if (!lines[i].empty() || !(view->selection.start.flags & POS_COLLAPSED))
            done = EditReplaceSel(view, lines[i].data(), int32_t(lines[i].size()), 0, 0);
        if (!EditHeldViewStands(view, held, false)) return 0;
    }
    UndoEndGroup(doc, 0, marker);
    return done;
}

// Plain text in place of the selection: each line as it stands, each line
// end a new paragraph of the kind Return makes there, all of it one run:
// one replace, one undo step, one re-layout.
int PastePlain(PageView* view, const std::string& text) {
    if (text.find_first_of("\r\n") == std::string::npos)
        return EditReplaceSel(view, text.data(), int32_t(text.size()), 0, 0);
    const std::vector<std::string_view> lines = LinesOf(text);
    const int done = EditPutLines(view, lines);
    return done >= 0 ? done : PasteLineByLine(view, lines);
}

// A "LINK" (or "XLNK") block's title and URL, read within it.
bool ReadLinkBlock(const char* block, size_t size, std::string* title, std::string* url) {
    const char* end = block + size;
    const char* nul = static_cast<const char*>(std::memchr(block, '\0', size));
    if (!nul || nul + 1 >= end) return false;
    title->assign(block, size_t(nul - block));
    url->assign(nul + 1, strnlen(nul + 1, size_t(end - nul - 1)));
    return !url->empty();
}

int PastePage(PageView* view) {
    if (PageWinEditRefused(view) || !xvt_cb_open(FALSE)) return 0;
    long size = 0;
    std::string run, title, url, text;
    bool isRun = false, isLink = false;
    if (const char* html = xvt_cb_get_data(CB_APPL, "HTML", &size); html && size > 0)
        isRun = CheckedRun(html, size_t(size), &run);
    if (!isRun)
        if (const char* link = xvt_cb_get_data(CB_APPL, "LINK", &size); link && size > 0)
            isLink = ReadLinkBlock(link, size_t(size), &title, &url);
    if (!isRun && !isLink)
        if (const char* plain = xvt_cb_get_data(CB_TEXT, nullptr, &size); plain && size > 0)
            text = PlainForPage(plain, size_t(size));
    xvt_cb_free_data();
    xvt_cb_close();
    if (isRun) return EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0);
    if (isLink) {
        const char* page = view->doc->url;
        if (page && NameIsUrl(page) && !NameIsUrl(url.c_str())) {
            MsgErrorf("You may not make a link from a remote page to a local one");
            return 0;
        }
        return InsertLink(view, url.c_str(), title.c_str(), title.c_str());
    }
    if (text.empty()) return 0;
    return PastePlain(view, text);
}

}  // namespace

int ClipCopySelection(WINDOW win) {
    PageView* view = ViewOfWindow(win);
    WINDOW field;
    TXEDIT tx;
    FieldKind kind = FocusedField(view, &field, &tx);
    if (kind == FIELD_NONE) return view ? CopyPage(view, view->selection) : 0;
    int copied = 0;
    if (kind == FIELD_TEXTAREA) {
        copied = ClipCopyTextEdit(field, tx) ? 1 : 0;
    } else {
        std::string text = FieldText(field);
        size_t first = 0, last = 0;
        FieldRange(field, kind, text.size(), &first, &last);
        if (first < last) copied = PutText(text.substr(first, last - first));
    }
    PlatFocus(field);
    if (copied) PageWinUpdateMenus(view, false);
    return copied;
}

int ClipCopy(WINDOW win) { return ClipCopySelection(win); }

int ClipCut(WINDOW win, int) {
    PageView* view = ViewOfWindow(win);
    WINDOW field;
    TXEDIT tx;
    FieldKind kind = FocusedField(view, &field, &tx);
    if (kind == FIELD_NONE) {
        // Nothing to cut: the edit guard is not asked.
        if (!view || (view->selection.start.flags & POS_COLLAPSED) || PageWinEditRefused(view)) return 0;
        // With blanks on both sides the cut takes the following one too, as
        // the replace below will.
        Selection sel = view->selection;
        EditAdjustEdges(&sel, "", 0);
        if (!CopyPage(view, sel)) return 0;
        return EditReplaceSel(view, "", 0, 0, 0);
    }
    if (!ClipCopySelection(win)) return 0;
    ClearField(field, kind, tx);
    return 1;
}

int ClipClear(WINDOW win) {
    PageView* view = ViewOfWindow(win);
    WINDOW field;
    TXEDIT tx;
    FieldKind kind = FocusedField(view, &field, &tx);
    if (kind == FIELD_NONE) {
        if (!view || (view->selection.start.flags & POS_COLLAPSED) || PageWinEditRefused(view)) return 0;
        return EditReplaceSel(view, "", 0, 0, 0);
    }
    ClearField(field, kind, tx);
    return 0;
}

int ClipPaste(WINDOW win, bool) {
    PageView* view = ViewOfWindow(win);
    WINDOW field;
    TXEDIT tx;
    FieldKind kind = FocusedField(view, &field, &tx);
    switch (kind) {
    case FIELD_NONE: {
        if (!view) return 0;
        int done = PastePage(view);
        PlatFocus(view->viewWindow);
        return done;
    }
    case FIELD_TEXTAREA:
        // The menu's Paste too: nothing but this routine types into a kit
        // text edit here, so a TEXTAREA would otherwise take no paste from it.
        ClipPasteTextEdit(field, tx);
        PlatFocus(field);
        return 0;
    default: {
        bool title = xvt_vobj_get_parent(field) == view->window && xvt_win_get_ctl(view->window, TITLE_FIELD) == field;
        ClipPasteField(field, title);
        PlatFocus(field);
        if (title) PageWinTitleEdited(view->window);
        return 0;
    }
    }
}

void ClipPasteField(WINDOW field, bool) {
    if (!xvt_cb_has_format(CB_TEXT, nullptr) && !xvt_cb_has_format(CB_APPL, "LINK")) return;
    std::string pasted = ClipboardText();
    FieldKind kind = xvt_vobj_get_type(field) == CTL_LISTEDIT ? FIELD_LIST_EDIT : FIELD_EDIT;
    std::string text = FieldText(field);
    size_t first = 0, last = 0;
    FieldRange(field, kind, text.size(), &first, &last);
    std::string result = text.substr(0, std::min(first, CLIP_FIELD_LIMIT));
    result += pasted.substr(0, CLIP_FIELD_LIMIT - result.size());
    size_t caret = result.size();
    result += text.substr(last, CLIP_FIELD_LIMIT - result.size());
    xvt_vobj_set_title(field, result.c_str());
    xvt_ctl_set_text_sel(field, static_cast<int>(caret), static_cast<int>(caret));
    PlatSelectionChanged(field);
}

namespace {

bool PageUnsaved(const Doc* doc) { return (doc->flags & DOC_UNTITLED) || !doc->url || !*doc->url; }

// A reference of the page resolved whole, its fragment after a "#".
std::string Resolved(const Doc* doc, const std::string& link) {
    std::string url, fragment;
    if (!UrlResolveString(link.c_str(), doc->url, doc->baseHref, url, &fragment) || url.empty()) url = link;
    if (!fragment.empty()) url += "#" + fragment;
    return url;
}

}  // namespace

int ClipCopyURL(WINDOW win) {
    PageView* view = ViewOfWindow(win);
    if (!view || !view->doc) return 0;
    Doc* doc = view->doc;
    char* marker = nullptr;
    char* end = nullptr;
    if (!(view->selection.start.flags & POS_COLLAPSED) && view->selection.start.vpara) {
        const Elem* elem = view->selection.start.vpara->elem;
        auto rest = [&] { return size_t(elem->text + ElemTextLimit(elem) - marker); };
        if (EditFindSelElem(view, TAG_A, nullptr, &marker, &end)) {
            bool href = false, named = false, titled = false;
            std::string link = EditMarkerAttr(marker, "HREF", rest(), &href);
            if (href) {
                std::string title = EditMarkerAttr(marker, "TITLE", rest(), &titled);
                return ClipCopyLink(view, Resolved(doc, link).c_str(), titled ? title.c_str() : nullptr, false);
            }
            std::string name = EditMarkerAttr(marker, "NAME", rest(), &named);
            if (!named) {
                xvt_scr_beep();
                return 0;
            }
            if (PageUnsaved(doc)) {
                MsgNote(STR_UNSAVED_PAGE);
                return 0;
            }
            std::string url = doc->url;
            if (!name.empty()) url += "#" + name;
            return ClipCopyLink(view, url.c_str(), doc->title, false);
        }
        if (EditFindSelElem(view, TAG_IMG, nullptr, &marker, &end)) {
            bool src = false;
            std::string image = EditMarkerAttr(marker, "SRC", rest(), &src);
            if (!src) {
                xvt_scr_beep();
                return 0;
            }
            return ClipCopyLink(view, Resolved(doc, image).c_str(), nullptr, false);
        }
    }
    if (PageUnsaved(doc)) {
        MsgNote(STR_UNSAVED_PAGE);
        return 0;
    }
    return ClipCopyLink(view, doc->url, doc->title, false);
}

bool ClipIsLastLink(const char* url, const char* name) {
    if (!url || g_recentCount == 0) return false;
    const char* newest = g_recent[0].url.c_str();
    if (NameCompare(url, newest) == 0) return true;
    if (!name || !*name) return false;
    return NameCompare(NameJoinString(url, name).c_str(), newest) == 0;
}

int ClipCopyLink(void* record, const char* url, const char* title, bool xlnk) {
    if (!url) return 0;
    ClipAddRecentLink(url, title);
    int put = 0;
    if (xvt_cb_open(TRUE)) {
        std::string shownTitle = title && *title ? title : url;
        std::string block = shownTitle + '\0' + url + '\0';
        put = xvt_cb_put_data(CB_TEXT, nullptr, long(std::strlen(url) + 1), url) &&
              xvt_cb_put_data(CB_APPL, xlnk ? "XLNK" : "LINK", long(block.size()), block.data());
        xvt_cb_close();
        uint16_t tag = record ? *static_cast<uint16_t*>(record) : 0;
        if (tag == PAGEVIEW_TAG) PageWinUpdateMenus(static_cast<PageView*>(record), false);
        if (tag == SITEBOX_WIN_TAG) SiteboxWinUpdateMenus(static_cast<SiteboxWin*>(record));
    } else {
        xvt_scr_beep();
    }
    WinRefreshLinkLists();
    return put;
}
