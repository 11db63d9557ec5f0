/*
 * Keeps a page's selection and caret in step with the window and carries out the select commands.
 * The highlight is drawn in exclusive-or mode, so the same boxes drawn twice vanish; a flag on the
 * selection's start records whether they are on screen, another whether the selection is
 * collapsed, when the caret shows instead. The commands build two ends from a paragraph and offset
 * or from a document point, hand them to SelSet, which finds missing geometry and redraws what
 * changed, and then announce the result to the host.
 */
#include "view/selection.h"

#include <algorithm>

#include "kit/ctl.h"
#include "kit/dwin.h"
#include "kit/screen.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "view/caret.h"
#include "view/cursor.h"
#include "view/geometry.h"
#include "view/linebreak.h"
#include "view/linewalk.h"
#include "view/pageview.h"
#include "view/position.h"
#include "view/services.h"
#include "view/stylestack.h"
#include "view/textpos.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

bool Collapsed(const Selection* s) { return s->start.flags & POS_COLLAPSED; }
bool Drawn(const Selection* s) { return s->start.flags & POS_HIGHLIGHT_DRAWN; }

// Finds a position's place on demand; whoever moves a position must clear the geometry flag, or
// the old place is used again.
void NeedGeometry(PageView* view, TextPos* pos) {
    if (!(pos->flags & POS_GEOMETRY_VALID)) ViewPositionToGeometry(view, pos);
}

// Ends are compared by place on the page, not by paragraph and offset, so both need valid geometry
// first.
bool SamePlace(const TextPos& a, const TextPos& b) { return a.y == b.y && a.x == b.x; }
bool Earlier(const TextPos& a, const TextPos& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

// A position known by its paragraph and offset, its geometry to be found.
TextPos At(VPara* v, int32_t offset) {
    TextPos p{};
    p.vpara = v;
    p.offset = offset;
    // The geometry flag stays clear, so the first NeedGeometry works out the place.
    p.flags = POS_PARA_VALID;
    return p;
}

// Inverts the band between two places of one selection's ends.
void ToggleBand(PageView* view, const TextPos& a, const TextPos& b) {
    Selection band{};
    band.start = Earlier(b, a) ? b : a;
    band.end = Earlier(b, a) ? a : b;
    // SelToggleHighlight skips a collapsed selection, so a flag copied from an end must go. It
    // flips the drawn flag of this local band only; the caller sets the real one.
    band.start.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    SelToggleHighlight(view, &band);
}

void DrawBox(WINDOW win, int64_t top, int64_t left, int64_t bottom, int64_t right) {
    RCT r{ViewKitCoord(top), ViewKitCoord(left), ViewKitCoord(bottom), ViewKitCoord(right)};
    xvt_dwin_draw_rect(win, &r);
}

const char* TextLimitEnd(const Elem* e) { return e && e->text ? ViewTextWalkEnd(e) : nullptr; }

// Past the items from p that take no place; p stays inside the text.
const char* SkipNoPlace(const char* p, const char* end) {
    while (p < end) {
        size_t len = ElemItemSpan(p, size_t(end - p));
        // An item of length zero stops the walk, which could not advance past it.
        if (!len || ElemTakesPosition(p, size_t(end - p))) break;
        p += len;
    }
    return p;
}

// Past the run of class k from p: markers that take no place are stepped
// over, anything else ends it.
const char* RunEnd(const char* p, const char* end, int k) {
    // A marker without a place does not split a run: "ab", such a marker, "cd" is one word. One
    // that follows the run's last character is taken in as well.
    bool first = true;
    while (p < end) {
        size_t limit = size_t(end - p);
        size_t len = ElemItemSpan(p, limit);
        if (!len) break;
        if (ElemIsMarker(p)) {
            if (!ElemTakesPosition(p, limit)) {
                p += len;
                continue;
            }
            // A marker that takes a place is a run of its own.
            if (first && k == VIEW_CLASS_MARKER) p += len;
            break;
        }
        if (ViewCharClass(static_cast<unsigned char>(*p)) != k) break;
        p += len;
        first = false;
    }
    return p;
}

void Announce(PageView* view) {
    ViewHostGet().editNoteSelChange(view);
    SelClaim(view);
}

}  // namespace

// Words are ASCII letters and digits only, so "it's" makes three runs: "it", the apostrophe and
// "s".
int ViewCharClass(unsigned char c) {
    if (ViewIsBlank(char(c))) return VIEW_CLASS_BLANK;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return VIEW_CLASS_WORD;
    if (c == ELEM_MARK) return VIEW_CLASS_MARKER;
    if (c == 0) return VIEW_CLASS_END;
    return VIEW_CLASS_OTHER;
}

// Makes s the view's selection, changing as few pixels as it can. The flags of s are altered too:
// its drawn flag is cleared here and set again once its highlight is on screen.
void SelSet(PageView* view, Selection* s) {
    NeedGeometry(view, &s->start);
    if (!Collapsed(s)) NeedGeometry(view, &s->end);
    s->start.flags &= uint16_t(~POS_HIGHLIGHT_DRAWN);
    // While hidden, the selection is stored undrawn, for a later SelShow to draw.
    if (view->flags & VIEW_SELECTION_HIDDEN) {
        view->selection = *s;
        return;
    }
    Selection& c = view->selection;
    if (Collapsed(s) || Collapsed(&c)) {
        CaretEnable(view->window, Collapsed(s));
        if (Collapsed(s)) {
            if (Drawn(&c)) SelToggleHighlight(view, &c);
        } else {
            // Drawn before the copy below, so that the stored selection carries the drawn flag.
            // The old one was collapsed and has no highlight to erase.
            SelToggleHighlight(view, s);
        }
        c = *s;
        return;
    }
    if (!Drawn(&c)) {
        c = *s;
        SelShow(view, &c);
        return;
    }
    // With one end fixed, only the band between the old and new place of the other is inverted. On
    // one line, an end going from x 50 to 80 lights 50 to 80; going from 50 to 30 it turns 30 to
    // 50 plain again.
    if (SamePlace(s->start, c.start)) {
        if (!SamePlace(s->end, c.end)) ToggleBand(view, c.end, s->end);
        s->start.flags |= POS_HIGHLIGHT_DRAWN;
        c = *s;
    } else if (SamePlace(s->end, c.end)) {
        ToggleBand(view, c.start, s->start);
        s->start.flags |= POS_HIGHLIGHT_DRAWN;
        c = *s;
    } else {
        // Both ends moved: the old highlight must be erased while c still holds its ends, before
        // the new one overwrites them.
        SelHide(view, &c);
        c = *s;
        SelShow(view, &c);
    }
}

// A collapsed selection gets just the caret, as the toggle returns at once for it.
void SelShow(PageView* view, Selection* s) {
    if (Drawn(s)) return;
    CaretEnable(view->window, Collapsed(s));
    SelToggleHighlight(view, s);
}

void SelHide(PageView* view, Selection* s) {
    if (Collapsed(s))
        CaretEnable(view->window, false);
    else if (Drawn(s))
        SelToggleHighlight(view, s);
}

// Inverts the selection's area and flips its drawn flag, so callers test the flag first. The boxes
// must not overlap, since a part inverted twice would look unselected.
void SelToggleHighlight(PageView* view, Selection* s) {
    if (Collapsed(s)) return;
    NeedGeometry(view, &s->start);
    NeedGeometry(view, &s->end);
    WINDOW win = view->viewWindow;
    DRAW_CTOOLS saved;
    xvt_dwin_get_draw_ctools(win, &saved);
    DRAW_CTOOLS tools = saved;
    COLOR text = ViewPageTextColor(view);
    tools.pen.pat = PAT_HOLLOW;
    tools.brush = CBRUSH{PAT_SOLID, text};
    tools.fore_color = text;
    tools.mode = M_XOR;
    xvt_dwin_set_draw_ctools(win, &tools);
    const TextPos& a = s->start;
    const TextPos& b = s->end;
    int64_t width = view->clientWidth;
    int64_t yA = int64_t(a.y) - view->yOrigin, hA = int64_t(a.lineAscent) + a.lineDescent;
    int64_t yB = int64_t(b.y) - view->yOrigin, hB = int64_t(b.lineAscent) + b.lineDescent;
    int64_t xA = int64_t(a.x) - view->xOrigin, xB = int64_t(b.x) - view->xOrigin;
    int64_t edge = int64_t(VIEW_LEFT_EDGE) - view->xOrigin;
    int64_t lastTop = yA, lastLeft = xA, lastHeight = hA;
    if (a.y != b.y) {
        if (xA <= width) DrawBox(win, yA, xA, yA + hA, width);
        if (yB > yA + hA) DrawBox(win, yA + hA, edge, yB, width);
        lastTop = yB;
        lastLeft = edge;
        lastHeight = hB;
    }
    if (xB >= 0 && lastLeft < width && lastHeight > 0) DrawBox(win, lastTop, lastLeft, lastTop + lastHeight, xB);
    s->start.flags ^= POS_HIGHLIGHT_DRAWN;
    xvt_dwin_set_draw_ctools(win, &saved);
}

// Unlike SelShow, leaves the caret's state alone.
void SelRedrawHighlight(PageView* view, Selection* s) {
    if (!Drawn(s)) SelToggleHighlight(view, s);
}

// Puts the caret at the start of what was selected. The caret is saved first, because SelSet
// overwrites the selection; a selection already collapsed leaves it where it is.
void SelCollapseQuiet(PageView* view) {
    if (Collapsed(&view->selection)) return;
    view->caret = view->selection.start;
    view->caret.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    Selection empty{};
    // The geometry is marked valid though there is no paragraph, which keeps SelSet from looking
    // up a place for it.
    empty.start.flags = POS_COLLAPSED | POS_GEOMETRY_VALID | POS_PARA_VALID;
    SelSet(view, &empty);
}

// The host is told even when nothing was selected.
void SelCollapse(PageView* view) {
    SelCollapseQuiet(view);
    ViewHostGet().editNoteSelChange(view);
}

namespace {

void PlaceCaret(PageView* view, bool scroll) {
    TextPos& c = view->caret;
    NeedGeometry(view, &c);
    WINDOW win = view->window;
    CaretSetSize(win, 1, c.fontAscent + c.fontDescent);
    // On a control the caret stands one pixel further left.
    int64_t x = int64_t(c.x) - ((c.flags & POS_ON_CONTROL) ? 1 : 0);
    // The caret's lower end: a line at y 300 with ascent 12 and font descent 3 gives 315.
    int64_t baseline = int64_t(c.y) + c.lineAscent + c.fontDescent;
    if (scroll) {
        int32_t xOrigin = view->xOrigin, yOrigin = view->yOrigin;
        // A caret outside the window is brought to a third of the way in: at y 1000 in a client
        // 300 high, the origin asked for is 900.
        if (x < xOrigin || x >= int64_t(xOrigin) + view->clientWidth) xOrigin = ViewClamp32(x - view->clientWidth / 3);
        if (c.y < yOrigin || baseline >= int64_t(yOrigin) + view->clientHeight)
            yOrigin = ViewClamp32(int64_t(c.y) - view->clientHeight / 3);
        // Scrolling may come back here through SelShowCaret, but with scroll false, so it goes no
        // deeper.
        if (xOrigin != view->xOrigin) ViewScrollToX(view, xOrigin);
        if (yOrigin != view->yOrigin) ViewScrollToY(view, yOrigin);
    }
    // The view's origins are read again, since the scroll may have clamped the ones asked for.
    CaretMoveTo(win, ViewClamp32(x - view->xOrigin), ViewClamp32(baseline - view->yOrigin));
    CaretEnable(win, true);
}

}  // namespace

void SelShowCaret(PageView* view) {
    if (Collapsed(&view->selection))
        PlaceCaret(view, false);
    else
        CaretEnable(view->window, false);
}

void SelScrollToCaret(PageView* view) { PlaceCaret(view, true); }

// Selects the run of like characters at the caret: a word, blanks, other characters or one marker.
// The run's end is found forward from the caret, its start by walking the text from the beginning.
void SelSelectWord(PageView* view) {
    TextPos c = view->caret;
    VPara* v = c.vpara;
    if (!v || v->lineCount <= 0 || !v->elem || !v->elem->text) {
        view->selection.start.flags |= POS_COLLAPSED;
        return;
    }
    NeedGeometry(view, &c);
    // A click on a character's right half put the caret after it.
    if (c.x > view->clickX && c.offset > 0 && view->clickY < int64_t(c.y) + c.lineAscent + c.lineDescent)
        ViewPosPrevChar(view, &c);
    // Stepping back may have left the paragraph; the word is then sought from its start.
    if (c.vpara != v) c = At(v, 0);
    const char* text = v->elem->text;
    const char* end = TextLimitEnd(v->elem);
    const char* found = SkipNoPlace(text + std::clamp<int32_t>(c.offset, 0, int32_t(end - text)), end);
    if (found >= end) {
        view->selection.start.flags |= POS_COLLAPSED;
        return;
    }
    int k = ViewCharClass(static_cast<unsigned char>(*found));
    const char* wordEnd = RunEnd(found, end, k);
    // The run of class k that holds the byte found: scanned from the start.
    const char* start = found;
    // In "go home" with found at the "m", offset 5, the run "go" ends at 2 and is passed, the
    // blank is stepped over, and "home" runs from 3 to 7, past 5, so start becomes 3. RunEnd is
    // given the text's end, not found, or no run could reach past it.
    for (const char* p = text; p < found;) {
        const char* q = SkipNoPlace(p, found);
        if (q >= found) break;
        if (ElemIsMarker(q) ? k == VIEW_CLASS_MARKER : ViewCharClass(static_cast<unsigned char>(*q)) == k) {
            const char* runEnd = RunEnd(q, end, k);
            if (runEnd > found) {
                start = q;
                break;
            }
            p = runEnd;
        } else {
            size_t len = ElemItemSpan(q, size_t(end - q));
            // At least one byte, so the loop ends even on an item without length.
            p = q + (len ? len : 1);
        }
    }
    Selection s{};
    s.start = At(v, int32_t(start - text));
    s.end = At(v, int32_t(wordEnd - text));
    if (s.start.offset == s.end.offset) {
        view->caret = s.start;
        ViewPositionToGeometry(view, &view->caret);
        SelScrollToCaret(view);
        return;
    }
    ViewPositionToGeometry(view, &s.start);
    ViewPositionToGeometry(view, &s.end);
    // A run broken over two lines is highlighted only on its last one, from that line's indent;
    // the offsets still cover the whole run.
    if (s.start.y != s.end.y) {
        s.start.y = s.end.y;
        s.start.x = ViewAddClamped(v->otherIndent, VIEW_LEFT_EDGE);
    }
    SelSet(view, &s);
    Announce(view);
}

void SelSelectLine(PageView* view) {
    VPara* v = view->caret.vpara;
    if (!v || v->lineCount <= 0 || !v->elem || !v->elem->text) return;
    int32_t line = ViewLineOfOffset(v, view->caret.offset);
    Selection s{};
    s.start = At(v, int32_t(v->lineStart[line] - v->elem->text));
    // A line ends where the next starts, the last at the text's length: with starts 0, 40, 75 and
    // length 90, the second line is 40 to 75 and the third 75 to 90.
    s.end = At(v, line + 1 < v->lineCount ? int32_t(v->lineStart[line + 1] - v->elem->text) : v->elem->length);
    SelSet(view, &s);
    Announce(view);
}

void SelSelectParagraph(PageView* view) {
    VPara* v = view->caret.vpara;
    if (!v) return;
    Selection s{};
    s.start = At(v, 0);
    // Without an Elem both ends are at offset 0.
    s.end = At(v, v->elem ? v->elem->length : 0);
    SelSet(view, &s);
    Announce(view);
}

void SelSelectAll(PageView* view) {
    WINDOW focus = xvt_scr_get_focus_vobj();
    // A focused edit field or text edit object has its own text selected and the page's selection
    // stays as it was; any other focus falls through to the page.
    if (focus && focus != view->window && focus != view->viewWindow) {
        WIN_TYPE type = xvt_vobj_get_type(focus);
        if (type == CTL_EDIT || type == CTL_LISTEDIT) {
            xvt_ctl_set_text_sel(focus, 0, 32767);
            ViewHostGet().platSelectionChanged(focus);
            return;
        }
        if (type == WIN_PLAIN) {
            if (TXEDIT tx = xvt_win_get_tx(focus, 1)) {
                xvt_tx_set_sel(tx, 0, 0, 0, 32767, 0, 32767);
                return;
            }
        }
    }
    Selection s{};
    // The document's top left and bottom right corners are turned into the nearest positions the
    // view finds for them.
    s.start.y = 0;
    s.start.x = 0;
    ViewPointToPosition(view, &s.start, false);
    s.end.y = view->docHeight;
    s.end.x = view->docWidth;
    ViewPointToPosition(view, &s.end, false);
    SelSet(view, &s);
    Announce(view);
    ViewHostGet().undoSeal(view->doc);
}

// Fills in s only, without geometry; nothing is drawn or stored in the view.
void SelSpanVPara(VPara* vpara, Selection* s) {
    VPara* first = ViewFirstLeaf(vpara);
    VPara* last = ViewLastLeaf(vpara);
    s->start = At(first, 0);
    s->end = At(last, last && last->elem ? last->elem->length : 0);
}

void SelDescendToLeaves(Selection* s) {
    if (s->start.vpara && s->start.vpara->firstChild) {
        s->start.vpara = ViewFirstLeaf(s->start.vpara);
        s->start.offset = 0;
        // The end now lies elsewhere, so its old place no longer holds.
        s->start.flags &= uint16_t(~POS_GEOMETRY_VALID);
    }
    if (s->end.vpara && s->end.vpara->firstChild) {
        VPara* last = ViewLastLeaf(s->end.vpara);
        s->end.vpara = last;
        s->end.offset = last->elem ? last->elem->length : 0;
        s->end.flags &= uint16_t(~POS_GEOMETRY_VALID);
    }
}

// True when the selection starts at offset 0 of the tree's first leaf and ends in its last leaf
// with nothing after it that takes a place. A paragraph without children is refused, and so is a
// selection running on beyond the tree.
bool SelCoversVParaTree(const Selection* s, const VPara* vpara) {
    if (!vpara || s->start.offset != 0 || !vpara->firstChild) return false;
    const VPara* endPara = s->end.vpara;
    if (!endPara || !endPara->elem || s->start.vpara != ViewFirstLeaf(const_cast<VPara*>(vpara))) return false;
    int32_t endIndex = endPara->elem->index;
    const VPara* v = vpara;
    // Goes down by the last child of each level; one without an Elem, or with an index past the
    // end's, already shows the tree is not covered.
    while (v->firstChild) {
        v = v->firstChild;
        while (v->next) v = v->next;
        if (!v->elem || v->elem->index > endIndex) return false;
    }
    if (v != endPara) return false;
    const Elem* e = endPara->elem;
    if (!e->text) return true;
    const char* end = TextLimitEnd(e);
    const char* from = e->text + std::clamp<int32_t>(s->end.offset, 0, int32_t(end - e->text));
    // In a text of 10 bytes whose last 3 are a marker taking no place, an end at offset 7 still
    // counts as the end.
    return SkipNoPlace(from, end) >= end;
}

namespace {

void SelDeselectCallback(PageView* view) {
    // The host may refuse, and the selection then stays.
    if (ViewHostGet().formPalConfirmDeselect(view)) SelCollapse(view);
}

char* SelTextCallback(PageView* view) {
    // Reads the selection as it is when called, not as it was when claimed.
    return const_cast<char*>(ViewHostGet().editSelToText(view, &view->selection, 0, 0));
}

}  // namespace

// Clears the selection of the window's control 1, then claims ownership for this view, with
// callbacks to drop the selection and to fetch its text.
void SelClaim(PageView* view) {
    ViewHostGet().platClearFieldSelection(xvt_win_get_ctl(view->window, 1));
    ViewHostGet().platOwnSelection(view->viewWindow, view, SelDeselectCallback, SelTextCallback);
}
