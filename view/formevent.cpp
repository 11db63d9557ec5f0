/*
 * Routes the kit's events for a page's form controls to the action each kind of field needs,
 * places the controls at their boxes, and turns clicks on images into submits. FormCtlOnEvent
 * finds the view of the window, then hands a notification to ControlEvent, which acts by the
 * object's kind, and a key to TabFrom or to a submit. Clicks take their own path:
 * FormCtlClickImage turns the window point into a document point, and FormCtlHitImage walks the
 * VPara tree for it. ControlEvent and TabFrom leave the form in view->lastFormPara, which the
 * saving of field values reads later.
 */
#include "view/formevent.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/ctl.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "lib/lhtml/elem.h"
#include "lib/memory.h"
#include "view/embeddedobj.h"
#include "view/formcontrol.h"
#include "view/formctl.h"
#include "view/formrequest.h"
#include "view/geometry.h"
#include "view/pageview.h"
#include "view/services.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

// An image's box counts for clicks this far inside its edges.
constexpr int32_t CLICK_INSET = 4;
// Taken off the right and bottom edges, CLICK_INSET off the left and top: a box at x = 100, 40
// wide, takes clicks from x = 104 to 131.
constexpr int32_t CLICK_FAR_INSET = 8;

bool HasNoControl(int kind) {
    return kind == OBJ_IMAGE_INPUT || kind == OBJ_IMAGE || kind == OBJ_PICTURE || kind == OBJ_HIDDEN;
}

// Takes the sum in 64 bits so that a far box cannot overflow; the narrowing is reached only inside
// the limit.
int32_t Parked(int64_t v) { return v > FORM_BOX_LIMIT || v < -FORM_BOX_LIMIT ? FORM_PARKED : int32_t(v); }

PageView* ViewOfWindow(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view && view->tag == PAGEVIEW_TAG ? view : nullptr;
}

// The index of the object of the control in the form, or -1.
int32_t IndexOf(const VPara* form, WINDOW control) {
    // A null control is turned away first, since an object may have a null control and would match
    // it.
    for (int32_t i = 0; form && control && i < form->objectCount; ++i)
        if (form->objects[i].control == control) return i;
    return -1;
}

bool IsTextField(int kind) { return kind == OBJ_TEXT || kind == OBJ_PASSWORD; }

void TabFrom(PageView* view, VPara* form, WINDOW focused) {
    int32_t at = IndexOf(form, focused);
    if (at < 0) return;
    view->lastFormPara = form;
    // Wraps past the end and stops short of the field itself: with 5 objects and the focus at 3
    // the order is 4, 0, 1, 2. With no other text field the focus stays.
    for (int32_t step = 1; step < form->objectCount; ++step) {
        const EmbeddedObj& next = form->objects[(at + step) % form->objectCount];
        if (!IsTextField(next.kind) || !next.control) continue;
        xvt_scr_set_focus_vobj(next.control);
        break;
    }
    ViewHostGet().platSelectionChanged(focused);
}

void ControlEvent(PageView* view, WINDOW win, EVENT* ev) {
    WINDOW control = ev->v.ctl.ci.win;
    VPara* form = nullptr;
    EmbeddedObj* obj = FormCtlObjectOfControl(view, control, &form);
    if (!obj) return;
    view->lastFormPara = form;
    // Typing and focus changes both arrive as CTL_EDIT, told apart by focus_change; the edit part
    // is read only after the type test, as it belongs to that type alone.
    bool textChange = ev->v.ctl.ci.type == CTL_EDIT && !ev->v.ctl.ci.v.edit.focus_change;
    bool focusGained = ev->v.ctl.ci.type == CTL_EDIT && ev->v.ctl.ci.v.edit.focus_change && ev->v.ctl.ci.v.edit.active;
    switch (obj->kind) {
        case OBJ_SUBMIT: FormCtlSubmit(form, nullptr, 0, 0, view); break;
        case OBJ_RESET: FormCtlReset(form); break;
        case OBJ_RADIO: FormCtlCheckRadio(form, obj); break;
        case OBJ_CHECKBOX: xvt_ctl_set_checked(control, xvt_ctl_is_checked(control) ? FALSE : TRUE); break;
        case OBJ_PASSWORD:
        case OBJ_TEXT:
            if (textChange && obj->kind == OBJ_PASSWORD) FormCtlMaskPassword(obj);
            if (textChange && obj->kind == OBJ_TEXT && obj->maxLength > 0) FormCtlLimitLength(obj);
            if (focusGained) ViewHostGet().pageWinSyncFocus(view->window);
            return;
        default: break;
    }
    CaretLoseFocus(win);
}

}  // namespace

// The kit's rectangle of a window holds its own scroll bars, so a text
// area's is not made smaller by them.
void FormCtlMove(PageView*, EmbeddedObj* obj, int32_t yOrigin, int32_t xOrigin) {
    if (!obj || HasNoControl(obj->kind) || !obj->control) return;
    // The box includes the room around the control, so that comes off both sides: y 100, vspace 3,
    // height 26 and origin 40 put the top at 63 and the bottom at 83.
    int32_t top = Parked(int64_t(obj->y) + obj->vspace - yOrigin);
    int32_t left = Parked(int64_t(obj->x) + obj->hspace - xOrigin);
    int64_t bottom = int64_t(top) + obj->height - 2 * obj->vspace;
    int64_t right = int64_t(left) + obj->width - 2 * obj->hspace;
    // A drop-down does not take its size from the box: it reaches four edit heights down from its
    // top and keeps the width it has now.
    if (xvt_vobj_get_type(obj->control) == CTL_DROPDOWN) {
        RCT outer;
        xvt_vobj_get_outer_rect(obj->control, &outer);
        bottom = top + 4 * int64_t(FormCtlGetMetrics().editHeight);
        right = left + (outer.right - outer.left);
    }
    RCT rct{ViewKitShort(top), ViewKitShort(left), ViewKitShort(bottom), ViewKitShort(right)};
    xvt_vobj_move(obj->control, &rct);
}

void FormCtlLimitLength(EmbeddedObj* field) {
    if (!field || !field->control || field->maxLength <= 0) return;
    std::string text = FormCtlGetText(field->control);
    if (text.size() <= size_t(field->maxLength)) return;
    text.resize(size_t(field->maxLength));
    ViewHostGet().platSetText(field->control, text.c_str());
    xvt_scr_beep();
}

void FormCtlMaskPassword(EmbeddedObj* field) {
    if (!field || !field->control) return;
    // The kit's password field shows the stars and answers the real text, so
    // a typed or pasted '*' stays the character it is.
    std::string text = FormCtlGetText(field->control);
    bool cut = field->maxLength > 0 && text.size() > size_t(field->maxLength);
    if (cut) {
        int first = 0, last = 0;
        // The selection is read before the text is replaced and then clamped: with a maxLength of
        // 8, a caret at 9 goes to 8.
        xvt_ctl_get_text_sel(field->control, &first, &last);
        text.resize(size_t(field->maxLength));
        ViewHostGet().platSetText(field->control, text.c_str());
        xvt_ctl_set_text_sel(field->control, std::min(first, field->maxLength), std::min(last, field->maxLength));
    }
    // Equal counts as too small, since the terminator needs a byte too: 10 characters with a
    // capacity of 10 grow it to 20.
    if (int64_t(text.size()) >= field->passwordCapacity) {
        size_t capacity = text.size() + 10;
        field->password = static_cast<char*>(myrealloc(field->password, capacity));
        field->passwordCapacity = int32_t(std::min<size_t>(capacity, INT32_MAX));
    }
    std::memcpy(field->password, text.c_str(), text.size() + 1);
    if (cut) xvt_scr_beep();
}

void FormCtlOnEvent(WINDOW win, EVENT* ev, WINDOW control) {
    PageView* view = ViewOfWindow(win);
    if (!view || !ev) return;
    if (ev->type == E_CONTROL) {
        if (ev->v.ctl.id >= VIEW_FIRST_CONTROL_ID) ControlEvent(view, win, ev);
        return;
    }
    if (ev->type != E_CHAR) return;
    WINDOW focused = control ? control : xvt_scr_get_focus_vobj();
    VPara* form = nullptr;
    if (!FormCtlObjectOfControl(view, focused, &form)) return;
    if (ev->v.chr.ch == K_TAB)
        TabFrom(view, form, focused);
    else if (ev->v.chr.ch == K_ENTER && form->objectCount == 1)
        FormCtlSubmit(form, nullptr, 0, 0, view);
}

bool FormCtlClickImage(PageView* view, int32_t h, int32_t v) {
    if (!view) return false;
    return FormCtlHitImage(view, view->root, h + view->xOrigin, v + view->yOrigin, nullptr);
}

bool FormCtlHitImage(PageView* view, VPara* first, int32_t x, int32_t y, VPara* form) {
    // Down the one paragraph of each level that holds the point, without
    // recursion.
    for (VPara* v = first; v;) {
        // The walk relies on siblings standing in order of y: once one starts below the point,
        // those after it are not tried.
        if (v->y > y) return false;
        if (int64_t(v->y) + v->height <= y) {
            v = v->next;
            continue;
        }
        if (v->elem && v->elem->code == TAG_FORM) form = v;
        for (int32_t i = 0; i < v->objectCount; ++i) {
            const EmbeddedObj& obj = v->objects[i];
            bool inside = x >= obj.x + CLICK_INSET && x < int64_t(obj.x) + obj.width - CLICK_FAR_INSET &&
                          y >= obj.y + CLICK_INSET && y < int64_t(obj.y) + obj.height - CLICK_FAR_INSET;
            if (!inside) continue;
            bool imageInput = obj.kind == OBJ_IMAGE_INPUT;
            // An ISMAP image has nothing to submit outside a form; it is passed over there and the
            // search goes on.
            bool map = obj.kind == OBJ_IMAGE && (obj.flags & OBJ_ISMAP) && form;
            if (!imageInput && !map) continue;
            std::string name = imageInput && obj.name ? obj.name : "";
            // The offsets count from the inset, so the first pixel that takes a click is 0, 0. An
            // unnamed image input passes an empty name, not null, so that its click is still sent.
            FormCtlSubmit(form, name.c_str(), x - obj.x - CLICK_INSET, y - obj.y - CLICK_INSET, view);
            return true;
        }
        v = v->firstChild;
    }
    return false;
}
