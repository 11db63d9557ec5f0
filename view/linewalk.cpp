/*
 * Walks one broken line item by item, measuring each item under the styles in force where it
 * stands. Next classifies and measures the item at cur_ without moving on; Step then advances x_
 * and cur_ and applies a marker's tag. The two calls must alternate, because a tag may change the
 * font by which the following text is measured.
 */
#include "view/linewalk.h"

#include <algorithm>

#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "view/geometry.h"
#include "view/inlinetag.h"
#include "view/linebreak.h"
#include "view/lineplace.h"
#include "view/pageview.h"
#include "view/textrun.h"
#include "view/vpara.h"
#include "view/widthcache.h"

const char* ViewSkipBlanks(const char* p, const char* end) {
    while (p < end && ViewIsBlank(*p)) ++p;
    return p;
}

const char* ViewTextRunEnd(const char* p, const char* end, bool blanksInside) {
    while (p < end && *p && !ElemIsMarker(p) && (blanksInside || !ViewIsBlank(*p))) ++p;
    return p;
}

int ViewMarkerStartCode(const char* p, size_t len) {
    return len >= ELEM_MARKER_HEAD && ElemCode(p) != TAG_END ? ElemCode(p) : -1;
}

// The code being closed sits in the byte after the head, so the marker must be longer than its
// head. Reading the byte unsigned keeps codes above 127 from turning negative.
int ViewMarkerEndCode(const char* p, size_t len) {
    return len > ELEM_MARKER_HEAD && ElemCode(p) == TAG_END ? static_cast<unsigned char>(p[ELEM_MARKER_HEAD]) : -1;
}

// With stops 40 apart counted from 10, x = 10 and x = 49 both go to 50, and x = 50 goes on to 90:
// a tab standing on a stop moves to the next one.
int64_t ViewTabStop(const VPara* v, int64_t x, int32_t space) {
    int64_t t = std::max<int64_t>(1, int64_t(VIEW_TAB_SPACES) * space);
    int64_t from = int64_t(v->otherIndent) + VIEW_LEFT_EDGE;
    return from + (x - from + t) / t * t;
}

ViewLineWalk::ViewLineWalk(PageView* view, VPara* v, int32_t line, ViewObjectMode mode, bool widthCache)
    : view_(view), v_(v), line_(line), mode_(mode), pre_(ElemIsPreformatted(v->elem)) {
    // The items stop at the text's first NUL; a marker reaches no further
    // than the text's limit.
    const Elem* e = v->elem;
    textEnd_ = e->text + ElemTextLimit(e);
    ViewLineRange(v, line, &lineStart_, &lineEnd_);
    lineEnd_ = std::min(lineEnd_, textEnd_);
    widthCache_ = widthCache && ViewWidthCacheHolds(view, lineStart_);
    space_ = ViewTextWidth(view->viewWindow, " ", 1);
    int32_t x = ViewAddClamped(line == 0 ? v->firstIndent : v->otherIndent, VIEW_LEFT_EDGE);
    centerAfter_ = ViewLineStartX(view, v, line, view->clientWidth, lineStart_, &x, &gap_, &extra_);
    x_ = x;
    cur_ = lineStart_;
}

bool ViewLineWalk::Next(ViewLineItem* item) {
    const char* p = cur_;
    if (p >= lineEnd_) return false;
    size_t len = ElemItemLen(p, size_t(lineEnd_ - p));
    if (!len) return false;
    *item = ViewLineItem{};
    item->start = p;
    item->x = x_;
    item->emphDepth = view_->emphDepth;
    if (ElemIsMarker(p)) {
        item->kind = VIEW_ITEM_MARKER;
        // centerAfter_ differs from lineStart_ only when the line's start x took in a CENTER. That
        // item keeps width 0.
        item->leadingCenter = p == lineStart_ && centerAfter_ != lineStart_;
        if (item->leadingCenter) {
            item->end = centerAfter_;
            return true;
        }
        item->end = std::min(ViewTagEnd(p, size_t(textEnd_ - p)), textEnd_);
        // The line's ascent may have grown with the objects before this one.
        int32_t baseline = ViewAddClamped(ViewAddClamped(v_->y, v_->lineY[line_]), v_->lineAscent[line_]);
        bool place = mode_ == VIEW_OBJ_PLACE;
        item->width = ViewInlineObject(view_, v_, p, mode_, ViewClamp32(x_), baseline,
                                       place ? &v_->lineAscent[line_] : nullptr, place ? &v_->lineDescent[line_] : nullptr);
        item->rule = ViewMarkerStartCode(p, len) == TAG_HR;
        // Stepping past the rule thus brings x_ to the client width less the reserve, wherever the
        // rule began.
        if (item->rule) item->width = int64_t(view_->clientWidth) - x_ - VIEW_RULE_RESERVE;
        return true;
    }
    if (pre_ && *p == '\t') {
        item->kind = VIEW_ITEM_TAB;
        item->end = p + 1;
        item->width = ViewTabStop(v_, x_, space_) - x_;
        return true;
    }
    if (ViewIsBlank(*p)) {
        item->kind = VIEW_ITEM_BLANK;
        if (pre_) {
            item->end = p + 1;
            item->width = space_;
            return true;
        }
        // A run of blanks is one gap, none right after another; a justified
        // line widens it, the first ones by a pixel more.
        item->end = ViewSkipBlanks(p, lineEnd_);
        // With a space of 5, gap_ 2 and extra_ 3, the first three gaps take 8 pixels and later
        // ones 7. afterBlank_ starts out true, so blanks at the line's start take no width.
        if (!afterBlank_) item->width = int64_t(space_) + gap_ + (extra_ > 0 ? 1 : 0);
        return true;
    }
    item->kind = VIEW_ITEM_TEXT;
    item->end = ViewTextRunEnd(p, lineEnd_, false);
    int32_t count = int32_t(item->end - p);
    int32_t width = widthCache_ ? ViewWidthCacheRun(p, count) : -1;
    item->width = width >= 0 ? width : ViewTextWidth(view_->viewWindow, p, count);
    return true;
}

void ViewLineWalk::StepPast(const ViewLineItem& item) {
    x_ += item.width;
    cur_ = item.end;
    switch (item.kind) {
        case VIEW_ITEM_MARKER:
            // A marker that takes no room leaves afterBlank_ alone, so blanks on both sides of it
            // still show as one gap.
            if (item.width != 0 || item.rule) afterBlank_ = false;
            break;
        case VIEW_ITEM_BLANK:
            if (pre_) break;
            // Tests the same condition as the width in Next, so an extra pixel is used up only by
            // a gap that received it.
            if (!afterBlank_ && extra_ > 0) --extra_;
            afterBlank_ = true;
            break;
        case VIEW_ITEM_TEXT: afterBlank_ = false; break;
        case VIEW_ITEM_TAB: break;
    }
}

void ViewLineWalk::Step(const ViewLineItem& item) {
    StepPast(item);
    // The place after the tag comes from ViewApplyTag and replaces the item's end set by StepPast.
    if (item.kind == VIEW_ITEM_MARKER && !item.leadingCenter)
        cur_ = std::min(ViewApplyTag(view_, item.start, size_t(textEnd_ - item.start)), textEnd_);
}
