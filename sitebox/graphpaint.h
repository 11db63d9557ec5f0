// Drawing a Sitebox graph into its window: the repaint, the edges with their
// colours and arrow heads, the nodes (icon and title at zoom divisor 1, a
// small rectangle beyond), and the redraws that follow small changes.
#pragma once
#include <cstdint>

#include "kit/dwin.h"
#include "kit/types.h"
#include "sitebox/sitebox.h"

// Edge kinds, each with its pen.
enum GraphEdgeKind : int {
    GRAPH_EDGE_LINK = 0,       // black
    GRAPH_EDGE_LINK_BACK = 1,  // cyan, arrows at both ends
    GRAPH_EDGE_UP_BACK = 2,    // red, arrows at both ends
    GRAPH_EDGE_UP = 3,         // red
    GRAPH_EDGE_SOURCE = 4,     // blue: a picture or background
    GRAPH_EDGE_ACTION = 5,     // green: a form's action
    GRAPH_EDGE_STYLE = 6,      // light grey, dotted
};
COLOR GraphEdgeColor(int kind);
// The title colour of a member, a ghost and an external page.
constexpr COLOR GRAPH_TITLE_MEMBER = 0x000000;
constexpr COLOR GRAPH_TITLE_GHOST = 0x808080;
constexpr COLOR GRAPH_TITLE_EXTERNAL = 0x0DA948;

// A point of the graph in content pixels.
struct GraphPoint {
    int32_t x, y;
};

// The update event's repaint of the rectangle (window coordinates).
void GraphPaint(SiteboxWin* win, const RCT* update);
// Every edge whose two nodes' bounding box meets the rectangle (content
// coordinates).
void GraphDrawEdges(SiteboxWin* win, const SiteboxRect& rect);
// One edge from a to b; pen is the caller's working pen, kept up to date.
void GraphDrawEdge(SiteboxWin* win, SiteboxPage* a, SiteboxPage* b, int kind, CPEN* pen);
// The edge of one link of the page; its redraw bit is cleared.
void GraphDrawLinkEdge(SiteboxWin* win, SiteboxPage* page, SiteboxLink* link, CPEN* pen);
// One node with the tools (installed when its title colour changes); its
// redraw bit is cleared.
void GraphDrawNode(SiteboxWin* win, SiteboxPage* page, DRAW_CTOOLS* tools);
// One node drawn again at once, nothing erased; nothing without a window.
void GraphRedrawNode(Sitebox* box, SiteboxPage* page);
// What the redraw bits mark, nothing erased or cleared but the bits.
void GraphRedrawDirty(Sitebox* box);
// The whole graph repainted at the next update; nothing without a window.
void GraphInvalidate(Sitebox* box);
// Where the line from centre a towards b leaves the icon rectangle; and past
// the page's title when b lies below it.
GraphPoint GraphClipToIcon(GraphPoint a, GraphPoint b, const SiteboxRect& icon);
GraphPoint GraphClipToTitle(GraphPoint a, GraphPoint b, GraphPoint clipped, const SiteboxPage* page);
// A content point or rectangle in the window's coordinates (zoom and
// origin), held to what the kit's 16 bits carry.
PNT GraphToWindow(const SiteboxWin* win, int64_t x, int64_t y);
