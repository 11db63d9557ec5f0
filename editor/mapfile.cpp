// Image map files: reading, writing, fetching, storing and copying a map.
#include "editor/mapfile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

#include "document/services.h"
#include "kit/dm.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// Tags the map documents written here, and is also the prefix a fetched reply's type must have
// before MapEdMapFetched reads it.
constexpr const char MAP_TYPE[] = "application/x-pelimap";

// The states alive: a window's data is taken for one only when it is.
std::set<const MapEdState*> g_live;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// A line's parser: a keyword matched exactly, blanks, a word, signed
// decimals.  Each step answers false once the line does not fit.
struct LineScan {
    const std::string& line;
    size_t at = 0;

    // The keyword matches as a mere prefix, so callers must ask for Blanks() next: "rectangle"
    // passes "rect" here and fails there. A line shorter than the word does not match, and at
    // stays where it was.
    bool Keyword(const char* word) {
        size_t n = std::strlen(word);
        if (line.compare(at, n, word) != 0) return false;
        at += n;
        return true;
    }
    bool Blanks() {
        size_t from = at;
        while (at < line.size() && IsBlank(line[at])) ++at;
        return at > from;
    }
    void SkipBlanks() { Blanks(); }
    // Only a blank ends a word, so a URL may hold commas. The output is written only on success.
    bool Word(std::string* out) {
        SkipBlanks();
        size_t from = at;
        while (at < line.size() && !IsBlank(line[at])) ++at;
        if (at == from) return false;
        out->assign(line, from, at - from);
        return true;
    }
    bool Char(char c) {
        if (at >= line.size() || line[at] != c) return false;
        ++at;
        return true;
    }
    // A number past 32 bits does not fit: never cut or wrapped.
    bool Number(int32_t* out) {
        SkipBlanks();
        bool negative = false;
        if (at < line.size() && (line[at] == '-' || line[at] == '+')) negative = line[at++] == '-';
        // Taken after the sign, so a lone "-" or "+" counts as no digits and fails below.
        size_t from = at;
        int64_t value = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
            value = value * 10 + (line[at++] - '0');
            // Checked after each digit, so the 64-bit value cannot overflow however long the
            // digits run. The one extra lets 2147483648 through for a minus sign; without one, the
            // later check refuses it.
            if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
        }
        if (at == from) return false;
        if (negative) value = -value;
        if (value > std::numeric_limits<int32_t>::max()) return false;
        *out = int32_t(value);
        return true;
    }
};

// One region line: "rect URL l,t r,b" or "point URL x,y".
bool ParseRegion(const std::string& line, bool rect, MapRect* out, std::string* url) {
    LineScan scan{line};
    if (!scan.Keyword(rect ? "rect" : "point") || !scan.Blanks() || !scan.Word(url) || !scan.Blanks()) return false;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!scan.Number(&x1) || !scan.Char(',') || !scan.Number(&y1)) return false;
    if (rect) {
        if (!scan.Blanks() || !scan.Number(&x2) || !scan.Char(',') || !scan.Number(&y2)) return false;
    } else {
        x2 = x1;
        y2 = y1;
    }
    *out = MapRect{y1, x1, y2, x2};
    return true;
}

bool ParseDefault(const std::string& line, std::string* url) {
    LineScan scan{line};
    return scan.Keyword("default") && scan.Blanks() && scan.Word(url);
}

// The next line without its end and trailing white space.  False at the end
// of the document.  A line longer than MAP_LINE_LIMIT or holding a NUL is
// read to its end and reported as too long.
bool ReadLine(StoreReader* reader, std::string* line, bool* bad) {
    line->clear();
    *bad = false;
    int c = StoreGetc(reader);
    // Only an end met before any byte answers false; a last line without a newline is still
    // delivered.
    if (c < 0) return false;
    while (c >= 0 && c != '\n') {
        if (c == 0) *bad = true;
        // Keeps at most one byte more than the limit: enough to tell that a line is too long
        // without storing all of it, and room for the CR of a CRLF ending.
        if (int32_t(line->size()) < MAP_LINE_LIMIT + 1) line->push_back(char(c));
        c = StoreGetc(reader);
    }
    // Must come before the length check, so that a line of exactly 4096 bytes ending in CRLF is
    // not reported as too long.
    if (!line->empty() && line->back() == '\r') line->pop_back();
    if (int32_t(line->size()) > MAP_LINE_LIMIT) *bad = true;
    while (!line->empty() && IsBlank(line->back())) line->pop_back();
    return true;
}

// Looked up by id at each use rather than kept as a pointer, since the document can go while a
// transfer runs; callers must handle null.
Doc* DocOf(const MapEdState* state) { return state->docId ? DocFindById(state->docId) : nullptr; }

// The state's own Sitebox id decides alone when set: if that Sitebox is no longer found the answer
// is null, and the page's Sitebox is not tried.
Sitebox* SiteboxOf(const MapEdState* state) {
    if (state->siteboxId) return SiteboxFindById(state->siteboxId);
    if (Doc* doc = DocOf(state)) return doc->sitebox;
    return nullptr;
}

// The image as the map names it: its bare name beside the page or directly
// in the Sitebox's folder, else its whole URL.
std::string ImageReference(const MapEdState* state) {
    // The URL of a loaded image wins over the one read from the map's ";Image=" line.
    std::string url = state->image && state->image->url ? state->image->url : state->imageUrl;
    if (url.empty()) return url;
    Doc* doc = DocOf(state);
    Sitebox* box = state->siteboxId ? SiteboxFindById(state->siteboxId) : nullptr;
    if ((doc && doc->url && NameSameDirLoose(url.c_str(), doc->url)) ||
        (box && box->base && NameIsInDir(url.c_str(), box->base)))
        return NameLast(url.c_str());
    return url;
}

void Delete(MapEdState* state) {
    g_live.erase(state);
    if (state->palette) xvt_palet_destroy(state->palette);
    StoreClose(state->body);
    delete state;
}

// A request or a queued retry lets the state go.
void Release(MapEdState* state) {
    if (--state->holds <= 0 && state->editorGone) Delete(state);
}

// Gives back the hold SubmitFetch or MapEdStoreMap took for the request. The completions give back
// that same hold themselves, so just one of the two may do it for a request.
void RequestRelease(void* context) {
    auto* state = static_cast<MapEdState*>(context);
    state->requestId = 0;
    Release(state);
}

Crud* SubmitFetch(MapEdState* state) {
    Crud* request = CrudNewGet(state->fetchUrl.c_str(), nullptr);
    request->release = RequestRelease;
    // Held before the submit, so that the state already has this request's hold whenever the
    // completion runs.
    ++state->holds;
    CrudSubmit(request, MapEdMapFetched, state);
    state->requestId = request->id;
    return request;
}

// Until the state has no request in flight: a redirect followed inside a
// completion submits the next one there.
void WaitForRequests(MapEdState* state) {
    while (state->requestId) {
        Crud* request = CrudFindById(state->requestId);
        if (!request) break;
        CrudId before = state->requestId;
        _SyncCrud(request);
        // The same id still in place, with its request still listed, means the wait made no
        // progress; leaving here keeps the loop from spinning. A changed id is a followed redirect
        // and is waited for in turn.
        if (state->requestId == before && CrudFindById(before)) break;
    }
}

Crud* RetryStore(void* context) {
    auto* state = static_cast<MapEdState*>(context);
    Crud* request = MapEdStoreMap(state);
    Release(state);  // the retry's hold; the store holds it now
    return request;
}

// Drops the hold that the 401 branch of MapEdMapStored left standing for the queued retry, without
// storing anything.
void RetryRelease(void* context) { Release(static_cast<MapEdState*>(context)); }

}  // namespace

// The count comes from rects alone; urls runs parallel to it, so any change to one array must be
// made to the other at the same index.
int32_t MapEdRegionCount(const MapEdState* state) { return int32_t(state->rects.size()); }

MapEdState* MapEdNewState() {
    auto* state = new MapEdState;
    // Marks the state as owned, so that finished requests leave it alive until MapEdFree is
    // called.
    state->editorGone = false;
    g_live.insert(state);
    return state;
}

// Compares the address only and never reads through it, so it may be asked about a pointer whose
// state is already deleted.
bool MapEdStateIsLive(const void* state) { return g_live.count(static_cast<const MapEdState*>(state)) != 0; }

// Bounds are inclusive, hence the minus one: with an image 100 pixels wide, left 150 and right -5
// become 99 and 0, then swap to 0 and 99. A dimension of 0 means unknown and falls back to
// MAP_COORD_LIMIT.
MapRect MapEdClampRect(const MapEdState* state, MapRect r) {
    int32_t maxH = state->imageWidth > 0 ? state->imageWidth - 1 : MAP_COORD_LIMIT;
    int32_t maxV = state->imageHeight > 0 ? state->imageHeight - 1 : MAP_COORD_LIMIT;
    r.left = std::clamp(r.left, 0, maxH);
    r.right = std::clamp(r.right, 0, maxH);
    r.top = std::clamp(r.top, 0, maxV);
    r.bottom = std::clamp(r.bottom, 0, maxV);
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

void MapEdClampRegions(MapEdState* state) {
    for (MapRect& r : state->rects) r = MapEdClampRect(state, r);
}

void MapEdAppendRegion(MapEdState* state, const MapRect& rect, const std::string& url) {
    if (MapEdRegionCount(state) >= state->capacity) {
        state->capacity += MAP_REGION_STEP;
        state->rects.reserve(size_t(state->capacity));
        state->urls.reserve(size_t(state->capacity));
    }
    state->rects.push_back(rect);
    state->urls.push_back(url);
}

void MapEdReadMap(MapEdState* state, StoreReader* reader) {
    std::string line, word;
    bool bad = false;
    // An empty line ends the map, but a bad line that trims to nothing does not, so the regions
    // after it are still read.
    while (ReadLine(reader, &line, &bad) && (bad || !line.empty())) {
        MapRect rect;
        if (bad) {
            state->flags |= MAP_UNSUPPORTED;
        } else if (StrIPrefix("rect", line.c_str()) || StrIPrefix("point", line.c_str())) {
            // The prefix only chooses the form to try; ParseRegion still demands the exact keyword
            // and a blank, so "rectangle ..." ends up as unsupported.
            bool isRect = StrIPrefix("rect", line.c_str()) != nullptr;
            if (!ParseRegion(line, isRect, &rect, &word) || MapEdRegionCount(state) >= MAP_REGION_LIMIT)
                state->flags |= MAP_UNSUPPORTED;
            else
                MapEdAppendRegion(state, MapEdClampRect(state, rect), word);
        } else if (StrIPrefix("default", line.c_str())) {
            // A later default line replaces an earlier one.
            if (ParseDefault(line, &word))
                state->defaultUrl = word;
            else
                state->flags |= MAP_UNSUPPORTED;
        } else if (StrIPrefix(";Image=", line.c_str())) {
            // A copy keeps the line too: the copied map must still name its
            // image.
            if (!state->image && (state->siteboxId || !state->copyDestination.empty()))
                state->imageUrl = line.substr(7);
        } else {
            state->flags |= MAP_UNSUPPORTED;
        }
    }
    // Set even when lines were skipped or the document was empty: it says that a map was read, and
    // MAP_UNSUPPORTED tells how well.
    state->flags |= MAP_DONE;
    // For a copy, the end of reading starts the store, still inside the fetch's completion.
    if (!state->copyDestination.empty()) MapEdRebaseMap(state);
}

void MapEdReadText(MapEdState* state, const std::string& text) {
    StoreWriter* writer = StoreCreate(200, MAP_TYPE);
    // The cast keeps bytes from 0x80 up from being passed as negative values.
    for (char c : text) StorePutc(writer, static_cast<unsigned char>(c));
    StoreReader* reader = StoreOpen(StoreFinish(writer), nullptr);
    MapEdReadMap(state, reader);
    StoreClose(reader);
}

void MapEdWriteMap(MapEdState* state, StoreWriter* writer) {
    std::string image = ImageReference(state);
    if (!image.empty()) StorePrintf(writer, ";Image=%s\n", image.c_str());
    for (int32_t i = 0; i < MapEdRegionCount(state); ++i) {
        const MapRect& r = state->rects[size_t(i)];
        const char* url = state->urls[size_t(i)].c_str();
        // A region of a single pixel goes out as a point, and ParseRegion turns it back into the
        // same rectangle: left = right = 10 and top = bottom = 20 is written as "10,20".
        if (r.left == r.right && r.top == r.bottom)
            StorePrintf(writer, "point %s %d,%d\n", url, int(r.left), int(r.top));
        else
            StorePrintf(writer, "rect %s %d,%d %d,%d\n", url, int(r.left), int(r.top), int(r.right), int(r.bottom));
    }
    if (!state->defaultUrl.empty()) StorePrintf(writer, "default %s\n", state->defaultUrl.c_str());
}

std::string MapEdMapText(MapEdState* state) {
    StoreWriter* writer = StoreCreate(200, MAP_TYPE);
    MapEdWriteMap(state, writer);
    StoreReader* reader = StoreOpen(StoreFinish(writer), nullptr);
    std::string text;
    for (int c = StoreGetc(reader); c >= 0; c = StoreGetc(reader)) text.push_back(char(c));
    StoreClose(reader);
    return text;
}

int MapEdLoadMap(MapEdState* state, const char* url) {
    if (!url || !*url) return -1;
    state->fetchUrl = url;
    state->redirects = 0;
    SubmitFetch(state);
    WaitForRequests(state);
    if (!(state->flags & MAP_DONE)) return -1;
    // Fails only when lines were skipped and no region or default was left; an empty map document
    // still counts as read.
    if ((state->flags & MAP_UNSUPPORTED) && state->rects.empty() && state->defaultUrl.empty()) return -1;
    if (state->flags & MAP_UNSUPPORTED) MsgWarning(STR_MAP_FEATURES_IGNORED, url);
    return 1;
}

int MapEdMapFetched(void* context, StoreId reply) {
    auto* state = static_cast<MapEdState*>(context);
    // Cleared before a redirect is followed, since SubmitFetch puts the next request's id here and
    // WaitForRequests goes on with that one.
    state->requestId = 0;
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    if (info.status == 301 || info.status == 302) {
        std::string next;
        // On a redirect info.type holds the target location, not a content type. One that is
        // missing, unresolvable or refused leaves MAP_DONE unset, which MapEdLoadMap reports as -1
        // on a new state.
        if (info.type && *info.type && UrlResolveString(info.type, state->fetchUrl.c_str(), nullptr, next) &&
            !next.empty() && LoadRedirectRefusal(state->redirects, state->fetchUrl.c_str(), next.c_str()).empty()) {
            StoreClose(reader);
            state->fetchUrl = next;
            ++state->redirects;
            // The new request takes its hold before the old one is released: holds goes 1, 2, 1.
            // The other way round it would reach 0 and delete a background copy's state.
            SubmitFetch(state);
            Release(state);
            return 0;
        }
    } else if (info.type && StrIPrefix(MAP_TYPE, info.type)) {
        MapEdReadMap(state, reader);
    }
    StoreClose(reader);
    // Comes after the read because a copy's store, submitted in there, has by now taken its own
    // hold.
    Release(state);
    return 1;
}

bool MapEdSaveMap(MapEdState* state, const char* url) {
    state->storeUrl = url ? url : "";
    state->redirects = 0;
    MapEdStoreMap(state);
    WaitForRequests(state);
    // MapEdStoreMap clears the flag and only a 2xx reply sets it again. A store still waiting as a
    // queued retry has no request in flight, so it answers false here.
    return state->flags & MAP_DONE;
}

Crud* MapEdStoreMap(MapEdState* state) {
    state->flags &= ~MAP_DONE;
    StoreWriter* writer = StoreCreate(200, MAP_TYPE);
    MapEdWriteMap(state, writer);
    // The previous body is closed before its pointer is replaced. The new one stays open in the
    // state until the reply arrives, because the request names it by id.
    StoreClose(state->body);
    state->body = StoreOpen(StoreFinish(writer), nullptr);
    Crud* request = CrudNewUpdate(state->storeUrl.c_str(), nullptr, StoreReaderId(state->body));
    request->release = RequestRelease;
    ++state->holds;
    CrudSubmit(request, MapEdMapStored, state);
    state->requestId = request->id;
    return request;
}

int MapEdMapStored(void* context, StoreId reply) {
    auto* state = static_cast<MapEdState*>(context);
    state->requestId = 0;
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(reply, &info);
    int status = info.status;
    std::string location = info.type ? info.type : "";
    StoreClose(reader);
    StoreClose(state->body);
    state->body = nullptr;
    if (status == 301 || status == 302) {
        // An empty answer means the redirect is not followed; control then reaches the status
        // check below and the failure is posted.
        std::string next = StoreRedirect(state->storeUrl.c_str(), location.c_str(), state->redirects);
        if (!next.empty()) {
            state->storeUrl = next;
            ++state->redirects;
            MapEdStoreMap(state);
            Release(state);
            return 0;
        }
    } else if (status == 401) {
        // The state stays held by the queued retry, even once its editor
        // has closed: the store then still happens.
        if (AuthQueueRetry(state->storeUrl.c_str(), RetryStore, state, RetryRelease)) return 0;
    }
    if (status >= 200 && status <= 299) {
        state->flags |= MAP_DONE;
        if (Sitebox* box = SiteboxOf(state)) {
            std::vector<const char*> urls;
            // These pointers borrow from state->urls, which must not change before
            // SiteboxSetMapLinks has been called.
            for (const std::string& u : state->urls) urls.push_back(u.c_str());
            std::string image = state->image && state->image->url ? state->image->url : state->imageUrl;
            // A copy is recorded under the destination it was asked for, even when redirects
            // stored it elsewhere.
            const std::string& where = state->copyDestination.empty() ? state->storeUrl : state->copyDestination;
            SiteboxSetMapLinks(box, where.c_str(), MapEdRegionCount(state), urls.data(),
                               state->defaultUrl.empty() ? nullptr : state->defaultUrl.c_str(),
                               image.empty() ? nullptr : image.c_str());
        }
    } else {
        xvt_dm_post_error("Save Failed! You can only edit maps where you can save pages");
    }
    if (!state->copyDestination.empty()) state->storeUrl.clear();
    Release(state);
    return 1;
}

int MapEdCopyMap(const char* source, const char* destination, int rebase, Sitebox* sitebox) {
    if (!source || !*source || !destination || !*destination) return 0;
    // Made without MapEdNewState so that editorGone keeps its default of true: no window owns a
    // copy, and its last Release deletes it.
    auto* state = new MapEdState;
    g_live.insert(state);
    // Stays at the source asked for while redirects change fetchUrl, so bare names are rebased
    // against the original location.
    state->mapUrl = source;
    state->copyDestination = destination;
    state->sitebox = sitebox;
    state->siteboxId = sitebox ? sitebox->id : 0;
    if (rebase) state->flags |= MAP_REBASE;
    state->fetchUrl = source;
    SubmitFetch(state);
    return 1;
}

// Also submits the copy's store, whether or not MAP_REBASE is set; the flag governs only the
// rewriting of names.
void MapEdRebaseMap(MapEdState* state) {
    if (state->flags & MAP_REBASE) {
        auto rebase = [&](std::string& url) {
            // A URL with a slash anywhere is left as it is; only bare names depend on the map's
            // own folder.
            if (url.empty() || url.find('/') != std::string::npos) return;
            char buf[701];
            if (NameReplaceLast(state->mapUrl.c_str(), url.c_str(), buf, sizeof buf)) url = buf;
        };
        rebase(state->defaultUrl);
        for (std::string& url : state->urls) rebase(url);
    }
    state->storeUrl = state->copyDestination;
    state->redirects = 0;
    MapEdStoreMap(state);
}

void MapEdFree(MapEdState* state) {
    if (!state) return;
    // Has to run before docId is cleared below, or the document would not be found and would stay
    // locked.
    if (Doc* doc = DocOf(state)) {
        doc->flags &= uint16_t(~DOC_LOCKED);
        // The window's registration is checked first because the page may have closed before its
        // editor.
        if (state->pageWin && WinIsRegistered(state->pageWin))
            if (PageView* view = PageWinViewOf(state->pageWin)) PageWinShowPageState(view);
    }
    state->docId = 0;
    state->view = nullptr;
    state->editor = state->canvas = NULL_WIN;
    state->editorGone = true;
    // With a transfer or queued retry still holding the state, the last Release deletes it
    // instead, now that editorGone is set.
    if (state->holds <= 0) Delete(state);
}
