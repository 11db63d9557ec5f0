/*
 * Puts a view's style state (font stack, emphasis stack, CENTER depth, window font and colours)
 * where the tags before a given line leave it, so that a line can be worked on alone. A miss
 * applies the paragraph's markers from the text's start and records the net effect; a repeat
 * request for the same line replays that record without walking the text. Both start from the
 * stacks as the caller left them and move them relative to that depth. One record is shared by all
 * views, and the forget functions drop it.
 */
#include "view/linestate.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/dwin.h"
#include "kit/font.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "view/inlinetag.h"
#include "view/pageview.h"
#include "view/stylestack.h"
#include "view/vpara.h"

namespace {

// The record of one line. View, paragraph, line number and start pointer form its key; the rest is
// the difference the tags made to the stacks, plus the resulting window state. The fonts belong to
// the record and have no destructor to free them, so CacheEmpty must run before it is overwritten.
struct LineStateCache {
    const PageView* view = nullptr;  // null: the cache is empty
    const VPara* vpara = nullptr;
    int32_t line = 0;
    const char* lineStart = nullptr;
    // Entries the caller had pushed that stray end tags popped before the line.
    int32_t fontsPopped = 0;
    int32_t emphPopped = 0;
    // What the tags left above those: fonts as copies of the cache's own.
    std::vector<FONT_OBJ> fonts;
    std::vector<uint32_t> bits;
    std::vector<COLOR> colors;
    std::vector<int32_t> sizeIndexes;
    std::vector<int32_t> baseSizes;
    int32_t centerDepth = 0;
    FONT_OBJ windowFont = nullptr;
    COLOR foreColor = 0;
    COLOR penColor = 0;
};

LineStateCache g_cache;

FONT_OBJ FontCopy(FONT_OBJ font) {
    if (!font) return nullptr;
    FONT_OBJ copy = xvt_font_create();
    xvt_font_copy(copy, font, -1);
    return copy;
}

void CacheEmpty() {
    for (FONT_OBJ font : g_cache.fonts)
        if (font) xvt_font_destroy(font);
    if (g_cache.windowFont) xvt_font_destroy(g_cache.windowFont);
    g_cache = LineStateCache();
}

// Where the tags before the line end: its start, or the text's end for the
// line after the last.  A start outside the text (a table gone stale) is
// taken as the text's nearer end.
const char* LineStartIn(const VPara* vpara, const Elem* elem, int32_t line) {
    const char* text = elem->text;
    const char* textEnd = text + ElemTextLimit(elem);
    const char* start = line < vpara->lineCount ? vpara->lineStart[line] : textEnd;
    return std::clamp(start, text, textEnd);
}

// Replays the record: drops what the tags popped, then pushes what they left. The result is right
// only if the stacks stand as they did before the recording walk.
void CacheHit(PageView* view) {
    for (int32_t i = std::min(g_cache.fontsPopped, view->fontDepth); i > 0; --i) ViewStackDropFont(view);
    view->emphDepth -= std::min(g_cache.emphPopped, view->emphDepth);
    int32_t fonts = int32_t(g_cache.fonts.size());
    ViewStackReserveFonts(view, view->fontDepth + fonts);
    // The stack gets its own copies, so the cached fonts remain for the next hit.
    for (FONT_OBJ font : g_cache.fonts) view->fontStack[view->fontDepth++] = {FontCopy(font), font != nullptr};
    int32_t emphs = int32_t(g_cache.bits.size());
    ViewStackReserveEmphasis(view, view->emphDepth + emphs);
    for (int32_t i = 0; i < emphs; ++i) {
        int32_t d = view->emphDepth++;
        view->emphBits[d] = g_cache.bits[size_t(i)];
        view->emphColor[d] = g_cache.colors[size_t(i)];
        view->emphSizeIndex[d] = g_cache.sizeIndexes[size_t(i)];
        view->emphBaseSize[d] = g_cache.baseSizes[size_t(i)];
    }
    view->centerDepth = g_cache.centerDepth;
    WINDOW win = view->viewWindow;
    xvt_dwin_set_font(win, g_cache.windowFont);
    DRAW_CTOOLS tools;
    xvt_dwin_get_draw_ctools(win, &tools);
    tools.pen.color = g_cache.penColor;
    xvt_dwin_set_draw_ctools(win, &tools);
    // Set after the drawing tools, which carry the old foreground colour read above and would put
    // it back.
    xvt_dwin_set_fore_color(win, g_cache.foreColor);
}

void CacheMiss(PageView* view, VPara* vpara, int32_t line, const char* lineStart) {
    CacheEmpty();
    const Elem* elem = vpara->elem;
    const char* textEnd = elem->text + ElemTextLimit(elem);
    // The floors follow the lowest depth reached. With 3 fonts on entry, one stray end tag and
    // then two pushes, the floor is 2 and the depth 4: one entry is recorded as popped, and
    // entries 2 and 3 are saved.
    int32_t fontFloor = view->fontDepth, emphFloor = view->emphDepth;
    int32_t fontStart = fontFloor, emphStart = emphFloor;
    const char* stop = std::min(lineStart, textEnd);
    for (const char* p = elem->text; p < lineStart;) {
        // Only markers change the stacks: the characters between are passed
        // at once, up to a NUL, which ends the walk.
        if (p < stop) {
            const void* mark = std::memchr(p, ELEM_MARK, size_t(stop - p));
            const char* next = mark ? static_cast<const char*>(mark) : stop;
            const void* nul = std::memchr(p, '\0', size_t(next - p));
            p = nul ? static_cast<const char*>(nul) : next;
        }
        if (p >= lineStart) break;
        const char* next = ViewApplyTag(view, p, size_t(stop - p));
        // No progress, as at a NUL, ends the walk instead of looping forever.
        if (next <= p) break;
        p = next;
        // A tag pops at most one entry of each stack.
        fontFloor = std::min(fontFloor, view->fontDepth);
        emphFloor = std::min(emphFloor, view->emphDepth);
    }
    g_cache.view = view;
    g_cache.vpara = vpara;
    g_cache.line = line;
    g_cache.lineStart = lineStart;
    g_cache.fontsPopped = fontStart - fontFloor;
    g_cache.emphPopped = emphStart - emphFloor;
    for (int32_t i = fontFloor; i < view->fontDepth; ++i) g_cache.fonts.push_back(FontCopy(view->fontStack[i].font));
    for (int32_t i = emphFloor; i < view->emphDepth; ++i) {
        g_cache.bits.push_back(view->emphBits[i]);
        g_cache.colors.push_back(view->emphColor[i]);
        g_cache.sizeIndexes.push_back(view->emphSizeIndex[i]);
        g_cache.baseSizes.push_back(view->emphBaseSize[i]);
    }
    g_cache.centerDepth = view->centerDepth;
    WINDOW win = view->viewWindow;
    g_cache.windowFont = xvt_dwin_get_font(win);
    DRAW_CTOOLS tools;
    xvt_dwin_get_draw_ctools(win, &tools);
    g_cache.foreColor = tools.fore_color;
    g_cache.penColor = tools.pen.color;
}

}  // namespace

int32_t ViewRestoreLineState(PageView* view, VPara* vpara, int32_t line) {
    if (line <= 0 || !vpara->elem || !vpara->elem->text) return line;
    const char* lineStart = LineStartIn(vpara, vpara->elem, line);
    if (g_cache.view == view && g_cache.vpara == vpara && g_cache.line == line && g_cache.lineStart == lineStart)
        CacheHit(view);
    else
        CacheMiss(view, vpara, line, lineStart);
    return line;
}

// The key compares only addresses and a line number, so a tag changed in place, or a new object at
// an old address, could still match until the record is dropped.
void ViewForgetLineState(const PageView* view, const VPara* vpara) {
    if (g_cache.view && g_cache.view == view && g_cache.vpara == vpara) CacheEmpty();
}

void ViewForgetLineStateOfPara(const VPara* vpara) {
    if (g_cache.view && g_cache.vpara == vpara) CacheEmpty();
}

void ViewForgetLineStateOfView(const PageView* view) {
    if (g_cache.view && g_cache.view == view) CacheEmpty();
}
