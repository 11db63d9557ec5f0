/*
 * Turns the state of a form's controls into a name/value request, and puts such values, or the
 * defaults in the page's tags, back into the controls. FormCtlBuildRequest goes through the form's
 * objects in order and leaves the list in view->pendingRequest, which the view owns; FormCtlSubmit
 * then sends a copy, while FormCtlSaveValues only builds. FormCtlRestoreValues goes from entries
 * to fields and the reset from tags to fields, both by FormCtlFindObject. For lists, building,
 * restoring and resetting rely on row n standing for the nth OPTION of the element's text, counted
 * from 0.
 */
#include "view/formrequest.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/ctl.h"
#include "kit/list.h"
#include "kit/textedit.h"
#include "lib/crud.h"
#include "lib/error.h"
#include "lib/form.h"
#include "lib/lhtml/writer.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "view/formcontrol.h"
#include "view/formctl.h"
#include "view/inlinetag.h"
#include "view/pageview.h"
#include "view/textarea.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

// Of a clicked image's name, this much stands before ".x" and ".y".
constexpr size_t CLICK_NAME_SHOWN = 90;

bool SameNoCase(const char* a, const char* b) { return StrICmp(a ? a : "", b ? b : "") == 0; }
bool Same(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// An attribute of a node's own attribute text, whole.
bool NodeAttr(const char* attributes, const char* name, std::string& value) {
    value.clear();
    if (!attributes) return false;
    // No value is longer than the text it is taken from, so a buffer of the whole text's size does
    // not cut it.
    std::string buffer(std::strlen(attributes) + 1, '\0');
    if (!HtmlGetAttr(attributes, TAG_FORM, buffer.data(), ptrdiff_t(buffer.size()), name)) return false;
    value.assign(buffer.c_str());
    return true;
}

// A row of a list, whole.
std::string ListRow(WINDOW ctl, int row) {
    std::vector<char> buffer(256);
    for (;;) {
        xvt_list_get_elt(ctl, row, buffer.data(), long(buffer.size()));
        size_t length = std::strlen(buffer.data());
        // A text that just fills the buffer may have been cut, so one byte must be spare: 255
        // characters in 256 bytes are read again with 1024. The cap on the size ends the loop.
        if (length + 1 < buffer.size() || buffer.size() >= (size_t(1) << 30)) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 4);
    }
}

// A text area's lines joined by LF.
std::string AreaValue(WINDOW area) {
    TXEDIT tx = xvt_win_get_tx(area, 1);
    std::string text;
    if (!tx) return text;
    for (long par = 0, pars = xvt_tx_get_num_pars(tx); par < pars; ++par)
        for (long line = 0, lines = xvt_tx_get_num_par_lines(tx, par); line < lines; ++line) {
            long length = 0;
            if (const char* got = xvt_tx_get_line(tx, par, line, TX_LINE_GET, &length)) text.append(got, size_t(length));
            text += '\n';
        }
    // Each line added an LF, so the last one comes off: the lines a and b give a, LF, b, and a
    // single empty line gives an empty value.
    if (!text.empty()) text.pop_back();
    return text;
}

// A text area holds the value, cut at each LF into paragraphs.
void AreaSetValue(WINDOW area, const char* value) {
    TXEDIT tx = xvt_win_get_tx(area, 1);
    if (!tx) return;
    xvt_tx_suspend(tx);
    xvt_tx_clear(tx);
    long par = 0;
    // An LF at the end still starts a paragraph: a value of a and LF makes the paragraph a and an
    // empty one. A null or empty value makes one empty paragraph.
    for (const char* p = value ? value : ""; p;) {
        const char* lf = std::strchr(p, '\n');
        std::string line = lf ? std::string(p, lf) : std::string(p);
        xvt_tx_add_par(tx, par++, line.c_str());
        p = lf ? lf + 1 : nullptr;
    }
    xvt_tx_resume(tx);
    FormCtlFitTextScroll(area);
}

// The password field keeps the text as its real text and shows it.
void PasswordSet(EmbeddedObj* obj, const char* text) {
    size_t length = std::strlen(text);
    // The capacity counts the terminator: a text of 8 characters needs 9. A request reads
    // obj->password while the user sees the control, so both are written.
    if (obj->passwordCapacity < int32_t(length) + 1) {
        obj->password = static_cast<char*>(myrealloc(obj->password, length + 2));
        obj->passwordCapacity = int32_t(length) + 1;
    }
    std::memcpy(obj->password, text, length + 1);
    ViewHostGet().platSetText(obj->control, text);
}

void AddClick(NameValueList* request, const char* name, const char* axis, int32_t at) {
    // An unnamed image sends plain x and y; one named map sends map.x and map.y. Of a longer name
    // the first 90 bytes are kept.
    std::string key = *name ? std::string(name, std::min(std::strlen(name), CLICK_NAME_SHOWN)) + "." + axis : axis;
    FormAdd(request, key.c_str(), std::to_string(at).c_str());
}

// The bytes from p to the end of the element's text. p must not lie past that end, or the unsigned
// result wraps to a huge limit.
size_t LimitOf(const Elem* elem, const char* p) { return size_t(elem->text + ElemTextLimit(elem) - p); }

// Every marker of the VPara's own text, reset.
void ResetText(VPara* form, const VPara* vpara) {
    const Elem* elem = vpara->elem;
    if (!elem || !elem->text) return;
    const char* end = elem->text + ElemTextLimit(elem);
    for (const char* p = elem->text; p < end && *p;) {
        if (!ElemIsMarker(p)) {
            ++p;
            continue;
        }
        const char* next = FormCtlResetTag(form, p, size_t(end - p));
        // FormCtlResetTag returns its argument for an item of no length; the step of one byte
        // keeps the walk from standing still then.
        p = next > p ? next : p + 1;
    }
}

}  // namespace

void FormCtlAddField(NameValueList* request, const char* name, const char* value) { FormAdd(request, name, value); }

bool FormCtlHasPassword(const VPara* form) {
    for (int32_t i = 0; form && i < form->objectCount; ++i)
        if (form->objects[i].kind == OBJ_PASSWORD) return true;
    return false;
}

bool FormCtlSingleText(VPara* form) {
    int32_t fields = 0;
    bool text = false;
    for (int32_t i = 0; form && i < form->objectCount; ++i) {
        int kind = form->objects[i].kind;
        if (kind == OBJ_SUBMIT || kind == OBJ_RESET || kind == OBJ_HIDDEN) continue;
        ++fields;
        text = kind == OBJ_TEXT;
    }
    return fields == 1 && text;
}

// Callers pass in the row's shown text and get it back unchanged unless the nth OPTION has a
// VALUE: for a row Red whose OPTION has VALUE=r, Red becomes r. An n past the last OPTION changes
// nothing.
void FormCtlOptionValue(const EmbeddedObj* list, int32_t n, std::string& value) {
    const Elem* elem = list ? list->element : nullptr;
    const char* tag = nullptr;
    // The offset is checked against the present text, and the marker found there against
    // TAG_SELECT, since the object only remembers where its tag was.
    if (elem && elem->text && list->tagOffset >= 0 && size_t(list->tagOffset) < ElemTextLimit(elem))
        tag = elem->text + list->tagOffset;
    if (!tag || !ElemIsMarker(tag) || ElemItemLen(tag, LimitOf(elem, tag)) < ELEM_MARKER_HEAD ||
        ElemCode(tag) != TAG_SELECT) {
        InternalError("Select confusion");
        return;
    }
    int32_t i = 0;
    for (const char* p = FormCtlFirstOption(tag, LimitOf(elem, tag)); p; p = FormCtlOptionAfter(p, LimitOf(elem, p)), ++i) {
        if (i != n) continue;
        std::string option;
        if (ViewMarkerAttr(p, LimitOf(elem, p), "VALUE", option)) value = option;
        return;
    }
}

void FormCtlBuildRequest(VPara* form, const char* name, int32_t x, int32_t y, PageView* view) {
    if (!form || !form->elem || !view) return;
    const Doc* doc = view->doc;
    const char* attributes = form->elem->attributes;
    std::string method, action, url, fragment;
    bool posted = NodeAttr(attributes, "METHOD", method) && SameNoCase(method.c_str(), "POST");
    bool hasAction = NodeAttr(attributes, "ACTION", action);
    if (hasAction) {
        // The fragment names a place in the reply, never part of the request.
        if (!UrlResolveString(action.c_str(), doc ? ViewDocRead(doc).url : nullptr, doc ? ViewDocRead(doc).baseHref : nullptr, url, &fragment))
            url = action;
    } else {
        url = doc && ViewDocRead(doc).url ? ViewDocRead(doc).url : "";
    }
    NameValueList* request = FormNew(name, url.c_str(), 0);
    request->flags = posted ? 1 : 0;
    bool single = FormCtlSingleText(form);
    for (int32_t i = 0; i < form->objectCount; ++i) {
        const EmbeddedObj* obj = &form->objects[i];
        switch (obj->kind) {
            case OBJ_RADIO:
            case OBJ_CHECKBOX:
                if (obj->control && xvt_ctl_is_checked(obj->control)) FormAdd(request, obj->name, obj->value);
                break;
            // The control is not asked: obj->password is the real text that FormCtlMaskPassword
            // and PasswordSet keep.
            case OBJ_PASSWORD: FormAdd(request, obj->name, obj->password ? obj->password : ""); break;
            case OBJ_TEXT: {
                std::string text = FormCtlGetText(obj->control);
                // A null name marks the text of an index query; FormCtlRestoreValues turns it back
                // into ISINDEX for its look-up. In a POST, or beside another counted field, the
                // entry keeps its name.
                bool isindex = !posted && SameNoCase(obj->name, "ISINDEX") && single;
                FormAdd(request, isindex ? nullptr : obj->name, text.c_str());
                break;
            }
            case OBJ_SELECT:
                // Each selected row adds an entry under the same name, so a list with rows 0 and 2
                // selected adds two.
                for (int row = 0, rows = obj->control ? xvt_list_count_all(obj->control) : 0; row < rows; ++row) {
                    if (!xvt_list_is_sel(obj->control, row)) continue;
                    std::string text = ListRow(obj->control, row);
                    FormCtlOptionValue(obj, row, text);
                    FormAdd(request, obj->name, text.c_str());
                }
                break;
            case OBJ_TEXTAREA: FormAdd(request, obj->name, AreaValue(obj->control).c_str()); break;
            case OBJ_HIDDEN: FormAdd(request, obj->name, obj->value); break;
            default: break;
        }
    }
    // Null means that no image was clicked; the empty name of an unnamed image still adds its x
    // and y.
    if (name) {
        AddClick(request, name, "x", x);
        AddClick(request, name, "y", y);
    }
    ViewHostGet().abortLoadsForSubmit(view);
    FormFree(view->pendingRequest);
    view->pendingRequest = request;
    view->formIndex = hasAction ? form->elem->index : -1;
    // After this FormCtlSaveValues finds no form, so the request just built stays, with its click,
    // until a field is used again.
    view->lastFormPara = nullptr;
}

Crud* FormCtlSubmit(VPara* form, const char* name, int32_t x, int32_t y, PageView* view) {
    FormCtlBuildRequest(form, name, x, y, view);
    if (!view || !view->pendingRequest) return nullptr;
    const Doc* doc = view->doc;
    // The host gets a copy, because pendingRequest stays with the view and is freed when the next
    // one is built.
    Crud* request = ViewHostGet().loadSubmitRequest(FormCopy(view->pendingRequest), view, doc ? ViewDocRead(doc).url : nullptr);
    // A GET sends the password in its query, as HTML has it; the mark keeps
    // it out of every trace.
    if (request && FormCtlHasPassword(form)) request->flags |= CRUD_SECRET_FORM;
    return request;
}

void FormCtlSaveValues(PageView* view) {
    if (VPara* form = FormCtlFormOf(view->lastFormPara)) FormCtlBuildRequest(form, nullptr, 0, 0, view);
}

void FormCtlRestoreValues(PageView*, const NameValueList* request, VPara* form) {
    if (!form || !form->objectCount || !request) return;
    // Lists start with nothing selected because an entry below only adds a row; a selection from
    // before would stay beside it in a list of several choices.
    for (int32_t i = 0; i < form->objectCount; ++i)
        if (form->objects[i].kind == OBJ_SELECT && form->objects[i].control)
            xvt_list_set_sel(form->objects[i].control, -1, FALSE);
    for (int32_t e = 0; e < request->count; ++e) {
        const NameValue& entry = request->entries[e];
        const char* value = entry.value ? entry.value : "";
        EmbeddedObj* obj = FormCtlFindObject(form, OBJ_ANY, entry.name ? entry.name : "ISINDEX", value);
        if (!obj || !obj->control) continue;
        switch (obj->kind) {
            case OBJ_RADIO: FormCtlCheckRadio(form, obj); break;
            case OBJ_CHECKBOX: xvt_ctl_set_checked(obj->control, TRUE); break;
            case OBJ_SELECT:
                for (int row = 0, rows = xvt_list_count_all(obj->control); row < rows; ++row) {
                    std::string option = ListRow(obj->control, row);
                    FormCtlOptionValue(obj, row, option);
                    // Compared by what the row would send, its VALUE before its shown text, since
                    // that is what the build stored. The first match ends the search.
                    if (option == value) {
                        xvt_list_set_sel(obj->control, row, TRUE);
                        break;
                    }
                }
                break;
            case OBJ_TEXT: ViewHostGet().platSetText(obj->control, value); break;
            case OBJ_PASSWORD: PasswordSet(obj, value); break;
            case OBJ_TEXTAREA: AreaSetValue(obj->control, value); break;
            default: break;
        }
    }
    for (int32_t i = 0; i < form->objectCount; ++i) {
        WINDOW list = form->objects[i].kind == OBJ_SELECT ? form->objects[i].control : NULL_WIN;
        if (list && xvt_list_count_sel(list) == 0 && xvt_list_count_all(list) > 0) xvt_list_set_sel(list, 0, TRUE);
    }
}

void FormCtlCheckRadio(VPara* form, EmbeddedObj* radio) {
    // Every button of the group, however many: two checked buttons of one
    // name would send two values.
    for (int32_t i = 0; form && radio && i < form->objectCount; ++i) {
        EmbeddedObj* obj = &form->objects[i];
        if (obj->kind == OBJ_RADIO && obj->control && Same(obj->name, radio->name))
            xvt_ctl_set_checked(obj->control, obj == radio ? TRUE : FALSE);
    }
}

void FormCtlReset(VPara* form) {
    if (form) FormCtlResetTree(form, form->firstChild);
}

void FormCtlResetTree(VPara* form, VPara* first) {
    // Without recursion: a nesting thousands deep is reset too.
    struct Pending {
        VPara* vpara;
        bool childrenDone;
    };
    std::vector<Pending> stack;
    auto pushChain = [&stack](VPara* chain) {
        size_t at = stack.size();
        for (; chain; chain = chain->next) stack.push_back({chain, false});
        // Reversed so that the first of the chain lies on top and siblings are reset in their own
        // order.
        std::reverse(stack.begin() + ptrdiff_t(at), stack.end());
    };
    pushChain(first);
    while (!stack.empty()) {
        if (!stack.back().childrenDone) {
            // Marked before the push, which may move the stack's storage. The second visit then
            // resets the paragraph itself: A with the child B and the sibling C is done as B, A,
            // C.
            stack.back().childrenDone = true;
            if (VPara* child = stack.back().vpara->firstChild) {
                pushChain(child);
                continue;
            }
        }
        VPara* vpara = stack.back().vpara;
        stack.pop_back();
        ResetText(form, vpara);
    }
}

// Resets the field of one marker and returns where the walk goes on. Other items, and markers
// shorter than a marker head, are stepped over; tag itself comes back only for an item of no
// length.
const char* FormCtlResetTag(VPara* form, const char* tag, size_t limit) {
    size_t length = ElemItemLen(tag, limit);
    if (length == 0) return tag;
    if (!ElemIsMarker(tag) || length < ELEM_MARKER_HEAD) return tag + length;
    std::string name, value, ignored;
    ViewMarkerAttr(tag, limit, "NAME", name);
    switch (ElemCode(tag)) {
        case TAG_INPUT: {
            int kind = FormCtlInputType(tag, limit);
            if (kind == OBJ_SUBMIT || kind == OBJ_RESET || kind == OBJ_IMAGE_INPUT || kind == OBJ_HIDDEN) break;
            // The look-up tells radio buttons and check boxes by their VALUE, so a missing one
            // must get its default before it.
            if (!ViewMarkerAttr(tag, limit, "VALUE", value) && (kind == OBJ_RADIO || kind == OBJ_CHECKBOX)) value = "on";
            HtmlLatin1ToHost(value.data());
            EmbeddedObj* obj = FormCtlFindObject(form, kind, name.c_str(), value.c_str());
            if (!obj || !obj->control) break;
            bool checked = ViewMarkerAttr(tag, limit, "CHECKED", ignored);
            // The object's kind decides, not the tag's: the look-up counts a text area as a text
            // field, so an INPUT tag may find a text area.
            switch (obj->kind) {
                case OBJ_CHECKBOX: xvt_ctl_set_checked(obj->control, checked ? TRUE : FALSE); break;
                case OBJ_RADIO:
                    // Checking this button unchecks the others of its name; with two CHECKED tags
                    // in a group the later one wins.
                    if (checked) FormCtlCheckRadio(form, obj);
                    break;
                case OBJ_PASSWORD: PasswordSet(obj, value.c_str()); break;
                case OBJ_TEXT: ViewHostGet().platSetText(obj->control, value.c_str()); break;
                case OBJ_TEXTAREA:
                    FormCtlSetEditText(xvt_win_get_tx(obj->control, 1), value.c_str(), int32_t(value.size()));
                    FormCtlFitTextScroll(obj->control);
                    break;
                default: break;
            }
            break;
        }
        case TAG_SELECT: {
            EmbeddedObj* obj = FormCtlFindObject(form, OBJ_SELECT, name.c_str(), "");
            if (obj && obj->control) {
                bool multiple = ViewMarkerAttr(tag, limit, "MULTIPLE", ignored);
                xvt_list_set_sel(obj->control, -1, FALSE);
                const char* end = limit == ELEM_NO_LIMIT ? nullptr : tag + limit;
                // What is left of the limit at p: with a limit of 200 and an option 50 bytes in,
                // 150. Without a limit there is none here either.
                auto left = [end](const char* p) { return end ? size_t(end - p) : ELEM_NO_LIMIT; };
                bool any = false;
                int row = 0;
                for (const char* p = FormCtlFirstOption(tag, limit); p; p = FormCtlOptionAfter(p, left(p)), ++row) {
                    if (!ViewMarkerAttr(p, left(p), "SELECTED", ignored)) continue;
                    xvt_list_set_sel(obj->control, row, TRUE);
                    any = true;
                }
                // Only a list of one choice falls back to its first row; one with MULTIPLE stays
                // without a selection.
                if (!any && !multiple) xvt_list_set_sel(obj->control, 0, TRUE);
            }
            // The span and not just the marker's length, so that the walk goes on past the options
            // of this list.
            return tag + ElemItemSpan(tag, limit);
        }
        case TAG_TEXTAREA: {
            EmbeddedObj* obj = FormCtlFindObject(form, OBJ_TEXTAREA, name.c_str(), "");
            if (obj && obj->control) {
                FormCtlFillTextArea(xvt_win_get_tx(obj->control, 1), tag, limit);
                FormCtlFitTextScroll(obj->control);
            }
            return tag + ElemItemSpan(tag, limit);
        }
        default: break;
    }
    return tag + length;
}
