/*
 * Runs the work set aside for the time between passes, in a fixed order, then a caret blink and
 * one round of tasks; a loop over that step drains the deferred saves.
 */
#include "shell/tick.h"

#include "document/services.h"
#include "lib/crudtask.h"
#include "lib/tasks.h"
#include "shell/quit.h"
#include "shell/winreg.h"
#include "sitebox/services.h"
#include "view/services.h"

int TickDispatch() {
    if (AppHasExited()) return 0;
    if (TaskDepth() == 0) {
        if (AppExitRequested) {
            AppQuitSequence();
            // AppQuitSequence may come back without an exit, so the state is asked again.
            if (AppHasExited()) return 0;
        }
        DocRunDeferredSaves();
        WinRunDeferredCloses();
        ImageRunFetchQueue();
        ImageRunDecodes();
        DocPurgeUnused();
        ChooserRunQueued();
        WinIdleHook();
        SiteboxCreateDeferred();
        CrudStartPump();
        WinTickWindows();
        WinReloadDueDocs();
    }
    CaretBlink();
    return TaskRunRound();
}

void TickWhileDocWork() {
    if (TaskDepth() != 0) return;
    while (DocAnyDeferredSave() && !AppHasExited()) {
        TickDispatch();
        if (DocAnyDeferredSave()) CrudWaitIdle(CRUD_WAIT_MILLIS);
    }
}
