// The fields of a form from outside: any bytes as the text of a paragraph
// inside a FORM, every marker's object made as layout makes it, in a page
// window of the kit (the driver's fixed metrics).
// - A marker makes one object at most, of a kind of the table, whose box
//   stays under the kit's 16000 pixels a side, and the walk answers its
//   width; found again, it answers the same (but where an earlier field of
//   its kind and name stands for it).
// - A control placed on the line stands in its box, inside its room.
// - Each field finds its tag again at a marker of its kind, or none.
// - Reset, then the request built: one entry at most for each field but a
//   selection list, which gives one for each of its selected rows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/list.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "lib/form.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/viewharness.h"
#include "view/formcontrol.h"
#include "view/formctl.h"
#include "view/inlineobj.h"
#include "view/services.h"

namespace {

testsupport::ViewPage* g_page = nullptr;
Elem* g_elem = nullptr;  // the paragraph inside the FORM, whose text each input replaces

using fuzzpage::Check;

int32_t Objects(const VPara* vpara, const VPara* form) { return vpara->objectCount + form->objectCount; }

TagCode CodeOfKind(int kind) {
    switch (kind) {
        case OBJ_IMAGE: return TAG_IMG;
        case OBJ_TEXTAREA: return TAG_TEXTAREA;
        case OBJ_SELECT: return TAG_SELECT;
        default: return TAG_INPUT;
    }
}

void CheckBox(const EmbeddedObj& obj) {
    Check(obj.kind >= OBJ_TEXTAREA && obj.kind <= OBJ_HIDDEN && obj.kind != OBJ_PICTURE, "a kind of the table");
    Check(obj.width >= 0 && obj.width < FORM_BOX_LIMIT, "a box under the limit across");
    Check(obj.height >= 0 && obj.height < FORM_BOX_LIMIT, "a box under the limit down");
}

// A field is found again by its kind and name: an earlier one of both
// stands for it.
bool HasTwin(const VPara* form, const EmbeddedObj& obj) {
    for (int32_t i = 0; i < form->objectCount && &form->objects[i] != &obj; ++i) {
        const EmbeddedObj& other = form->objects[i];
        if (other.kind == obj.kind && std::string(other.name ? other.name : "") == (obj.name ? obj.name : ""))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzpage::Page shown = fuzzpage::Open("<FORM><P>x</FORM>");
    g_page = shown.page;
    g_elem = shown.elem;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    testsupport::ViewPage::SetText(g_elem, text);
    // Fresh paragraphs each time.
    g_page->MirrorParas();
    PageView* view = g_page->view();
    VPara* vpara = g_page->ParaOf(g_elem);
    VPara* form = FormCtlFormOf(vpara);
    Check(form != nullptr, "the paragraph lies in its FORM");

    const char* end = g_elem->text + g_elem->length;
    int32_t x = 0;
    for (const char* p = g_elem->text; p < end;) {
        size_t left = size_t(end - p);
        size_t span = ElemItemSpan(p, left);
        if (!span) break;
        if (ElemIsMarker(p) && ElemItemLen(p, left) >= ELEM_MARKER_HEAD) {
            int32_t before = Objects(vpara, form);
            int32_t width = ViewInlineObject(view, vpara, p, VIEW_OBJ_CREATE, x, 40, nullptr, nullptr);
            Check(Objects(vpara, form) <= before + 1, "a marker makes one object at most");
            if (Objects(vpara, form) > before) {
                const EmbeddedObj& made = form->objectCount > 0 && Objects(vpara, form) - before == 1 &&
                                                  (vpara->objectCount == 0 ||
                                                   form->objectCount + vpara->objectCount - before == 1) &&
                                                  ElemCode(p) != TAG_IMG
                                              ? form->objects[form->objectCount - 1]
                                              : vpara->objects[vpara->objectCount - 1];
                CheckBox(made);
                Check(width == made.width, "the walk answers the box's width");
                Check(ViewInlineObject(view, vpara, p, VIEW_OBJ_FIND, x, 40, nullptr, nullptr) == width ||
                          ElemCode(p) == TAG_INPUT || HasTwin(form, made),
                      "found again, the same width");
                ViewInlineObject(view, vpara, p, VIEW_OBJ_PLACE, x, 40, nullptr, nullptr);
                if (made.control && xvt_vobj_get_type(made.control) != CTL_DROPDOWN) {
                    RCT r;
                    xvt_vobj_get_outer_rect(made.control, &r);
                    Check(r.right - r.left == made.width - 2 * made.hspace, "a control fills its box across");
                    Check(r.left == made.x + made.hspace || r.left == FORM_PARKED, "a control stands in its box");
                }
                x += width;
            } else {
                Check(width == 0, "no object, no width");
            }
        }
        p += span;
    }

    int32_t fields = 0, rows = 0;
    for (int32_t i = 0; i < form->objectCount; ++i) {
        EmbeddedObj& obj = form->objects[i];
        CheckBox(obj);
        int32_t at = FormCtlFindTag(g_elem, &obj);
        Check(at == -1 || (at >= 0 && at < g_elem->length && ElemIsMarker(g_elem->text + at) &&
                           ElemCode(g_elem->text + at) == CodeOfKind(obj.kind)),
              "a field's tag is a marker of its kind");
        if (obj.kind == OBJ_SELECT && obj.control)
            rows += xvt_list_count_all(obj.control);
        else
            ++fields;
    }
    FormCtlReset(form);
    FormCtlBuildRequest(form, nullptr, 0, 0, view);
    Check(view->pendingRequest && view->pendingRequest->count <= fields + rows, "one entry a field or a row");
    FormFree(view->pendingRequest);
    view->pendingRequest = nullptr;
    fuzzpage::EndInput(g_page);
    return 0;
}
