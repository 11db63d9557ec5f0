// Cutting bytes out of a paragraph's text with undo, and squeezing out the
// markup that does nothing: blanks after a blank outside preformatted text,
// empty inline elements, and an element closed only to be opened again.
//
// Each removal is recorded on the side's list as a replace of an empty
// range by the removed bytes, moves the selection's offsets in that
// paragraph with the text, and drops the link areas, anchors and objects of
// the removed bytes in every shown view of the page.
#pragma once
#include <cstdint>

struct Doc;
struct Elem;
struct PageView;
struct Selection;

// Removes count bytes at the offset of the Elem's text.  An end of the
// selection in this paragraph after them moves back by count, one inside
// them to the offset; so do the other positions of the page's shown views.  Bytes asked for beyond the text's end are the
// internal error "tlen negative in RemoveAt"; what there is is removed.
void RemoveAt(Doc* doc, Elem* elem, Selection* sel, int32_t offset, int32_t count, int side);
// Removes the start marker at the offset together with the marker after it.
void RemovePair(Doc* doc, Elem* elem, Selection* sel, int32_t offset, int side);
// Removes the markup of the Elem's text that does nothing, pass after pass
// until a pass removes nothing; nothing while the page replays undo records.
// A TEXTAREA's text keeps its blanks: it is the field's value.  An end
// marker with no element open is the internal error "Nesting screwed up in
// SqueezeOutNoOps" (once a call) unless NestingQuiet is set.
void SqueezeOutNoOps(Doc* doc, Elem* elem, Selection* sel, int side);
// SqueezeOutNoOps over the start paragraph of the view's selection, and its
// end paragraph when that is another.
void EditSqueezeSel(PageView* view, int side);
