// Inline tags: what each tag inside a paragraph does to the view's style
// stacks (character styles, links and named anchors, FONT SIZE, CENTER), and
// which style of the sheet each tag and paragraph kind takes.
//
// Layout, painting and hit testing walk element-marked text and call
// ViewApplyTag at each marker.  Walks over text from outside take a limit,
// the bytes from the position to the text's end: a marker whose length runs
// past it is cut there, and nothing is read beyond it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/lhtml/elemtext.h"

struct PageView;

// The sheet's character style of a tag: B 0, I 1, U 2, TT 3, CITE 4, CODE
// and XMP 5, DFN 6, EM 7, KBD 8, SAMP 9, STRONG 10, SUB 11, SUP 12, VAR 13, A
// 14.  Another code of 113 to 128 reports "Unknown style tag" and takes 0.
int ViewTagStyleSlot(int code);
// The sheet's paragraph style of a paragraph kind: H1 to H5 1 to 5, H6 and
// H7 6, BLOCKQUOTE 7, PRE and PLAINTEXT 8, LISTING 9, ADDRESS 10; 0 (Normal,
// nothing pushed) for every other kind.
int ViewKindStyle(int code);

// Applies the marker at p to the stacks: a character style pushes the
// sheet's font (when it has one) and emphasis, its end marker pops them; an
// A takes CachedAnchor when its HREF names a page or picture already held,
// AnchorPoint for a NAME without HREF, and changes nothing without either;
// FONT moves the size by its SIZE; CENTER counts the open CENTERs.  Answers
// the position after the marker (after the whole element for TEXTAREA and
// SELECT); at a character, the next one.
const char* ViewApplyTag(PageView* view, const char* p, size_t limit = ELEM_NO_LIMIT);
// Where ViewApplyTag of the item at p answers the next one starts, without
// applying it.
const char* ViewTagEnd(const char* p, size_t limit = ELEM_NO_LIMIT);
// ViewApplyTag at every marker from start up to end; answers end.
const char* ViewApplyTagsTo(PageView* view, const char* start, const char* end);

// The value of the marker's attribute, whole, however long: false (value
// "") when the attribute is not there.
bool ViewMarkerAttr(const char* marker, size_t limit, const char* name, std::string& value);
// The decimal number at the start of the text (blanks skipped, no sign),
// held at the 32-bit range: 0 when there is none.
int32_t ViewReadNumber(const char* text);
