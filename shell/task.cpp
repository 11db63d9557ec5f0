#include "shell/task.h"

#include "kit/app.h"
#include "kit/attr.h"
#include "shell/app.h"
#include "shell/prefs.h"
#include "shell/services.h"

long AppTaskEventHandler(WINDOW win, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE:
        SysBackColor = KitColorRgb(static_cast<COLOR>(xvt_vobj_get_attr(NULL_WIN, ATTR_BACK_COLOR)));
        PrefRead();
        break;
    case E_CLOSE:
        PrefShutdown();
        xvt_app_destroy();
        break;
    case E_COMMAND: CmdDispatchTaskMenu(win, ev); break;
    case E_QUIT:
        // Nothing is left unsaved yet: a question is answered yes, and a
        // session that ends takes the program with it, keeping the settings.
        if (ev->v.query) {
            xvt_app_allow_quit();
        } else {
            PrefShutdown();
            xvt_app_destroy();
        }
        break;
    default: break;
    }
    return 0;
}

void AppRun(int argc, char** argv) {
    const KIT_CONFIG config = {1000, 103, "Pelicart", "Pelicarte", "Pelicarte"};
    xvt_app_create(argc, argv, 0, AppTaskEventHandler, &config);
}
