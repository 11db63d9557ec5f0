// The clipboard of the page editor: the text-edit routines of the windows
// and palettes that hold a kit text edit (form text areas), and the list of
// recently copied links.
#pragma once
#include <cstdio>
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
// Puts a copy of the link in front of the recently copied links, the title
// being the URL when it is null or empty, drops the oldest beyond seven, and
// marks the preferences changed.  The same link copied twice stands twice.
// Answers the title kept.
const char* ClipAddRecentLink(const char* url, const char* title);
// The links' section of the preferences file: "CopyURLs" and the count, then
// the URL and title of each link on lines of their own, oldest first, then
// an empty line.
void ClipWriteCopyURLs(FILE* file);
// How many links are kept (0 to 7).
int ClipRecentLinkCount();
// Forgets every link (the start-up state, for tests).
void ClipClearRecentLinks();
