#include "view/linebreak.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/font.h"
#include "kit/image.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "view/editsnapshot.h"
#include "view/embeddedobj.h"
#include "view/geometry.h"
#include "view/imagecache.h"
#include "view/inlineobj.h"
#include "view/inlinetag.h"
#include "view/lineplace.h"
#include "view/linkindex.h"
#include "view/linestate.h"
#include "view/linewalk.h"
#include "view/listmarker.h"
#include "view/pageview.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/textrun.h"
#include "view/vpara.h"
#include "view/widthcache.h"

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// In a print view, a line that would cross a page boundary starts at the
// next page's top margin; the gap becomes part of the paragraph.
void PageLine(const PageView* view, VPara* v, int32_t index, int32_t y) {
    int64_t page = ViewPageHeight(view);
    if (page <= 0) return;
    int64_t top = int64_t(y) + v->lineY[index];
    int64_t bottom = top + v->lineAscent[index] + v->lineDescent[index];
    if (FloorDiv(top, page) == FloorDiv(bottom, page)) return;
    v->lineY[index] = ViewClamp32((FloorDiv(top, page) + 1) * page + view->topMargin - y);
}

int32_t SpaceWidth(const PageView* view) { return ViewTextWidth(view->viewWindow, " ", 1); }

// The state of one flowing line being broken.
struct LineBreaker {
    PageView* view;
    VPara* v;
    ViewObjectMode mode;
    const char* end;  // of the walk
    int32_t* lineCount;
    int32_t* lineY;
    bool* forced;

    int32_t Line() const { return *lineCount - 1; }

    // The marker's object width, the line growing to its box, then its tag.
    const char* Consume(const char* p, int64_t* width) {
        int32_t line = Line();
        int32_t w = ViewInlineObject(view, v, p, mode, 0, 0, &v->lineAscent[line], &v->lineDescent[line]);
        if (w) ViewWidthCacheAddObject(p, w);
        if (width) *width += w;
        return ViewApplyTagToLine(view, p, v, *lineCount);
    }

    const char* Break(const char* p);
};

const char* LineBreaker::Break(const char* p) {
    *forced = false;
    int32_t line = Line();
    int64_t indent = *lineCount == 1 ? v->firstIndent : v->otherIndent;
    int64_t available = int64_t(view->clientWidth) - indent - VIEW_BREAK_RESERVE;
    // Lines start after the white space that ended the line before; a line
    // broken again from its start (the typing fast path) starts the same way.
    p = ViewSkipBlanks(p, end);
    const char* first = p;
    ViewWidthCacheReset(view, v->lineStart[line]);
    int64_t placed = 0;
    int32_t nobr = 0;
    bool stop = false, pendingSpace = false, ruleLine = false;
    WINDOW win = view->viewWindow;
    while (p < end) {
        const char* wordStart = p;
        int32_t fontDepth = view->fontDepth, emphDepth = view->emphDepth;
        int32_t ascent = v->lineAscent[line], descent = v->lineDescent[line];
        int64_t w = 0;
        bool wbr = false, fits = true;
        while (p < end && (nobr > 0 || !ViewIsBlank(*p)) && !stop && !wbr) {
            if (!ElemIsMarker(p)) {
                const char* q = ViewTextRunEnd(p, end, nobr > 0);
                int32_t width = ViewTextWidth(win, p, int32_t(q - p));
                ViewWidthCacheAddRun(p, int32_t(q - p), width);
                w += width;
                p = q;
                continue;
            }
            size_t len = ElemItemLen(p, size_t(end - p));
            int start = ViewMarkerStartCode(p, len), closed = ViewMarkerEndCode(p, len);
            *forced = stop = start == TAG_BR;
            if (start == TAG_HR) {
                int64_t before = placed + w + (pendingSpace ? SpaceWidth(view) : 0);
                // Text before the rule that does not fit goes to a line of
                // its own, as any word; the rule then ends that line.
                if (placed != 0 && before > available) {
                    fits = false;
                    break;
                }
                *lineCount = ViewRuleLine(view, v, *lineCount, *lineY, p, ViewClamp32(before));
                line = Line();
                *lineY = v->lineY[line];
                w = placed = 0;
                pendingSpace = false;
                stop = ruleLine = true;
            } else if (start == TAG_NOBR) {
                ++nobr;
            } else if (closed == TAG_NOBR) {
                nobr = std::max(0, nobr - 1);  // a stray end does not disarm a later NOBR
            } else if (start == TAG_CENTER) {
                v->flags |= VPARA_HAS_CENTER;
                // As first item it starts the line it centres instead of
                // leaving an empty one.
                if (p != first) stop = true;
            } else if (closed == TAG_CENTER) {
                stop = true;
            } else if (start == TAG_WBR) {
                wbr = true;
            }
            p = Consume(p, &w);
            line = Line();
        }
        if (fits && pendingSpace) w += SpaceWidth(view);
        if (!fits || (placed != 0 && placed + w > available)) {
            ViewUnwindStacks(view, fontDepth, emphDepth, false);
            v->lineAscent[line] = ascent;
            v->lineDescent[line] = descent;
            p = wordStart;
            break;
        }
        v->lineWords[line] += 1;
        placed += w;
        if (placed > available || p >= end || stop) break;
        // Between words: blanks, and the markers that take no position
        // (but those that end or centre a line, which start the next word).
        pendingSpace = false;
        while (p < end) {
            if (!ElemIsMarker(p)) {
                if (!ViewIsBlank(*p)) break;
                ++p;
                pendingSpace = true;
                continue;
            }
            size_t len = ElemItemLen(p, size_t(end - p));
            int start = ViewMarkerStartCode(p, len), closed = ViewMarkerEndCode(p, len);
            if (ElemTakesPosition(p, size_t(end - p)) || start == TAG_BR || start == TAG_CENTER ||
                closed == TAG_CENTER)
                break;
            if (start == TAG_NOBR) ++nobr;
            if (closed == TAG_NOBR) nobr = std::max(0, nobr - 1);
            p = Consume(p, nullptr);
        }
    }
    view->docWidth = std::max(view->docWidth, ViewClamp32(placed));
    v->lineWidth[line] = ViewClamp32(placed);
    if (stop) v->lineWords[line] = 1;
    if (ruleLine) v->lineWords[line] = v->lineWidth[line] = 0;
    return ViewSkipBlanks(p, end);
}

// Preformatted text: a line ends at a newline, after a BR or HR, and around
// CENTER boundaries.
void BreakPreformatted(PageView* view, VPara* v, const char* p, const char* end, ViewObjectMode mode, int32_t y, int32_t* n,
                       int32_t* lineY, bool* grew) {
    WINDOW win = view->viewWindow;
    bool forced = false;
    while (p < end || forced) {
        int32_t ascent, descent;
        ViewLineMetrics(view, &ascent, &descent);
        ViewOpenLine(v, *n, p, *lineY, ascent, descent);
        ++*n;
        int32_t line = *n - 1;
        if (p >= end) {
            // The empty line after a BR at the end takes its height, as in
            // flowing text.
            *lineY = ViewAddClamped(*lineY, int64_t(v->lineAscent[line]) + v->lineDescent[line]);
            *grew = true;
            break;
        }
        forced = false;
        int64_t width = 0;
        const char* run = p;
        bool atMarker = false;
        while (p < end && *p != '\n') {
            if (!ElemIsMarker(p)) {
                ++p;
                continue;
            }
            width += ViewTextWidth(win, run, int32_t(p - run));
            size_t len = ElemItemLen(p, size_t(end - p));
            int start = ViewMarkerStartCode(p, len), closed = ViewMarkerEndCode(p, len);
            forced = start == TAG_BR;
            bool ends = forced;
            if (start == TAG_HR) {
                int32_t ended = *n;
                *n = ViewRuleLine(view, v, *n, *lineY, p, 0);
                if (*n > ended) v->lineWords[ended - 1] = 0;  // a preformatted line, never spread
                line = *n - 1;
                *lineY = v->lineY[line];
                ends = true;
            } else if (start == TAG_CENTER) {
                v->flags |= VPARA_HAS_CENTER;
                ends = p != v->lineStart[line];
            } else if (closed == TAG_CENTER) {
                ends = true;
            }
            width += ViewInlineObject(view, v, p, mode, 0, 0, &v->lineAscent[line], &v->lineDescent[line]);
            p = ViewApplyTagToLine(view, p, v, *n);
            run = p;
            if (ends) {
                atMarker = true;
                break;
            }
        }
        if (!atMarker) width += ViewTextWidth(win, run, int32_t(p - run));
        view->docWidth = std::max(view->docWidth, ViewClamp32(width));
        if (!atMarker && p < end && *p == '\n') ++p;
        PageLine(view, v, line, y);
        *lineY = ViewAddClamped(v->lineY[line], int64_t(v->lineAscent[line]) + v->lineDescent[line]);
        *grew = true;
    }
}

// Flowing text from p on, opening line *n at *lineY.  Before each line after
// the first, stop (when given) may end the walk there: it answers whether the
// lines from that start on stand as they are.
template <typename Stop>
void BreakFlowingUntil(PageView* view, VPara* v, const char* p, const char* end, ViewObjectMode mode, int32_t y,
                       int32_t* n, int32_t* lineY, bool* grew, Stop stop) {
    bool forced = false;
    p = ViewSkipBlanks(p, end);
    LineBreaker breaker{view, v, mode, end, n, lineY, &forced};
    for (bool firstLine = true; p < end || forced; firstLine = false) {
        if (!firstLine && stop(p, *n, *lineY)) return;
        int32_t ascent, descent;
        ViewLineMetrics(view, &ascent, &descent);
        ViewOpenLine(v, *n, p, *lineY, ascent, descent);
        ++*n;
        if (p >= end) {
            *lineY = ViewAddClamped(*lineY, int64_t(ascent) + descent);
            *grew = true;
            break;
        }
        p = breaker.Break(p);
        int32_t line = *n - 1;
        PageLine(view, v, line, y);
        *lineY = ViewAddClamped(v->lineY[line], int64_t(v->lineAscent[line]) + v->lineDescent[line]);
        *grew = true;
    }
}

void BreakFlowing(PageView* view, VPara* v, const char* p, const char* end, ViewObjectMode mode, int32_t y, int32_t* n,
                  int32_t* lineY, bool* grew) {
    BreakFlowingUntil(view, v, p, end, mode, y, n, lineY, grew, [](const char*, int32_t, int32_t) { return false; });
}

// A line of the table as it stood before an edit, its start as an offset.
struct OldLine {
    int64_t start;
    int32_t y;
    int32_t ascent;
    int32_t descent;
    int32_t width;
    int32_t words;
};

// Whether the edit the snapshot recorded can be laid out by breaking the
// paragraph again from the line it touched: a flowing paragraph on screen
// whose replaced and new bytes hold no marker and no NUL, without objects,
// link areas, anchors or CENTER, its old line table intact.  Changes nothing.
bool RebreakApplies(PageView* view, const VPara* v, const Elem* e, const EditSnapshot& snap, int32_t start,
                    int32_t end) {
    if (snap.rangePara != v || snap.rangeElem != e || !snap.rangePlain || !e->text || !v->lineStart ||
        v->lineCount <= 0 || v->firstChild)
        return false;
    int32_t delta = e->length - snap.rangeLength;
    if (start != snap.rangeStart || int64_t(end) - delta != snap.rangeEnd || start < 0 || end < start ||
        end > e->length)
        return false;
    if (e->code != snap.rangeCode || e->parent != snap.rangeParent ||
        (e->parent ? e->parent->code : -1) != snap.rangeParentCode)
        return false;
    // Only the range changed: the text before it and after it is as it was.
    if (std::memcmp(e->text, snap.rangeCopy, size_t(start)) != 0 ||
        std::memcmp(e->text + end, snap.rangeCopy + snap.rangeEnd, size_t(e->length - end)) != 0)
        return false;
    if (ViewPageHeight(view) != 0 || ElemIsPreformatted(e) || (v->flags & VPARA_HAS_CENTER) || v->objectCount ||
        view->openLinkUrl || ViewHasLinksOf(view, e) || ElemHoldsOnlyRawText(e))
        return false;
    for (int32_t k = start; k < end; ++k)
        if (ElemIsMarker(e->text + k) || e->text[k] == '\0') return false;
    return true;
}

}  // namespace

bool ViewRebreakFromLine(PageView* view, VPara* v, Elem* e, const EditSnapshot& snap, int32_t start, int32_t end) {
    if (!RebreakApplies(view, v, e, snap, start, end)) return false;
    const char* text = e->text;
    const char* walkEnd = ViewTextWalkEnd(e);
    if (walkEnd != text + e->length) return false;
    int32_t delta = e->length - snap.rangeLength;
    int32_t oldCount = v->lineCount;
    // The line before the one the edit starts in breaks again too: a word
    // the edit shortened may now fit at its end.
    int32_t first = std::clamp(snap.startLine - 1, 0, oldCount - 1);
    std::vector<OldLine> old;
    old.reserve(size_t(oldCount - first));
    int64_t previous = -1;
    for (int32_t j = first; j < oldCount; ++j) {
        int64_t at = int64_t(uintptr_t(v->lineStart[j]) - snap.rangeText);
        if (at < previous || at > snap.rangeLength) return false;
        previous = at;
        old.push_back({at, v->lineY[j], v->lineAscent[j], v->lineDescent[j], v->lineWidth[j], v->lineWords[j]});
    }
    if (old[0].start > start) return false;
    // The lines kept point into the text as it stands now.
    for (int32_t j = 0; j < first; ++j)
        v->lineStart[j] = text + (uintptr_t(v->lineStart[j]) - snap.rangeText);
    v->lineStart[first] = text + old[0].start;

    int32_t fontDepth = view->fontDepth, emphDepth = view->emphDepth;
    int32_t oldHeight = v->height;
    ViewForgetLineState(view, v);
    int32_t ascent, descent;
    ViewLineMetrics(view, &ascent, &descent);
    v->firstIndent = ViewAddClamped(v->firstIndent, ViewListMarker(view, v, ascent));
    view->centerDepth = 0;
    // A paragraph formatted otherwise than before is broken whole.
    if (v->spaceAbove != snap.startSpaceAbove || v->firstIndent != snap.startFirstIndent ||
        v->otherIndent != snap.startOtherIndent || v->alignment != snap.startAlignment) {
        first = 0;
        old.clear();
    }
    int32_t n = first;
    int32_t lineY = first == 0 ? v->spaceAbove : old[0].y;
    const char* from = first == 0 ? text : v->lineStart[first];
    if (first > 0) ViewRestoreLineState(view, v, first);
    // Once a line starts where an old line after the edit started, the
    // lines from there on are the old ones, moved by what the edit added.
    size_t k = 1;
    int32_t synced = -1;
    auto stop = [&](const char* p, int32_t next, int32_t y) {
        int64_t at = int64_t(p - text) - delta;
        while (k < old.size() && old[k].start < at) ++k;
        if (k >= old.size() || old[k].start != at || old[k].start < snap.rangeEnd) return false;
        int32_t dy = ViewClamp32(int64_t(y) - old[k].y);
        int32_t count = int32_t(old.size() - k);
        ViewGrowLines(next + count - 1, v);
        for (int32_t t = 0; t < count; ++t) {
            const OldLine& o = old[k + size_t(t)];
            int32_t j = next + t;
            v->lineStart[j] = text + o.start + delta;
            v->lineY[j] = ViewAddClamped(o.y, dy);
            v->lineAscent[j] = o.ascent;
            v->lineDescent[j] = o.descent;
            v->lineWidth[j] = o.width;
            v->lineWords[j] = o.words;
        }
        synced = next;
        lineY = ViewAddClamped(oldHeight, dy);
        return true;
    };
    bool grew = false;
    BreakFlowingUntil(view, v, from, walkEnd, VIEW_OBJ_FIND_OR_CREATE, v->y, &n, &lineY, &grew, stop);
    int32_t broken = synced >= 0 ? synced : n;
    if (synced >= 0) n = synced + int32_t(old.size() - k);
    if (n == 0) {
        ViewOpenLine(v, 0, text, lineY, ascent, descent);
        n = broken = 1;
    }
    if (!grew) lineY = ViewAddClamped(lineY, int64_t(ascent) + descent);
    v->lineCount = n;
    v->height = lineY;
    ViewUnwindStacks(view, fontDepth, emphDepth, synced < 0);
    for (int32_t j = first; j < broken; ++j) ViewPlaceLines(view, v, e, j, 0);
    return true;
}

void ViewLineMetrics(const PageView* view, int32_t* ascent, int32_t* descent) {
    int leading = 0, a = 0, d = 0;
    xvt_dwin_get_font_metrics(view->viewWindow, &leading, &a, &d);
    *ascent = a;
    *descent = d + leading;
}

const char* ViewTextWalkEnd(const Elem* elem) {
    if (!elem->text) return nullptr;
    // Without a NUL byte there is no NUL item: the walk runs to the limit
    // (every item's span is bounded by it), found without stepping item by
    // item through a long paragraph.
    size_t limit = ElemTextLimit(elem);
    if (!std::memchr(elem->text, '\0', limit)) return elem->text + limit;
    return ElemTextEnd(elem->text, limit);
}

int32_t ViewPageHeight(const PageView* view) {
    return PageWinIsPrintView(view) && view->clientHeight > 0 ? view->clientHeight : 0;
}

void ViewOpenLine(VPara* v, int32_t index, const char* start, int32_t y, int32_t ascent, int32_t descent) {
    ViewGrowLines(index, v);
    v->lineStart[index] = start;
    v->lineY[index] = y;
    v->lineAscent[index] = ascent;
    v->lineDescent[index] = descent;
    v->lineWidth[index] = 0;
    v->lineWords[index] = 0;
}

const char* ViewApplyTagToLine(PageView* view, const char* marker, VPara* v, int32_t line) {
    const Elem* elem = v->elem;
    const char* next = ViewApplyTag(view, marker, size_t(elem->text + ElemTextLimit(elem) - marker));
    int32_t ascent, descent;
    ViewLineMetrics(view, &ascent, &descent);
    // A subscript hangs below the baseline by its shift, a superscript rises.
    int32_t shift = ViewBaselineShift(view);
    int32_t index = line - 1;
    v->lineAscent[index] = std::max(v->lineAscent[index], std::max<int32_t>(0, ascent - shift));
    v->lineDescent[index] = std::max(v->lineDescent[index], std::max<int32_t>(0, descent + shift));
    return next;
}

int32_t ViewRuleLine(PageView* view, VPara* v, int32_t n, int32_t lineY, const char* hr, int32_t placed) {
    const Elem* elem = v->elem;
    size_t limit = size_t(elem->text + ElemTextLimit(elem) - hr);
    StyleSheet* sheet = view->styleSheet;
    int32_t size = VIEW_RULE_DEFAULT_SIZE;
    std::string value;
    if (ViewMarkerAttr(hr, limit, "SIZE", value) && value[0] >= '0' && value[0] <= '9') size = ViewReadNumber(value.c_str());
    int32_t ascent = sheet ? ViewPointsToPixels(sheet->ruleSpaceAbove, view->resolutionY) : 0;
    int32_t descent = ViewAddClamped(ViewPointsToPixels(size, view->resolutionY), sheet ? sheet->ruleSpaceBelow : 0);
    size_t len = ElemItemLen(hr, limit);
    bool bare = len >= ELEM_MARKER_HEAD && ElemPayloadLen(hr) == 0;
    if (bare && sheet && sheet->ruleImageUrl && *sheet->ruleImageUrl) {
        if (!sheet->ruleImage) sheet->ruleImage = ImageLoad(sheet->ruleImageUrl, sheet->name, nullptr, view);
        if (sheet->ruleImage && sheet->ruleImage->image) {
            short width = 0, height = 0;
            xvt_image_get_dimensions(sheet->ruleImage->image, &width, &height);
            ascent = ViewAddClamped(ascent, height);
        }
    }
    int32_t line = n - 1;
    if (hr != v->lineStart[line]) {
        v->lineWords[line] = 1;
        v->lineWidth[line] = placed;
        PageLine(view, v, line, v->y);
        lineY = ViewAddClamped(v->lineY[line], int64_t(v->lineAscent[line]) + v->lineDescent[line]);
        line = n++;
    }
    ViewOpenLine(v, line, hr, lineY, ascent, descent);
    return n;
}

const char* ViewBreakLine(PageView* view, VPara* v, int32_t* lineCount, const char* p, ViewObjectMode mode,
                          int32_t* lineY, bool* forced) {
    LineBreaker breaker{view, v, mode, ViewTextWalkEnd(v->elem), lineCount, lineY, forced};
    return breaker.Break(p);
}

void ViewBreakLines(PageView* view, VPara* v, Elem* e, int32_t y, ViewObjectMode mode) {
    int32_t fontDepth = view->fontDepth, emphDepth = view->emphDepth;
    ViewForgetLineState(view, v);
    int32_t lineY = v->spaceAbove;
    v->flags &= uint16_t(~VPARA_HAS_CENTER);
    if (ElemHoldsOnlyRawText(e)) {
        // A paragraph of nothing but a script or style sheet shows nothing
        // and takes no room: one line without height, nothing above it.
        v->spaceAbove = 0;
        ViewOpenLine(v, 0, e->text, 0, 0, 0);
        v->lineCount = 1;
        v->height = 0;
        ViewPlaceLines(view, v, e, -1, 0);
        return;
    }
    if (int64_t page = ViewPageHeight(view)) {
        int64_t below = int64_t(y) + v->spaceAbove;
        if (FloorDiv(y, page) != FloorDiv(below, page))
            lineY = ViewClamp32(FloorDiv(below, page) * page + view->topMargin - y);
    }
    int32_t ascent, descent;
    ViewLineMetrics(view, &ascent, &descent);
    v->firstIndent = ViewAddClamped(v->firstIndent, ViewListMarker(view, v, ascent));
    view->centerDepth = 0;
    const char* end = ViewTextWalkEnd(e);
    int32_t n = 0;
    bool grew = false;
    if (ElemIsPreformatted(e)) {
        v->firstIndent = v->otherIndent;
        BreakPreformatted(view, v, e->text, end, mode, y, &n, &lineY, &grew);
    } else {
        BreakFlowing(view, v, e->text, end, mode, y, &n, &lineY, &grew);
    }
    // A text of nothing (or of blanks only) is one line, one line high.
    if (n == 0) {
        ViewOpenLine(v, 0, e->text, lineY, ascent, descent);
        n = 1;
    }
    if (!grew) lineY = ViewAddClamped(lineY, int64_t(ascent) + descent);
    v->lineCount = n;
    v->height = lineY;
    ViewUnwindStacks(view, fontDepth, emphDepth, true);
    ViewPlaceLines(view, v, e, -1, 0);
}

void ViewLayoutLeaf(PageView* view, VPara* v, Elem* e, int32_t y, ViewObjectMode mode) {
    for (int32_t i = 0; i < v->objectCount; ++i) v->objects[i].flags &= uint16_t(~OBJ_FOUND);
    if (e->text) {
        ViewBreakLines(view, v, e, y, mode);
        return;
    }
    int leading = 0, ascent = 0, descent = 0;
    xvt_dwin_get_font_metrics(view->viewWindow, &leading, &ascent, &descent);
    v->firstIndent = ViewAddClamped(v->firstIndent, ViewListMarker(view, v, ascent));
    v->lineCount = 0;
    v->height = ViewAddClamped(v->spaceAbove, int64_t(ascent) + descent + leading);
    if (int64_t page = ViewPageHeight(view)) {
        int64_t bottom = int64_t(y) + v->height;
        if (FloorDiv(y, page) != FloorDiv(bottom, page))
            v->y = ViewClamp32(FloorDiv(bottom, page) * page + view->topMargin);
    }
}
