// The image map editor's regions and fields.
#include "editor/mapregions.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "document/services.h"
#include "editor/clipboard.h"
#include "editor/controltext.h"
#include "editor/mapcanvas.h"
#include "editor/mapeditor.h"
#include "kit/ctl.h"
#include "kit/list.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/url.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"

namespace {

WINDOW Ctl(WINDOW win, long id) { return xvt_win_get_ctl(win, id); }
std::string Text(WINDOW win, long id, size_t limit) { return MapEdFieldText(win, id, limit); }
void SetText(WINDOW win, long id, const std::string& text) { MapEdSetField(win, id, text); }
void Enable(WINDOW win, long id, bool on) {
    if (WINDOW c = Ctl(win, id)) xvt_vobj_set_enabled(c, on ? TRUE : FALSE);
}
// A missing radio control reads as Rectangle not chosen, so callers then work on the default file
// location.
bool RectKindOn(WINDOW win) {
    WINDOW c = Ctl(win, MAP_KIND_RECT);
    return c && xvt_ctl_is_checked(c);
}
// A missing list gives -1, the same as no selection, so callers need only one test for both.
int32_t Selected(WINDOW win) {
    WINDOW list = Ctl(win, MAP_LIST);
    return list ? xvt_list_get_sel_index(list) : -1;
}
// Drops the whole selection before choosing a line, so at most one line stays selected. A negative
// index leaves none.
void SelectOnly(WINDOW win, int32_t index) {
    WINDOW list = Ctl(win, MAP_LIST);
    if (!list) return;
    xvt_list_set_sel(list, -1, FALSE);
    if (index >= 0) xvt_list_set_sel(list, index, TRUE);
}
bool HasDefault(const MapEdState* state) { return !state->defaultUrl.empty(); }

Doc* DocOf(const MapEdState* state) { return state->docId ? DocFindById(state->docId) : nullptr; }
Sitebox* EditorSitebox(const MapEdState* state) {
    return state->siteboxId ? SiteboxFindById(state->siteboxId) : nullptr;
}

// White space in a URL would split the map line's word: the region would be
// lost on reading.
std::string EscapeBlanks(const std::string& url) {
    // Only the six blank characters change: "a b" becomes "a%20b". A percent sign passes as it is,
    // so text that was escaped before is not escaped twice.
    std::string out;
    for (char c : url) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The text resolved against the page, or in Sitebox mode against the
// Sitebox's folder; the fragment apart.
std::string Resolve(const MapEdState* state, const std::string& text, std::string* frag) {
    std::string resolved;
    if (Doc* doc = DocOf(state)) {
        // When resolving fails or gives nothing, the text as typed stands in, and the name check
        // in MapEdCheckURL judges that instead.
        if (!UrlResolveString(text.c_str(), doc->url, doc->baseHref, resolved, frag) || resolved.empty())
            resolved = text;
    } else if (Sitebox* box = EditorSitebox(state)) {
        if (NameIsUrl(text.c_str())) {
            if (!UrlResolveString(text.c_str(), box->base, nullptr, resolved, frag) || resolved.empty())
                resolved = text;
        } else if (!text.empty() && text[0] == '/') {
            // An absolute path names its file wherever the Sitebox lies.
            resolved = text;
        } else {
            // A relative name is joined to the folder without URL rules. This branch does not fill
            // frag, so a fragment in such a name stays part of it.
            resolved = NameJoinString(box->base ? box->base : "", text);
        }
    } else {
        resolved = text;
    }
    // A caller with no use for the fragment passes null, as MapEdBrowse does.
    if (frag && frag->size() > 40) frag->resize(40);
    return resolved;
}

// Both indexes must be regions and neighbours, which the callers check. The vectors swap two
// entries while the list takes a line out and puts it back, and the two agree only when the move
// is one step.
void MoveRegion(WINDOW win, int32_t from, int32_t to) {
    MapEdState* state = MapEdStateOf(win);
    std::swap(state->rects[size_t(from)], state->rects[size_t(to)]);
    std::swap(state->urls[size_t(from)], state->urls[size_t(to)]);
    WINDOW list = Ctl(win, MAP_LIST);
    char line[301];
    xvt_list_get_elt(list, from, line, sizeof line);
    xvt_list_rem(list, from);
    xvt_list_add(list, to, line);
    // The selected line was removed and added again, so it has to be selected anew before
    // MapEdEnableMove reads the selection.
    SelectOnly(win, to);
    MapEdEnableMove(state);
}

}  // namespace

void MapEdListRegion(WINDOW list, int32_t index, const MapRect& r, const std::string& url) {
    char line[300];
    // Only the URL is cut, at 200 bytes, which keeps the line within the buffer; MoveRegion's
    // buffer is large enough to carry it whole. The full URL stays in the state, so the list text
    // must not be read back as the URL.
    std::snprintf(line, sizeof line, "(%d,%d, %d,%d) %.200s", int(r.left), int(r.top), int(r.right), int(r.bottom),
                  url.c_str());
    xvt_list_add(list, index, line);
}

void MapEdListDefault(WINDOW list, int32_t index, const std::string& url) {
    char line[220];
    std::snprintf(line, sizeof line, "default %.200s", url.c_str());
    xvt_list_add(list, index, line);
}

void MapEdListAll(MapEdState* state) {
    WINDOW list = Ctl(state->editor, MAP_LIST);
    if (!list) return;
    xvt_list_clear(list);
    for (int32_t i = 0; i < MapEdRegionCount(state); ++i)
        MapEdListRegion(list, i, state->rects[size_t(i)], state->urls[size_t(i)]);
    // The default line's index equals the region count. The other methods rely on this to tell it
    // from a region.
    if (HasDefault(state)) MapEdListDefault(list, MapEdRegionCount(state), state->defaultUrl);
}

void MapEdEnableMove(MapEdState* state) {
    // The default line never moves. With 3 regions it is index 3, so both buttons go off there; Up
    // works for 1 and 2, Down for 0 and 1.
    int32_t s = Selected(state->editor), count = MapEdRegionCount(state);
    Enable(state->editor, MAP_UP, s > 0 && s < count);
    Enable(state->editor, MAP_DOWN, s >= 0 && s < count - 1);
}

int32_t MapEdFindRegion(const MapEdState* state) {
    for (int32_t i = 0; i < MapEdRegionCount(state); ++i) {
        const MapRect& r = state->rects[size_t(i)];
        if (r.top == state->current.top && r.left == state->current.left) return i;
    }
    return -1;
}

void MapEdShowCoords(MapEdState* state) {
    WINDOW win = state->editor;
    SetText(win, MAP_TOP, std::to_string(state->current.top));
    SetText(win, MAP_LEFT, std::to_string(state->current.left));
    SetText(win, MAP_BOTTOM, std::to_string(state->current.bottom));
    SetText(win, MAP_RIGHT, std::to_string(state->current.right));
    if (WINDOW url = Ctl(win, MAP_URL)) xvt_scr_set_focus_vobj(url);
}

// Draws the current rectangle unless a region with the same four sides is listed. It does not look
// at MAP_CURRENT_DRAWN first, so a caller that changes the rectangle must take off the old outline
// beforehand, as MapEdCoordsEdited does.
void MapEdCheckButtons(MapEdState* state) {
    int32_t f = MapEdFindRegion(state);
    // MapEdFindRegion compares only the top left corner, so the full comparison is needed here: a
    // region of the same corner but another size does not stand for the current rectangle.
    if (f >= 0 && state->rects[size_t(f)] == state->current) {
        state->flags &= ~MAP_CURRENT_DRAWN;
    } else {
        MapEdDrawRect(state, state->current);
        state->flags |= MAP_CURRENT_DRAWN;
    }
    WINDOW win = state->editor;
    bool text = !Text(win, MAP_URL, 100).empty();
    int32_t s = Selected(win);
    Enable(win, MAP_ADD, text && f == -1);
    // Change may keep the selected region's own corner or move it to a free one, but not onto
    // another region's. With region 0 at (10,10) and region 1 selected, a current corner of
    // (10,10) gives f = 0 and turns Change off.
    Enable(win, MAP_CHANGE, text && s != -1 && (f == -1 || s == f));
    Enable(win, MAP_REMOVE, s != -1);
}

void MapEdKindChanged(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    WINDOW radio = Ctl(win, MAP_KIND_RECT);
    if (!state || !radio) return;
    bool rect = RectKindOn(win);
    // The radio's data holds the choice last acted on. Since MapEdShowRegion calls back into this
    // method through MapEdChooseRect, returning on an unchanged choice is what ends the loop.
    long remembered = xvt_vobj_get_data(radio);
    if ((remembered != 0) == rect) return;
    // Stored before anything else is called, so that the nested call sees the new choice and
    // returns.
    xvt_vobj_set_data(radio, rect ? 1 : 0);
    for (long id : {MAP_LEFT, MAP_TOP, MAP_RIGHT, MAP_BOTTOM, MAP_LABEL_RIGHT_BOTTOM, MAP_LABEL_LEFT_TOP})
        Enable(win, id, rect);
    int32_t s = Selected(win), count = MapEdRegionCount(state);
    if (rect) {
        // With the default line still selected, MapEdShowRegion would switch the choice straight
        // back to Default, so the selection is dropped first.
        if (s == count)
            SelectOnly(win, -1);
        else if (s >= 0 && s < count)
            SetText(win, MAP_URL, state->urls[size_t(s)]);
        MapEdShowRegion(win);
    } else {
        if (HasDefault(state)) SetText(win, MAP_URL, state->defaultUrl);
        Enable(win, MAP_ADD, !HasDefault(state));
        Enable(win, MAP_CHANGE, HasDefault(state));
        Enable(win, MAP_REMOVE, HasDefault(state));
    }
}

void MapEdChooseRect(WINDOW win) {
    WinCheckRadio(win, int(MAP_KIND_RECT), int(MAP_KIND_RECT), int(MAP_KIND_DEFAULT));
    MapEdKindChanged(win);
}

void MapEdChooseDefault(WINDOW win) {
    WinCheckRadio(win, int(MAP_KIND_DEFAULT), int(MAP_KIND_RECT), int(MAP_KIND_DEFAULT));
    MapEdKindChanged(win);
}

// Parses by hand: leading blanks, one sign, then digits up to the end of the text. Anything left
// over is an error, and an empty field counts as 0. Since -1 means failure, low must not be
// negative.
int32_t MapEdGetCoord(WINDOW win, long id, int32_t low, int32_t high) {
    std::string text = Text(win, id, 40);
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    int64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Saturates: a long number is out of range, never wrapped into it.
        value = std::min<int64_t>(value * 10 + (text[at++] - '0'), int64_t(1) << 40);
    }
    if (at < text.size()) {
        MsgError(STR_MAP_BAD_NUMBER);
        return -1;
    }
    if (negative) value = -value;
    // Keeps at least one value in range, so an image size of 0 still allows 0. It also keeps the
    // limit high - 1 from falling below low.
    high = std::max(high, low + 1);
    if (value >= low && value < high) return int32_t(value);
    MsgError(STR_MAP_OUT_OF_RANGE);
    // With low 0 and high 100, an entry of 120 becomes 99 and -5 becomes 0. The limited value is
    // returned as a success, and the caller goes on with it.
    int32_t limited = value < low ? low : high - 1;
    SetText(win, id, std::to_string(limited));
    return limited;
}

void MapEdCoordsEdited(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    MapEdChooseRect(win);
    MapRect r;
    // Left is read before right, and top before bottom, because each first value is the lower
    // bound of the second. In an image 100 wide, left 40 allows right 40 to 99. The values gather
    // in a local, so a bad field leaves the current rectangle untouched.
    if ((r.left = MapEdGetCoord(win, MAP_LEFT, 0, state->imageWidth)) < 0) return;
    if ((r.right = MapEdGetCoord(win, MAP_RIGHT, r.left, state->imageWidth)) < 0) return;
    if ((r.top = MapEdGetCoord(win, MAP_TOP, 0, state->imageHeight)) < 0) return;
    if ((r.bottom = MapEdGetCoord(win, MAP_BOTTOM, r.top, state->imageHeight)) < 0) return;
    if (r == state->current) return;
    // The old outline must be drawn over while state->current still holds its sides; after the
    // assignment they are lost.
    if (state->flags & MAP_CURRENT_DRAWN) {
        MapEdDrawRect(state, state->current);
        state->flags &= ~MAP_CURRENT_DRAWN;
    }
    state->current = r;
    MapEdCheckButtons(state);
}

// Brings the fields, the choice and the buttons into line with the selected list line. The list's
// selection must be set before the call, as nothing else tells it which region to show.
void MapEdShowRegion(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    if (state->flags & MAP_CURRENT_DRAWN) {
        MapEdDrawRect(state, state->current);
        state->flags &= ~MAP_CURRENT_DRAWN;
    }
    int32_t s = Selected(win), count = MapEdRegionCount(state);
    if (s == count && HasDefault(state)) {
        MapEdChooseDefault(win);
    } else if (s >= 0 && s < count) {
        MapEdChooseRect(win);
        state->current = state->rects[size_t(s)];
        MapEdShowCoords(state);
        SetText(win, MAP_URL, state->urls[size_t(s)]);
    }
    // Set last, because the choice methods above may set the same buttons by other rules. A line
    // just shown matches its entry, so there is nothing to add.
    Enable(win, MAP_ADD, false);
    Enable(win, MAP_CHANGE, s != -1);
    Enable(win, MAP_REMOVE, s != -1);
    MapEdEnableMove(state);
}

void MapEdURLEdited(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    std::string text = Text(win, MAP_URL, 29);
    int32_t s = Selected(win), f = MapEdFindRegion(state);
    if (!RectKindOn(win)) {
        // The default is set by Add while there is none, changed by Change
        // once there is: the current rectangle has no part in it.
        Enable(win, MAP_ADD, !text.empty() && !HasDefault(state));
        Enable(win, MAP_CHANGE, !text.empty() && HasDefault(state));
    } else {
        Enable(win, MAP_ADD, !text.empty() && f == -1);
        Enable(win, MAP_CHANGE, !text.empty() && s != -1 && (f == -1 || s == f));
    }
    // The 29 bytes read above serve only to tell whether the field is empty. The lookup by title
    // needs the whole text.
    const std::string whole = ControlTextGet(Ctl(win, MAP_URL));
    const char* url = ClipLinkURLByTitle(whole.c_str());
    if (url && url != whole.c_str()) {
        // Copied before the field is written, so the text no longer depends on the pointer the
        // lookup returned.
        const std::string link = url;
        SetText(win, MAP_URL, link);
    }
}

// Resolves the text, then shortens it to a bare name if it lies in the page's folder or directly
// in the Sitebox. The checks run on the name without fragment or escapes. If Resolve gives a
// neighbour "a b.html" and fragment "top", "a_b.html" is checked and "a%20b.html#top" is returned.
bool MapEdCheckURL(MapEdState* state, const std::string& text, std::string* out) {
    std::string t = text;
    if (const char* url = ClipLinkURLByTitle(text.c_str())) t = url;
    std::string frag;
    std::string resolved = Resolve(state, t, &frag);
    std::string r;
    Sitebox* box = nullptr;
    Doc* doc = DocOf(state);
    if (doc) {
        if (doc->url && NameSameDir(resolved.c_str(), doc->url)) {
            r = NameLast(resolved.c_str());
            box = doc->sitebox;
        }
    } else if (Sitebox* own = EditorSitebox(state)) {
        std::string last = NameLast(resolved.c_str());
        // Joining the last part to the base gives back the resolved name only for a file directly
        // in the folder; one in a subfolder differs and stays whole.
        if (NameCompare(NameJoinString(own->base ? own->base : "", last).c_str(), resolved.c_str()) == 0) {
            r = last;
            box = own;
        }
    }
    // Empty when the target lies elsewhere, or when it has no last part to use.
    if (r.empty()) r = resolved;
    // A bare name follows the Sitebox's naming; anything longer the rules of
    // a URL or path.
    std::string check = r.find('/') == std::string::npos && box ? r : resolved;
    // White space is written as %XX in the map, so it is no fault here.
    for (char& c : check)
        if (c == ' ' || c == '\t') c = '_';
    int kind = r.find('/') == std::string::npos && box ? box->nameType : -1;
    if (check.empty() || NameIsInvalid(check.data(), kind, false)) {
        MsgError(STR_NAME_ILLEGAL, resolved.c_str());
        return false;
    }
    // With a box set, a slash is left only when no last part was found and the whole path took its
    // place. That is accepted as a URL but not as a path.
    if (box && !NameIsUrl(r.c_str()) && r.find('/') != std::string::npos) {
        MsgError(STR_SITEBOX_LINK_NOT_URL);
        return false;
    }
    // A shorter result means a bare name, and the Sitebox page's own spelling of it then replaces
    // the typed one.
    if (box && r.size() < resolved.size())
        if (SiteboxPage* page = SiteboxFindPage(box, r.c_str()); page && page->name) r = page->name;
    if (!frag.empty()) r += "#" + frag;
    *out = EscapeBlanks(r);
    return true;
}

void MapEdBrowse(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    std::string text = Text(win, MAP_URL, 500);
    std::string start, fallback;
    Doc* doc = DocOf(state);
    Sitebox* box = EditorSitebox(state);
    if (!text.empty()) {
        if (doc)
            start = Resolve(state, text, nullptr);
        else if (box)
            start = NameIsUrl(text.c_str()) ? text : NameJoinString(box->base ? box->base : "", NameLast(text.c_str()));
        else
            start = text;
    } else {
        fallback = doc && doc->url ? doc->url : box && box->base ? box->base : "";
    }
    // Leaves room for a result longer than the start text: 20 bytes give a buffer of 501, 100 give
    // 531. The zero fill ends the copied text.
    std::vector<char> buffer(std::max<size_t>(start.size() + 430, 500) + 1, '\0');
    std::copy(start.begin(), start.end(), buffer.begin());
    ChooserRun(reinterpret_cast<void*>(win), STR_LOCAL_FILE_TO_LINK, buffer.data(), int32_t(buffer.size()), 9,
               MapEdBrowseDone, fallback.empty() ? nullptr : fallback.c_str());
}

int MapEdBrowseDone(void* owner, const char* url, ChooserState*) {
    auto win = reinterpret_cast<WINDOW>(owner);
    // The editor may have closed while the chooser was open, so the handle is tested before its
    // state is asked for.
    if (!win || !xvt_vobj_is_valid(win) || !MapEdStateOf(win) || !url) return 1;
    SetText(win, MAP_URL, url);
    MapEdURLEdited(win);
    return 1;
}

void MapEdAddRegion(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    // This and MapEdChangeRegion call each other but cannot loop: Add passes on only under
    // Default, Change only under Rectangle.
    if (!RectKindOn(win)) {
        MapEdChangeRegion(win);
        return;
    }
    std::string u;
    if (!MapEdCheckURL(state, Text(win, MAP_URL, 300), &u)) return;
    int32_t count = MapEdRegionCount(state);
    if (count >= MAP_REGION_LIMIT) {
        xvt_scr_beep();
        return;
    }
    MapEdAppendRegion(state, state->current, u);
    // Inserting at the old count puts the line after the last region and pushes a default line
    // down by one.
    MapEdListRegion(Ctl(win, MAP_LIST), count, state->current, u);
    SelectOnly(win, count);
    // The outline on screen now belongs to the new region. Left set, the flag would make
    // MapEdShowRegion draw over it and take it off.
    state->flags &= ~MAP_CURRENT_DRAWN;
    MapEdEnableMove(state);
    MapEdShowRegion(win);
    if (count == 0) MapEdEnableOK(win);
}

void MapEdChangeRegion(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    WINDOW list = Ctl(win, MAP_LIST);
    int32_t count = MapEdRegionCount(state);
    std::string text = Text(win, MAP_URL, 300);
    if (!RectKindOn(win)) {
        std::string u;
        if (!MapEdCheckURL(state, text, &u)) return;
        // The old default line goes before the new one enters at the same index, so there is never
        // more than one.
        if (HasDefault(state)) xvt_list_rem(list, count);
        state->defaultUrl = u;
        MapEdListDefault(list, count, u);
        SelectOnly(win, count);
        if (count == 0 && !text.empty()) MapEdEnableOK(win);
        MapEdURLEdited(win);
        return;
    }
    int32_t i = Selected(win);
    if (i < 0 || i >= count) {
        MapEdAddRegion(win);
        return;
    }
    std::string u;
    if (!MapEdCheckURL(state, text, &u)) return;
    // Takes off the region's old outline while its sides are still stored. The current outline
    // stays and becomes the region's, so the flag is cleared below.
    if (state->flags & MAP_CURRENT_DRAWN) MapEdDrawRect(state, state->rects[size_t(i)]);
    state->rects[size_t(i)] = state->current;
    state->urls[size_t(i)] = u;
    xvt_list_rem(list, i);
    MapEdListRegion(list, i, state->current, u);
    state->flags &= ~MAP_CURRENT_DRAWN;
    SelectOnly(win, i);
}

void MapEdRemoveRegion(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    int32_t s = Selected(win), count = MapEdRegionCount(state);
    if (s < 0 || s > count || (s == count && !HasDefault(state))) {
        xvt_scr_beep();
        return;
    }
    if (s == count) {
        state->defaultUrl.clear();
    } else {
        // Two outlines may show, the region's and a separate current one. If the flag is set, the
        // region's is taken off here and MapEdShowRegion takes off the other. If not, the current
        // rectangle is the region's own, and setting the flag makes MapEdShowRegion take off that
        // one.
        if (state->flags & MAP_CURRENT_DRAWN)
            MapEdDrawRect(state, state->rects[size_t(s)]);
        else
            state->flags |= MAP_CURRENT_DRAWN;
        state->rects.erase(state->rects.begin() + s);
        state->urls.erase(state->urls.begin() + s);
    }
    WINDOW list = Ctl(win, MAP_LIST);
    xvt_list_rem(list, s);
    int32_t left = xvt_list_count_all(list);
    SelectOnly(win, s > 0 ? s - 1 : (left > 0 ? 0 : -1));
    MapEdShowRegion(win);
    MapEdEnableMove(state);
    MapEdEnableOK(win);
}

void MapEdRegionUp(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    int32_t s = Selected(win);
    // MoveRegion indexes the vectors unchecked, so the first region, the default line and no
    // selection all stop here.
    if (s <= 0 || s >= MapEdRegionCount(state)) {
        xvt_scr_beep();
        return;
    }
    MoveRegion(win, s, s - 1);
}

void MapEdRegionDown(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    int32_t s = Selected(win);
    if (s < 0 || s >= MapEdRegionCount(state) - 1) {
        xvt_scr_beep();
        return;
    }
    MoveRegion(win, s, s + 1);
}
