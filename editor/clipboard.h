// The clipboard of the page editor: the text-edit routines of the windows
// and palettes that hold a kit text edit (form text areas), and the list of
// recently copied links.
#pragma once
#include <cstdio>
#include <string>

#include "kit/types.h"

// The page window's clipboard commands, for whichever of its fields has the
// input: the title and location fields, a form field of the page or a
// TEXTAREA's text edit, else the page's selection.  A field's text is read
// whole; a paste keeps a field's text within CLIP_FIELD_LIMIT characters.
// A page selection is copied as its text form and as an "HTML" run; a paste
// into the page takes "HTML", else a "LINK" (a link made around the
// selection), else the plain text, each paste one undo step.
constexpr size_t CLIP_FIELD_LIMIT = 499;
// Copy: 1 when something was copied.
int ClipCopy(WINDOW win);
int ClipCopySelection(WINDOW win);
// Cut: a copy, then the copied part cleared.
int ClipCut(WINDOW win, int unused);
// Clear: the selected part of the field removed.
int ClipClear(WINDOW win);
// Paste and Paste URL (fromMenu 1), Shift+Insert and the toolbar (0).
int ClipPaste(WINDOW win, bool fromMenu);
// The clipboard's text (a "LINK" entry's URL, else the plain text) in place
// of the edit field's selection (of the whole text of a list-edit), the
// caret after it.
void ClipPasteField(WINDOW field, bool isTitleField);
// Copy URL: a selected link's resolved HREF (and fragment) with its TITLE,
// a selected named anchor's place on the page, a selected image's SRC,
// else the page's URL and title; on a page not saved under a name of the
// user's the note 595.
int ClipCopyURL(WINDOW win);
// Puts the link on the clipboard as text and as a "LINK" block (or "XLNK"
// when xlnk is set), in front of the recent links, and refreshes the menus
// of the record (a PageView, a SiteboxWin or null).  1 when it was put.
int ClipCopyLink(void* record, const char* url, const char* title, bool xlnk);

// Whether the URL, or the URL joined with the name (the name may be null),
// is the newest recently copied link's.
bool ClipIsLastLink(const char* url, const char* name);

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
// window for each byte: the URL of a "LINK" entry, else the plain text; CR LF,
// a lone CR and a lone LF become one Return (13), other control bytes go.
// An empty clipboard clears the selection instead.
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
// an empty line.  A URL's password is not written ("ftp://u:pw@h/" as
// "ftp://u@h/"); the list keeps it for this run.
void ClipWriteCopyURLs(FILE* file);
// How many links are kept (0 to 7).
int ClipRecentLinkCount();
// Forgets every link (the start-up state, for tests).
void ClipClearRecentLinks();
