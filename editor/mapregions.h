// The image map editor's region side: the region list, the coordinate
// fields, the Rectangle / Default File Location choice, the URL field with
// Browse..., and Add, Change, Remove, Up and Down.  The list shows one line
// a region in region order, then the default line when a default exists.
#pragma once
#include <string>

#include "document/services.h"
#include "editor/mapfile.h"
#include "kit/types.h"

void MapEdListRegion(WINDOW list, int32_t index, const MapRect& rect, const std::string& url);
void MapEdListDefault(WINDOW list, int32_t index, const std::string& url);
// The list again from the state: every region, then the default line.
void MapEdListAll(MapEdState* state);
void MapEdEnableMove(MapEdState* state);
// The first region whose top and left are the current rectangle's; -1 none.
int32_t MapEdFindRegion(const MapEdState* state);
void MapEdShowCoords(MapEdState* state);
void MapEdCheckButtons(MapEdState* state);
void MapEdKindChanged(WINDOW win);
void MapEdChooseRect(WINDOW win);
void MapEdChooseDefault(WINDOW win);
// The field as a decimal in low..high-1: -1 after error 449 for a text that
// is no number; a value out of range is limited, written back, and reported
// with error 451.
int32_t MapEdGetCoord(WINDOW win, long id, int32_t low, int32_t high);
void MapEdCoordsEdited(WINDOW win);
void MapEdShowRegion(WINDOW win);
void MapEdURLEdited(WINDOW win);
// The URL that enters the map for the text typed: bare beside the page (or
// in the Sitebox), else whole; white space written as %XX.  False after its
// error box.
bool MapEdCheckURL(MapEdState* state, const std::string& text, std::string* out);
void MapEdBrowse(WINDOW win);
int MapEdBrowseDone(void* owner, const char* url, ChooserState* chooser);
void MapEdAddRegion(WINDOW win);
void MapEdChangeRegion(WINDOW win);
void MapEdRemoveRegion(WINDOW win);
void MapEdRegionUp(WINDOW win);
void MapEdRegionDown(WINDOW win);
