// The graph child of a Sitebox window: the pages of its Sitebox as nodes and
// their links as edges, laid out as a tree or rings, with its scrolling.
// For now in its least form: the child clears itself and passes keys and
// focus to its window; layout and scroll bars do nothing yet.
#pragma once
#include "kit/event.h"
#include "kit/types.h"
#include "sitebox/sitebox.h"

// The graph child's event handler; its application data is the window's
// SiteboxWin.  For now an update clears it in the page background colour,
// a key goes to SiteboxWinKey and a focus change to SiteboxWinFocus.
long GraphWinEvent(WINDOW graph, EVENT* ev);
// Lays the graph out in the kind, which becomes the Sitebox's.  For now only
// the kind is kept.
void GraphLayout(SiteboxWin* record, int16_t kind);
// The scroll bars follow the content's extent and the zoom.  For now nothing.
inline void GraphSetScrollBars(SiteboxWin*) {}
// Scrolls the page into view.  For now nothing.
inline void GraphScrollToPage(SiteboxWin*, SiteboxPage*) {}
