/*
 * Takes a Sitebox from creation through saving, Save As and renaming to closing and deletion. Its
 * state lives in the flags of the box: dirty is its own change, modified also counts its pages'
 * documents, and saved tells whether the last save came through. Creating, closing and the
 * window's save commands are put off while a task pass runs. Questions, choosers and waiting can
 * let a Sitebox go, so the id is kept and the box looked up again after them. A page on a server
 * leaves its Sitebox only after the server's answer, a local one as soon as its file is gone.
 */
#include "sitebox/lifecycle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/dwin.h"
#include "kit/vobj.h"
#include "lib/crud.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/services.h"

// A box already dirty returns at once, so only the first change works out the modified flag and
// its indicator anew.
void SiteboxMarkDirty(Sitebox* box) {
    if (!box || (box->flags & SITEBOX_DIRTY)) return;
    box->flags |= SITEBOX_DIRTY;
    SiteboxUpdateModified(box);
}

// The unnamed flag falls only when a Save As is under way; an ordinary save leaves it. The
// modified flag is worked out last and stays on while a page's document is still modified.
void SiteboxMarkSaved(Sitebox* box) {
    if (!box) return;
    box->flags &= uint16_t(~(SITEBOX_DIRTY | SITEBOX_CHANGED_ALONE));
    box->flags |= SITEBOX_SAVED;
    if (box->flags & SITEBOX_SAVE_AS_STARTED) box->flags &= uint16_t(~SITEBOX_UNNAMED);
    SiteboxUpdateModified(box);
}

// Leaves the modified flag and the indicator as they are, unlike SiteboxMarkSaved; SiteboxClose
// calls it just before the window goes.
void SiteboxClearDirty(Sitebox* box) {
    if (box) box->flags &= uint16_t(~(SITEBOX_UNNAMED | SITEBOX_DIRTY));
}

void SiteboxEndSaveAs(Sitebox* box) {
    if (box) box->flags &= uint16_t(~SITEBOX_SAVE_AS_STARTED);
}

bool SiteboxHasModifiedPages(const Sitebox* box) {
    for (const SiteboxPage* page = box ? box->firstPage : nullptr; page; page = page->next)
        if (page->document && (page->document->flags & DOC_MODIFIED)) return true;
    return false;
}

// The modified flag is derived here: set when the box is dirty or a page's document is modified.
// The indicator is repainted only when the flag changes.
void SiteboxUpdateModified(Sitebox* box) {
    if (!box) return;
    bool modified = (box->flags & SITEBOX_DIRTY) || SiteboxHasModifiedPages(box);
    if (modified == bool(box->flags & SITEBOX_MODIFIED)) return;
    box->flags = uint16_t(modified ? box->flags | SITEBOX_MODIFIED : box->flags & ~SITEBOX_MODIFIED);
    WINDOW win = box->window ? box->window->window : NULL_WIN;
    if (win && xvt_vobj_is_valid(win)) xvt_dwin_invalidate_rect(win, &SITEBOX_INDICATOR_RECT);
}

// ---------------------------------------------------------------------------
// Making, saving, renaming and closing.

namespace {

constexpr long STRING_CANCEL = 11;
constexpr long STRING_SAVE = 27;
constexpr long STRING_DELETE = 57;
constexpr long STRING_MODIFIED_SAVE = 359;
constexpr long STRING_BAD_NAME = 523;
constexpr long STRING_SAVE_AS = 553;
constexpr long STRING_EMPTY_DELETE = 559;

// The New Sitebox asked for during a pass: 0 none, else its page flag + 1.
int16_t g_pendingCreate = 0;
// Holds the characters that SiteboxDefaultName returns; its next call overwrites them.
std::string g_defaultName;

bool InPass() { return TaskDepth() != 0; }

// A base that starts with the separator is a folder on disk. Everything else, null included, is
// not local, and no files are removed for it here.
bool IsLocal(const char* base) { return base && base[0] == NAME_SEPARATOR; }

// The current folder if it can be written to, else HOME, else /tmp; the last two are not tested
// for writing.
std::string WorkingFolder() {
    char here[4096];
    if (getcwd(here, sizeof here) && access(here, W_OK) == 0) return here;
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/tmp";
}

// A name with a separator does not lie directly in the base folder and is left out of file
// deletion. The name must not be null.
bool IsMemberFile(const SiteboxPage* page) {
    return (page->flags & SITEBOX_PAGE_MEMBER) && !(page->flags & SITEBOX_PAGE_EXTERNAL) &&
           !std::strchr(page->name, NAME_SEPARATOR);
}

// Deletes a local Sitebox folder: its manifest and the files of its member
// pages, then the folder when nothing else is left in it.  What the Sitebox
// never listed stays.
void DeleteLocalFolder(const std::string& base, const Sitebox* box) {
    for (const SiteboxPage* page = box ? box->firstPage : nullptr; page; page = page->next)
        if (IsMemberFile(page)) std::remove(NameJoinString(base, page->name).c_str());
    std::remove(NameJoinString(base, SITEBOX_MANIFEST).c_str());
    // rmdir refuses a folder that still holds something, and that is what keeps files the Sitebox
    // never listed.
    rmdir(base.c_str());
}

// Brings up what a failed save left, then asks whether to close anyway.
bool CloseAfterFailedSave(Sitebox* box) {
    // SiteboxSave takes the saved flag away and SiteboxMarkSaved gives it back, so a missing flag
    // means the manifest's save did not come through.
    bool manifestFailed = (box->flags & SITEBOX_DIRTY) || !(box->flags & SITEBOX_SAVED);
    // The pages still changed or never saved come forward; of those no
    // window shows, only the first opens one, and none when the manifest
    // failed (its window comes up instead).
    int noOpen = manifestFailed ? 1 : 0;
    for (SiteboxPage* page = box->firstPage; page; page = page->next) {
        Doc* doc = page->document;
        if (doc && ((doc->flags & DOC_MODIFIED) || !(doc->flags2 & DOC2_SAVED)) && DocShowInWindow(doc, noOpen))
            noOpen = 1;
    }
    if (manifestFailed) SiteboxOpenWindow(box, NULL_WIN);
    // Only the second button, Close, goes on; other answers keep the Sitebox open.
    if (MsgAsk("Save Failed!", "Don't Close", "Close", nullptr, nullptr, nullptr,
               "Save Failed! Close Sitebox anyway?") != 2)
        return false;
    box->flags &= uint16_t(~(SITEBOX_MODIFIED | SITEBOX_DIRTY));
    return true;
}

// Takes an id because the work it waits for may free the Sitebox. Callers must look the box up
// again afterwards.
void WaitForSitebox(uint32_t id) {
    TickWhileDocWork();
    if (Sitebox* box = SiteboxFindById(id)) RunTasksForSitebox(box);
}

// Deleting at close: the Sitebox's files and, once empty, its folder go.
int DeleteAtClose(Sitebox* box) {
    // The files go before the detach, while the page list that names them is still there. For a
    // base that is not local, nothing on the server is deleted.
    box->flags |= SITEBOX_DELETE_ASKED;
    if (IsLocal(box->base)) DeleteLocalFolder(box->base, box);
    SiteboxDetach(box);
    return 1;
}

bool AnyPageShown(const Sitebox* box) {
    for (const SiteboxPage* page = box->firstPage; page; page = page->next)
        if (page->document && page->document->views) return true;
    return false;
}

}  // namespace

// Tries SB1, SB2 and so on. A name is taken when it exists on disk or when an open Sitebox has it:
// with SB1 on disk and SB2 open, the result is SB3. The pointer holds until the next call.
const char* SiteboxDefaultName() {
    std::string folder = WorkingFolder();
    for (int n = 1;; ++n) {
        g_defaultName = NameJoinString(folder, "SB" + std::to_string(n));
        if (access(g_defaultName.c_str(), F_OK) != 0 && !SiteboxFind(g_defaultName.c_str()))
            return g_defaultName.c_str();
    }
}

// During a pass only the wish is kept, as 1 or 2 so that 0 can mean none; a later wish replaces an
// earlier one. Otherwise the box is made, shown, stored and given its page, with the tasks run in
// between.
void SiteboxCreate(int withPage) {
    if (InPass()) {
        g_pendingCreate = int16_t(withPage ? 2 : 1);
        return;
    }
    g_pendingCreate = 0;
    Sitebox* box = SiteboxNew(SiteboxDefaultName());
    if (!box) return;
    box->nameType = int16_t(PrefNameType);
    uint32_t id = box->id;
    if (!SiteboxOpenWindow(box, NULL_WIN)) {
        // Opening the window may already have let the box go, so it is deleted only if its id is
        // still found.
        if ((box = SiteboxFindById(id))) SiteboxDelete(box);
        return;
    }
    // Stored at once: the folder and its empty manifest.
    if (IsLocal(box->base) && mkdir(box->base, 0777) != 0 && errno != EEXIST) {
        MsgErrorf("Cannot write to %.50s.", box->base);
    } else {
        SaveSiteboxManifest(box, nullptr);
    }
    // Saving and running tasks can each free the box, hence a new look-up after every such step.
    if (!(box = SiteboxFindById(id))) return;
    if (box->window) RunTasksForWindow(box->window);
    if (!(box = SiteboxFindById(id))) return;
    if (withPage) {
        DocNewPage(box);
        if (!(box = SiteboxFindById(id))) return;
        if (box->window) RunTasksForWindow(box->window);
        if (!(box = SiteboxFindById(id))) return;
    }
    // Set last, once the first manifest and the page are done. From here on Save leads to Save As,
    // and closing asks or deletes.
    box->flags |= SITEBOX_UNNAMED;
}

void SiteboxCreateWithPage() { SiteboxCreate(1); }
void SiteboxCreateEmpty() { SiteboxCreate(0); }

// The stored value less 1 is the withPage argument: 2 gives 1, a Sitebox with a page. Within a
// pass the wish stays for a later call.
void SiteboxCreateDeferred() {
    if (g_pendingCreate == 0 || InPass()) return;
    SiteboxCreate(g_pendingCreate - 1);
}

void SiteboxLifecycleReset() { g_pendingCreate = 0; }

void SiteboxSave(Sitebox* box) {
    if (!box) return;
    if (box->flags & SITEBOX_CORRUPTED) {
        uint32_t id = box->id;
        if (MsgAsk("Save", "Save", "Cancel", nullptr, nullptr, nullptr,
                   "The manifest of %.100s could not be read whole; saving replaces it. Save anyway?",
                   box->base ? box->base : "") != 1)
            return;
        if (!(box = SiteboxFindById(id))) return;
    }
    // Cleared before the work starts, so that SiteboxClose can tell a finished save, which sets it
    // again, from one that failed.
    box->flags &= uint16_t(~SITEBOX_SAVED);
    // Its open member pages that are modified or new first, each stored at
    // the base joined with its name, then the manifest.
    if (box->base)
        for (SiteboxPage* page = box->firstPage; page; page = page->next) {
            Doc* doc = page->document;
            // Only member pages with an open document that is modified or new have something to
            // store.
            if (!doc || !(doc->flags & (DOC_MODIFIED | DOC_IS_NEW)) || !(page->flags & SITEBOX_PAGE_MEMBER)) continue;
            SavePage(doc, NameJoinString(box->base, page->name).c_str(), 0, 0, nullptr, 0);
        }
    SaveSiteboxManifest(box, nullptr);
}

// A later plain save does not take back a Save As already asked for.
void SiteboxDeferSave(Sitebox* box, int saveAs) {
    if (!box) return;
    box->flags |= SITEBOX_SAVE_DEFERRED;
    if (saveAs) box->flags |= SITEBOX_SAVE_AS_DEFERRED;
}

// An unnamed Sitebox has only its default folder, so Save turns into Save As, also when it is put
// off.
void SiteboxWinSave(SiteboxWin* record) {
    Sitebox* box = record ? record->sitebox : nullptr;
    if (!box) return;
    bool unnamed = box->flags & SITEBOX_UNNAMED;
    if (InPass())
        SiteboxDeferSave(box, unnamed);
    else if (unnamed)
        SiteboxSaveAs(box);
    else
        SiteboxSave(box);
}

void SiteboxWinSaveAs(SiteboxWin* record) {
    Sitebox* box = record ? record->sitebox : nullptr;
    if (!box) return;
    if (InPass())
        SiteboxDeferSave(box, 1);
    else
        SiteboxSaveAs(box);
}

// Returns 1 only if SiteboxSaveAsChosen set the started flag before the chooser returned; the flag
// is cleared first so that an older Save As does not count.
int SiteboxSaveAs(Sitebox* box) {
    if (!box) return 0;
    uint32_t id = box->id;
    const char* base = box->base ? box->base : "";
    // Room for at least 20 more bytes than the base takes: a base of 990 characters gets 1010
    // bytes, a short one 1000.
    std::vector<char> buffer(std::max<size_t>(1000, std::strlen(base) + 20), '\0');
    std::snprintf(buffer.data(), buffer.size(), "%s", base);
    box->flags &= uint16_t(~SITEBOX_SAVE_AS_STARTED);
    void* owner = box->window ? static_cast<void*>(box->window) : static_cast<void*>(box);
    ChooserRun(owner, STRING_SAVE_AS, buffer.data(), int32_t(buffer.size()), CHOOSER_SAVE_SITEBOX,
               SiteboxSaveAsChosen, nullptr);
    box = SiteboxFindById(id);
    return box && (box->flags & SITEBOX_SAVE_AS_STARTED) ? 1 : 0;
}

int SiteboxSaveAsChosen(void* owner, const char* location, ChooserState*) {
    if (!owner || !location) return 1;
    // The owner is a window record or a Sitebox, told apart by the 16-bit tag at its start, so
    // both must begin with such a field.
    Sitebox* box = *static_cast<uint16_t*>(owner) == SITEBOX_WIN_TAG ? static_cast<SiteboxWin*>(owner)->sitebox
                                                                     : static_cast<Sitebox*>(owner);
    if (!box || !box->base) return 1;
    // The chooser may give the folder with a separator at its end.
    std::string target = location;
    while (target.size() > 1 && target.back() == NAME_SEPARATOR) target.pop_back();
    if (NameCompare(target.c_str(), box->base) == 0) {
        // The same place means an ordinary save. The flag must be set before it, because
        // SiteboxMarkSaved drops the unnamed flag only when it finds this one.
        box->flags |= SITEBOX_SAVE_AS_STARTED;
        SiteboxSave(box);
        return 1;
    }
    uint32_t id = box->id;
    if (LoadURLExists(target.c_str())) {
        MsgAsk("Sitebox exists", "Don't Save", nullptr, nullptr, nullptr, nullptr,
               "A file (or Sitebox) with this name (%.100s) already exists, you must delete what is there "
               "before saving",
               target.c_str());
        return 0;
    }
    if (SiteboxLoadForURL(target.c_str(), nullptr)) {
        MsgErrorf("You may not save a sitebox inside another sitebox");
        return 0;
    }
    if (!(box = SiteboxFindById(id))) return 1;
    // The check gets a copy of the last part, since it takes writable characters and the target is
    // still needed whole.
    std::string check = NameLast(target.c_str());
    if (check.empty() || NameIsInvalid(check.data(), box->nameType, false)) {
        MsgError(STRING_BAD_NAME);
        return 1;
    }
    // The whole Sitebox goes there as one bundle; its completion moves the
    // Sitebox to the target (its default folder going) and saves what was
    // left out of it.  A bundle that fails leaves the Sitebox where it was.
    box->flags |= SITEBOX_SAVE_AS_STARTED;
    SaveSiteboxBundle(box, target.c_str(), 0);
    return 1;
}

void SiteboxRename(Sitebox* box, const char* base) {
    if (!box || !base) return;
    // Copied before the base is freed, because the old folder may have to be deleted at the end.
    std::string old = box->base ? box->base : "";
    bool unnamed = box->flags & SITEBOX_UNNAMED;
    MemFree(box->base);
    box->base = StrDup(base);
    if (box->window) SiteboxWinSetTitle(box->window);
    // Documents of external pages and of names with a separator do not lie under the base and keep
    // their addresses.
    for (SiteboxPage* page = box->firstPage; page; page = page->next)
        if (page->document && !(page->flags & SITEBOX_PAGE_EXTERNAL) && !std::strchr(page->name, NAME_SEPARATOR))
            SiteboxRebaseDoc(page->document, base, page->name);
    // The default folder goes only if the Sitebox really moved; without the comparison, a rename
    // to the same base would delete its own files.
    if (unnamed && !old.empty() && NameCompare(old.c_str(), base) != 0 && IsLocal(old.c_str()))
        DeleteLocalFolder(old, box);
    box->flags &= uint16_t(~SITEBOX_UNNAMED);
}

// The history entry is updated last, when the document already has its new address.
void SiteboxRebaseDoc(Doc* doc, const char* base, const char* name) {
    if (!doc || !base || !name) return;
    MemFree(doc->url);
    doc->url = StrDup(NameJoinString(base, name).c_str());
    MemFree(doc->askedUrl);
    doc->askedUrl = nullptr;
    PageWinUpdateHistoryEntry(doc);
}

// Returns 1 when the Sitebox is closed or gone, 0 when it stays open or the close was put off.
// Running work is finished first, then the questions follow from whether it has pages, is unnamed
// or is modified, then a save is waited for and checked before the window closes.
int SiteboxClose(Sitebox* box) {
    if (!box) return 1;
    if (InPass()) {
        box->flags |= SITEBOX_CLOSE_DEFERRED;
        return 0;
    }
    uint32_t id = box->id;
    box->flags &= uint16_t(~SITEBOX_CLOSE_DEFERRED);
    // Set beforehand so that a Sitebox that needs no save passes the check below; only a save that
    // starts and does not finish leaves it cleared.
    box->flags |= SITEBOX_SAVED;
    WaitForSitebox(id);
    if (!(box = SiteboxFindById(id))) return 1;
    const char* base = box->base ? box->base : "";
    bool unnamed = box->flags & SITEBOX_UNNAMED;
    bool modified = box->flags & SITEBOX_MODIFIED;
    if (!box->firstPage) {
        // Without pages, an unnamed Sitebox is deleted unasked, a named unchanged one just closes
        // with answer 0, and a named modified one asks.
        int answer = 1;  // Delete
        if (!unnamed && !modified) answer = 0;
        if (!unnamed && modified)
            answer = MsgAskIds(STRING_DELETE, STRING_DELETE, STRING_CANCEL, STRING_SAVE, 0, 0, STRING_EMPTY_DELETE,
                               base);
        if (!(box = SiteboxFindById(id))) return 1;
        if (answer == 1) return DeleteAtClose(box);
        if (answer == 2) return 0;
        if (answer == 3) SiteboxSave(box);
    } else if (unnamed) {
        int answer = MsgAskIds(STRING_SAVE, STRING_SAVE, STRING_CANCEL, STRING_DELETE, 0, 0, STRING_MODIFIED_SAVE,
                               base);
        if (!(box = SiteboxFindById(id))) return 1;
        if (answer == 3) return DeleteAtClose(box);
        // Cancelling the chooser, or a target it refused, leaves the Sitebox open.
        if (answer != 1 || !SiteboxSaveAs(box)) return 0;
    } else if (modified && !(box->flags & SITEBOX_CHANGED_ALONE)) {
        int answer = MsgAsk("Save", "Save", "Cancel", "Don't Save", nullptr, nullptr,
                            "Save %.100s and everything in it?", base);
        if (!(box = SiteboxFindById(id))) return 1;
        if (answer == 2 || answer == 0) return 0;
        if (answer == 3) {
            SiteboxClearDirty(box);
            SiteboxCloseWindow(box);
            // Pages still shown in a window keep their Sitebox; otherwise it is deleted, with its
            // changes unsaved.
            if (!AnyPageShown(box)) SiteboxDelete(box);
            return 1;
        }
        SiteboxSave(box);
    } else if (modified) {
        // With the changed-alone flag the save needs no question, unless a page's document is
        // modified too.
        if (SiteboxHasModifiedPages(box) &&
            MsgAsk("Save", "Save", "Cancel", nullptr, nullptr, nullptr, "Save %.100s and everything in it?", base) !=
                1)
            return 0;
        if (!(box = SiteboxFindById(id))) return 1;
        SiteboxSave(box);
    }
    WaitForSitebox(id);
    if (!(box = SiteboxFindById(id))) return 1;
    SiteboxUpdateModified(box);
    // After the wait, a modified flag still on or a saved flag still missing means something was
    // not stored.
    if (((box->flags & SITEBOX_MODIFIED) || !(box->flags & SITEBOX_SAVED)) && !CloseAfterFailedSave(box)) return 0;
    if (!(box = SiteboxFindById(id))) return 1;
    SiteboxClearDirty(box);
    SiteboxCloseWindow(box);
    return 1;
}

// Stops at the first Sitebox that stays open and returns 0. The id of the next one is noted before
// each close, since its pointer may no longer hold afterwards.
int SiteboxCloseAll() {
    RunTasks();
    for (Sitebox* box = SiteboxListHead(); box;) {
        Sitebox* next = box->next;
        uint32_t nextId = next ? next->id : 0;
        if (!SiteboxClose(box)) return 0;
        box = nextId ? SiteboxFindById(nextId) : nullptr;
    }
    return 1;
}

// A file that is already missing counts as deleted. After any other failure the page stays listed.
// The manifest is not written here: the box only becomes dirty.
bool SiteboxDeletePageFile(Sitebox* box, SiteboxPage* page) {
    if (!box || !page || !IsLocal(box->base) || !IsMemberFile(page)) return false;
    std::string path = NameJoinString(box->base, page->name);
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
        MsgErrorf("Cannot delete %.100s.", path.c_str());
        return false;
    }
    SiteboxRemovePage(box, page, 1);
    SiteboxMarkDirty(box);
    GraphRelayout(box);
    if (box->window && box->window->window) SiteboxWinFillPageList(box->window->window);
    return true;
}

namespace {

// The DELETE of a served member page: the page leaves its Sitebox only once
// the server has deleted its file.
struct ServedDelete {
    // An id and a name instead of pointers, because the Sitebox or the page may be gone when the
    // answer comes.
    uint32_t siteboxId;
    std::string name;
    std::string url;
};

void ServedDeleteRelease(void* context) { delete static_cast<ServedDelete*>(context); }

Crud* ServedDeleteStart(void* context);

int ServedDeleteDone(void* p, StoreId reply) {
    auto* context = static_cast<ServedDelete*>(p);
    StoredDocInfo info;
    StoreClose(StoreOpen(reply, &info));
    // When the retry is queued, the context is handed on with its release function, so this path
    // must not delete it.
    if (info.status == 401 &&
        AuthQueueRetry(context->url.c_str(), ServedDeleteStart, context, ServedDeleteRelease))
        return 0;
    // Any status from 200 to 299 is a success: 204 removes the page, while 404 shows the message
    // and leaves it.
    if (info.status < 200 || info.status > 299) {
        MsgErrorf("Cannot delete %.100s.", context->url.c_str());
    } else {
        StoreFlush(context->url.c_str());
        Sitebox* box = SiteboxFindById(context->siteboxId);
        SiteboxPage* page = box ? SiteboxFindPage(box, context->name.c_str()) : nullptr;
        // Tested again, since the page may have changed its kind while the request was running.
        if (page && IsMemberFile(page)) {
            // The window must not go on pointing at a page that is about to be removed.
            if (box->window && box->window->selected == page) box->window->selected = nullptr;
            SiteboxRemovePage(box, page, 1);
            SiteboxMarkDirty(box);
            GraphRelayout(box);
            if (box->window && box->window->window) SiteboxWinFillPageList(box->window->window);
        }
    }
    delete context;
    return 1;
}

// Starts the first request and the retry after a 401 alike, with the same context each time.
Crud* ServedDeleteStart(void* p) {
    auto* context = static_cast<ServedDelete*>(p);
    Crud* request = CrudNewDelete(context->url.c_str());
    request->release = ServedDeleteRelease;
    return LoadStart(request, ServedDeleteDone, context);
}

}  // namespace

// True means only that the request was started; the page goes later, in ServedDeleteDone. Local
// bases are refused here and belong to SiteboxDeletePageFile.
bool SiteboxDeleteServedPage(Sitebox* box, SiteboxPage* page) {
    if (!box || !page || !box->base || IsLocal(box->base) || !IsMemberFile(page)) return false;
    ServedDeleteStart(new ServedDelete{box->id, page->name, NameJoinString(box->base, page->name)});
    return true;
}

bool SiteboxCopyLocalFile(const char* from, const char* to) {
    // A device or a pipe is no page: reading one may never end.
    struct stat st{};
    if (stat(from, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    // Written beside the target and renamed at the end, so a copy that breaks off does not leave a
    // half-written target.
    std::string part = std::string(to) + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        // Flushed before the test, so that an error in writing the last buffered bytes is seen
        // too.
        out.flush();
        if (!out) {
            std::remove(part.c_str());
            return false;
        }
    }
    return std::rename(part.c_str(), to) == 0;
}
