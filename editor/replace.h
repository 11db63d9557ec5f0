// Replacing a view's selection by a run: the one road by which text enters
// or leaves a page.  Typing, the delete keys, paste, the insert commands,
// the form palettes, Find's replace, drag and drop and the replay of undo
// records all hand EditReplaceSel a run (editor/runbuffer.h) that takes the
// selection's place; deleting is replacing by an empty run.
//
// Inside one paragraph the inline elements stay well nested around the cut:
// those the removed range closes are closed before the run and opened again
// after it, so typing inside bold text stays bold while pasting at the end
// of a bold word does not extend it.  Across paragraphs the text after the
// selection's end is cut out as a run of its own (its open styles in
// front), the paragraphs in between go, the run's block records make the
// new ones (editor/runblocks.h) and that tail ends the last of them.
//
// Every change goes through the view engine's edit hooks (ViewBeforeEdit,
// ViewRelayoutEdit, ViewAfterEdit), the primitives keeping every shown view's
// paragraphs in step; nothing here lays out or paints by itself.
#pragma once
#include <cstdint>

struct Doc;
struct Elem;
struct PageView;
struct Selection;
struct TextPos;

// Set while a typed character goes in: an insertion into one paragraph then
// takes the view engine's one-line re-layout.
inline int EditTyping = 0;

// Replaces the view's selection by the run (length bytes, its NUL not
// counted) as one undoable change on the undo side (0) or the redo side
// (1), typed or not; the caret ends after the inserted text and the page is
// marked modified.  0 when nothing changed: the form guard refused, the
// too-big question was cancelled, or the page went while it was asked;
// otherwise 1.  The run may be the shared buffer's: it is copied first, up
// to a NUL that ends it and without a marker its end cuts off.
int EditReplaceSel(PageView* view, const char* run, int32_t length, int side, int typing);
// The same with the re-layout (the edit hooks) and the undo record each
// switched; without undo saving nothing is recorded, the first paragraph of
// an empty page included.  A selection whose run reaches EDIT_RUN_LIMIT asks
// whether to go on without undo: "Proceed" drops both undo lists; Undo and
// Redo replaying a record are not asked.
int EditReplaceSelCore(PageView* view, const char* run, int32_t length, int side, int typing, int relayout,
                       int saveUndo);

// Moves a position that falls inside an item of its paragraph's text (a
// marker's bytes, a form control's span) to the item's start, or with up to
// its end; its geometry is then to be worked out again.  Offsets past the
// text come back to its end.
void EditSnapToItem(TextPos* pos, bool up);
// The same for the view's insertion point or selection: a place inside a
// marker (an offset put there by hand) goes to the marker's edge, a range
// taking the markers it cuts whole, an insertion point standing before the
// marker.  Text never goes into a marker's bytes.
void EditSnapSelection(PageView* view);

// Where an insertion ended: the end of the inserted text (paragraph number
// and offset; an undo record's range ends there) and the caret's offset in
// that paragraph, which typing leaves just after the typed text, before the
// end records that close the styles the removed range ended in.
struct EditInsertEnd {
    int32_t para;
    int32_t offset;
    int32_t caret;
};
// Replaces the selection (of the view's page) by the run: in one paragraph
// by EditReplaceInPara, across paragraphs by cutting out the end
// paragraph's tail, removing the paragraphs between and building new ones
// from the run's block records.  A start without a leaf paragraph first gets
// one: an empty page (or a start before everything) a new first paragraph,
// recorded on the side when recordUndo is set; an empty container a first
// child.  The caller numbers nothing: the paragraphs are numbered again here.
EditInsertEnd EditInsertRun(PageView* view, Doc* doc, Selection* sel, const char* run, int32_t length, int typing,
                            int side, bool recordUndo);

// What EditReplaceInPara wrote: where the run's own bytes begin, the caret
// just after them, the end after the markers that open the cut styles
// again, and how many bytes of the run's leading start markers it dropped
// because they matched styles open at the start.
struct EditParaEnd {
    int32_t runStart;
    int32_t caret;
    int32_t end;
    int32_t dropped;
};
// Replaces the selection's part of its start paragraph (to the end offset
// when the end lies there, else to the paragraph's end) by run text that
// holds no block records.  The entries of the removed bytes go and the
// other shown views' positions follow the change; the selection itself is
// left to the caller.
EditParaEnd EditReplaceInPara(Doc* doc, Selection* sel, const char* run, int32_t length, int typing);

// Is the paragraph a container with neither children nor text of its own?
// A run put there goes into a first child made for it.
bool EditIsEmptyContainer(const Elem* elem);

// Gives a view with no insertion point one: offset 0 of its first leaf, or
// on an empty page the first paragraph, made by an empty replace.
void EditEnsureInsertPoint(PageView* view);
