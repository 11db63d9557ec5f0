/*
 * Runs the window of a Sitebox: it lays out the header, graph and status line, answers keys and
 * toolbar buttons, and carries out the commands on the page in record->selected. An event may name
 * the window or one of its children, so handlers climb from it to the SiteboxWin record, which
 * ties window, children and Sitebox together. Creation fills in that record, and the other steps
 * lean on it: sizing does nothing until the graph exists. A question, a closing Doc or a load may
 * let the Sitebox or page go, so commands keep an id and look the Sitebox up again afterwards. The
 * toolbar hooks pass events on to the kit's own handlers, kept in two globals shared by the
 * Sitebox windows.
 */
#include "sitebox/window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/attr.h"
#include "kit/clipboard.h"
#include "kit/cursor.h"
#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/image.h"
#include "kit/list.h"
#include "kit/menu.h"
#include "kit/picbutton.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/toolbar.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/error.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"
#include "lib/xlocal/namerules.h"
#include "shell/services.h"
#include "sitebox/graph.h"
#include "sitebox/lifecycle.h"
#include "sitebox/pages.h"
#include "sitebox/services.h"
#include "sitebox/webize.h"

namespace {

constexpr long STRING_CANNOT_OPEN_SITEBOX = 83;
constexpr long STRING_BAD_NAME = 523;
constexpr long STRING_SITEBOX = 477;
constexpr long STRING_UNSAVED_PAGE = 595;

constexpr long MENU_CUT = 32027;
constexpr long MENU_COPY = 32028;
constexpr long MENU_PASTE = 32029;
constexpr long MENU_PASTE_URL = 1003;
constexpr long MENU_CLEAR = 1071;
constexpr long MENU_ZOOM_IN = 1251;
constexpr long MENU_ZOOM_OUT = 1129;

// Control characters carry the letter's place in the alphabet: T is the 20th, W the 23rd.
constexpr int KEY_CTRL_T = 20;
constexpr int KEY_CTRL_W = 23;

// The word is read up to this many characters.
constexpr long WORD_LIMIT = 40;
// Where the word is drawn, and the indicator's picture (26 rows of the
// 32-row indicator area).
constexpr int WORD_LEFT = 48, WORD_TOP = 54;
// RCT takes top, left, bottom, right, so this is 26 high and 32 wide, and ends 8 pixels short of
// WORD_LEFT.
constexpr RCT INDICATOR_PICTURE = {52, 8, 78, 40};
// A drop-down's rectangle holds its open list: the rows it may show.
constexpr int LIST_ROOM = 200;
// The graph keeps more than this many pixels each way, or the window grows.
constexpr int GRAPH_LEAST = 30;
// A titles's base longer than this shows only its last component.
constexpr size_t TITLE_BASE_LIMIT = 150;

constexpr const char* CORRUPTED_NOTE = "Document manifest has been corrupted";

// The handlers the toolbar and its buttons had, taken from the first
// Sitebox window: every toolbar of the kit has the same ones.
EVENT_HANDLER g_toolbarHandler = nullptr;
EVENT_HANDLER g_buttonHandler = nullptr;

// The buttons that get SiteboxToolbarHook; a button of the bar that is not named here keeps the
// handler it has.
const long HOOKED_BUTTONS[] = {SITEBOX_BUTTON_NEW_SITEBOX, SITEBOX_BUTTON_NEW_PAGE, SITEBOX_BUTTON_OPEN,
                               SITEBOX_BUTTON_IMPORT,      SITEBOX_BUTTON_SAVE_AS,  SITEBOX_BUTTON_STOP};

// A held button's tracking word: held, and the pointer inside.
constexpr long TRACK_INSIDE = 1;
// The two bits are kept as the button's data: 3 is held with the pointer inside, 2 held but
// dragged out, 0 not held.
constexpr long TRACK_HELD = 2;

long Attr(long id) { return xvt_vobj_get_attr(NULL_WIN, id); }

// The buffer has one byte more than the limit for the closing NUL, and is then cut at the first
// NUL. A null window or a failed read gives an empty string, so callers need no check of their
// own.
std::string Title(WINDOW obj, long limit = 256) {
    std::string buffer(size_t(limit) + 1, '\0');
    if (!obj || !xvt_vobj_get_title(obj, buffer.data(), limit + 1)) return std::string();
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// A missing control gives an all-zero rectangle, and callers calculate with it as it stands:
// without the word control, SiteboxWinGraphRect gets a word bottom of 0 and its least top of 88
// takes over.
RCT OuterRect(WINDOW obj) {
    RCT r{};
    if (obj) xvt_vobj_get_outer_rect(obj, &r);
    return r;
}

RCT ClientRect(WINDOW win) {
    RCT r{};
    if (win) xvt_vobj_get_client_rect(win, &r);
    return r;
}

// The comparisons are strict, so rectangles that share only an edge do not meet: an update
// starting at row 88 leaves a header ending at 88 alone.
bool Meets(const RCT& a, const RCT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int TextWidth(WINDOW win, const std::string& text) {
    return xvt_dwin_get_text_width(win, text.c_str(), int(text.size()));
}

// Takes the sides in RCT's own order, top first, and narrows them to the shorts an RCT holds. A
// control that is not there is passed over.
void Move(WINDOW obj, int top, int left, int bottom, int right) {
    if (!obj) return;
    RCT r{short(top), short(left), short(bottom), short(right)};
    xvt_vobj_move(obj, &r);
}

// The record of the Sitebox window that holds the window (the window
// itself, its graph, its toolbar or a toolbar button).
SiteboxWin* RecordAbove(WINDOW win) {
    // Below the task window only: what other windows keep as data is theirs.
    WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
    // The climb may end at the graph, which was made with the same record as its data. Callers
    // that need the frame must therefore take record->window, not the window they started from.
    for (WINDOW w = win; w && w != task && xvt_vobj_is_valid(w); w = xvt_vobj_get_parent(w))
        if (SiteboxWin* record = SiteboxWinRecord(w)) return record;
    return nullptr;
}

bool IsExternal(const SiteboxPage* page) { return page->flags & SITEBOX_PAGE_EXTERNAL; }

// The first page is listed whatever it is, because it is the home page already. Both the filling
// of the list and PageAtRow must use this one test, or a picked row would name the wrong page.
bool IsListed(const Sitebox* box, const SiteboxPage* page) {
    return page == box->firstPage || (!IsExternal(page) && SiteboxPageIsHtml(page));
}

// The list's row, the word's width: the label then the list go right of the
// drawn word, the list to 10 pixels from the right.
void LayoutHeader(WINDOW win, const RCT& client) {
    WINDOW list = xvt_win_get_ctl(win, SITEBOX_CTL_PAGE_LIST);
    if (!list) return;
    std::string word = Title(xvt_win_get_ctl(win, SITEBOX_CTL_WORD), WORD_LIMIT);
    // The header row's 52 serves as a left offset here: a word 60 wide is drawn from 48 to 108,
    // and the next control starts at 60 + 52 = 112, 4 pixels clear of it.
    int left = TextWidth(win, word) + SITEBOX_HEADER_ROW;
    if (WINDOW label = xvt_win_get_ctl(win, SITEBOX_CTL_HOME_LABEL)) {
        RCT was = OuterRect(label);
        int height = was.bottom - was.top;
        int width = TextWidth(win, Title(label)) + 4;
        // Centres the label in a row 32 high: a label 16 high gets top 52 + 8 = 60, and one taller
        // than 32 starts at 52 rather than above the row.
        int top = SITEBOX_HEADER_ROW + std::max(0, (32 - height) / 2);
        Move(label, top, left, top + height, left + width);
        left += width + 4;
    }
    RCT was = OuterRect(list);
    int height = was.bottom - was.top;
    int pad = height < 32 ? (32 - height) / 2 : 0;
    int top = SITEBOX_HEADER_ROW + pad;
    // In a window too narrow for the list, its right side would fall left of its left side; the
    // maximum keeps it at least one pixel wide.
    Move(list, top, left, top + height + LIST_ROOM, std::max(left + 1, client.right - 10));
}

// The graph's rectangle leaves out its scroll bars, so the line starts below the horizontal one
// and reaches under the vertical one. With bars of 16, a graph ending at row 456 and column 584
// gives a line from row 472 to 500, ending at column 600.
RCT StatusRect(const RCT& graph) {
    int top = graph.bottom + int(Attr(ATTR_HSCROLL_HEIGHT));
    return RCT{short(top), graph.left, short(top + SITEBOX_STATUS_HEIGHT), short(graph.right + Attr(ATTR_VSCROLL_WIDTH))};
}

// The pictures of the indicator, made on first use and kept for the run.
IMAGE IndicatorPicture(bool modified) {
    // One pair serves all Sitebox windows, so a caller must not destroy what it gets. A picture
    // that could not be loaded stays null and is tried again at the next drawing.
    static IMAGE pictures[2] = {};
    IMAGE& picture = pictures[modified ? 1 : 0];
    if (!picture) picture = xvt_res_get_image(modified ? SITEBOX_PICTURE_MODIFIED : SITEBOX_PICTURE);
    return picture;
}

// The page the list shows at the index, as the fill counts.
SiteboxPage* PageAtRow(Sitebox* box, int row) {
    // A negative row, as for a list without a selection, finds nothing. The counter moves on only
    // for listed pages: with a home page, an external page and an HTML page inside the base, row 1
    // is the third page.
    if (row < 0) return nullptr;
    int n = 0;
    for (SiteboxPage* page = box->firstPage; page; page = page->next)
        if (IsListed(box, page) && n++ == row) return page;
    return nullptr;
}

// Compares addresses and never looks into the page, so it may be asked about a page that has
// already been freed. A null Sitebox holds no page.
bool StillThere(Sitebox* box, const SiteboxPage* page) {
    for (SiteboxPage* p = box ? box->firstPage : nullptr; p; p = p->next)
        if (p == page) return true;
    return false;
}

// The URL of a link block of the clipboard (title, NUL, URL, NUL), read
// within the block's size; "" when it has none.
std::string LinkBlockUrl(const char* data, long size) {
    // For "Home", NUL, "/a/b.html", NUL, which is 15 bytes, the first NUL is at 4 and the URL is
    // the 9 bytes from 5. Without a second NUL the URL runs to the end of the block; when the
    // title's NUL is the last byte there is no URL.
    if (!data || size <= 0) return std::string();
    const char* end = data + size;
    const char* title = static_cast<const char*>(std::memchr(data, '\0', size_t(size)));
    if (!title || title + 1 >= end) return std::string();
    const char* url = title + 1;
    const char* stop = static_cast<const char*>(std::memchr(url, '\0', size_t(end - url)));
    return std::string(url, stop ? stop : end);
}

// A status window that is gone is passed as NULL_WIN instead of a stale handle, while the record's
// own text buffer is still handed over.
void ShowStatus(SiteboxWin* record, const char* text) {
    if (!record) return;
    WINDOW line = record->statusLine && xvt_vobj_is_valid(record->statusLine) ? record->statusLine : NULL_WIN;
    PageWinSetStatusLine(line, record->statusText, text ? text : "");
}

// The saved page's file deleted (a served one by a DELETE, the page going
// once the server has deleted it), its Doc closed first.
void DeleteSavedPage(Sitebox* box, SiteboxPage* page) {
    // The id is taken before the Doc is closed, since closing may let the Sitebox go and box could
    // then no longer be read.
    uint32_t id = box->id;
    // The selection is dropped first, so that the window never keeps a pointer to a page that is
    // going away.
    if (box->window && box->window->selected == page) box->window->selected = nullptr;
    if (page->document) DocClose(page->document);
    if (!(box = SiteboxFindById(id)) || !StillThere(box, page)) return;
    // A base that begins with the separator is a path on this machine, and its file is deleted
    // directly; with another base the server is asked.
    if (box->base[0] == NAME_SEPARATOR)
        SiteboxDeletePageFile(box, page);
    else
        SiteboxDeleteServedPage(box, page);
}

// A member page kept for pasting: "XLNK" on the clipboard and its content
// copied into the clipboard transfer file; its file is deleted only once
// that copy has ended well, so that a copy that fails loses nothing.
void KeepForPasting(Sitebox* box, SiteboxPage* page, const std::string& url) {
    // If the link cannot be put on the clipboard, the page stays as it is and nothing is deleted.
    if (!ClipCopyLink(box->window, url.c_str(), page->title, true)) return;
    uint32_t id = box->id;
    std::string name = page->name;
    // The callback holds the id and a copy of the name, not the pointers, because Sitebox and page
    // may be gone when the copy ends. It finds both again and checks that the page is still a
    // member and not external before deleting its file.
    LoadCopyToClipFile(url.c_str(), box, [id, name](bool copied) {
        Sitebox* box = copied ? SiteboxFindById(id) : nullptr;
        SiteboxPage* page = box ? SiteboxFindPage(box, name.c_str()) : nullptr;
        if (!page || !(page->flags & SITEBOX_PAGE_MEMBER) || IsExternal(page)) return;
        DeleteSavedPage(box, page);
        if ((box = SiteboxFindById(id)) && box->window) SiteboxWinUpdateMenus(box->window);
    });
}

// Clear: a new untitled page's Doc closes and its page goes; a saved
// page's file goes for good after the Delete command's question.  A member
// page that is the newest copied link is kept for pasting first (a Copy then
// a Clear make a cut); a cut asks only about unsaved changes.
void ClearPage(WINDOW win, bool cut) {
    SiteboxWin* record = RecordAbove(win);
    Sitebox* box = record ? record->sitebox : nullptr;
    SiteboxPage* page = record ? record->selected : nullptr;
    if (!box || !page || IsExternal(page) || !box->base) {
        xvt_scr_beep();
        return;
    }
    // Ids are noted before the first question, for looking the Sitebox and the Doc up once the
    // boxes are closed.
    uint32_t id = box->id;
    Doc* doc = page->document;
    int64_t docId = doc ? doc->id : 0;
    bool asked = false;
    if (doc && (doc->flags & DOC_MODIFIED)) {
        // MsgAsk answers with the number of the button, counted from 1 in the order given. Delete
        // is second here and first in the question below, hence the tests against 2 and 1; another
        // answer leaves the page alone.
        if (MsgAsk("Delete changes", "Cancel", "Delete", nullptr, nullptr, nullptr,
                   "This item has been modified, delete it anyway?") != 2)
            return;
        asked = true;
    }
    bool unsaved = doc && (doc->flags & (DOC_UNTITLED | DOC_IS_NEW));
    // A modified page has been asked about already, so at most one question appears. A page that
    // was never saved has no file to lose and gets no second question either.
    if (!unsaved && !asked && !cut &&
        MsgAsk("Delete", "Delete", "Cancel", nullptr, nullptr, nullptr, "Are you sure you want to delete permanently?") != 1)
        return;
    // The box's loop may have let the Sitebox, its window or the page go.
    box = SiteboxFindById(id);
    // The page is checked by address in the Sitebox's chain and the Doc by its id; if either has
    // gone during a question, there is nothing left to clear.
    if (!box || !StillThere(box, page) || (doc && !DocFindById(docId))) return;
    if (unsaved) {
        if (box->window && box->window->selected == page) box->window->selected = nullptr;
        DocClose(doc);
        // Closing the Doc may have taken the page or the Sitebox along, so both are checked again
        // before the page is removed and the graph laid out anew.
        if ((box = SiteboxFindById(id)) && StillThere(box, page)) {
            SiteboxRemovePage(box, page, 1);
            GraphRelayout(box);
        }
    } else if ((page->flags & SITEBOX_PAGE_MEMBER) && ClipIsLastLink(box->base, page->name)) {
        // SiteboxWinCut gets here because its Copy has just made this page the newest link. The
        // deletion then happens in the callback of the copy, not in this call.
        KeepForPasting(box, page, NameJoinString(box->base, page->name));
    } else {
        DeleteSavedPage(box, page);
    }
    // The deletion may have let the Sitebox go, so its window is reached through the id once more,
    // not through record.
    if ((box = SiteboxFindById(id)) && box->window) SiteboxWinUpdateMenus(box->window);
}

// A cut page's URL names where it came from: a whole URL or path without
// "." or ".." parts (the pasted name is its last part, which such parts
// would misname).
bool PlainSource(const std::string& url) {
    // Only whole parts between separators count: "/a/../b.html" has the part ".." and is refused,
    // while "/a/x..y.html" passes. Empty parts, as before a leading separator, are allowed; a
    // relative name is refused at once.
    if (url.empty() || (url[0] != NAME_SEPARATOR && !NameIsUrl(url.c_str()))) return false;
    size_t start = 0;
    for (;;) {
        size_t end = url.find(NAME_SEPARATOR, start);
        std::string part = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Paste of an "XLNK": the cut page's content, kept in the clipboard
// transfer file, written into the Sitebox's folder under the last part of
// its URL, made valid for the name type; asked first before it replaces a
// member page.  Only while the file holds that page's content whole.
void PasteCutPage(Sitebox* box, const std::string& url) {
    if (!PlainSource(url)) {
        MsgError(STRING_BAD_NAME);
        return;
    }
    const char* kept = LoadClipSource();
    // The transfer file may hold the content of another page than the one the clipboard names, so
    // the source it was filled from must match the URL before anything is written.
    if (!kept || NameCompare(kept, url.c_str()) != 0) {
        xvt_scr_beep();
        return;
    }
    // An empty name ends the paste here without a further message.
    std::string name = SiteboxIncomingName(box, url.c_str());
    if (name.empty()) return;
    uint32_t id = box->id;
    // SiteboxMayReplace may put a question to the user, so the Sitebox is found again by its id
    // afterwards, and it must still have a base to join the name to.
    if (!SiteboxMayReplace(box, name.c_str()) || !(box = SiteboxFindById(id)) || !box->base) return;
    LoadPasteFromClipFile(NameJoinString(box->base, name).c_str(), box);
}

}  // namespace

// The window's data is a number read as a pointer, and the tag tells a Sitebox record from another
// kind. The data must therefore be 0 or point to readable memory, which is why SiteboxWinDestroyed
// sets it to 0 before the record is freed.
SiteboxWin* SiteboxWinRecord(WINDOW win) {
    long data = win && xvt_vobj_is_valid(win) ? xvt_vobj_get_data(win) : 0;
    auto* record = reinterpret_cast<SiteboxWin*>(data);
    return record && record->tag == SITEBOX_WIN_TAG ? record : nullptr;
}

WINDOW SiteboxOpenWindow(Sitebox* box, WINDOW near) {
    if (!box) return NULL_WIN;
    if (SiteboxWin* open = box->window; open && open->window && xvt_vobj_is_valid(open->window)) {
        PlatShowWindow(open->window);
        return open->window;
    }
    SiteboxWin* record = SiteboxWinNew(box);
    WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
    WINDOW win = WinCreateFromRes(SITEBOX_WIN_RES, task, 0, SiteboxWinEventHandler, reinterpret_cast<long>(record),
                                  near);
    // SiteboxWinCreate stores the window in the record, so finding it there shows that the
    // creation went through. Otherwise the window is destroyed, which may already free the record;
    // the code below then compares record's address with box->window before it reads from it.
    if (win && box->window && box->window->window == win) return win;
    if (win && xvt_vobj_is_valid(win)) xvt_vobj_destroy(win);
    xvt_dm_post_error("Can't open window");
    // A record the window did not take is dropped again.
    if (box->window == record && !record->window) SiteboxWinFree(box);
    return NULL_WIN;
}

void SiteboxOpenForDoc(Doc* doc) {
    if (!doc) return;
    if (doc->siteboxUrl && !doc->sitebox) {
        int64_t id = doc->id;
        Sitebox* box = SiteboxLoadSync(doc->siteboxUrl, doc->views);
        // Loading may let the Doc go, so it is found again by id before its Sitebox is stored. A
        // failed load stores null and leads to the error below.
        if (!(doc = DocFindById(id))) return;
        doc->sitebox = box;
    }
    Sitebox* box = doc->sitebox;
    if (!box) {
        MsgError(STRING_CANNOT_OPEN_SITEBOX);
        return;
    }
    WINDOW win = SiteboxOpenWindow(box, NULL_WIN);
    SiteboxWin* record = win ? SiteboxWinRecord(win) : nullptr;
    if (!record) return;
    // The old selection is dropped first, so that a Doc whose page is not found leaves none
    // selected instead of the one picked earlier.
    record->selected = nullptr;
    SiteboxPage* page = nullptr;
    for (SiteboxPage* p = box->firstPage; p && !page; p = p->next)
        if (p->document == doc) page = p;
    // Only when no page holds this Doc itself is its URL looked up among the Sitebox's pages.
    if (!page && doc->url) page = SiteboxFindPage(box, doc->url);
    if (page) GraphShowPage(record, page);
    SiteboxWinUpdateMenus(record);
}

void SiteboxWinCreate(WINDOW win) {
    WinRegisterSiteboxWin(win);
    SiteboxWin* record = SiteboxWinRecord(win);
    if (!record || !record->sitebox) return;
    Sitebox* box = record->sitebox;
    // Must come before the title, the list and the menus are set: SiteboxWinSetTitle and
    // SiteboxWinUpdateMenus do nothing while the record has no window.
    record->window = win;
    if (WINDOW word = xvt_win_get_ctl(win, SITEBOX_CTL_WORD)) xvt_vobj_set_visible(word, FALSE);
    RCT client = ClientRect(win);
    record->width = client.right - client.left;
    LayoutHeader(win, client);
    RCT graph = client;
    // The rectangle goes in as the client area and comes back as the graph's; the status line
    // below is placed from the same result.
    SiteboxWinGraphRect(win, &graph);
    record->graph = xvt_win_create(WIN_PLAIN, &graph, "", 0, win, WSF_VSCROLL | WSF_HSCROLL, 0, GraphWinEvent,
                                   reinterpret_cast<long>(record));
    if (record->graph) {
        xvt_dwin_set_back_color(record->graph, SysBackColor);
        xvt_dwin_set_fore_color(record->graph, SysTextColor);
        // The graph's inner size is kept in the record before GraphSetScrollBars and the layout
        // are called further down.
        RCT inside = ClientRect(record->graph);
        record->graphWidth = inside.right - inside.left;
        record->graphHeight = inside.bottom - inside.top;
    }
    RCT status = StatusRect(graph);
    record->statusLine = xvt_win_create(WIN_PLAIN, &status, "", 0, win, 0, 0, PageWinStatusEventHandler,
                                        reinterpret_cast<long>(record));
    if (record->statusLine) PageWinInitStatusLine(record->statusLine);
    SiteboxWinSetTitle(record);
    // The zoom number rises as the user zooms out, so Zoom Out is off at the greatest number and
    // Zoom In at the least.
    xvt_menu_set_item_enabled(win, MENU_ZOOM_OUT, record->zoom < SITEBOX_ZOOM_MAX ? TRUE : FALSE);
    xvt_menu_set_item_enabled(win, MENU_ZOOM_IN, record->zoom > SITEBOX_ZOOM_MIN ? TRUE : FALSE);
    GraphSetScrollBars(record);
    SiteboxWinFillPageList(win);
    GraphApplyFixedNodes(box);
    GraphLayout(record, box->graphKind);
    if (box->flags & SITEBOX_CORRUPTED) SiteboxWinStatusCorrupt(record);
    LoadSetViewBusy(record);
    SiteboxWinHookToolbar(win);
    GraphScrollToPage(record, box->firstPage);
}

void SiteboxWinDestroyed(WINDOW win) {
    SiteboxWin* record = SiteboxWinRecord(win);
    // The window leaves the list even when it carries no record; the record was fetched before
    // this because the data is about to be cleared.
    WinUnregisterSiteboxWin(win);
    if (!record) return;
    // Cleared before the record is freed, so that a late event of this window finds no record
    // instead of a freed one.
    xvt_vobj_set_data(win, 0);
    // Destroyed some other way than by its Sitebox's close (the program's
    // end): the Sitebox must not keep a record of a window that is gone.
    if (Sitebox* box = record->sitebox; box && box->window == record) SiteboxWinFree(box);
}

void SiteboxWinFocus(WINDOW win, int gained) {
    // The climb lets focus on the graph or a toolbar button count for the whole window. Losing the
    // focus changes nothing, so the record stays current until another one takes its place.
    SiteboxWin* record = RecordAbove(win);
    if (!record || !gained) return;
    CurrentWinRecord = record;
    WinHideActiveTools();
    SiteboxWinUpdateMenus(record);
}

void SiteboxWinSize(WINDOW win) {
    SiteboxWin* record = SiteboxWinRecord(win);
    // The size events of its making come before its graph.
    if (!record || !record->graph) return;
    RCT client = ClientRect(win);
    record->width = client.right - client.left;
    LayoutHeader(win, client);
    RCT graph = client;
    SiteboxWinGraphRect(win, &graph);
    int listLeft = OuterRect(xvt_win_get_ctl(win, SITEBOX_CTL_PAGE_LIST)).left;
    // The width is measured from the list's left side, not the graph's, so the window also keeps
    // some room for the list.
    if (graph.bottom - graph.top <= GRAPH_LEAST || graph.right - listLeft <= GRAPH_LEAST) {
        // The least window whose graph is more than that: the frame comes on
        // top of the client area.
        RCT outer = OuterRect(win);
        int extraW = (outer.right - outer.left) - (client.right - client.left);
        int extraH = (outer.bottom - outer.top) - (client.bottom - client.top);
        // With the list at 190 and a scroll bar of 16, the least client width is 190 + 30 + 1 + 16
        // = 237. The graph then ends at 221, which is 31 right of the list and just passes the
        // test above.
        int width = std::max<int>(client.right, listLeft + GRAPH_LEAST + 1 + int(Attr(ATTR_VSCROLL_WIDTH)));
        int height = std::max<int>(client.bottom, graph.top + GRAPH_LEAST + 1 + int(Attr(ATTR_HSCROLL_HEIGHT)) +
                                                      SITEBOX_STATUS_HEIGHT);
        WinEnsureMinSize(win, width + extraW, height + extraH);
        return;
    }
    RCT was = OuterRect(record->graph);
    // The status line is placed from the graph's rectangle, so when that has not changed both are
    // in place already.
    if (was.top == graph.top && was.left == graph.left && was.bottom == graph.bottom && was.right == graph.right)
        return;
    xvt_vobj_move(record->graph, &graph);
    // Read after the move, since the record must hold the new inner size when the scroll bars are
    // set from it.
    RCT inside = ClientRect(record->graph);
    record->graphWidth = inside.right - inside.left;
    record->graphHeight = inside.bottom - inside.top;
    GraphSetScrollBars(record);
    RCT status = StatusRect(graph);
    if (record->statusLine) xvt_vobj_move(record->statusLine, &status);
}

void SiteboxWinGraphRect(WINDOW win, RCT* rect) {
    if (!rect) return;
    RCT word = OuterRect(xvt_win_get_ctl(win, SITEBOX_CTL_WORD));
    int top = std::max(word.bottom + 12, SITEBOX_HEADER_BOTTOM);
    // A client area 600 by 500 with bars of 16 gives a bottom of 500 - 16 - 28 = 456 and a right
    // side of 584. In a very low window the bottom stays 20 below the top, so the rectangle never
    // turns upside down.
    int bottom = std::max(rect->bottom - int(Attr(ATTR_HSCROLL_HEIGHT)) - SITEBOX_STATUS_HEIGHT, top + 20);
    rect->top = short(top);
    rect->right = short(rect->right - Attr(ATTR_VSCROLL_WIDTH));
    rect->bottom = short(bottom);
}

void SiteboxWinDrawIndicator(WINDOW win, const RCT* update) {
    SiteboxWin* record = SiteboxWinRecord(win);
    RCT client = ClientRect(win);
    RCT header{0, client.left, short(SITEBOX_HEADER_BOTTOM), client.right};
    // Without an update rectangle the header is drawn whatever has changed.
    if (update && !Meets(*update, header)) return;
    // The whole header is painted over first, so nothing of a former word or picture shows
    // through.
    PageWinFillRect(win, header, PAGE_LIGHT_GREY);
    std::string word = Title(xvt_win_get_ctl(win, SITEBOX_CTL_WORD), WORD_LIMIT);
    int leading = 0, ascent = 0, descent = 0;
    xvt_dwin_get_font_metrics(win, &leading, &ascent, &descent);
    xvt_dwin_set_fore_color(win, COLOR_BLACK);
    // The kit places text by its baseline; adding the ascent puts the top of the letters at
    // WORD_TOP.
    xvt_dwin_draw_text(win, WORD_LEFT, WORD_TOP + ascent, word.c_str(), int(word.size()));
    bool modified = record && record->sitebox && (record->sitebox->flags & SITEBOX_MODIFIED);
    if (IMAGE picture = IndicatorPicture(modified)) {
        short w = 0, h = 0;
        xvt_image_get_dimensions(picture, &w, &h);
        // The source is the whole picture at its own size, fitted into the fixed 26 by 32
        // rectangle.
        RCT source{0, 0, h, w};
        xvt_dwin_draw_image(win, picture, &INDICATOR_PICTURE, &source);
    }
}

void SiteboxWinClose(SiteboxWin* record) {
    if (!record) return;
    if (record->sitebox) {
        // Closing goes through the Sitebox, which may take the record with it; nothing here may
        // use the record afterwards. A record without a Sitebox has only its window to destroy.
        SiteboxClose(record->sitebox);
    } else if (record->window && xvt_vobj_is_valid(record->window)) {
        xvt_vobj_destroy(record->window);
    }
}

void SiteboxWinKey(WINDOW win, EVENT* ev) {
    SiteboxWin* record = RecordAbove(win);
    if (!record || !ev) return;
    // The key may have come from the graph or a button, while the commands are given the frame.
    WINDOW frame = record->window;
    switch (ev->v.chr.ch) {
    case K_BS:
    case K_DEL: SiteboxWinDelete(frame); break;
    case KEY_CTRL_T: SiteboxWinSetStationery(frame); break;
    case KEY_CTRL_W:
        if (ev->v.chr.shift)
            WebizeCommand(frame);
        else
            xvt_scr_beep();
        break;
    case K_COPY:
        // The two differ without a selection: Copy URL then copies the Sitebox's base, while Copy
        // beeps.
        if (ev->v.chr.control)
            SiteboxWinCopyURL(frame);
        else
            SiteboxWinCopy(frame);
        break;
    case K_CUT: SiteboxWinCut(frame); break;
    case K_PASTE: SiteboxWinPaste(frame); break;
    case K_OPEN: CmdOpen(NULL_WIN); break;
    case K_STOP: PageWinStop(frame); break;
    default: xvt_scr_beep(); break;
    }
}

void SiteboxWinPickHome(WINDOW win) {
    SiteboxWin* record = SiteboxWinRecord(win);
    Sitebox* box = record ? record->sitebox : nullptr;
    WINDOW list = xvt_win_get_ctl(win, SITEBOX_CTL_PAGE_LIST);
    if (!box || !list) return;
    // The list's index counts only listed pages, so it must go through PageAtRow and not be
    // counted off along the whole chain.
    if (SiteboxPage* page = PageAtRow(box, xvt_list_get_sel_index(list))) {
        // The manifest keeps the home page first: a new one is a change.
        if (page != box->firstPage) {
            SiteboxSetHome(box, page);
            SiteboxMarkDirty(box);
        }
    } else {
        InternalError("Couldn't find first page");
        xvt_list_set_sel(list, 0, TRUE);
    }
    // Setting the home page changes which page comes first, and with it the rows, so the list is
    // filled again and its first row selected.
    SiteboxWinFillPageList(win);
    GraphRelayout(box);
    GraphScrollToPage(record, box->firstPage);
}

void SiteboxWinToolButton(WINDOW win, long button) {
    SiteboxWin* record = SiteboxWinRecord(win);
    WINDOW toolbar = xvtcm_get_ctl_window(win, SITEBOX_CTL_TOOLBAR);
    // A button or toolbar that is not found is skipped, and the action below runs all the same.
    if (WINDOW ctl = toolbar_get_ctl_window(toolbar, button)) xvtcm_picbutton_set_state(ctl, PB_UP);
    switch (button) {
    case SITEBOX_BUTTON_NEW_SITEBOX: SiteboxCreateEmpty(); break;
    case SITEBOX_BUTTON_NEW_PAGE: DocNewPage(record ? record->sitebox : nullptr); break;
    case SITEBOX_BUTTON_OPEN: CmdOpen(NULL_WIN); break;
    case SITEBOX_BUTTON_IMPORT: SiteboxWinImport(win); break;
    case SITEBOX_BUTTON_SAVE_AS: SiteboxWinSaveAs(record); break;
    case SITEBOX_BUTTON_STOP: PageWinStop(win); break;
    default: break;
    }
}

void SiteboxWinSetTitle(SiteboxWin* record) {
    if (!record || !record->window || !record->sitebox) return;
    char word[64];
    // The word comes from the resources, with the plain English one when it cannot be read.
    std::string title = xvt_res_get_str(STRING_SITEBOX, word, sizeof word) ? word : "Sitebox";
    const char* base = record->sitebox->base ? record->sitebox->base : "";
    const char* last = NameLastPart(base);
    // A base of 160 characters ending in "site" gives "Sitebox: ...site"; one of 150 is still
    // shown whole. Of a long last part the first 150 characters are taken.
    if (std::strlen(base) > TITLE_BASE_LIMIT) {
        title += ": ...";
        title.append(last, std::min(std::strlen(last), TITLE_BASE_LIMIT));
    } else {
        title += ": ";
        title += base;
    }
    WinSetSiteboxWinTitle(record->window, title.c_str());
    PlatSetIconTitle(record->window, last);
}

void SiteboxWinFillPageList(WINDOW win) {
    SiteboxWin* record = SiteboxWinRecord(win);
    WINDOW list = xvt_win_get_ctl(win, SITEBOX_CTL_PAGE_LIST);
    if (!record || !record->sitebox || !list) return;
    Sitebox* box = record->sitebox;
    // The list is held still while it is emptied and filled, and let go once the rows and the
    // selection are set.
    xvt_list_suspend(list);
    xvt_list_clear(list);
    int rows = 0;
    for (SiteboxPage* page = box->firstPage; page; page = page->next) {
        if (!IsListed(box, page)) continue;
        // Rows are appended in the order of the chain, which PageAtRow relies on; a null or empty
        // title gives way to the name.
        xvt_list_add(list, -1, page->title && *page->title ? page->title : page->name);
        ++rows;
    }
    if (rows) xvt_list_set_sel(list, 0, TRUE);
    xvt_list_resume(list);
    SiteboxWinUpdateMenus(record);
}

void SiteboxWinUpdateMenus(SiteboxWin* record) {
    if (!record || !record->window || !xvt_vobj_is_valid(record->window)) return;
    WINDOW win = record->window;
    SiteboxPage* page = record->selected;
    // A page without a Doc counts as named, since only an open Doc can be untitled.
    bool named = page && !(page->document && (page->document->flags & DOC_UNTITLED));
    // These are the two formats SiteboxWinPaste reads, so Paste is offered only when one of them
    // is there.
    bool link = PlatClipboardHasFormat(CB_APPL, "LINK") || PlatClipboardHasFormat(CB_APPL, "XLNK");
    xvt_menu_set_item_enabled(win, MENU_COPY, page ? TRUE : FALSE);
    xvt_menu_set_item_enabled(win, MENU_CLEAR, page ? TRUE : FALSE);
    xvt_menu_set_item_enabled(win, MENU_CUT, named ? TRUE : FALSE);
    xvt_menu_set_item_enabled(win, MENU_PASTE, link ? TRUE : FALSE);
    xvt_menu_set_item_enabled(win, MENU_PASTE_URL, link ? TRUE : FALSE);
}

void SiteboxWinStatus(SiteboxWin* record, const char* text) { ShowStatus(record, text); }

void SiteboxWinStatusCorrupt(SiteboxWin* record) {
    if (!record) return;
    bool corrupted = record->sitebox && (record->sitebox->flags & SITEBOX_CORRUPTED);
    // The empty text matters as much as the note: it wipes the hover text of the button the
    // pointer has just left.
    ShowStatus(record, corrupted ? CORRUPTED_NOTE : "");
}

void SiteboxWinHookToolbar(WINDOW win) {
    WINDOW toolbar = xvtcm_get_ctl_window(win, SITEBOX_CTL_TOOLBAR);
    if (!toolbar) return;
    // Hooked once: a hook must never be taken for the handler it replaced.
    if (EVENT_HANDLER own = xvt_win_get_handler(toolbar); own != SiteboxToolbarAreaHook) {
        // Only the first handler found is kept, for the later bars share it;
        // SiteboxToolbarAreaHook passes its events on to it.
        if (!g_toolbarHandler) g_toolbarHandler = own;
        xvt_win_set_handler(toolbar, SiteboxToolbarAreaHook);
    }
    for (long id : HOOKED_BUTTONS) {
        WINDOW button = toolbar_get_ctl_window(toolbar, id);
        if (!button) continue;
        EVENT_HANDLER own = xvt_win_get_handler(button);
        // Passing the hook over keeps it out of g_buttonHandler; stored there, it would call
        // itself without end.
        if (own == SiteboxToolbarHook) continue;
        if (!g_buttonHandler) g_buttonHandler = own;
        xvt_win_set_handler(button, SiteboxToolbarHook);
    }
}

long SiteboxToolbarAreaHook(WINDOW toolbar, EVENT* ev) {
    // The move is only watched, not used up: it goes on to the kit's handler like the other
    // events.
    if (ev->type == E_MOUSE_MOVE)
        if (SiteboxWin* record = RecordAbove(toolbar)) SiteboxWinStatusCorrupt(record);
    return g_toolbarHandler ? g_toolbarHandler(toolbar, ev) : 0;
}

const char* SiteboxToolName(const char* title) {
    static const char* const NAMES[] = {"New Sitebox", "New Page in Sitebox", "Open", "Import File", "Save As"};
    if (!title || title[0] != '#') return "";
    // The third character picks the name: "#720" has '2' there and gives "Open". A shorter title
    // fails at its closing NUL before anything beyond it is read.
    if (title[1] == '7' && title[2] >= '0' && title[2] <= '4') return NAMES[title[2] - '0'];
    if (title[1] == '5' && title[2] == '4') return "Abort Communication";
    return "";
}

long SiteboxToolbarHook(WINDOW button, EVENT* ev) {
    SiteboxWin* record = RecordAbove(button);
    switch (ev->type) {
    case E_CHAR:
        SiteboxWinKey(button, ev);
        return 0;
    case E_MOUSE_DOWN:
    case E_MOUSE_DBL: {
        // A disabled button swallows the press: it is not marked as held, so the release that
        // follows does nothing either.
        int state = xvtcm_picbutton_get_state(button);
        if (state == PB_DISABLED || state == PB_DISABLED_LATCHED) return 0;
        xvtcm_picbutton_set_data(button, TRACK_HELD | TRACK_INSIDE);
        xvtcm_picbutton_set_state(button, PB_DOWN);
        // With the pointer trapped, moves and the release reach this button even when they happen
        // outside it, which the tracking needs.
        xvt_win_trap_pointer(button);
        return 0;
    }
    case E_MOUSE_MOVE: {
        long data = xvtcm_picbutton_get_data(button);
        if (data & TRACK_HELD) {
            PNT p = ev->v.mouse.where;
            // The button counts as 35 pixels square, 0 to 34 with both ends included.
            long inside = p.v >= 0 && p.v <= 34 && p.h >= 0 && p.h <= 34 ? TRACK_INSIDE : 0;
            // The picture changes only when the pointer crosses the edge, not at each move.
            if (inside != (data & TRACK_INSIDE)) {
                xvtcm_picbutton_set_state(button, inside ? PB_DOWN : PB_UP);
                xvtcm_picbutton_set_data(button, TRACK_HELD | inside);
            }
        } else if (record && CurrentWinRecord == record) {
            ShowStatus(record, SiteboxToolName(Title(button).c_str()));
        }
        return 0;
    }
    case E_MOUSE_UP: {
        // Read before it is cleared below, because the decision whether to act depends on it.
        long data = xvtcm_picbutton_get_data(button);
        // The trap is released only if this button owns it, so that another window's trap is left
        // alone.
        if (KitPointerTrapOwner() == button) xvt_win_release_pointer();
        xvtcm_picbutton_set_data(button, 0);
        if (data & TRACK_HELD) xvtcm_picbutton_set_state(button, PB_UP);
        // Released outside the button: no action.
        if (!(data & TRACK_INSIDE) || !(data & TRACK_HELD)) return 0;
        break;
    }
    default: break;
    }
    // Of the presses, moves and releases handled above, only a release inside a held button gets
    // here, and the kit's handler takes it from there.
    return g_buttonHandler ? g_buttonHandler(button, ev) : 0;
}

void SiteboxWinCopyURL(WINDOW win) {
    SiteboxWin* record = RecordAbove(win);
    Sitebox* box = record ? record->sitebox : nullptr;
    if (!box) return;
    SiteboxPage* page = record->selected;
    if (!page) {
        ClipCopyLink(record, box->base, box->title, 0);
        return;
    }
    if (page->document && (page->document->flags & DOC_UNTITLED)) {
        MsgNote(STRING_UNSAVED_PAGE);
        return;
    }
    // An external page's name is used as it stands; the name of another page is joined to the
    // base, an empty one when the Sitebox has none.
    std::string url = IsExternal(page) ? std::string(page->name) : NameJoinString(box->base ? box->base : "", page->name);
    ClipCopyLink(record, url.c_str(), page->title, 0);
}

void SiteboxWinCopy(WINDOW win) {
    SiteboxWin* record = RecordAbove(win);
    if (record && record->selected)
        SiteboxWinCopyURL(win);
    else
        xvt_scr_beep();
}

void SiteboxWinCut(WINDOW win) {
    SiteboxWin* record = RecordAbove(win);
    if (!record || !record->selected) {
        xvt_scr_beep();
        return;
    }
    // A page never stored has nothing to keep: clearing it would lose it.
    SiteboxPage* page = record->selected;
    // Tested again although the menu turns Cut off for an untitled page: the cut key does not go
    // through the menu, and a new page with a title leaves the item on.
    if (page->document && (page->document->flags & (DOC_UNTITLED | DOC_IS_NEW))) {
        MsgNote(STRING_UNSAVED_PAGE);
        return;
    }
    // The order matters: ClearPage keeps the content for pasting only when this page is the newest
    // copied link, which the Copy makes it.
    SiteboxWinCopy(win);
    ClearPage(win, true);
}

void SiteboxWinDelete(WINDOW win) { ClearPage(win, false); }

void SiteboxWinPaste(WINDOW win) {
    SiteboxWin* record = RecordAbove(win);
    if (!record || !record->sitebox || !xvt_cb_open(FALSE)) {
        xvt_scr_beep();
        return;
    }
    long size = 0;
    std::string url;
    bool cutPage = false;
    // A plain link is taken first; "XLNK" is looked at only when there is no "LINK".
    if (const char* link = xvt_cb_get_data(CB_APPL, "LINK", &size)) {
        url = LinkBlockUrl(link, size);
    } else if (const char* cut = xvt_cb_get_data(CB_APPL, "XLNK", &size)) {
        url = LinkBlockUrl(cut, size);
        cutPage = true;
    }
    // The URL is in a string of its own by now, so the block can be freed. The clipboard is closed
    // before an import or a question can start.
    xvt_cb_free_data();
    xvt_cb_close();
    if (url.empty()) {
        xvt_scr_beep();
        return;
    }
    if (cutPage)
        PasteCutPage(record->sitebox, url);
    else
        SiteboxImport(record->sitebox, url.c_str(), -1, -1);
}

void SiteboxWinSetStationery(WINDOW win) {
    SiteboxWin* record = RecordAbove(win);
    Sitebox* box = record ? record->sitebox : nullptr;
    if (!box) return;
    SiteboxPage* page = record->selected;
    // Without a selection this test is passed over, which is how the stationery is cleared.
    if (page && (!(page->flags & SITEBOX_PAGE_MEMBER) || IsExternal(page))) {
        MsgErrorf("Stationery file must be in the Sitebox");
        return;
    }
    // The Sitebox owns this string: the old one is freed and a copy of the page's name stored, so
    // it does not depend on how long the page lives.
    MemFree(box->stationery);
    box->stationery = page ? StrDup(page->name) : nullptr;
}
