#include "document/copy.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/auth.h"
#include "document/doc.h"
#include "document/load.h"
#include "document/save.h"
#include "document/saveas.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/xlocal/filespec.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "kit/res.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

// The characters a taken name is varied with, in order.
constexpr char VARIATIONS[] = "0123456789_abcdefghijklmnopqrstuvwxyz";
// What LoadAskValidName's prompt holds at most.
constexpr int NAME_ANSWER_SIZE = 256;

char* g_clipType = nullptr;
// The source whose content the transfer file holds whole, once copied.
std::string g_clipSource;
bool g_clipHeld = false;

// The copies into the transfer file that someone waits for, by ticket: the
// source, and what to call at their end.
struct ClipWait {
    std::string source;
    std::function<void(bool)> done;
};
std::map<uint32_t, ClipWait> g_clipWaits;
uint32_t g_nextClipTicket = 0;

// A Sitebox pointer kept by a fetch: still one of the open Siteboxes?
Sitebox* StillOpen(Sitebox* box) {
    for (Sitebox* s = SiteboxListHead(); s; s = s->next)
        if (s == box) return box;
    return nullptr;
}

int NameKind(const Sitebox* sitebox) { return sitebox ? sitebox->nameType : -1; }

// The name breaks the kind's rules; under the short kind it is lowered in
// place first, as a valid name is kept.
bool Invalid(std::string& name, int kind) {
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    bool invalid = NameIsInvalid(buffer.data(), kind, false);
    name = buffer.data();
    return invalid;
}

// Under the short kind the name is lowered first: its capitals are no
// characters to drop.
std::string MadeValid(std::string name, int kind) {
    if (!Invalid(name, kind)) return name;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    NameMakeValid(buffer.data(), kind, false);
    return buffer.data();
}

// One variation of a taken name: the character inserted before the first
// '.' while that stands within the first eight, else put in place of the
// character before it.  An insertion that would break the kind's length
// rule replaces instead.
std::string Varied(const std::string& name, char c, int kind) {
    size_t dot = name.find('.');
    size_t d = dot == std::string::npos ? name.size() : dot;
    std::string out = name;
    if (d < 8 && name.size() + 1 < size_t(NAME_ANSWER_SIZE)) {
        out.insert(d, 1, c);
        std::string check = out;
        if (!Invalid(check, kind)) return out;
        out = name;
    }
    out[d ? d - 1 : 0] = c;
    return out;
}

void* SiteboxView(Sitebox* sitebox) { return sitebox ? static_cast<void*>(sitebox->window) : nullptr; }

// The context of a copy's fetch of the source.
LoadContext* FetchContext(const char* source, const char* destination, Sitebox* sitebox, uint16_t flags, void* view) {
    LoadContext* context = LoadContextNew(view, source);
    context->destination = StrDup(destination);
    context->sitebox = sitebox;
    context->flags |= flags;
    return context;
}

Crud* RetryCopyStore(void* context) { return LoadCopyStore(static_cast<CopyContext*>(context)); }

// The copy's page in its Sitebox once stored.
void EnterIntoSitebox(Sitebox* box, const CopyContext* context) {
    SiteboxPage* page = SiteboxFindPage(box, context->destination);
    if (!page) {
        page = SiteboxAddPage(box, NameLast(context->destination), context->mimeType, nullptr);
        if (!page) return;
        GraphPlaceNewPage(box, page);
    }
    if (context->mimeType && StrIPrefix("text/html", context->mimeType)) DocPrefetch(context->destination);
    page->flags |= SITEBOX_PAGE_MEMBER;
    GraphRedrawNode(box, page);
    SiteboxMarkDirty(box);
    box->flags |= SITEBOX_CHANGED_ALONE;
}

// A store that failed: told of the destination; a style sheet stored while
// modified is modified again while one of its name is loaded.
void StoreFailed(const CopyContext* context) {
    MsgError(STR_CANNOT_WRITE, context->destination);
    if (context->sheetName)
        if (StyleSheet* sheet = StyleFind(context->sheetName, "", nullptr)) sheet->flags |= STYLE_MODIFIED;
}

}  // namespace

CopyContext* CopyContextNew(const char* destination, Sitebox* sitebox, void* view) {
    auto* context = static_cast<CopyContext*>(myalloc(sizeof(CopyContext)));
    context->destination = StrDup(destination);
    context->storeUrl = StrDup(destination);
    context->sitebox = sitebox;
    context->siteboxId = sitebox ? sitebox->id : 0;
    context->view = view;
    return context;
}

void CopyContextRelease(void* context) {
    auto* c = static_cast<CopyContext*>(context);
    if (!c) return;
    // A clip copy's store stopped before its reply (or its login cancelled).
    if (c->clipTicket) LoadClipCopyEnded(c->clipTicket, false);
    StoreClose(c->body);
    MemFree(c->destination);
    MemFree(c->storeUrl);
    MemFree(c->mimeType);
    MemFree(c->sheetName);
    MemFree(c);
}

Crud* LoadCopyStore(CopyContext* context) {
    Crud* request = CrudNewUpdate(context->storeUrl, nullptr, StoreReaderId(context->body));
    request->release = CopyContextRelease;
    return LoadStart(request, LoadCopyStoreDone, context);
}

int LoadCopyStoreDone(void* p, StoreId reply) {
    auto* context = static_cast<CopyContext*>(p);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    int status = info.status;
    // The Location lives in the reply, which goes when its reader closes.
    std::string location = info.type ? info.type : "";
    StoreClose(reader);
    if (status == 301 || status == 302) {
        std::string next = StoreRedirect(context->storeUrl, location.c_str(), context->redirects);
        if (!next.empty()) {
            MemFree(context->storeUrl);
            context->storeUrl = StrDup(next.c_str());
            ++context->redirects;
            LoadCopyStore(context);
            return 0;
        }
    } else if (status == 401) {
        // The credentials of where it is stored now, not of the first name.
        if (AuthQueueRetry(context->storeUrl, RetryCopyStore, context, CopyContextRelease)) return 0;
    }
    if (!IsSuccess(status)) {
        StoreFailed(context);
        if (context->clipTicket) LoadClipCopyEnded(std::exchange(context->clipTicket, 0), false);
    } else {
        if (context->clipTicket) LoadClipCopyEnded(std::exchange(context->clipTicket, 0), true);
        if (Sitebox* box = context->siteboxId ? SiteboxFindById(context->siteboxId) : nullptr)
            EnterIntoSitebox(box, context);
        StoreFlush(context->destination);
        if (std::strcmp(context->storeUrl, context->destination) != 0) StoreFlush(context->storeUrl);
    }
    MsgTrace("Copy URL done %s\n", context->storeUrl);
    CopyContextRelease(context);
    return 1;
}

int CopyURLToFile(const char* source, const char* destination, Sitebox* sitebox, int16_t intoClip,
                  int16_t outOfClip, void* view) {
    if (!source || !destination) return 0;
    MsgTrace("### CopyURLToFile %s %s\n", source, destination);
    if (!view) view = SiteboxView(sitebox);
    Doc* open = DocFindURL(source, "", nullptr);
    if (open && (open->flags & DOC_LOADED) && !(open->flags & DOC_FAILED)) {
        MsgTrace("### intercepted ###\n");
        if (intoClip) {
            MemFree(g_clipType);
            g_clipType = StrDup(open->mimeType ? open->mimeType : "text/html");
        }
        PageView* page = LoadIsPageView(view) ? static_cast<PageView*>(view) : nullptr;
        SavePageTo(open, destination, SAVE_COPY_NONE, SAVE_FULL_URLS_OFF, 1, sitebox, page);
        return 1;
    }
    uint16_t flags = uint16_t((intoClip ? LOAD_INTO_CLIPFILE : 0) | (outOfClip ? LOAD_FROM_CLIPFILE : 0));
    LoadStart(CrudNewGet(source, nullptr), LoadPageDone, FetchContext(source, destination, sitebox, flags, view));
    return 1;
}

int CopyURLToFilePlain(const char* source, const char* destination, Sitebox* sitebox, PageView* view) {
    return CopyURLToFile(source, destination, sitebox, 0, 0, view);
}

char* LoadClipFilePath() { return NameHomeFile("clipfile"); }

int LoadCopyToClipFile(const char* source, Sitebox* sitebox, std::function<void(bool)> done) {
    // The file is about to be written: what it held is no longer there whole.
    g_clipHeld = false;
    g_clipSource.clear();
    uint32_t ticket = ++g_nextClipTicket;
    if (!ticket) ticket = ++g_nextClipTicket;
    char* path = LoadClipFilePath();
    // The store keeps the mode of the file it replaces: the transfer file is
    // the user's own.
    int fd = path ? open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600) : -1;
    if (fd >= 0) {
        fchmod(fd, 0600);
        close(fd);
    }
    int started = 0;
    if (path && source && !done) {
        started = CopyURLToFile(source, path, sitebox, 1, 0, nullptr);
    } else if (path && source) {
        // The stored content, fetched whatever page is open: the end of the
        // store, and only it, tells the waiter the file is whole.
        MsgTrace("### CopyURLToFile %s %s\n", source, path);
        g_clipWaits[ticket] = ClipWait{source, std::move(done)};
        LoadContext* context = FetchContext(source, path, sitebox, LOAD_INTO_CLIPFILE, SiteboxView(sitebox));
        context->clipTicket = ticket;
        LoadStart(CrudNewGet(source, nullptr), LoadPageDone, context);
        started = 1;
    } else if (done) {
        done(false);
    }
    MemFree(path);
    return started;
}

void LoadClipCopyEnded(uint32_t ticket, bool copied) {
    auto it = g_clipWaits.find(ticket);
    if (it == g_clipWaits.end()) return;
    ClipWait wait = std::move(it->second);
    g_clipWaits.erase(it);
    // Only the newest copy says what the file holds: an older one is
    // written over by it, so it has kept nothing for its waiter.
    bool newest = ticket == g_nextClipTicket;
    if (newest) {
        g_clipHeld = copied;
        g_clipSource = copied ? wait.source : std::string();
    }
    if (wait.done) wait.done(copied && newest);
}

int LoadPasteFromClipFile(const char* destination, Sitebox* sitebox) {
    char* path = LoadClipFilePath();
    int started = path ? CopyURLToFile(path, destination, sitebox, 0, 1, nullptr) : 0;
    MemFree(path);
    return started;
}

const char* LoadClipType() { return g_clipType; }

const char* LoadClipSource() { return g_clipHeld ? g_clipSource.c_str() : nullptr; }

void LoadClipTypeReset() {
    MemFree(g_clipType);
    g_clipType = nullptr;
    g_clipHeld = false;
    g_clipSource.clear();
}

void LoadCopyIntoSitebox(const StoredDocInfo* info, StoreReader* reader, LoadContext* context) {
    std::string type = info->type ? info->type : "";
    if (g_clipType && (context->flags & LOAD_FROM_CLIPFILE)) {
        // The transfer file's name says nothing of what it holds.
        type = g_clipType;
    } else if (context->flags & LOAD_INTO_CLIPFILE) {
        MemFree(g_clipType);
        g_clipType = StrDup(type.c_str());
    }
    const char* source = context->url ? context->url : "";
    // A waited-for clip copy ends here unless its store is submitted.
    uint32_t ticket = std::exchange(context->clipTicket, 0);
    // A newer copy into the transfer file has begun: this one must not
    // write over it.
    if (ticket && ticket != g_nextClipTicket) {
        LoadClipCopyEnded(ticket, false);
        return;
    }
    if (!IsSuccess(info->status)) {
        MsgError(STR_CANNOT_READ, source);
        LoadClipCopyEnded(ticket, false);
        return;
    }
    // The transfer file is no page of any Sitebox, and its name is ours.
    Sitebox* sitebox = context->flags & LOAD_INTO_CLIPFILE ? nullptr : StillOpen(context->sitebox);
    if (sitebox && StrIPrefix("application/x-pelidoc", type.c_str())) {
        MsgError(STR_NO_SITEBOX_COPY);
        LoadClipCopyEnded(ticket, false);
        return;
    }
    std::string destination = context->destination;
    std::string last = NameLast(destination.c_str());
    if (Invalid(last, NameKind(sitebox))) {
        char* asked = LoadAskValidName(destination.c_str(), sitebox);
        if (!asked) {
            LoadClipCopyEnded(ticket, false);
            return;
        }
        destination = asked;
        MemFree(asked);
    } else {
        destination.replace(destination.size() - std::strlen(NameLast(destination.c_str())), std::string::npos, last);
    }
    CopyContext* copy = CopyContextNew(destination.c_str(), sitebox, LoadContextView(context));
    copy->body = StoreOpen(StoreReaderId(reader), nullptr);
    copy->mimeType = StrDup(type.c_str());
    copy->clipTicket = ticket;
    LoadCopyStore(copy);
}

std::string LoadValidNameCandidate(const char* name, int kind, const std::function<bool(const char*)>& taken) {
    std::string candidate = MadeValid(name ? name : "", kind);
    // A variation put in place of the character before the '.' can make the
    // name invalid where that character kept it valid (a '/' before the
    // dot of a long name): each one is made valid again before it is asked.
    for (size_t i = 0; VARIATIONS[i] && taken(candidate.c_str()); ++i)
        candidate = MadeValid(Varied(candidate, VARIATIONS[i], kind), kind);
    return candidate;
}

char* LoadAskValidName(const char* destination, Sitebox* sitebox) {
    if (!destination) return nullptr;
    int kind = NameKind(sitebox);
    auto taken = [sitebox](const char* name) { return sitebox && SiteboxFindPage(sitebox, name); };
    std::string given = NameLast(destination);
    std::string candidate = given;
    char format[100] = "";
    xvt_res_get_str(STR_NOT_VALID_NAME, format, sizeof format);
    char prompt[200];
    std::snprintf(prompt, sizeof prompt, format, given.c_str());
    for (;;) {
        candidate = LoadValidNameCandidate(candidate.c_str(), kind, taken);
        char answer[NAME_ANSWER_SIZE];
        std::snprintf(answer, sizeof answer, "%s", candidate.c_str());
        if (!MsgPrompt("Invalid Name", prompt, answer, sizeof answer)) return nullptr;
        candidate = answer;
        if (Invalid(candidate, kind) || taken(candidate.c_str())) continue;
        break;
    }
    std::vector<char> out(std::strlen(destination) + candidate.size() + 2);
    if (!NameReplaceLast(destination, candidate.c_str(), out.data(), out.size())) return nullptr;
    return StrDup(out.data());
}

int SaveStyleSheetToURL(StyleSheet* sheet, const char* url, int16_t mode, Sitebox* sitebox, Doc* doc) {
    if (!sheet || !url) return 0;
    // Writing the text clears the flag; a store that fails must not leave it clear.
    bool modified = sheet->flags & STYLE_MODIFIED;
    StoreWriter* writer = StoreCreate(200, STYLE_MIME_TYPE);
    int saved = StyleSave(writer, url, sheet, mode, sitebox);
    if (saved <= 0) {
        // A failed image copy has told the user already; a failed write has not.
        bool writeFailed = writer->failed;
        delete writer;
        if (writeFailed) MsgError(STR_CANNOT_WRITE, url);
        if (modified) sheet->flags |= STYLE_MODIFIED;
        return saved;
    }
    CopyContext* context = CopyContextNew(url, sitebox, doc && doc->views ? doc->views : nullptr);
    context->body = StoreOpen(StoreFinish(writer), nullptr);
    context->mimeType = StrDup(STYLE_MIME_TYPE);
    if (modified) context->sheetName = StrDup(sheet->name ? sheet->name : url);
    LoadCopyStore(context);
    return 1;
}
