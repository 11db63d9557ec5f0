// The selection of a page view on the screen: making one current while
// inverting only what changed, showing and hiding it (the highlight, or the
// caret for an empty one), collapsing it, bringing the insertion point into
// sight, the word, line, paragraph and whole-page selections, and the
// spans of whole paragraph trees the editor's list commands use.
//
// The highlight inverts rectangles of the drawing window in the kit's
// exclusive-or mode with the page's text colour, so drawing the same
// selection twice takes it away; the start's POS_HIGHLIGHT_DRAWN says what
// the screen shows.  While the view's VIEW_SELECTION_HIDDEN is set a new
// selection is recorded and nothing is drawn.
#pragma once
#include <cstdint>

struct PageView;
struct Selection;
struct VPara;

// The character classes of word motion and word selection.
enum ViewCharClassKind : int {
    VIEW_CLASS_BLANK = 0,   // space, TAB, LF, CR
    VIEW_CLASS_WORD = 1,    // ASCII letters and digits
    VIEW_CLASS_MARKER = 2,  // the marker byte
    VIEW_CLASS_END = 3,     // NUL
    VIEW_CLASS_OTHER = 4,   // any other byte, all from 128 on among them
};
int ViewCharClass(unsigned char byte);

// Makes the selection the view's, working out the geometry of ends that
// lack it.
void SelSet(PageView* view, Selection* sel);
void SelShow(PageView* view, Selection* sel);
void SelHide(PageView* view, Selection* sel);
// Inverts the highlight of a range; nothing for an empty selection.
void SelToggleHighlight(PageView* view, Selection* sel);
// After a repaint: the highlight again unless it is marked drawn.
void SelRedrawHighlight(PageView* view, Selection* sel);
// Collapses a range to its start, which becomes the insertion point; the
// second also tells the editor (menus, palettes).
void SelCollapseQuiet(PageView* view);
void SelCollapse(PageView* view);
// An empty selection: the caret moved to the insertion point, sized and
// shown; a range: the caret off.
void SelShowCaret(PageView* view);
// The caret at the insertion point, the view scrolled to bring it into
// sight when it lies outside.
void SelScrollToCaret(PageView* view);

void SelSelectWord(PageView* view);
void SelSelectLine(PageView* view);
void SelSelectParagraph(PageView* view);
// The text of a focused field or text area, else the whole page.
void SelSelectAll(PageView* view);
// From offset 0 of the first leaf below the VPara to the end of the last.
void SelSpanVPara(VPara* vpara, Selection* sel);
// Ends on containers moved down to their leaves.
void SelDescendToLeaves(Selection* sel);
// Whether the selection runs from the start of the container's first leaf
// to the end of its last, only markers that take no place after its end.
bool SelCoversVParaTree(const Selection* sel, const VPara* vpara);
// Claims the system selection for the view; there is none on this system.
void SelClaim(PageView* view);
