#include "editor/shownviews.h"

#include "view/services.h"

bool EditViewIsShown(const PageView* view) {
    return view && view->window && PageWinViewOf(view->window) == view;
}

VPara* EditVParaOf(PageView* view, const Elem* elem) {
    if (!view || !elem) return nullptr;
    for (VPara* v : {view->foundPara, view->selection.start.vpara, view->selection.end.vpara, view->caret.vpara})
        if (v && v->elem == elem) return v;
    return ViewFindVParaByElem(view, elem);
}
