/*
 * Changes a page's Elem tree and the VPara trees of its views between the edit hooks. Each routine
 * sets the view's selection over the old text, calls ViewBeforeEdit, makes the change, sets the
 * selection over the result and calls ViewRelayoutEdit and ViewAfterEdit. The range is a reference
 * to the selection itself, so the second Range call changes what the later hooks receive.
 */
#include "tests/support/pageedit.h"

#include <cstring>

#include "document/services.h"
#include "lib/memory.h"
#include "tests/support/viewharness.h"
#include "view/linkindex.h"
#include "view/services.h"

namespace testsupport {

namespace {

// Document order: the first child, else the next sibling, else the next sibling of the nearest
// ancestor that has one; null after the last Elem.
Elem* NextElem(Elem* e) {
    if (e->children) return e->children;
    while (e && !e->next) e = e->parent;
    return e ? e->next : nullptr;
}

void Renumber(Doc* doc) {
    int32_t index = 0;
    for (Elem* e = doc->root; e; e = NextElem(e)) e->index = index++;
}

// Walks from the root, as Elems hold no link backwards here; null when elem is the root itself.
Elem* PreviousElem(Doc* doc, const Elem* elem) {
    Elem* before = nullptr;
    for (Elem* e = doc->root; e && e != elem; e = NextElem(e)) before = e;
    return before;
}

void SetPos(TextPos& pos, VPara* vpara, int32_t offset) {
    // Clearing everything first drops flags of the earlier position, such as POS_COLLAPSED.
    pos = TextPos{};
    pos.vpara = vpara;
    pos.offset = offset;
    pos.flags = POS_PARA_VALID;
}

// The view's selection as the range from a to b, collapsed at b.
Selection& Range(PageView* view, VPara* a, int32_t offsetA, VPara* b, int32_t offsetB) {
    SetPos(view->selection.start, a, offsetA);
    SetPos(view->selection.end, b, offsetB);
    view->selection.start.flags |= POS_COLLAPSED;
    SetPos(view->caret, b, offsetB);
    return view->selection;
}

}  // namespace

void EditReplaceText(PageView* view, Elem* elem, int32_t offset, int32_t count, const std::string& bytes) {
    Doc* doc = view->doc;
    VPara* v = ViewFindVParaByElem(view, elem);
    Selection& range = Range(view, v, offset, v, offset + count);
    ViewBeforeEdit(doc, &range);
    // An insertion is typing as the editor marks it; the fast path takes
    // only that.
    if (count == 0)
        doc->flags2 |= DOC2_PLAIN_TYPING;
    else
        doc->flags2 &= uint16_t(~DOC2_PLAIN_TYPING);
    int32_t n = int32_t(bytes.size());
    // The extra byte is for the terminator. Reserving comes before elem->text is used, since the
    // block may be replaced.
    ViewPage::ReserveText(elem, elem->length - count + n + 1);
    // The tail moves with its terminator, and memmove allows the overlap. Replacing 2 bytes at 1
    // of "abcdef" by "XYZ" moves 4 bytes from 3 to 4, giving "aXYZdef". offset + count must not
    // exceed the length, or the size wraps to a huge value.
    std::memmove(elem->text + offset + n, elem->text + offset + count, size_t(elem->length - offset - count + 1));
    std::memcpy(elem->text + offset, bytes.data(), bytes.size());
    elem->length += n - count;
    doc->flags |= DOC_MODIFIED;
    Range(view, v, offset, v, offset + n);
    ViewRelayoutEdit(doc, &range);
    ViewAfterEdit(doc, &range, true);
}

Elem* EditInsertParaAfter(PageView* view, Elem* prev, const std::string& text) {
    Doc* doc = view->doc;
    VPara* pv = ViewFindVParaByElem(view, prev);
    // An empty range at the end of prev: nothing is replaced, the paragraph is added there.
    Selection& range = Range(view, pv, prev->length, pv, prev->length);
    ViewBeforeEdit(doc, &range);
    auto* e = static_cast<Elem*>(myalloc(sizeof(Elem)));
    e->code = TAG_P;
    e->parent = prev->parent;
    e->next = prev->next;
    prev->next = e;
    ViewPage::SetText(e, text);
    Renumber(doc);
    VPara* mine = nullptr;
    for (PageView* w = doc->views; w; w = w->nextView) {
        VPara* before = ViewFindVParaByElem(w, prev);
        if (!before) continue;
        auto* nv = static_cast<VPara*>(myalloc(sizeof(VPara)));
        nv->elem = e;
        nv->parent = before->parent;
        ViewJoinRunAfter(nv, before, before->parent, nullptr);
        nv->y = before->y;
        nv->next = before->next;
        before->next = nv;
        w->foundPara = nv;
        // The second Range call needs the VPara of the editing view, not that of another view of
        // the document.
        if (w == view) mine = nv;
    }
    doc->flags |= DOC_MODIFIED;
    Range(view, pv, prev->length, mine, e->length);
    ViewRelayoutEdit(doc, &range);
    ViewAfterEdit(doc, &range, true);
    return e;
}

void EditRemovePara(PageView* view, Elem* elem) {
    Doc* doc = view->doc;
    Elem* prev = PreviousElem(doc, elem);
    while (prev && prev->children) prev = PreviousElem(doc, prev);
    VPara* pv = ViewFindVParaByElem(view, prev);
    // Runs from the end of the nearest earlier Elem without children, so the break before the
    // paragraph is covered too. Such an Elem must exist, as its length is read here.
    Selection& range = Range(view, pv, prev->length, ViewFindVParaByElem(view, elem), elem->length);
    ViewBeforeEdit(doc, &range);
    for (PageView* w = doc->views; w; w = w->nextView) {
        VPara* gone = ViewFindVParaByElem(w, elem);
        if (!gone) continue;
        // Pointing at the link rather than the node lets a first child and a later sibling be
        // unlinked alike.
        VPara** link = gone->parent ? &gone->parent->firstChild : &w->root;
        while (*link != gone) link = &(*link)->next;
        *link = gone->next;
        gone->next = nullptr;
        // Otherwise the view would keep a pointer to a freed VPara.
        if (w->foundPara == gone) w->foundPara = nullptr;
        ViewRemoveLinksOf(w, elem);
        ViewFreeVPara(gone, false);
    }
    Elem** link = elem->parent ? &elem->parent->children : &doc->root;
    while (*link != elem) link = &(*link)->next;
    *link = elem->next;
    // Makes the Elem a list of one, so its former siblings are not part of what is freed.
    elem->next = nullptr;
    ElemFreeList(elem);
    Renumber(doc);
    doc->flags |= DOC_MODIFIED;
    // Both ends go to pv, since the removed paragraph's VPara no longer exists.
    Range(view, pv, prev->length, pv, prev->length);
    ViewRelayoutEdit(doc, &range);
    ViewAfterEdit(doc, &range, true);
}

}  // namespace testsupport
