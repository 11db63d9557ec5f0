// The graph child of a Sitebox window: its events, the selected node, moving
// a node and so fixing it, dragging a page out onto another window, opening
// a page by double click, hovering, scrolling and zooming.  Screen points are
// content points divided by the zoom divisor, less the scroll origin.
#pragma once
#include <cstdint>

#include "kit/event.h"
#include "kit/types.h"
#include "sitebox/graphlayout.h"
#include "sitebox/graphpaint.h"
#include "sitebox/sitebox.h"

// The graph child's event handler; its application data is the window's
// SiteboxWin.
long GraphWinEvent(WINDOW graph, EVENT* ev);

// Selection.  The page (null: none) becomes the selected one, shown inverted.
void GraphSelectPage(SiteboxWin* win, SiteboxPage* page);
// Scrolls the page into view and selects it, unless it is selected already.
void GraphShowPage(SiteboxWin* win, SiteboxPage* page);
// The last page in list order under the window point (the 15 rows under a
// node belong to it), or null.
SiteboxPage* GraphPageAt(SiteboxWin* win, PNT where);

// Scrolling, in zoomed pixels.
void GraphScrollToPage(SiteboxWin* win, SiteboxPage* page);
void GraphScrollV(SiteboxWin* win, int32_t origin);
void GraphScrollH(SiteboxWin* win, int32_t origin);
// The scroll bars follow the extent, the zoom and the graph's size; the
// origin is pulled back inside.
void GraphSetScrollBars(SiteboxWin* win);
// Each origin scaled from the old divisor to the current one.
void GraphRescaleOrigin(SiteboxWin* win, int32_t oldZoom);
// What a scroll action moves the origin by: arrows 13, troughs a graph
// height (width).
int32_t GraphScrollAmountV(SiteboxWin* win, SCROLL_CONTROL what);
int32_t GraphScrollAmountH(SiteboxWin* win, SCROLL_CONTROL what);

// Inverted drawings that a second call removes: the selected node, and the
// frame of a node being moved.
void GraphDrawSelection(SiteboxWin* win, SiteboxPage* page);
void GraphDrawDragFrame(SiteboxWin* win, SiteboxPage* page);

// The pointer.
void GraphMouseDown(SiteboxWin* win, EVENT* ev);
void GraphMouseMove(SiteboxWin* win, EVENT* ev);
void GraphMouseUp(SiteboxWin* win, EVENT* ev);
void GraphDoubleClick(SiteboxWin* win, EVENT* ev);

// Commands.  Zoom In and Out beep at their ends; Clean Up lays the graph
// out in the kind (-1: the Sitebox's) with no fixed node left.
void GraphZoomIn(SiteboxWin* win);
void GraphZoomOut(SiteboxWin* win);
void GraphCleanUpCommand(SiteboxWin* win, int16_t kind);
