#include "sitebox/graph.h"

#include "kit/dwin.h"
#include "kit/vobj.h"
#include "shell/services.h"
#include "sitebox/window.h"

long GraphWinEvent(WINDOW graph, EVENT* ev) {
    switch (ev->type) {
    case E_UPDATE: xvt_dwin_clear(graph, SysBackColor); break;
    case E_CHAR:
        SiteboxWinKey(graph, ev);
        break;
    case E_FOCUS:
        // The window's record is gone while the window is being destroyed.
        if (SiteboxWinRecord(graph)) SiteboxWinFocus(xvt_vobj_get_parent(graph), ev->v.active.active);
        break;
    default: break;
    }
    return 0;
}

void GraphLayout(SiteboxWin* record, int16_t kind) {
    if (record && record->sitebox) record->sitebox->graphKind = kind;
}
