#include "document/reload.h"

#include "kit/app.h"
#include "lib/crudtask.h"
#include "lib/error.h"
#include "lib/memory.h"
#include "lib/tasks.h"

int LoadReloadDocDone(void*, StoreId reply) {
    StoreClose(StoreOpen(reply, nullptr));
    return 0;
}

int LoadDeleteDone(void* context, StoreId reply) {
    StoreClose(StoreOpen(reply, nullptr));
    MemFree(context);
    return 0;
}

void LoadDeleteRelease(void* context) { MemFree(context); }

void LoadWaitRequest(Crud* request) {
    if (!request || !CrudIsQueued(request)) return;
    if (TaskDepth() != 0) {
        InternalError("Recursive call to RunTasks");
        return;
    }
    CrudId id = request->id;
    while (CrudIsQueuedId(id)) {
        bool moved = CrudRunPass();
        xvt_app_process_pending_events();
        if (!CrudIsQueuedId(id)) return;
        if (!moved) CrudWaitIdle(CRUD_WAIT_MILLIS);
    }
}
