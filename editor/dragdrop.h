// Drag and drop of a selection: the page window's view handler calls
// EditDragDrop when a dragged selection is released away from itself.  The
// selection's run moves (or, with Ctrl held, is copied) to the point of
// release, in the same window or in another page window.
//
// Within one page a move is one undo step.  Between two pages the deletion
// is one step on the source page and the insertion one on the target; a
// copy records nothing on the source.  A move from a page that may not be
// changed (its edit guard refuses) becomes a copy: dragging never loses text.
#pragma once

struct EVENT;
struct PageView;

// The drop of the source view's selection at the mouse-release event's point
// (a point of the source's drawing window; Ctrl held copies).
void EditDragDrop(PageView* source, EVENT* ev);
