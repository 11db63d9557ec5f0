#include "view/lineplace.h"

#include <algorithm>
#include <string>

#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "view/embeddedobj.h"
#include "view/geometry.h"
#include "view/hotspot.h"
#include "view/imagecache.h"
#include "view/inlineobj.h"
#include "view/inlinetag.h"
#include "view/linebreak.h"
#include "view/linkindex.h"
#include "view/linestate.h"
#include "view/linewalk.h"
#include "view/pageview.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/textrun.h"
#include "view/vpara.h"
#include "view/widthcache.h"

namespace {

size_t LimitAt(const Elem* e, const char* p) { return size_t(e->text + ElemTextLimit(e) - p); }

// The entries of one line placed alone: its own go (those an A on it
// records again), those after its old end move with the text inserted.
struct LineRange {
    int32_t start;   // offset of the line's start
    int32_t oldEnd;  // of its end before the insertion
    int32_t shift;
    int32_t top;     // document y of the line
};

void TakeLineEntries(PageView* view, Elem* e, const LineRange& r) {
    ViewEditAnchorsOf(view, e, [&](AnchorEntry& a) {
        if (a.offset >= r.oldEnd) {
            a.offset += r.shift;
            return true;
        }
        return a.offset < r.start;
    });
    ViewEditHotspotsOf(view, e, [&](Hotspot& h) {
        if (h.offset >= r.oldEnd) {
            h.offset += r.shift;
            return true;
        }
        return !(h.offset >= r.start && h.top == r.top);
    });
}

// After a line placed alone: the areas a link opened on it has on later
// lines follow its marker; the link ends with the line, since the lines
// after it are not placed again.
void EndLineEntries(PageView* view, Elem* e, const LineRange& r, const char* lineStart, const char* lineEnd) {
    if (view->openLinkUrl && view->openLinkElem == e && view->openLinkMarker >= lineStart &&
        view->openLinkMarker < lineEnd) {
        int32_t marker = int32_t(view->openLinkMarker - e->text);
        ViewEditHotspotsOf(view, e, [&](Hotspot& h) {
            if (h.top != r.top && h.offset >= r.start && h.offset < r.oldEnd) h.offset = marker;
            return true;
        });
    }
    if (view->openLinkUrl) ViewCloseLink(view, view->openLinkX, true);
}

}  // namespace

const char* ViewLineStartX(PageView* view, VPara* v, int32_t line, int32_t clientWidth, const char* lineStart,
                           int32_t* x, int32_t* gap, int32_t* extra) {
    *gap = *extra = 0;
    int64_t free = int64_t(clientWidth) - (int64_t(v->lineWidth[line]) + VIEW_RIGHT_RESERVE);
    const char* p = lineStart;
    const Elem* e = v->elem;
    size_t limit = LimitAt(e, p);
    if (limit > 0 && ElemIsMarker(p) && ElemItemLen(p, limit) >= ELEM_MARKER_HEAD && ElemCode(p) == TAG_CENTER)
        p = ViewApplyTag(view, p, limit);
    int32_t alignment = view->centerDepth != 0 ? VPARA_ALIGN_CENTRE : v->alignment;
    int64_t at = *x;
    switch (alignment) {
        case VPARA_ALIGN_CENTRE: at += (free - at) / 2; break;
        case VPARA_ALIGN_RIGHT: at = free; break;
        case VPARA_ALIGN_JUSTIFY: {
            int32_t words = v->lineWords[line];
            // Spread over what the line leaves free right of its own start,
            // so that an indented line ends where an unindented one does.
            int64_t spread = free - (at - VIEW_LEFT_EDGE);
            if (line < v->lineCount - 1 && words > 1 && spread > 0) {
                *gap = ViewClamp32(spread / (words - 1));
                *extra = ViewClamp32(spread % (words - 1));
            }
            break;
        }
        default: break;
    }
    *x = ViewClamp32(std::max<int64_t>(at, VIEW_LEFT_EDGE));
    return p;
}

const char* ViewPlaceTag(PageView* view, Elem* e, const char* p, int32_t x, int32_t top, int32_t bottom) {
    size_t limit = LimitAt(e, p);
    size_t len = ElemItemLen(p, limit);
    if (ElemIsMarker(p) && len >= ELEM_MARKER_HEAD) {
        int code = ElemCode(p);
        std::string value;
        if (code == TAG_A) {
            if (ViewMarkerAttr(p, limit, "NAME", value)) ViewAddAnchor(view, value.c_str(), top, e, p);
            // An empty HREF is no link, as its style says.
            if (ViewMarkerAttr(p, limit, "HREF", value) && !value.empty())
                ViewOpenLink(view, value.c_str(), x, top, bottom, p, e);
        } else if (code == TAG_END && len > ELEM_MARKER_HEAD &&
                   static_cast<unsigned char>(p[ELEM_MARKER_HEAD]) == TAG_A) {
            ViewCloseLink(view, x, true);
        }
    }
    return ViewApplyTag(view, p, limit);
}

void ViewPlaceLines(PageView* view, VPara* v, Elem* e, int32_t only, int32_t shift) {
    if (!v->lineStart || v->lineCount <= 0 || !e->text || only >= v->lineCount) return;
    view->centerDepth = 0;
    int32_t fontDepth = view->fontDepth, emphDepth = view->emphDepth;
    int32_t first = 0, last = v->lineCount - 1;
    LineRange range{};
    if (only >= 0) {
        first = last = only;
        ViewRestoreLineState(view, v, only);
        const char* start;
        const char* end;
        ViewLineRange(v, only, &start, &end);
        range = {int32_t(start - e->text), int32_t(end - e->text) - shift, shift,
                 ViewAddClamped(v->y, v->lineY[only])};
        // A link left open by an earlier placing has no area on this line.
        if (view->openLinkUrl) ViewCloseLink(view, view->openLinkX, true);
        TakeLineEntries(view, e, range);
    } else {
        ViewRemoveLinksOf(view, e);
    }
    bool quick = (view->state & VIEW_STATE_QUICK_EDIT) != 0;
    for (int32_t i = first; i <= last; ++i) {
        int32_t top = ViewAddClamped(v->y, v->lineY[i]);
        int32_t bottom = ViewAddClamped(top, int64_t(v->lineAscent[i]) + v->lineDescent[i]);
        ViewLineWalk walk(view, v, i, VIEW_OBJ_PLACE, quick);
        ViewRestartLineLink(view, ViewClamp32(walk.x()), top, bottom);
        // Each marker records its anchor or link where it stands, after its
        // object's room.
        auto place = [&](const char* marker, int64_t x) {
            return ViewPlaceTag(view, e, marker, ViewClamp32(x), top, bottom);
        };
        ViewLineItem item;
        while (walk.Next(&item)) walk.Step(item, place);
        ViewEndLineLink(view, ViewClamp32(walk.x()));
        if (only >= 0) EndLineEntries(view, e, range, walk.lineStart(), walk.lineEnd());
    }
    ViewUnwindStacks(view, fontDepth, emphDepth, false);
    if (only >= 0) return;
    for (int32_t i = 0; i < v->objectCount; ++i) {
        const EmbeddedObj& obj = v->objects[i];
        if (obj.kind != OBJ_IMAGE || !obj.name || obj.tagOffset < 0 || obj.tagOffset > e->length) continue;
        if (obj.image && (obj.image->flags & IMAGE_FETCHING)) continue;
        ViewAddHotspot(view, obj.name, obj.name, e->text + obj.tagOffset, e, HOTSPOT_IMAGE, obj.x,
                       ViewAddClamped(obj.x, obj.width), obj.y, ViewAddClamped(obj.y, obj.height));
    }
}
