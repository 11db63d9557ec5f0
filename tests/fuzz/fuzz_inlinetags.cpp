// Element-marked text from outside as the view reads it inline: any bytes as
// one paragraph's text, its tags applied to the style stacks of a page shown
// in a window of the kit (the driver's fixed metrics).  The first byte gives
// how many line starts follow (up to 7), each two bytes into the text; the
// rest is the text.
// - A walk over the text ends at its end, whatever its markers' lengths say
//   (the sanitizers see any read past it), and unwinding brings both stacks
//   back to the depths where the paragraph began, the window showing the
//   font then on top.
// - At each line start, wherever it falls (inside a marker too), the
//   line-state cache's miss and its hit leave the stacks and the window as
//   the walk from the paragraph's start does.
// - Outside a FORM no field marker stands for an object; an IMG stands for
//   one whose box, under the kit's 16000 pixels a side, is the width the
//   walk answers; an INPUT's kind is one of the table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/font.h"
#include "kit/test_driver.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/viewharness.h"
#include "view/formcontrol.h"
#include "view/formctl.h"
#include "view/inlineobj.h"
#include "view/inlinetag.h"
#include "view/linestate.h"
#include "view/services.h"
#include "view/stylestack.h"

namespace {

testsupport::ViewPage* g_page = nullptr;
Elem* g_elem = nullptr;  // the paragraph, whose text each input replaces

using fuzzpage::Check;

// The window as a paragraph finds it: the Normal font, the page's colour,
// no CENTER open.
void Settle(PageView* view) {
    ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
    ViewPopFont(view);
    ViewSetTextColor(view->viewWindow, ViewPageTextColor(view));
    view->centerDepth = 0;
}

bool SameFont(FONT_OBJ a, FONT_OBJ b) {
    char fa[128], fb[128];
    return std::string(xvt_font_get_family(a, fa, sizeof fa)) == xvt_font_get_family(b, fb, sizeof fb) &&
           xvt_font_get_size(a) == xvt_font_get_size(b) && xvt_font_get_style(a) == xvt_font_get_style(b);
}

// The state at a line start, reached by reach from the paragraph's start
// state; then the stacks unwound, which must give the depths back and leave
// the window showing the font on top.  (What stray end tags popped below the
// paragraph's depth is gone: the repair restores depths, not entries.)
template <typename Reach>
std::string AtLineStart(PageView* view, Reach reach) {
    Settle(view);
    ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
    reach();
    std::string state = g_page->StateDump();
    ViewUnwindStacks(view, 1, 0, false);
    Check(view->fontDepth == 1 && view->emphDepth == 0, "unwinding gives the depths back");
    FONT_OBJ shown = xvt_dwin_get_font(view->viewWindow);
    FONT_OBJ top = view->fontStack[0].font;
    Check(!top || SameFont(shown, top), "the window shows the font on top");
    xvt_font_destroy(shown);
    ViewPopFont(view);
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzpage::Page shown = fuzzpage::Open("<P>x");
    g_page = shown.page;
    g_elem = shown.elem;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t lines = data[0] % 8;
    if (size < 1 + 2 * lines) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1 + 2 * lines, size - 1 - 2 * lines);
    PageView* view = g_page->view();
    Elem* elem = g_elem;
    testsupport::ViewPage::SetText(elem, text);
    VPara* vpara = g_page->ParaOf(elem);
    std::vector<int32_t> starts{0};
    for (size_t i = 0; i < lines; ++i) {
        int32_t at = text.empty() ? 0 : int32_t(((data[1 + 2 * i] << 8) | data[2 + 2 * i]) % text.size());
        if (at > starts.back()) starts.push_back(at);
    }
    testsupport::ViewPage::SetLines(vpara, starts);
    ViewForgetLineStateOfPara(vpara);

    const char* end = elem->text + elem->length;
    AtLineStart(view, [&] { Check(ViewApplyTagsTo(view, elem->text, end) == end, "the walk ends at the end"); });
    for (int32_t line = 1; line <= vpara->lineCount; ++line) {
        const char* lineStart = line < vpara->lineCount ? vpara->lineStart[line] : end;
        std::string walked = AtLineStart(view, [&] { ViewApplyTagsTo(view, elem->text, lineStart); });
        std::string miss = AtLineStart(view, [&] { ViewRestoreLineState(view, vpara, line); });
        std::string hit = AtLineStart(view, [&] { ViewRestoreLineState(view, vpara, line); });
        Check(miss == walked, "a miss stands as the walk");
        Check(hit == walked, "a hit stands as the walk");
    }

    for (const char* p = elem->text; p < end;) {
        size_t len = ElemItemLen(p, size_t(end - p));
        if (!len) break;
        if (ElemIsMarker(p) && len >= ELEM_MARKER_HEAD) {
            for (int mode = VIEW_OBJ_CREATE; mode <= VIEW_OBJ_DRAW; ++mode) {
                int32_t before = vpara->objectCount;
                int32_t width = ViewInlineObject(view, vpara, p, ViewObjectMode(mode), 18, 30, nullptr, nullptr);
                if (ElemCode(p) != TAG_IMG) {
                    Check(width == 0 && vpara->objectCount == before, "no field outside a FORM");
                    continue;
                }
                Check(vpara->objectCount <= before + 1, "a marker makes one object at most");
                bool answered = width == 0;
                for (int32_t i = 0; i < vpara->objectCount; ++i) {
                    const EmbeddedObj* obj = &vpara->objects[i];
                    Check(obj->kind == OBJ_IMAGE, "an IMG makes an image");
                    Check(obj->width >= 0 && obj->width < FORM_BOX_LIMIT, "an image's box is under the limit");
                    Check(obj->height >= 0 && obj->height < FORM_BOX_LIMIT, "an image's box is under the limit");
                    answered = answered || width == obj->width;
                }
                Check(answered, "the walk answers an image's width");
            }
            if (ElemCode(p) == TAG_INPUT) {
                int kind = FormCtlInputType(p, size_t(end - p));
                Check(kind >= OBJ_RADIO && kind <= OBJ_HIDDEN && kind != OBJ_PICTURE && kind != OBJ_IMAGE,
                      "an input's kind is of the table");
            }
        }
        p += len;
    }
    ViewForgetLineStateOfPara(vpara);
    for (int32_t i = 0; i < vpara->objectCount; ++i) ViewFreeEmbeddedObj(&vpara->objects[i], false);
    vpara->objectCount = 0;
    return 0;
}
