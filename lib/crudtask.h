// Running requests: the queue pump starts a request task for each waiting
// request (one that goes to the network only while a slot is free), and
// each request task dispatches its request, watches the protocol task a
// back-end attached, passes partial replies to the data routine, and at the
// end files the reply in the cache, calls the done routine and frees the
// request.  And the waits that run passes until requests have left the run
// queue.
#pragma once
#include <cstdint>
#include <string>

#include "lib/crud.h"
#include "lib/tasks.h"

// Requests that open a connection (CrudOpensConnection) run no more than
// this many at once for one peer (the scheme, host and port of their URL),
// and no more than the total for all peers; the others never wait.  Six
// peers that never answer thus hold back only themselves.
constexpr int CRUD_MAX_ACTIVE = 6;
constexpr int CRUD_MAX_ACTIVE_TOTAL = 24;

// One running request.  Its constructor dispatches the request, and a request
// answered at once ends there: its done routine runs inside the constructor.
struct CrudTask : Task {
    explicit CrudTask(Crud* request);
    int Step() override;

    StoreId reply = 0;  // the back-end's immediate answer or the protocol task's result
    Crud* request;      // freed when the task finishes
    std::string peer;   // what its slot is counted under; "" when it opens no connection
};

// Ends the request: files a retrieve's reply in the cache, calls the done
// routine with a non-zero reply (or the release routine when it is not
// called), releases a reply nobody receives, deletes the protocol task, frees
// the request and finishes the task.  Answers 0.
int CrudTaskFinish(CrudTask* task);

// The one pump of the program: at each pass it starts the waiting requests of
// the run queue, then of the prefetch list (those that open a connection
// while their peer and the total have a slot free, the others at once), and
// expires the cache.  It never counts as progress and never ends.
struct CrudPumpTask : Task {
    CrudPumpTask();
    ~CrudPumpTask() override;
    int Step() override;
};

// Makes the pump when there is none.  Answers 0.
int CrudStartPump();
// The number of request tasks made and not yet finished.
int CrudActiveCount();
// The peer a request's slot is counted under: its URL's scheme and
// authority (without user name, in lower case), the scheme alone for one
// without "://"; "" for a request that opens no connection.
std::string CrudPeerOf(const Crud* request);

// The waits: passes over the task tree (at least one) until the run queue is
// empty, or until the request has left it.  Between passes that made no
// progress they sleep in the wait hook, so they never spin.  They start the
// pump when there is none.  Inside a pass they would never return: they
// report the internal error and come back at once (CrudWait then answers 0).
void CrudRunAll();
int CrudWait(Crud* request);
// 1 while the request is on the run queue (waiting or running), else 0.  The
// pointer is only compared, never followed, so it may be stale; CrudWait and
// loops that run passes go by the id, which no later request takes.
int CrudIsQueued(const Crud* request);
bool CrudIsQueuedId(CrudId id);

// The pieces of those waits, for waits that do more between passes (the
// application's, which also dispatch the kit's events): one pass over the
// task tree, the pump made first, answering whether something moved (a task
// progressed, a request started or ended, a partial reply was passed on);
// inside a pass it does nothing and answers false.  And a sleep in the wait
// hook, which a wait takes after a pass that moved nothing.
bool CrudRunPass();
void CrudWaitIdle(int maxMillis);

// The wait hook sleeps until a socket is ready or the next tick is due, at
// most the milliseconds given.  The sockets layer installs one over poll; the
// one in place until then sleeps a millisecond.  Null puts that one back;
// answers the hook in place before.
using CrudWaitHook = void (*)(int maxMillis);
CrudWaitHook CrudSetWaitHook(CrudWaitHook hook);
// The longest sleep of a wait between two passes.
constexpr int CRUD_WAIT_MILLIS = 50;
