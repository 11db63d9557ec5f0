#include "shell/pagewin.h"

#include "kit/dwin.h"
#include "view/services.h"

void PageWinInvalidateAll(PageView* view) {
    if (view && view->viewWindow) xvt_dwin_invalidate_rect(view->viewWindow, nullptr);
}
