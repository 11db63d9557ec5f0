// Where the nodes of a Sitebox graph go: a full layout as a tree (levels are
// columns from left to right) or as rings round a centre (level 0 outermost),
// the placing of pages added since, the user's fixed nodes and Clean Up.
// Positions are content pixels at zoom divisor 1.
#pragma once
#include <cstdint>

#include "sitebox/sitebox.h"

// Layout constants, in content pixels.
constexpr int32_t GRAPH_COLUMN = 64;     // tree column pitch; a node's left is level * 64 + 32
constexpr int32_t GRAPH_ROW = 52;        // tree row pitch, the least subtree height
constexpr int32_t GRAPH_HOVER_ROWS = 15;  // the rows under a node that belong to it

// Lays the graph out in the kind, which becomes the Sitebox's, and sets the
// scroll bars.
void GraphLayout(SiteboxWin* win, int16_t kind);
// A full layout in the Sitebox's own kind and a repaint; nothing without a
// window.
void GraphRelayout(Sitebox* box);
// The user-fixed nodes become 32 x 32 at their top left with their titles,
// then a full layout; nothing without a window.
void GraphApplyFixedNodes(Sitebox* box);
// Every node loses its fixed place; then a full layout.
void GraphCleanUp(Sitebox* box);
// Places every page still flagged new, in list order; nothing without a window.
void GraphPlaceNewPages(Sitebox* box);
// Places one page without a full layout (a full one when the layout was
// dropped since, or has no column for it).
void GraphPlaceNewPage(Sitebox* box, SiteboxPage* page);
// The window's chains and level heads are forgotten (a page is being freed):
// the next placement lays the graph out whole.
void GraphForgetChains(SiteboxWin* win);

// The steps of a full layout, in their order.
void GraphAssignLevels(SiteboxWin* win);
void GraphOrderLevels(SiteboxWin* win);
void GraphPlaceNodes(SiteboxWin* win);
// Whether the child is placed under the parent in the tree: its Up page, or
// none and the parent links to it.
bool GraphIsChildOf(const SiteboxPage* child, const SiteboxPage* parent);
// The ring radius of the level from its count and the rings inside it; 0
// beyond the deepest level.
int32_t GraphRingRadii(SiteboxWin* win, int32_t level);
// The title rectangle under the node, in the graph window's font.
void GraphPlaceTitle(SiteboxWin* win, SiteboxPage* page, int ascent, int descent, int leading);
