#include "view/textrun.h"

#include <algorithm>

#include "kit/dwin.h"
#include "kit/font.h"
#include "view/geometry.h"
#include "view/linewalk.h"
#include "view/pageview.h"
#include "view/stylesheet.h"

namespace {

constexpr uint32_t UNDERLINES = STYLE_EMPH_UNDERLINE | STYLE_EMPH_DASHED;

// The kit takes 16-bit points: a coordinate beyond stands outside any window.
short KitCoord(int32_t v) { return short(std::clamp(v, int32_t(-16000), int32_t(16000))); }

}  // namespace

int32_t ViewTextWidth(WINDOW window, const char* text, int32_t count) {
    if (count == 0) return 0;
    return xvt_dwin_get_text_width(window, text, count);
}

int32_t ViewBaselineShift(const PageView* view) {
    if (view->emphDepth == 0) return 0;
    uint32_t bits = view->emphBits[view->emphDepth - 1];
    int32_t base = view->emphBaseSize[view->emphDepth - 1];
    int32_t shift = base - base * 3 / 4;
    if (bits & STYLE_EMPH_SUBSCRIPT) return shift;
    if (bits & STYLE_EMPH_SUPERSCRIPT) return -shift;
    return 0;
}

void ViewDrawUnderline(PageView* view, uint32_t bits, int32_t x1, int32_t x2, int32_t y) {
    WINDOW win = view->outputWindow;
    int leading = 0, ascent = 0, descent = 0;
    xvt_dwin_get_font_metrics(win, &leading, &ascent, &descent);
    int32_t line = y + (descent < 1 ? 1 : 2);
    DRAW_CTOOLS tools;
    xvt_dwin_get_draw_ctools(win, &tools);
    CPEN pen = tools.pen;
    if (bits & STYLE_EMPH_DASHED) {
        pen.style = P_DASH;
        xvt_dwin_set_cpen(win, &pen);
    }
    xvt_dwin_draw_set_pos(win, PNT{KitCoord(line), KitCoord(x1)});
    xvt_dwin_draw_line(win, PNT{KitCoord(line), KitCoord(x2)});
    if (bits & STYLE_EMPH_DASHED) xvt_dwin_set_cpen(win, &tools.pen);
}

void ViewDrawTextRun(PageView* view, int32_t x, int32_t y, const char* text, int32_t count) {
    // A run that starts right of the kit's coordinates shows in no window,
    // and its end would lie past what the kit's sums hold.
    if (x > VIEW_KIT_COORD_LIMIT) return;
    WINDOW win = view->outputWindow;
    if (count < 0) count = int32_t(std::char_traits<char>::length(text));
    while (count > 0 && ViewIsBlank(text[count - 1])) --count;
    int32_t baseline = y + ViewBaselineShift(view);
    xvt_dwin_draw_text(win, x, baseline, text, count);
    uint32_t bits = view->emphDepth ? view->emphBits[view->emphDepth - 1] : 0;
    if (bits & UNDERLINES) ViewDrawUnderline(view, bits, x, x + ViewTextWidth(win, text, count), baseline);
}

int32_t ViewDrawGap(PageView* view, int32_t y, int32_t x, int32_t width, int32_t depth) {
    // The entry may have been popped since (a link ending after the blanks):
    // it still holds what it held at the first blank.
    if (depth > 0 && depth <= view->emphCapacity) {
        uint32_t bits = view->emphBits[depth - 1];
        if (bits & UNDERLINES) ViewDrawUnderline(view, bits, x, x + width, y + ViewBaselineShift(view));
    }
    return x + width;
}
