/*
 * A dialog steps through the parse errors of a page, selecting the place of each in the view and
 * showing its message. Its state hangs on the dialog's data slot, which holds the PageView until
 * DocErrCreate swaps it. Collecting fills one array with head marks, then body marks in document
 * order, then tail marks, and a single index walks across all three. Showing clamps that index, so
 * a page can be collected again after its errors have changed.
 */
#include "document/docerrors.h"

#include <cstring>

#include "document/doc.h"
#include "kit/mem.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/tags.h"
#include "lib/memory.h"
#include "view/services.h"

namespace {

constexpr long SEARCHING_STRING = 625;  // "Searching for errors..."
constexpr long NO_ERRORS_STRING = 129;  // "No errors noticed."
constexpr int32_t MARK_STEP = 10;
// A message is visible text of at most this many bytes with its NUL.
constexpr size_t MESSAGE_SIZE = 100;

void SetMessage(WINDOW dlg, const char* text) {
    if (WINDOW ctl = xvt_win_get_ctl(dlg, DOC_ERR_MESSAGE)) xvt_vobj_set_title(ctl, text);
}

void SetEnabled(WINDOW dlg, long id, bool enabled) {
    if (WINDOW ctl = xvt_win_get_ctl(dlg, id)) xvt_vobj_set_enabled(ctl, enabled ? TRUE : FALSE);
}

void SetStringMessage(WINDOW dlg, long id, long size) {
    // The buffer starts as zeros, so a string that is not written shows as an empty message.
    std::string buf(size_t(size), '\0');
    xvt_res_get_str(id, buf.data(), size);
    SetMessage(dlg, buf.c_str());
}

int32_t CountCodes(const uint16_t* codes) {
    int32_t n = 0;
    while (codes && codes[n]) ++n;
    return n;
}

// Appends a mark, growing the array by its step at first and by half once
// past it, so that a page of thousands of errors is gathered in linear time.
// A mark that finds no memory is left out: false.
bool AddMark(DocErrState* state, int32_t& used, const DocErrMark& mark) {
    if (used >= state->markCapacity) {
        // The capacity runs 0, 10, 15, 22, 33 and is kept between collections, so gathering again
        // reuses the array from its start.
        int32_t grown = state->markCapacity < MARK_STEP ? MARK_STEP : state->markCapacity + state->markCapacity / 2;
        void* p = xvt_mem_realloc(state->marks, size_t(grown) * sizeof(DocErrMark));
        // The old block and its capacity stay in the state, so the marks gathered so far remain
        // usable.
        if (!p) return false;
        state->marks = static_cast<DocErrMark*>(p);
        state->markCapacity = grown;
    }
    state->marks[used++] = mark;
    return true;
}

int32_t Total(const DocErrState* state) { return state->headCount + state->markCount + state->tailCount; }

// The marks of one node's text: parse-error notes and unknown tags (not the
// raw text of a script or style they hold), stepping item by item so that a
// TEXTAREA or SELECT is one item whose inside is not visited.
void CollectText(DocErrState* state, const Elem* node, int32_t& used) {
    size_t limit = ElemTextLimit(node);
    const char* text = node->text;
    for (size_t pos = 0; pos < limit;) {
        const char* p = text + pos;
        size_t n = ElemItemSpan(p, limit - pos);
        // A span of zero would never advance pos, so the scan of this node ends.
        if (!n) break;
        // The item must hold a complete marker head before its code is read.
        if (ElemIsMarker(p) && n >= ELEM_MARKER_HEAD) {
            TagCode code = ElemCode(p);
            if (code == TAG_ERROR) {
                // A note cut short by the text's end reads its missing bytes as none.
                auto payload = [&](size_t i) -> int32_t {
                    return ELEM_MARKER_HEAD + i < n ? static_cast<unsigned char>(p[ELEM_MARKER_HEAD + i]) : -1;
                };
                int32_t high = payload(0), low = payload(1), concerned = payload(2);
                // The number is stored high byte first: payload bytes 1, 4, 20 give number 260 and
                // element code 20. With only the byte 1 present, the result is 256 and TAG_ERROR,
                // which DocErrMessage treats as no tag name.
                int32_t number = (high < 0 ? 0 : high << 8) | (low < 0 ? 0 : low);
                AddMark(state, used, {node->index, int32_t(pos), number, concerned < 0 ? int32_t(TAG_ERROR) : concerned});
            } else if (code == TAG_UNKNOWN && !ElemIsRawTextMarker(p, n)) {
                AddMark(state, used, {node->index, int32_t(pos), HTML_ERR_UNKNOWN_TAG, TAG_ERROR});
            }
        }
        pos += n;
    }
}

// Goes down to the children first, otherwise climbs to the nearest ancestor with a next sibling.
// It needs correct parent links, and ends with null once the last top-level element is done.
const Elem* PreorderNext(const Elem* e) {
    if (e->children) return e->children;
    while (e && !e->next) e = e->parent;
    return e ? e->next : nullptr;
}

// Walks the items from the start, since a position inside a marker cannot be recognised from its
// bytes alone. With items of 1, 1 and 6 bytes the walk visits 0, 1, 2 and 8, so offset 2 is
// accepted and 5 is refused. Offset 0 passes even in an empty element.
bool OnItemBoundary(const Elem* elem, int32_t offset) {
    if (offset < 0 || offset > elem->length) return false;
    size_t limit = ElemTextLimit(elem);
    if (size_t(offset) > limit) return false;
    size_t pos = 0;
    while (pos < size_t(offset)) {
        size_t n = ElemItemSpan(elem->text + pos, limit - pos);
        if (!n) return false;
        pos += n;
    }
    return pos == size_t(offset);
}

}  // namespace

// Valid only once DocErrCreate has run, because the slot holds a PageView before that. After
// DocErrDestroy it yields null, which the button handlers check.
DocErrState* DocErrStateOf(WINDOW dlg) { return reinterpret_cast<DocErrState*>(xvt_vobj_get_data(dlg)); }

std::string DocErrMessage(int32_t number, int32_t code) {
    const char* name = code == TAG_ERROR ? nullptr : HtmlTagName(code);
    if (!name) name = "";
    std::string message;
    if (const char* text = HtmlErrorText(number)) {
        message = text;
        // Only the first %s is replaced, and by plain text substitution, so a percent sign in the
        // name is never taken as a format.
        if (size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, name);
    } else {
        message = "Unknown error " + std::to_string(number) + ": " + name + "\n";
    }
    if (message.size() > MESSAGE_SIZE - 1) message.resize(MESSAGE_SIZE - 1);
    return message;
}

// The page may have been edited since the marks were collected. A missing element yields 0, 0, the
// start of the page; an element still there with an offset no longer between items yields the
// element's own start.
void DocErrMarkPlace(PageView* view, const DocErrMark& mark, int32_t* element, int32_t* offset) {
    *element = 0;
    *offset = 0;
    VPara* para = view && mark.element >= 0 ? ViewFindVPara(view, nullptr, mark.element) : nullptr;
    // The paragraph found must belong to the marked element itself, or the selection would land in
    // a different one.
    if (!para || !para->elem || para->elem->index != mark.element) return;
    *element = mark.element;
    if (OnItemBoundary(para->elem, mark.offset)) *offset = mark.offset;
}

void DocErrCreate(WINDOW dlg) {
    auto* state = static_cast<DocErrState*>(myalloc(sizeof(DocErrState)));
    // The view must be read out before the next line overwrites the slot with the state. The
    // index, array pointer and capacity are not set here and start from the zeroed allocation.
    state->view = reinterpret_cast<PageView*>(xvt_vobj_get_data(dlg));
    xvt_vobj_set_data(dlg, reinterpret_cast<long>(state));
    SetEnabled(dlg, DOC_ERR_NEXT, true);
    DocErrCollect(dlg, state);
}

void DocErrCollect(WINDOW dlg, DocErrState* state) {
    SetStringMessage(dlg, SEARCHING_STRING, 40);
    PageView* view = state->view;
    // Without a view carrying the right tag and a Doc, nothing is gathered and the dialog reports
    // no errors.
    Doc* doc = view && view->tag == PAGEVIEW_TAG ? view->doc : nullptr;
    int32_t used = 0;
    state->headCount = state->tailCount = state->markCount = 0;
    if (doc) {
        for (int32_t i = 0, n = CountCodes(doc->headErrorCodes); i < n; ++i) {
            int32_t code = doc->headErrorText ? int32_t(doc->headErrorText[i]) : int32_t(TAG_ERROR);
            // Only marks actually stored are counted, so the three counts together equal the used
            // part of the array even when memory runs out.
            if (AddMark(state, used, {DOC_ERR_HEAD, 0, doc->headErrorCodes[i], code})) ++state->headCount;
        }
        for (const Elem* e = doc->root; e; e = PreorderNext(e)) CollectText(state, e, used);
        // CollectText returns no count, so the body's share is what was added after the head. With
        // 2 head, 3 body and 1 tail marks, they occupy indexes 0 to 1, 2 to 4 and 5.
        state->markCount = used - state->headCount;
        for (int32_t i = 0, n = CountCodes(doc->tailErrorCodes); i < n; ++i) {
            int32_t code = doc->tailErrorText ? int32_t(doc->tailErrorText[i]) : int32_t(TAG_ERROR);
            if (AddMark(state, used, {DOC_ERR_TAIL, 0, doc->tailErrorCodes[i], code})) ++state->tailCount;
        }
    }
    DocErrShow(dlg, state);
}

void DocErrShow(WINDOW dlg, DocErrState* state) {
    int32_t total = Total(state);
    // The upper bound goes first: with no marks the index becomes -1 and the next line lifts it to
    // 0. If 3 marks remain and the index was 5, it becomes 2 and Next is disabled.
    if (state->current >= total) state->current = total - 1;
    if (state->current < 0) state->current = 0;
    SetEnabled(dlg, DOC_ERR_PREVIOUS, state->current > 0);
    SetEnabled(dlg, DOC_ERR_NEXT, state->current < total - 1);
    if (total == 0) {
        SetStringMessage(dlg, NO_ERRORS_STRING, 100);
        // Leaves before the array is indexed, since it may never have been allocated.
        return;
    }
    const DocErrMark& mark = state->marks[state->current];
    PageView* view = state->view;
    if (view && view->tag == PAGEVIEW_TAG && view->doc) {
        if (mark.element == DOC_ERR_HEAD) {
            ViewSelectRange(view, 0, 0, 0, 0);
        } else if (mark.element == DOC_ERR_TAIL) {
            ViewSelectDocEnd(view);
        } else {
            int32_t element = 0, offset = 0;
            DocErrMarkPlace(view, mark, &element, &offset);
            // Start and end are the same place, so this sets a position rather than selecting
            // text.
            ViewSelectRange(view, element, offset, element, offset);
        }
    }
    SetMessage(dlg, DocErrMessage(mark.number, mark.code).c_str());
}

void DocErrNext(WINDOW dlg) {
    DocErrState* state = DocErrStateOf(dlg);
    if (!state) return;
    if (state->current < Total(state) - 1) {
        ++state->current;
        DocErrShow(dlg, state);
    } else {
        // A press at the last mark, or with none, keeps the current message and selection and only
        // turns the button off.
        xvt_scr_beep();
        SetEnabled(dlg, DOC_ERR_NEXT, false);
    }
}

void DocErrPrev(WINDOW dlg) {
    DocErrState* state = DocErrStateOf(dlg);
    if (!state) return;
    if (state->current > 0) {
        --state->current;
        DocErrShow(dlg, state);
    } else {
        // Mirrors DocErrNext at the first mark; DocErrShow turns the button on again once the
        // index is above 0.
        xvt_scr_beep();
        SetEnabled(dlg, DOC_ERR_PREVIOUS, false);
    }
}

void DocErrDestroy(WINDOW dlg) {
    DocErrState* state = DocErrStateOf(dlg);
    if (!state) return;
    // A view that has handed its tools on to the window's next view holds
    // none; the window cleared the slot itself then.
    PageView* view = state->view;
    // The reference is cleared only when it names this dialog, so another dialog registered there
    // since is left alone.
    if (view && view->tag == PAGEVIEW_TAG && view->tools && view->tools->htmlErrorDialog == dlg)
        view->tools->htmlErrorDialog = NULL_WIN;
    // The slot is emptied before the memory goes, so a later DocErrStateOf finds null instead of a
    // freed state. The marks came from the kit's realloc and the state from myalloc, so each goes
    // back through its own release call.
    xvt_vobj_set_data(dlg, 0);
    xvt_mem_free(state->marks);
    MemFree(state);
}

// Frees no state itself; that is left to DocErrDestroy.
void DocErrClose(WINDOW dlg) { xvt_vobj_destroy(dlg); }
