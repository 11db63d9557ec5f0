// Repaints a page load asks of the views of a page: after a picture arrived
// or grew, after a reply left the page as it was, and a new view's first
// background.
#include "document/services.h"
#include "kit/dwin.h"
#include "lib/appservices.h"
#include "view/services.h"

void ViewImageArrived(Doc* doc, ImageCacheEntry*, LoadContext*) {
    for (PageView* v = doc ? doc->views : nullptr; v; v = v->nextView) ViewRepaint(v);
}

void ViewRepaintImage(Doc* doc, ImageCacheEntry*) {
    for (PageView* v = doc ? doc->views : nullptr; v; v = v->nextView) ViewRepaint(v);
}

void ViewPaintBackground(PageView* view) {
    if (!view || !view->viewWindow) return;
    xvt_dwin_clear(view->viewWindow, view->doc ? view->doc->bgColor : AppServicesGet().backColor());
}
