/*
 * Carries out the paragraph-format commands on a page view: headings, lists, list entries and
 * blocks, with type styles simply passed on. A command first asks Refused, then opens a FormatStep
 * that makes its edits one undo step, and brings the selection onto whole leaf paragraphs. From
 * there the work goes to ApplyKind, which splits paragraphs and calls ViewAlterParaList to rename,
 * unwrap or wrap containers, to ParaRemoveKind, or to EditReplaceSel with a run of start and end
 * marks. These workers take their range from view->selection, so it must be set before they are
 * called. A question or an edit can end the view, so a held view is checked before the view is
 * used again.
 */
#include "editor/format.h"

#include <algorithm>
#include <string>

#include "document/services.h"
#include "editor/parawrap.h"
#include "editor/replace.h"
#include "editor/runbuffer.h"
#include "editor/selelems.h"
#include "editor/selwalk.h"
#include "editor/shownviews.h"
#include "editor/typestyle.h"
#include "editor/typing.h"
#include "editor/services.h"
#include "editor/undo.h"
#include "editor/undostep.h"
#include "kit/screen.h"
#include "lib/error.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

constexpr long STR_MOVE = 373;              // "Move"
constexpr long STR_MOVE_ENTRIES = 375;      // "Do you want all list entries, ... moved from the list?"
constexpr long STR_SAME_PARENT = 377;       // "All paragraphs in the selection must be in the same list or header."
constexpr long STR_SELECT_WHOLE = 379;      // "The entire list or header must be selected."
constexpr long STR_EACH_PARAGRAPH = 381;    // "Please select each paragraph individually."
constexpr long STR_HEADING_IN_BLOCK = 637;  // "Headings cannot be put inside a preformatted paragraph or quote."
constexpr long STR_LIST_IN_BLOCK = 639;     // "Lists may not be put inside a heading, preformatted paragraph or quote."

// Set by ViewAlterParaList when it made a new container rather than
// changing one: only a new list at the page's end gets a paragraph after it.
bool g_madeContainer = false;

// Emptiness is a flag on the start position, not a comparison of the two ends: CoverCaretPara
// makes a selection that spans a whole paragraph and still counts as empty.
bool Collapsed(const PageView* view) { return view->selection.start.flags & POS_COLLAPSED; }
bool InRange(int code, int low, int high) { return code >= low && code <= high; }
// A missing paragraph or one without an Elem counts as TAG_P, so callers can test the kind without
// checking for null first.
int KindOf(const VPara* v) { return v && v->elem ? int(v->elem->code) : int(TAG_P); }
bool IsEntry(int kind) { return InRange(kind, FORMAT_ENTRY_FIRST, FORMAT_ENTRY_LAST); }
bool IsList(int kind) { return InRange(kind, FORMAT_LIST_FIRST, FORMAT_LIST_LAST); }
bool IsDefinitionList(int kind) { return kind == TAG_DL || kind == TAG_DLC; }
int32_t LengthOf(const VPara* v) { return v && v->elem ? v->elem->length : 0; }

// A start mark is four bytes, two of them zero, so a run must be handed on with its size and never
// as a zero-terminated string. The initializer list keeps the zeros in the string.
std::string Start(int kind) { return std::string{char(ELEM_MARK), 0, 0, char(kind)}; }
// An end mark is five bytes: it carries TAG_END and then the kind it closes.
std::string End(int kind) { return std::string{char(ELEM_MARK), 0, 1, char(TAG_END), char(kind)}; }

// The paragraph a command works on: the caret's with an empty selection,
// else the selection end's.
VPara* CaretPara(const PageView* view) { return Collapsed(view) ? view->caret.vpara : view->selection.end.vpara; }
// The paragraph the selection starts in (the caret's when it is empty).
VPara* StartPara(const PageView* view) { return Collapsed(view) ? view->caret.vpara : view->selection.start.vpara; }

// The guard, and whether the view still stands once its question (a
// protected page) is answered.
bool Refused(PageView* view) {
    if (!view || !view->doc) return true;
    // The hold is taken before the guard runs, because the guard may ask the user something and
    // the view may be gone by the time it is answered.
    EditHeldView held = EditHoldView(view);
    if (PageWinEditRefused(view)) return true;
    return !EditHeldViewStands(view, held);
}

// One command as one undo step: the selection as it was before is what
// Undo gives back.
class FormatStep {
public:
    explicit FormatStep(PageView* view) : view_(view), held_(EditHoldView(view)) {
        doc_ = view->doc;
        marker_ = UndoMarkerOf(doc_, 0);
        const TextPos& a = Collapsed(view) ? view->caret : view->selection.start;
        const TextPos& b = Collapsed(view) ? view->caret : view->selection.end;
        // The ends are kept as Elem indexes and offsets, not as VPara pointers, since the command
        // is about to rearrange the paragraphs. An end without a paragraph is kept as -1.
        p1_ = a.vpara && a.vpara->elem ? a.vpara->elem->index : -1;
        o1_ = a.offset;
        p2_ = b.vpara && b.vpara->elem ? b.vpara->elem->index : -1;
        o2_ = b.offset;
    }
    // Runs on every way out of a command, early returns included. A view that no longer stands is
    // left alone, document and undo list too.
    ~FormatStep() {
        if (!EditHeldViewStands(view_, held_, false)) return;
        // An unchanged marker means that nothing was recorded since the constructor, so a command
        // that was turned down leaves no empty step behind.
        if (UndoMarkerOf(doc_, 0) != marker_) UndoEndGroupSel(doc_, 0, marker_, p1_, o1_, p2_, o2_);
        EditNoteSelChange(view_);
    }
    FormatStep(const FormatStep&) = delete;
    FormatStep& operator=(const FormatStep&) = delete;

private:
    PageView* view_;
    EditHeldView held_;
    Doc* doc_;
    UndoMarker marker_;
    int32_t p1_, o1_, p2_, o2_;
};

// An empty selection is made to run over the caret's paragraph, still
// marked empty, so that the commands that cover paragraphs see it whole.
void CoverCaretPara(PageView* view) {
    // Without a caret paragraph the selection stays as it is. The caret itself is not moved, only
    // the selection around it.
    VPara* para = view->caret.vpara;
    if (!para) return;
    Selection sel{EditPosAt(para, 0), EditPosAt(para, LengthOf(para))};
    sel.start.flags |= POS_COLLAPSED;
    view->selection = sel;
}

// Return at the position: its paragraph splits there, the caret at the
// start of the part after it.
bool SplitAt(PageView* view, const TextPos& at) {
    // EditNewPara works from the caret and an empty selection, so both are set to the position
    // first. False means that the view did not outlast the split and must not be touched again.
    view->caret = at;
    view->caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
    view->selection.start = view->selection.end = view->caret;
    view->selection.start.flags |= POS_COLLAPSED;
    EditHeldView held = EditHoldView(view);
    EditNewPara(view);
    return EditHeldViewStands(view, held, false);
}

// The two ancestors (or the paragraphs themselves) of a and b that are
// siblings, the first not after the last; false when there are none.
bool SiblingsOver(VPara* a, VPara* b, VPara** first, VPara** last) {
    // Works outwards from a and takes the first level where an ancestor of b has the same parent.
    // For paragraphs in two entries of one list, the paragraphs have different parents but the
    // entries share the list, so the entries are the answer. Two top-level items share the null
    // parent and count as siblings.
    for (VPara* x = a; x; x = x->parent)
        for (VPara* y = b; y; y = y->parent)
            if (x->parent == y->parent) {
                // Walking forward from x proves the order: if y is not met, it stands before x and
                // the pair is refused.
                for (VPara* v = x; v; v = v->next)
                    if (v == y) {
                        *first = x;
                        *last = y;
                        return true;
                    }
                return false;
            }
    // Reached only when a or b is null, as the outermost ancestors of two paragraphs both have a
    // null parent.
    return false;
}

// The child of the container that holds the paragraph, and the one before
// it; null when the paragraph is not below the container.
VPara* ChildHolding(VPara* container, VPara* para, VPara** before) {
    *before = nullptr;
    // A null "before" together with a child found means that the paragraph is in the container's
    // first child.
    for (VPara* c = container ? container->firstChild : nullptr; c; c = c->next) {
        if (VParaIsAncestor(c, para)) return c;
        *before = c;
    }
    *before = nullptr;
    return nullptr;
}

void ShowSel(PageView* view) {
    // The paragraphs may have moved, so the positions' stored geometry is marked stale before
    // anything is shown from it.
    view->selection.start.flags &= uint16_t(~POS_GEOMETRY_VALID);
    view->selection.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
    if (Collapsed(view)) {
        SelShowCaret(view);
        return;
    }
    Selection sel = view->selection;
    SelSet(view, &sel);
    SelShow(view, &view->selection);
}

// A collapsed selection at the position, the caret there.
void PutCaret(PageView* view, const TextPos& at) {
    // Changes the state only: nothing is drawn or scrolled, so a caller must hide an old highlight
    // before and show the caret after.
    view->caret = at;
    view->caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
    Selection sel{view->caret, view->caret};
    sel.start.flags |= POS_COLLAPSED;
    view->selection = sel;
}

}  // namespace

void EditTypeStyleCmd(PageView* view, int code) {
    if (Refused(view)) return;
    if (code == 0)
        EditPlainStyle(view);
    else
        EditToggleTypeStyleCode(view, code);
}

bool ParaInsideKind(PageView* view, int low, int high) {
    // The walk begins with the paragraph itself. For a selection that is not empty it is the end's
    // paragraph that is tested, not the start's.
    for (VPara* v = view ? CaretPara(view) : nullptr; v; v = v->parent)
        if (InRange(KindOf(v), low, high)) return true;
    return false;
}

// True only when both ends lie in direct children of one container: the start at the beginning of
// the first child, the end at the end of the last. A selection whose ends are in different entries
// of a list fails, because the paragraphs' parents differ.
bool SelCoversBlock(PageView* view, int low, int high) {
    const Selection& sel = view->selection;
    VPara* s = sel.start.vpara;
    VPara* e = sel.end.vpara;
    if (!s || !e || !s->parent || s->parent != e->parent) return false;
    VPara* block = s->parent;
    return block->firstChild == s && EditPosAtParaStart(&sel.start) && !e->next && EditPosAtParaEnd(&sel.end) &&
           InRange(KindOf(block), low, high);
}

// Three corrections that build on each other: a missing start becomes the root, a container
// becomes its first leaf, and a start at the very end of a paragraph moves on to the next leaf.
void SelStartToLeaf(PageView* view, Selection* sel) {
    if (!view) return;
    Selection* s = sel ? sel : &view->selection;
    TextPos& start = s->start;
    bool changed = false;
    if (!start.vpara && view->root) {
        start.vpara = view->root;
        start.offset = 0;
        changed = true;
    }
    if (start.vpara && start.vpara->firstChild) {
        start.vpara = ViewFirstLeaf(start.vpara);
        start.offset = 0;
        changed = true;
    }
    // With a 12-character paragraph selected from offset 12 into the next one, no text of the
    // first is covered, so the start goes to offset 0 of the next leaf. An empty paragraph is
    // exempt, since its end is also its start, and so is a selection within one paragraph.
    if (start.vpara && s->end.vpara != start.vpara && LengthOf(start.vpara) > 0 && EditPosAtParaEnd(&start)) {
        if (VPara* next = ViewNextLeaf(start.vpara)) {
            start.vpara = next;
            start.offset = 0;
            changed = true;
        }
    }
    if (!changed) return;
    start.flags &= uint16_t(~POS_GEOMETRY_VALID);
    // A changed selection of the caller's own is also copied into the view; an unchanged one
    // leaves the view's selection as it was.
    if (s != &view->selection) view->selection = *s;
}

// Pulls back an end that stands at offset 0 of the first leaf after a block. With a list of A and
// B followed by paragraph C, a selection from A to the start of C ends after B instead, so that
// the list counts as covered and C is not drawn in.
void SelTrimEndToBlock(PageView* view) {
    Selection& sel = view->selection;
    if (Collapsed(view) || !sel.start.vpara || !sel.end.vpara || !sel.end.vpara->elem || sel.end.offset != 0) return;
    VPara* v = sel.start.vpara;
    // Inside an entry the siblings to walk are the entries, not the paragraphs within one.
    if (v->parent && IsEntry(KindOf(v->parent))) v = v->parent;
    const int32_t endIndex = sel.end.vpara->elem->index;
    while (v->next && v->next->elem && v->next->elem->index < endIndex) v = v->next;
    // The end is moved only if the walk reached the block's last child and the end's paragraph is
    // exactly the first leaf of what follows the block.
    if (v->next || !v->parent || !v->parent->next || ViewFirstLeaf(v->parent->next) != sel.end.vpara) return;
    VPara* last = ViewLastLeaf(v);
    if (!last) return;
    sel.end = EditPosAt(last, LengthOf(last));
}

std::string RunCloseLevels(const std::string& run, const VPara* leaf, const VPara* container) {
    std::string prefix;
    // The marks are gathered from the leaf outwards, the container's included. A paragraph in an
    // entry of a list gives three end marks, 15 bytes, ahead of the run. If the container is not
    // above the leaf, every level up to the root is closed.
    for (const VPara* v = leaf; v; v = v->parent) {
        prefix += End(KindOf(v));
        if (v == container) break;
    }
    return prefix + run;
}

bool VParaHasFollower(const VPara* vpara) {
    // A next sibling at any level counts, so the last paragraph of a list has a follower when
    // something stands after the list.
    for (const VPara* v = vpara; v; v = v->parent)
        if (v->next) return true;
    return false;
}

void FormPalExitAfterForm(PageView* view) {
    if (!view || !view->doc) return;
    const bool wasEmpty = Collapsed(view);
    Selection kept = view->selection;
    TextPos keptCaret = view->caret;
    // PageWinExitFormat is to work at the selection's end, so the highlight is taken down and an
    // empty selection put there. The real selection waits in the copy.
    if (!wasEmpty) {
        SelHide(view, &view->selection);
        PutCaret(view, view->selection.end);
    } else {
        view->selection.start.flags |= POS_COLLAPSED;
    }
    EditHeldView held = EditHoldView(view);
    PageWinExitFormat(view->window);
    if (!EditHeldViewStands(view, held, false)) return;
    if (!wasEmpty) {
        // The highlight was hidden above, so the kept copy must not claim that it is still drawn;
        // ShowSel then shows it again.
        kept.start.flags &= uint16_t(~(POS_GEOMETRY_VALID | POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
        kept.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
        view->caret = kept.end;
        view->selection = kept;
        ShowSel(view);
    } else {
        PutCaret(view, keptCaret);
        SelScrollToCaret(view);
    }
}

// Changes the container in place when the selection covers all of it and its kind lies in low to
// high; otherwise wraps the selected siblings in a new one. TAG_P only unwraps, and gives null
// even on success, as no container is left to answer with.
VPara* ViewAlterParaList(PageView* view, int kind, int low, int high) {
    if (!view || !view->doc) return nullptr;
    Doc* doc = view->doc;
    g_madeContainer = false;
    UndoMarker marker = UndoMarkerOf(doc, 0);
    // Must come before the selection is copied, since the cover test and the search for siblings
    // use the copy.
    SelTrimEndToBlock(view);
    const Selection sel = view->selection;
    VPara* start = sel.start.vpara;
    VPara* end = sel.end.vpara ? sel.end.vpara : start;
    if (!start) return nullptr;
    VPara* container = start->parent;
    // Paragraphs of a list sit in entries, so the list is one level further up than the parent.
    if (IsList(kind) && container && IsEntry(KindOf(container))) container = container->parent;
    VPara* answer = nullptr;
    if (container && InRange(KindOf(container), low, high) && SelCoversVParaTree(&sel, container)) {
        if (kind == TAG_P) {
            ParaUnwrapInView(view, container, 0);
        } else {
            const int old = KindOf(container);
            // Entries take turns as terms and definitions by their place among the children: four
            // entries become DT, DD, DT, DD. Going the other way, each DT or DD becomes a plain
            // LI.
            if (IsDefinitionList(kind) && (old == TAG_OL || old == TAG_UL || InRange(old, '2', '3'))) {
                int i = 0;
                for (VPara* c = container->firstChild; c; c = c->next, ++i)
                    if (IsEntry(KindOf(c))) ParaSetKindInView(view, c, i % 2 ? TAG_DD : TAG_DT, 0);
            } else if (IsList(kind) && !IsDefinitionList(kind) && IsDefinitionList(old)) {
                for (VPara* c = container->firstChild; c; c = c->next)
                    if (IsEntry(KindOf(c))) ParaSetKindInView(view, c, TAG_LI, 0);
            }
            ParaSetKindInView(view, container, kind, 0);
            answer = container;
        }
    } else if (kind == TAG_P) {
        MsgError(STR_SELECT_WHOLE);
        return nullptr;
    } else {
        VPara* first = nullptr;
        VPara* last = nullptr;
        if (!SiblingsOver(start, end, &first, &last)) {
            InternalError("Para nesting screwed up in ViewAlterParaList");
            return nullptr;
        }
        const bool empty = Collapsed(view);
        ParaWrapInView(view, first, last, kind, 0, empty);
        // After the wrap the first sibling's parent must be the new container. This is checked
        // because the next steps walk its children.
        VPara* made = first->parent;
        if (!made || KindOf(made) != kind) {
            InternalError("Para nesting screwed up in ViewAlterParaList");
            return nullptr;
        }
        if (IsList(kind)) {
            int i = 0;
            for (VPara* c = made->firstChild; c; ++i) {
                // The next child is read before the wrap, because afterwards c sits inside its new
                // entry and its next pointer no longer leads through the list.
                VPara* next = c->next;
                if (!IsEntry(KindOf(c)))
                    ParaWrapInView(view, c, c, IsDefinitionList(kind) ? (i % 2 ? TAG_DD : TAG_DT) : TAG_LI, 0, empty);
                c = next;
            }
        }
        g_madeContainer = true;
        answer = made;
    }
    // The marker dates from before the first change, so the container and its entries are undone
    // together.
    UndoEndGroup(doc, 0, marker);
    view->selection.start.flags &= uint16_t(~POS_GEOMETRY_VALID);
    view->selection.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
    return answer;
}

// The worker of the commands that make paragraphs of a kind; answers the
// container changed or made.
static VPara* ApplyKind(PageView* view, int kind, int low, int high) {
    if (!view || !view->doc) return nullptr;
    Doc* doc = view->doc;
    UndoMarker marker = UndoMarkerOf(doc, 0);
    const bool empty = Collapsed(view);
    TextPos start = view->selection.start;
    TextPos end = view->selection.end;
    VPara* s = start.vpara;
    VPara* e = end.vpara;
    // The heading commands are told apart by the low end of their range alone, so callers must
    // pass FORMAT_HEADING_FIRST for them.
    const bool heading = low == FORMAT_HEADING_FIRST;
    if (s && e && s->parent != e->parent) {
        // A null parent, which is a top-level paragraph, is not sealed. A heading command may
        // therefore span different parents as long as neither end sits directly in a container of
        // this range.
        auto sealed = [](const VPara* p) { return p && InRange(KindOf(p), FORMAT_BLOCK_FIRST, TAG_FORM); };
        if (heading && (sealed(s->parent) || sealed(e->parent))) {
            MsgError(STR_SAME_PARENT);
            return nullptr;
        }
        // For lists, ends with different parents are accepted when the grandparents agree, as for
        // two entries of the same list. Other kinds need one common parent.
        if (!heading && !(s->parent && e->parent && IsList(kind) && s->parent->parent == e->parent->parent)) {
            MsgError(STR_SAME_PARENT);
            return nullptr;
        }
    }
    SelHide(view, &view->selection);
    EditHeldView held = EditHoldView(view);
    // Only the selected text takes the kind: the paragraphs it starts and
    // ends inside are split there first.  The end stays where the text goes
    // while the start's paragraph splits.
    if (!empty && s && !EditPosAtParaStart(&start)) {
        // With characters 2 to 4 of "abcdef" selected, this split leaves "ab" and "cdef", and the
        // tracked end becomes offset 2 of "cdef".
        EditTrackedPos trackEnd(view, &end);
        if (!SplitAt(view, start)) return nullptr;
        start = view->caret;
    }
    if (!empty && e && !EditPosAtParaEnd(&end)) {
        EditTrackedPos trackStart(view, &start);
        if (!SplitAt(view, end)) return nullptr;
        // The second split leaves "cd" and "ef" with the caret in "ef". The selected text is now
        // the leaf before the caret, so the end is set to the end of "cd".
        VPara* before = ViewPrevLeaf(view->root, view->caret.vpara);
        if (before) end = EditPosAt(before, LengthOf(before));
    }
    if (!EditHeldViewStands(view, held, false)) return nullptr;
    if (!start.vpara && end.vpara) start = EditPosAt(view->root, 0);
    Selection sel{start, end};
    // The selection was hidden and its paragraphs may have been split, so the old drawing flags
    // are dropped. The empty mark is put back from the value read at the start, as SplitAt sets
    // flags of its own.
    sel.start.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN | POS_GEOMETRY_VALID));
    sel.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
    if (empty) sel.start.flags |= POS_COLLAPSED;
    view->selection = sel;
    VPara* answer = nullptr;
    if (heading && sel.start.vpara && sel.end.vpara && sel.start.vpara->parent != sel.end.vpara->parent) {
        // Each top-level item from the start's to the end's becomes a
        // heading of its own.
        VPara* item = sel.start.vpara;
        while (item->parent) item = item->parent;
        bool reached = false;
        while (item && !reached) {
            // Both the next item and whether this one holds the end are read before the change,
            // since wrapping puts the item below a new heading.
            VPara* next = item->next;
            reached = VParaIsAncestor(item, sel.end.vpara);
            Selection span{};
            SelSpanVPara(item, &span);
            // ViewAlterParaList takes its range from the view, so the selection is lent to each
            // item in turn and restored after the loop.
            view->selection = span;
            answer = ViewAlterParaList(view, kind, low, high);
            if (!EditHeldViewStands(view, held, false)) return nullptr;
            item = next;
        }
        view->selection = sel;
        UndoEndGroup(doc, 0, marker);
        if (!reached) MsgError(STR_SAME_PARENT);
    } else {
        answer = ViewAlterParaList(view, kind, low, high);
        if (!EditHeldViewStands(view, held, false)) return nullptr;
    }
    ShowSel(view);
    EditNoteSelChange(view);
    return answer;
}

void ParaApplyKind(PageView* view, int kind, int low, int high) { ApplyKind(view, kind, low, high); }

void ParaRemoveKind(PageView* view, int low, int high) {
    if (!view || !view->doc) return;
    Doc* doc = view->doc;
    UndoMarker marker = UndoMarkerOf(doc, 0);
    VPara* para = StartPara(view);
    // Climbs to the nearest container in the range. It must have children, so a bare leaf is
    // passed over whatever its kind. Finding none only beeps.
    VPara* container = para;
    while (container && !(container->firstChild && InRange(KindOf(container), low, high))) container = container->parent;
    if (!para || !container) {
        xvt_scr_beep();
        return;
    }
    const bool list = IsList(KindOf(container));
    // A selection that starts in the first child leaves nothing to keep in front of it, so the
    // whole container is dissolved, whether the paragraph is the child itself or sits in the first
    // entry.
    if (container->firstChild == para || container->firstChild == para->parent) {
        SelHide(view, &view->selection);
        // The entries go before their list, so that none is left standing without one.
        if (list)
            for (VPara* c = container->firstChild; c;) {
                VPara* next = c->next;
                if (IsEntry(KindOf(c))) ParaUnwrapInView(view, c, 0);
                c = next;
            }
        ParaUnwrapInView(view, container, 0);
        UndoEndGroup(doc, 0, marker);
        ShowSel(view);
        return;
    }
    // The paragraphs from the selection's on leave the container and follow
    // it.
    const bool empty = Collapsed(view);
    if (!empty) SelHide(view, &view->selection);
    VPara* concerned = empty ? para : view->selection.end.vpara;
    // A selection that runs out of the container counts only as far as the container's last
    // paragraph.
    if (!VParaIsAncestor(container, concerned)) concerned = ViewLastLeaf(container);
    EditHeldView held = EditHoldView(view);
    // More than the selected paragraphs will leave when others follow in the same container or
    // entry, or further entries follow in the list. Only then is the user asked, and any answer
    // but 1 leaves the page unchanged.
    if (concerned && (concerned->next || (list && concerned->parent && concerned->parent->next))) {
        if (MsgAskIds(STR_MOVE, STR_MOVE, STR_CANCEL, 0, 0, 0, STR_MOVE_ENTRIES) != 1) {
            if (EditHeldViewStands(view, held) && !empty) ShowSel(view);
            return;
        }
        if (!EditHeldViewStands(view, held)) return;
    }
    VPara* before = nullptr;
    // The first child was mostly dealt with above, but a paragraph nested more deeply in it still
    // arrives here with no child before it, and nothing is done.
    VPara* child = ChildHolding(container, para, &before);
    if (!child || !before) {
        if (!empty) ShowSel(view);
        return;
    }
    // The container is taken apart and put together again around the
    // children before the one the selection starts in: the moved children
    // (for a list, what its entries held) then follow it where they stand,
    // inside whatever holds the container, and no text is cut or pasted.
    Elem* keptFirst = container->firstChild->elem;
    Elem* keptLast = before->elem;
    Elem* box = container->elem;
    const int kind = KindOf(container);
    // Copied as text before the unwrap, because the container's Elem does not outlive it and the
    // new container must carry the same attributes.
    const std::string attributes = box->attributes ? box->attributes : "";
    if (list)
        for (VPara* c = child; c;) {
            VPara* next = c->next;
            if (IsEntry(KindOf(c))) ParaUnwrapInView(view, c, 0);
            c = next;
        }
    ParaUnwrapInView(view, container, 0);
    // The kept children are found again by their Elems, as their VParas from before the unwrapping
    // may not be used any more.
    VPara* first = EditVParaOf(view, keptFirst);
    VPara* last = EditVParaOf(view, keptLast);
    if (!first || !last) {
        InternalError("Para nesting screwed up in ParaRemoveKind");
        return;
    }
    ParaWrapInView(view, first, last, kind, 0, empty, attributes.c_str());
    UndoEndGroup(doc, 0, marker);
    if (!empty) ShowSel(view);
}

void ParaSetHeading(PageView* view, int level) {
    // Level 0 takes the heading away, and 1 to 6 set it. Anything else is ignored.
    if (Refused(view) || level < 0 || level > 6) return;
    if (level && ParaInsideKind(view, FORMAT_BLOCK_FIRST, FORMAT_BLOCK_LAST)) {
        MsgError(STR_HEADING_IN_BLOCK);
        return;
    }
    if (level == 0) {
        if (!StartPara(view) && !view->root) return;
        FormatStep step(view);
        ParaRemoveKind(view, FORMAT_HEADING_FIRST, FORMAT_HEADING_LAST);
        return;
    }
    FormatStep step(view);
    if (Collapsed(view)) {
        EditEnsureInsertPoint(view);
        CoverCaretPara(view);
    }
    // A heading may change its level only when it is covered whole, since ViewAlterParaList then
    // renames it in place; a part of it would be wrapped in a second heading. With just a caret,
    // CoverCaretPara has already covered its paragraph.
    if (ParaInsideKind(view, FORMAT_HEADING_FIRST, FORMAT_HEADING_LAST) &&
        !SelCoversBlock(view, FORMAT_HEADING_FIRST, FORMAT_HEADING_LAST)) {
        MsgErrorf("You may not put a heading inside another");
        return;
    }
    if (!Collapsed(view)) SelStartToLeaf(view, nullptr);
    // Level 3 gives FORMAT_HEADING_FIRST + 2.
    ApplyKind(view, FORMAT_HEADING_FIRST + level - 1, FORMAT_HEADING_FIRST, FORMAT_HEADING_LAST);
}

void ParaSetList(PageView* view, int kind) {
    if (Refused(view)) return;
    if (ParaInsideKind(view, FORMAT_HEADING_FIRST, FORMAT_HEADING_LAST) ||
        ParaInsideKind(view, FORMAT_BLOCK_FIRST, FORMAT_BLOCK_LAST)) {
        MsgError(STR_LIST_IN_BLOCK);
        return;
    }
    FormatStep step(view);
    if (kind == 0) {
        ParaRemoveKind(view, FORMAT_LIST_FIRST, FORMAT_LIST_LAST);
        return;
    }
    VPara* para = CaretPara(view);
    if (Collapsed(view) && para && para->parent && IsEntry(KindOf(para->parent))) {
        // A nested list at the caret, after the entry: the text after the
        // caret goes into its first entry.
        const int entry = IsDefinitionList(kind) ? TAG_DT : TAG_LI;
        // The levels are closed from the inside out, the paragraph and then its entry, and the new
        // ones opened from the outside in, so the run stays properly nested.
        const std::string run = End(TAG_P) + End(KindOf(para->parent)) + Start(kind) + Start(entry) + Start(TAG_P) +
                                End(TAG_P) + End(entry) + End(kind);
        EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0);
        return;
    }
    if (Collapsed(view)) {
        EditEnsureInsertPoint(view);
        CoverCaretPara(view);
    } else {
        SelStartToLeaf(view, nullptr);
    }
    EditHeldView held = EditHoldView(view);
    VPara* made = ApplyKind(view, kind, FORMAT_LIST_FIRST, FORMAT_LIST_LAST);
    // A list that only changed its kind gets no paragraph after it, nor does a new one with
    // something behind it on the page.
    if (!made || !g_madeContainer || !EditHeldViewStands(view, held, false)) return;
    if (!VParaHasFollower(ViewLastLeaf(made))) FormPalExitAfterForm(view);
}

void ParaSetTerm(PageView* view) { ParaSetEntry(view, TAG_DT); }
// TAG_LI serves both cases: ParaSetEntry turns it into TAG_DD inside a definition list and keeps
// it as a plain entry in other lists.
void ParaSetDefinition(PageView* view) { ParaSetEntry(view, TAG_LI); }

void ParaSetEntry(PageView* view, int kind) {
    if (Refused(view)) return;
    FormatStep step(view);
    VPara* para = CaretPara(view);
    if (!para) {
        EditEnsureInsertPoint(view);
        para = view->root;
    }
    if (!para) return;
    const int outer = para->parent ? KindOf(para->parent) : TAG_P;
    const bool definitions = IsDefinitionList(outer) || outer == TAG_DT || outer == TAG_DD;
    if (definitions && kind == TAG_LI) kind = TAG_DD;
    const bool term = kind == TAG_DT || kind == TAG_DD;
    auto replace = [view](const std::string& run) {
        return EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0);
    };
    // The paragraph stands directly in the list, with no entry around it, so the run is a complete
    // entry and closes nothing first.
    if ((IsDefinitionList(outer) && term) || (kind == TAG_LI && (outer == TAG_UL || outer == TAG_OL))) {
        replace(Start(kind) + Start(TAG_P) + End(TAG_P) + End(kind));
        return;
    }
    // What remains must be an entry of the same family: DT or DD for a term or definition, LI for
    // a plain entry. Everything else only beeps.
    if (!((term && (outer == TAG_DT || outer == TAG_DD)) || (kind == TAG_LI && outer == TAG_LI))) {
        xvt_scr_beep();
        return;
    }
    const std::string split = End(TAG_P) + End(outer) + Start(kind) + Start(TAG_P) + End(TAG_P) + End(kind);
    if (Collapsed(view)) {
        replace(split);
        return;
    }
    const Selection sel = view->selection;
    if (sel.start.vpara != sel.end.vpara) {
        MsgError(STR_EACH_PARAGRAPH);
        return;
    }
    // A paragraph selected whole needs no splitting, so its entry goes through the same path as
    // headings and lists, with the range of entry kinds.
    if (EditPosAtParaStart(&sel.start) && EditPosAtParaEnd(&sel.end)) {
        ApplyKind(view, kind, FORMAT_ENTRY_FIRST, FORMAT_ENTRY_LAST);
        return;
    }
    // The selected text alone becomes an entry of the kind, between two of
    // the entry's own kind.
    EditHeldView held = EditHoldView(view);
    TextPos end = sel.end;
    {
        // The tracker keeps the end on its text while the first split moves it. With "cd" of the
        // DT entry "abcdef" made a definition, this split gives DT "ab" and DD "cdef"; the one
        // after the block then leaves DD "cd" and DT "ef".
        EditTrackedPos trackEnd(view, &end);
        PutCaret(view, sel.start);
        if (!replace(split) || !EditHeldViewStands(view, held, false)) return;
    }
    PutCaret(view, end);
    replace(End(TAG_P) + End(kind) + Start(outer) + Start(TAG_P) + End(TAG_P) + End(outer));
}

void ParaSetBlock(PageView* view, int kind) {
    if (Refused(view)) return;
    VPara* para = CaretPara(view);
    if (!para) para = ViewFirstLeaf(view->root);
    if (!para) {
        EditEnsureInsertPoint(view);
        para = view->root;
    }
    if (!para) return;
    // TAG_P removes a block, so only the other kinds are checked against the paragraph and all
    // that holds it.
    if (kind != TAG_P) {
        for (VPara* v = para; v; v = v->parent) {
            if (InRange(KindOf(v), FORMAT_HEADING_FIRST, FORMAT_HEADING_LAST)) {
                const char* name = HtmlTagName(TagCode(kind));
                MsgErrorf("You may not put a %s inside a heading", name ? name : "");
                return;
            }
            if (KindOf(v) == kind) {
                MsgErrorf("You may not put this type of paragraph inside itself");
                return;
            }
        }
    }
    FormatStep step(view);
    // Only a direct parent counts as the block to change. A paragraph in a list inside a block is
    // treated as having none.
    VPara* block = para->parent && InRange(KindOf(para->parent), FORMAT_BLOCK_FIRST, FORMAT_BLOCK_LAST) ? para->parent
                                                                                                      : nullptr;
    const bool empty = Collapsed(view);
    Selection sel = view->selection;
    if (empty) sel.start = sel.end = view->caret.vpara ? view->caret : EditPosAt(para, 0);
    SelStartToLeaf(view, &sel);
    if (!sel.end.vpara) sel.end = sel.start;
    // Blocks take whole paragraphs, so both ends are widened to the paragraph limits; ApplyKind
    // then finds nothing to split.
    sel.start.offset = 0;
    sel.end.offset = LengthOf(sel.end.vpara);
    sel.start.flags &= uint16_t(~(POS_GEOMETRY_VALID | POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    sel.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
    if (empty) sel.start.flags |= POS_COLLAPSED;
    SelHide(view, &view->selection);
    view->selection = sel;
    // Inside a block the kind is changed, or removed for TAG_P; outside one a new block is made.
    // TAG_P outside a block changes no paragraph.
    if (block) {
        if (kind != TAG_P)
            ApplyKind(view, kind, FORMAT_BLOCK_FIRST, FORMAT_BLOCK_LAST);
        else
            ParaRemoveKind(view, FORMAT_BLOCK_FIRST, FORMAT_BLOCK_LAST);
    } else if (kind != TAG_P) {
        EditEnsureInsertPoint(view);
        ApplyKind(view, kind, FORMAT_BLOCK_FIRST, FORMAT_BLOCK_LAST);
    }
    Selection& now = view->selection;
    // In a paragraph of length 0 the widened ends meet at offset 0. Such a selection is marked
    // empty, so that the caret is shown for it.
    if (now.start.vpara == now.end.vpara && now.start.offset == now.end.offset) now.start.flags |= POS_COLLAPSED;
    if (Collapsed(view)) SelShowCaret(view);
}
