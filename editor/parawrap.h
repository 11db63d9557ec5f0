// The structural changes of a page's tree that have undo kinds of their
// own: a paragraph's or container's kind changed (a numbered list made a
// bulleted one), a container removed with its children lifted into its
// place (unwrap), and a new container put around a run of sibling
// paragraphs (wrap).  Each changes the Elem tree once, keeps the VPara tree
// of every shown view in step, runs the view engine's edit hooks around the
// change and records its inverse on the side.
#pragma once
#include <cstdint>

struct Doc;
struct Elem;
struct PageView;
struct VPara;

// The kind of the VPara's Elem becomes kind; nothing when it is that kind.
void ParaSetKindInView(PageView* view, VPara* vpara, int kind, int side);
// The same for the Elem, in the page's first shown view.
void ParaSetKind(Doc* doc, Elem* elem, int kind, int side);

// The container's children take its place among its siblings, and it goes.
// A container without children is left alone.
void ParaUnwrapInView(PageView* view, VPara* container, int side);
void ParaUnwrap(Doc* doc, Elem* container, int side);

// A new container of the kind takes the place of the sibling paragraphs
// first to last, which move under it, with a copy of the attribute text
// (none when null) before it is laid out.  The view's selection is left
// empty or not as emptySelection says.  Paragraphs that are not siblings are the
// internal error "Wrapped paragraphs are not siblings": nothing changes.
void ParaWrapInView(PageView* view, VPara* first, VPara* last, int kind, int side, bool emptySelection,
                    const char* attributes = nullptr);
// The same for the paragraphs numbered first to last, in the page's first
// shown view.
void ParaWrap(Doc* doc, int32_t first, int32_t last, int kind, int side);

// The tree surgery itself.  WrapElems answers the new container; the VPara
// forms work in one view, on its VParas of the Elems named.
Elem* WrapElems(Doc* doc, Elem* first, Elem* last, int kind);
void WrapVParas(PageView* view, Elem* container, Elem* first, Elem* last);
void UnwrapElem(Doc* doc, Elem* container);
void UnwrapVParas(PageView* view, Elem* container, int notify);
