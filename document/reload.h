// Reloads, deletes and the waits of the transfer layer: a Doc fetched
// again, a URL or file deleted, and a wait on one request that keeps the
// kit's events flowing.  So far the least completions and the wait.
#pragma once
#include "lib/store.h"

struct Crud;

// The completion of a Doc fetched again; its context is the Doc.  For now
// it lets the reply go: no reload is started yet.
int LoadReloadDocDone(void* context, StoreId reply);
// The completion of a delete; its context is a copy of the name deleted
// (MemFree).  For now it lets the reply go and frees the name.
int LoadDeleteDone(void* context, StoreId reply);
// The release routine of a delete: frees the name.
void LoadDeleteRelease(void* context);

// Waits until the request has left the run queue: a pass over the task
// tree, then the kit's pending events, so that dialogs such as the
// credential prompt keep working; after a turn in which nothing moved it
// sleeps until a socket is ready or the next tick is due, so the wait never
// spins.  Inside a pass it reports "Recursive call to RunTasks" and returns.
// The request is found again by its id, never followed after the start.
void LoadWaitRequest(Crud* request);
