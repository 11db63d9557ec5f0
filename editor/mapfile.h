// Image map files (application/x-pelimap, extension qmx): the record that
// holds a map while an editor shows it or a background copy moves it, and
// reading, writing, fetching, storing and copying a map.
//
// A map is text lines: an optional ";Image=" line naming the image, one
// "rect URL left,top right,bottom" or "point URL x,y" line a region, and a
// last "default URL" line.  Written with LF endings; read up to the first
// empty line.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kit/dwin.h"
#include "kit/palette.h"
#include "kit/types.h"
#include "lib/crud.h"
#include "lib/store.h"
#include "view/services.h"

struct ImageCacheEntry;
struct PageView;
struct Sitebox;

// Flags of a state.
constexpr uint32_t MAP_DRAGGING = 0x1;
constexpr uint32_t MAP_BAND_UNDRAWN = 0x2;    // the rubber band is not drawn yet
constexpr uint32_t MAP_CURRENT_DRAWN = 0x4;   // the current rectangle is outlined by itself
constexpr uint32_t MAP_DONE = 0x10;           // the last read finished, or the last store succeeded
constexpr uint32_t MAP_UNSUPPORTED = 0x20;    // unsupported lines were met while reading
constexpr uint32_t MAP_REBASE = 0x80;         // a copy rewrites bare names against its source
constexpr uint32_t MAP_NAME_EDITED = 0x100;   // the map name changed since it was last read

// Where a line ends that the reader still takes whole.
constexpr int32_t MAP_LINE_LIMIT = 4096;
// The most regions a map holds; lines past it are unsupported.
constexpr int32_t MAP_REGION_LIMIT = 32767;
// Coordinates of a map whose image is not known are kept in this range.
constexpr int32_t MAP_COORD_LIMIT = 32767;
// Both region arrays grow by this many entries.
constexpr int32_t MAP_REGION_STEP = 10;

// A region's rectangle, in image pixels and inclusive: a point region has
// left = right and top = bottom.
struct MapRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    bool operator==(const MapRect&) const = default;
};

struct MapPoint {
    int32_t v = 0;
    int32_t h = 0;
};

struct MapEdState {
    WINDOW canvas = NULL_WIN;
    WINDOW editor = NULL_WIN;
    PageView* view = nullptr;       // page mode: the page whose image is edited
    WINDOW pageWin = NULL_WIN;      // and its window, whose registration tells whether the view stands
    int64_t docId = 0;              // of that page's Doc, found again by it when the editor goes
    Selection savedSel{};           // covers exactly the edited IMG tag
    ImageCacheEntry* image = nullptr;
    PALETTE palette = nullptr;
    Sitebox* sitebox = nullptr;     // Sitebox mode and copies; found again by siteboxId
    uint32_t siteboxId = 0;
    int32_t scrollY = 0, scrollX = 0;
    int32_t canvasHeight = 0, canvasWidth = 0;
    int32_t imageHeight = 0, imageWidth = 0;  // 0 while the image is not known
    MapPoint anchor, drag;
    uint32_t flags = 0;
    std::vector<MapRect> rects;
    std::vector<std::string> urls;
    int32_t capacity = 0;           // both arrays' entries, grown by MAP_REGION_STEP
    std::string defaultUrl;         // empty: none
    std::string mapUrl;
    std::string mapName;            // the editor's map name, as in its field
    std::string src;                // page mode: the IMG's SRC as written
    std::vector<std::pair<std::string, std::string>> keptAttrs;  // the IMG's other attributes kept on OK
    std::string imageUrl;           // the map's ";Image=" line; empty: none
    MapRect current;
    std::string alignment = "Bottom";
    DRAW_CTOOLS tools{};
    std::string storeUrl;
    std::string copyDestination;    // set only for a background copy
    // Transfers: the URL the fetch in flight asked for, redirects followed,
    // the request in flight (by id), the body of a store, and how many
    // requests or queued retries hold the state.
    std::string fetchUrl;
    int32_t redirects = 0;
    CrudId requestId = 0;
    StoreReader* body = nullptr;
    int32_t holds = 0;
    bool editorGone = true;         // no editor window owns it (a copy, or a closed editor)
};

int32_t MapEdRegionCount(const MapEdState* state);

// Reads a map document into the state: its regions are appended.  Lines up
// to MAP_LINE_LIMIT bytes are read whole; a longer one, one holding a NUL,
// a number past 32 bits and any line of no known form set MAP_UNSUPPORTED.
// Coordinates are limited to the image when the state knows it, else to
// 0..MAP_COORD_LIMIT, and each pair ordered.
void MapEdReadMap(MapEdState* state, StoreReader* reader);
// Reads a whole text (tests and fuzzing: a document made from it).
void MapEdReadText(MapEdState* state, const std::string& text);
void MapEdWriteMap(MapEdState* state, StoreWriter* writer);
// The map as MapEdWriteMap writes it.
std::string MapEdMapText(MapEdState* state);
// Appends a region, growing both arrays by MAP_REGION_STEP when full.
void MapEdAppendRegion(MapEdState* state, const MapRect& rect, const std::string& url);
// Limits every coordinate to the image (or the coordinate range) and orders
// each pair: after the image became known.
void MapEdClampRegions(MapEdState* state);
MapRect MapEdClampRect(const MapEdState* state, MapRect rect);

// Fetches and reads the map at the URL and waits for it: -1 when nothing was
// read, or only unsupported lines; 1 otherwise, after warning 457 when lines
// were skipped.
int MapEdLoadMap(MapEdState* state, const char* url);
int MapEdMapFetched(void* state, StoreId reply);
// Stores the map at the URL and waits for it: true when stored.
bool MapEdSaveMap(MapEdState* state, const char* url);
// Writes the map into a new document and submits its store to the store URL.
Crud* MapEdStoreMap(MapEdState* state);
int MapEdMapStored(void* state, StoreId reply);
// Copies the map at source to destination in the background, its bare
// names rebased against the source when rebase is set: 1 when started.
int MapEdCopyMap(const char* source, const char* destination, int rebase, Sitebox* sitebox);
void MapEdRebaseMap(MapEdState* state);
// The editor window has gone: the page is unlocked, and the state is
// released once no request or queued retry holds it any more.
void MapEdFree(MapEdState* state);
// A new state of no window (tests, copies); released with MapEdFree.
MapEdState* MapEdNewState();
// Whether the pointer is a state not yet released.
bool MapEdStateIsLive(const void* state);
