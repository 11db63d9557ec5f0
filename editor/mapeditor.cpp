// The image map editor window (144).
#include "editor/mapeditor.h"

#include <chrono>
#include <cstring>

#include "document/services.h"
#include "editor/clipboard.h"
#include "editor/controltext.h"
#include "editor/insert.h"
#include "editor/linkdialog.h"
#include "editor/mapcanvas.h"
#include "editor/mapregions.h"
#include "editor/runbuffer.h"
#include "editor/selelems.h"
#include "editor/tagattr.h"
#include "editor/typestyle.h"
#include "editor/undo.h"
#include "editor/replace.h"
#include "kit/attr.h"
#include "kit/dm.h"
#include "kit/image.h"
#include "kit/list.h"
#include "kit/palette.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/crudtask.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "lib/url.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// Runs the image map editor from opening to closing, for an image on a page or for a map in a
// Sitebox. Either way a state is prepared first, with a wait for the picture, and is then passed
// to the new window as its data. The page route starts from the image and looks for its map; the
// Sitebox route reads the map and finds the image through it. OK writes the map and, for a page,
// rebuilds the IMG tag and links it. Waits and message boxes can let a page or window go, so
// pages, views and states are looked up again after them. Closing detaches the state from its
// windows and frees it.
constexpr size_t END_MARKER_SIZE = 5;

// Measured on the first editor of the run: from the client's right edge to
// OK's, and from the client's bottom to the Rectangle In Pixels group's.
bool g_marginsKnown = false;
// MapEdResize compares the present distances with these two to learn how far the controls have to
// move, so they must be measured before anything has been moved.
int32_t g_rightMargin = 0;
int32_t g_bottomMargin = 0;

WINDOW Ctl(WINDOW win, long id) { return xvt_win_get_ctl(win, id); }
std::string Text(WINDOW win, long id, size_t limit) { return MapEdFieldText(win, id, limit); }
void SetText(WINDOW win, long id, const std::string& text) { MapEdSetField(win, id, text); }
// A control that does not exist gives an all-zero rectangle.
RCT OuterOf(WINDOW win, long id) {
    RCT r{};
    if (WINDOW c = Ctl(win, id)) xvt_vobj_get_outer_rect(c, &r);
    return r;
}
// The vertical distance comes first, then the horizontal one. A missing control is passed over.
void MoveBy(WINDOW win, long id, int dv, int dh) {
    WINDOW c = Ctl(win, id);
    if (!c) return;
    RCT r = OuterOf(win, id);
    r.top = short(r.top + dv), r.bottom = short(r.bottom + dv);
    r.left = short(r.left + dh), r.right = short(r.right + dh);
    xvt_vobj_move(c, &r);
}

// The page is found by its id each time, not through a kept pointer, so a page closed in the
// meantime gives null. An id of 0 means the editor was not opened from a page.
Doc* DocOf(const MapEdState* state) { return state->docId ? DocFindById(state->docId) : nullptr; }
Sitebox* SiteboxOfEditor(const MapEdState* state) {
    return state->siteboxId ? SiteboxFindById(state->siteboxId) : nullptr;
}
// The page view while its window stands.
PageView* ViewOf(const MapEdState* state) {
    // The window may be gone, or may by now show another document; the id comparison catches the
    // second case. Callers ask again after each step that could have let the page go.
    if (!state->pageWin || !WinIsRegistered(state->pageWin)) return nullptr;
    PageView* view = PageWinViewOf(state->pageWin);
    return view && view->doc && view->doc->id == state->docId ? view : nullptr;
}

// Only a forward slash counts: "a.qmx" is bare, "maps/a.qmx" is not.
bool IsBare(const std::string& name) { return name.find('/') == std::string::npos; }

// The IMG tag's start marker in the saved selection's paragraph.
char* ImageMarker(const MapEdState* state) {
    const VPara* vpara = state->savedSel.start.vpara;
    if (!vpara || !vpara->elem) return nullptr;
    return vpara->elem->text + state->savedSel.start.offset;
}

// The marker points into the paragraph's text, so it holds only until that text is edited. Code
// that goes on to edit passes an offset instead.
struct EnclosingLink {
    char* marker = nullptr;  // the A's start marker, null when none encloses the image
};

EnclosingLink FindEnclosingLink(const MapEdState* state) {
    EnclosingLink link;
    const VPara* vpara = state->savedSel.start.vpara;
    if (!vpara || !vpara->elem) return link;
    ElemNesting nesting{};
    ElemGetNesting(vpara->elem, size_t(state->savedSel.start.offset), &nesting);
    for (int32_t i = 0; i < nesting.count; ++i)
        if (nesting.codes[i] == TAG_A) {
            link.marker = nesting.positions[i];
            break;
        }
    // Both arrays are freed here; the marker taken from them points into the paragraph and stays
    // usable.
    MemFree(nesting.codes);
    MemFree(nesting.positions);
    return link;
}

// The map location for the name: beside the page, or in the Sitebox.
std::string MapLocation(const MapEdState* state, const std::string& name) {
    // The page takes precedence. The name replaces the last part of the page's location, so
    // "a.qmx" beside "docs/page.html" becomes "docs/a.qmx". A page without a location, or a result
    // that does not fit the buffer, leaves the name as it is.
    if (Doc* doc = DocOf(state)) {
        char buf[1200];
        if (doc->url && NameReplaceLast(doc->url, name.c_str(), buf, sizeof buf)) return buf;
        return name;
    }
    if (Sitebox* box = SiteboxOfEditor(state))
        if (IsBare(name) && box->base) return NameJoinString(box->base, name);
    // Reached with a name that has its own path, with a Sitebox that has no base, or when neither
    // page nor Sitebox can be found.
    return name;
}

void ReloadMapOf(MapEdState* state) {
    // Loading adds regions to those already held, so a map is read only after its name was edited.
    // The flag is cleared whatever the load returns, and the same name is not tried again until
    // the next edit.
    if (!(state->flags & MAP_NAME_EDITED)) return;
    std::string location = MapLocation(state, state->mapName);
    MapEdLoadMap(state, location.c_str());
    state->flags &= ~MAP_NAME_EDITED;
}

// The picture, waiting for it.  One the page asked for before is on its
// way already, and the image cache's wait then answers at once: its request
// is run to its end here.
ImageCacheEntry* LoadImageWaiting(const std::string& url, PageView* view) {
    ImageCacheEntry* entry = ImageLoadWait(url.c_str(), "", nullptr, view);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The loop ends when the picture is loaded or no longer being fetched, when the queue has
    // reached its sentinel, or after 60 seconds. It does not run at all while TaskDepth() is above
    // 0. The entry can therefore come back unfinished, and callers must check its image.
    while (entry && (entry->flags & IMAGE_FETCHING) && !(entry->flags & IMAGE_LOADED) && TaskDepth() == 0 &&
           CrudRunQueue()->kind != CRUD_SENTINEL && std::chrono::steady_clock::now() < until)
        if (!CrudRunPass()) CrudWaitIdle(10);
    return entry;
}

// The destroy call is made at once, and closing frees the state, so callers make this their last
// step. A window that is no longer valid is left alone.
void DestroyLater(WINDOW win) {
    if (win && xvt_vobj_is_valid(win)) xvt_vobj_destroy(win);
}

// The page-mode steps before the window: the image at the selection, its
// picture, its alignment, the map name and the map of its link.  Null
// (after saying why) when the editor cannot open.
MapEdState* PreparePage(WINDOW pageWin, PageView* view) {
    Doc* doc = view->doc;
    char* marker = nullptr;
    char* end = nullptr;
    if (!EditFindSelElem(view, TAG_IMG, nullptr, &marker, &end)) {
        xvt_dm_post_error("No image selected");
        return nullptr;
    }
    VPara* vpara = view->selection.start.vpara;
    // The saved selection is stored as offsets into this paragraph's text, so a marker outside it
    // could not be expressed.
    if (!vpara || !vpara->elem || marker < vpara->elem->text || marker > vpara->elem->text + vpara->elem->length) {
        xvt_dm_post_error("No image selected");
        return nullptr;
    }
    // Attribute reading may go no further than the paragraph's end: a marker at 150 in a text of
    // 400 leaves 250 bytes.
    size_t limit = size_t(vpara->elem->text + vpara->elem->length - marker);
    bool present = false;
    std::string src = EditMarkerAttr(marker, "SRC", limit, &present);
    if (src.size() > 300) src.resize(300);
    ImageCacheEntry* image = nullptr;
    if (present && !src.empty()) {
        std::string resolved;
        // An address that cannot be resolved is tried as it is written in the tag.
        if (!UrlResolveString(src.c_str(), doc->url, doc->baseHref, resolved) || resolved.empty()) resolved = src;
        image = LoadImageWaiting(resolved, view);
    }
    // The wait may have let the page go.
    if (!WinIsRegistered(pageWin) || PageWinViewOf(pageWin) != view || view->doc != doc) return nullptr;
    if (!image || !image->image || image->image == ImageBrokenIcon() || (image->flags & IMAGE_BROKEN) ||
        image->width <= 0 || image->height <= 0) {
        MsgError(STR_MAP_CANNOT_INSERT_IMAGE);
        return nullptr;
    }
    MapEdState* state = MapEdNewState();
    state->view = view;
    state->pageWin = pageWin;
    state->docId = doc->id;
    state->image = image;
    state->imageWidth = image->width;
    state->imageHeight = image->height;
    state->src = src;
    state->alignment = MapEdAlignment(EditMarkerAttr(marker, "ALIGN", limit).substr(0, 100));
    // MapEdLinkImage builds the IMG tag anew, and of the other attributes only these are carried
    // over. The presence flag keeps an attribute with an empty value, such as an empty ALT, apart
    // from one that is absent.
    for (const char* name : {"ALT", "WIDTH", "HEIGHT", "BORDER", "HSPACE", "VSPACE"}) {
        bool has = false;
        std::string value = EditMarkerAttr(marker, name, limit, &has);
        if (has) state->keptAttrs.emplace_back(name, value);
    }

    // The selection is narrowed to exactly the IMG tag. OK later replaces what this range covers,
    // so it must follow every edit to the paragraph.
    Selection sel = view->selection;
    sel.start.vpara = sel.end.vpara = vpara;
    sel.start.offset = int32_t(marker - vpara->elem->text);
    sel.end.offset = int32_t(end - vpara->elem->text);
    for (TextPos* pos : {&sel.start, &sel.end}) {
        // The offsets have just changed, so screen positions worked out for the old ones no longer
        // apply.
        pos->flags &= uint16_t(~POS_GEOMETRY_VALID);
        pos->flags |= POS_PARA_VALID;
    }
    sel.start.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    state->savedSel = sel;
    SelSet(view, &sel);

    std::string name = MapEdNameForImage(src);
    int kind = doc->sitebox ? doc->sitebox->nameType : (doc->url && NameIsUrl(doc->url) ? 2 : -1);
    std::vector<char> check(name.begin(), name.end());
    // NameMakeValid works in place; the added zero bytes end the string and leave room for a
    // longer name.
    check.resize(name.size() + 300, '\0');
    if (NameIsInvalid(check.data(), kind, false)) {
        NameMakeValid(check.data(), kind, false);
        name = check.data();
    }
    state->mapName = name;

    // Comes after the map name is set, because an image without a map link has its map looked up
    // under that name. A result of -1 means the editor is not to open.
    if (MapEdFindImageLink(state) == -1) {
        MapEdFree(state);
        return nullptr;
    }
    // The lock has to wait until here: the call above may edit the page to remove a link, and the
    // failures before this point would leave the page locked.
    doc->flags |= DOC_LOCKED;
    PageWinShowPageState(view);
    return state;
}

// The map is loaded before the picture, since the image's address comes out of the map. The caller
// must pass a Sitebox that is not null.
MapEdState* PrepareSitebox(Sitebox* box, const char* name) {
    MapEdState* state = MapEdNewState();
    state->sitebox = box;
    state->siteboxId = box->id;
    state->mapName = name ? name : "";
    state->mapUrl = IsBare(state->mapName) && box->base ? NameJoinString(box->base, state->mapName) : state->mapName;
    MapEdLoadMap(state, state->mapUrl.c_str());
    ImageCacheEntry* image = nullptr;
    if (!state->imageUrl.empty()) {
        std::string resolved;
        // The image's address is relative to the map, not to the Sitebox. One that cannot be
        // resolved is dropped, unlike in PreparePage.
        if (!UrlResolveString(state->imageUrl.c_str(), state->mapUrl.c_str(), nullptr, resolved)) resolved.clear();
        // A map from the network may not make the program open a local file.
        bool local = !resolved.empty() && (!NameIsUrl(resolved.c_str()) || StrIPrefix("file:", resolved.c_str()));
        // A refused or unresolved address leaves the image null and so ends in the same message as
        // a failed load.
        if (!resolved.empty() && !(NameIsUrl(state->mapUrl.c_str()) && local))
            image = LoadImageWaiting(resolved, nullptr);
    }
    if (!image || !image->image || image->image == ImageBrokenIcon() || (image->flags & IMAGE_BROKEN) ||
        image->width <= 0 || image->height <= 0) {
        MsgError(STR_MAP_CANNOT_INSERT_IMAGE);
        // Unlike in PreparePage, the state already exists at this point and has to be freed.
        MapEdFree(state);
        return nullptr;
    }
    state->image = image;
    state->imageWidth = image->width;
    state->imageHeight = image->height;
    // The regions were read before the image's size was known, so they can be fitted to it only
    // now.
    MapEdClampRegions(state);
    return state;
}

// Takes over the state: a window that opens carries it as its data until MapEdClosed frees it, and
// a failure frees it here. Callers must not touch the state after a null result.
WINDOW CreateWindow(MapEdState* state) {
    WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
    WINDOW win = WinCreate(MAP_WINDOW, task, 0, MapEdWinEventHandler, reinterpret_cast<long>(state));
    if (!win) {
        xvt_dm_post_error("Can't open window");
        MapEdFree(state);
    }
    return win;
}

}  // namespace

MapEdOpenArgs MapEdNewOpenArgs(const char* mapUrl, PageView* view, Sitebox* sitebox) {
    MapEdOpenArgs args;
    args.mapUrl = mapUrl ? mapUrl : "";
    args.view = view;
    args.sitebox = sitebox;
    return args;
}

std::string MapEdFieldText(WINDOW win, long id, size_t limit) {
    std::string text = ControlTextGet(xvt_win_get_ctl(win, id));
    if (text.size() > limit) text.resize(limit);
    return text;
}

void MapEdSetField(WINDOW win, long id, const std::string& text) {
    if (WINDOW c = xvt_win_get_ctl(win, id)) xvt_vobj_set_title(c, text.c_str());
}

// Gives null once MapEdClosed has cleared the window's data, and also before MapEdInit has
// recorded the window. The liveness test must precede the look at the editor field, because the
// pointer may be stale.
MapEdState* MapEdStateOf(WINDOW win) {
    if (!win) return nullptr;
    auto* state = reinterpret_cast<MapEdState*>(xvt_vobj_get_data(win));
    return state && MapEdStateIsLive(state) && state->editor == win ? state : nullptr;
}

// Only the last extension is replaced: "pics/map.v2.gif" gives "map.v2.qmx", and "logo" gives
// "logo.qmx".
std::string MapEdNameForImage(const std::string& src) {
    std::string last = NameLast(src.c_str());
    size_t dot = last.rfind('.');
    if (dot != std::string::npos) last.resize(dot);
    return last + ".qmx";
}

// Reduces ALIGN to three values without regard to case: "AbsMiddle" becomes "Middle". Anything
// else, including an empty value, becomes "Bottom", for which MapEdLinkImage writes no ALIGN at
// all.
std::string MapEdAlignment(const std::string& align) {
    if (StrICmp(align.c_str(), "Top") == 0 || StrICmp(align.c_str(), "TextTop") == 0) return "Top";
    if (StrICmp(align.c_str(), "Middle") == 0 || StrICmp(align.c_str(), "AbsMiddle") == 0) return "Middle";
    return "Bottom";
}

WINDOW MapEdOpen(WINDOW pageWin) {
    PageView* view = PageWinViewOf(pageWin);
    if (!view || view->tag != PAGEVIEW_TAG || !view->doc || !view->tools) return NULL_WIN;
    if (PageWinEditRefused(view)) return NULL_WIN;
    // The view is verified again after the refusal check, before anything more is read from it.
    if (!WinIsRegistered(pageWin) || PageWinViewOf(pageWin) != view) return NULL_WIN;
    MapEdOpenArgs args = MapEdNewOpenArgs(nullptr, view, nullptr);
    MapEdState* state = PreparePage(pageWin, args.view);
    if (!state) return NULL_WIN;
    return CreateWindow(state);
}

// False means bad arguments or no window, and no message has been posted for either. CreateWindow
// is not used because it posts its own.
bool MapEdOpenForSitebox(Sitebox* box, const char* name) {
    if (!box || !name) return false;
    MapEdOpenArgs args = MapEdNewOpenArgs(name, nullptr, box);
    MapEdState* state = PrepareSitebox(args.sitebox, args.mapUrl.c_str());
    if (!state) return true;  // its box said why
    WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
    WINDOW win = WinCreate(MAP_WINDOW, task, 0, MapEdWinEventHandler, reinterpret_cast<long>(state));
    if (!win) {
        MapEdFree(state);
        return false;
    }
    return true;
}

void MapEdInit(WINDOW win) {
    auto* state = reinterpret_cast<MapEdState*>(xvt_vobj_get_data(win));
    // A state that already has an editor belongs to another window and must not be taken over.
    if (!state || !MapEdStateIsLive(state) || state->editor) {
        xvt_scr_beep();
        return;
    }
    state->editor = win;
    state->editorGone = false;
    // Measured before the first resize can move a control, and kept for later editors.
    if (!g_marginsKnown) {
        RCT client{};
        xvt_vobj_get_client_rect(win, &client);
        g_rightMargin = client.right - OuterOf(win, MAP_OK).right;
        g_bottomMargin = client.bottom - OuterOf(win, MAP_GROUP_RECT).bottom;
        g_marginsKnown = true;
    }
    if (PageView* view = ViewOf(state); view && view->tools) view->tools->imageMapEditor = win;
    SetText(win, MAP_NAME, state->mapName);

    long display = xvt_vobj_get_attr(NULL_WIN, ATTR_DISPLAY_TYPE);
    if (display != 0 && display != 5 && state->image && state->image->image) {
        state->palette = xvt_palet_create(PALETTE_USER, 0);
        // Without a palette the editor simply goes on; one that was made is kept in the state.
        if (state->palette) {
            xvt_palet_set_colors_from_image(state->palette, state->image->image);
            xvt_vobj_set_palet(win, state->palette);
        }
    }
    if (WINDOW list = Ctl(win, MAP_URL)) ClipFillLinkList(list);
    // The scroll bars belong to the canvas, so it comes first. If it could not be created,
    // MapEdSetScrollBars does nothing.
    MapEdCreateCanvas(win, state);
    MapEdSetScrollBars(state);
    MapEdListAll(state);
    WinCheckRadio(win, int(MAP_KIND_RECT), int(MAP_KIND_RECT), int(MAP_KIND_DEFAULT));
    MapEdKindChanged(win);
    MapEdNameEdited(win);
    // The call above was needed for the OK button, but it also marks the name as edited. The map
    // was already read during preparation, and leaving the mark would let the next reload add its
    // regions a second time.
    state->flags &= ~MAP_NAME_EDITED;
    MapEdShowCoords(state);
    if (WINDOW url = Ctl(win, MAP_URL)) xvt_scr_set_focus_vobj(url);
}

// Gives -1 when the editor must not open, 0 when the link led to no map and one was tried under
// the map's name, and otherwise what MapEdLoadMap returned.
int MapEdFindImageLink(MapEdState* state) {
    PageView* view = ViewOf(state);
    Doc* doc = DocOf(state);
    if (!view || !doc) return -1;
    EnclosingLink link = FindEnclosingLink(state);
    int result = 0;
    if (link.marker) {
        const Elem* elem = state->savedSel.start.vpara->elem;
        size_t limit = size_t(elem->text + elem->length - link.marker);
        bool present = false;
        std::string href = EditMarkerAttr(link.marker, "HREF", limit, &present);
        if (href.size() > 300) href.resize(300);
        const char* type = present ? MimeTypeOfName(href.c_str()) : nullptr;
        if (present && type && StrIPrefix("application/x-pelimap", type)) {
            std::string resolved;
            if (!UrlResolveString(href.c_str(), doc->url, doc->baseHref, resolved) || resolved.empty()) resolved = href;
            result = MapEdLoadMap(state, resolved.c_str());
            // The name is kept as the page writes it, while the map is read from the resolved
            // address.
            state->mapName = href;
            SetText(state->editor, MAP_NAME, href);
        } else {
            result = -1;
        }
        if (result == 1) {
            // Only a link that holds the image alone is the image's map link.
            const char* image = ImageMarker(state);
            const char* after = elem->text + state->savedSel.end.offset;
            const char* limitEnd = elem->text + elem->length;
            // The A tag must end where the IMG tag begins, and the A's five-byte end marker must
            // follow the image directly. With A at 40 and 30 bytes long, the image must start at
            // 70; if it ends at 110, the end marker fills 110 to 114. The length is checked before
            // those bytes are read.
            bool startFits = link.marker + ElemItemLen(link.marker, limit) == image;
            bool endFits = after + END_MARKER_SIZE <= limitEnd && ElemIsMarker(after) && ElemCode(after) == 253 &&
                           static_cast<unsigned char>(after[4]) == TAG_A;
            if (!startFits || !endFits) result = -1;
        }
        if (result == -1) {
            int answer = MsgAskIds(STR_MAP_REMOVE, STR_CANCEL, STR_MAP_REMOVE, 0, 0, 0, STR_MAP_IMAGE_IN_LINK);
            // The page can go while the question is open, so the view is looked up again. If the
            // link is removed, the result becomes 0 and the map is looked up by name below.
            if (answer != 1 && ViewOf(state)) {
                MapEdUnlinkImage(state, int32_t(link.marker - elem->text));
                result = 0;
            }
        }
    }
    if (result == 0) {
        // The flag is set only to make ReloadMapOf read; without it that call returns at once.
        state->flags |= MAP_NAME_EDITED;
        ReloadMapOf(state);
    }
    return result;
}

// Selects the whole A element, toggles its style off and moves the saved selection back by the
// length of the start tag. The saved selection has to lie inside that element.
void MapEdUnlinkImage(MapEdState* state, int32_t linkStart) {
    PageView* view = ViewOf(state);
    VPara* vpara = state->savedSel.start.vpara;
    if (!view || !vpara || !vpara->elem) return;
    Elem* elem = vpara->elem;
    char* marker = elem->text + linkStart;
    size_t limit = size_t(elem->length - linkStart);
    // A copy, because the edit below changes the text the marker points into.
    std::string startTag(marker, ElemItemLen(marker, limit));
    char* after = ElemSkipElement(marker, limit);
    Selection link = state->savedSel;
    link.start.offset = linkStart;
    link.end.offset = int32_t(after - elem->text);
    SelSet(view, &link);
    int32_t before = elem->length;
    EditToggleTypeStyle(view, startTag, 0);
    // The edit may leave the text in a different paragraph object, so it is taken from the view's
    // selection where there is one.
    VPara* now = view->selection.start.vpara ? view->selection.start.vpara : vpara;
    // The start tag's length is worked out from the shrinkage. From 200 bytes to 165, 35 were
    // removed; less 5 for the end marker that leaves 30, and an image at 70 to 110 is now at 40 to
    // 80.
    int32_t removed = before - (now->elem ? now->elem->length : before);
    int32_t startLen = removed - int32_t(END_MARKER_SIZE);
    // If nothing was removed the difference is -5, and the offsets must stay where they are.
    if (startLen < 0) startLen = 0;
    state->savedSel.start.vpara = state->savedSel.end.vpara = now;
    state->savedSel.start.offset -= startLen;
    state->savedSel.end.offset -= startLen;
    Selection image = state->savedSel;
    SelSet(view, &image);
}

// Asks no question, unlike MapEdFindImageLink. It runs before the new link is made, so that the
// image does not end up inside two.
void MapEdDropOldLink(MapEdState* state) {
    PageView* view = ViewOf(state);
    if (!view) return;
    EnclosingLink link = FindEnclosingLink(state);
    if (!link.marker) return;
    Selection image = state->savedSel;
    SelSet(view, &image);
    MapEdUnlinkImage(state, int32_t(link.marker - state->savedSel.start.vpara->elem->text));
}

bool MapEdLinkImage(MapEdState* state, const std::string& reference) {
    PageView* view = ViewOf(state);
    if (!view || !view->doc) return false;
    Doc* doc = view->doc;
    Selection image = state->savedSel;
    SelSet(view, &image);
    std::string attrs;
    TagAppendAttr(attrs, "SRC", state->src.c_str());
    if (state->alignment != "Bottom") TagAppendAttr(attrs, "ALIGN", state->alignment.c_str());
    for (const auto& [name, value] : state->keptAttrs) TagAppendAttr(attrs, name.c_str(), value.c_str());
    // ISMAP has no value, so it is appended directly and not through TagAppendAttr.
    attrs += " ISMAP";
    EditBufReset();
    EditBufPutStart(TAG_IMG, attrs.c_str());
    std::string run = EditBufString();
    // Taken before the first edit, so that ending the group below can join the new tag and its
    // link.
    UndoMarker marker = UndoMarkerOf(doc, 0);
    UndoSeal(doc);
    if (!EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0)) return false;
    if (ViewOf(state) != view) return false;
    // After the replacement the caret stands behind the new tag, so the tag runs from the old
    // start to the caret: a start of 40 and 50 new bytes give 40 to 90. The start is copied from
    // the caret and must lose its collapsed flag to span anything.
    Selection tag = view->selection;
    tag.start = view->caret;
    tag.end = view->caret;
    tag.start.offset = state->savedSel.start.offset;
    tag.start.flags &= uint16_t(~(POS_COLLAPSED | POS_GEOMETRY_VALID | POS_HIGHLIGHT_DRAWN));
    tag.start.flags |= POS_PARA_VALID;
    tag.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
    state->savedSel = tag;
    SelSet(view, &tag);
    int linked = InsertLink(view, reference.c_str(), nullptr, nullptr);
    // Ended even when linking failed, but only while the view stands, because the document pointer
    // is not to be used otherwise.
    if (ViewOf(state) == view) UndoEndGroup(doc, 0, marker);
    return linked != 0;
}

void MapEdOK(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    std::string name = Text(win, MAP_NAME, 100);
    // The location is where the map is written; the reference is what the page's link will say. A
    // map in the page's own directory is referred to by its last part alone, any other as it was
    // typed.
    std::string location = name, reference = name;
    Doc* doc = DocOf(state);
    if (doc) {
        std::string resolved;
        if (!UrlResolveString(name.c_str(), doc->url, doc->baseHref, resolved) || resolved.empty()) resolved = name;
        location = resolved;
        if (doc->url && NameSameDir(resolved.c_str(), doc->url)) reference = NameLast(resolved.c_str());
    } else if (Sitebox* box = SiteboxOfEditor(state)) {
        if (IsBare(name) && box->base) location = NameJoinString(box->base, name);
    } else if (IsBare(name) && !state->mapUrl.empty()) {
        // Its Sitebox has closed: the map goes where it was read from.
        char buf[1200];
        if (NameReplaceLast(state->mapUrl.c_str(), name.c_str(), buf, sizeof buf)) location = buf;
    }
    // The map is written before the page is touched, so a failed save leaves the page unchanged
    // and the editor open.
    if (!MapEdSaveMap(state, location.c_str())) return;
    if (!MapEdStateOf(win)) return;
    if (state->docId) {
        // The lock keeps other edits off the page while the editor is open;
        // its own re-linking is the edit it waited for.
        Doc* page = DocOf(state);
        if (!page || !ViewOf(state)) return;
        page->flags &= uint16_t(~DOC_LOCKED);
        MapEdDropOldLink(state);
        bool linked = MapEdLinkImage(state, reference);
        if (!MapEdStateOf(win)) return;
        // The editor stays open for another try, so the page is locked again if it still exists.
        if (!linked) {
            if (Doc* still = DocOf(state)) still->flags |= DOC_LOCKED;
            return;
        }
    }
    DestroyLater(win);
}

void MapEdCancel(WINDOW win) { DestroyLater(win); }

void MapEdKey(WINDOW win, int ch) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    switch (ch) {
    case 13:
    case 10: {
        if (Text(win, MAP_URL, 100).empty()) break;
        int32_t f = MapEdFindRegion(state);
        WINDOW list = Ctl(win, MAP_LIST);
        int32_t s = list ? xvt_list_get_sel_index(list) : -1;
        // When no region matches, Enter adds one. Otherwise it changes the match only if that is
        // also the selected one, so a region that is not selected is not altered by mistake.
        if (f == -1)
            MapEdAddRegion(win);
        else if (s != -1 && s == f)
            MapEdChangeRegion(win);
        break;
    }
    case 9: {
        WINDOW focus = xvt_scr_get_focus_vobj();
        // The default closes the circle: from MAP_NAME, or from a control outside the chain, Tab
        // goes to MAP_URL.
        long next = MAP_URL;
        const long chain[][2] = {{MAP_URL, MAP_LEFT}, {MAP_LEFT, MAP_TOP}, {MAP_TOP, MAP_RIGHT},
                                 {MAP_RIGHT, MAP_BOTTOM}, {MAP_BOTTOM, MAP_NAME}};
        for (const auto& step : chain)
            if (focus && focus == Ctl(win, step[0])) next = step[1];
        if (WINDOW c = Ctl(win, next)) xvt_scr_set_focus_vobj(c);
        break;
    }
    case 27: DestroyLater(win); break;
    case 8:
    case 127: MapEdRemoveRegion(win); break;
    default: xvt_scr_beep(); break;
    }
}

void MapEdResize(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state || !state->canvas) return;
    int32_t m = int32_t(xvt_vobj_get_attr(NULL_WIN, ATTR_VSCROLL_WIDTH));
    RCT client{};
    xvt_vobj_get_client_rect(win, &client);
    // The distance comes from where OK stands now: client edge 640, margin 10 and OK's edge at 580
    // give 50. Once the controls have moved, the same sum gives 0 and a repeated call returns
    // early.
    int dx = client.right - g_rightMargin - OuterOf(win, MAP_OK).right;
    int dy = client.bottom - g_bottomMargin - OuterOf(win, MAP_GROUP_RECT).bottom;
    if (dx == 0 && dy == 0) return;
    RCT canvas{};
    xvt_vobj_get_outer_rect(state->canvas, &canvas);
    int minWidth = canvas.left + m + MAP_CANVAS_MIN_WIDTH, minHeight = canvas.top + m + MAP_CANVAS_MIN_HEIGHT;
    // A window too small for the least canvas size is enlarged instead, and no control is moved in
    // this call.
    if (client.right - client.left < minWidth || client.bottom - client.top < minHeight) {
        WinEnsureMinSize(win, minWidth, minHeight);
        return;
    }
    // These controls only follow the bottom edge. The canvas grows both ways, the list moves right
    // and stretches down, and the URL field moves down and widens.
    for (long id : {MAP_LABEL_LOCATION, MAP_GROUP_RECT, MAP_TOP, MAP_LEFT, MAP_RIGHT, MAP_BOTTOM, MAP_GROUP_KIND,
                    MAP_KIND_RECT, MAP_KIND_DEFAULT, MAP_LABEL_LEFT_TOP, MAP_LABEL_RIGHT_BOTTOM})
        MoveBy(win, id, dy, 0);
    canvas.right = short(canvas.right + dx);
    canvas.bottom = short(canvas.bottom + dy);
    xvt_vobj_move(state->canvas, &canvas);
    RCT list = OuterOf(win, MAP_LIST);
    list.left = short(list.left + dx), list.right = short(list.right + dx);
    list.bottom = short(canvas.bottom + m);
    if (WINDOW c = Ctl(win, MAP_LIST)) xvt_vobj_move(c, &list);
    RCT url = OuterOf(win, MAP_URL);
    url.top = short(url.top + dy), url.bottom = short(url.bottom + dy), url.right = short(url.right + dx);
    if (WINDOW c = Ctl(win, MAP_URL)) xvt_vobj_move(c, &url);
    // Runs after the canvas has moved, because it measures the new size and limits the offsets to
    // it.
    MapEdSetScrollBars(state);
    for (long id : {MAP_OK, MAP_CANCEL, MAP_ADD, MAP_CHANGE, MAP_REMOVE, MAP_UP, MAP_DOWN, MAP_BROWSE, MAP_HELP,
                    MAP_LABEL_LIST})
        MoveBy(win, id, 0, dx);
    // The offsets may have changed without a scroll, so the whole canvas is painted anew.
    xvt_dwin_invalidate_rect(state->canvas, nullptr);
}

void MapEdClosed(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    // The canvas shares the state, so its pointer is cleared too; events that still reach it then
    // stop at the null check.
    if (state->canvas) xvt_vobj_set_data(state->canvas, 0);
    // The page's entry is cleared only if it still names this window, so another editor's entry
    // survives.
    if (PageView* view = ViewOf(state); view && view->tools && view->tools->imageMapEditor == win)
        view->tools->imageMapEditor = NULL_WIN;
    xvt_vobj_set_data(win, 0);
    MapEdFree(state);
}

void MapEdEnableOK(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    std::string name = Text(win, MAP_NAME, 300);
    // OK needs a name without a path and something to save, either a region or a default address:
    // "maps/a.qmx" keeps it disabled.
    bool on = !name.empty() && IsBare(name) && (MapEdRegionCount(state) > 0 || !state->defaultUrl.empty());
    if (WINDOW ok = Ctl(win, MAP_OK)) xvt_vobj_set_enabled(ok, on ? TRUE : FALSE);
}

void MapEdNameEdited(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state) return;
    MapEdEnableOK(win);
    state->flags |= MAP_NAME_EDITED;
}

void MapEdReloadMap(WINDOW win) {
    MapEdState* state = MapEdStateOf(win);
    if (!state || !(state->flags & MAP_NAME_EDITED)) return;
    state->mapName = Text(win, MAP_NAME, 100);
    // The reload returns nothing, so the count and the default address are compared to see whether
    // it brought something new.
    int32_t before = MapEdRegionCount(state);
    std::string defaultBefore = state->defaultUrl;
    ReloadMapOf(state);
    // Reading the map may let the window close, and the state would be gone with it.
    if (!MapEdStateOf(win)) return;
    // The regions read are added to those shown: the list and the canvas
    // follow the state.
    if (MapEdRegionCount(state) != before || state->defaultUrl != defaultBefore) {
        MapEdListAll(state);
        if (state->canvas) xvt_dwin_invalidate_rect(state->canvas, nullptr);
        MapEdEnableOK(win);
    }
}
