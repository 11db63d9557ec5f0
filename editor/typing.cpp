#include "editor/typing.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "document/services.h"
#include "editor/edges.h"
#include "editor/replace.h"
#include "editor/runblocks.h"
#include "editor/shownviews.h"
#include "editor/undo.h"
#include "kit/cursor.h"
#include "kit/event.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

constexpr char NO_BREAK_SPACE = char(0xA0);

// EditTyping while a command types, cleared on every way out.
struct TypingScope {
    TypingScope() { EditTyping = 1; }
    ~TypingScope() { EditTyping = 0; }
    TypingScope(const TypingScope&) = delete;
    TypingScope& operator=(const TypingScope&) = delete;
};

struct PreSplitScope {
    explicit PreSplitScope(bool on) { EditPreSplit = on ? 1 : 0; }
    ~PreSplitScope() { EditPreSplit = 0; }
    PreSplitScope(const PreSplitScope&) = delete;
    PreSplitScope& operator=(const PreSplitScope&) = delete;
};

bool Collapsed(const PageView* view) { return view->selection.start.flags & POS_COLLAPSED; }

// The position the paragraph commands work at: the caret when the
// selection is empty, else the selection's end.
const TextPos& InsertionPoint(const PageView* view) { return Collapsed(view) ? view->caret : view->selection.end; }

// An empty selection's ends become the caret, so that the tests of what
// lies before and after it see the insertion point; it stays empty.
void CaretToEnds(PageView* view) {
    if (!Collapsed(view)) return;
    Selection& sel = view->selection;
    sel.start = sel.end = view->caret;
    sel.start.flags = uint16_t((sel.start.flags & ~POS_HIGHLIGHT_DRAWN) | POS_COLLAPSED);
    sel.end.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
}

// The selection's end moves past the byte ending at the offset: the run
// replaces it too, so the selection is no longer empty.
void TakeAlong(PageView* view, int32_t after) {
    CaretToEnds(view);
    Selection& sel = view->selection;
    sel.end.offset = after;
    sel.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
    sel.start.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
}

bool IsEntry(int kind) { return kind == TAG_LI || kind == TAG_DT || kind == TAG_DD; }
bool IsList(int kind) { return kind == TAG_DL || kind == TAG_OL || kind == TAG_UL; }
bool IsHeading(int kind) { return kind >= TAG_H1 && kind <= TAG_H7; }
int NextEntry(int kind) { return kind == TAG_DT ? TAG_DD : kind == TAG_DD ? TAG_DT : TAG_LI; }

std::string Start(int kind) { return std::string{char(ELEM_MARK), 0, 0, char(kind)}; }
std::string End(int kind) { return std::string{char(ELEM_MARK), 0, 1, char(TAG_END), char(kind)}; }

const Elem* ElemOf(const VPara* v) { return v ? v->elem : nullptr; }
// The block the paragraph lies in: its parent VPara's Elem; none at the top.
const Elem* EnclosingBlock(const VPara* para) { return para && para->parent ? para->parent->elem : nullptr; }
int KindOf(const Elem* block) { return block ? int(block->code) : int(TAG_P); }

bool IsPreformatted(const VPara* para) { return para && para->elem && ElemIsPreformatted(para->elem); }

using PosText = EditPosText;
PosText TextAt(const TextPos& pos) { return EditTextAt(pos); }

// Is the item at the offset a marker that opens (or stands for) something
// and takes no position: a style start, a comment, a tag kept as it stood?
size_t SilentStartAt(const PosText& t, size_t at) {
    if (at >= t.limit || !ElemIsMarker(t.text + at)) return 0;
    const char* p = t.text + at;
    if (ElemCode(p) == TAG_END || ElemTakesPosition(p, t.limit - at)) return 0;
    return ElemItemLen(p, t.limit - at);
}

// The bytes of such markers that directly follow the position.
int32_t MarkersAfter(const TextPos& pos) {
    PosText t = TextAt(pos);
    if (!t.text) return 0;
    size_t at = t.offset;
    while (size_t n = SilentStartAt(t, at)) at += n;
    return int32_t(at - t.offset);
}

// After a split the caret stands on the same side of the markers that
// followed it: among the start markers at the caret it goes to the point
// behind which the count of bytes of them remains.
void PlaceCaretAmongMarkers(PageView* view, int32_t markersAfter) {
    TextPos& caret = view->caret;
    PosText t = TextAt(caret);
    if (!t.text) return;
    std::vector<size_t> stops{t.offset};
    for (size_t at = t.offset; size_t n = SilentStartAt(t, at);) stops.push_back(at += n);
    size_t chosen = stops.back();
    for (size_t stop : stops)
        if (stops.back() - stop <= size_t(markersAfter)) {
            chosen = stop;
            break;
        }
    if (chosen == size_t(caret.offset)) return;
    caret.offset = int32_t(chosen);
    caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
    SelShowCaret(view);
}

// Asks the edit guard; 0 when the page may be edited and the view is still
// there once the guard's question (a protected page) is answered.
bool Refused(PageView* view) {
    if (!view || !view->doc) return true;
    EditHeldView held = EditHoldView(view);
    if (PageWinEditRefused(view)) return true;
    return !EditHeldViewStands(view, held);
}

// The typed run (the Multiple spaces rules applied) replaces the selection
// as typing, in one undo group from the marker; two characters leave the
// caret between them.
void Type(PageView* view, std::string run, UndoMarker marker, bool spaceRules) {
    Doc* doc = view->doc;
    if (spaceRules && PrefMultipleSpaces && run.size() == 1) {
        if (run[0] == ' ') {
            CaretToEnds(view);
            int32_t after;
            if (EditSpaceBefore(&view->selection) >= 0) {
                run[0] = NO_BREAK_SPACE;
            } else if ((after = EditSpaceAfter(&view->selection)) >= 0) {
                run += NO_BREAK_SPACE;
                TakeAlong(view, after);
            }
        } else if (doc->flags2 & DOC2_NBSP_PENDING) {
            if (int32_t after = EditCharAfterCaret(view, 0xA0); after >= 0) {
                run += ' ';
                TakeAlong(view, after);
            }
        }
    }
    EditHeldView held = EditHoldView(view);
    int done = EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 1);
    if (!EditHeldViewStands(view, held, false)) return;
    if (done && spaceRules && run.size() == 2) {
        view->caret.offset -= 1;
        view->caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
        SelScrollToCaret(view);
        if (run[0] == ' ') doc->flags2 |= DOC2_NBSP_PENDING;
    }
    UndoEndGroup(doc, 0, marker);
}

}  // namespace

int EditTypeChar(PageView* view, EVENT* ev) {
    if (!view || !view->doc || !ev) return 0;
    UndoMarker marker = UndoMarkerOf(view->doc, 0);
    TypingScope typing;
    const int code = ev->v.chr.ch;
    std::string run;
    if (code == K_MULTI) {
        // No input method hands this program text: an event without any
        // types nothing.
        const char* text = PlatGetInputString(view->window);
        if (!text || !*text) return 0;
        run = text;
    } else if (ev->v.chr.control || code < 32 || code == K_DEL || code >= 256) {
        return 0;
    } else {
        run.assign(1, char(code));
    }
    if (Refused(view)) return 0;
    EditEnsureInsertPoint(view);
    xvt_scr_hide_cursor();
    if (code == K_MULTI && PrefMultipleSpaces) {
        CaretToEnds(view);
        if (run.front() == ' ' && EditSpaceBefore(&view->selection) >= 0)
            run.front() = NO_BREAK_SPACE;
        else if (run.back() == ' ' && EditSpaceAfter(&view->selection) >= 0)
            run.back() = NO_BREAK_SPACE;
    }
    Type(view, std::move(run), marker, code != K_MULTI);
    return 1;
}

void EditTab(PageView* view) {
    if (!view || !view->doc) return;
    if (!IsPreformatted(InsertionPoint(view).vpara)) {
        EVENT space{};
        space.type = E_CHAR;
        space.v.chr.ch = ' ';
        EditTypeChar(view, &space);
        return;
    }
    UndoMarker marker = UndoMarkerOf(view->doc, 0);
    TypingScope typing;
    if (Refused(view)) return;
    xvt_scr_hide_cursor();
    Type(view, "\t", marker, false);
}

int EditSplitPara(PageView* view, const Elem* para, std::string run) {
    const int kind = KindOf(para);
    const Elem* parent = para ? para->parent : nullptr;
    if (para && IsEntry(kind)) {
        int next = NextEntry(kind);
        run += End(kind) + Start(next) + Start(TAG_P) + End(TAG_P) + End(next);
    } else if (para && kind == TAG_P && parent && IsEntry(parent->code)) {
        int next = NextEntry(parent->code);
        run += End(TAG_P) + End(parent->code) + Start(next) + Start(TAG_P) + End(TAG_P) + End(next);
    } else {
        run += Start(TAG_P) + End(TAG_P);
    }
    return EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0);
}

int32_t EditNewPara(PageView* view) {
    if (!view || !view->doc) return 0;
    if (Refused(view)) return view->caret.offset;
    EditEnsureInsertPoint(view);
    const VPara* para = InsertionPoint(view).vpara;
    const int32_t markersAfter = MarkersAfter(InsertionPoint(view));
    const Elem* block = EnclosingBlock(para);
    const int kind = KindOf(block);
    EditHeldView held = EditHoldView(view);
    if (IsList(kind)) {
        // A paragraph standing in the list itself: the entry made after it
        // takes the text after the caret.
        int entry = kind == TAG_DL ? TAG_DT : TAG_LI;
        std::string run = Start(entry) + Start(TAG_P) + End(TAG_P) + End(entry);
        EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0);
        return EditHeldViewStands(view, held, false) ? view->caret.offset : 0;
    }
    int done;
    if (IsEntry(kind)) {
        done = EditSplitPara(view, ElemOf(para), std::string());
    } else if (IsHeading(kind)) {
        done = EditSplitPara(view, block->parent, End(TAG_P) + End(kind));
    } else {
        PreSplitScope preSplit(IsPreformatted(para));
        done = EditSplitPara(view, nullptr, std::string());
    }
    if (!EditHeldViewStands(view, held, false)) return 0;
    if (done) PlaceCaretAmongMarkers(view, markersAfter);
    return view->caret.offset;
}

int EditExitPara(PageView* view) {
    if (!view || !view->doc || Refused(view)) return 0;
    EditEnsureInsertPoint(view);
    const VPara* para = InsertionPoint(view).vpara;
    const Elem* block = EnclosingBlock(para);
    const int kind = KindOf(block);
    if (block && IsEntry(kind) && block->parent) {
        const Elem* list = block->parent;
        return EditSplitPara(view, list->parent, End(TAG_P) + End(kind) + End(list->code));
    }
    if (block && (IsHeading(kind) || IsList(kind) || kind == TAG_FORM || kind == TAG_ADDRESS ||
                  kind == TAG_BLOCKQUOTE || IsPreformatted(para)))
        return EditSplitPara(view, block->parent, End(TAG_P) + End(kind));
    return EditSplitPara(view, block, std::string());
}

namespace {

bool IsPreKind(int kind) { return kind == TAG_PRE || kind == TAG_LISTING || kind == TAG_PLAINTEXT; }
bool AnyPre(const std::vector<int>& kinds) {
    for (int kind : kinds)
        if (IsPreKind(kind)) return true;
    return false;
}

// One Return as EditNewPara and EditSplitPara make it at a paragraph known
// by its kinds from the paragraph up (its own first): the records that end
// it and begin the next, the records that end the next, and whether it is a
// plain split of preformatted text.
struct LineBreak {
    std::string open;
    std::string close;
    bool pre = false;
};

std::vector<int> Joined(std::initializer_list<int> head, const std::vector<int>& kinds, size_t from) {
    std::vector<int> out(head);
    if (from < kinds.size()) out.insert(out.end(), kinds.begin() + ptrdiff_t(from), kinds.end());
    return out;
}

// EditSplitPara at the paragraph kinds[at] (none past the end), after the
// records in front, which climb out of climbed blocks above the paragraph.
LineBreak SplitAt(std::vector<int>& kinds, size_t at, const std::string& front, size_t climbed) {
    const bool known = at < kinds.size();
    const int kind = known ? kinds[at] : TAG_P;
    if (known && IsEntry(kind)) {
        const int next = NextEntry(kind);
        LineBreak b{front + End(kind) + Start(next) + Start(TAG_P), End(TAG_P) + End(next)};
        kinds = Joined({TAG_P, next}, kinds, at + 1);
        return b;
    }
    if (known && kind == TAG_P && at + 1 < kinds.size() && IsEntry(kinds[at + 1])) {
        const int entry = kinds[at + 1];
        const int next = NextEntry(entry);
        LineBreak b{front + End(TAG_P) + End(entry) + Start(next) + Start(TAG_P), End(TAG_P) + End(next)};
        kinds = Joined({TAG_P, next}, kinds, at + 2);
        return b;
    }
    LineBreak b{front + Start(TAG_P), End(TAG_P)};
    kinds = Joined({TAG_P}, kinds, climbed + 1);
    return b;
}

// The Return EditNewPara makes at the paragraph; the kinds become those of
// the paragraph it makes.
LineBreak NextLineBreak(std::vector<int>& kinds) {
    const int kind = kinds.size() > 1 ? kinds[1] : TAG_P;
    if (IsList(kind)) {
        const int entry = kind == TAG_DL ? TAG_DT : TAG_LI;
        LineBreak b{Start(entry) + Start(TAG_P), End(TAG_P) + End(entry)};
        kinds = Joined({TAG_P, entry}, kinds, 1);
        return b;
    }
    if (IsEntry(kind)) return SplitAt(kinds, 0, std::string(), 0);
    if (IsHeading(kind)) return SplitAt(kinds, 2, End(TAG_P) + End(kind), 1);
    const bool pre = AnyPre(kinds);
    LineBreak b = SplitAt(kinds, kinds.size(), std::string(), 0);
    b.pre = pre;
    return b;
}

}  // namespace

int EditPutLines(PageView* view, const std::vector<std::string_view>& lines) {
    if (!view || !view->doc || lines.size() < 2) return -1;
    const bool collapsed = Collapsed(view);
    const VPara* para = collapsed ? view->caret.vpara : view->selection.start.vpara;
    if (!para || !para->elem || para->firstChild) return -1;
    CaretToEnds(view);
    const Selection& sel = view->selection;
    // Typed line by line, a link around the insertion point stays whole
    // around every line; one run would end it at the first line end.
    if (ElemIsOpenAt(para->elem, size_t(std::max(sel.start.offset, 0)), TAG_A) ||
        (sel.end.vpara && sel.end.vpara->elem &&
         ElemIsOpenAt(sel.end.vpara->elem, size_t(std::max(sel.end.offset, 0)), TAG_A)))
        return -1;
    // Each line that ends in a blank in front of a blank would take that
    // blank along, and an empty first line would delete the selection with
    // the blank after it.
    if (EditSpaceAfter(&sel) >= 0) {
        if (!collapsed && lines.front().empty()) return -1;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (!lines[i].empty() && HtmlIsSpace(static_cast<unsigned char>(lines[i].back()))) return -1;
    }
    // Only line ends: the caret goes among the style markers as the first
    // Return puts it, known only once the selection is gone.
    bool allEmpty = true;
    for (std::string_view line : lines) allEmpty = allEmpty && line.empty();
    if (allEmpty && !collapsed) return -1;
    const int32_t markersAfter = MarkersAfter(InsertionPoint(view));

    std::vector<int> kinds;
    for (const Elem* e = para->elem; e; e = e->parent) kinds.push_back(e->code);
    size_t bytes = 0;
    for (std::string_view line : lines) bytes += line.size() + 16;  // a line and a few records
    std::string run;
    run.reserve(bytes);
    // The builder marks every new paragraph in preformatted text implicit
    // while the run is put with EditPreSplit: a run whose other breaks make
    // such paragraphs too cannot go in that way.
    bool plainPre = false, otherPre = false;
    std::string close;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            LineBreak b = NextLineBreak(kinds);
            if (b.pre)
                plainPre = true;
            else if (AnyPre(kinds))
                otherPre = true;
            run.append(b.open);
            close = std::move(b.close);
        }
        run.append(lines[i]);
    }
    run.append(close);
    if (plainPre && otherPre) return -1;

    EditHeldView held = EditHoldView(view);
    int done;
    {
        PreSplitScope preSplit(plainPre);
        done = EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0);
    }
    if (!done || !EditHeldViewStands(view, held, false)) return done;
    // The caret where the last line typed would leave it: after that line,
    // which begins the last paragraph; after only line ends, among the
    // markers as Return puts it.
    if (!lines.back().empty()) {
        if (view->caret.offset != int32_t(lines.back().size())) {
            view->caret.offset = int32_t(lines.back().size());
            view->caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
        }
    } else if (allEmpty) {
        PlaceCaretAmongMarkers(view, markersAfter);
    }
    return done;
}
