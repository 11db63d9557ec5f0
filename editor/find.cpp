// Find and replace.
#include "editor/find.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "editor/tagbinding.h"
#include "kit/ctl.h"
#include "kit/menu.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "res/menus.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

constexpr long FIND_DIALOG = 299;

// The search settings belong to the program, not to a window: a text typed in one window's dialog
// is what Find Next uses in another. Where a search stands, by contrast, is kept in each view's
// flags and state.
std::string g_findText;
std::string g_replaceText;
bool g_forward = true;
bool g_ignoreCase = true;
bool g_wordStart = false;
bool g_wordEnd = false;

// Folds ASCII capitals only. Accented letters match just their own case, even when case is
// ignored.
unsigned char Fold(unsigned char c, bool ignoreCase) {
    return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The length that may be read: 0 without an Elem or text, otherwise the limit that stops at an
// early NUL.
int32_t TextLength(const Elem* e) {
    if (!e || !e->text) return 0;
    return int32_t(ElemTextLimit(e));
}

// Calls each(offset) for every place of the text where a hit may begin at
// or after from and before to: a character equal to the search text's first
// (folded), at a word start when one is asked.  A form control spans its
// whole element; a NUL before the length (a text cut short) ends the text.
// each answers true to stop.
template <typename Each>
bool ForEachCandidate(const Elem* e, int32_t from, int32_t to, const FindQuery& query, Each each) {
    // The query's text must not be empty and the Elem must have text. Both scans test this before
    // they come here.
    const int32_t len = TextLength(e);
    const unsigned char first = Fold(static_cast<unsigned char>(query.text[0]), query.ignoreCase);
    // Most paragraphs hold no byte the text could begin with.
    const unsigned char other = query.ignoreCase && first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first;
    // Both cases of the first letter are looked for. For "Cat" with case ignored these are "c" and
    // "C", and a paragraph with neither is skipped without reading its markers.
    if (!std::memchr(e->text, first, size_t(len)) && !std::memchr(e->text, other, size_t(len))) return false;
    bool afterSep = true;
    // The walk begins at 0 even when from is later, because markers can only be stepped over
    // forwards and afterSep has to be right on reaching from.
    for (int32_t at = 0; at < len && at < to;) {
        const char* p = e->text + at;
        size_t n = ElemItemSpan(p, size_t(len - at));
        // A span of 0 would leave the walk standing still, so it ends the paragraph.
        if (!n) break;
        if (ElemIsMarker(p)) {
            // A marker that takes a position, unlike one that only changes style, separates words.
            // After a style marker afterSep keeps its value, so a word that is bold from its
            // second letter on is still one word.
            if (ElemTakesPosition(p, size_t(len - at))) afterSep = true;
        } else {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (at >= from && Fold(c, query.ignoreCase) == first && (!query.wordStart || afterSep) && each(at))
                return true;
            // Set after the test, so the character just passed decides about the next one. In "a
            // cat" the space at 1 makes offset 2 a word start.
            afterSep = FindIsWordSep(c);
        }
        at += int32_t(n);
    }
    return false;
}

// The hit test both directions share: the end of a hit whose first
// character stands at the offset, or -1.
int32_t HitEnd(const Elem* e, int32_t at, const FindQuery& query) {
    const char* t = e->text;
    const int32_t len = TextLength(e);
    int32_t q = at;
    for (unsigned char want : query.text) {
        // Markers between the characters are stepped over, so "cat" is found even when its "a"
        // alone is bold. The hit then covers the markers inside it.
        while (q < len && ElemIsMarker(t + q)) {
            size_t n = ElemItemSpan(t + q, size_t(len - q));
            if (!n) return -1;
            q += int32_t(n);
        }
        // The text ended before the search text did: a hit never runs on into the next paragraph.
        if (q >= len || !t[q]) return -1;
        if (Fold(static_cast<unsigned char>(t[q]), query.ignoreCase) != Fold(want, query.ignoreCase)) return -1;
        ++q;
    }
    if (!query.wordEnd) return q;
    int32_t r = q;
    // Style markers after the hit do not end a word, so the character behind them is the one to
    // judge. "cat" followed by an end of bold and then "s" is no whole word.
    while (r < len && ElemIsMarker(t + r) && !ElemTakesPosition(t + r, size_t(len - r))) {
        size_t n = ElemItemSpan(t + r, size_t(len - r));
        if (!n) return -1;
        r += int32_t(n);
    }
    // The end of the text ends the word. The offset returned lies behind the style markers passed
    // over, so with a word end asked the hit includes them.
    if (r >= len || !t[r]) return r;
    if (ElemIsMarker(t + r)) return r;  // one that takes a place ends the word
    return FindIsWordSep(static_cast<unsigned char>(t[r])) ? r : -1;
}

// Children first, then the next sibling, then the next sibling of the nearest ancestor that has
// one. Null after the last Elem of the tree.
Elem* PreorderNext(Elem* e) {
    if (e->children) return e->children;
    for (; e; e = e->parent)
        if (e->next) return e->next;
    return nullptr;
}

Elem* LastDescendant(Elem* e) {
    while (e->children) {
        e = e->children;
        while (e->next) e = e->next;
    }
    return e;
}

// The Elems before one in pre-order, nearest first: the previous sibling's
// last descendant, else the parent, whose own text comes before its
// children's.  Sibling chains are singly linked, so each chain the walk
// enters is listed once.
class ReverseWalk {
public:
    // Builds one level for each ancestor, outermost first. Each holds the siblings up to the Elem
    // on the path and no later ones, as those come after the starting point. A null start gives no
    // levels and so an empty walk.
    ReverseWalk(Elem* root, Elem* from) {
        std::vector<Elem*> path;
        for (Elem* e = from; e; e = e->parent) path.push_back(e);
        for (size_t i = path.size(); i-- > 0;) {
            Elem* e = path[i];
            Level level;
            for (Elem* s = e->parent ? e->parent->children : root; s; s = s->next) {
                level.siblings.push_back(s);
                if (s == e) break;
            }
            // An Elem its chain does not hold (a root not the tree's first)
            // stands alone.
            if (level.siblings.empty() || level.siblings.back() != e) level.siblings.assign(1, e);
            level.at = level.siblings.size() - 1;
            levels_.push_back(std::move(level));
        }
    }
    // The deepest level says where the walk stands. The levels under it hold the ancestors,
    // already positioned.
    Elem* Current() const { return levels_.empty() ? nullptr : levels_.back().siblings[levels_.back().at]; }
    void Step() {
        if (levels_.empty()) return;
        Level& top = levels_.back();
        // No earlier sibling is left, so the level is dropped and the parent becomes current.
        // Taken off the outermost level, this ends the walk.
        if (top.at == 0) {
            levels_.pop_back();
            return;
        }
        --top.at;
        // The earlier sibling's subtree comes before it in reverse, so the walk goes down through
        // last children to a leaf. For A and B with A holding A1 and A2, stepping back from B
        // gives A2, A1, then A. The reference top must not be used once a level is pushed, as the
        // vector may move.
        for (Elem* e = top.siblings[top.at]; e->children; e = levels_.back().siblings.back()) {
            Level level;
            for (Elem* s = e->children; s; s = s->next) level.siblings.push_back(s);
            level.at = level.siblings.size() - 1;
            levels_.push_back(std::move(level));
        }
    }

private:
    struct Level {
        std::vector<Elem*> siblings;
        size_t at = 0;
    };
    std::vector<Level> levels_;
};

// A view's Doc root, the first top-level Elem.
Elem* RootOf(const PageView* view) { return view && view->doc ? view->doc->root : nullptr; }

// Where a search of the view starts: the caret (an empty selection) or the
// selection's end (forwards) or start (backwards); the root paragraph when
// the place has no paragraph.
bool StartOf(PageView* view, bool forward, Elem** elem, int32_t* offset) {
    // Starting at the end forwards and at the start backwards keeps the current hit from being
    // found again. Searching "aa" forwards in "aaaa" gives 0 to 2, then 2 to 4.
    const Selection& sel = view->selection;
    const TextPos& pos = (sel.start.flags & POS_COLLAPSED) ? view->caret : forward ? sel.end : sel.start;
    if (pos.vpara && pos.vpara->elem) {
        *elem = pos.vpara->elem;
        *offset = pos.offset;
        return true;
    }
    *elem = RootOf(view);
    *offset = 0;
    return *elem != nullptr;
}

// Selecting may move the focus to the page. It is given back, so that the user can go on pressing
// keys in the Find dialog.
void SelectHit(PageView* view, const FindHit& hit) {
    WINDOW focus = xvt_scr_get_focus_vobj();
    ViewSelectRange(view, hit.elem->index, hit.start, hit.elem->index, hit.end);
    if (focus && focus != xvt_scr_get_focus_vobj()) xvt_scr_set_focus_vobj(focus);
}

WINDOW DialogOf(const PageView* view) { return view && view->tools ? view->tools->findDialog : NULL_WIN; }

WINDOW Ctl(WINDOW dlg, long id) { return dlg ? xvt_win_get_ctl(dlg, id) : NULL_WIN; }
void SetTitle(WINDOW dlg, long id, const std::string& text) {
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_set_title(c, text.c_str());
}
void Enable(WINDOW dlg, long id, bool on) {
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_set_enabled(c, on ? TRUE : FALSE);
}
void Check(WINDOW dlg, long id, bool on) {
    if (WINDOW c = Ctl(dlg, id)) xvt_ctl_set_checked(c, on ? TRUE : FALSE);
}
std::string ResText(long id) {
    // The buffer begins as an empty text, so a string that is not filled in reads as empty.
    char buf[128] = "";
    xvt_res_get_str(id, buf, sizeof buf);
    return buf;
}
// Cuts by bytes at the status limit, so a long search text cannot overrun the line.
std::string StatusText(const std::string& head) {
    return head.size() > FIND_STATUS_LIMIT ? head.substr(0, FIND_STATUS_LIMIT) : head;
}

// The replacement as a run of typed text: the marker byte cannot be typed.
std::string ReplacementRun() {
    // Marker bytes are dropped because one inside the run would be read as the start of a marker
    // and upset the paragraph's structure.
    std::string run;
    for (char c : g_replaceText)
        if (static_cast<unsigned char>(c) != ELEM_MARK) run += c;
    return run;
}

PageView* ViewOfDlg(WINDOW dlg) { return InsertDlgView(dlg); }

// Find Next follows whether a search text was typed, in the window's menu.
void EnableFindNext(WINDOW pageWin) {
    // Called only when the search text goes from empty to not empty or back, as the item depends
    // on nothing else.
    if (pageWin) xvt_menu_set_item_enabled(pageWin, CMD_PAGE_FIND_NEXT, FindHasSearchText() ? TRUE : FALSE);
}

}  // namespace

// ASCII punctuation separates words, including the hyphen, the underscore and the apostrophe, so
// "don" is a whole word in "don't". Bytes from 0x80 up count as parts of words unless one of the
// first two tests takes them.
bool FindIsWordSep(unsigned char c) {
    if (HtmlIsSpace(c) || c == FindWordSep) return true;
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return c > ' ' && c < 0x7F && !letter;
}

// Reads forwards from the start, since a marker cannot be recognized from its end. Without any
// marker before pos it returns textStart, so the caller must test whether a marker really stands
// there.
const char* FindMarkerBefore(const char* textStart, const char* pos) {
    const char* last = textStart;
    for (const char* p = textStart; p < pos;) {
        size_t n = ElemItemSpan(p, size_t(pos - p));
        if (!n) break;
        if (ElemIsMarker(p)) last = p;
        p += n;
    }
    return last;
}

// Steps back over markers that touch the candidate until something decides: a marker that takes a
// position or a separator gives 1, any other character 0, and the start of the text 1.
int FindAtWordStart(const char* textStart, const char* candidate) {
    const char* p = candidate;
    while (p > textStart) {
        const char* m = FindMarkerBefore(textStart, p);
        // Only a marker that ends exactly at p counts. Otherwise plain text lies between them, and
        // p[-1] is that text's last character.
        if (ElemIsMarker(m) && m + ElemItemSpan(m, size_t(p - m)) == p) {
            if (ElemTakesPosition(m, size_t(p - m))) return 1;
            p = m;
            continue;
        }
        return FindIsWordSep(static_cast<unsigned char>(p[-1])) ? 1 : 0;
    }
    return 1;
}

bool FindScanForward(Elem* from, int32_t offset, const FindQuery& query, FindHit* hit) {
    if (query.text.empty()) return false;
    // The offset holds for the first Elem only, and the later ones are searched from 0. The scan
    // stops at the end of the tree and does not wrap by itself.
    for (Elem* e = from; e; e = PreorderNext(e), offset = 0) {
        if (!e->text || e->length <= 0) continue;
        // The first candidate that proves a hit stops the walk. In "concat" the query "cat" has
        // candidates at 0 and 3: the first fails at "o", the second gives the hit 3 to 6.
        auto test = [&](int32_t at) {
            int32_t end = HitEnd(e, at, query);
            if (end < 0) return false;
            *hit = {e, at, end};
            return true;
        };
        if (ForEachCandidate(e, offset, INT32_MAX, query, test)) return true;
    }
    return false;
}

bool FindScanBackward(Elem* root, Elem* from, int32_t offset, const FindQuery& query, FindHit* hit) {
    if (query.text.empty()) return false;
    // Markers cannot be read backwards: an Elem's candidates are collected
    // once, reading forwards, and tested nearest first.
    std::vector<int32_t> candidates;
    // The offset limits only the first Elem, where a hit must begin before it. For the Elems
    // reached after that, -1 means the whole text.
    for (ReverseWalk walk(root, from); Elem* e = walk.Current(); walk.Step(), offset = -1) {
        if (!e->text || e->length <= 0) continue;
        candidates.clear();
        // The callback returns false so that the walk goes on and all the candidates are gathered,
        // not just the first.
        ForEachCandidate(e, 0, offset < 0 ? INT32_MAX : offset, query, [&](int32_t at) {
            candidates.push_back(at);
            return false;
        });
        for (size_t i = candidates.size(); i-- > 0;) {
            int32_t end = HitEnd(e, candidates[i], query);
            if (end >= 0) {
                *hit = {e, candidates[i], end};
                return true;
            }
        }
    }
    return false;
}

// Where a wrapped backward search begins: the last top-level Elem, then down through last
// children.
Elem* FindLastElem(Elem* root) {
    if (!root) return nullptr;
    Elem* last = root;
    while (last->next) last = last->next;
    return LastDescendant(last);
}

FindQuery FindCurrentQuery() {
    FindQuery query;
    query.text = g_findText;
    query.ignoreCase = g_ignoreCase;
    const bool empty = g_findText.empty();
    // A word edge is asked only where the search text has a word character. For "(cat" the word
    // start is dropped, since the bracket itself separates and text directly before it should not
    // prevent a hit.
    query.wordStart = g_wordStart && !empty && !FindIsWordSep(static_cast<unsigned char>(g_findText.front()));
    query.wordEnd = g_wordEnd && !empty && !FindIsWordSep(static_cast<unsigned char>(g_findText.back()));
    return query;
}

const std::string& FindSearchText() { return g_findText; }
const std::string& FindReplaceText() { return g_replaceText; }
void FindSetSearchText(const std::string& text) { g_findText = text; }
void FindSetReplaceText(const std::string& text) { g_replaceText = text; }
void FindSetDirection(int forward) { g_forward = forward != 0; }
void FindSetIgnoreCase(int ignore) { g_ignoreCase = ignore != 0; }
void FindSetWordStart(int on) { g_wordStart = on != 0; }
void FindSetWordEnd(int on) { g_wordEnd = on != 0; }
bool FindIsForward() { return g_forward; }
bool FindIsIgnoringCase() { return g_ignoreCase; }

// Puts the settings back to the values they have at program start.
void FindReset() {
    g_findText.clear();
    g_replaceText.clear();
    g_forward = true;
    g_ignoreCase = true;
    g_wordStart = g_wordEnd = false;
}

bool FindHasSearchText() { return !g_findText.empty(); }

namespace {

int SearchView(PageView* view, bool forward, const FindQuery& query) {
    if (!view || !view->doc) return 0;
    Elem* root = RootOf(view);
    Elem* from = nullptr;
    int32_t offset = 0;
    // After a failed search the view is marked to wrap. The next one then starts from the far end:
    // the root at 0 forwards, or the last Elem in full (-1) backwards.
    if (view->flags & VIEW_FIND_WRAP) {
        from = forward ? root : FindLastElem(root);
        offset = forward ? 0 : -1;
    } else if (!StartOf(view, forward, &from, &offset)) {
        return 0;
    }
    if (!from) return 0;
    FindHit hit;
    bool found = forward ? FindScanForward(from, offset, query, &hit) : FindScanBackward(root, from, offset, query, &hit);
    if (!found) return 0;
    SelectHit(view, hit);
    return 1;
}

}  // namespace

int FindForward(PageView* view, const std::string& text, bool ignoreCase, bool wordStart, bool wordEnd) {
    return SearchView(view, true, FindQuery{text, ignoreCase, wordStart, wordEnd});
}

int FindBackward(PageView* view, const std::string& text, bool ignoreCase, bool wordStart, bool wordEnd) {
    return SearchView(view, false, FindQuery{text, ignoreCase, wordStart, wordEnd});
}

void FindSetButtonMode(PageView* view, int mode) {
    if (!view) return;
    WINDOW dlg = DialogOf(view);
    // Mode 0 is plain "Find", 1 the wrapping search and 2 "Find Next". The view keeps the mode in
    // two bits, never both set here, so it also holds while no dialog is open.
    if (mode == 2) {
        if (!(view->state & VIEW_STATE_FIND_NEXT) && dlg) SetTitle(dlg, FIND_DLG_FIND, "Find Next");
        view->state |= VIEW_STATE_FIND_NEXT;
        view->flags &= uint16_t(~VIEW_FIND_WRAP);
    } else {
        const int wrap = (view->flags & VIEW_FIND_WRAP) ? 1 : 0;
        // The title is set only on a change. The page shows the mode through it, and setting it on
        // each typed character would repaint the button for nothing.
        if (mode != wrap || (view->state & VIEW_STATE_FIND_NEXT)) {
            if (mode)
                view->flags |= VIEW_FIND_WRAP;
            else
                view->flags &= uint16_t(~VIEW_FIND_WRAP);
            view->state &= uint16_t(~VIEW_STATE_FIND_NEXT);
            if (dlg) SetTitle(dlg, FIND_DLG_FIND, ResText(mode ? STR_FIND_WRAP : STR_FIND));
        }
    }
    // Whatever the mode, the selection no longer counts as a hit. A caller that has just found one
    // must set the flag after this call.
    view->flags &= uint16_t(~VIEW_FIND_FOUND);
}

void FindShowStatus(PageView* view, const std::string& text) {
    if (!view) return;
    // An empty text gives the window's status line back to the page's own state, while the
    // dialog's line is simply cleared.
    if (!text.empty())
        PageWinSetStatus(view, text.c_str());
    else
        PageWinShowPageState(view);
    if (WINDOW dlg = DialogOf(view)) SetTitle(dlg, FIND_DLG_STATUS, text);
}

int FindDoSearch(PageView* view) {
    if (!view || !view->doc) return 0;
    if (g_findText.empty()) {
        xvt_scr_beep();
        return 0;
    }
    const FindQuery query = FindCurrentQuery();
    FindShowStatus(view, StatusText(std::string(g_forward ? "+" : "-") + ResText(STR_FIND_SEARCHING) + g_findText));
    // Where this starts depends on the wrap flag, so the button mode may only be changed after it.
    int found = SearchView(view, g_forward, query);
    // The search's own selection is no change the selection-driven update
    // should follow: it would put the button back to "Find".
    view->state &= uint16_t(~VIEW_STATE_SEL_CHANGED);
    if (found) {
        FindShowStatus(view, "");
        FindSetButtonMode(view, 2);
        // Set after the mode, which clears it. Replace relies on this flag to know that the
        // selection is a hit.
        view->flags |= VIEW_FIND_FOUND;
        return 1;
    }
    const std::string status = StatusText(ResText(STR_FIND_NOT_FOUND) + g_findText);
    Selection& sel = view->selection;
    if (!(sel.start.flags & POS_COLLAPSED)) {
        const TextPos& at = g_forward ? sel.end : sel.start;
        if (at.vpara && at.vpara->elem) {
            const int32_t index = at.vpara->elem->index;
            // The old selection shrinks to its end in the search direction. The index is taken
            // first because selecting rewrites the position that at refers to.
            ViewSelectRange(view, index, at.offset, index, at.offset);
            SelShowCaret(view);
            view->state &= uint16_t(~VIEW_STATE_SEL_CHANGED);
        }
    }
    FindShowStatus(view, status);
    // The button now offers the wrapping search, so a second press looks through the whole
    // document.
    FindSetButtonMode(view, 1);
    return 0;
}

void FindReplaceSel(PageView* view) {
    if (!view || !view->doc || PageWinEditRefused(view)) return;
    // Without a current hit one is searched first. If none is found nothing is replaced, so the
    // user's own selection is never overwritten.
    if (!(view->flags & VIEW_FIND_FOUND) && !FindDoSearch(view)) return;
    const std::string run = ReplacementRun();
    EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 1);
    // Seals the undo record, so that text typed next is not joined to the replacement.
    UndoSeal(view->doc);
    SelShowCaret(view);
}

int32_t FindReplaceAllInView(PageView* view) {
    if (!view || !view->doc || PageWinEditRefused(view)) return 0;
    Doc* doc = view->doc;
    if (g_findText.empty()) {
        xvt_scr_beep();
        return 0;
    }
    const bool forward = g_forward;
    // Replacing works from the top down whatever direction is set. The user's choice is put back
    // at the end.
    g_forward = true;
    const FindQuery query = FindCurrentQuery();
    Elem* root = RootOf(view);
    FindSetButtonMode(view, 0);

    // The paragraphs with hits first: the edit hooks then run once over
    // them, so each changed line is laid out and painted once.
    FindHit first, hit;
    int32_t lastIndex = -1;
    if (root && FindScanForward(root, 0, query, &first)) {
        hit = first;
        do {
            // The last hit's paragraph bounds the work below. Each scan goes on from the end of
            // the hit before, which lies past its start as the query is not empty, so the loop
            // ends.
            lastIndex = hit.elem->index;
        } while (FindScanForward(hit.elem, hit.end, query, &hit));
    }
    int32_t replaced = 0;
    if (lastIndex < 0) {
        FindShowStatus(view, StatusText(ResText(STR_FIND_NOT_FOUND) + g_findText));
    } else {
        // Taken before the edits, so that all the replacements are undone in one step.
        const UndoMarker marker = UndoMarkerOf(doc, 0);
        const std::string run = ReplacementRun();
        Selection range{};
        range.start.vpara = ViewFindVPara(view, nullptr, first.elem->index);
        range.start.offset = first.start;
        range.start.flags = POS_PARA_VALID;
        range.end.vpara = ViewFindVPara(view, range.start.vpara, lastIndex);
        range.end.offset = range.end.vpara && range.end.vpara->elem ? range.end.vpara->elem->length : 0;
        range.end.flags = POS_PARA_VALID;
        if (range.start.vpara && range.end.vpara) {
            SelHide(view, &view->selection);
            // The earlier state of the hidden bit is kept and restored after the loop. Meanwhile
            // the selection is moved to each hit without being drawn.
            const uint16_t hidden = view->flags & VIEW_SELECTION_HIDDEN;
            view->flags |= VIEW_SELECTION_HIDDEN;
            ViewBeforeEdit(doc, &range);
            Elem* from = first.elem;
            int32_t offset = first.start;
            VPara* hint = range.start.vpara;
            // The scan is repeated because each edit shifts the offsets behind it. The index limit
            // keeps the edits within the range given to the hook before the edit.
            while (FindScanForward(from, offset, query, &hit) && hit.elem->index <= lastIndex) {
                VPara* v = ViewFindVPara(view, hint, hit.elem->index);
                // Hits come in document order, so each lookup can begin from the paragraph found
                // last.
                hint = v;
                if (!v) break;
                Selection& sel = view->selection;
                sel.start = sel.end = TextPos{};
                sel.start.vpara = sel.end.vpara = v;
                sel.start.offset = hit.start;
                sel.end.offset = hit.end;
                sel.start.flags = sel.end.flags = POS_PARA_VALID;
                view->caret = sel.end;
                if (!EditReplaceSelCore(view, run.data(), int32_t(run.size()), 0, 1, 0, 1)) break;
                UndoSeal(doc);
                ++replaced;
                // A hit never leaves its Elem: the search goes on after the
                // text put in its place.
                if (!view->caret.vpara || view->caret.vpara->elem != hit.elem) break;
                from = hit.elem;
                // Going on from the caret leaves the inserted text out of the search. Replacing
                // "a" by "aa" therefore changes each "a" once and comes to an end.
                offset = view->caret.offset;
            }
            // The end is looked up again because the edits changed the paragraph's length and may
            // have changed its record.
            range.end.vpara = ViewFindVPara(view, range.start.vpara, lastIndex);
            range.end.offset = range.end.vpara && range.end.vpara->elem ? range.end.vpara->elem->length : 0;
            view->flags = uint16_t((view->flags & ~VIEW_SELECTION_HIDDEN) | hidden);
            ViewRelayoutEdit(doc, &range);
            ViewAfterEdit(doc, &range, true);
            SelShowCaret(view);
            UndoEndGroup(doc, 0, marker);
        }
    }
    g_forward = forward;
    FindSetButtonMode(view, 0);
    FindShowStatus(view, replaced ? "" : StatusText(ResText(STR_FIND_NOT_FOUND) + g_findText));
    return replaced;
}

WINDOW FindDlgOpen(WINDOW pageWin) {
    // The slot in the window's tools holds the one Find dialog of that window.
    return InsertDlgOpenInSlot(pageWin, &PageWinTools::findDialog, FIND_DIALOG, FindReplaceDlgEventHandler);
}

void FindNextCmd(PageView* view) { FindDoSearch(view); }

void FindDlgInit(WINDOW dlg) {
    SetTitle(dlg, FIND_DLG_WHAT, g_findText);
    SetTitle(dlg, FIND_DLG_WITH, g_replaceText);
    // The old search text is selected whole, so typing replaces it.
    if (WINDOW what = Ctl(dlg, FIND_DLG_WHAT)) xvt_ctl_set_text_sel(what, 0, 32767);
    Check(dlg, FIND_DLG_BACKWARD, !g_forward);
    // The box says the opposite of the stored setting: checked means case counts. The Backward box
    // is reversed in the same way.
    Check(dlg, FIND_DLG_MATCH_CASE, !g_ignoreCase);
    Check(dlg, FIND_DLG_WHOLE_WORDS, g_wordStart || g_wordEnd);
    SetTitle(dlg, FIND_DLG_STATUS, "");
    FindDlgEnableButtons(dlg);
    if (PageView* view = ViewOfDlg(dlg)) {
        // The dialog is made before the opener stores it in the slot.
        if (view->tools && !view->tools->findDialog) view->tools->findDialog = dlg;
        // Both calls reach the dialog through the slot, which is why it is filled first. They
        // clear a wrap or "Find Next" left from an earlier use.
        FindSetButtonMode(view, 0);
        FindShowStatus(view, "");
    }
    if (WINDOW what = Ctl(dlg, FIND_DLG_WHAT)) xvt_scr_set_focus_vobj(what);
}

void FindDlgEnableButtons(WINDOW dlg) {
    // Only the search text matters. An empty replacement is allowed and deletes the hits.
    const bool on = !g_findText.empty();
    Enable(dlg, FIND_DLG_FIND, on);
    Enable(dlg, FIND_DLG_REPLACE, on);
    Enable(dlg, FIND_DLG_REPLACE_ALL, on);
}

void FindDlgSearchEdited(WINDOW dlg) {
    PageView* view = ViewOfDlg(dlg);
    if (view) {
        // A changed search text makes the last result meaningless, so the hit flag and the wrap
        // are cleared before the new text is read.
        FindSetButtonMode(view, 0);
        FindShowStatus(view, "");
    }
    const bool wasEmpty = g_findText.empty();
    g_findText = ControlTextGet(Ctl(dlg, FIND_DLG_WHAT));
    // The buttons and the menu item are touched only when the text becomes empty or stops being
    // so, not on every key.
    if (wasEmpty != g_findText.empty()) {
        FindDlgEnableButtons(dlg);
        EnableFindNext(InsertDlgPageWin(dlg));
    }
}

void FindDlgReplaceEdited(WINDOW dlg) {
    const bool wasEmpty = g_replaceText.empty();
    g_replaceText = ControlTextGet(Ctl(dlg, FIND_DLG_WITH));
    if (wasEmpty != g_replaceText.empty()) FindDlgEnableButtons(dlg);
}

void FindDlgFind(WINDOW dlg) {
    if (PageView* view = ViewOfDlg(dlg)) FindDoSearch(view);
}

void FindDlgReplace(WINDOW dlg) {
    PageView* view = ViewOfDlg(dlg);
    if (!view) return;
    const bool collapsed = view->selection.start.flags & POS_COLLAPSED;
    // The first press only finds a hit and shows it. The next one replaces it and goes on to the
    // one after, so the user sees each hit before it is changed.
    if ((view->flags & VIEW_FIND_FOUND) && (!(view->flags & VIEW_FIND_WRAP) || !collapsed)) {
        FindReplaceSel(view);
        // The edit guard may have asked: the window may show another view now.
        view = ViewOfDlg(dlg);
        if (!view) return;
    }
    FindDoSearch(view);
}

void FindReplaceAll(WINDOW dlg) {
    if (PageView* view = ViewOfDlg(dlg)) FindReplaceAllInView(view);
}

void FindDlgWholeWords(WINDOW, bool on) {
    // One box sets both edges. They are kept apart because the query may drop just one of them.
    FindSetWordStart(on);
    FindSetWordEnd(on);
}

void FindDlgMatchCase(WINDOW, bool on) { FindSetIgnoreCase(!on); }

void FindDlgBackward(WINDOW dlg, bool on) {
    FindSetDirection(!on);
    if (PageView* view = ViewOfDlg(dlg)) {
        // Turning round ends a pending wrap, so the next search starts from the selection and not
        // from the document's far end.
        FindSetButtonMode(view, 0);
        FindShowStatus(view, "");
    }
}
