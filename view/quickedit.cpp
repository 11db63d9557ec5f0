#include "view/quickedit.h"

#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "view/embeddedobj.h"
#include "view/geometry.h"
#include "view/inlineobj.h"
#include "view/linebreak.h"
#include "view/lineplace.h"
#include "view/linestate.h"
#include "view/linewalk.h"
#include "view/listmarker.h"
#include "view/pageview.h"
#include "view/paraformat.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/viewhost.h"
#include "view/vpara.h"

bool ViewQuickLineEdit(PageView* view, VPara* v, Elem* e, int32_t start, int32_t end) {
    view->state &= uint16_t(~VIEW_STATE_QUICK_EDIT);
    const Doc* doc = view->doc;
    if (!PageWinIsPrintView(view) && doc && ViewDocRead(doc).plainTyping && v->lineStart && v->lineCount > 0 &&
        e->text && v->lineStart[0] == e->text)
        ViewRebreakLine(view, v, e, start, end);
    if (view->state & VIEW_STATE_QUICK_EDIT) return true;
    ViewForgetLineState(view, v);
    return false;
}

void ViewRebreakLine(PageView* view, VPara* v, Elem* e, int32_t start, int32_t end) {
    if (!e->text || !v->lineStart || v->lineCount <= 0 || start < 0 || end < start || end > e->length) return;
    // Preformatted lines break by other rules than the flowing line this
    // path breaks again: they are always laid out whole.
    if (ElemIsPreformatted(e)) return;
    int32_t delta = end - start;
    for (int32_t k = start; k < end; ++k)
        if (ViewIsBlank(e->text[k])) return;
    int32_t fontDepth = view->fontDepth, emphDepth = view->emphDepth;
    if (view->styleSheet) ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
    ViewFormatAncestors(view, v);
    // Formatting the paragraph again took back the room of its list marker.
    int32_t ascent, descent;
    ViewLineMetrics(view, &ascent, &descent);
    v->firstIndent = ViewAddClamped(v->firstIndent, ViewListMarker(view, v, ascent));
    int32_t paraFonts = view->fontDepth, paraEmphs = view->emphDepth;
    const char* edit = e->text + start;
    int32_t i = ViewLineAtOffset(view, v, edit);
    // A refused edit leaves the table as it was (but for the width the page
    // grew to), for the re-layout that follows to break from: the line broken
    // again, and the next, which a rule on it would open anew.
    struct Line {
        const char* start;
        int32_t y, ascent, descent, width, words;
    };
    auto lineOf = [v](int32_t j) {
        return Line{v->lineStart[j], v->lineY[j], v->lineAscent[j], v->lineDescent[j], v->lineWidth[j], v->lineWords[j]};
    };
    auto putBack = [v](int32_t j, const Line& l) {
        v->lineStart[j] = l.start;
        v->lineY[j] = l.y;
        v->lineAscent[j] = l.ascent;
        v->lineDescent[j] = l.descent;
        v->lineWidth[j] = l.width;
        v->lineWords[j] = l.words;
    };
    const int32_t lineCount = v->lineCount;
    const Line edited = lineOf(i);
    const Line after = i + 1 < lineCount ? lineOf(i + 1) : Line{};
    // The lines after start past the edit (i is the last starting at or
    // before it): each moves by the insertion.
    for (int32_t j = i + 1; j < v->lineCount; ++j)
        if (v->lineStart[j] > edit) v->lineStart[j] += delta;
    const char* expected = i + 1 < v->lineCount ? v->lineStart[i + 1] : e->text + e->length;
    for (int32_t k = 0; k < v->objectCount; ++k) {
        EmbeddedObj& obj = v->objects[k];
        if (obj.tagOffset >= start && obj.tagOffset < int32_t(expected - e->text)) obj.flags &= uint16_t(~OBJ_FOUND);
    }
    int32_t oldHeight = v->lineAscent[i] + v->lineDescent[i];
    // The line grows from the font at its start, as a new break opens it.
    ViewLineMetrics(view, &v->lineAscent[i], &v->lineDescent[i]);
    v->lineWords[i] = v->lineWidth[i] = 0;
    int32_t n = i + 1;
    int32_t lineY = v->lineY[i];
    bool forced = false;
    const char* next = ViewBreakLine(view, v, &n, v->lineStart[i], VIEW_OBJ_FIND_OR_CREATE, &lineY, &forced);
    ViewUnwindStacks(view, paraFonts, paraEmphs, false);
    bool same = n == i + 1 && next == expected && v->lineAscent[i] + v->lineDescent[i] == oldHeight;
    if (same) {
        view->state |= VIEW_STATE_QUICK_EDIT;
        ViewPlaceLines(view, v, e, i, delta);
    } else {
        for (int32_t j = i + 2; j < lineCount; ++j) v->lineStart[j] -= delta;
        putBack(i, edited);
        if (i + 1 < lineCount) putBack(i + 1, after);
        v->lineCount = lineCount;
    }
    ViewUnwindStacks(view, fontDepth, emphDepth, false);
}
