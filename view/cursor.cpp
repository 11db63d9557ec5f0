/*
 * Moves a text position by character, word, line, paragraph or page, and turns cursor keys into
 * such moves of the caret or the selection. A TextPos can hold a place in the text, a point on the
 * page or both, each with its own valid flag. The horizontal motions work on the place and the
 * vertical ones answer only a point; ViewCursorKey turns that point into a place and computes the
 * geometry anew before it sets the selection. Text is walked item by item, as a marker takes
 * several bytes that must not be split.
 */
#include "view/cursor.h"

#include <algorithm>

#include "kit/event.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "view/geometry.h"
#include "view/linebreak.h"
#include "view/pageview.h"
#include "view/position.h"
#include "view/selection.h"
#include "view/textpos.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

// The Elem's text as a walk takes it; both null without text.
struct Text {
    const char* start = nullptr;
    const char* end = nullptr;
};
Text TextOf(const VPara* v) {
    if (!v || !v->elem || !v->elem->text) return {};
    return {v->elem->text, ViewTextWalkEnd(v->elem)};
}

int32_t TextLength(const VPara* v) { return v && v->elem && v->elem->text ? v->elem->length : 0; }

// A position known only as a point gets its paragraph and offset first, since the motions start
// from the text.
void Resolve(PageView* view, TextPos* pos) {
    if (!(pos->flags & POS_PARA_VALID)) ViewPointToPosition(view, pos, true);
}

// The old x and y no longer fit the new offset, so their flag is cleared and they must be computed
// again before use.
void MoveTo(TextPos* pos, VPara* v, int32_t offset) {
    pos->vpara = v;
    pos->offset = offset;
    pos->flags = uint16_t((pos->flags & ~POS_GEOMETRY_VALID) | POS_PARA_VALID);
}

// The counterpart of MoveTo: only the point counts afterwards. A desired column of -1 means there
// is none, and the position's own x is kept; the 64-bit y is clamped to the range of the field.
void MoveToPoint(PageView* view, TextPos* pos, int64_t y) {
    pos->y = ViewClamp32(y);
    if (view->desiredColumn != -1) pos->x = view->desiredColumn;
    pos->flags &= uint16_t(~(POS_PARA_VALID | POS_GEOMETRY_VALID));
}

// An offset outside the text is brought to its nearest end, so a walk never starts beyond it.
const char* Clamped(const Text& t, int32_t offset) {
    return t.start + std::clamp<int64_t>(offset, 0, t.end - t.start);
}

// The start of the first item at or after p that takes a place, or end.
const char* NextPlace(const char* p, const char* end) {
    while (p < end) {
        size_t len = ElemItemSpan(p, size_t(end - p));
        // A span of 0 means no item can be read; the walk then answers the end rather than stand
        // still for ever.
        if (!len || ElemTakesPosition(p, size_t(end - p))) return len ? p : end;
        p += len;
    }
    return end;
}

// Class 0 is the blank. A marker is tested first, as its bytes are not characters and have no
// class.
bool IsBlankByte(const char* p) { return !ElemIsMarker(p) && ViewCharClass(static_cast<unsigned char>(*p)) == 0; }

// Past the run of one class from p (a place-taking marker is a run alone).
const char* WordRunEnd(const char* p, const char* end) {
    size_t len = ElemItemSpan(p, size_t(end - p));
    if (ElemIsMarker(p)) return p + len;
    int k = ViewCharClass(static_cast<unsigned char>(*p));
    p += len;
    while (p < end) {
        size_t limit = size_t(end - p);
        len = ElemItemSpan(p, limit);
        if (!len) break;
        if (ElemIsMarker(p)) {
            // A marker that takes a place ends the word; one that takes none is passed over, so a
            // word with such a marker in its middle is still one word.
            if (ElemTakesPosition(p, limit)) break;
        } else if (ViewCharClass(static_cast<unsigned char>(*p)) != k) {
            break;
        }
        p += len;
    }
    return p;
}

// Without a paragraph this is the first leaf of the page; at the last leaf the position stays as
// it is.
void ToNextLeafStart(PageView* view, TextPos* pos) {
    VPara* next = pos->vpara ? ViewNextLeaf(pos->vpara) : ViewFirstLeaf(view->root);
    if (next) MoveTo(pos, next, 0);
}

// ViewPrevLeaf without its walk from the first sibling (a list of thousands
// of paragraphs would be passed at every Backspace at a paragraph's start):
// the leaf just before in document order holds the Elem index before that
// of the paragraph it precedes, found from the view's look-up hints and
// checked by the tree's own links; the walk where they disagree.
VPara* PrevLeafOf(PageView* view, VPara* v) {
    // Climbs to the highest ancestor that begins with v: the leaf before v is also the leaf before
    // that one.
    VPara* top = v;
    while (top && top->parent && top->parent->firstChild == top) top = top->parent;
    if (top && top->elem && top->elem->index > 0) {
        VPara* before = ViewFindVPara(view, nullptr, top->elem->index - 1);
        // Only a leaf can be the answer. From it the climb goes on through last siblings alone,
        // until one is followed directly by top; this proves that nothing lies between the two.
        VPara* up = before && !before->firstChild ? before : nullptr;
        while (up && up->next != top) up = up->next ? nullptr : up->parent;
        if (up) return before;
    }
    return ViewPrevLeaf(view->root, v);
}

void ToPrevLeafEnd(PageView* view, TextPos* pos) {
    // At the first leaf of the page the position stays unchanged.
    if (VPara* prev = pos->vpara ? PrevLeafOf(view, pos->vpara) : nullptr) MoveTo(pos, prev, TextLength(prev));
}

// To the place found before the offset, or without one to the end of the
// leaf before.
void BackTo(PageView* view, TextPos* pos, const Text& t, const char* found) {
    if (found)
        MoveTo(pos, pos->vpara, int32_t(found - t.start));
    else
        ToPrevLeafEnd(view, pos);
}

bool OnControl(const char* p, const char* end) { return p < end && ElemIsFormControl(p, size_t(end - p)); }

void SetOnControl(TextPos* pos, bool on) {
    if (on)
        pos->flags |= POS_ON_CONTROL;
    else
        pos->flags &= uint16_t(~POS_ON_CONTROL);
}

}  // namespace

VPara* ViewFirstLeaf(VPara* v) {
    while (v && v->firstChild) v = v->firstChild;
    return v;
}

// Goes down through the last child each time. The siblings of v itself are not looked at, so v
// must be the one whose end is wanted.
VPara* ViewLastLeaf(VPara* v) {
    while (v && v->firstChild) {
        v = v->firstChild;
        while (v->next) v = v->next;
    }
    return v;
}

// Climbs until an ancestor has a next sibling, then goes down to that one's first leaf; null after
// the last leaf.
VPara* ViewNextLeaf(VPara* v) {
    while (v && !v->next) v = v->parent;
    return v ? ViewFirstLeaf(v->next) : nullptr;
}

// Climbs while v is a first child, as nothing lies before it inside that parent; null when this
// ends at the root's first paragraph.
VPara* ViewPrevLeaf(VPara* root, VPara* v) {
    while (v && v->parent && v->parent->firstChild == v) v = v->parent;
    if (!v) return nullptr;
    // Siblings link forwards only: the one before is found from the first.
    VPara* first = v->parent ? v->parent->firstChild : root;
    VPara* prev = nullptr;
    for (VPara* s = first; s && s != v; s = s->next) prev = s;
    return prev ? ViewLastLeaf(prev) : nullptr;
}

int32_t ViewLineOfOffset(const VPara* v, int32_t offset) {
    if (!v || v->lineCount <= 0 || !v->lineStart || !v->elem || !v->elem->text) return 0;
    const char* p = v->elem->text + offset;
    int32_t line = 0;
    for (int32_t i = 1; i < v->lineCount && v->lineStart[i] <= p; ++i) line = i;
    return line;
}

void ViewPosNextChar(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    Text t = TextOf(pos->vpara);
    if (t.start) {
        const char* p = NextPlace(Clamped(t, pos->offset), t.end);
        if (p < t.end) {
            // The new offset lies after the item passed, so markers without a place in front of it
            // are skipped in the same step.
            MoveTo(pos, pos->vpara, int32_t(p + ElemItemSpan(p, size_t(t.end - p)) - t.start));
            return;
        }
    }
    ToNextLeafStart(view, pos);
}

void ViewPosPrevChar(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    Text t = TextOf(pos->vpara);
    if (!pos->vpara) return;
    const char* last = nullptr;
    if (t.start) {
        const char* target = Clamped(t, pos->offset);
        // Walked from the start of the text, because items can be told apart only forwards; the
        // last one seen before the offset that takes a place is the answer.
        for (const char* p = t.start; p < target;) {
            size_t len = ElemItemSpan(p, size_t(t.end - p));
            if (!len) break;
            if (ElemTakesPosition(p, size_t(t.end - p))) last = p;
            p += len;
        }
    }
    BackTo(view, pos, t, last);
}

// Stops at the end of a word: in "ab  cd" the offset goes from 0 to 2, then over both blanks and
// the next word to 6. With only blanks left it goes on to the next leaf.
void ViewPosNextWord(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    Text t = TextOf(pos->vpara);
    if (t.start) {
        const char* p = Clamped(t, pos->offset);
        for (;;) {
            p = NextPlace(p, t.end);
            if (p >= t.end || !IsBlankByte(p)) break;
            ++p;
        }
        if (p < t.end) {
            MoveTo(pos, pos->vpara, int32_t(WordRunEnd(p, t.end) - t.start));
            return;
        }
    }
    ToNextLeafStart(view, pos);
}

// Stops at the start of a word: in "ab  cd" the offset goes from 6 to 4, then to 0. From 5, inside
// the second word, it goes to that word's own start, 4.
void ViewPosPrevWord(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    if (!pos->vpara) return;
    Text t = TextOf(pos->vpara);
    const char* last = nullptr;
    if (t.start) {
        const char* target = Clamped(t, pos->offset);
        for (const char* p = t.start; p < target;) {
            p = NextPlace(p, t.end);
            if (p >= target) break;
            if (IsBlankByte(p)) {
                ++p;
                continue;
            }
            last = p;
            p = WordRunEnd(p, t.end);
        }
    }
    BackTo(view, pos, t, last);
}

void ViewPosLineStart(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    VPara* v = pos->vpara;
    Text t = TextOf(v);
    // Without text or a layout there are no lines, and the position stays where it is.
    if (!t.start || v->lineCount <= 0) return;
    const char* start = v->lineStart[ViewLineOfOffset(v, pos->offset)];
    MoveTo(pos, v, int32_t(start - t.start));
    // A line may begin with a form control, and the flag then says that the position is on it;
    // MoveTo leaves that flag alone, so it is set or cleared here.
    SetOnControl(pos, OnControl(start, t.end));
}

void ViewPosLineEnd(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    VPara* v = pos->vpara;
    Text t = TextOf(v);
    if (!t.start || v->lineCount <= 0) return;
    int32_t line = ViewLineOfOffset(v, pos->offset);
    // The last line has no next line to stop before, so its end is the end of the text.
    if (line >= v->lineCount - 1) {
        MoveTo(pos, v, TextLength(v));
        return;
    }
    // Before the line's last item: the blank that ended it, or the BR.  A
    // byte before the next line's start could lie inside a marker.
    const char* next = std::min(v->lineStart[line + 1], t.end);
    const char* last = v->lineStart[line];
    for (const char* p = last; p < next;) {
        size_t len = ElemItemSpan(p, size_t(t.end - p));
        if (!len) break;
        last = p;
        p += len;
    }
    MoveTo(pos, v, int32_t(last - t.start));
}

void ViewPosParaStart(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    if (!pos->vpara) return;
    Text t = TextOf(pos->vpara);
    MoveTo(pos, pos->vpara, 0);
    SetOnControl(pos, t.start && OnControl(t.start, t.end));
}

void ViewPosParaEnd(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    if (!pos->vpara) return;
    const char* end = ViewVParaTextEnd(pos->vpara);
    // Where ViewVParaTextEnd gives no end, the text's length is used, which is 0 for a paragraph
    // without text.
    MoveTo(pos, pos->vpara, end ? int32_t(end - pos->vpara->elem->text) : TextLength(pos->vpara));
}

void ViewPosLineUp(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    VPara* v = pos->vpara;
    if (!v) return;
    if (!(pos->flags & POS_GEOMETRY_VALID)) ViewPositionToGeometry(view, pos);
    // From the first line the point lies just above the paragraph, in whatever precedes it.
    int64_t y = int64_t(v->y) - 1;
    if (v->lineCount > 0 && v->elem && v->elem->text) {
        int32_t line = ViewLineOfOffset(v, pos->offset);
        if (line > 0) {
            int64_t top = int64_t(v->y) + v->lineY[line - 1];
            if (pos->y != top)
                y = top + 1;
            else if (line > 1)
                y = int64_t(v->y) + v->lineY[line - 2] + 1;
        }
    }
    MoveToPoint(view, pos, y);
}

void ViewPosLineDown(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    VPara* v = pos->vpara;
    if (!v) {
        VPara* first = ViewFirstLeaf(view->root);
        if (!first) return;
        // Without a paragraph to start from, the move goes to the first line of the page's first
        // leaf.
        MoveToPoint(view, pos, int64_t(first->y) + (first->lineCount > 0 ? first->lineY[0] : 0));
        return;
    }
    // From the last line the point lies just below the paragraph; from an earlier one it lies one
    // below the next line's top, so that it falls inside that line.
    int64_t y = int64_t(v->y) + v->height + 1;
    if (v->lineCount > 0 && v->elem && v->elem->text) {
        int32_t line = ViewLineOfOffset(v, pos->offset);
        if (line < v->lineCount - 1) y = int64_t(v->y) + v->lineY[line + 1] + 1;
    }
    MoveToPoint(view, pos, y);
}

void ViewPosPageUp(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    if (!(pos->flags & POS_GEOMETRY_VALID)) ViewPositionToGeometry(view, pos);
    // A page is the height of the window's client area; the point never goes above the top of the
    // page.
    MoveToPoint(view, pos, std::max<int64_t>(0, int64_t(pos->y) - view->clientHeight));
}

void ViewPosPageDown(PageView* view, TextPos* pos) {
    Resolve(view, pos);
    if (!(pos->flags & POS_GEOMETRY_VALID)) ViewPositionToGeometry(view, pos);
    MoveToPoint(view, pos, int64_t(pos->y) + view->clientHeight);
}

// Answers 1 for a key it handled, and 0 with nothing changed for any other, which the caller may
// then use itself.
int ViewCursorKey(PageView* view, int key, bool shift, bool control) {
    using Motion = void (*)(PageView*, TextPos*);
    Motion motion = nullptr;
    bool vertical = false;
    switch (key) {
        case 1:
        case K_LINE_HOME: motion = ViewPosLineStart; break;
        case 5:
        case K_LINE_END: motion = ViewPosLineEnd; break;
        case K_UP: motion = ViewPosLineUp, vertical = true; break;
        case K_DOWN: motion = ViewPosLineDown, vertical = true; break;
        case K_RIGHT: motion = control ? ViewPosNextWord : ViewPosNextChar; break;
        case K_LEFT: motion = control ? ViewPosPrevWord : ViewPosPrevChar; break;
        case K_PGUP: motion = ViewPosPageUp, vertical = true; break;
        case K_PGDN: motion = ViewPosPageDown, vertical = true; break;
        // Control turns the two keys round: alone they go to the ends of the paragraph, with
        // control to those of the line.
        case K_HOME: motion = control ? ViewPosLineStart : ViewPosParaStart; break;
        case K_END: motion = control ? ViewPosLineEnd : ViewPosParaEnd; break;
        case K_WORD_LEFT: motion = ViewPosPrevWord; break;
        case K_WORD_RIGHT: motion = ViewPosNextWord; break;
        default: return 0;
    }
    Selection& sel = view->selection;
    bool collapsed = sel.start.flags & POS_COLLAPSED;
    TextPos m;
    if (collapsed) {
        // The first shifted move out of a caret fixes the anchor there; later ones extend the
        // range from it.
        if (shift) view->anchor = view->caret;
        m = view->caret;
    } else if (!shift) {
        // The range collapses to its start whatever the motion does; the
        // anchor may be left from an earlier extension of another layout.
        m = sel.start;
    } else {
        // The end that is not the anchor moves, so a range can be shrunk again as well as
        // extended.
        bool anchorAtStart = view->anchor.y == sel.start.y && view->anchor.x == sel.start.x;
        m = anchorAtStart ? sel.end : sel.start;
    }
    // These flags describe the selection the position was copied from, not the place it is moving
    // to.
    m.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    // Kept here so that a run of vertical moves holds the column it began with, even across
    // shorter lines.
    int32_t column = view->desiredColumn;
    motion(view, &m);
    // A vertical motion leaves only a point, which is now given its paragraph and offset. The
    // geometry is then computed from that place, so that x and y are those of a real text position
    // and can be compared with the anchor's.
    if (!(m.flags & POS_PARA_VALID)) ViewPointToPosition(view, &m, false);
    m.flags &= uint16_t(~POS_GEOMETRY_VALID);
    ViewPositionToGeometry(view, &m);
    const TextPos& a = view->anchor;
    // Without shift the result is a caret; so it is when the moving end comes back onto the
    // anchor, as a range must not be empty.
    if (!shift || (m.y == a.y && m.x == a.x)) {
        view->caret = m;
        SelCollapse(view);
        SelScrollToCaret(view);
    } else {
        Selection s{};
        // The range is stored in page order, by y and then by x, whichever end the anchor is.
        bool mFirst = m.y < a.y || (m.y == a.y && m.x < a.x);
        s.start = mFirst ? m : a;
        s.end = mFirst ? a : m;
        // The anchor was copied from a caret and may still carry the collapsed flag, which would
        // make the new range look like a caret.
        s.start.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
        SelSet(view, &s);
    }
    // A horizontal move makes the x it reached the new desired column.
    view->desiredColumn = vertical ? column : m.x;
    ViewHostGet().editNoteSelChange(view);
    // Only a range is claimed, not a bare caret.
    if (!(view->selection.start.flags & POS_COLLAPSED)) SelClaim(view);
    ViewHostGet().undoSeal(view->doc);
    return 1;
}

// Takes character events only; a null event or one of another type counts as not handled.
int ViewCursorKey(PageView* view, const EVENT* ev) {
    if (!ev || ev->type != E_CHAR) return 0;
    return ViewCursorKey(view, ev->v.chr.ch, ev->v.chr.shift, ev->v.chr.control);
}
