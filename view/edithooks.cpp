/*
 * Takes a change of the document's text through its live views with the least layout and painting.
 * ViewBeforeEdit stores the old layout around the range in the view's editSnapshot,
 * ViewRelayoutEdit breaks the changed paragraphs again and shifts what follows, and ViewAfterEdit
 * paints the band that differs. They must run in that order around the change, since the later two
 * read what the first stored and heightChange carries the shift on to the painting. An image that
 * arrives goes through the same three calls as an edit of its tag. The other image functions
 * repoint, reload or repaint the objects that show a cache entry.
 */
#include "view/edithooks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/dwin.h"
#include "lib/error.h"
#include "lib/form.h"
#include "lib/lhtml/elemtext.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "view/geometry.h"
#include "view/inlinetag.h"
#include "view/linebreak.h"
#include "view/linkindex.h"
#include "view/listmarker.h"
#include "view/paraformat.h"
#include "view/quickedit.h"
#include "view/services.h"
#include "view/stylestack.h"
#include "view/viewhost.h"

namespace {

// A view counts as live while its window still gives it back as the window's own view; a view
// without a window fails too.
bool IsLive(PageView* view) { return view && view->window && PageWinViewOf(view->window) == view; }

// Whether the range is the view's own: the view the edit was made in.
bool IsOwnRange(const PageView* view, const Selection* range) { return range == &view->selection; }

// The index is how a position of one view is found again in another, whose VParas are different
// objects. -1 stands for no paragraph or no Elem.
int32_t IndexOf(const TextPos& pos) { return pos.vpara && pos.vpara->elem ? pos.vpara->elem->index : -1; }

const char* TextOf(const VPara* v) { return v && v->elem && v->elem->text ? v->elem->text : nullptr; }

// Tests the caret's point, not its height, with the right and bottom edges outside: for yOrigin
// 100 and clientHeight 50, y 149 is inside and 150 is not. The sums are 64-bit so that an origin
// near the int32_t limit does not wrap.
bool CaretOutsideWindow(const PageView* v) {
    const TextPos& caret = v->caret;
    return caret.y < v->yOrigin || caret.y >= int64_t(v->yOrigin) + v->clientHeight || caret.x < v->xOrigin ||
           caret.x >= int64_t(v->xOrigin) + v->clientWidth;
}

// Line of an offset before the edit: a boundary offset counts to the
// earlier line.
int32_t LineBefore(const VPara* v, int32_t offset) {
    const char* t = TextOf(v);
    if (!t || !v->lineStart || v->lineCount <= 0) return 0;
    for (int32_t i = 0; i + 1 < v->lineCount; ++i)
        if (v->lineStart[i + 1] - t >= offset) return i;
    return v->lineCount - 1;
}

// After the edit: the last line starting at or before the offset, so a
// boundary offset counts to the later line.
int32_t LineAfter(const VPara* v, int32_t offset) {
    const char* t = TextOf(v);
    if (!t || !v->lineStart || v->lineCount <= 0) return 0;
    int32_t line = 0;
    for (int32_t i = 0; i < v->lineCount; ++i) {
        if (v->lineStart[i] - t > offset) break;
        line = i;
    }
    return line;
}

int32_t SumOfChildren(const VPara* v) {
    // Added up in 64 bits and clamped once at the end, so that a very long page cannot wrap to a
    // negative height.
    int64_t sum = 0;
    for (const VPara* c = v->firstChild; c; c = c->next) sum += c->height;
    return ViewClamp32(sum);
}

// Pre-order walk: the first child, else the next sibling of the VPara or of its nearest ancestor
// that has one. It runs on past the subtree it began in, and gives null at the end of the tree.
VPara* NextInOrder(VPara* v) {
    if (v->firstChild) return v->firstChild;
    while (v && !v->next) v = v->parent;
    return v ? v->next : nullptr;
}

VPara* FirstLeaf(VPara* v) {
    while (v && v->firstChild) v = v->firstChild;
    return v;
}

// The counterpart of ViewSetParaFormat in the relayout loop: the style to take off is worked out
// again from the Elem's code, with the normal paragraph style for a VPara without an Elem.
void PopStyleOf(PageView* view, const VPara* v) {
    ViewPopParaStyle(view, v->elem ? ViewKindStyle(v->elem->code) : STYLE_PARA_NORMAL);
}

void GrowFollowing(EditSnapshot& snap, int32_t needed) {
    // Grows as soon as needed reaches the capacity, so one entry stays spare: 12 needed with room
    // for 12 gives room for 22.
    if (needed < snap.followingCapacity) return;
    int32_t capacity = needed + 10;
    snap.following = static_cast<int32_t*>(myrealloc(snap.following, size_t(capacity) * sizeof(int32_t)));
    snap.followingCapacity = capacity;
}

// The range as this view's positions: the view's own selection as it is,
// another view's positions found again in this view's paragraphs.
Selection LocalRange(PageView* view, const Selection* range) {
    // The view's own range keeps its flags and geometry. For another view just the offsets carry
    // over and the VParas are looked up by Elem index; the geometry stays unmarked, as x and y
    // belong to the other view's layout. A VPara may come out null here.
    if (IsOwnRange(view, range)) return *range;
    Selection local{};
    local.start.offset = range->start.offset;
    local.end.offset = range->end.offset;
    local.start.vpara = ViewFindVPara(view, nullptr, IndexOf(range->start));
    local.end.vpara = ViewFindVPara(view, local.start.vpara, IndexOf(range->end));
    local.start.flags = POS_PARA_VALID;
    local.end.flags = POS_PARA_VALID;
    return local;
}

// The Elem of the range's start has no VPara in this view.
bool OutOfStep(PageView* view, const Selection* range) {
    // Tests the start alone, and a start without a VPara or Elem does not count as out of step.
    return range->start.vpara && range->start.vpara->elem && !ViewFindVPara(view, nullptr, IndexOf(range->start));
}

// Clears the window from window y top down with the page's background.
void ClearBelow(PageView* view, int32_t top) {
    ViewRect area{top, view->clientHeight, 0, view->clientWidth};
    RCT clip = RectClamp(area);
    WINDOW win = view->outputWindow;
    // The clip keeps the background to the cleared strip, and must come off again or later
    // painting in this window would be cut to it.
    xvt_dwin_set_clip(win, &clip);
    ViewPaintBackground(view);
    xvt_dwin_set_clip(win, nullptr);
}

void PaintWindowRect(PageView* view, int32_t top, int32_t bottom, int32_t left, int32_t right, bool erase) {
    // Empty and inverted rectangles are dropped here, so callers can pass bounds they have clamped
    // without testing them.
    if (top >= bottom || left >= right) return;
    ViewPaintArea(view->outputWindow, ViewRect{top, bottom, left, right}, erase);
}

void Repaint(PageView* view, VPara* vs, TextPos s, VPara* ve, const Selection& range, bool editing);

}  // namespace

int ViewEnclosingListKind(const VPara* vpara) {
    // Climbs from the paragraph's own Elem outwards, so the innermost list wins. 0 means no list
    // around it.
    for (const Elem* e = vpara ? vpara->elem : nullptr; e; e = e->parent)
        if (e->code >= TAG_DL - 1 && e->code <= TAG_UL) return e->code;
    return 0;
}

VPara* ViewSetChainY(VPara* vpara, int32_t y) {
    // A leaf is returned with its y untouched: the caller compares that old y with the new one to
    // learn how far the rest must move. The containers above it start where their first child
    // does, so they take y itself.
    if (!vpara || !vpara->firstChild) return vpara;
    VPara* leaf = ViewSetChainY(vpara->firstChild, y);
    vpara->y = y;
    // Summed after the recursion, when the containers further down already have their new heights.
    vpara->height = SumOfChildren(vpara);
    return leaf;
}

void ViewShiftObjects(PageView* view, VPara* vpara, int32_t fromY, int32_t delta, int32_t minIndex) {
    if (!vpara) return;
    for (int32_t i = 0; i < vpara->objectCount; ++i) {
        EmbeddedObj& obj = vpara->objects[i];
        // Both tests are needed: an object of an earlier element can lie at or below fromY, and
        // the index keeps it in place. An object without an element is not moved.
        if (obj.y < fromY || !obj.element || obj.element->index < minIndex) continue;
        obj.y = ViewAddClamped(obj.y, delta);
        // Follows the change of obj.y, because the control is placed from the object's new
        // position.
        if (obj.control && view && !PageWinIsPrintView(view)) FormCtlMove(view, &obj, view->yOrigin, view->xOrigin);
    }
}

// Moves first and what follows it in document order by delta. The y values hang on runs that share
// a base, so the members of first's own run are moved one by one and the later runs by changing
// their base, which spares a walk over the rest of the page. Callers must work out delta and
// anything that depends on the old y before this.
void ViewShiftParasFrom(PageView* view, VPara* first, int32_t delta) {
    if (!first || delta == 0) return;
    VParaRun* own = first->y.Run();
    // A run grown long by edits is split: the rest of it becomes a run of
    // its own, which moves with the later ones.
    VParaRun* rest = nullptr;
    VPara* restFirst = nullptr;
    int32_t walked = 0;
    VPara* p = first;
    for (; p; p = NextInOrder(p)) {
        // The first VPara of another run ends the single steps. One without a run does not end
        // them and is moved by itself.
        if (VParaRun* r = p->y.Run(); r && r != own) break;
        if (own && !rest && ++walked > 2 * VIEW_RUN_MEMBERS) {
            rest = static_cast<VParaRun*>(myalloc(sizeof(VParaRun)));
            // The new run starts with the same base, so handing a member over does not change its
            // y, and it is linked right behind the old run so that the loop over later runs moves
            // it.
            rest->base = own->base;
            rest->next = own->next;
            own->next = rest;
            restFirst = p;
        }
        if (rest) {
            // From here on members just change run. Adding delta to them as well would move them
            // twice, once here and once with the base.
            p->y.SetRun(rest);
            for (int32_t i = 0; i < p->objectCount; ++i) p->objects[i].y.SetRun(rest);
            continue;
        }
        // The objects go first because the paragraph's old y is their lower limit. With the
        // paragraph at 100, an object at 105 and delta 20, moving the paragraph first would make
        // the limit 120 and leave the object behind.
        if (p->objectCount) ViewShiftObjects(view, p, p->y, delta, p->elem ? p->elem->index : 0);
        p->y += delta;
    }
    // The runs to move begin with the split-off rest, else with the run that stopped the walk. If
    // the walk reached the end of the page there are none.
    VParaRun* later = rest ? rest : p ? p->y.Run() : nullptr;
    if (!later) return;
    if (rest) p = restFirst;
    // p starts the first later run: that run and every one after it move.
    for (VParaRun* r = later; r; r = r->next) r->base = ViewAddClamped(r->base, delta);
    if (!view || view->nextControlId == 0 || PageWinIsPrintView(view)) return;
    // A control shows where its box was before the move until it is moved:
    // those the window shows now, or showed before, move at once.
    int64_t above = int64_t(view->yOrigin) - std::max(0, -delta);
    // For yOrigin 200, clientHeight 100 and delta 30 the span is 200 to 330: a box now at 320 was
    // at 290 and its control still shows there. With delta -30 it is 170 to 300, as a box now at
    // 175 was at 205.
    int64_t below = int64_t(view->yOrigin) + view->clientHeight + std::max(0, delta);
    while (p && p->y < below) {
        if (int64_t(p->y) + p->height < above) {
            // Wholly above the window: its descendants too.
            while (p && !p->next) p = p->parent;
            if (p) p = p->next;
            continue;
        }
        for (int32_t i = 0; i < p->objectCount; ++i)
            if (p->objects[i].control) FormCtlMove(view, &p->objects[i], view->yOrigin, view->xOrigin);
        p = NextInOrder(p);
    }
}

// fromY is a position of the old layout. Hotspots must also belong to an element from minIndex on,
// while anchors are judged by their y alone.
void ViewShiftHotspots(PageView* view, int32_t fromY, int32_t delta, int32_t minIndex) {
    for (int32_t i = 0; i < view->hotspotCount; ++i) {
        Hotspot& h = view->hotspots[i];
        if (h.top < fromY || !h.elem || h.elem->index < minIndex) continue;
        h.top = ViewAddClamped(h.top, delta);
        h.bottom = ViewAddClamped(h.bottom, delta);
    }
    for (int32_t i = 0; i < view->anchorCount; ++i) {
        AnchorEntry& a = view->anchors[i];
        if (a.y >= fromY) a.y = ViewAddClamped(a.y, delta);
    }
}

void ViewRefreshPos(PageView* view, TextPos* pos, const Selection* range) {
    // The edit may have shortened the text of the range's first Elem, so an offset there is cut to
    // the new length; offsets in other Elems stay as they are.
    if (pos->vpara && range->start.vpara && pos->vpara->elem && pos->vpara->elem == range->start.vpara->elem)
        pos->offset = std::min(pos->offset, pos->vpara->elem->length);
    // Cleared even when the offset is unchanged, since an edit higher up may have moved the whole
    // paragraph.
    pos->flags &= uint16_t(~POS_GEOMETRY_VALID);
    ViewPositionToGeometry(view, pos);
}

// Hands over the stretch from the saved selection's start to where the insertion point or
// selection ends now. The start was saved as index and offset, so its VPara is looked up anew,
// with the root standing in if that index has no VPara.
void ViewNoteEditedLinks(PageView* view) {
    bool collapsed = view->selection.start.flags & POS_COLLAPSED;
    // With a collapsed selection the caret holds the position, not selection.end.
    TextPos end = collapsed ? view->caret : view->selection.end;
    if (!end.vpara) return;
    TextPos start{};
    start.offset = view->savedSelection.startOffset;
    start.flags = POS_PARA_VALID;
    int32_t index = view->savedSelection.startIndex;
    if (end.vpara->elem && end.vpara->elem->index == index)
        start.vpara = end.vpara;
    else if (!(start.vpara = ViewFindVPara(view, nullptr, index)))
        start.vpara = view->root;
    if (!start.vpara) return;
    TextPos positions[2] = {start, end};
    ViewHostGet().siteboxRefreshDocLinks(view->doc, positions, 2);
}

// Must run before the text changes: the line tables are pointers into the text, and the offsets
// taken from them here are right only while both match. Each live view fills its own snapshot from
// its own layout, as widths and line breaks may differ between views.
void ViewBeforeEdit(Doc* doc, Selection* range) {
    if (!doc || !range) return;
    for (PageView* v = ViewDocRead(doc).views; v; v = v->nextView) {
        if (!IsLive(v)) continue;
        EditSnapshot& snap = v->editSnapshot;
        // Reset before anything can leave this round early, so that a paragraph without text does
        // not keep an earlier edit's followers or range copy.
        snap.heightChange = 0;
        snap.followingCount = 0;
        snap.rangePara = nullptr;
        // What waits to be painted is painted while the layout still
        // matches the text: once the tree changes, a line table may point
        // into a text block the edit has replaced.
        xvt_dwin_update(v->viewWindow);
        Selection local = LocalRange(v, range);
        if (IsOwnRange(v, range)) CaretEnable(v->window, false);
        // local is a copy, so dropping the mark forces fresh geometry for the end without touching
        // the caller's range.
        local.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
        ViewPositionToGeometry(v, &local.end);
        // Kept so that Repaint can erase down to where the old text reached: y 200, ascent 12 and
        // descent 4 give 216.
        snap.endLineBottom = ViewAddClamped(local.end.y, int64_t(local.end.lineAscent) + local.end.lineDescent);
        snap.endX = local.end.x;

        VPara* vs = local.start.vpara ? local.start.vpara : v->root;
        if (vs) {
            // A start on a line boundary counts to the earlier line, because a change at the head
            // of a line can let words flow back to the line above.
            int32_t i = LineBefore(vs, local.start.offset);
            snap.startSpaceAbove = vs->spaceAbove;
            snap.startAlignment = vs->alignment;
            snap.startFirstIndent = vs->firstIndent;
            snap.startOtherIndent = vs->otherIndent;
            snap.startListKind = ViewEnclosingListKind(vs);
            bool has = i < vs->lineCount && vs->lineAscent;
            snap.startLineDescent = has ? vs->lineDescent[i] : 0;
            snap.startLineAscent = has ? vs->lineAscent[i] : 0;
            snap.startLine = i;
        }
        VPara* ve = local.end.vpara;
        if (!ve) continue;
        // The text is copied when the whole range lies in one paragraph that has text and lines,
        // with its offsets in order and within the length. Otherwise rangePara stays null.
        if (const Elem* e = ve->elem; ve == vs && e && e->text && ve->lineStart && ve->lineCount > 0 &&
                                      local.start.offset >= 0 && local.start.offset <= local.end.offset &&
                                      local.end.offset <= e->length) {
            snap.rangePara = ve;
            snap.rangeElem = e;
            snap.rangeParent = e->parent;
            snap.rangeCode = e->code;
            snap.rangeParentCode = e->parent ? e->parent->code : -1;
            // Kept as a number because the edit may replace the block: the address can still be
            // compared, but the old characters must come from rangeCopy.
            snap.rangeText = uintptr_t(e->text);
            snap.rangeLength = e->length;
            // Room is kept for more than the text itself: a length of 100 that does not fit gives
            // 164 bytes. The copy has no terminating zero, so rangeLength must go with it.
            if (e->length >= snap.rangeCopyCapacity) {
                snap.rangeCopyCapacity = e->length + 64;
                snap.rangeCopy = static_cast<char*>(myrealloc(snap.rangeCopy, size_t(snap.rangeCopyCapacity)));
            }
            std::memcpy(snap.rangeCopy, e->text, size_t(e->length));
            snap.rangeStart = local.start.offset;
            snap.rangeEnd = local.end.offset;
            const char* replaced = e->text + local.start.offset;
            size_t count = size_t(local.end.offset - local.start.offset);
            // Plain means the replaced characters hold neither a marker nor a zero byte. An empty
            // range, a pure insertion, counts as plain.
            snap.rangePlain = !std::memchr(replaced, ELEM_MARK, count) && !std::memchr(replaced, '\0', count);
        }
        snap.endSpaceAbove = ve->spaceAbove;
        snap.endAlignment = ve->alignment;
        snap.endFirstIndent = ve->firstIndent;
        snap.endOtherIndent = ve->otherIndent;
        int32_t i = LineBefore(ve, local.end.offset);
        bool has = i < ve->lineCount && ve->lineAscent;
        snap.endLineDescent = has ? ve->lineDescent[i] : 0;
        snap.endLineAscent = has ? ve->lineAscent[i] : 0;
        const char* t = TextOf(ve);
        if (!t || !ve->lineStart) continue;
        int32_t count = std::max(0, ve->lineCount - i - 1);
        GrowFollowing(snap, count);
        // Later line starts are stored as distances from the range's end, because text after the
        // edit keeps those distances. With the end at 30, starts 40 and 55 are stored as 10 and
        // 25; after five typed characters the end is 35, and a line starting at 45 gives 10 again.
        for (int32_t j = i + 1; j < ve->lineCount; ++j)
            snap.following[j - i - 1] = ViewClamp32(int64_t(ve->lineStart[j] - t) - local.end.offset);
        snap.followingCount = count;
    }
}

// For each live view the cheapest way that fits is taken: one line through ViewQuickLineEdit, else
// the paragraphs from the range's start to its end with the rest shifted, and a whole layout when
// the range cannot be matched to the view. The range must already describe the text after the
// edit.
void ViewRelayoutEdit(Doc* doc, Selection* range) {
    if (!doc || !range) return;
    for (PageView* v = ViewDocRead(doc).views; v; v = v->nextView) {
        if (!IsLive(v)) continue;
        EditSnapshot& snap = v->editSnapshot;
        snap.heightChange = 0;
        snap.laidOutWhole = 0;
        // ViewAfterEdit chooses its painting by this flag, so one left from an earlier edit must
        // not survive into this one.
        v->state &= uint16_t(~VIEW_STATE_QUICK_EDIT);
        if (!range->start.vpara) {
            VPara* leaf = FirstLeaf(v->root);
            // A range without a start takes the first leaf of the view at hand. This writes to the
            // caller's range, so later views and ViewAfterEdit see it too.
            range->start.vpara = leaf;
            if (!range->end.vpara) range->end.vpara = leaf;
        }
        if (!range->start.vpara || !range->end.vpara || OutOfStep(v, range)) {
            // Out of step with the tree: only a whole layout can be trusted.
            int32_t before = v->docHeight;
            ViewLayout(v);
            snap.heightChange = v->docHeight - before;
            snap.laidOutWhole = 1;
            continue;
        }
        // Noted before anything is pushed; ViewUnwindStacks at the end cuts both stacks back to
        // these depths.
        int32_t fontDepth = v->fontDepth, emphDepth = v->emphDepth;
        int32_t e = IndexOf(range->end);
        VPara* q = ViewFindVPara(v, nullptr, IndexOf(range->start));
        // Tried before the pushes and the link and list batches begin, because its continue skips
        // the calls that end them.
        if (q->elem && ViewQuickLineEdit(v, q, q->elem, range->start.offset, range->end.offset)) continue;

        const ParaStyle& normal = v->styleSheet->para[STYLE_PARA_NORMAL];
        // The layout starts in the middle of the tree, so the base font and colour and the formats
        // of the enclosing containers are put on the stacks first, as if the walk had come down
        // from the root.
        ViewPushFont(v, normal.font);
        if (normal.color) ViewPushEmphasis(v, 0, normal.color, 0, 1);
        if (q->parent) ViewFormatAncestors(v, q->parent);
        ViewLinkBatchBegin(v);
        ViewListNumbersBegin();
        int32_t y = q->y;
        // Indexes rise in document order, so the loop ends at the first VPara behind the range. A
        // container is formatted and entered without advancing y; its height is summed when the
        // walk climbs out of it.
        while (q && q->elem && q->elem->index <= e) {
            q->y = y;
            ViewSetParaFormat(v, q);
            if (q->firstChild) {
                q = q->firstChild;
                continue;
            }
            // Just the range's last paragraph may keep part of its old lines. The others, and that
            // one too if ViewRebreakFromLine declines, are laid out whole.
            if (q->elem->index != e || !ViewRebreakFromLine(v, q, q->elem, snap, range->start.offset, range->end.offset))
                ViewLayoutLeaf(v, q, q->elem, y, VIEW_OBJ_FIND_OR_CREATE);
            y = ViewAddClamped(q->y, q->height);
            // Each VPara's style comes off as the walk leaves it. For a leaf that ends a list, the
            // leaf's style is popped, the list's height summed, and the list's style popped before
            // going on to the list's next sibling.
            while (q && !q->next) {
                PopStyleOf(v, q);
                q = q->parent;
                if (q) q->height = SumOfChildren(q);
            }
            if (q) {
                PopStyleOf(v, q);
                q = q->next;
            }
        }
        if (q) {
            for (VPara* a = q->parent; a; a = a->parent) a->height = SumOfChildren(a);
            // Sets the containers that begin here to y and goes on with their first leaf, which
            // still has its old y for the comparison below.
            if (q->firstChild) q = ViewSetChainY(q, y);
        }
        // The edit reached the end of the page, so nothing is left to shift and y is the new
        // document height.
        if (!q) {
            snap.heightChange = y - v->docHeight;
            v->docHeight = y;
        } else if (q->y != y) {
            // If the edited paragraph grew from 40 to 60, the next leaf still says 300 while y is
            // 320, and delta is 20.
            int32_t delta = ViewClamp32(int64_t(y) - q->y);
            int32_t from = q->y;
            int32_t m = q->elem ? q->elem->index : 0;
            // Hotspots and the ancestors' objects are compared with the old y, so they move before
            // the paragraphs do. The ancestors need a call of their own because ViewShiftParasFrom
            // walks forward from q and does not reach them.
            ViewShiftHotspots(v, from, delta, m);
            for (VPara* a = q->parent; a; a = a->parent) {
                ViewShiftObjects(v, a, from, delta, m);
                a->height = SumOfChildren(a);
            }
            ViewShiftParasFrom(v, q, delta);
            // The containers above keep their children's sums.
            for (VPara* a = q->parent; a; a = a->parent) a->height = SumOfChildren(a);
            v->docHeight = ViewAddClamped(v->docHeight, delta);
            snap.heightChange = delta;
        }
        ViewListNumbersEnd();
        ViewLinkBatchEnd(v);
        // The loop may have stopped inside a container whose styles are still on the stacks, so
        // they are cut back to the noted depths instead of popped one by one.
        ViewUnwindStacks(v, fontDepth, emphDepth, false);
    }
}

namespace {

// Paints the band from s down to bottom. It first finds the two ends by comparing new lines with
// the snapshot, then either paints the whole window, or scrolls what lies under the band by
// heightChange and paints the uncovered strip and the band. s is a copy, since it is moved back
// here.
void Repaint(PageView* v, VPara* vs, TextPos s, VPara* ve, const Selection& range, bool editing) {
    EditSnapshot& snap = v->editSnapshot;
    int32_t clientH = v->clientHeight, clientW = v->clientWidth;
    // Band start.
    if (const char* t = TextOf(vs); t && vs->lineStart && vs->lineCount > 0) {
        int32_t i = LineAfter(vs, range.start.offset);
        if (i > snap.startLine && snap.startLine < vs->lineCount) {
            s.offset = ViewClamp32(vs->lineStart[snap.startLine] - t);
            s.x = 0;
            s.y = ViewAddClamped(vs->y, vs->lineY[snap.startLine]);
            s.lineAscent = vs->lineAscent[snap.startLine];
            s.lineDescent = vs->lineDescent[snap.startLine];
        } else if (i < vs->lineCount) {
            // The part of the line left of the edit can stay on screen only if nothing moved it:
            // same line, indents, list kind, height and baseline, and left alignment, as centred
            // text shifts with each character. Otherwise the line is painted from its start.
            bool keep = vs->spaceAbove == snap.startSpaceAbove && vs->firstIndent == snap.startFirstIndent &&
                        vs->otherIndent == snap.startOtherIndent && vs->alignment == snap.startAlignment &&
                        vs->lineDescent[i] == snap.startLineDescent && vs->lineAscent[i] == snap.startLineAscent &&
                        ViewEnclosingListKind(vs) == snap.startListKind && i == snap.startLine &&
                        vs->alignment == VPARA_ALIGN_LEFT && !(vs->flags & VPARA_HAS_CENTER);
            if (!keep) {
                s.offset = ViewClamp32(vs->lineStart[i] - t);
                s.x = 0;
            }
        }
    } else {
        s.x = 0;
        s.offset = 0;
    }
    // Band end: the first line after the edit that starts where an old one did.
    int32_t bottom = ViewAddClamped(ve->y, ve->height);
    if (const char* t = TextOf(ve); t && ve->lineStart) {
        int64_t o = range.end.offset;
        int32_t i = 0;
        while (i < ve->lineCount && ve->lineStart[i] - t <= o) ++i;
        int32_t k = 0, found = -1;
        // From a line that starts where an old one did, the text breaks as before. With old
        // distances 10 and 25 and new ones 12 and 25, 12 finds no partner and 25 matches, so the
        // band ends at the top of that line. Both lists rise, so one pass over them is enough.
        for (int32_t j = i; j < ve->lineCount; ++j) {
            int64_t rel = (ve->lineStart[j] - t) - o;
            while (k < snap.followingCount && snap.following[k] < rel) ++k;
            if (k < snap.followingCount && snap.following[k] == rel) {
                found = j;
                break;
            }
            k = std::max(k - 1, 0);
        }
        // The match counts only if the paragraph's spacing, indents and alignment are unchanged
        // and the line is as high as the old end line. Otherwise the band runs to the paragraph's
        // bottom.
        if (found >= 0 && ve->spaceAbove == snap.endSpaceAbove && ve->firstIndent == snap.endFirstIndent &&
            ve->alignment == snap.endAlignment && ve->otherIndent == snap.endOtherIndent &&
            ve->lineDescent[found] == snap.endLineDescent && ve->lineAscent[found] == snap.endLineAscent)
            bottom = ViewAddClamped(ve->y, ve->lineY[found]);
    }

    TextPos& caret = v->caret;
    bool caretOutside = editing && CaretOutsideWindow(v);
    // When the band covers the window from above its top to its bottom, or the caret has left the
    // window, scrolling would save nothing and all of it is painted.
    if ((vs->y < v->yOrigin && bottom >= int64_t(v->yOrigin) + clientH) || caretOutside) {
        int32_t newY = v->yOrigin, newX = v->xOrigin;
        // Puts the caret a third of the way down: y 900 in a window 300 high gives origin 800. The
        // origin does not go below 0.
        if (editing && (caret.y < v->yOrigin || caret.y >= int64_t(v->yOrigin) + clientH))
            newY = std::max(0, caret.y - clientH / 3);
        if (editing && (caret.x < v->xOrigin || caret.x >= int64_t(v->xOrigin) + clientW))
            newX = std::max(0, caret.x - clientW / 3);
        if (newY != v->yOrigin || newX != v->xOrigin) {
            // Called while the view still holds the old origins; the new ones are stored
            // afterwards.
            ViewMoveControls(v, v->root, newY, newX);
            v->yOrigin = newY;
            v->xOrigin = newX;
        }
        PaintWindowRect(v, 0, clientH, 0, clientW, true);
        return;
    }

    int32_t d = snap.heightChange;
    int64_t rTop = int64_t(bottom) - v->yOrigin;
    // Scrolling needs a shift smaller than the window, or no painted row would be left to reuse,
    // and something shown below the band. The caret is erased first, as its pixels would be
    // carried along.
    if (d != 0 && -clientH < d && d < clientH && rTop < clientH && bottom < v->docHeight) {
        CaretErase(v->window);
        RectScroll(v->outputWindow, ViewRect{ViewClamp32(rTop), clientH, 0, clientW}, 0, d);
    } else if (bottom >= v->docHeight && d < 0 && int64_t(v->docHeight) - v->yOrigin < clientH) {
        ClearBelow(v, ViewClamp32(std::max<int64_t>(0, int64_t(v->docHeight) - v->yOrigin)));
    }
    if (rTop < clientH && bottom < v->docHeight) {
        int32_t top = ViewClamp32(rTop);
        // Paints what the scroll uncovered. In a window 400 high with the band ending at row 150,
        // a shift of 20 opens rows 150 to 170, and a shift of -20 opens rows 380 to 400.
        if (d > 0)
            PaintWindowRect(v, top, ViewAddClamped(top, d), 0, clientW, true);
        else if (d < 0)
            PaintWindowRect(v, clientH + d, clientH, 0, clientW, true);
    }
    // A band wholly above the window changes the origin by the same shift, so that the shown text
    // keeps its place.
    if (bottom < v->yOrigin) v->yOrigin = ViewAddClamped(v->yOrigin, d);

    // The band's first rectangle runs to the bottom of s's line; on a
    // paragraph's first line it starts at the paragraph's top, so that the
    // space above is painted too.
    int32_t lineBottom = ViewClamp32(int64_t(s.y) + s.lineAscent + s.lineDescent - v->yOrigin);
    if (vs->lineCount > 0 && vs->lineY && s.y == ViewAddClamped(vs->y, vs->lineY[0])) s.y = vs->y;
    int32_t top = ViewClamp32(int64_t(s.y) - v->yOrigin);
    int32_t below = top;
    int32_t left = s.offset == 0 ? 0 : ViewClamp32(int64_t(s.x) - v->xOrigin);
    // The first line is painted from the edit's x on, the rest at full width. With top 40, line
    // bottom 56 and left 120, the first rectangle is rows 40 to 56 from 120 rightwards, and the
    // second starts at row 56.
    if (left > 0 && top < lineBottom) {
        PaintWindowRect(v, top, lineBottom, left, clientW, true);
        below = lineBottom;
    }
    // The old end line may have reached lower than the new text, so the band goes down to
    // whichever is lower.
    int32_t end = ViewClamp32(int64_t(std::max(bottom, snap.endLineBottom)) - v->yOrigin);
    PaintWindowRect(v, std::max(below, 0), std::min(end, clientH), 0, clientW, true);
}

}  // namespace

void ViewAfterEdit(Doc* doc, Selection* range, bool content) {
    if (!doc || !range) return;
    for (PageView* v = ViewDocRead(doc).views; v; v = v->nextView) {
        if (IsLive(v)) {
            bool editing = false;
            // After a whole layout there is no band to compare, so the window is painted complete.
            // The flag is cleared as it is used.
            if (v->editSnapshot.laidOutWhole) {
                v->editSnapshot.laidOutWhole = 0;
                ViewRepaint(v);
                ViewUpdateScrollBars(v);
                ViewHostGet().editNoteSelChange(v);
            } else {
                VPara* vs = ViewFindVPara(v, nullptr, IndexOf(range->start));
                VPara* ve = ViewFindVPara(v, vs, IndexOf(range->end));
                if (!vs) vs = range->start.vpara;
                if (!ve) ve = range->end.vpara;
                // True just in the view whose VPara the range itself names, which is where the
                // edit was made, and not for an edit marked POS_NO_VIEW_EDIT. It decides whether
                // the window may follow the caret.
                if (!(range->start.flags & POS_NO_VIEW_EDIT) && ve && ve == range->end.vpara) {
                    editing = true;
                    ViewNoteEditedLinks(v);
                }
                Selection local{};
                local.start.vpara = vs;
                local.start.offset = range->start.offset;
                local.end.vpara = ve;
                local.end.offset = range->end.offset;
                TextPos s{};
                s.offset = range->start.offset;
                s.vpara = vs;
                s.flags = POS_PARA_VALID;
                // Worked out in the new layout; the cases below use s.y to place the change
                // relative to the window.
                ViewPositionToGeometry(v, &s);
                if (!(range->start.flags & POS_NO_VIEW_EDIT)) {
                    if (!(v->selection.start.flags & POS_COLLAPSED)) {
                        // Both ends need new geometry after the relayout, and the caret is then
                        // taken from the selection's end. With a collapsed selection the caret
                        // alone is refreshed.
                        ViewRefreshPos(v, &v->selection.start, &local);
                        ViewRefreshPos(v, &v->selection.end, &local);
                        v->caret = v->selection.end;
                    } else {
                        ViewRefreshPos(v, &v->caret, &local);
                    }
                }
                bool quick = v->state & VIEW_STATE_QUICK_EDIT;
                if (!vs || !ve) {
                    ViewRepaint(v);
                } else if (s.y > int64_t(v->yOrigin) + v->clientHeight) {
                    // The change starts below the window: nothing shown moved.
                } else if (int64_t(ve->y) + ve->height <= v->yOrigin && v->editSnapshot.endLineBottom <= v->yOrigin) {
                    // Wholly above: the origin follows, so what is shown stays.
                    int32_t y = ViewAddClamped(v->yOrigin, v->editSnapshot.heightChange);
                    ViewMoveControls(v, v->root, y, v->xOrigin);
                    v->yOrigin = y;
                } else if (quick) {
                    ViewRepaintLine(v, vs, range->start.offset, s.x);
                } else {
                    Repaint(v, vs, s, ve, local, editing);
                }
                bool collapsed = v->selection.start.flags & POS_COLLAPSED;
                if (!quick) {
                    ViewUpdateScrollBars(v);
                    ViewRenumberList(v, &local);
                    if (editing && collapsed) SelScrollToCaret(v);
                } else if (editing && collapsed && CaretOutsideWindow(v)) {
                    // Typed where the window does not show: the one line
                    // re-broken changed nothing else, but the caret must
                    // come into view as it does after a full re-layout.
                    SelScrollToCaret(v);
                }
                ViewHostGet().editNoteSelChange(v);
            }
        }
        if (content && (v->flags & VIEW_ANCHORS_CHANGED)) ViewHostGet().pageWinContentChanged(v);
        ViewDocFields fields = ViewDocRead(doc);
        if (fields.modified != fields.modifiedShown) ViewHostGet().pageWinShowPageState(v);
    }
    // Set after the loop: setting it at the first view would make modified and modifiedShown
    // equal, and the remaining views would not show the new state.
    ViewHostGet().docSetModifiedShown(doc, ViewDocRead(doc).modified);
}

// An image may be used by a style, as the page background or by objects in the text, and the first
// use that fits in this order decides. The objects are laid out again as edits of their tags,
// found through the first live view; the three edit calls then serve the other views.
void ViewImageArrived(Doc* doc, ImageCacheEntry* entry) {
    if (!doc || !entry) return;
    PageView* w = ViewDocRead(doc).views;
    while (w && !IsLive(w)) w = w->nextView;
    if (!w) return;
    if (StyleUsesImage(w->styleSheet, entry)) {
        StyleRelayoutUsers(w->styleSheet);
        return;
    }
    if (ViewDocRead(doc).bgImage == entry) {
        ViewRepaint(w);
        return;
    }
    // The images are found first: laying a paragraph out again rebuilds its
    // object array under the walk.
    struct Found {
        Elem* elem;
        int32_t offset;
    };
    std::vector<Found> found;
    for (VPara* p = w->root; p; p = NextInOrder(p)) {
        for (int32_t i = 0; i < p->objectCount; ++i) {
            const EmbeddedObj& obj = p->objects[i];
            if (obj.image != entry || !obj.element || obj.tagOffset < 0) continue;
            // In one element, an image that stands behind the last one noted is passed over: for
            // offsets 12 and 40 only 12 is listed.
            if (!found.empty() && found.back().elem == obj.element && obj.tagOffset >= found.back().offset) continue;
            found.push_back({obj.element, obj.tagOffset});
        }
    }
    for (const Found& f : found) {
        // Looked up again for each image, as the layout of the previous one may have changed the
        // tree. The checks make sure that the index still leads to the same Elem and that the
        // offset lies in its text.
        VPara* v = ViewFindVPara(w, nullptr, f.elem->index);
        if (!v || v->elem != f.elem || !f.elem->text || f.offset >= f.elem->length) {
            InternalError("Can't find image location");
            return;
        }
        // The range names the real VPara, marked as no view's edit: a copy's
        // arrays would dangle once the layout grows the original's.
        Selection range{};
        range.start.vpara = v;
        range.start.offset = f.offset;
        range.start.flags = POS_PARA_VALID | POS_NO_VIEW_EDIT;
        range.end = range.start;
        // The range covers the whole tag, from its marker to the end of the item.
        range.end.offset = ViewClamp32(int64_t(f.offset) + ElemItemSpan(f.elem->text + f.offset, size_t(f.elem->length - f.offset)));
        ViewBeforeEdit(doc, &range);
        // Set after the snapshot and before the relayout, which rebuilds the array these objects
        // stand in.
        for (int32_t i = 0; i < v->objectCount; ++i)
            if (v->objects[i].image == entry && v->objects[i].tagOffset == f.offset) v->objects[i].flags |= OBJ_PLACEHOLDER;
        ViewRelayoutEdit(doc, &range);
        ViewAfterEdit(doc, &range, false);
        // POS_NO_VIEW_EDIT kept ViewAfterEdit from refreshing the caret, though the image's new
        // size may have moved it, so its geometry is dropped here before it is shown.
        if (w->selection.start.flags & POS_COLLAPSED) {
            w->caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
            SelShowCaret(w);
        }
    }
    ViewHostGet().pageWinContentChanged(w);
}

// Paints without any layout, so it suits new pixels in a box whose size is unchanged. The objects'
// page coordinates are turned into window coordinates by taking off the origin.
void ViewRepaintImage(Doc* doc, ImageCacheEntry* entry) {
    if (!doc || !entry) return;
    for (PageView* v = ViewDocRead(doc).views; v; v = v->nextView) {
        if (!IsLive(v)) continue;
        // The page's background lies under everything: its new rows show
        // only when the whole window is painted again.
        if (ViewDocRead(doc).bgImage == entry) {
            ViewRepaint(v);
            continue;
        }
        for (VPara* p = v->root; p; p = NextInOrder(p)) {
            for (int32_t i = 0; i < p->objectCount; ++i) {
                const EmbeddedObj& obj = p->objects[i];
                if (obj.image != entry) continue;
                int32_t left = ViewClamp32(int64_t(obj.x) - v->xOrigin);
                int32_t top = ViewClamp32(int64_t(obj.y) - v->yOrigin);
                int32_t right = ViewAddClamped(left, obj.width), bottom = ViewAddClamped(top, obj.height);
                if (right < 0 || left >= v->clientWidth || bottom < 0 || top >= v->clientHeight) break;
                ViewPaintArea(v->outputWindow, ViewRect{top, bottom, left, right}, false);
            }
        }
    }
}

// Goes through all of the document's views, not just live ones, so that none keeps an object on
// the old entry. Objects are matched by the text of their URL, not by the entry's address.
void ViewRenameImageRefs(Doc* doc, ImageCacheEntry* entry, const char* oldUrl) {
    if (!doc || !entry || !oldUrl) return;
    for (PageView* v = ViewDocRead(doc).views; v; v = v->nextView) {
        for (VPara* p = v->root; p; p = NextInOrder(p)) {
            for (int32_t i = 0; i < p->objectCount; ++i) {
                EmbeddedObj& obj = p->objects[i];
                if (!obj.image || !obj.image->url || std::strcmp(obj.image->url, oldUrl) != 0) continue;
                obj.image = entry;
                // The object owns its name: the old one is freed and the entry's URL is copied.
                MemFree(obj.name);
                obj.name = StrDup(entry->url);
            }
        }
    }
}

// Compares the images with the document's text: SRC is read from the tag again and resolved
// against the document's present URL and base, and the image is loaded anew where the result
// differs. The first object that does not stand on an image tag ends the whole check.
void ViewCheckImages(PageView* view) {
    Doc* doc = view ? view->doc : nullptr;
    if (!doc) return;
    for (VPara* p = view->root; p; p = NextInOrder(p)) {
        for (int32_t i = 0; i < p->objectCount; ++i) {
            EmbeddedObj& obj = p->objects[i];
            if (obj.kind != OBJ_IMAGE) continue;
            const Elem* e = obj.element;
            if (!e || !e->text || obj.tagOffset < 0 || obj.tagOffset >= e->length) {
                InternalError("Ugg in ViewCheckImages");
                return;
            }
            const char* marker = e->text + obj.tagOffset;
            size_t limit = size_t(e->length - obj.tagOffset);
            if (!ElemIsMarker(marker) || limit < ELEM_MARKER_HEAD || ElemCode(marker) != TAG_IMG) {
                InternalError("Ugg in ViewCheckImages");
                return;
            }
            // SRC is read and resolved whole: a cut URL names another image.
            size_t span = ElemItemSpan(marker, limit);
            // A value cannot be longer than the item that holds it, so the item's span and one
            // byte for the zero are enough. The string is then cut at that zero.
            std::string src(span + 1, '\0');
            if (!ElemGetAttr(marker, src.data(), ptrdiff_t(src.size()), "SRC", limit)) continue;
            src.resize(std::strlen(src.c_str()));
            std::string resolved;
            if (!UrlResolveString(src.c_str(), ViewDocRead(doc).url, ViewDocRead(doc).baseHref, resolved) || resolved.empty()) continue;
            // An unchanged URL keeps its image and saves a load.
            if (obj.image && obj.image->url && resolved == obj.image->url) continue;
            obj.image = ImageLoad(resolved.c_str(), "", nullptr, view);
            MemFree(obj.name);
            obj.name = StrDup(resolved.c_str());
        }
    }
}

// Fits the images to the document's new address. With a list of saved names, references go from
// the old name to the new one; without it, ViewCheckImages resolves each SRC again. Either way the
// live views are laid out and painted whole, since image sizes may differ.
void ViewRebaseImages(Doc* doc) {
    if (!doc || !ViewDocRead(doc).views) return;
    NameValueList* map = ViewDocRead(doc).saveAsNames;
    if (map) {
        for (int32_t i = 0; i < map->count; ++i) {
            const NameValue& pair = map->entries[i];
            if (!pair.name || !pair.value || std::strcmp(pair.name, pair.value) == 0) continue;
            // Copied first, so that the old name stays readable whatever ImageMoveToUrl does with
            // the pair. If that call gives null, ViewRenameImageRefs returns at once and the
            // references stay.
            std::string oldUrl = pair.name;
            ViewRenameImageRefs(doc, ImageMoveToUrl(pair.value, pair.name, ViewDocRead(doc).url), oldUrl.c_str());
        }
    }
    for (PageView* v = ViewDocRead(doc).views; v; v = v->nextView) {
        if (!IsLive(v)) continue;
        if (!map || map->count == 0) ViewCheckImages(v);
        ViewLayout(v);
        ViewRepaint(v);
    }
}
