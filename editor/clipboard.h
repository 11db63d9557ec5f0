// The clipboard of the page editor: the text-edit routines of the windows
// and palettes that hold a kit text edit (form text areas), and the list of
// recently copied links.
#pragma once
#include <string>

#include "kit/types.h"

// How many recently copied links are kept.
constexpr int CLIP_RECENT_LINKS = 7;

// The text edit's selected text, its lines joined by CR LF; "" when nothing
// is selected.
std::string ClipTextEditSelText(TXEDIT tx);
// Copies the edit's selected text to the clipboard as plain text with CR LF
// line ends.  False, with a beep, when nothing is selected or the clipboard
// cannot be had.
bool ClipCopyTextEdit(WINDOW win, TXEDIT tx);
// Deletes the edit's selection as a Backspace typed into it would: the
// window is sent the character event, which its handler passes on to the
// edit.  Nothing when nothing is selected.
void ClipClearTextEdit(WINDOW win, TXEDIT tx);
// Types the clipboard's text into the edit, one character event to the
// window for each byte: the URL of a "LINK" entry, else the plain text; CR LF
// and a lone LF become one Return (13).  An empty clipboard clears the
// selection instead.
void ClipPasteTextEdit(WINDOW win, TXEDIT tx);
// Fills the list control with the titles of the recently copied links,
// newest first; the old items go.
void ClipFillLinkList(WINDOW list);
// The URL of the newest recently copied link whose title is the text; else
// the text itself.  A URL answered stays valid until the list changes.
const char* ClipLinkURLByTitle(const char* text);
