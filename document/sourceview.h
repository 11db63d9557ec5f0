// The HTML source view: a read-only window showing the page of a page
// window as HTML, one source line per paragraph of its text edit, with the
// page's selection shown as the selection of the source text.  The text is
// made from the page's Doc (its head fields, comments and element tree),
// once, when the window is made: the file the page came from is not read,
// and later edits of the page do not change it.  The user scrolls it,
// copies the selected text and saves the whole text as a plain-text file.
//
// Its scrolling is shared with the TEXTAREA windows of forms and the
// editor's palettes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/event.h"
#include "kit/types.h"
#include "view/services.h"

struct Elem;

// The window's definition, and the id of its text edit.
constexpr long SOURCE_WINDOW = 131;
constexpr long SOURCE_TEXT_EDIT = 1;
// The lines left empty after the page's last line.
constexpr int32_t SOURCE_TRAILING_LINES = 20;

// One end of the page's selection while the source text is made: a copy of
// the position, and once the line holding it has been written its line
// (paragraph of the text edit) and column there.  An end is mapped once.
struct SourceMappedEnd {
    TextPos pos;
    bool mapped;
    int32_t line;
    int32_t column;
};
struct SourceMappedSel {
    SourceMappedEnd start;
    SourceMappedEnd end;
};

// The height of one line of the text edit's font.
int32_t SourceLineHeight(TXEDIT tx);
// Scrolls the text edit of the window by the scroll code (line up and down,
// page up and down, thumb at pos): by lines and by a window's client height,
// or sideways by the width of a blank in the window's font and by its
// client width.  Other codes do nothing.
void SourceVScroll(WINDOW win, TXEDIT tx, int code, int pos);
void SourceHScroll(WINDOW win, TXEDIT tx, int code, int pos);
// The same for a scroll event of the source window.
void SourceVScrollEvent(WINDOW win, EVENT* ev);
void SourceHScrollEvent(WINDOW win, EVENT* ev);

// The create event: the window's title (the last component of the page's
// URL), its text edit over the client area and the page's source in it,
// with the page's selection.  The window's data is the page window's view.
void SourceCreate(WINDOW win);
// Each writer adds its lines from line on and answers the next free line.
// One line "<!COMMENT>" for each string of the null-ended list (may be null).
int32_t SourcePutComments(TXEDIT tx, int32_t line, char* const* comments);
// "<LINK HREF=href REL=rel TITLE=title>", without TITLE when title is null,
// and nothing when href is.
int32_t SourcePutLink(TXEDIT tx, int32_t line, const char* href, const char* rel, const char* title);
// The element tree from first on: every element on lines of its own, a
// leaf's text rendered as HTML on its start tag's line, no end tags for P,
// LI, DD and DT nor for tags without one.  A generated ISINDEX form shows as
// "<ISINDEX>", except the one made for the head's ISINDEX (the last node of
// the tree when headIsIndex), which the head shows.  The selection's ends
// (may be null) are mapped as their lines are written.
int32_t SourceWriteTree(TXEDIT tx, int32_t line, const Elem* first, SourceMappedSel* sel, bool headIsIndex);
// The column of the byte offset in the rendered text of element-marked text
// of limit bytes: the items before it count 1 for a character (also one
// rendered as an entity), the closed tag's name + 3 for an end marker,
// nothing for an unknown tag or a parse-error note, the bytes of a script's
// or style's raw text, and the tag's name + the item's span - 2 for any
// other marker.
int32_t SourceTextColumn(const char* text, size_t limit, int32_t offset);
// Maps the end, unless it is mapped: line, and the column base plus the
// column of its offset in the node's text.
void SourceMapPos(int32_t line, int32_t base, const Elem* node, SourceMappedEnd* end);
// The display line within its paragraph that holds the mapped end's column;
// the column becomes the column in that display line.
int32_t SourceParLine(TXEDIT tx, SourceMappedEnd* end);
// Selects the mapped selection in the text edit when both ends are mapped.
void SourceSetSelection(TXEDIT tx, SourceMappedSel* sel);

// The scroll bars' ranges and proportions for the text and the window's
// client area; the text edit's font becomes the window's.
void SourceSetScrollRange(WINDOW win);
// The text edit's scroll callback: the bars follow its first line, line
// count and horizontal origin (-1: unchanged), and its data keeps first
// line * 256 + column (the column capped at 255).
void SourceScrollCallback(TXEDIT tx, long first, long count, long column);
// The size event: the text edit fitted to the client area.
void SourceResize(WINDOW win);
// A key: the kit's copy key copies, every other beeps (the text cannot be
// changed).
void SourceChar(WINDOW win, EVENT* ev);
// Close and the close box: the window is destroyed.
void SourceClose(WINDOW win);
// Copy: the text edit's selection to the clipboard as text, its lines
// joined by CR LF; a beep, and nothing copied, when the clipboard cannot be
// had or will not take it.
void SourceCopy(WINDOW win);
// Save As: the whole text, one line a display line ended by LF, into a file
// the save dialog names (proposed from the window's title).  The file is
// replaced whole or not at all: a failure says "No write access to PATH"
// and leaves an old file as it was.
void SourceSaveAs(WINDOW win);
// The name Save As proposes for a window title: in its last component the
// part from the first '.' on becomes ".txt", or ".txt" is added.
std::string SourceSaveName(const char* title);
