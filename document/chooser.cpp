/*
 * Runs the location dialog in which a page, Sitebox, folder or link target is picked, with a mode
 * number choosing its buttons, type list and filter. A Run, reached from the window's data and
 * accepted only while it is in g_runs, ties the caller's ChooserState to the rows on show.
 * ChooserCreate fills the controls and starts a listing; the reply arrives later in
 * ChooserListDone, and ChooserShowListing fills the lists or falls back to another folder. Picking
 * and typing change the field, and ChooserAccept passes the resolved name through the state's
 * buffer to the done routine, whose nonzero answer closes the dialog. Since a done routine may
 * destroy the dialog, the run has to be looked up again after calling one.
 */
#include "document/chooser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "document/auth.h"
#include "document/load.h"
#include "kit/ctl.h"
#include "kit/dm.h"
#include "kit/event.h"
#include "lib/xlocal/filesys.h"
#include "kit/list.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/crud.h"
#include "lib/mime.h"
#include "lib/store.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "lib/url.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/services.h"

namespace {

// Sizes the two per-mode arrays below. ChooserRun turns away modes outside 0 to 12, which keeps
// their indexing in range, so a new mode number has to raise this too.
constexpr int MODES = 13;
constexpr size_t FIELD_MAX = 256;         // the location field's text, as the dialog holds it
constexpr size_t LISTING_LINE_MAX = 4096; // a longer listing line is no entry
// ChooserAccept refuses a name that leaves no room for the terminating null, so the longest
// directory name taken is 599 bytes.
constexpr int32_t CREATE_DIR_BUFFER = 600;
constexpr long STRING_CREATE_DIRECTORY = 663;
constexpr const char* DIR_TYPE = "application/x-pelidir";
constexpr const char* SITEBOX_TYPE = "application/x-pelidoc";
constexpr const char* BROWSE_TYPE = "application/x-pelibrowse";

// What a type list entry lets into the file list.
enum Filter { FILTER_ALL, FILTER_HTML, FILTER_IMAGES, FILTER_GIF, FILTER_JPEG, FILTER_XBM, FILTER_SOUNDS,
              // Sitebox and directory lines are sorted out in ChooserParseListing before Admits is
              // asked, so FILTER_SITEBOXES and FILTER_DIRS take effect there, as does the Sitebox
              // half of FILTER_SITEBOX_HTML.
              FILTER_VIDEOS, FILTER_SITEBOX_HTML, FILTER_SITEBOXES, FILTER_STYLES, FILTER_DIRS };

// A row's position in its array is also its index in the dialog's type list and the number kept in
// g_lastType, so rows and list entries have to stay in the same order.
struct TypeRow {
    const char* text;
    Filter filter;
};

const TypeRow IMAGE_TYPES[] = {{"Image", FILTER_IMAGES}, {"gif", FILTER_GIF}, {"jpeg", FILTER_JPEG},
                               {"xbm", FILTER_XBM}, {"All Files", FILTER_ALL}};
const TypeRow LINK_TYPES[] = {{"HTML", FILTER_HTML}, {"Image", FILTER_IMAGES}, {"Sound", FILTER_SOUNDS},
                              {"Video", FILTER_VIDEOS}, {"All Files", FILTER_ALL}};
// LastType starts page imports at row 2, "All Files"; moving rows here means changing that number
// as well.
const TypeRow IMPORT_TYPES[] = {{"HTML", FILTER_HTML}, {"Image", FILTER_IMAGES}, {"All Files", FILTER_ALL}};
const TypeRow OPEN_TYPES[] = {{"Sitebox or HTML Page", FILTER_SITEBOX_HTML}, {"HTML", FILTER_HTML},
                              {"Sitebox", FILTER_SITEBOXES}, {"All Files", FILTER_ALL}};

// Null rows mean that the mode has no type list: ChooserCreate then hides the control and FilterOf
// uses the hidden filter.
struct TypeList {
    const TypeRow* rows;
    int count;
    Filter hidden;  // the filter of a mode without a type list
};

// The counts are written by hand and bound the indexing in FilterOf and FillTypes, so they must
// match the arrays above.
TypeList TypesOf(int mode) {
    switch (mode) {
    case CHOOSER_IMAGE: return {IMAGE_TYPES, 5, FILTER_ALL};
    case CHOOSER_SITEBOX_IMPORT:
    case CHOOSER_LINK:
    case CHOOSER_MAP_LINK: return {LINK_TYPES, 5, FILTER_ALL};
    case CHOOSER_PAGE_IMPORT: return {IMPORT_TYPES, 3, FILTER_ALL};
    case CHOOSER_OPEN:
    case CHOOSER_DELETE:
    case CHOOSER_CREATE_DIR: return {OPEN_TYPES, 4, FILTER_ALL};
    case CHOOSER_STYLE: return {nullptr, 0, FILTER_STYLES};
    case CHOOSER_WEBIZE: return {nullptr, 0, FILTER_DIRS};
    default: return {nullptr, 0, FILTER_ALL};
    }
}

// A choice outside the list, such as the -1 of a list without a selection, falls back to row 0.
// For CHOOSER_PAGE_IMPORT, 1 gives FILTER_IMAGES and -1 gives FILTER_HTML.
Filter FilterOf(int mode, int choice) {
    TypeList list = TypesOf(mode);
    if (!list.rows) return list.hidden;
    return list.rows[choice >= 0 && choice < list.count ? choice : 0].filter;
}

// Types are compared by prefix, so "image/" lets in png as well as gif. Filters that name
// Siteboxes or directories end in the default here, because such lines do not get this far.
bool Admits(Filter filter, const std::string& type) {
    const char* t = type.c_str();
    switch (filter) {
    case FILTER_ALL: return true;
    case FILTER_HTML:
    case FILTER_SITEBOX_HTML: return StrIPrefix("text/html", t);
    case FILTER_IMAGES: return StrIPrefix("image/", t);
    case FILTER_GIF: return StrIPrefix("image/gif", t);
    case FILTER_JPEG: return StrIPrefix("image/jpeg", t);
    case FILTER_XBM: return StrIPrefix("image/x-xbitmap", t);
    case FILTER_SOUNDS: return StrIPrefix("audio/", t);
    case FILTER_VIDEOS: return StrIPrefix("video/", t);
    case FILTER_STYLES: return StrIPrefix("application/x-pelistyle", t);
    default: return false;
    }
}

struct ModeText {
    const char* action;
    const char* fieldLabel;
};

ModeText TextsOf(int mode) {
    switch (mode) {
    case CHOOSER_OPEN: return {"Open", "Location:"};
    case CHOOSER_DELETE: return {"Delete", "Location:"};
    case CHOOSER_SITEBOX_IMPORT:
    case CHOOSER_PAGE_IMPORT: return {"Import", "Location:"};
    case CHOOSER_SAVE_PAGE: return {"OK", "Page Location:"};
    case CHOOSER_SAVE_SITEBOX: return {"OK", "Sitebox Location:"};
    case CHOOSER_STYLE: return {"Open", "Location:"};
    case 7:
    case CHOOSER_CREATE_DIR: return {"Create", "Location:"};
    case CHOOSER_WEBIZE: return {"Webize", "Location:"};
    default: return {"OK", "Location:"};
    }
}

bool SaveMode(int mode) { return mode == CHOOSER_SAVE_PAGE || mode == CHOOSER_SAVE_SITEBOX; }
// ChooserRun returns while these dialogs are still open, so they work on a heap Run with its own
// state and buffer, and each has a slot in OpenSlot. The other modes keep the Run on the caller's
// stack.
bool Modeless(int mode) { return mode == CHOOSER_OPEN || mode == CHOOSER_DELETE || mode == CHOOSER_WEBIZE; }

// One run of the dialog: the state the done routine sees and what the
// dialog shows besides.
struct Run {
    // Points at ownState in a modeless run and at the caller's local state in a modal one.
    ChooserState* state = nullptr;
    ChooserState ownState{};          // a modeless run's copy
    std::vector<char> ownBuffer;      // and of the caller's buffer
    std::string listed;               // the location listed, ending with a separator
    // Row 0 is the listed location itself and row 1, where there is one, its parent; ".." and the
    // refresh after a deletion rely on that.
    std::vector<std::string> ancestors;  // the path list's rows
    // The order must be that of std::string's operator<, which the binary search in
    // ChooserMatchName uses, and index n must be row n of the list control.
    std::vector<std::string> files;      // the file list's rows, sorted with case
    std::vector<std::string> locations;  // what each locations list row lists
    // Zero once the reply has come or the request has been dropped.
    CrudId listingId = 0;
    CrudId mkdirId = 0;
    // What ChooserRun returns for a modal run; it stays 0 when the dialog closes without an
    // accepted name.
    int answer = 0;
};

// Context of a listing or a make-directory request.
struct RequestContext {
    // Created for one request and freed once: by the done routine, by SubmitFor when nothing could
    // be sent, by the release routine, or by the failure routine if the credential prompt took it
    // over.
    std::string location;
    // The window is kept rather than the Run, which may be deleted before the reply comes; RunOf
    // tells whether it is still there.
    WINDOW dlg;
};

// Indexed by mode and written by ChooserClose, so that the next chooser of the same mode starts
// where the last one ended. Held in memory for this process.
std::string g_lastLocation[MODES];
int g_lastType[MODES];
bool g_lastTypeSet = false;
WINDOW g_open[3];  // the modeless Open, Delete and Webize choosers
// The runs whose pointers may be followed. A pointer read from window data is looked up here
// before it is used, so a stale one is compared but not dereferenced.
std::set<Run*> g_runs;
// Runs whose accepted name waits for the task pump to unwind; ChooserRunQueued takes from the
// back.
std::vector<Run*> g_queue;  // newest last
std::string g_defaultFolder;

// Returns a reference so that ChooserClose can store through it. The defaults are filled in on
// first use, which lets ChooserReset restore them by clearing the flag alone.
int& LastType(int mode) {
    if (!g_lastTypeSet) {
        for (int& t : g_lastType) t = 0;
        g_lastType[CHOOSER_PAGE_IMPORT] = 2;
        g_lastTypeSet = true;
    }
    return g_lastType[mode];
}

WINDOW* OpenSlot(int mode) {
    switch (mode) {
    case CHOOSER_OPEN: return &g_open[0];
    case CHOOSER_DELETE: return &g_open[1];
    case CHOOSER_WEBIZE: return &g_open[2];
    default: return nullptr;
    }
}

// The folder a chooser starts in when nothing names one: the process's
// current folder, read once.
const std::string& DefaultFolder() {
    if (g_defaultFolder.empty()) {
        char cwd[4096];
        // "/home/a" becomes "/home/a/", while the root stays "/". A failed getcwd also gives the
        // root.
        g_defaultFolder = getcwd(cwd, sizeof cwd) ? cwd : "/";
        if (g_defaultFolder.back() != '/') g_defaultFolder += '/';
    }
    return g_defaultFolder;
}

// Null for a null or destroyed window and for one whose data is no registered run. Handlers and
// replies call this first and do nothing on null, which is how late events are dropped.
Run* RunOf(WINDOW dlg) {
    if (!dlg || !xvt_vobj_is_valid(dlg)) return nullptr;
    auto* run = reinterpret_cast<Run*>(xvt_vobj_get_data(dlg));
    return g_runs.count(run) ? run : nullptr;
}

WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

// Reads into 1024 bytes, four times FIELD_MAX, and cuts the result at the first null. A missing
// control reads as empty text.
std::string Text(WINDOW ctl) {
    if (!ctl) return std::string();
    std::string text(FIELD_MAX * 4, '\0');
    xvt_vobj_get_title(ctl, text.data(), long(text.size()));
    text.resize(strnlen(text.data(), text.size()));
    return text;
}

void SetText(WINDOW dlg, long id, const std::string& text) {
    if (WINDOW ctl = Ctl(dlg, id)) xvt_vobj_set_title(ctl, text.c_str());
}

void Show(WINDOW dlg, long id, bool shown) {
    if (WINDOW ctl = Ctl(dlg, id)) xvt_vobj_set_visible(ctl, shown);
}

bool IsUrl(const std::string& name) { return NameIsUrl(name.c_str()); }

// Where the directory part of a name ends: after its last '/', which for a
// URL must lie after the host.
size_t DirEnd(const std::string& name) {
    // For "/a/b.htm" the last slash is at 2 and the result is 3, so substr splits the name into
    // "/a/" and "b.htm". A name without a slash gives 0: all of it is the last part.
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return 0;
    if (IsUrl(name)) {
        size_t host = NameHostEnd(name.c_str());
        if (host == std::string::npos || slash < host) return name.size();
    }
    return slash + 1;
}

bool EndsWithSep(const std::string& name) { return !name.empty() && name.back() == '/'; }

// A location as a listable folder: absolute, ending with a separator.
std::string FolderOf(const std::string& location) {
    std::string folder = location;
    if (folder.empty()) return DefaultFolder();
    if (!IsUrl(folder) && folder[0] != '/') folder = DefaultFolder() + folder;
    if (!IsUrl(folder)) {
        // A path that cannot be made canonical is kept as typed, and the listing request then
        // decides what becomes of it.
        std::string canonical;
        if (NameCanonicalString(folder.c_str(), canonical)) folder = canonical;
    }
    // Added last, so that the separator is there whether or not the canonical form has one.
    // ChooserMatchName and the joining of names count on it.
    if (!EndsWithSep(folder)) folder += '/';
    return folder;
}

// The location and each folder above it, the location first.
std::vector<std::string> AncestorsOf(const std::string& location) {
    // "/a/b/" gives "/a/b/", "/a/" and "/": each turn drops the trailing separator and cuts after
    // the slash before it.
    std::vector<std::string> rows{location};
    std::string at = location;
    size_t floor = IsUrl(at) ? NameHostEnd(at.c_str()) : 0;
    if (floor == std::string::npos) return rows;
    while (at.size() > floor + 1) {
        at.pop_back();
        size_t slash = at.rfind('/');
        if (slash == std::string::npos || slash < floor) break;
        at.resize(slash + 1);
        rows.push_back(at);
    }
    return rows;
}

bool StartsNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && StrNICmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// What a locations list or server list row names: a server row may read
// "Name (URL)".
std::string RowTarget(const std::string& row) {
    size_t open = row.find('(');
    if (open == std::string::npos) return row;
    size_t close = row.find(')', open + 1);
    return row.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

void CopyToBuffer(ChooserState* state, const std::string& text) {
    if (!state->buffer || state->bufferSize <= 0) return;
    StrCopyFits(text.c_str(), text.size(), state->buffer, size_t(state->bufferSize));
}

void ChooserListLocation(WINDOW dlg, Run* run, std::string location);

// When a page is saved, the name without its extension is selected, so that typing replaces it and
// keeps the ending: in "/a/index.htm" the selection runs from 3 to 8, "index". A dot in a folder
// name lies before the start and is ignored. Other modes select the whole field.
void ChooserSelectBaseName(WINDOW dlg, Run* run) {
    WINDOW field = Ctl(dlg, CHOOSER_FIELD);
    if (!field) return;
    std::string text = Text(field);
    int first = int(DirEnd(text)), last = int(text.size());
    if (run->state->mode == CHOOSER_SAVE_PAGE) {
        size_t dot = text.rfind('.');
        if (dot != std::string::npos && int(dot) >= first) last = int(dot);
    } else {
        first = 0;
    }
    xvt_ctl_set_text_sel(field, first, last);
}

void ChooserSetButtonText(WINDOW dlg, Run* run) {
    SetText(dlg, CHOOSER_ACTION, TextsOf(run->state->mode).action);
    if (run->state->mode == CHOOSER_DELETE) SetText(dlg, CHOOSER_CANCEL, "Done");
}

void ChooserMatchName(WINDOW dlg, Run* run) {
    ChooserState* state = run->state;
    // The flag is up while this code sets the field itself. Without this check such a change would
    // overwrite the caller's buffer and search for a name nobody typed.
    if (state->flags & CHOOSER_FIELD_FROM_LIST) return;
    std::string text = Text(Ctl(dlg, CHOOSER_FIELD));
    CopyToBuffer(state, text);
    // A name can match only when the typed text lies directly in the listed folder; a further
    // slash in the rest means a deeper folder, which the next test rejects.
    if (run->files.empty() || !StartsNoCase(text, run->listed)) return;
    std::string name = text.substr(run->listed.size());
    if (!name.empty() && name[0] == '/') name.erase(0, 1);
    if (name.empty() || name.find('/') != std::string::npos) return;
    // Finds the name or else the last row sorting before it, or row 0 if there is none. With rows
    // a, c, e and the name "d": mid 1 is smaller, so low is 1; mid 2 is greater, so high is 2; mid
    // is then 1 again, equal to low, and "c" is the result.
    int32_t low = 0, high = int32_t(run->files.size()), mid = 0;
    for (;;) {
        mid = (low + high) / 2;
        if (mid == low || run->files[size_t(mid)] == name) break;
        if (run->files[size_t(mid)] < name)
            low = mid;
        else
            high = mid;
    }
    mid = std::clamp(mid, 0, int32_t(run->files.size()) - 1);
    if (mid != state->matchedIndex) {
        WINDOW list = Ctl(dlg, CHOOSER_FILES);
        // The row is selected first and cleared again unless it is the exact name, so a near match
        // is not left highlighted as if it had been picked.
        xvt_list_set_sel(list, mid, TRUE);
        if (run->files[size_t(mid)] != name) xvt_list_set_sel(list, mid, FALSE);
        state->matchedIndex = mid;
    }
}

void LocationChanged(WINDOW dlg, Run* run) {
    ChooserState* state = run->state;
    bool enabled = true;
    if (SaveMode(state->mode)) {
        std::string text = Text(Ctl(dlg, CHOOSER_FIELD));
        // The name check gets a null-terminated copy, so the field's own text is not handed out
        // for change.
        std::vector<char> name(text.begin(), text.end());
        name.push_back('\0');
        enabled = !text.empty() && !EndsWithSep(text) && !NameIsInvalid(name.data(), -1, false);
    }
    // The state last given to the button is kept in the flag bits, so the control is touched only
    // when the state changes. Outside the save modes the button is enabled whatever the field
    // holds.
    uint16_t now = enabled ? 0x0080 : 0;
    if ((state->flags & CHOOSER_BUTTON_MASK) != now) {
        state->flags = uint16_t((state->flags & ~CHOOSER_BUTTON_MASK) | now);
        if (WINDOW action = Ctl(dlg, CHOOSER_ACTION)) xvt_vobj_set_enabled(action, enabled);
    }
    ChooserMatchName(dlg, run);
}

// The done routine, or the queue while the request pump runs (a done
// routine may start requests and wait for them).
void ChooserComplete(WINDOW dlg, Run* run) {
    ChooserState* state = run->state;
    // A chooser in Open mode calls its done routine even inside the pump; the others wait for
    // ChooserRunQueued.
    if (TaskDepth() != 0 && state->mode != CHOOSER_OPEN) {
        // Pressing the button again while waiting must not queue the run twice, or its done
        // routine would run twice for one name.
        if (std::find(g_queue.begin(), g_queue.end(), run) == g_queue.end()) g_queue.push_back(run);
        return;
    }
    // Until RunOf has found the dialog again, neither run nor state may be touched: closing a
    // modeless chooser deletes both.
    int answer = state->done(state->owner, state->buffer, state);
    if (!RunOf(dlg)) return;  // the done routine closed the chooser
    run->answer = answer;
    if (answer) {
        ChooserClose(dlg);
    } else if (state->buffer && Text(Ctl(dlg, CHOOSER_FIELD)) != state->buffer) {
        // A refused name the done routine put right is offered again.
        SetText(dlg, CHOOSER_FIELD, state->buffer);
    }
}

// Listing requests.

void ChooserShowListing(WINDOW dlg, int status, const std::string& type, const std::string& body);

// Looked up by id because the request may have ended already, in which case a kept pointer would
// dangle.
void ForgetRequest(CrudId* id) {
    if (Crud* request = CrudFindById(*id)) CrudAbort(request);
    *id = 0;
}

void ReleaseContext(void* context) { delete static_cast<RequestContext*>(context); }

int ChooserListDone(void* context, StoreId reply);

// Submits a request of the context's location for its dialog, kept in the
// run by its id; a dialog gone meanwhile ends the context here.
Crud* SubmitFor(RequestContext* ctx, Crud* (*make)(const char*), CrudDoneFn done, CrudId Run::*kept) {
    // The context belongs to this routine from here on: after either outcome the caller must not
    // use it. The member pointer says which id to keep, so that listing and make-directory
    // requests share the code.
    Run* run = RunOf(ctx->dlg);
    Crud* request = run ? make(ctx->location.c_str()) : nullptr;
    if (!request) {
        delete ctx;
        return nullptr;
    }
    request->release = ReleaseContext;
    CrudSubmit(request, done, ctx);
    run->*kept = request->id;
    return request;
}

// Has the signature AuthQueueRetry expects, so the same routine sends the first request and the
// one repeated with credentials.
Crud* ChooserListStart(void* context) {
    return SubmitFor(static_cast<RequestContext*>(context), CrudNewBrowse, ChooserListDone, &Run::listingId);
}

// The prompt for a listing's credentials was cancelled.
void ChooserListFailed(void* context) {
    // A cancelled prompt is shown as status 401 with no body and so takes the same fallbacks as
    // any other listing that failed.
    auto* ctx = static_cast<RequestContext*>(context);
    if (Run* run = RunOf(ctx->dlg)) {
        run->listingId = 0;
        ChooserShowListing(ctx->dlg, 401, "text/plain", std::string());
    }
    delete ctx;
}

std::string ReadBody(StoreReader* reader) {
    std::string body;
    if (!reader) return body;
    for (int c; (c = StoreReaderGetc(reader)) >= 0;) body += char(c);
    return body;
}

int ChooserListDone(void* context, StoreId reply) {
    auto* ctx = static_cast<RequestContext*>(context);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    Run* run = RunOf(ctx->dlg);
    if (run) run->listingId = 0;
    // When the prompt takes the request, the context goes with it and must not be freed here. When
    // the queue returns null, the context is still this routine's and the 401 is shown as a
    // failure.
    if (run && info.status == 401 && AuthQueueRetry(ctx->location.c_str(), ChooserListStart, ctx, ChooserListFailed)) {
        if (reader) StoreClose(reader);
        return 1;
    }
    if (run) {
        if (info.flags & STORE_FROM_SERVER) LoadRememberServer(ctx->location.c_str());
        // The body is read out in full before the call, because showing a failed listing may start
        // the next one at once with a context of its own.
        ChooserShowListing(ctx->dlg, info.status, info.type ? info.type : "", ReadBody(reader));
    }
    if (reader) StoreClose(reader);
    delete ctx;
    return 1;
}

// The ancestors are worked out even without the control, since going up to the parent uses them.
// Selecting row 0 marks the current location, which ChooserPickAncestor ignores.
void FillPathList(WINDOW dlg, Run* run) {
    WINDOW paths = Ctl(dlg, CHOOSER_PATHS);
    run->ancestors = AncestorsOf(run->listed);
    if (!paths) return;
    xvt_list_clear(paths);
    for (const std::string& row : run->ancestors) xvt_list_add(paths, -1, row.c_str());
    xvt_list_set_sel(paths, 0, TRUE);
}

// The location is taken by value because callers pass run->listed or a row of run->ancestors, both
// of which are replaced below.
void ChooserListLocation(WINDOW dlg, Run* run, std::string location) {
    ChooserState* state = run->state;
    location = FolderOf(location);
    // The field keeps its last component under the new location.
    std::string text = Text(Ctl(dlg, CHOOSER_FIELD));
    // With "/a/x.htm" in the field and "/b/" as the new location, the field becomes "/b/x.htm". A
    // caller that wants no name carried over ends the field with a separator first.
    std::string last = text.substr(DirEnd(text));
    std::string field = location + last;
    if (SaveMode(state->mode) && !last.empty()) {
        // A name to save is fitted to the rules of the Sitebox at the new location, or to the
        // general ones (-1) when there is none. The array is padded to at least FIELD_MAX because
        // the name is put right in place.
        Sitebox* box = SiteboxFind(location.c_str());
        std::vector<char> name(field.begin(), field.end());
        name.resize(std::max(name.size() + 1, FIELD_MAX), '\0');
        int kind = box ? box->nameType : -1;
        if (NameIsInvalid(name.data(), kind, false)) NameMakeValid(name.data(), kind, false);
        field = name.data();
    }
    // Raised around the change so that ChooserMatchName leaves the buffer and the old rows alone;
    // LocationChanged at the end does that work once, with the new location in place.
    state->flags |= CHOOSER_FIELD_FROM_LIST;
    SetText(dlg, CHOOSER_FIELD, field);
    state->flags &= uint16_t(~CHOOSER_FIELD_FROM_LIST);
    if (WINDOW f = Ctl(dlg, CHOOSER_FIELD)) xvt_ctl_set_text_sel(f, int(field.size()), int(field.size()));
    SetText(dlg, CHOOSER_STATUS, "(reading...)");
    run->listed = location;
    FillPathList(dlg, run);
    // Until the reply clears this, ChooserPickFile answers with a beep.
    state->flags |= CHOOSER_LISTING;
    xvt_list_clear(Ctl(dlg, CHOOSER_DIRS));
    xvt_list_clear(Ctl(dlg, CHOOSER_FILES));
    run->files.clear();
    // The old request goes before the new one starts; otherwise its late reply could fill the
    // lists with another folder's names.
    ForgetRequest(&run->listingId);
    ChooserListStart(new RequestContext{location, dlg});
    if (WINDOW places = Ctl(dlg, CHOOSER_LOCATIONS)) {
        // The last matching row wins. With "/" at row 0 and the home folder at row 1, a location
        // below home matches both and selects row 1.
        int chosen = -1;
        for (size_t i = 0; i < run->locations.size(); ++i)
            if (StartsNoCase(location, run->locations[i])) chosen = int(i);
        if (chosen >= 0) xvt_list_set_sel(places, chosen, TRUE);
    }
    LocationChanged(dlg, run);
}

// Takes the last component off for the listing but leaves it in the field: "/a/b/" becomes "/a/b",
// "/a/" is listed, and the field still reads "/a/b".
void ChooserListParent(WINDOW dlg, Run* run) {
    std::string text = Text(Ctl(dlg, CHOOSER_FIELD));
    if (EndsWithSep(text)) text.pop_back();
    SetText(dlg, CHOOSER_FIELD, text);
    ChooserListLocation(dlg, run, text.substr(0, DirEnd(text)));
}

void ShowFailure(WINDOW dlg, int status) {
    SetText(dlg, CHOOSER_STATUS, "* Can't Browse:");
    // These rows go into the control alone. run->files stays empty, so clicking one of them picks
    // nothing and the name search skips them.
    WINDOW files = Ctl(dlg, CHOOSER_FILES);
    bool forbidden = status == 403;
    for (const char* row : {"", "", forbidden ? "Cannot" : "Can only", "Browse", forbidden ? "Location" : "Merrowgates"})
        xvt_list_add(files, -1, row);
}

void ChooserShowListing(WINDOW dlg, int status, const std::string& type, const std::string& body) {
    // The reply may come after the dialog has gone.
    Run* run = RunOf(dlg);
    if (!run) return;
    ChooserState* state = run->state;
    // Read and cleared at once, so the fallback for a typed folder is tried a single time and the
    // listing of its parent cannot trigger it again.
    bool typed = (state->flags & CHOOSER_TYPED_BROWSE) != 0;
    state->flags &= uint16_t(~CHOOSER_TYPED_BROWSE);
    WINDOW dirs = Ctl(dlg, CHOOSER_DIRS), files = Ctl(dlg, CHOOSER_FILES);
    xvt_list_clear(dirs);
    xvt_list_clear(files);
    run->files.clear();
    run->listingId = 0;
    if (status == 200 && StartsNoCase(type, BROWSE_TYPE)) {
        state->flags &= uint16_t(~(CHOOSER_LISTING | CHOOSER_SITEBOX_DIR));
        SetText(dlg, CHOOSER_STATUS, "Directory:");
        // The type filter is applied while parsing, with the selection at this moment. Modes
        // without a type list ignore the index.
        ChooserListing listing = ChooserParseListing(body, state->mode, xvt_list_get_sel_index(Ctl(dlg, CHOOSER_TYPES)));
        if (listing.siteboxDir) state->flags |= CHOOSER_SITEBOX_DIR;
        xvt_list_suspend(dirs);
        for (const std::string& row : listing.dirs) xvt_list_add(dirs, -1, row.c_str());
        xvt_list_resume(dirs);
        xvt_list_suspend(files);
        for (const std::string& row : listing.files) xvt_list_add(files, -1, row.c_str());
        xvt_list_resume(files);
        // Moved only after the rows were added from it. From here on index n of run->files and row
        // n of the control are the same name.
        run->files = std::move(listing.files);
        // The old index belonged to the previous rows. Clearing it lets the next line highlight
        // the field's name if the new folder holds it.
        state->matchedIndex = -1;
        ChooserMatchName(dlg, run);
        state->flags &= uint16_t(~(CHOOSER_FIRST_LISTING | CHOOSER_SECOND_LISTING));
        return;
    }
    // What was typed may be a file without an extension rather than a folder. "/a/report" was
    // tried as "/a/report/"; now "/a/" is listed and "report" stays in the field.
    if (typed) {
        ChooserListParent(dlg, run);
        return;
    }
    // A save chooser whose starting folder cannot be listed tries the first Sitebox that has a
    // window and a base. The flag is exchanged before the new listing starts, so a second failure
    // moves on instead of trying the same Sitebox again.
    if (SaveMode(state->mode) && (state->flags & CHOOSER_FIRST_LISTING)) {
        for (Sitebox* box = SiteboxListHead(); box; box = box->next)
            if (box->window && box->base) {
                state->flags = uint16_t((state->flags & ~CHOOSER_FIRST_LISTING) | CHOOSER_SECOND_LISTING);
                ChooserListLocation(dlg, run, box->base);
                ChooserSelectBaseName(dlg, run);
                return;
            }
    }
    // The last resort is the default folder. With both flags cleared, a failure there is shown to
    // the user, which ends the chain.
    if (SaveMode(state->mode) && (state->flags & (CHOOSER_FIRST_LISTING | CHOOSER_SECOND_LISTING))) {
        state->flags &= uint16_t(~(CHOOSER_FIRST_LISTING | CHOOSER_SECOND_LISTING));
        ChooserListLocation(dlg, run, DefaultFolder());
        ChooserSelectBaseName(dlg, run);
        return;
    }
    state->flags &= uint16_t(~CHOOSER_LISTING);
    ShowFailure(dlg, status);
}

void FillLocations(WINDOW dlg, Run* run, const std::string& location) {
    run->locations.clear();
    // The order matters, because ChooserListLocation marks the last row that matches: the general
    // places come first and the narrower ones after them.
    run->locations.push_back("/");
    if (const char* home = std::getenv("HOME"); home && *home) run->locations.push_back(FolderOf(home));
    // The first pass adds the Siteboxes that have a window, the second those without one.
    for (int pass = 0; pass < 2; ++pass)
        for (Sitebox* box = SiteboxListHead(); box; box = box->next)
            if (box->base && ((box->window != nullptr) == (pass == 0))) run->locations.push_back(box->base);
    bool known = false;
    std::string host;
    if (IsUrl(location)) {
        size_t end = NameHostEnd(location.c_str());
        if (end != std::string::npos) host = location.substr(0, end) + "/";
    }
    for (const PrefPair* row = PrefGetServers(); row && row->first; ++row) {
        run->locations.push_back(row->first);
        if (!host.empty() && StartsNoCase(row->first, host)) known = true;
    }
    if (!host.empty() && !known) run->locations.push_back(host);
    WINDOW places = Ctl(dlg, CHOOSER_LOCATIONS);
    if (!places) return;
    for (const std::string& row : run->locations) xvt_list_add(places, -1, row.c_str());
}

void FillTypes(WINDOW dlg, Run* run) {
    TypeList list = TypesOf(run->state->mode);
    WINDOW types = Ctl(dlg, CHOOSER_TYPES);
    if (!types || !list.rows) return;
    for (int i = 0; i < list.count; ++i) xvt_list_add(types, -1, list.rows[i].text);
    // A remembered choice outside the list falls back to row 0.
    int chosen = LastType(run->state->mode);
    xvt_list_set_sel(types, chosen >= 0 && chosen < list.count ? chosen : 0, TRUE);
}

// Make-directory requests.

int ChooserMkdirDone(void* context, StoreId reply);

Crud* ChooserMkdirStart(void* context) {
    return SubmitFor(static_cast<RequestContext*>(context), CrudNewMkdir, ChooserMkdirDone, &Run::mkdirId);
}

void ChooserDirCreated(WINDOW dlg, int status, const std::string& name) {
    Run* run = RunOf(dlg);
    if (!run) return;
    run->mkdirId = 0;
    if (status < 200 || status > 299) {
        MsgErrorf("Can't create directory %.100s", name.c_str());
        return;
    }
    std::string folder = name;
    if (EndsWithSep(folder)) folder.pop_back();
    // The field is cut back to the parent, so that listing "/a/new" leaves "/a/new/" in it; with
    // the old text the last part would be carried over as "/a/new/new".
    SetText(dlg, CHOOSER_FIELD, folder.substr(0, DirEnd(folder)));
    ChooserListLocation(dlg, run, folder);
}

void ChooserMkdirFailed(void* context) {
    auto* ctx = static_cast<RequestContext*>(context);
    ChooserDirCreated(ctx->dlg, 401, ctx->location);
    delete ctx;
}

int ChooserMkdirDone(void* context, StoreId reply) {
    auto* ctx = static_cast<RequestContext*>(context);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    if (reader) StoreClose(reader);
    // As with listings, the context goes to the prompt when it accepts the request. With no dialog
    // left nobody is asked for a password.
    if (RunOf(ctx->dlg) && info.status == 401 &&
        AuthQueueRetry(ctx->location.c_str(), ChooserMkdirStart, ctx, ChooserMkdirFailed))
        return 1;
    // Reports a failure or lists the new directory; if the chooser has closed, it finds no run and
    // does nothing.
    ChooserDirCreated(ctx->dlg, info.status, ctx->location);
    delete ctx;
    return 1;
}

// The done routine of the chooser that ChooserCreateDir opens. The owner is the window of the
// chooser below it; 1 closes the upper dialog, 0 keeps it open for another name.
int ChooserCreateDirAccept(void* owner, const char* name, ChooserState*) {
    WINDOW parent = static_cast<WINDOW>(owner);
    Run* run = RunOf(parent);
    if (!run || !name || !*name) return 1;
    std::string target = name;
    if (SiteboxFindForURL(target.c_str())) {
        MsgErrorf("You may not put directories inside Siteboxes (yet)");
        return 0;
    }
    std::string last = NameLastPart(target.c_str());
    // For local names only: "notes.old" is refused, while a URL may have a dot in its last part.
    if (!IsUrl(target) && last.find('.') != std::string::npos) {
        MsgErrorf("Directory names may not include extensions");
        return 0;
    }
    if (std::strcmp(MimeTypeOfName(target.c_str()), "text/html") == 0 &&
        MsgAsk("Create Directory", "Cancel", "Create", nullptr, nullptr, nullptr,
               "really want to use this name (%.100s) for a directory", target.c_str()) != 2)
        return 0;
    // A make-directory request still under way is given up, since the run has room for a single
    // id.
    ForgetRequest(&run->mkdirId);
    // The upper dialog closes without waiting for the answer. Success and failure are both handled
    // in ChooserDirCreated, on the lower dialog.
    ChooserMkdirStart(new RequestContext{target, parent});
    return 1;
}

// The Options dialog's format rows past "HTML": a page saved to a local
// name may also be text or go through a Save As filter.
bool TextFormatsOffered(Run* run) {
    return run->state->mode == CHOOSER_SAVE_PAGE && !(run->state->window && IsUrl(Text(Ctl(run->state->window, CHOOSER_FIELD))));
}

// The page-save link default: relative links stay in a Sitebox folder.
void ApplyLinkDefault(ChooserState* state) {
    // Until the Options dialog has been opened, the default is worked out afresh from the folder
    // last listed; after that the user's own setting stands.
    if (state->mode != CHOOSER_SAVE_PAGE || (state->flags & CHOOSER_OPTIONS_USED)) return;
    if (state->flags & CHOOSER_SITEBOX_DIR)
        state->flags &= uint16_t(~CHOOSER_FULL_URLS);
    else
        state->flags |= CHOOSER_FULL_URLS;
}

void SetExtension(WINDOW dlg, const char* extension) {
    // "page.html" with ".txt" becomes "page.txt". In "/a/b.c/page" the dot belongs to a folder, so
    // the extension is appended. A field without a file name is left as it is.
    std::string text = Text(Ctl(dlg, CHOOSER_FIELD));
    size_t start = DirEnd(text);
    size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot < start) dot = text.size();
    if (text.size() == start) return;
    SetText(dlg, CHOOSER_FIELD, text.substr(0, dot) + extension);
}

}  // namespace

// The buffer, done routine and owner start out null and are set by ChooserRun. A matchedIndex of
// -1 means that no row has been matched yet.
ChooserState ChooserStateInit(int mode) {
    ChooserState state{};
    state.mode = mode;
    state.matchedIndex = -1;
    state.flags = CHOOSER_FIRST_LISTING | CHOOSER_IMAGES_RELATIVE | CHOOSER_STARTED | CHOOSER_BUTTON_UNSET;
    if (mode != CHOOSER_SITEBOX_IMPORT) state.flags |= CHOOSER_FULL_URLS;
    return state;
}

// Reads lines of the form "type name" and sorts the names into folders and files. Lines that do
// not fit the form are skipped, so a damaged listing still yields its good entries.
ChooserListing ChooserParseListing(const std::string& body, int mode, int typeChoice) {
    ChooserListing listing;
    Filter filter = FilterOf(mode, typeChoice);
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > LISTING_LINE_MAX) continue;
        // The cast keeps bytes from 128 up, as in UTF-8 names, from counting as negative and so as
        // control characters.
        if (std::any_of(line.begin(), line.end(), [](char c) { return (unsigned char)c < 32 || c == 127; })) continue;
        // The split is at the first blank, so names may hold blanks: "text/html my page.htm" gives
        // the name "my page.htm".
        size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        std::string type = line.substr(0, blank), name = line.substr(blank + 1);
        if (name.empty() || name == ".") continue;
        // The manifest marks the folder as a Sitebox and is not offered as a file.
        // ChooserShowListing turns this into the flag that decides the link default.
        if (StrICmp(name.c_str(), SITEBOX_MANIFEST) == 0) {
            listing.siteboxDir = true;
            continue;
        }
        if (StrICmp(type.c_str(), SITEBOX_TYPE) == 0) {
            // A Sitebox can be both a folder to enter and a thing to pick, so one line may add a
            // row to both lists.
            if (mode != CHOOSER_SAVE_SITEBOX && mode != 7) listing.dirs.push_back(name);
            if ((filter == FILTER_SITEBOX_HTML || filter == FILTER_SITEBOXES || filter == FILTER_ALL ||
                 filter == FILTER_DIRS) &&
                mode != CHOOSER_SITEBOX_IMPORT && mode != CHOOSER_PAGE_IMPORT)
                listing.files.push_back(name);
        } else if (StrICmp(type.c_str(), DIR_TYPE) == 0) {
            listing.dirs.push_back(name);
            // Webize picks whole folders, so they appear in the file list too; ".." is left to the
            // folder list.
            if (mode == CHOOSER_WEBIZE && name != "..") listing.files.push_back(name);
        } else if (Admits(filter, type)) {
            listing.files.push_back(name);
        }
    }
    // Byte order, capitals before small letters, as the binary search over the files requires.
    std::sort(listing.dirs.begin(), listing.dirs.end());
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

// For a modal mode, returns the done routine's answer, or 0 if the dialog closed without one. For
// a modeless mode it returns 1 as soon as the dialog is open, and the answer comes later through
// the done routine alone.
int ChooserRun(void* owner, int titleId, char* buffer, int32_t size, int mode, ChooserDoneFn done,
               const char* defaultText) {
    if (!buffer || size <= 0 || !done || mode < 0 || mode >= MODES) return 0;
    ChooserState state = ChooserStateInit(mode);
    state.titleId = titleId;
    state.buffer = buffer;
    state.bufferSize = size;
    state.done = done;
    state.owner = owner;
    // An empty buffer starts at a remembered location: that of this mode, then that of the other
    // link mode for the two link modes, then that of Open, then the first mode that has one. The
    // default text counts only if all are empty.
    if (!*buffer) {
        std::string last = g_lastLocation[mode];
        if (last.empty() && mode == CHOOSER_LINK) last = g_lastLocation[CHOOSER_MAP_LINK];
        if (last.empty() && mode == CHOOSER_MAP_LINK) last = g_lastLocation[CHOOSER_LINK];
        if (last.empty()) last = g_lastLocation[CHOOSER_OPEN];
        for (int m = 0; last.empty() && m < MODES; ++m) last = g_lastLocation[m];
        if (!last.empty() && !EndsWithSep(last)) last += '/';
        CopyToBuffer(&state, last);
    }
    if (!*buffer && defaultText && *defaultText) CopyToBuffer(&state, defaultText);
    if (Modeless(mode)) {
        auto* run = new Run;
        // Copied after the starting location was filled in. The state is then pointed at the copy,
        // so the caller's buffer may go while the dialog stays open.
        run->ownBuffer.assign(buffer, buffer + size);
        run->ownState = state;
        run->ownState.buffer = run->ownBuffer.data();
        // Tells ChooserDestroy that the run is on the heap and is its to delete.
        run->ownState.flags |= CHOOSER_HEAP_COPY;
        run->state = &run->ownState;
        // Registered before the dialog is made, because ChooserCreate and the other handlers
        // ignore a run that is not in the set.
        g_runs.insert(run);
        WINDOW dlg = WinCreateDialog(WIN_MODELESS, CHOOSER_RES, 0, ChooserDlgEventHandler, reinterpret_cast<long>(run));
        if (!dlg) {
            // If the dialog was destroyed while it was being made, ChooserDestroy has already
            // taken the run out and deleted it; the result of erase guards against deleting it
            // twice.
            if (g_runs.erase(run)) {
                delete run;
                xvt_dm_post_error("Can't open dialog");
            }
            return 0;
        }
        return 1;
    }
    Run run;
    run.state = &state;
    g_runs.insert(&run);
    WINDOW dlg = WinCreateDialog(WIN_MODAL, CHOOSER_RES, 0, ChooserDlgEventHandler, reinterpret_cast<long>(&run));
    // ChooserDestroy removes the run from the set, so its absence shows that the dialog did open
    // and has closed again, whatever handle came back.
    bool shown = g_runs.count(&run) == 0 || dlg;
    g_runs.erase(&run);
    // The run is on this stack frame, so no pointer to it may stay in the set or the queue after
    // the return.
    std::erase(g_queue, &run);
    if (!shown) xvt_dm_post_error("Can't open dialog");
    return run.answer;
}

bool ChooserRaiseOpen() {
    if (!g_open[0] || !RunOf(g_open[0])) return false;
    PlatShowWindow(g_open[0]);
    return true;
}

bool ChooserRaiseDelete() {
    if (!g_open[1] || !RunOf(g_open[1])) return false;
    PlatShowWindow(g_open[1]);
    return true;
}

bool ChooserRaiseWebize() {
    if (!g_open[2] || !RunOf(g_open[2])) return false;
    PlatShowWindow(g_open[2]);
    return true;
}

void ChooserRefreshDelete(const char* deleted) {
    WINDOW dlg = g_open[1];
    Run* run = RunOf(dlg);
    if (!run || !deleted) return;
    std::string gone = deleted;
    // Acts when the deleted name is the very location listed: its parent is listed instead, and at
    // a root, which has none, the field is browsed again.
    if (!NameSame(run->listed.c_str(), gone.c_str())) return;
    if (run->ancestors.size() > 1) {
        ChooserListLocation(dlg, run, run->ancestors[1]);
        return;
    }
    ChooserBrowse(dlg);
}

// Shows the Options dialog without a chooser behind it, so state.window stays null. Returns 2 for
// all images, 1 for relative ones and 0 for none; if the dialog is dismissed or cannot open, the
// starting values come back, 1 with full URLs off.
int ChooserAskImportOptions(int* fullUrls) {
    ChooserState state = ChooserStateInit(CHOOSER_SITEBOX_IMPORT);
    state.flags = uint16_t((state.flags & ~(CHOOSER_IMAGES_MASK | CHOOSER_FULL_URLS)) | CHOOSER_IMAGES_RELATIVE);
    Run run;
    run.state = &state;
    g_runs.insert(&run);
    if (!WinCreateDialog(WIN_MODAL, OPTIONS_RES, 0, ImportOptionsDlgEventHandler, reinterpret_cast<long>(&run)))
        xvt_dm_post_error("Can't open dialog");
    g_runs.erase(&run);
    if (fullUrls) *fullUrls = (state.flags & CHOOSER_FULL_URLS) ? 1 : 0;
    uint16_t images = state.flags & CHOOSER_IMAGES_MASK;
    return images == CHOOSER_IMAGES_ALL ? 2 : images == CHOOSER_IMAGES_RELATIVE ? 1 : 0;
}

// Runs one waiting done routine per call, newest first, and does nothing while the pump is active.
void ChooserRunQueued() {
    if (TaskDepth() != 0 || g_queue.empty()) return;
    Run* run = g_queue.back();
    g_queue.pop_back();
    // A run whose dialog has closed since is dropped; only its address is compared.
    if (!g_runs.count(run)) return;
    ChooserState* state = run->state;
    // Kept aside because the state may be gone once the done routine returns.
    WINDOW dlg = state->window;
    int answer = state->done(state->owner, state->buffer, state);
    if (!RunOf(dlg)) return;
    run->answer = answer;
    if (answer) ChooserClose(dlg);
}

void ChooserReset() {
    for (std::string& last : g_lastLocation) last.clear();
    g_lastTypeSet = false;
    g_defaultFolder.clear();
}

void ChooserCreate(WINDOW dlg) {
    Run* run = RunOf(dlg);
    if (!run) return;
    ChooserState* state = run->state;
    int mode = state->mode;
    state->window = dlg;
    bool options = mode == CHOOSER_OPEN || mode == CHOOSER_SITEBOX_IMPORT || mode == CHOOSER_SAVE_PAGE ||
                   mode == CHOOSER_PAGE_IMPORT;
    SetText(dlg, CHOOSER_FIELD_LABEL, TextsOf(mode).fieldLabel);
    Show(dlg, CHOOSER_OPTIONS, options);
    SetText(dlg, CHOOSER_OPTIONS, mode == CHOOSER_OPEN ? "File Format..." : "Options...");
    bool typeList = TypesOf(mode).rows != nullptr;
    Show(dlg, CHOOSER_TYPES, typeList);
    Show(dlg, CHOOSER_TYPES_LABEL, typeList);
    Show(dlg, CHOOSER_HELP, Modeless(mode));
    bool createDir = SaveMode(mode) || mode == 7;
    Show(dlg, CHOOSER_CREATE_DIR_BUTTON, createDir);
    // Buttons take the places of the hidden ones.
    RCT fifth{}, sixth{};
    // Both places are read before a button moves. Saving a Sitebox has no Options button, so
    // Create Directory takes that place; saving a page shows Options, so the button goes where
    // Help is hidden.
    if (WINDOW b = Ctl(dlg, CHOOSER_OPTIONS)) xvt_vobj_get_outer_rect(b, &fifth);
    if (WINDOW b = Ctl(dlg, CHOOSER_HELP)) xvt_vobj_get_outer_rect(b, &sixth);
    if (mode == CHOOSER_DELETE)
        if (WINDOW b = Ctl(dlg, CHOOSER_HELP)) xvt_vobj_move(b, &fifth);
    if (createDir)
        if (WINDOW b = Ctl(dlg, CHOOSER_CREATE_DIR_BUTTON)) xvt_vobj_move(b, mode == CHOOSER_SAVE_SITEBOX ? &fifth : &sixth);

    std::string start = state->buffer ? state->buffer : "";
    // An existing folder "/tmp" is listed itself with no name; "/tmp/new.htm" lists "/tmp/" and
    // keeps "new.htm"; a bare "new.htm" lists the default folder. URLs are split by their text,
    // without a look at the disk.
    std::string location, name;
    if (start.empty()) {
        location = DefaultFolder();
    } else if (!IsUrl(start) && fsys_isdir(start.c_str())) {
        location = FolderOf(start);
    } else {
        size_t end = DirEnd(start);
        location = FolderOf(start.substr(0, end));
        name = start.substr(end);
    }
    // The field holds the bare name for a moment, until ChooserListLocation puts the folder before
    // it; the flag keeps that half-made text out of the buffer.
    state->flags |= CHOOSER_FIELD_FROM_LIST;
    SetText(dlg, CHOOSER_FIELD, name);
    state->flags &= uint16_t(~CHOOSER_FIELD_FROM_LIST);
    // Must come before the first listing, which reads the selected type to filter its rows. The
    // locations are needed by then too, to mark the current one.
    FillTypes(dlg, run);
    FillLocations(dlg, run, location);
    char title[FIELD_MAX] = "";
    if (mode == CHOOSER_WEBIZE)
        std::snprintf(title, sizeof title, "Webize Directory");
    else
        xvt_res_get_str(state->titleId, title, sizeof title);
    xvt_vobj_set_title(dlg, title);
    ChooserListLocation(dlg, run, location);
    ChooserSelectBaseName(dlg, run);
    ChooserSetButtonText(dlg, run);
    if (WINDOW field = Ctl(dlg, CHOOSER_FIELD)) xvt_scr_set_focus_vobj(field);
    // From here on ChooserRaiseOpen and its siblings can bring this dialog forward instead of a
    // second one being opened.
    if (WINDOW* slot = OpenSlot(mode)) *slot = dlg;
}

void ChooserDestroy(WINDOW dlg) {
    Run* run = RunOf(dlg);
    if (!run) return;
    // Has to happen while the run is still valid: the abort needs the id, and the steps below read
    // the state.
    ForgetRequest(&run->listingId);
    std::erase(g_queue, run);
    if (WINDOW* slot = OpenSlot(run->state->mode); slot && *slot == dlg) *slot = NULL_WIN;
    run->state->window = NULL_WIN;
    // The shell's rules read the dialog's data after this: no freed run.
    xvt_vobj_set_data(dlg, 0);
    if (run->state->flags & CHOOSER_HEAP_COPY) {
        g_runs.erase(run);
        delete run;
    } else {
        // A modal run lives with its caller, which forgets it once the
        // dialog's loop ends; no reply may find it meanwhile.
        g_runs.erase(run);
    }
}

// Remembers the location and file type for the next chooser of this mode before destroying the
// window; the list can be read only while it exists. After the destroy call the run may have been
// deleted.
void ChooserClose(WINDOW dlg) {
    Run* run = RunOf(dlg);
    if (!run) return;
    int mode = run->state->mode;
    if (!run->listed.empty()) g_lastLocation[mode] = run->listed;
    if (TypesOf(mode).rows) {
        int chosen = xvt_list_get_sel_index(Ctl(dlg, CHOOSER_TYPES));
        if (chosen >= 0) LastType(mode) = chosen;
    }
    xvt_vobj_destroy(dlg);
}

void ChooserChar(WINDOW dlg, int ch) {
    if (ch == K_ESC) ChooserClose(dlg);
}

void ChooserEnter(WINDOW dlg) {
    Run* run = RunOf(dlg);
    if (!run) return;
    std::string text = Text(Ctl(dlg, CHOOSER_FIELD));
    CopyToBuffer(run->state, text);
    // "/a/b/" is browsed, "/a/b" is accepted.
    if (EndsWithSep(text))
        ChooserBrowse(dlg);
    else
        ChooserAccept(dlg);
}

void ChooserAccept(WINDOW dlg) {
    Run* run = RunOf(dlg);
    if (!run) return;
    ChooserState* state = run->state;
    std::string text = Text(Ctl(dlg, CHOOSER_FIELD));
    if (text.empty()) return;
    std::string resolved;
    // Text that cannot be resolved is used as typed. A result that is still relative is put under
    // the process's current folder.
    if (!UrlResolveString(text.c_str(), nullptr, nullptr, resolved) || resolved.empty()) resolved = text;
    if (!IsUrl(resolved) && resolved[0] != '/') resolved = DefaultFolder() + resolved;
    // The terminating null needs a byte as well, so a 600-byte buffer takes 599. A longer name is
    // refused, since a shortened one would name something else.
    if (resolved.size() >= size_t(state->bufferSize)) {
        MsgErrorf("The name %.100s is too long.", resolved.c_str());
        return;
    }
    CopyToBuffer(state, resolved);
    // Must precede the done routine, which is handed the state with the link flag in it.
    ApplyLinkDefault(state);
    ChooserComplete(dlg, run);
}

void ChooserBrowse(WINDOW dlg) {
    Run* run = RunOf(dlg);
    if (!run) return;
    std::string text = Text(Ctl(dlg, CHOOSER_FIELD));
    if (text.empty()) {
        ChooserListLocation(dlg, run, run->listed);
        return;
    }
    // A relative name is looked for in the folder on show.
    if (!IsUrl(text) && text[0] != '/') text = run->listed + text;
    size_t end = DirEnd(text);
    std::string last = text.substr(end);
    // A dot in the last part is read as a file name: for "/a/x.htm" the folder "/a/" is listed and
    // the name dropped from the field.
    if (last.find('.') != std::string::npos) {
        SetText(dlg, CHOOSER_FIELD, text.substr(0, end));
        ChooserListLocation(dlg, run, text.substr(0, end));
        return;
    }
    if (!EndsWithSep(text)) text += '/';
    // "/a/b" is tried as the folder "/a/b/"; the flag makes ChooserShowListing go back to "/a/" if
    // that fails. The field gets the separator too, or the listing would carry "b" over and show
    // "/a/b/b".
    run->state->flags |= CHOOSER_TYPED_BROWSE;
    SetText(dlg, CHOOSER_FIELD, text);
    ChooserListLocation(dlg, run, text);
}

void ChooserOptions(WINDOW dlg) {
    Run* run = RunOf(dlg);
    if (!run) return;
    int mode = run->state->mode;
    bool shown;
    // The option dialogs get this same run as their window data and change its state directly, so
    // their choices are in place when the name is accepted.
    if (mode == CHOOSER_OPEN)
        shown = WinCreateDialog(WIN_MODAL, FILE_FORMAT_RES, 0, FileFormatDlgEventHandler, reinterpret_cast<long>(run));
    else if (mode == CHOOSER_SITEBOX_IMPORT || mode == CHOOSER_SAVE_PAGE || mode == CHOOSER_PAGE_IMPORT)
        shown = WinCreateDialog(WIN_MODAL, OPTIONS_RES, 0, ImportOptionsDlgEventHandler, reinterpret_cast<long>(run));
    else
        return;
    if (!shown) xvt_dm_post_error("Can't open dialog");
}

void ChooserCreateDir(WINDOW dlg) {
    Run* run = RunOf(dlg);
    if (!run) return;
    std::vector<char> buffer(CREATE_DIR_BUFFER, '\0');
    std::string text = Text(Ctl(dlg, CHOOSER_FIELD));
    StrCopyFits(text.c_str(), text.size(), buffer.data(), buffer.size());
    // This chooser is modal, so the local buffer outlives it. The window is passed as owner, and
    // ChooserCreateDirAccept looks its run up again from there.
    ChooserRun(dlg, int(STRING_CREATE_DIRECTORY), buffer.data(), CREATE_DIR_BUFFER, CHOOSER_CREATE_DIR,
               ChooserCreateDirAccept, nullptr);
}

void ChooserLocationChanged(WINDOW dlg) {
    if (Run* run = RunOf(dlg)) LocationChanged(dlg, run);
}

void ChooserPickAncestor(WINDOW dlg) {
    Run* run = RunOf(dlg);
    if (!run) return;
    int chosen = xvt_list_get_sel_index(Ctl(dlg, CHOOSER_PATHS));
    // Row 0 is the location already on show, so picking it starts no new listing.
    if (chosen > 0 && size_t(chosen) < run->ancestors.size()) ChooserListLocation(dlg, run, run->ancestors[size_t(chosen)]);
}

void ChooserOpenDir(WINDOW dlg) {
    Run* run = RunOf(dlg);
    if (!run) return;
    WINDOW dirs = Ctl(dlg, CHOOSER_DIRS);
    int chosen = xvt_list_get_sel_index(dirs);
    if (chosen < 0) return;
    char entry[FIELD_MAX * 2] = "";
    xvt_list_get_elt(dirs, chosen, entry, sizeof entry);
    std::string target;
    if (std::strcmp(entry, "..") == 0) {
        // At a root there is no parent, and the same location is listed again.
        target = run->ancestors.size() > 1 ? run->ancestors[1] : run->listed;
    } else {
        target = NameJoinString(run->listed, entry);
    }
    CopyToBuffer(run->state, target);
    ChooserListLocation(dlg, run, target);
}

void ChooserPickFile(WINDOW dlg, bool doubleClick) {
    Run* run = RunOf(dlg);
    if (!run) return;
    ChooserState* state = run->state;
    if (state->flags & CHOOSER_LISTING) {
        xvt_scr_beep();
        return;
    }
    int chosen = xvt_list_get_sel_index(Ctl(dlg, CHOOSER_FILES));
    if (chosen < 0 || size_t(chosen) >= run->files.size()) return;
    // The change made by the program is kept quiet; the LocationChanged call below then updates
    // the button, the buffer and the selection once.
    state->flags |= CHOOSER_FIELD_FROM_LIST;
    SetText(dlg, CHOOSER_FIELD, NameJoinString(run->listed, run->files[size_t(chosen)]));
    state->flags &= uint16_t(~CHOOSER_FIELD_FROM_LIST);
    LocationChanged(dlg, run);
    if (doubleClick) ChooserAccept(dlg);
}

void ChooserTypeChanged(WINDOW dlg) {
    // The filter works on the listing as it is parsed and the body is not kept, so another type
    // means asking for the folder again.
    if (Run* run = RunOf(dlg)) ChooserListLocation(dlg, run, run->listed);
}

void ChooserPickLocation(WINDOW dlg) {
    Run* run = RunOf(dlg);
    if (!run) return;
    int chosen = xvt_list_get_sel_index(Ctl(dlg, CHOOSER_LOCATIONS));
    if (chosen >= 0 && size_t(chosen) < run->locations.size())
        ChooserListLocation(dlg, run, RowTarget(run->locations[size_t(chosen)]));
}

// File Format: the load kinds are the rows' numbers, but "To Save
// Locally..." is kind 4 and input filter n is kind n + 6.
void ChooserFormatFill(WINDOW dlg) {
    auto* run = reinterpret_cast<Run*>(xvt_vobj_get_data(dlg));
    WINDOW list = Ctl(dlg, FORMAT_LIST);
    if (!run || !g_runs.count(run) || !list) return;
    for (const char* row : {"Default", "HTML", "Text", "To Save Locally..."}) xvt_list_add(list, -1, row);
    for (const PrefPair* row = LoadGetInputFilters(); row && row->first; ++row) xvt_list_add(list, -1, row->first);
    int choice = run->state->formatChoice;
    // The reverse of the sum in ChooserFormatOk: kind 7 is row 5, and row 5 gives 5 + 2 = 7 again.
    // Both must change together if a fixed row is added.
    int entry = choice <= 2 ? choice : choice == 4 ? 3 : choice - 2;
    if (entry >= 0 && entry < xvt_list_count_all(list)) xvt_list_set_sel(list, entry, TRUE);
}

void ChooserFormatOk(WINDOW dlg) {
    auto* run = reinterpret_cast<Run*>(xvt_vobj_get_data(dlg));
    if (run && g_runs.count(run)) {
        int entry = xvt_list_get_sel_index(Ctl(dlg, FORMAT_LIST));
        run->state->formatChoice = entry < 0 ? 0 : entry <= 2 ? entry : entry == 3 ? 4 : entry + 2;
    }
    xvt_vobj_destroy(dlg);
}

void ChooserImportOptionsFill(WINDOW dlg) {
    auto* run = reinterpret_cast<Run*>(xvt_vobj_get_data(dlg));
    WINDOW list = Ctl(dlg, FORMAT_LIST);
    if (!run || !g_runs.count(run) || !list) return;
    ChooserState* state = run->state;
    // Comes before the flag is raised, because ApplyLinkDefault does nothing once it is set. The
    // box thus opens with the default for the folder listed, and from then on the user's setting
    // is kept.
    ApplyLinkDefault(state);
    state->flags |= CHOOSER_OPTIONS_USED;
    xvt_list_add(list, -1, "HTML");
    if (TextFormatsOffered(run)) {
        xvt_list_add(list, -1, "Text without linebreaks");
        xvt_list_add(list, -1, "Text");
        for (const PrefPair* row = SaveGetFilters(); row && row->first; ++row) xvt_list_add(list, -1, row->first);
    }
    // The list is shorter when the page goes to a URL, so a choice made earlier for a local name
    // may have no row now.
    if (state->formatChoice < 0 || state->formatChoice >= xvt_list_count_all(list)) state->formatChoice = 0;
    xvt_list_set_sel(list, state->formatChoice, TRUE);
    uint16_t images = state->flags & CHOOSER_IMAGES_MASK;
    long radio = images == CHOOSER_IMAGES_ALL ? OPTIONS_ALL : images == CHOOSER_IMAGES_RELATIVE ? OPTIONS_RELATIVE
                                                                                              : OPTIONS_NONE;
    WinCheckRadio(dlg, int(radio), int(OPTIONS_NONE), int(OPTIONS_ALL));
    if (WINDOW box = Ctl(dlg, OPTIONS_FULL_URLS)) xvt_ctl_set_checked(box, (state->flags & CHOOSER_FULL_URLS) != 0);
    // The image and link settings concern HTML output, so they are hidden for the other formats.
    bool html = state->formatChoice == 0;
    for (long id : {OPTIONS_IMAGES_GROUP, OPTIONS_NONE, OPTIONS_RELATIVE, OPTIONS_ALL, OPTIONS_FULL_URLS}) Show(dlg, id, html);
}

void ChooserImportFormatChanged(WINDOW dlg) {
    auto* run = reinterpret_cast<Run*>(xvt_vobj_get_data(dlg));
    if (!run || !g_runs.count(run)) return;
    int entry = xvt_list_get_sel_index(Ctl(dlg, FORMAT_LIST));
    bool html = entry <= 0;
    for (long id : {OPTIONS_IMAGES_GROUP, OPTIONS_NONE, OPTIONS_RELATIVE, OPTIONS_ALL, OPTIONS_FULL_URLS}) Show(dlg, id, html);
    // Null when the dialog was opened by ChooserAskImportOptions; there is then no name whose
    // extension could follow the format.
    WINDOW chooser = run->state->window;
    if (run->state->mode != CHOOSER_SAVE_PAGE || !RunOf(chooser)) return;
    if (html) {
        std::string text = Text(Ctl(chooser, CHOOSER_FIELD));
        std::string last = text.substr(DirEnd(text));
        size_t dot = last.rfind('.');
        // "page.html" has four letters after the dot, 9 - 4 - 1, and so becomes "page.htm"; a name
        // already ending in ".htm" passes both tests and stays.
        bool longExtension = dot != std::string::npos && last.size() - dot - 1 > 3;
        if (std::strcmp(MimeTypeOfName(text.c_str()), "text/html") != 0 || longExtension) SetExtension(chooser, ".htm");
    } else if (entry == 1 || entry == 2) {
        SetExtension(chooser, ".txt");
    }
}

void ChooserImportOptionsOk(WINDOW dlg) {
    auto* run = reinterpret_cast<Run*>(xvt_vobj_get_data(dlg));
    if (run && g_runs.count(run)) {
        ChooserState* state = run->state;
        int entry = xvt_list_get_sel_index(Ctl(dlg, FORMAT_LIST));
        state->formatChoice = entry < 0 ? 0 : entry;
        // Relative images stand if neither of the other two buttons is checked.
        uint16_t images = CHOOSER_IMAGES_RELATIVE;
        if (WINDOW none = Ctl(dlg, OPTIONS_NONE); none && xvt_ctl_is_checked(none)) images = 0;
        if (WINDOW all = Ctl(dlg, OPTIONS_ALL); all && xvt_ctl_is_checked(all)) images = CHOOSER_IMAGES_ALL;
        state->flags = uint16_t((state->flags & ~CHOOSER_IMAGES_MASK) | images);
        WINDOW box = Ctl(dlg, OPTIONS_FULL_URLS);
        if (box && xvt_ctl_is_checked(box))
            state->flags |= CHOOSER_FULL_URLS;
        else
            state->flags &= uint16_t(~CHOOSER_FULL_URLS);
    }
    xvt_vobj_destroy(dlg);
}
