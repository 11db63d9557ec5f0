#include "document/services.h"
#include "view/services.h"

void ViewBeforeEdit(Doc*, Selection*) {}

void ViewRelayoutEdit(Doc* doc, Selection*) { ViewLayoutDocViews(doc); }

void ViewAfterEdit(Doc* doc, Selection*, int) {
    if (!doc) return;
    for (PageView* v = doc->views; v; v = v->nextView)
        if (PageWinViewOf(v->window) == v) ViewRepaint(v);
}
