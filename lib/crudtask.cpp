#include "lib/crudtask.h"

#include <ctime>
#include <unordered_map>

#include "lib/error.h"

namespace {

int g_active = 0;
// Running request tasks that hold a connection's slot, by peer and in all.
std::unordered_map<std::string, int> g_peerActive;
int g_connectionsActive = 0;
CrudPumpTask* g_pump = nullptr;
// Counts what the request layer did (a request started or ended, a partial
// reply passed on): progress of a pass that the tasks' own flags do not show,
// since request tasks and the pump never answer progress.
uint64_t g_events = 0;

void SleepAMillisecond(int) {
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
}

CrudWaitHook g_waitHook = SleepAMillisecond;

// A reply that no routine receives: the store would keep it on its open list
// for a reader that never comes.  A cached one stays for the cache; one with
// readers goes when the last of them closes.
void ReleaseUnclaimed(StoreId id) {
    StoredDoc* doc = StoreFindById(id);
    if (doc && doc->list == StoreList::Open) StoreDocDrop(doc);
}

bool SlotFree(const std::string& peer) {
    if (peer.empty()) return true;
    auto found = g_peerActive.find(peer);
    return g_connectionsActive < CRUD_MAX_ACTIVE_TOTAL &&
           (found == g_peerActive.end() || found->second < CRUD_MAX_ACTIVE);
}

void TakeSlot(const std::string& peer) {
    if (peer.empty()) return;
    ++g_peerActive[peer];
    ++g_connectionsActive;
}

void GiveSlotBack(const std::string& peer) {
    if (peer.empty()) return;
    auto found = g_peerActive.find(peer);
    if (found != g_peerActive.end() && --found->second <= 0) g_peerActive.erase(found);
    --g_connectionsActive;
}

// Starts the waiting requests of a list: those that open a connection
// while their peer has a slot free, the others always (the slots bound the
// network's work, and servers that never answer must hold back neither a
// local page nor another server).
// A request answered at once is freed under the walk, and its done routine
// may have submitted more: the walk goes on from whatever follows the one
// before it.
void StartWaiting(Crud* first) {
    for (Crud* c = first; c->kind != CRUD_SENTINEL;) {
        if (c->served || c->task || !SlotFree(CrudPeerOf(c))) {
            c = c->next;
            continue;
        }
        Crud* prev = c->prev;
        CrudId id = c->id;
        new CrudTask(c);
        c = prev->next->id == id ? prev->next->next : prev->next;
    }
}

bool RunQueueEmpty() { return CrudRunQueue()->kind == CRUD_SENTINEL; }

// One pass; true when something moved.
bool RunPass() {
    uint64_t before = g_events;
    TaskRunRound();
    bool progressed = g_events != before;
    if (Task* root = TaskRoot())
        for (Task* c = root->child; c && !progressed; c = c->next)
            if (c->flags & TASK_PROGRESSED) progressed = true;
    return progressed;
}

bool OutsidePasses(const char* wait) {
    if (TaskDepth() == 0) return true;
    InternalError(wait);
    return false;
}

}  // namespace

CrudTask::CrudTask(Crud* request_) : Task(nullptr), request(request_), peer(CrudPeerOf(request_)) {
    ++g_active;
    TakeSlot(peer);
    ++g_events;
    request->served = true;
    reply = CrudDispatch(request);
    if (reply) CrudTaskFinish(this);
}

int CrudTask::Step() {
    if (!request) return 0;
    Task* protocol = request->task;
    // An aborted request's reply is not taken, even from a task that has just finished.
    if (!protocol || (request->flags & CRUD_ABORTED)) return CrudTaskFinish(this);
    if (protocol->flags & TASK_DONE) {
        reply = protocol->result;
        return CrudTaskFinish(this);
    }
    if ((protocol->flags & TASK_PROGRESSED) && protocol->result && request->data) {
        ++g_events;
        request->data(request->context, protocol->result);
    }
    return TaskWait(this, protocol->result);
}

int CrudTaskFinish(CrudTask* task) {
    Crud* r = task->request;
    if (!r) return 0;
    task->request = nullptr;
    --g_active;
    GiveSlotBack(task->peer);
    ++g_events;
    StoreId reply = task->reply;
    if (reply && r->kind == CRUD_RETRIEVE) StoreCacheAdd(reply, r->url, CrudCredentialKey(r->credential));
    if (reply && r->done) {
        r->done(r->context, reply);
    } else {
        if (reply) ReleaseUnclaimed(reply);
        if (r->release) r->release(r->context);
    }
    if (Task* protocol = r->task) {
        StoreId partial = protocol->result;
        r->task = nullptr;
        delete protocol;  // closes its connection and abandons an unfinished reply
        if (partial && partial != reply) ReleaseUnclaimed(partial);
    }
    CrudFree(r);
    return TaskFinish(task, reply);
}

CrudPumpTask::CrudPumpTask() : Task(nullptr) {}

CrudPumpTask::~CrudPumpTask() {
    if (g_pump == this) g_pump = nullptr;
}

int CrudPumpTask::Step() {
    StartWaiting(CrudRunQueue());
    StartWaiting(CrudPrefetchQueue());
    StoreExpire();
    return 0;
}

int CrudStartPump() {
    if (!g_pump) g_pump = new CrudPumpTask;
    return 0;
}

int CrudActiveCount() { return g_active; }

std::string CrudPeerOf(const Crud* request) {
    if (!CrudOpensConnection(request)) return std::string();
    std::string url = CrudTarget(request);
    size_t mark = url.find("://");
    std::string peer;
    if (mark == std::string::npos) {
        peer = url.substr(0, url.find(':') + 1);
    } else {
        size_t end = url.find_first_of("/?#", mark + 3);
        std::string authority = url.substr(mark + 3, end == std::string::npos ? std::string::npos : end - mark - 3);
        if (size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
        peer = url.substr(0, mark + 3) + authority;
    }
    for (char& c : peer)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return peer;
}

bool CrudRunPass() {
    if (TaskDepth() != 0) return false;
    CrudStartPump();
    return RunPass();
}

void CrudWaitIdle(int maxMillis) { g_waitHook(maxMillis); }

void CrudRunAll() {
    if (!OutsidePasses("Recursive call to CrudRunAll")) return;
    CrudStartPump();
    for (;;) {
        bool progressed = RunPass();
        if (RunQueueEmpty()) return;
        if (!progressed) g_waitHook(CRUD_WAIT_MILLIS);
    }
}

int CrudWait(Crud* request) {
    if (!CrudIsQueued(request)) return 1;
    if (!OutsidePasses("Recursive call to CrudWait")) return 0;
    CrudId id = request->id;
    CrudStartPump();
    for (;;) {
        bool progressed = RunPass();
        if (!CrudIsQueuedId(id)) return 1;
        if (!progressed) g_waitHook(CRUD_WAIT_MILLIS);
    }
}

int CrudIsQueued(const Crud* request) {
    for (const Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next)
        if (c == request) return 1;
    return 0;
}

bool CrudIsQueuedId(CrudId id) {
    for (const Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next)
        if (c->id == id) return true;
    return false;
}

CrudWaitHook CrudSetWaitHook(CrudWaitHook hook) {
    CrudWaitHook previous = g_waitHook;
    g_waitHook = hook ? hook : SleepAMillisecond;
    return previous;
}
