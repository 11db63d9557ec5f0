// Remove Format and Exit Format of a page window: the paragraph kind around
// the caret taken away, or a plain paragraph begun after the block the
// caret is in.
#pragma once
#include "kit/types.h"

// Remove Format: an entry's whole list removed, a heading made a plain
// paragraph, a quote, preformatted text or an address plain text; at the top
// level as Exit Format.
void PageWinRemoveFormat(WINDOW win);
// Exit Format (Ctrl+M): a plain paragraph after the whole list of an entry,
// else after the block the caret is in.
void PageWinExitFormat(WINDOW win);
