#include "lib/dns.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "lib/conntask.h"
#include "lib/dnscache.h"
#include "lib/netsettings.h"
#include "lib/sock.h"
#include "plat/tick.h"
#include "plat/winsock.h"

namespace {

// Every look-up that has not been destroyed, for DnsCancel to find.
std::vector<DnsTask*> g_lookups;

// A child that ends when its deadline passes: a task with no children is
// stepped at every pass, so it watches the clock for its parent, which is
// stepped only when a child makes progress.
struct DnsTimer : Task {
    DnsTimer(Task* parent, uint32_t deadline) : Task(parent), deadline(deadline) {}
    int Step() override {
        if (!PlatTickReached(SockTicks(), deadline)) return 0;
        TaskFinish(this, 0);
        return 1;
    }
    uint32_t deadline;
};

void SetStatus(DnsTask* t, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SetStatus(DnsTask* t, const char* format, ...) {
    if (!t->status) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(t->status, SOCK_STATUS_SIZE, format, args);
    va_end(args);
}

// Writes the outcome for the requester and ends the look-up; its
// connection goes at once, so that no socket waits for the task's sweep.
int End(DnsTask* t, uint32_t address) {
    if (t->answer) *t->answer = address;
    t->answer = nullptr;
    t->status = nullptr;
    delete t->conn;
    t->conn = nullptr;
    return TaskFinish(t, 0);
}

// The bytes the step needs are buffered: true.  When the name server has
// closed or failed first, the look-up ends: false with *ended set.
bool Buffered(DnsTask* t, int32_t need, int* ended) {
    int32_t count = 0;
    ConnPeek(t->conn, &count);
    if (count >= need) return true;
    ConnTask* c = t->conn;
    if (c->ended || (c->mode & CONN_FAILED) || c->socket < 0) *ended = End(t, SOCK_NO_ADDRESS);
    else *ended = TaskWait(t, 0);
    return false;
}

int SendQuery(DnsTask* t) {
    if (!ConnConnected(t->conn)) {
        SetStatus(t, "couldn't find nameserver");
        return End(t, SOCK_NO_ADDRESS);
    }
    SetStatus(t, "looking up '%.200s'...", t->host.c_str());
    t->id = DnsNextQueryId();
    int32_t length = DnsBuildQuery(t->message, sizeof t->message, t->host.c_str(), t->id);
    if (length <= 0) return End(t, SOCK_NO_ADDRESS);
    uint8_t prefix[2];
    DnsPut16(prefix, prefix + 2, static_cast<uint16_t>(length));
    // Both go in one send at the next readiness test.
    ConnWrite(t->conn, prefix, 2);
    ConnWrite(t->conn, t->message, length);
    t->conn->expected = 2;
    t->step = 1;
    return TaskWait(t, 0);
}

int ReadLength(DnsTask* t) {
    int ended;
    if (!Buffered(t, 2, &ended)) return ended;
    uint8_t prefix[2];
    ConnRead(t->conn, prefix, 2);
    // An answer longer than the buffer fails the look-up: cutting it would
    // leave records that point past what was kept.
    t->length = DnsReplyLength(prefix, DNS_MESSAGE_MAX);
    if (t->length < 0) return End(t, SOCK_NO_ADDRESS);
    t->conn->expected = t->length;
    t->step = 2;
    return TaskWait(t, 0);
}

int ReadAnswer(DnsTask* t) {
    int ended;
    if (!Buffered(t, t->length, &ended)) return ended;
    if (ConnRead(t->conn, t->message, t->length) != t->length) return End(t, SOCK_NO_ADDRESS);
    uint32_t address = 0;
    // 0.0.0.0 names no host, and to a waiting connection 0 means "not known
    // yet": taken as found, it would wait for ever.
    if (DnsReadReply(t->message, t->length, t->id, t->host.c_str(), &address) != DNS_REPLY_FOUND || address == 0)
        return End(t, SOCK_NO_ADDRESS);
    SetStatus(t, "found '%.200s' at %s\n", t->host.c_str(), SockFormatDotted(address).c_str());
    DnsCacheAdd(t->host.c_str(), address);
    return End(t, address);
}

}  // namespace

uint32_t DnsResolve(const char* host, char* status, uint32_t* answer) {
    if (!host) host = "";
    uint32_t address = SockParseAddr(host);
    if (!address && DnsCacheFind(host, &address)) {
        *answer = address;
        return address;
    }
    if (!address && !DnsConfigured()) {
        // Without a name server the system resolver answers (it blocks).
        uint32_t found = SockLookupHost(host);
        address = found ? winsock::ntoh32(found) : 0;
    } else if (!address && DnsNameIsValid(host)) {
        new DnsTask(host, status, answer);
        return 0;
    }
    if (!address) {
        if (status) std::snprintf(status, SOCK_STATUS_SIZE, "couldn't resolve host");
        address = SOCK_NO_ADDRESS;
    }
    *answer = address;
    return address;
}

void DnsCancel(uint32_t* answer) {
    if (!answer) return;
    for (DnsTask* t : g_lookups) {
        if (t->answer != answer) continue;
        t->answer = nullptr;
        t->status = nullptr;
        if (t->conn) t->conn->status = nullptr;
    }
}

bool DnsConfigured() { return SockParseAddr(LibNetSettings.nameServer) != 0; }

DnsTask::DnsTask(const char* host_, char* status_, uint32_t* answer_)
    : Task(nullptr), host(host_), status(status_), answer(answer_) {
    g_lookups.push_back(this);
    conn = new ConnTask(this, SockParseAddr(LibNetSettings.nameServer), DNS_PORT, status);
    timer = new DnsTimer(this, SockTicks() + DNS_LOOKUP_MILLIS);
}

DnsTask::~DnsTask() {
    if (answer) *answer = SOCK_NO_ADDRESS;
    g_lookups.erase(std::remove(g_lookups.begin(), g_lookups.end(), this), g_lookups.end());
}

int DnsTask::Step() {
    if (!conn) return 0;
    if (timer->flags & TASK_DONE) {
        SetStatus(this, "no answer from the name server for '%.200s'", host.c_str());
        return End(this, SOCK_NO_ADDRESS);
    }
    switch (step) {
        case 0: return SendQuery(this);
        case 1: return ReadLength(this);
        case 2: return ReadAnswer(this);
        default: return End(this, SOCK_NO_ADDRESS);
    }
}
