// Document layout: the walk over a page's Elem tree that builds or reuses
// the view's VPara tree, formats every paragraph and lays out each leaf.
#pragma once
#include <cstdint>

#include "view/inlineobj.h"

struct Elem;
struct PageView;
struct VPara;

// Lays out the sibling list from first at document y under parent (null for
// the top level), reusing the VParas already there in order, so that the
// VPara of an unchanged paragraph keeps its identity (and mode
// VIEW_OBJ_FIND finds its objects again); missing ones are made, linked as
// the list's (or the view's) first or after the one before, and leftovers
// are freed, as are the former children of one now laid out as a leaf.
// Each VPara's y is where the one before ended; a container's height is its
// children's.  From the top (no parent) no link is open at the start: one
// left open by the last such walk is forgotten.  Answers the list's first VPara, null for an empty list (the
// view then has no root at the top level).  Nesting of any depth is walked
// without recursion; the link areas and anchors removed on the way are
// closed up once at its end.  Once the session is ending
// (KitAppSessionEnding) no more paragraphs are laid out: each list ends
// where the walk stands.
VPara* ViewLayoutParas(PageView* view, VPara* parent, Elem* first, int32_t y, ViewObjectMode mode);
