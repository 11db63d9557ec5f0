#include "document/linksuggest.h"

#include "document/doc.h"
#include "document/load.h"
#include "shell/services.h"
#include "view/services.h"

void LinkSuggestOpen(StoreReader*, PageView* view) {
    LoadSetViewBusy(view);
    if (view && view->doc) {
        view->doc->flags &= uint16_t(~DOC_LOCKED);
        PageWinUpdateDocNavButtons(view->doc);
    }
    CmdNoteUnavailable("PeliLinks");
}
