#include "shell/quit.h"

#include "editor/services.h"
#include "kit/app.h"
#include "lib/crudtask.h"
#include "lib/lhtml/tags.h"
#include "lib/store.h"
#include "lib/tasks.h"
#include "shell/alloc.h"
#include "shell/hotlist.h"
#include "shell/msgbox.h"
#include "shell/prefs.h"
#include "shell/profile.h"
#include "shell/requestwait.h"
#include "shell/services.h"
#include "shell/tick.h"
#include "shell/winreg.h"
#include "sitebox/services.h"
#include "view/services.h"

int AppExitRequested = 0;

namespace {

// The shutdown's body has been entered and not given up.
bool g_sequenceEntered = false;
bool g_exited = false;

// Passes enough for every aborted request to end: a waiting one is started
// in one pass and, aborted, ends in the next.
constexpr int SESSION_END_PASSES = 100;

bool RunQueueEmpty() { return CrudRunQueue()->kind == CRUD_SENTINEL; }

// Aborts every request and runs passes until each has ended and released
// its context; requests their ends submit are aborted in turn.  Never more
// than a bounded number of passes, and none inside a pass.
void EndEveryRequest() {
    for (int pass = 0; pass < SESSION_END_PASSES && !RunQueueEmpty(); ++pass) {
        for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next)
            if (!(c->flags & CRUD_ABORTED)) CrudAbort(c);
        if (TaskDepth() != 0) return;
        CrudRunPass();
    }
}

}  // namespace

int AppMayQuit() { return 1; }

void AppQuit() {
    if (TaskDepth() == 0)
        AppQuitSequence();
    else
        AppExitRequested = 1;
}

void AppQuitSequence() {
    AppExitRequested = 0;
    if (g_sequenceEntered || g_exited) return;
    g_sequenceEntered = true;
    if (!WinCloseAll()) {
        g_sequenceEntered = false;
        return;
    }
    // The questions let the kit run: the session may have ended meanwhile.
    if (g_exited) return;
    AppProfileReport();
    TickWhileDocWork();
    RunTasks();
    if (g_exited) return;
    ImageStopDecodes(nullptr);
    WinDestroyAll();
    StoreFlush(nullptr);
    PrefShutdown();
    GraphFreeIcons();
    StyleFreeAll();
    HotlistSave();
    EditBufFree();
    WinFreeRegistry();
    MemPurge(MEM_PURGE_ALL);
    SiteboxFreeAll();
    HtmlTermTables();
    AppExit();
}

void AppSessionEnd() {
    if (g_exited) return;
    // Nobody answers now: what would be a box goes to standard error.
    MsgUnattended = true;
    AppExitRequested = 0;
    EndEveryRequest();
    ImageStopDecodes(nullptr);
    PrefShutdown();
    HotlistSave();
    AppExit();
}

void AppExit() {
    if (g_exited) return;
    g_exited = true;
    PlatUnloadCtl3d();
    xvt_app_destroy();
}

bool AppHasExited() { return g_exited; }

void AppLifeReset() {
    MsgUnattended = false;
    AppExitRequested = 0;
    g_sequenceEntered = false;
    g_exited = false;
}
