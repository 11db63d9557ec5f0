// The paragraph trees of a page: its Doc's Elem tree, and in every shown
// view the VPara tree that mirrors it.  The editor makes and frees the
// paragraphs of both itself, keeps each Elem's paragraph number (its
// pre-order index), and then asks the view engine to lay out again.
#pragma once
#include <cstdint>

struct Doc;
struct Elem;
struct PageView;
struct Selection;
struct TextPos;
struct VPara;

// A new P with an empty text in a block of 10 bytes.
Elem* ElemNewPara();
// Numbers every Elem of the Doc in pre-order from 0 (Elem::index).
void EditRenumberElems(Doc* doc);
// The same from the Elem on, which keeps its number: for a change after it,
// which leaves every Elem before it where it was.
void EditRenumberElemsFrom(Elem* from);

// In every shown view, a zeroed VPara for the new Elem (linked into the Elem
// tree already) after the previous Elem's, with its parent and y.  A view
// without one is the internal error "vprev==NULL in InsertParaAfter".  The
// new VPara becomes the view's found-paragraph hint, which the next call
// tries first.
void InsertParaAfter(Elem* elem, Elem* prev, Doc* doc);
// The same as the first child of the parent Elem's VPara ("vpar==NULL in
// InsertParaUnder"), its y the parent's.  With format, its paragraph format
// is set at once and the selection ends and caret on the parent's VPara
// move onto it.
void InsertParaUnder(Elem* elem, Elem* parent, Doc* doc, int format);
// The same at the head of the view's top-level list; with format, the
// selection ends and caret that have no VPara get it.
void InsertParaFirst(Elem* elem, Doc* doc, int format);
// For a run of new Elems spliced in after prev (at the top of the tree when
// prev is null), down to last in pre-order (with last's own subtree): in
// every laid-out view of the view's Doc, VParas of the same shape linked in
// after prev's.  Answers the given view's VPara of last.  "Couldn't find
// initial vpara in CreateVParas" for a view without prev's VPara (it is
// skipped), "Couldn't find final vpara in CreateVParas" when the given view
// made none for last.  No format is set: the caller lays out again.
VPara* CreateVParas(PageView* view, Elem* prev, Elem* last);

// Unlinks the Elem after its previous sibling (or, with none, from its
// parent or the top of the tree) and frees it with its subtree.
void EditFreeElem(Doc* doc, Elem* prevSibling, Elem* elem);
// Frees a VPara of the view with its subtree: the link that pointed at it
// (a previous sibling's next or a parent's first child, or none) takes its
// next, its entries are dropped, and the view's caret, selection ends and
// hints that stood in it move off it, the selection collapsed at the refuge
// (before everything without one).
void EditFreeVPara(PageView* view, VPara** link, VPara* vpara, int notify, const TextPos* refuge);
// Do the Elem and all its descendants have paragraph numbers up to last?
bool ElemSubtreeEndsBy(const Elem* elem, int32_t last);
// Frees every Elem after the selection's start paragraph up to and
// including its end paragraph, with their VParas in every shown view (the
// Sitebox told by the first), and clears each view's hint.  The start
// paragraph, its ancestors and every container that goes on after the end
// stay.  A caret or selection end of a view that stood in a freed VPara
// moves, collapsed, to the start paragraph at the selection's start.  The
// caller numbers the paragraphs again.
void EditRemoveElemRange(Doc* doc, const Selection* sel);
