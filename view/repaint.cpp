// Repaints a page load asks of the views of a page: after a picture arrived
// or grew.
#include "document/services.h"
#include "kit/dwin.h"
#include "view/services.h"

void ViewImageArrived(Doc* doc, ImageCacheEntry*, LoadContext*) {
    for (PageView* v = doc ? doc->views : nullptr; v; v = v->nextView) ViewRepaint(v);
}

void ViewRepaintImage(Doc* doc, ImageCacheEntry*) {
    for (PageView* v = doc ? doc->views : nullptr; v; v = v->nextView) ViewRepaint(v);
}
