// The entries the views of a page tie to its text: link areas (Hotspot),
// named anchors (AnchorEntry) and inline objects (EmbeddedObj), each naming
// an Elem and an offset in its text.  When the editor removes or moves text,
// the entries follow it in every shown view; those of removed text go, and
// a removed link or image tells the page's Sitebox, whose next refresh
// scans the page again.
#pragma once
#include <cstdint>

struct Doc;
struct Elem;
struct PageView;
struct VPara;

// Drops the entries of the removed bytes [offset, offset + length) of the
// Elem's text in every shown view, and moves those after them back by
// length.  The first shown view tells the Sitebox.
void EditDropRangeEntries(Doc* doc, Elem* elem, int32_t offset, int32_t length);
// Drops the entries of a VPara that is being freed: its Elem's link areas
// and anchors, and its objects (a FORM's all of them, telling the Sitebox
// its action is gone; another's, in it and in the FORMs around it).  The
// Sitebox is told when notify is set.
void EditDropVParaEntries(PageView* view, VPara* vpara, int notify);
// In every shown view, the entries of the Elem at or after the offset move
// to the new Elem (which may be none: they are then left detached), their
// offsets less offset.  With no Elem, the detached entries are taken: a
// negative offset adds its size to theirs.  A form's objects follow in the
// FORM around the paragraph.
void EditMoveEntries(Doc* doc, Elem* elem, int32_t offset, Elem* to);
