// The edit hooks: how every view of a page follows a change of its element
// tree without a full layout, repainting as little as it can (the changed
// lines, a scroll of what lies below by the height change, the strip that
// scroll uncovers); the same steps when an inline image arrives, and the
// images of a page renamed or found again after it was saved elsewhere.
//
// The range of the three hooks is two positions in the paragraphs of the
// view the edit was made in; the other views find their own paragraphs by
// Elem index.  A range whose start carries POS_NO_VIEW_EDIT names no editing
// view: no selection or scroll position moves with it.
#pragma once
#include <cstdint>

struct Doc;
struct ImageCacheEntry;
struct PageView;
struct Selection;
struct TextPos;
struct VPara;

// Before the tree changes: every live view of the Doc paints what waits to
// be painted, records the geometry around the range (its EditSnapshot), and
// the editing view hides its caret.
void ViewBeforeEdit(Doc* doc, Selection* range);
// After it: every live view lays the paragraphs from the range's start to
// its end out again (one line through the typing fast path when it can),
// and moves what follows by the height change.  A view without a paragraph
// for the range's start is out of step with the tree: it is laid out whole.
void ViewRelayoutEdit(Doc* doc, Selection* range);
// Then: every live view repaints what changed or scrolls, updates its bars,
// list numbers, insertion point and selection; the page's state is shown
// where it changed (content set: the page's anchors too).
void ViewAfterEdit(Doc* doc, Selection* range, bool content);

// The kind (code) of the nearest list Elem at or above the VPara's, DL to
// UL; 0 when none.
int ViewEnclosingListKind(const VPara* vpara);
// For a VPara with children: the first child's chain set from y down, the
// VPara's y set and its height made its children's sum; answers the first
// leaf (the VPara itself when it is one).
VPara* ViewSetChainY(VPara* vpara, int32_t y);
// Every object of the VPara at or below fromY whose Elem index is at least
// minIndex moves down by delta, its control with it.
void ViewShiftObjects(PageView* view, VPara* vpara, int32_t fromY, int32_t delta, int32_t minIndex);
// Every VPara from the one given on in document order moves down by delta
// with its objects: the later members of its run one by one, every later run
// by its base.  The controls of those moved by their run's base are moved
// where the window shows them (before or after), the rest at the next
// scroll.
void ViewShiftParasFrom(PageView* view, VPara* first, int32_t delta);
// Every link area at or below fromY whose Elem index is at least minIndex,
// and every anchor at or below fromY, moves down by delta.
void ViewShiftHotspots(PageView* view, int32_t fromY, int32_t delta, int32_t minIndex);
// The position's geometry marked stale and found again; an offset past the
// end of the text it lies in is pulled back to the end when the position
// and the range's start lie in the same Elem.
void ViewRefreshPos(PageView* view, TextPos* pos, const Selection* range);
// The links of the page in its Sitebox brought up to date for the text from
// the saved selection's start to the insertion point (or selection end).
void ViewNoteEditedLinks(PageView* view);
// An image of the Doc finished loading (its size may have changed): the
// windows using it as a bullet or rule picture, the background, or the
// paragraphs showing it laid out and painted again.
void ViewImageArrived(Doc* doc, ImageCacheEntry* entry);
// An image of known size arrived: its boxes painted again in every live view.
void ViewRepaintImage(Doc* doc, ImageCacheEntry* entry);
// Every image object of the Doc's views showing oldUrl takes the entry and
// its URL as name.  Nothing for a null entry.
void ViewRenameImageRefs(Doc* doc, ImageCacheEntry* entry, const char* oldUrl);
// Every IMG of the view resolved again against the Doc's URL and base; one
// that resolves elsewhere takes the image there.
void ViewCheckImages(PageView* view);
// After the Doc was saved to a new place: its images renamed by the save's
// name map (or, without one, resolved again), its views laid out and
// repainted.
void ViewRebaseImages(Doc* doc);
