// The line-state cache: what the tags of a paragraph's text push on the
// view's style stacks before one of its lines starts, kept for the line
// asked for last, so that painting and hit testing start a line without
// walking its paragraph again.
//
// One entry for the whole program, keyed by the view, the VPara, the line
// and where that line starts, holding copies of the entries the tags leave
// on both stacks (however many: a hostile page nests thousands), the CENTER
// depth, and the window's font, text colour and pen colour at the line's
// start.  A hit leaves the stacks and the window exactly as the walk of a
// miss does.  The entry is forgotten when its paragraph is broken again or
// freed and when its view is laid out in full or freed.
#pragma once
#include <cstdint>

struct PageView;
struct VPara;

// For line > 0: the stacks and the window come to stand as at the line's
// start, on top of what the caller pushed for the paragraph; line 0 changes
// nothing.  Answers the line.
int32_t ViewRestoreLineState(PageView* view, VPara* vpara, int32_t line);
// Empties the cache when it holds a line of this view's VPara.
void ViewForgetLineState(const PageView* view, const VPara* vpara);
// Empties it when it holds a line of the VPara, in any view.
void ViewForgetLineStateOfPara(const VPara* vpara);
// Empties it when it holds a line of the view.
void ViewForgetLineStateOfView(const PageView* view);
