// The program's own resolver, used instead of the system's when a name
// server is configured (the name server of lib/netsettings.h): a look-up asks the name
// server over TCP port 53 for the name's address (one question, type A,
// class IN; the messages are lib/dnsmsg.h) and writes the answer into the
// address field of the connection that waits for it.  Answers are kept in a
// 16-entry cache (lib/dnscache.h); failures are not.
#pragma once
#include <cstdint>
#include <string>

#include "lib/dnsmsg.h"
#include "lib/tasks.h"

struct ConnTask;

constexpr uint16_t DNS_PORT = 53;
// A look-up that has no answer this many milliseconds after it began fails:
// a name server that never answers would otherwise hold its requester for
// as long as the requester lives.
constexpr uint32_t DNS_LOOKUP_MILLIS = 30000;

// Looks the host up for a connection that waits for its address: writes the
// address (the program's form, lib/sock.h) or 0xFFFFFFFF for a failure into
// *answer, now or when the look-up ends.  A dotted address and a cached name
// are answered at once; a name no query can carry (over 253 characters, a
// label over 63) fails at once; any other name starts a DnsTask.  Answers
// the address when it is known at once, else 0.  The status text
// (SOCK_STATUS_SIZE bytes, or null) tells the progress and the failure; it
// and *answer must stay valid until the look-up ends or DnsCancel.
uint32_t DnsResolve(const char* host, char* status, uint32_t* answer);
// The connection that waited at *answer is going: its look-up goes on (and
// may still fill the cache), but writes nothing there, nor into its status
// text, any more.
void DnsCancel(uint32_t* answer);
// True when a name server is configured: the setting holds a dotted address
// other than 0.0.0.0.  Any other text counts as no name server.
bool DnsConfigured();

// One look-up: a task under the root, so it is stepped whatever its
// requester does, with its connection to the name server and a timer child
// that wakes it when its time is up.
struct DnsTask : Task {
    // The connection (no echo) connects at its first step.
    DnsTask(const char* host, char* status, uint32_t* answer);
    // Deleting it tells a requester still attached of a failure.
    ~DnsTask() override;
    // Its states: 0 sends the query once connected, 1 reads the answer's
    // length, 2 the answer; each step waits for what the next needs.
    int Step() override;

    std::string host;
    char* status;      // the requester's, null once it has gone
    uint32_t* answer;  // the requester's address field, null once it has gone
    ConnTask* conn;    // null once the look-up has ended
    Task* timer;       // done when the time is up
    int step = 0;
    uint16_t id = 0;
    int32_t length = 0;  // of the answer being read
    uint8_t message[DNS_MESSAGE_MAX];
};
