#include "view/paint.h"

#include "document/services.h"
#include "kit/dwin.h"
#include "shell/services.h"
#include "view/pageview.h"

void ViewPaintBackground(PageView* view) {
    xvt_dwin_clear(view->outputWindow, view->doc ? view->doc->bgColor : SysBackColor);
}
