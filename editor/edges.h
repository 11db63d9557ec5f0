// The white space at the edges of a selection: what lies before its start
// and after its end, as a replace and typing judge it, and the one blank a
// replace takes along so that no two blanks meet where text went.
//
// Blanks are space, TAB, LF and CR (0xA0, the no-break space, is not one).
// The walks skip markers that take no position (inline start and end
// markers); an item that takes one (an image, a line break, a rule, a form
// field) counts as a letter.  Every test fails in preformatted text and for
// a position without a paragraph.
#pragma once
#include <cstddef>
#include <cstdint>

struct PageView;
struct Selection;
struct TextPos;

// The text a position lies in, bounded, its offset clamped into it; a null
// text for a position without a paragraph or without text.
struct EditPosText {
    const char* text = nullptr;
    size_t limit = 0;
    size_t offset = 0;
};
EditPosText EditTextAt(const TextPos& pos);

// Is the selection's start preceded by a blank, or by nothing that takes a
// position in its paragraph?  The offset of that blank, or the start's own
// offset when nothing precedes it; -1 when neither holds.
int32_t EditSpaceBefore(const Selection* sel);
// Is the first item at or after the selection's end that takes a position a
// blank?  The offset just after it; -1 otherwise.
int32_t EditSpaceAfter(const Selection* sel);
// Does the byte follow the insertion point (the caret when the selection is
// empty, else the selection's end)?  The offset just after it; -1 otherwise.
int32_t EditCharAfterCaret(PageView* view, int byte);
// Before the selection is replaced by the run (length bytes): deleting a
// non-empty selection that has a blank (or nothing) before it and a blank
// after it, or inserting a run whose last item that takes a position is a
// blank before a blank, moves the selection's end past the following blank.
void EditAdjustEdges(Selection* sel, const char* run, int32_t length);
