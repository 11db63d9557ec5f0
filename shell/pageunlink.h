// Unlink: the link at the selection taken away as one undo step, which
// gives back the link and the selection together.
#pragma once
#include "kit/types.h"

// Removes the first link from the selection's start on (up to its end) in
// the page window; a collapsed selection, a refused edit or no link there
// changes nothing.  The selection stays on the same text.
void PageWinUnlink(WINDOW win);
