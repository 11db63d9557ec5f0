// The index of a view's link areas and named anchors by the Elem whose text
// holds them, and the ways those two arrays change besides appending.
//
// Placing a paragraph's lines again first removes that paragraph's entries.
// The anchors outlive a full layout, so a page of thousands of paragraphs
// and links would be laid out in quadratic time if each paragraph scanned
// the arrays and closed the gaps it left.  The index finds an Elem's entries
// at once; inside a batch (a whole layout) removed entries only leave holes,
// and the arrays are closed up once when the batch ends.  Between batches
// the arrays never hold holes and keep the order they would have had had
// each entry been removed where it stood.
//
// The arrays change only through these calls, ViewAddHotspot and
// ViewAddAnchor; the index notices a count changed behind its back and is
// rebuilt then.
#pragma once
#include <cstdint>
#include <functional>

struct AnchorEntry;
struct Elem;
struct Hotspot;
struct PageView;

// The index of one view (PageView::linkIndex), made on first use.
struct ViewLinkIndex;

// Inside the view's records: an entry was appended at the array's end.
void ViewLinkIndexAddedHotspot(PageView* view);
void ViewLinkIndexAddedAnchor(PageView* view);

// Visits the entries of the Elem in array order; an entry for which keep
// answers false is freed and removed (it may change the entry's offset and
// geometry, never its Elem).  Removing an anchor marks the view's anchors
// changed.
void ViewEditHotspotsOf(PageView* view, const Elem* elem, const std::function<bool(Hotspot&)>& keep);
void ViewEditAnchorsOf(PageView* view, const Elem* elem, const std::function<bool(AnchorEntry&)>& keep);
// Whether the Elem has a link area or an anchor.
bool ViewHasLinksOf(PageView* view, const Elem* elem);
// Removes every link area and anchor of the Elem (one that goes from the page).
void ViewRemoveLinksOf(PageView* view, const Elem* elem);
// Frees every link area's strings and empties the array, keeping its storage
// (the start of a full layout).  The area under the pointer is forgotten.
void ViewClearHotspots(PageView* view);

// A batch: removals leave holes until the outermost batch ends.  Batches nest.
void ViewLinkBatchBegin(PageView* view);
void ViewLinkBatchEnd(PageView* view);

// Frees the index (the arrays stay as they are).
void ViewLinkIndexFree(PageView* view);
