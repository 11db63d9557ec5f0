#include "sitebox/lifecycle.h"

#include "document/services.h"
#include "kit/dwin.h"
#include "kit/vobj.h"

void SiteboxMarkDirty(Sitebox* box) {
    if (!box || (box->flags & SITEBOX_DIRTY)) return;
    box->flags |= SITEBOX_DIRTY;
    SiteboxUpdateModified(box);
}

void SiteboxMarkSaved(Sitebox* box) {
    if (!box) return;
    box->flags &= uint16_t(~(SITEBOX_DIRTY | SITEBOX_CHANGED_ALONE));
    box->flags |= SITEBOX_SAVED;
    if (box->flags & SITEBOX_SAVE_AS_STARTED) box->flags &= uint16_t(~SITEBOX_UNNAMED);
    SiteboxUpdateModified(box);
}

void SiteboxClearDirty(Sitebox* box) {
    if (box) box->flags &= uint16_t(~(SITEBOX_UNNAMED | SITEBOX_DIRTY));
}

void SiteboxEndSaveAs(Sitebox* box) {
    if (box) box->flags &= uint16_t(~SITEBOX_SAVE_AS_STARTED);
}

bool SiteboxHasModifiedPages(const Sitebox* box) {
    for (const SiteboxPage* page = box ? box->firstPage : nullptr; page; page = page->next)
        if (page->document && (page->document->flags & DOC_MODIFIED)) return true;
    return false;
}

void SiteboxUpdateModified(Sitebox* box) {
    if (!box) return;
    bool modified = (box->flags & SITEBOX_DIRTY) || SiteboxHasModifiedPages(box);
    if (modified == bool(box->flags & SITEBOX_MODIFIED)) return;
    box->flags = uint16_t(modified ? box->flags | SITEBOX_MODIFIED : box->flags & ~SITEBOX_MODIFIED);
    WINDOW win = box->window ? box->window->window : NULL_WIN;
    if (win && xvt_vobj_is_valid(win)) xvt_dwin_invalidate_rect(win, &SITEBOX_INDICATOR_RECT);
}
