/*
 * Works on the library's run queue: one function hands it to CrudRunAll, the other walks it up to
 * the sentinel and changes nothing.
 */
#include "shell/requests.h"

#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/error.h"
#include "lib/tasks.h"
#include "lib/xlocal/names.h"

void RunTasks() {
    if (TaskDepth() != 0) {
        InternalError("Recursive call to RunTasks");
        return;
    }
    CrudRunAll();
}

bool AppIsDestinationBusy(const char* name) {
    // A null name is never busy.
    if (!name) return false;
    for (Crud* request = CrudRunQueue(); request && request->kind != CRUD_SENTINEL; request = request->next)
        if (request->kind == CRUD_UPDATE && NameCompare(CrudTarget(request), name) == 0) return true;
    return false;
}
