// The image map editor's canvas: a scrolling child of the editor window that
// shows the image at its size, outlines every region, and lets the user drag
// the rubber band that becomes the current rectangle.  Outlines are drawn in
// exclusive-or mode, so drawing one twice removes it.
#pragma once
#include "editor/mapfile.h"
#include "kit/event.h"
#include "kit/types.h"

// One scroll step of the canvas, in image pixels.
constexpr int32_t MAP_LINE_STEP_V = 13;
constexpr int32_t MAP_LINE_STEP_H = 7;

// Creates the canvas between the editor's left edge and its region list.
WINDOW MapEdCreateCanvas(WINDOW editor, MapEdState* state);
long MapEdCanvasEvent(WINDOW canvas, EVENT* ev);
// Limits the offsets to the image and sets both scroll bars.
void MapEdSetScrollBars(MapEdState* state);
void MapEdScrollTo(MapEdState* state, int32_t x, int32_t y);
int32_t MapEdVScrollDelta(const MapEdState* state, const EVENT* ev);
int32_t MapEdHScrollDelta(const MapEdState* state, const EVENT* ev);
// Scrolls toward a drag point outside the canvas and moves the point inside.
void MapEdAutoScroll(MapEdState* state, EVENT* ev);
// The outline of an image rectangle (inclusive: a point shows as one pixel),
// and of the rectangle two image points span.
void MapEdDrawRect(MapEdState* state, const MapRect& rect);
void MapEdDrawBand(MapEdState* state, MapPoint p, MapPoint q);
void MapEdDragTo(MapEdState* state, EVENT* ev);
void MapEdEndDrag(MapEdState* state);
