// The image map editor (window 144 "Image Map"): a window in which the user
// draws rectangles on an image, gives each a URL, and stores the result as
// an image map.  Page mode edits the map of the image selected in a page
// and links the image to it on OK; Sitebox mode edits a Sitebox's map page.
// Its record is a MapEdState, the window's application data.
#pragma once
#include <string>

#include "editor/mapfile.h"
#include "kit/event.h"
#include "kit/types.h"

struct PageView;
struct Sitebox;

// Window 144's controls.
constexpr long MAP_WINDOW = 144;
constexpr long MAP_LIST = 1;
constexpr long MAP_UP = 2;
constexpr long MAP_DOWN = 3;
constexpr long MAP_URL = 4;
constexpr long MAP_LEFT = 5;
constexpr long MAP_TOP = 6;
constexpr long MAP_RIGHT = 7;
constexpr long MAP_BOTTOM = 8;
constexpr long MAP_KIND_RECT = 9;
constexpr long MAP_KIND_DEFAULT = 10;
constexpr long MAP_ADD = 11;
constexpr long MAP_CHANGE = 12;
constexpr long MAP_REMOVE = 13;
constexpr long MAP_NAME = 14;
constexpr long MAP_OK = 15;
constexpr long MAP_CANCEL = 16;
constexpr long MAP_LABEL_RIGHT_BOTTOM = 17;
constexpr long MAP_LABEL_LEFT_TOP = 18;
constexpr long MAP_GROUP_RECT = 19;
constexpr long MAP_LABEL_NAME = 20;
constexpr long MAP_LABEL_LOCATION = 21;
constexpr long MAP_BROWSE = 22;
constexpr long MAP_GROUP_KIND = 23;
constexpr long MAP_LABEL_LIST = 24;
constexpr long MAP_LABEL_CREATE = 25;
constexpr long MAP_HELP = 26;

// The smallest canvas the window is kept to.
constexpr int32_t MAP_CANVAS_MIN_WIDTH = 340;
constexpr int32_t MAP_CANVAS_MIN_HEIGHT = 240;

// What an editor opens on: a page view's selected image, or a Sitebox's map
// page by name.
struct MapEdOpenArgs {
    std::string mapUrl;
    PageView* view = nullptr;
    Sitebox* sitebox = nullptr;
};
MapEdOpenArgs MapEdNewOpenArgs(const char* mapUrl, PageView* view, Sitebox* sitebox);

// Element > Image Map... of a page window (also Get Attribute on an image
// linked to a map): refused as the edit guard refuses (a page whose editor
// is open is locked, so a second one is refused).  Answers the window.
WINDOW MapEdOpen(WINDOW pageWin);
// The graph's double click on a map page: the editor on the Sitebox's map of
// the name.  False when its window could not be made.
bool MapEdOpenForSitebox(Sitebox* box, const char* name);
inline bool MapEdOpenForPage(Sitebox* box, const char* name) { return MapEdOpenForSitebox(box, name); }

// The window's events (its handler is shell/winhandlers.cpp's).
void MapEdInit(WINDOW win);
void MapEdOK(WINDOW win);
void MapEdCancel(WINDOW win);
void MapEdKey(WINDOW win, int ch);
void MapEdResize(WINDOW win);
void MapEdClosed(WINDOW win);
void MapEdEnableOK(WINDOW win);
void MapEdNameEdited(WINDOW win);
void MapEdReloadMap(WINDOW win);
// The state of an editor window, or null.
MapEdState* MapEdStateOf(WINDOW win);
// A control's text cut to limit bytes, and a new text for it.
std::string MapEdFieldText(WINDOW win, long id, size_t limit);
void MapEdSetField(WINDOW win, long id, const std::string& text);

// The map of the link the image stands in: 1 read, 0 none (the named map
// is read instead), -1 a foreign link kept (the editor does not open).
int MapEdFindImageLink(MapEdState* state);
// Removes the link around the image as its own undo step; the saved
// selection follows the image.
void MapEdUnlinkImage(MapEdState* state, int32_t linkStart);
void MapEdDropOldLink(MapEdState* state);
// Puts the image again with ISMAP and links it to the reference, as one
// undo step: false when that failed.
bool MapEdLinkImage(MapEdState* state, const std::string& reference);
// The map name proposed for an image's SRC: its last component with ".qmx"
// for its extension.
std::string MapEdNameForImage(const std::string& src);
// The alignment the image is put again with, from its ALIGN value.
std::string MapEdAlignment(const std::string& align);
