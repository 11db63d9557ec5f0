#include "editor/undostep.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "document/services.h"
#include "editor/parawrap.h"
#include "editor/services.h"
#include "editor/paratree.h"
#include "editor/replace.h"
#include "editor/runblocks.h"
#include "editor/runbuffer.h"
#include "editor/selwalk.h"
#include "editor/shownviews.h"
#include "editor/undo.h"
#include "editor/viewentries.h"
#include "kit/menu.h"
#include "kit/screen.h"
#include "lib/error.h"
#include "lib/lhtml/elemtext.h"
#include "lib/memory.h"
#include "res/menus.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

int32_t DataLength(const char* data) { return data ? int32_t(ElemTextLen(data)) : 0; }

int32_t IndexOf(const TextPos& pos) { return pos.vpara && pos.vpara->elem ? pos.vpara->elem->index : -1; }

bool Collapsed(const PageView* view) { return view->selection.start.flags & POS_COLLAPSED; }

// Undo and Redo in every window showing the page, as its lists stand.
void SetMenus(Doc* doc) {
    EditForEachShownView(doc, [&](PageView* v) {
        xvt_menu_set_item_enabled(v->window, CMD_PAGE_UNDO, doc->undo ? TRUE : FALSE);
        xvt_menu_set_item_enabled(v->window, CMD_PAGE_REDO, doc->redo ? TRUE : FALSE);
    });
}

// Takes the record's text (the record keeps none).
char* TakeData(UndoRec* rec) {
    char* data = rec->data;
    rec->data = nullptr;
    return data;
}

// A plain replacement in one paragraph: the fast path may take it.
bool IsInParaReplace(const UndoRec* rec) {
    // Typed text is replayed as replaced text is (Replace All's groups hold it).
    if (!rec || (rec->kind != UNDO_REPLACE && rec->kind != UNDO_TYPING) || rec->para1 != rec->para2) return false;
    std::string_view run(rec->data ? rec->data : "", size_t(DataLength(rec->data)));
    return RunFirstBlockRecord(run) == -1;
}

// The paragraph numbered para stands in the view and holds its text
// itself: an empty container takes a run only through the replace, which
// makes its first child.
bool ParaShown(PageView* view, int32_t para) {
    Elem* elem = ViewFindElem(view->doc, para);
    return elem && elem->index == para && EditVParaOf(view, elem) && !EditIsEmptyContainer(elem);
}

void ReplayText(PageView* view, UndoRec* rec, int side) {
    Doc* doc = view->doc;
    ViewSelectRange(view, rec->para1, rec->off1, rec->para2, rec->off2);
    doc->flags |= DOC_REPLAYING;
    EditReplaceSel(view, rec->data ? rec->data : "", DataLength(rec->data), side, 0);
    doc->flags &= uint16_t(~DOC_REPLAYING);
}

// The first paragraph made again before everything from its run, as an
// edit with no insertion point makes it; that records its removal on the
// side.
void ReplayNewFirstPara(PageView* view, UndoRec* rec, int side) {
    Doc* doc = view->doc;
    SelHide(view, &view->selection);
    view->selection = Selection{};
    view->selection.start.flags |= POS_COLLAPSED;
    view->caret = TextPos{};
    doc->flags |= DOC_REPLAYING;
    EditReplaceSel(view, rec->data ? rec->data : "", DataLength(rec->data), side, 0);
    doc->flags &= uint16_t(~DOC_REPLAYING);
}

// The run that makes a paragraph again as an edit made it: the block start
// of it and of each only child made in it down to a leaf, then the leaf's
// text; the leaf in *leaf.  Null for a paragraph that holds more.
char* MadeParaRun(Elem* top, Elem** leaf) {
    EditBufReset();
    Elem* e = top;
    for (;; e = e->children) {
        EditBufPutStart(e->code, e->attributes);
        if (!e->children) break;
        if (e->text || e->children->next) return nullptr;
    }
    if (e->text) EditBufPutn(e->text, size_t(e->length));
    *leaf = e;
    return EditBufDup();
}

void ReplayAttrs(PageView* view, UndoRec* rec, int side) {
    Doc* doc = view->doc;
    if (rec->para1 < 0) {
        char* old = doc->bodyAttrs;
        doc->bodyAttrs = TakeData(rec);
        UndoAddAttrs(doc, side, -1, old);
        SiteboxRefreshDocLinks(doc, nullptr, 0);
        return;
    }
    Elem* elem = ViewFindElem(doc, rec->para1);
    VPara* vpara = elem && elem->index == rec->para1 ? EditVParaOf(view, elem) : nullptr;
    if (!vpara) {
        InternalError("Bad paragraph in UndoIt/attributes");
        return;
    }
    Selection range{};
    SelSpanVPara(vpara, &range);
    ViewBeforeEdit(doc, &range);
    char* old = elem->attributes;
    elem->attributes = TakeData(rec);
    UndoAddAttrs(doc, side, rec->para1, old);
    // What the attributes show (alignment, a list's start) is laid out anew.
    ViewRelayoutEdit(doc, &range);
    ViewAfterEdit(doc, &range, 1);
    if (elem->code == TAG_FORM) SiteboxRefreshFormLinks(doc, elem);
}

void ReplayTitle(UndoRec* rec, Doc* doc, int side) {
    char* old = doc->title;
    doc->title = TakeData(rec);
    // The old title itself is the inverse: a run of title edits recorded
    // once must come back whole on either side.
    UndoAddRec(doc, side, UNDO_HEADER, 0, 0, 0, 0, old, nullptr);
    PageWinSetDocTitle(doc, nullptr);
    DocSetModified(doc, 1);
}

void ReplayWrap(PageView* view, UndoRec* rec, int side) {
    // The container's former children, by their numbers now.
    VPara* first = ViewFindVPara(view, nullptr, rec->para1);
    VPara* last = ViewFindVPara(view, first, rec->para2);
    if (!first || !last) {
        InternalError("Bad paragraph in UndoIt/insertpara");
        return;
    }
    if (first->parent != last->parent) {
        first = first->parent;
        last = last->parent;
        // Wrapping other than siblings would take every following sibling
        // into the container: nothing is wrapped.
        if (!first || !last || first->parent != last->parent) {
            InternalError("Para nesting screwed up in _UndoIt/insertpara");
            return;
        }
    }
    ParaWrapInView(view, first, last, rec->off1, side, Collapsed(view), rec->data);
}

void ReplayGroup(PageView* view, UndoRec* rec, int side) {
    Doc* doc = view->doc;
    const UndoMarker marker = UndoMarkerOf(doc, side);
    const int savedQuiet = NestingQuiet;
    const TextPos& s = Collapsed(view) ? view->caret : view->selection.start;
    const TextPos& e = Collapsed(view) ? view->caret : view->selection.end;
    const int32_t p1 = IndexOf(s), o1 = s.offset, p2 = IndexOf(e), o2 = e.offset;
    SelHide(view, &view->selection);
    view->flags |= VIEW_SELECTION_HIDDEN;
    NestingQuiet = 1;
    const EditHeldView held = EditHoldView(view);
    UndoRec* member = rec->members;
    rec->members = nullptr;
    // A group of nothing but replacements inside paragraphs (a Replace All)
    // is laid out and painted once over its paragraphs, not once each.
    int32_t lowPara = INT32_MAX, highPara = -1;
    for (UndoRec* m = member; m; m = m->next) {
        if (!IsInParaReplace(m) || !ParaShown(view, m->para1)) {
            lowPara = INT32_MAX;
            break;
        }
        lowPara = std::min(lowPara, m->para1);
        highPara = std::max(highPara, m->para1);
    }
    const bool once = lowPara < highPara;
    Selection range{};
    if (once) {
        VPara* low = EditVParaOf(view, ViewFindElem(doc, lowPara));
        VPara* high = EditVParaOf(view, ViewFindElem(doc, highPara));
        range.start = EditPosAt(low, 0);
        range.end = EditPosAt(high, high->elem->length);
        ViewBeforeEdit(doc, &range);
    }
    while (member) {
        if (!EditHeldViewStands(view, held, false)) {
            UndoFreeList(member);
            NestingQuiet = savedQuiet;
            return;
        }
        if (IsInParaReplace(member) && ParaShown(view, member->para1)) {
            member = UndoReplaceRun(view, member, side, savedQuiet, !once);
            continue;
        }
        UndoRec* next = member->next;
        member->next = nullptr;
        if (!next) NestingQuiet = savedQuiet;
        UndoIt(view, member, side);
        member = next;
    }
    NestingQuiet = savedQuiet;
    if (!EditHeldViewStands(view, held, false)) return;
    if (once) {
        VPara* high = EditVParaOf(view, ViewFindElem(doc, highPara));
        range.end = EditPosAt(high, high->elem->length);
        ViewRelayoutEdit(doc, &range);
        ViewAfterEdit(doc, &range, 1);
    }
    if (UndoMarkerOf(doc, side) != marker) UndoEndGroupSel(doc, side, marker, p1, o1, p2, o2);
    if (rec->off1 != -1) ViewSelectRange(view, rec->para1, rec->off1, rec->para2, rec->off2);
}

}  // namespace

void UndoCmd(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (view && view->tag == PAGEVIEW_TAG && view->doc) UndoStep(view, true);
}

void UndoRedoCmd(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (view && view->tag == PAGEVIEW_TAG && view->doc) UndoStep(view, false);
}

int UndoStep(PageView* view, bool undo) {
    if (!view || !view->doc) return 0;
    // Nothing to take back: the beep, without asking the edit guard of a
    // page that was never edited.
    if (!(undo ? view->doc->undo : view->doc->redo)) {
        xvt_scr_beep();
        return 0;
    }
    EditHeldView held = EditHoldView(view);
    if (int refused = PageWinEditRefused(view)) return refused;
    if (!EditHeldViewStands(view, held)) return 0;
    Doc* doc = view->doc;
    UndoRec* rec = nullptr;
    UndoRec* rest = nullptr;
    if (undo) {
        rec = doc->undo;
        if (rec) {
            doc->undo = rec->next;
            rec->next = nullptr;
        }
    } else {
        rec = doc->redo;
        if (rec) {
            // The inverse recorded on the undo list would free the rest.
            rest = rec->next;
            rec->next = nullptr;
            doc->redo = nullptr;
        }
    }
    held = EditHoldView(view);
    UndoIt(view, rec, undo ? 1 : 0);
    if (!EditHeldViewStands(view, held, false)) {
        UndoFreeList(rest);
        return 0;
    }
    if (!undo) {
        if (doc->redo) {
            InternalError("Redoes are screwed up");
            UndoFreeList(doc->redo);
        }
        doc->redo = rest;
    }
    SetMenus(doc);
    return 0;
}

void UndoIt(PageView* view, UndoRec* rec, int side) {
    if (!rec) {
        xvt_scr_beep();
        return;
    }
    Doc* doc = view->doc;
    const EditHeldView held = EditHoldView(view);
    const bool wasCompound = view->flags & VIEW_SELECTION_HIDDEN;
    bool known = true;
    switch (rec->kind) {
        case UNDO_TYPING:
        case UNDO_REPLACE: ReplayText(view, rec, side); break;
        case UNDO_ATTRS: ReplayAttrs(view, rec, side); break;
        case UNDO_HEADER: ReplayTitle(rec, doc, side); break;
        case UNDO_FIRST_PARA: EditRemoveFirstPara(doc, side); break;
        case UNDO_FIRST_CHILD: EditRemoveFirstChild(doc, side, rec->para1); break;
        case UNDO_NEW_FIRST_PARA: ReplayNewFirstPara(view, rec, side); break;
        case UNDO_GROUP: ReplayGroup(view, rec, side); break;
        case UNDO_WRAP: {
            Elem* container = ViewFindElem(doc, rec->para1);
            if (container && container->index == rec->para1)
                ParaUnwrap(doc, container, side);
            else
                InternalError("Bad paragraph in UndoIt/unwrap");
            break;
        }
        case UNDO_PARA_KIND: {
            Elem* elem = ViewFindElem(doc, rec->para1);
            if (elem && elem->index == rec->para1) {
                SelHide(view, &view->selection);
                view->flags |= VIEW_SELECTION_HIDDEN;
                ParaSetKind(doc, elem, rec->off1, side);
            } else {
                InternalError("Bad paragraph in UndoIt/kind");
            }
            break;
        }
        case UNDO_UNWRAP: ReplayWrap(view, rec, side); break;
        default:
            known = false;
            xvt_scr_beep();
            break;
    }
    // A modal box during the step (the too-big question) may have let the
    // page go: the record is freed and nothing else is touched.
    if (!EditHeldViewStands(view, held, false)) {
        UndoFreeList(rec);
        return;
    }
    if (known) {
        if (side && (rec->flags & UNDO_CLEAN_BEFORE)) {
            DocSetModified(doc, 0);
            doc->flags &= uint16_t(~DOC_UNDO_DIRTY);
            if (doc->redo) doc->redo->flags |= UNDO_CLEAN_BEFORE;
        } else if (!side && (rec->flags & UNDO_SAVE_POINT)) {
            // Redone back to what is stored: the page is as saved again.
            DocSetModified(doc, 0);
            if (doc->undo) doc->undo->flags |= UNDO_SAVE_POINT;
        } else {
            DocSetModified(doc, 1);
        }
        // Undoing the save point's step: redoing it leads back there.
        if (side && (rec->flags & UNDO_SAVE_POINT) && doc->redo) doc->redo->flags |= UNDO_SAVE_POINT;
    }
    UndoFreeList(rec);
    // Inside a group the group settles the selection at its end.
    if (wasCompound) return;
    const bool drawn = view->selection.start.flags & POS_HIGHLIGHT_DRAWN;
    if ((view->flags & VIEW_SELECTION_HIDDEN) || (!Collapsed(view) && !drawn)) {
        view->flags &= uint16_t(~VIEW_SELECTION_HIDDEN);
        SelShow(view, &view->selection);
    }
    CaretEnable(view->window, Collapsed(view));
    EditNoteSelChange(view);
}

UndoRec* UndoReplaceRun(PageView* view, UndoRec* first, int side, int savedQuiet, bool hooks) {
    Doc* doc = view->doc;
    const int32_t para = first->para1;
    UndoRec* end = first;
    while (end && IsInParaReplace(end) && end->para1 == para) end = end->next;
    Elem* elem = ViewFindElem(doc, para);
    VPara* vpara = elem && elem->index == para ? EditVParaOf(view, elem) : nullptr;
    if (!vpara) {
        // Nothing to apply them to: reported once, the run dropped.
        InternalError("Bad paragraph in UndoReplaceRun");
        for (UndoRec* r = first; r != end;) {
            UndoRec* next = r->next;
            r->next = nullptr;
            UndoFreeList(r);
            r = next;
        }
        if (!end) NestingQuiet = savedQuiet;
        return end;
    }
    std::string text(elem->text ? elem->text : "", elem->text ? size_t(elem->length) : 0);
    int32_t lowest = INT32_MAX;
    Selection& sel = view->selection;
    sel.start = sel.end = EditPosAt(vpara, 0);
    sel.start.flags |= POS_COLLAPSED;
    if (hooks) ViewBeforeEdit(doc, &sel);
    for (UndoRec* r = first; r != end;) {
        const int32_t length = int32_t(text.size());
        int32_t off1 = r->off1, off2 = r->off2;
        if (off1 < 0 || off2 < off1 || off2 > length) {
            InternalError("Bad offset in ViewGetPosition");
            off1 = std::clamp(off1, 0, length);
            off2 = std::clamp(off2, off1, length);
        }
        const int32_t dataLength = DataLength(r->data);
        if (int64_t(length) - (off2 - off1) + dataLength > INT32_MAX - 64) {
            InternalError("Paragraph text too long in UndoReplaceRun");
            break;
        }
        char* old = EditTextAlloc(size_t(off2 - off1) + 1);
        std::memcpy(old, text.data() + off1, size_t(off2 - off1));
        EditDropRangeEntries(doc, elem, off1, off2 - off1);
        EditShiftPositions(doc, elem, off1, off2 - off1, dataLength, nullptr);
        text.replace(size_t(off1), size_t(off2 - off1), r->data ? r->data : "", size_t(dataLength));
        UndoAddReplace(doc, side, para, off1, para, off1 + dataLength, old);
        lowest = std::min(lowest, off1);
        UndoRec* next = r->next;
        r->next = nullptr;
        UndoFreeList(r);
        r = next;
        first = next;
    }
    // Members left by a text grown too long go with the run.
    for (UndoRec* r = first; r != end;) {
        UndoRec* next = r->next;
        r->next = nullptr;
        UndoFreeList(r);
        r = next;
    }
    if (text.size() + 1 > size_t(elem->capacity) || !elem->text) {
        size_t capacity = text.size() + 10 + text.size() / 8;
        char* grown = EditTextAlloc(capacity);
        MemFree(elem->text);
        elem->text = grown;
        elem->capacity = int32_t(capacity);
    }
    std::memcpy(elem->text, text.data(), text.size());
    elem->length = int32_t(text.size());
    elem->text[elem->length] = '\0';
    if (lowest == INT32_MAX) lowest = 0;
    sel.start = sel.end = EditPosAt(vpara, lowest);
    sel.start.flags |= POS_COLLAPSED;
    view->caret = EditPosAt(vpara, lowest);
    if (!end) NestingQuiet = savedQuiet;
    if (hooks) {
        ViewRelayoutEdit(doc, &sel);
        ViewAfterEdit(doc, &sel, 1);
    }
    return end;
}

void EditRemoveFirstChild(Doc* doc, int side, int32_t container) {
    Elem* parent = doc ? ViewFindElem(doc, container) : nullptr;
    Elem* gone = parent && parent->index == container ? parent->children : nullptr;
    PageView* view = nullptr;
    EditForEachShownView(doc, [&](PageView* v) {
        if (!view) view = v;
    });
    // The child and the only children made in it, down to a leaf.
    Elem* leaf = nullptr;
    char* run = gone && !gone->next && view ? MadeParaRun(gone, &leaf) : nullptr;
    VPara* leafV = run ? EditVParaOf(view, leaf) : nullptr;
    VPara* parentV = leafV ? EditVParaOf(view, parent) : nullptr;
    if (!parentV) {
        MemFree(run);
        InternalError("Bad paragraph in UndoIt/child");
        return;
    }
    Selection sel{};
    sel.start = EditPosAt(leafV, 0);
    sel.end = EditPosAt(leafV, leaf->length);
    ViewBeforeEdit(doc, &sel);
    EditForEachShownView(doc, [&](PageView* v) {
        VPara* holder = EditVParaOf(v, parent);
        if (!holder || !holder->firstChild || holder->firstChild->elem != gone) return;
        TextPos refuge = EditPosAt(holder, 0);
        EditFreeVPara(v, &holder->firstChild, holder->firstChild, v == view, &refuge);
    });
    EditFreeElem(doc, nullptr, gone);
    EditRenumberElemsFrom(parent);
    Selection& own = view->selection;
    own.start = own.end = EditPosAt(parentV, 0);
    own.start.flags |= POS_COLLAPSED;
    view->caret = own.end;
    UndoAddReplace(doc, side, container, 0, container, 0, run);
    Selection range = own;
    ViewRelayoutEdit(doc, &range);
    ViewAfterEdit(doc, &range, 1);
}

void EditRemoveFirstPara(Doc* doc, int side) {
    if (!doc || !doc->root) return;
    PageView* view = nullptr;
    EditForEachShownView(doc, [&](PageView* v) {
        if (!view) view = v;
    });
    if (!view || !view->root) return;
    VPara* firstV = view->root;
    Selection sel{};
    sel.start = EditPosAt(firstV, 0);
    if (firstV->next) {
        sel.end = EditPosAt(firstV->next, 0);
    } else {
        VPara* last = ViewLastLeaf(firstV);
        sel.end = EditPosAt(last, last && last->elem ? last->elem->length : 0);
    }
    EditSelToRun(view, &sel, 0);
    char* run = EditBufDup();
    ViewBeforeEdit(doc, &sel);
    Elem* gone = doc->root;
    // As it was made (the steps after its making are undone): its redo
    // makes it again before everything.  A run replayed at paragraph 0
    // would go into the first leaf of a container standing there.
    Elem* leaf = nullptr;
    char* made = MadeParaRun(gone, &leaf);
    // The views' paragraphs go first: freeing one reads its Elem.
    EditForEachShownView(doc, [&](PageView* v) {
        VPara* old = v->root;
        if (!old || old->elem != gone) return;
        TextPos refuge = EditPosAt(old->next ? ViewFirstLeaf(old->next) : nullptr, 0);
        EditFreeVPara(v, &v->root, old, v == view, old->next ? &refuge : nullptr);
    });
    EditFreeElem(doc, nullptr, gone);
    EditRenumberElems(doc);
    Selection& own = view->selection;
    own.start.vpara = own.end.vpara;
    own.start.offset = own.end.offset;
    own.start.flags |= POS_COLLAPSED;
    if (made) {
        MemFree(run);
        UndoAddNewFirstPara(doc, side, made);
    } else {
        UndoAddReplace(doc, side, 0, 0, 0, 0, run);
    }
    Selection range = own;
    ViewRelayoutEdit(doc, &range);
    ViewAfterEdit(doc, &range, 1);
}
