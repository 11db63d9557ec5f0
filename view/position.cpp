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
#include "view/pageview.h"
#include "view/paraformat.h"
#include "view/selection.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/textpos.h"
#include "view/textrun.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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

// One line of a leaf as placement measures it: its start across, then item
// by item.  The stacks stand as at the line's start when it begins.
class LineWalk {
public:
    LineWalk(PageView* view, VPara* v, int32_t line) : view_(view), v_(v), line_(line) {
        const Elem* e = v->elem;
        walkEnd_ = ViewTextWalkEnd(e);
        const char* start;
        ViewLineRange(v, line, &start, &end_);
        end_ = std::min(end_, walkEnd_);
        lineStart_ = start;
        pre_ = ElemIsPreformatted(e);
        space_ = ViewTextWidth(view->viewWindow, " ", 1);
        int32_t x = ViewAddClamped(line == 0 ? v->firstIndent : v->otherIndent, VIEW_LEFT_EDGE);
        // A leading CENTER is applied here, but stays an item of the walk:
        // a point right at the start goes before it, to the line's start.
        centerAfter_ = ViewLineStartX(view, v, line, view->clientWidth, start, &x, &gap_, &extra_);
        cur_ = start;
        x_ = x;
    }

    const char* lineStart() const { return lineStart_; }
    const char* cur() const { return cur_; }
    int64_t x() const { return x_; }
    bool AtEnd() const { return cur_ >= end_ || !*cur_; }

    // Walks toward document x px (py relative to the paragraph): true when
    // the point lies on an item, the walk stopping before or after it.
    bool ToPoint(int64_t px, int32_t py) {
        while (!AtEnd()) {
            size_t limit = size_t(walkEnd_ - cur_);
            StackMark before = MarkStacks(view_);
            bool marker = ElemIsMarker(cur_);
            int64_t w = 0;
            const char* next;
            if (marker) {
                size_t len = ElemItemLen(cur_, limit);
                if (!len) break;
                w = Marker(cur_, len, false);
                next = ApplyTag(limit);
                if (next >= end_ && EndsLine(cur_, len) && line_ < v_->lineCount - 1 && py <= v_->lineY[line_ + 1]) {
                    UnwindStacks(view_, before);
                    return true;
                }
            } else if (pre_ && *cur_ == '\t') {
                w = Tab();
                next = cur_ + 1;
            } else if (IsBlank(*cur_)) {
                w = Blank(&next);
            } else {
                const char* q = WordEnd(cur_);
                int32_t n = 1;
                int32_t width = ViewTextWidth(view_->viewWindow, cur_, 1);
                while (px > x_ + width && cur_ + n < q) width = ViewTextWidth(view_->viewWindow, cur_, ++n);
                afterBlank_ = false;
                if (px <= x_ + width) {
                    // The point lies on byte n - 1: the word is split there.
                    int32_t left = ViewTextWidth(view_->viewWindow, cur_, n - 1);
                    x_ += left;
                    cur_ += n - 1;
                    w = width - left;
                    next = cur_ + 1;
                } else {
                    w = width;
                    next = q;
                }
            }
            if (px > x_ + w) {
                x_ += w;
                cur_ = next;
                continue;
            }
            if (px > x_ + w / 2) {
                x_ += w;
                cur_ = next;
            } else if (marker) {
                UnwindStacks(view_, before);
            }
            return true;
        }
        return false;
    }

    // Walks up to the target: true when it lies on this line (inside a run
    // of blanks or a marker's span, or at a place not right after a BR).
    bool ToOffset(const char* target) {
        if (cur_ == target && IsRule(cur_, size_t(walkEnd_ - cur_))) {
            x_ = VIEW_LEFT_EDGE;
            return true;
        }
        bool afterBr = false;
        while (cur_ < target && !AtEnd()) {
            size_t limit = size_t(walkEnd_ - cur_);
            afterBr = false;
            if (ElemIsMarker(cur_)) {
                size_t len = ElemItemLen(cur_, limit);
                if (!len) break;
                x_ += Marker(cur_, len, true);
                afterBr = MarkerCode(cur_, len) == TAG_BR;
                cur_ = ApplyTag(limit);
            } else if (pre_ && *cur_ == '\t') {
                x_ += Tab();
                ++cur_;
            } else if (IsBlank(*cur_)) {
                const char* next;
                x_ += Blank(&next);
                cur_ = next;
            } else {
                const char* q = std::min(WordEnd(cur_), std::max(target, cur_ + 1));
                x_ += ViewTextWidth(view_->viewWindow, cur_, int32_t(q - cur_));
                afterBlank_ = false;
                cur_ = q;
            }
        }
        return cur_ > target || (cur_ == target && !afterBr);
    }

private:
    const char* ApplyTag(size_t limit) {
        if (cur_ == lineStart_ && centerAfter_ != lineStart_) return centerAfter_;
        return std::min(ViewApplyTag(view_, cur_, limit), walkEnd_);
    }

    // The width an object marker takes; a rule reaches across the window.
    int64_t Marker(const char* p, size_t len, bool byOffset) {
        int64_t w = ViewInlineObject(view_, v_, p, VIEW_OBJ_FIND, 0, 0, nullptr, nullptr);
        if (MarkerCode(p, len) == TAG_HR) {
            if (byOffset) {
                x_ = int64_t(view_->clientWidth) - VIEW_LEFT_EDGE;
                w = 0;
            } else {
                x_ = VIEW_LEFT_EDGE;
                w = int64_t(view_->clientWidth) - VIEW_RULE_REACH_RESERVE;
            }
            afterBlank_ = false;
        }
        if (w != 0) afterBlank_ = false;
        return w;
    }

    int64_t Tab() const {
        int64_t t = std::max<int64_t>(1, int64_t(VIEW_TAB_SPACES) * space_);
        int64_t from = int64_t(v_->otherIndent) + VIEW_LEFT_EDGE;
        return (x_ - from + t) / t * t + from - x_;
    }

    // A preformatted blank is one blank wide; in flowing text a run of
    // blanks is one gap, none right after another gap.
    int64_t Blank(const char** next) {
        if (pre_) {
            *next = cur_ + 1;
            return space_;
        }
        int64_t w = 0;
        if (!afterBlank_) {
            w = int64_t(space_) + gap_;
            if (extra_ > 0) {
                ++w;
                --extra_;
            }
        }
        afterBlank_ = true;
        const char* p = cur_;
        while (p < end_ && IsBlank(*p)) ++p;
        *next = p;
        return w;
    }

    const char* WordEnd(const char* p) const {
        while (p < end_ && *p && !ElemIsMarker(p) && !IsBlank(*p)) ++p;
        return p;
    }

    PageView* view_;
    VPara* v_;
    int32_t line_;
    const char* walkEnd_;
    const char* end_;
    const char* lineStart_;
    const char* centerAfter_;
    const char* cur_;
    int64_t x_ = 0;
    int32_t gap_ = 0;
    int32_t extra_ = 0;
    int32_t space_ = 0;
    bool pre_ = false;
    bool afterBlank_ = true;
};

void FinishOnLine(PageView* view, VPara* v, int32_t line, const LineWalk& walk, TextPos* pos) {
    const char* cur = walk.cur();
    pos->offset = int32_t(cur - v->elem->text);
    pos->y = ViewAddClamped(v->y, v->lineY[line]);
    pos->x = ViewClamp32(walk.x());
    pos->lineAscent = v->lineAscent[line];
    pos->lineDescent = v->lineDescent[line];
    TakeFontMetrics(view, pos, false);
    const char* walkEnd = ViewTextWalkEnd(v->elem);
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
                if (IsRule(s, size_t(ViewTextWalkEnd(v->elem) - s))) pos->x = VIEW_LEFT_EDGE;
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

VPara* ViewFindVPara(PageView* view, VPara* hint, int32_t index) {
    if (hint && hint->elem && index < hint->elem->index) hint = nullptr;
    VPara* v = hint ? hint : view->root;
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
