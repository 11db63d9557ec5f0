// The delete keys of a page window: Backspace, Ctrl+D, Ctrl+W and Ctrl+U
// (the Delete key is one of the first two by the preference).  Each deletes
// the selection, or with an empty one the text from the caret back (or on)
// to where the key's motion takes it, as typing, so that deleting and
// typing merge into one undo step.  Ctrl+W and Ctrl+U put what they delete
// on the clipboard first.  Each asks the page's edit guard first.
#pragma once
#include "kit/types.h"

// Backspace: the character before the caret (joining the paragraph to the
// one before at its start; nothing at the page's start).
void ViewDeleteCharLeft(WINDOW win);
// Ctrl+D: the character after the caret (joining the next paragraph at the
// end of one).
void ViewDeleteCharRight(WINDOW win);
// Ctrl+W: back to the start of the word before the caret.
void ViewDeleteWordLeft(WINDOW win);
// Ctrl+U: back to the start of the line, so that at a line's start the line
// before goes.
void ViewDeleteToLineStart(WINDOW win);
