/*
 * Ties the program's life to the events of the task window: creation sets up the timer and runs
 * the start-up, timer events drive the tick, and closing or quitting goes through AppMayQuit
 * unless the session is already ending.
 */
#include "shell/task.h"

#include "kit/app.h"
#include "kit/timer.h"
#include "shell/app.h"
#include "shell/cmddispatch.h"
#include "shell/helpfile.h"
#include "shell/quit.h"
#include "shell/startup.h"
#include "shell/tick.h"

long AppTickTimer = 0;

long AppTaskEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE:
        AppLifeReset();
        HelpInstallKitHook();
        AppTickTimer = xvt_timer_create(win, TICK_MILLIS);
        AppStartup();
        break;
    case E_DESTROY:
        HelpCloseFile();
        if (AppTickTimer) xvt_timer_destroy(AppTickTimer);
        // Cleared so that the destroyed timer's id is not used again.
        AppTickTimer = 0;
        break;
    case E_CLOSE:
        if (AppMayQuit()) AppQuit();
        break;
    case E_COMMAND: CmdDispatchTaskMenu(win, ev); break;
    case E_TIMER: TickDispatch(); break;
    // With query set, the system only asks and may be refused by not calling xvt_app_allow_quit.
    case E_QUIT:
        if (!ev->v.query)
            AppSessionEnd();
        else if (AppMayQuit())
            xvt_app_allow_quit();
        break;
    default: break;
    }
    return 0;
}

void AppRun(int argc, char** argv) { xvt_app_create(argc, argv, 0, AppTaskEventHandler, &AppConfig); }
