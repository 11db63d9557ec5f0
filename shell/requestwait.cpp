#include "shell/requestwait.h"

#include "document/services.h"
#include "kit/app.h"
#include "kit/vobj.h"
#include "lib/crudtask.h"
#include "lib/error.h"
#include "lib/tasks.h"
#include "shell/quit.h"
#include "shell/requestwatch.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

bool OutsidePasses() {
    if (TaskDepth() == 0) return true;
    InternalError("Recursive call to RunTasks");
    return false;
}

// One turn of waiting for the user's credentials: the prompt brought
// forward (when asked), the kit's events, then a pass over the task tree,
// since the other requests go on while the user answers, and a sleep when
// it moved nothing.
void WaitForCredentials(bool raise) {
    if (raise) AuthRaiseDialog();
    xvt_app_process_pending_events();
    if (!CrudRunPass()) CrudWaitIdle(CRUD_WAIT_MILLIS);
}

bool SiteboxIsOpen(const Sitebox* sitebox) {
    for (const Sitebox* s = SiteboxListHead(); s; s = s->next)
        if (s == sitebox) return true;
    return false;
}

// The first request of the Sitebox's window, else of a view of one of its
// loaded pages, in list and chain order.
Crud* SiteboxRequest(Sitebox* sitebox) {
    if (Crud* request = AppFindWindowRequest(sitebox->window)) return request;
    for (SiteboxPage* page = sitebox->firstPage; page; page = page->next)
        if (page->document)
            for (PageView* view = page->document->views; view; view = view->nextView)
                if (Crud* request = AppFindWindowRequest(view)) return request;
    return nullptr;
}

// Waits for each request next() finds until it finds none and no request
// waits for credentials, while alive() holds and the program runs.
template <typename Next, typename Alive>
void WaitForEach(Next next, Alive alive) {
    while (!AppHasExited() && alive()) {
        if (Crud* request = next())
            LoadWaitRequest(request);
        else if (AuthIsPending())
            WaitForCredentials(true);
        else
            return;
    }
}

}  // namespace

int RunTasks() {
    if (!OutsidePasses()) return 0;
    for (;;) {
        CrudRunAll();
        if (!AuthIsPending() || AppHasExited()) return 0;
        while (AuthIsPending() && !AppHasExited()) WaitForCredentials(false);
    }
}

void RunTasksForWindow(void* record) {
    if (!OutsidePasses()) return;
    // The record is the window's: it lives while its window does, and is
    // not read once the window has gone.
    WINDOW win = AppRecordWindow(record);
    WaitForEach([record] { return AppFindWindowRequest(record); },
                [win] { return !win || xvt_vobj_is_valid(win); });
}

void RunTasksForSitebox(Sitebox* sitebox) {
    if (!OutsidePasses()) return;
    if (!sitebox || !sitebox->window) {
        RunTasks();
        return;
    }
    WaitForEach([sitebox] { return SiteboxRequest(sitebox); }, [sitebox] { return SiteboxIsOpen(sitebox); });
}
