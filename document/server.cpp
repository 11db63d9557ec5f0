/*
 * Builds requests for addresses under "/MG/" and hands them to the submit and save routines. Where
 * the user picks the server, a modal dialog runs first, and its steps share one DestinationRun on
 * the caller's stack, reached through the dialog window's data. The archive, permission and price
 * requests ask nothing: they take the host from the window's own page URL. A link suggestion
 * request goes further and locks the page before storing it to the chosen server.
 */
#include "document/server.h"

#include <cstring>
#include <string>

#include "document/load.h"
#include "document/save.h"
#include "kit/dm.h"
#include "kit/list.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/form.h"
#include "lib/memory.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

constexpr int32_t SERVER_BUFFER = 500;
constexpr long STRING_SAVE_AS = 581;
constexpr long STRING_NO_PERMISSIONS = 635;
constexpr long STRING_WAITING_FOR_SUGGESTIONS = 367;
constexpr const char* NOT_LOCAL = "This is not applicable to local files";

// One run of the Destination dialog.
struct DestinationRun {
    int16_t purpose;
    // The caller's memory, written by OK alone; after a cancel it holds what it held before.
    char* buffer;
    int32_t size;
    int answer;
};

// The list position chosen last, for this run of the program.
int32_t g_chosen = 0;
std::string g_windowPage;

// A text that fills the buffer may have been cut, so it is read again into twice the space. With
// 256 bytes, 254 characters are accepted at once, while 255 lead to a second try with 512.
std::string Text(WINDOW ctl) {
    if (!ctl) return std::string();
    std::string text(256, '\0');
    for (;;) {
        xvt_vobj_get_title(ctl, text.data(), static_cast<long>(text.size()));
        size_t length = strnlen(text.data(), text.size());
        if (length + 1 < text.size()) return text.substr(0, length);
        text.assign(text.size() * 2, '\0');
    }
}

// The buffer starts empty, so a lookup that writes nothing gives an empty string.
std::string StringText(long id) {
    char text[256] = "";
    xvt_res_get_str(id, text, sizeof text);
    return text;
}

DestinationRun* RunOf(WINDOW dlg) { return reinterpret_cast<DestinationRun*>(xvt_vobj_get_data(dlg)); }

// A purpose without its own case, such as SERVER_PURPOSE_PUBLISH, gets the STRING_SAVE_AS title.
long TitleOf(int16_t purpose) {
    switch (purpose) {
    case SERVER_PURPOSE_DESCRIBE_PAGE: return 575;
    case SERVER_PURPOSE_SEARCH: return 577;
    case SERVER_PURPOSE_LINKS: return 579;
    case SERVER_PURPOSE_ADMIN: return 651;
    default: return STRING_SAVE_AS;
    }
}

// The server's request URL: the server, one '/', "MG/" and the operation.
std::string Operation(const char* server, const char* operation) {
    std::string url = server;
    if (url.empty() || url.back() != '/') url += '/';
    return url + "MG/" + operation;
}

// Where the scheme and host of a URL end (its first '/' after "://"), npos
// when it has no path; false for a name without "://".
bool SplitHost(const std::string& url, size_t* slash) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    *slash = url.find('/', scheme + 3);
    return true;
}

// The record a request of the window's is for: its page's view or its
// Sitebox window's record; null for any other window.
void* RecordOf(WINDOW win) {
    if (!win) return nullptr;
    if (PageView* view = PageWinViewOf(win); view && view->tag == PAGEVIEW_TAG) return view;
    auto* sbw = reinterpret_cast<SiteboxWin*>(xvt_vobj_get_data(win));
    if (sbw && sbw->tag == SITEBOX_WIN_TAG) return sbw;
    return nullptr;
}

std::string PageOf(WINDOW win) {
    void* record = RecordOf(win);
    if (!record) return std::string();
    // Reads the tag through the start of the record, so it must stay the first 16-bit member of
    // both PageView and SiteboxWin.
    if (*static_cast<uint16_t*>(record) == PAGEVIEW_TAG) {
        auto* view = static_cast<PageView*>(record);
        return view->doc && view->doc->url ? view->doc->url : "";
    }
    auto* sbw = static_cast<SiteboxWin*>(record);
    return sbw->sitebox && sbw->sitebox->base ? sbw->sitebox->base : "";
}

// A chosen server in a buffer of the size the requests use, or "".
std::string Pick(int16_t purpose) {
    // An empty result stands for a cancel and also for a choice such as "Name ()", whose brackets
    // hold nothing; callers need just one test for both.
    char server[SERVER_BUFFER] = "";
    if (!ServerPickDestination(purpose, server, sizeof server)) return std::string();
    return server;
}

}  // namespace

int ServerPickDestination(int16_t purpose, char* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    // The answer starts at 0, so a dialog that ends without OK counts as cancelled. The run lives
    // on this stack frame, which has to outlast the dialog; that is why it is modal.
    DestinationRun run{purpose, buffer, size, 0};
    if (!WinCreateDialog(WIN_MODAL, DESTINATION_DIALOG, 0, DestinationDlgEventHandler, reinterpret_cast<long>(&run))) {
        xvt_dm_post_error("Can't open dialog");
        return 0;
    }
    return run.answer;
}

void ServerDestFill(WINDOW dlg) {
    DestinationRun* run = RunOf(dlg);
    if (!run) return;
    std::string prompt = StringText(run->purpose).substr(0, 210);
    if (WINDOW text = xvt_win_get_ctl(dlg, DESTINATION_PROMPT)) xvt_vobj_set_title(text, prompt.c_str());
    xvt_vobj_set_title(dlg, StringText(TitleOf(run->purpose)).c_str());
    WINDOW combo = xvt_win_get_ctl(dlg, DESTINATION_SERVER);
    if (combo) {
        const PrefPair* rows = PrefGetServers();
        int32_t i = 0;
        for (; rows && rows[i].first; ++i) {
            std::string row = std::string(rows[i].first).substr(0, 200);
            xvt_list_add(combo, i, row.c_str());
            // List positions equal row numbers in the server table, which is what g_chosen holds.
            // If the table is now shorter than that, no row is preselected.
            if (i == g_chosen) xvt_vobj_set_title(combo, row.c_str());
        }
        xvt_scr_set_focus_vobj(combo);
    }
    // Sets OK for the text the dialog opens with, before the user has changed anything.
    ServerDestTextChanged(dlg);
}

void ServerDestTextChanged(WINDOW dlg) {
    if (WINDOW ok = xvt_win_get_ctl(dlg, DESTINATION_OK))
        xvt_vobj_set_enabled(ok, !Text(xvt_win_get_ctl(dlg, DESTINATION_SERVER)).empty());
}

void ServerDestOk(WINDOW dlg) {
    DestinationRun* run = RunOf(dlg);
    if (!run) return;
    std::string choice = Text(xvt_win_get_ctl(dlg, DESTINATION_SERVER));
    if (choice.empty()) return;
    const PrefPair* rows = PrefGetServers();
    int32_t at = -1;
    for (int32_t i = 0; rows && rows[i].first; ++i)
        if (choice == rows[i].first) {
            at = i;
            break;
        }
    if (at < 0) {
        // The user typed it: a server the program may trust with requests.
        PrefAddServer(choice.c_str());
        // Fetched again, as adding a server may have moved the table. If the new row is still not
        // found, g_chosen keeps its old value.
        rows = PrefGetServers();
        for (int32_t i = 0; rows && rows[i].first; ++i)
            if (choice == rows[i].first) at = i;
    }
    if (at >= 0) g_chosen = at;
    if (size_t open = choice.find('('); open != std::string::npos) {
        // Without its ')' the rest of the text is the server.
        size_t close = choice.find(')', open + 1);
        choice = choice.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    std::snprintf(run->buffer, size_t(run->size), "%s", choice.c_str());
    // Set before the dialog is destroyed, since ServerPickDestination returns this value once the
    // modal run ends.
    run->answer = 1;
    xvt_vobj_destroy(dlg);
}

void ServerDestCancel(WINDOW dlg) {
    if (DestinationRun* run = RunOf(dlg)) run->answer = 0;
    xvt_vobj_destroy(dlg);
}

// The pointer is good until the next call, which overwrites the shared string.
const char* ServerWindowPage(WINDOW win) {
    g_windowPage = PageOf(win);
    return g_windowPage.c_str();
}

void ServerArchiveVersions(WINDOW win) {
    std::string page = PageOf(win);
    if (page.empty()) {
        xvt_scr_beep();
        return;
    }
    size_t slash;
    if (!SplitHost(page, &slash)) {
        xvt_dm_post_error("%s", NOT_LOCAL);
        return;
    }
    std::string url = page.substr(0, slash) + "/MG/ArchiveVersions" + (slash == std::string::npos ? "" : page.substr(slash));
    SubmitURL(url.c_str(), RecordOf(win), 1, 0, 0, page.c_str());
}

Crud* ServerSearch(WINDOW win) {
    std::string server = Pick(SERVER_PURPOSE_SEARCH);
    if (server.empty()) return nullptr;
    return SubmitURLTitled(Operation(server.c_str(), "GetSearchFormPicker").c_str(), RecordOf(win),
                           "Pelicarte: Search");
}

// The name is checked before the dialog, so a local file is refused without asking for a server.
// The sitebox argument changes only the dialog's purpose; the request sent is the same.
Crud* ServerDescribe(const char* url, int16_t sitebox) {
    if (!url || !NameIsUrl(url)) {
        xvt_dm_post_error("%s", NOT_LOCAL);
        return nullptr;
    }
    std::string server = Pick(sitebox ? SERVER_PURPOSE_DESCRIBE_SITEBOX : SERVER_PURPOSE_DESCRIBE_PAGE);
    if (server.empty()) return nullptr;
    NameValueList* form = FormNew("MG", Operation(server.c_str(), "GetMetaTables").c_str(), 0);
    if (!form) return nullptr;
    FormAdd(form, "Url", url);
    return LoadSubmitRequest(form, nullptr, "Pelicarte: Describe");
}

// The window plays no part: the request is submitted without a record.
Crud* ServerAdmin(WINDOW) {
    std::string server = Pick(SERVER_PURPOSE_ADMIN);
    if (server.empty()) return nullptr;
    return SubmitURLTitled(Operation(server.c_str(), "Admin").c_str(), nullptr, "Pelicarte: Admin");
}

Crud* ServerPermPriceForm(WINDOW win, int16_t form, int16_t method) {
    std::string page = PageOf(win);
    if (page.empty()) {
        xvt_scr_beep();
        return nullptr;
    }
    size_t slash;
    if (!SplitHost(page, &slash)) {
        if (form)
            MsgError(STRING_NO_PERMISSIONS);
        else
            xvt_dm_post_error("%s", NOT_LOCAL);
        return nullptr;
    }
    std::string url = page.substr(0, slash) + (form ? "/MG/GetPermForm" : "/MG/GetPriceForm");
    std::string path = slash == std::string::npos ? "/" : page.substr(slash);
    NameValueList* list = FormNew("MG", url.c_str(), 0);
    if (!list) return nullptr;
    if (method != SERVER_METHOD_NONE) FormAdd(list, "method", method == -1 ? "POST" : method == 0 ? "PUT" : "GET");
    FormAdd(list, "url", path.c_str());
    return LoadSubmitRequest(list, nullptr, "Pelicarte: Cost/Permissions");
}

Crud* ServerPermissions(WINDOW win, int16_t method) { return ServerPermPriceForm(win, 1, method); }

Crud* ServerPricing(WINDOW win, int16_t method) { return ServerPermPriceForm(win, 0, method); }

void ServerRequestLinks(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG || !view->doc) {
        xvt_scr_beep();
        return;
    }
    // A page already out for suggestions (or being saved) says so quietly:
    // the edit guard's warning box would say the same louder.
    if (view->doc->flags & DOC_LOCKED) {
        PageWinSetStatus(view, "Wait for operation to finish");
        xvt_scr_beep();
        return;
    }
    if (PageWinEditRefused(view)) return;
    // Takes a title still being typed into the page first, so that the stored page includes it.
    if (view->doc->flags2 & DOC2_TITLE_EDITING) PageWinCommitTitle(win);
    // The id is kept beside the pointer because another Doc could take the view's place while the
    // dialog is open.
    int64_t docId = view->doc->id;
    std::string server = Pick(SERVER_PURPOSE_LINKS);
    if (server.empty()) return;
    // The dialog was modal, but the page it was asked for may have gone
    // meanwhile (a reply shown in the window, the Doc closed).
    if (!xvt_vobj_is_valid(win) || PageWinViewOf(win) != view || !view->doc || view->doc->id != docId) return;
    Doc* doc = view->doc;
    // Checked a second time, since a load or store may have locked the page during the dialog.
    if (doc->flags & DOC_LOCKED) {
        PageWinSetStatus(view, "Wait for operation to finish");
        xvt_scr_beep();
        return;
    }
    // Locked before the store starts and not unlocked here on success: the lock has to last until
    // the reply is handled.
    doc->flags |= DOC_LOCKED;
    PageWinUpdateDocNavButtons(doc);
    PageWinUpdateCursor(view);
    // A page that cannot be written has been unlocked again, its failure shown.
    if (!SavePageWith(doc, Operation(server.c_str(), "PeliLink").c_str(), 0, view, 1, nullptr)) return;
    PageWinSetStatus(view, StringText(STRING_WAITING_FOR_SUGGESTIONS).c_str());
    PageWinSetBusy(view, true);
}

// Only the remembered list position is reset; the string behind ServerWindowPage stays.
void ServerReset() { g_chosen = 0; }
