#include "view/position.h"

#include <algorithm>

#include "kit/font.h"
#include "kit/vobj.h"
#include "lib/error.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "view/caret.h"
#include "view/geometry.h"
#include "view/inlineobj.h"
#include "view/inlinetag.h"
#include "view/linebreak.h"
#include "view/lineplace.h"
#include "view/linewalk.h"
#include "view/pageview.h"
#include "view/parahint.h"
#include "view/paraformat.h"
#include "view/selection.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/textpos.h"
#include "view/textrun.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

int32_t DefaultAscent(const PageView* view) {
    return ViewPointsToPixels(VIEW_DEFAULT_ASCENT_POINTS, view->resolutionY);
}
int32_t DefaultDescent(const PageView* view) {
    return ViewPointsToPixels(VIEW_DEFAULT_DESCENT_POINTS, view->resolutionY);
}

// The stacks and the CENTER depth as a walk found them, given back whatever
// path it takes.
struct StackMark {
    int32_t font;
    int32_t emph;
    int32_t center;
};
StackMark MarkStacks(const PageView* view) { return {view->fontDepth, view->emphDepth, view->centerDepth}; }
void UnwindStacks(PageView* view, const StackMark& mark) {
    ViewUnwindStacks(view, mark.font, mark.emph, false);
    view->centerDepth = mark.center;
}

int MarkerCode(const char* p, size_t len) { return len >= ELEM_MARKER_HEAD ? ElemCode(p) : -1; }

bool IsRule(const char* p, size_t limit) {
    return limit > 0 && ElemIsMarker(p) && MarkerCode(p, ElemItemLen(p, limit)) == TAG_HR;
}

// A BR, a CENTER or the end of a CENTER: markers after which a line ends.
bool EndsLine(const char* p, size_t len) {
    int code = MarkerCode(p, len);
    if (code == TAG_BR || code == TAG_CENTER) return true;
    return code == TAG_END && len > ELEM_MARKER_HEAD && static_cast<unsigned char>(p[ELEM_MARKER_HEAD]) == TAG_CENTER;
}

void TakeFontMetrics(const PageView* view, TextPos* pos, bool withLeading) {
    int leading = 0, ascent = 0, descent = 0;
    xvt_dwin_get_font_metrics(view->viewWindow, &leading, &ascent, &descent);
    pos->fontAscent = ascent;
    pos->fontDescent = withLeading ? descent + leading : descent;
}

// A leaf without lines: the start of its only place, by its alignment.
void EmptyParaGeometry(PageView* view, const VPara* v, TextPos* pos) {
    int64_t x = int64_t(v->firstIndent) + VIEW_LEFT_EDGE;
    if (v->alignment == VPARA_ALIGN_CENTRE)
        x = (int64_t(view->clientWidth) - x - VIEW_RIGHT_RESERVE) / 2;
    else if (v->alignment == VPARA_ALIGN_RIGHT)
        x = int64_t(view->clientWidth) - VIEW_RIGHT_RESERVE;
    pos->x = ViewClamp32(x);
    pos->y = ViewAddClamped(v->y, v->spaceAbove);
    TakeFontMetrics(view, pos, true);
    pos->lineAscent = pos->fontAscent;
    pos->lineDescent = pos->fontDescent;
}

// One line of a leaf as placement measures it (the line walk), with what
// hit testing and position geometry add: a point is found inside a run of
// text byte by byte, an offset inside one measures the run up to it, and a
// rule is measured from the left edge.  The stacks stand as at the line's
// start when it begins.
class LineWalk {
public:
    LineWalk(PageView* view, VPara* v, int32_t line)
        : view_(view), v_(v), line_(line), walk_(view, v, line, VIEW_OBJ_FIND),
          walkEnd_(v->elem->text + ElemTextLimit(v->elem)), cur_(walk_.cur()), x_(walk_.x()) {}

    const char* lineStart() const { return walk_.lineStart(); }
    const char* cur() const { return cur_; }
    int64_t x() const { return x_; }

    // Walks toward document x px (py relative to the paragraph): true when
    // the point lies on an item, the walk stopping before or after it.
    bool ToPoint(int64_t px, int32_t py) {
        WINDOW win = view_->viewWindow;
        ViewLineItem item;
        while (walk_.Next(&item)) {
            StackMark before = MarkStacks(view_);
            bool marker = item.kind == VIEW_ITEM_MARKER;
            if (marker && item.rule) {
                // A rule reaches from the left edge across the window.
                item.x = VIEW_LEFT_EDGE;
                item.width = int64_t(view_->clientWidth) - VIEW_RULE_REACH_RESERVE;
                walk_.SetX(item.x);
            }
            if (item.kind == VIEW_ITEM_TEXT && px <= item.x + item.width) {
                // The point lies on byte n - 1 of the run: the run is split there.
                int32_t count = int32_t(item.end - item.start);
                int32_t n = 1;
                int32_t width = ViewTextWidth(win, item.start, 1);
                while (px > item.x + width && n < count) width = ViewTextWidth(win, item.start, ++n);
                int32_t left = ViewTextWidth(win, item.start, n - 1);
                int64_t x = item.x + left;
                int64_t w = width - left;
                const char* at = item.start + n - 1;
                if (px > x + w / 2) Stop(at + 1, x + w);
                else Stop(at, x);
                return true;
            }
            walk_.Step(item);
            if (marker) {
                size_t len = ElemItemLen(item.start, size_t(walkEnd_ - item.start));
                if (walk_.cur() >= walk_.lineEnd() && EndsLine(item.start, len) && line_ < v_->lineCount - 1 &&
                    py <= v_->lineY[line_ + 1]) {
                    UnwindStacks(view_, before);
                    Stop(item.start, item.x);
                    return true;
                }
            }
            if (px > item.x + item.width) continue;
            if (px > item.x + item.width / 2) {
                Stop(walk_.cur(), walk_.x());
            } else {
                if (marker) UnwindStacks(view_, before);
                Stop(item.start, item.x);
            }
            return true;
        }
        Stop(walk_.cur(), walk_.x());
        return false;
    }

    // Walks up to the target: true when it lies on this line (inside a run
    // of blanks or a marker's span, or at a place not right after a BR).
    bool ToOffset(const char* target) {
        if (walk_.cur() == target && IsRule(target, size_t(walkEnd_ - target))) {
            Stop(target, VIEW_LEFT_EDGE);
            return true;
        }
        bool afterBr = false;
        ViewLineItem item;
        while (walk_.cur() < target && walk_.Next(&item)) {
            afterBr = false;
            if (item.kind == VIEW_ITEM_TEXT && item.end > target) {
                Stop(target, item.x + ViewTextWidth(view_->viewWindow, item.start, int32_t(target - item.start)));
                return true;
            }
            if (item.kind == VIEW_ITEM_MARKER) {
                // A place at a rule stands at the window's right.
                if (item.rule) {
                    walk_.SetX(int64_t(view_->clientWidth) - VIEW_LEFT_EDGE);
                    item.width = 0;
                }
                afterBr = ViewMarkerStartCode(item.start, size_t(item.end - item.start)) == TAG_BR;
            }
            walk_.Step(item);
        }
        Stop(walk_.cur(), walk_.x());
        return cur_ > target || (cur_ == target && !afterBr);
    }

private:
    void Stop(const char* at, int64_t x) {
        cur_ = at;
        x_ = x;
    }

    PageView* view_;
    VPara* v_;
    int32_t line_;
    ViewLineWalk walk_;
    const char* walkEnd_;
    const char* cur_;
    int64_t x_;
};

void FinishOnLine(PageView* view, VPara* v, int32_t line, const LineWalk& walk, TextPos* pos) {
    const char* cur = walk.cur();
    pos->offset = int32_t(cur - v->elem->text);
    pos->y = ViewAddClamped(v->y, v->lineY[line]);
    pos->x = ViewClamp32(walk.x());
    pos->lineAscent = v->lineAscent[line];
    pos->lineDescent = v->lineDescent[line];
    TakeFontMetrics(view, pos, false);
    const char* walkEnd = v->elem->text + ElemTextLimit(v->elem);
    if (cur < walkEnd && ElemIsFormControl(cur, size_t(walkEnd - cur)))
        pos->flags |= POS_ON_CONTROL;
    else
        pos->flags &= uint16_t(~POS_ON_CONTROL);
}

void SetBeforeEverything(TextPos* pos) {
    pos->vpara = nullptr;
    pos->offset = 0;
    pos->y = 5;
    pos->x = VIEW_LEFT_EDGE;
    pos->lineAscent = pos->fontAscent = 5;
    pos->lineDescent = pos->fontDescent = 4;
    pos->flags = uint16_t((pos->flags & ~POS_ON_CONTROL) | POS_GEOMETRY_VALID | POS_PARA_VALID);
}

// The leaf under document y, with the paragraph styles of the way down pushed.
// The node after this one in document order, children first.
template <typename Node, typename Child>
Node* PreorderNext(Node* node, Child child) {
    if (Node* first = child(node)) return first;
    while (node && !node->next) node = node->parent;
    return node ? node->next : nullptr;
}

VPara* DescendTo(PageView* view, int32_t y) {
    VPara* v = view->root;
    for (;;) {
        // The row at a paragraph's bottom is the next one's first: a
        // position found again from its own line top stays where it was.
        while (v->next && int64_t(v->y) + v->height <= y) v = v->next;
        if (v->elem) ViewPushParaStyleIndex(view, ViewKindStyle(v->elem->code));
        if (!v->firstChild) return v;
        v = v->firstChild;
    }
}

}  // namespace

void ViewPointToPosition(PageView* view, TextPos* pos, bool snap) {
    StackMark mark = MarkStacks(view);
    pos->vpara = nullptr;
    if (pos->y < VIEW_TOP_BAND || !view->root) {
        SetBeforeEverything(pos);
        return;
    }
    ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
    VPara* v = DescendTo(view, pos->y);
    view->centerDepth = 0;
    pos->vpara = v;
    pos->offset = 0;
    pos->lineAscent = pos->fontAscent = DefaultAscent(view);
    pos->lineDescent = pos->fontDescent = DefaultDescent(view);
    int64_t px = pos->x;
    if (int64_t(pos->y) > int64_t(v->y) + v->height) px = 32767;
    if (v->lineCount <= 0 || !v->lineStart || !v->elem || !v->elem->text) {
        EmptyParaGeometry(view, v, pos);
        pos->flags &= uint16_t(~POS_ON_CONTROL);
    } else {
        ViewPushParaStyle(view, v);
        int32_t py = ViewClamp32(int64_t(pos->y) - v->y);
        int32_t line = ViewLineAtY(view, v, py);
        for (;;) {
            LineWalk walk(view, v, line);
            if (py < v->lineY[0] && snap == 1) {
                // In the space above the paragraph: the line's start.
                FinishOnLine(view, v, line, walk, pos);
                const char* s = walk.lineStart();
                pos->offset = int32_t(s - v->elem->text);
                if (IsRule(s, size_t(v->elem->text + ElemTextLimit(v->elem) - s))) pos->x = VIEW_LEFT_EDGE;
                break;
            }
            bool found = walk.ToPoint(px, py);
            if (!found && line < v->lineCount - 1 && py > v->lineY[line + 1]) {
                ++line;
                continue;
            }
            FinishOnLine(view, v, line, walk, pos);
            break;
        }
    }
    pos->flags |= POS_GEOMETRY_VALID | POS_PARA_VALID;
    view->desiredColumn = view->caret.x;
    UnwindStacks(view, mark);
}

void ViewPositionToGeometry(PageView* view, TextPos* pos) {
    if (!(pos->flags & POS_PARA_VALID)) ViewPointToPosition(view, pos, true);
    if (pos->flags & POS_GEOMETRY_VALID) return;
    VPara* v = pos->vpara;
    if (!v) {
        pos->y = 14;
        pos->x = VIEW_LEFT_EDGE;
        pos->lineAscent = pos->fontAscent = 10;
        pos->lineDescent = pos->fontDescent = 4;
        pos->flags &= uint16_t(~POS_ON_CONTROL);
        return;
    }
    StackMark mark = MarkStacks(view);
    ViewPushStyleAt(view, v);
    pos->y = v->y;
    pos->x = v->firstIndent;
    pos->lineAscent = pos->fontAscent = DefaultAscent(view);
    pos->lineDescent = pos->fontDescent = DefaultDescent(view);
    if (v->lineCount > 0 && v->lineStart && v->elem && v->elem->text) {
        const char* text = v->elem->text;
        const char* target = text + std::clamp<int32_t>(pos->offset, 0, v->elem->length);
        view->centerDepth = 0;
        ViewPushParaStyle(view, v);
        int32_t line = ViewLineAtOffset(view, v, target);
        for (;;) {
            LineWalk walk(view, v, line);
            if (walk.ToOffset(target) || line >= v->lineCount - 1) {
                FinishOnLine(view, v, line, walk, pos);
                pos->offset = int32_t(target - text);
                break;
            }
            ++line;
        }
    } else {
        EmptyParaGeometry(view, v, pos);
        pos->flags &= uint16_t(~POS_ON_CONTROL);
    }
    pos->flags |= POS_GEOMETRY_VALID;
    if (pos == &view->caret) view->desiredColumn = pos->x;
    UnwindStacks(view, mark);
}

namespace {

// The walk by index from v: whole subtrees that end before the index are
// passed over.
VPara* FindFrom(VPara* v, int32_t index) {
    while (v) {
        int32_t here = v->elem ? v->elem->index : -1;
        if (here == index) return v;
        bool skip = !v->firstChild || (v->next && v->next->elem && v->next->elem->index < index);
        if (!skip) {
            v = v->firstChild;
            continue;
        }
        while (v && !v->next) v = v->parent;
        if (v) v = v->next;
    }
    return nullptr;
}

}  // namespace

VPara* ViewFindVPara(PageView* view, VPara* hint, int32_t index) {
    if (hint && hint->elem && index < hint->elem->index) hint = nullptr;
    if (hint) return FindFrom(hint, index);
    // From a paragraph found lately: most look-ups are of one of them or of
    // one a little after.
    VPara* last = ViewHintFound(view, index);
    VPara* found = last ? FindFrom(last, index) : nullptr;
    if (!found) found = FindFrom(view->root, index);
    if (found) ViewHintSetFound(view, found);
    return found;
}

Elem* ViewFindElem(Doc* doc, int32_t index) {
    Elem* e = doc ? ViewDocRead(doc).root : nullptr;
    while (e) {
        if (e->index >= index) return e;
        bool skip = !e->children || (e->next && e->next->index < index);
        if (!skip) {
            e = e->children;
            continue;
        }
        while (e && !e->next) e = e->parent;
        if (e) e = e->next;
    }
    return nullptr;
}

VPara* ViewFindVParaByElem(PageView* view, const Elem* elem) {
    if (view->foundPara && view->foundPara->parent && view->foundPara->parent->elem == elem)
        return view->foundPara->parent;
    if (VPara* last = elem ? ViewHintFound(view, elem->index) : nullptr; last && last->elem == elem) return last;
    // The walk by index passes over whole subtrees; a tree out of step with
    // its Elems' indexes is walked whole.
    if (elem)
        if (VPara* v = ViewFindVPara(view, nullptr, elem->index); v && v->elem == elem) return v;
    for (VPara* v = view->root; v; v = PreorderNext(v, [](VPara* n) { return n->firstChild; }))
        if (v->elem == elem) return v;
    return nullptr;
}

const char* ViewVParaTextEnd(const VPara* vpara) {
    if (!vpara || vpara->lineCount <= 0 || !vpara->elem || !vpara->elem->text) return nullptr;
    return vpara->elem->text + vpara->elem->length;
}

void ViewGetPosition(PageView* view, TextPos* pos, VPara* hint, int32_t index, int32_t offset) {
    VPara* v = ViewFindVPara(view, hint, index);
    int32_t length = v && v->elem ? v->elem->length : 0;
    if (offset < 0 || offset > length) {
        InternalError("Bad offset in ViewGetPosition");
        offset = std::clamp<int32_t>(offset, 0, length);
    }
    pos->vpara = v;
    pos->offset = offset;
    pos->flags = uint16_t((pos->flags & ~POS_GEOMETRY_VALID) | POS_PARA_VALID);
    ViewPositionToGeometry(view, pos);
}

void ViewGetSelection(PageView* view, Selection* sel, int32_t indexA, int32_t offsetA, int32_t indexB,
                      int32_t offsetB) {
    if (indexB < indexA || (indexB == indexA && offsetB < offsetA)) {
        std::swap(indexA, indexB);
        std::swap(offsetA, offsetB);
    }
    ViewGetPosition(view, &sel->start, nullptr, indexA, offsetA);
    bool own = sel == &view->selection;
    if (indexA == indexB && offsetA == offsetB) {
        sel->start.flags |= POS_COLLAPSED;
        sel->end = sel->start;
        if (own) {
            view->caret = sel->start;
            SelShowCaret(view);
        }
        return;
    }
    sel->start.flags &= uint16_t(~POS_COLLAPSED);
    ViewGetPosition(view, &sel->end, sel->start.vpara, indexB, offsetB);
    if (own) CaretEnable(view->window, false);
}

void ViewSelectRange(PageView* view, int32_t indexA, int32_t offsetA, int32_t indexB, int32_t offsetB) {
    Selection sel{};
    ViewGetSelection(view, &sel, indexA, offsetA, indexB, offsetB);
    view->caret = sel.start;
    view->caret.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    SelScrollToCaret(view);
    SelSet(view, &sel);
}

void ViewSelectDocEnd(PageView* view) {
    Elem* last = nullptr;
    for (Elem* e = view->doc ? ViewDocRead(view->doc).root : nullptr; e; e = PreorderNext(e, [](Elem* n) { return n->children; }))
        if (!e->children) last = e;
    if (!last) return;
    ViewSelectRange(view, last->index, last->length, last->index, last->length);
}

void ViewSaveSelection(Doc* doc) {
    for (PageView* view = doc ? ViewDocRead(doc).views : nullptr; view; view = view->nextView) {
        if (PageWinViewOf(view->window) != view) continue;
        view->savedSelection = SavedSelection{};
        if (!view->root) continue;
        const Selection& s = view->selection;
        if (!(s.start.flags & POS_COLLAPSED)) {
            // An end before everything is saved as no paragraph, which
            // gives the same place back.
            auto index = [](const TextPos& p) { return p.vpara && p.vpara->elem ? p.vpara->elem->index : -1; };
            view->savedSelection = {index(s.start), s.start.offset, index(s.end), s.end.offset};
        } else if (view->caret.vpara && view->caret.vpara->elem) {
            int32_t index = view->caret.vpara->elem->index;
            view->savedSelection = {index, view->caret.offset, index, view->caret.offset};
        }
    }
}
