// The views of a page that the editor keeps in step with its element tree:
// those its windows show now.  A view kept only in a window's history is
// not shown; it is laid out whole when it is shown again.
#pragma once
#include "document/services.h"

// The view is the one its window shows.
bool EditViewIsShown(const PageView* view);

// Calls fn for every shown view of the Doc, in the order of its views.
template <typename Fn>
void EditForEachShownView(Doc* doc, Fn fn) {
    if (!doc) return;
    for (PageView* v = doc->views; v; v = v->nextView)
        if (EditViewIsShown(v)) fn(v);
}

// The view's VPara of the Elem: the hint of the view (the paragraph found
// or made last) or a paragraph of its selection when that is it, else a
// walk of its tree; null when it has none.
VPara* EditVParaOf(PageView* view, const Elem* elem);
