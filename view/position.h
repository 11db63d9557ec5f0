// Positions and hit testing: a document point made a paragraph and an
// offset, a paragraph and an offset made the pixel geometry of that place,
// the lookup of a view's paragraphs by Elem index or by Elem, and positions
// and selections given as (Elem index, offset) pairs, which survive a new
// layout and apply to every view of a page.
//
// Both conversions walk one line with the measures line placement uses
// (alignment, justification gaps, tab stops, rules, inline objects), so the
// caret and the highlight sit on the drawn glyphs.  Walks take the text's
// limit: a marker whose length lies never reads past the text.
#pragma once
#include <cstdint>

struct Doc;
struct Elem;
struct PageView;
struct Selection;
struct TextPos;
struct VPara;

// A click on a rule measures the client width less this (the rule runs from
// the left edge).
constexpr int32_t VIEW_RULE_REACH_RESERVE = 36;
// A point above this document y lies before everything.
constexpr int32_t VIEW_TOP_BAND = 10;
// The metrics a position starts from before a line's own are known, in
// points of the view's vertical resolution.
constexpr int32_t VIEW_DEFAULT_ASCENT_POINTS = 10;
constexpr int32_t VIEW_DEFAULT_DESCENT_POINTS = 3;

// The position arrives with its point (y, x) set and POS_PARA_VALID clear:
// it becomes the leaf and offset under the point, with its geometry.  Snap 1
// puts a point in the space above a paragraph at its first line's start;
// snap 0 at the nearest x on that line.  A point in the top band, or a view
// without paragraphs, gives the position before everything (no vpara).  The
// view's desired column becomes its insertion point's x, except before
// everything.
void ViewPointToPosition(PageView* view, TextPos* pos, bool snap);
// Fills the line top, x and metrics of the position from its vpara and
// offset (from its point first when its paragraph is not known).  Before
// everything it gets y 14, x 18, which is not marked valid.  The insertion
// point's x becomes the desired column.
void ViewPositionToGeometry(PageView* view, TextPos* pos);

// The view's VPara of the Elem numbered index; the walk starts at the hint
// when the hint's Elem does not come after it, and skips whole subtrees by
// index.  Null when the view has none.
VPara* ViewFindVPara(PageView* view, VPara* hint, int32_t index);
// The first Elem of the Doc's tree whose index is at least index; null past
// the end.
Elem* ViewFindElem(Doc* doc, int32_t index);
// The view's VPara of the Elem: the parent of the paragraph the editor
// inserted last when that is it, else a walk of the whole tree.
VPara* ViewFindVParaByElem(PageView* view, const Elem* elem);
// Where the VPara's text ends (start + length); null without lines.
const char* ViewVParaTextEnd(const VPara* vpara);

// The position of an offset in the Elem numbered index, with its geometry.
// An offset past the text (or not 0 where the view has no such paragraph)
// reports "Bad offset in ViewGetPosition" and is clamped.
void ViewGetPosition(PageView* view, TextPos* pos, VPara* hint, int32_t index, int32_t offset);
// The selection between two pairs, in document order.  Equal pairs collapse
// it; the view's own selection then moves its insertion point there and
// shows the caret, a range turns the caret off.
void ViewGetSelection(PageView* view, Selection* sel, int32_t indexA, int32_t offsetA, int32_t indexB,
                      int32_t offsetB);
// Makes the range the view's selection, its start the insertion point,
// scrolled into sight.
void ViewSelectRange(PageView* view, int32_t indexA, int32_t offsetA, int32_t indexB, int32_t offsetB);
// The caret at the end of the page's last leaf.
void ViewSelectDocEnd(PageView* view);
// In every view of the Doc its window shows now: the selection (or the
// insertion point as both ends) as indexes and offsets, zero without one.
void ViewSaveSelection(Doc* doc);
