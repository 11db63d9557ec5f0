/*
 * Runs a TCP connection as a state machine driven by Step: wait for an address, connect, then move
 * bytes and report readiness. The socket field holds a descriptor or a negative marker, and
 * connectEnded parts connecting from transferring. Written bytes gather in output and leave
 * through ConnFlush, which the readiness tests also call; in line mode input gathers in a fixed
 * buffer that the read and take calls drain. A failure makes the readiness tests answer true, so
 * that the parent finds out. All live connections share one list, from which ConnWait builds its
 * poll set.
 */
#include "lib/conntask.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "lib/crudtask.h"
#include "lib/dns.h"
#include "lib/sock.h"
#include "lib/store.h"
#include "plat/tick.h"
#include "plat/winsock.h"

namespace {

ConnTask* g_live = nullptr;

void Link(ConnTask* c) {
    c->nextLive = g_live;
    if (g_live) g_live->prevLive = c;
    g_live = c;
}

// With no previous neighbour, c is either the head or not linked at all; the test against g_live
// keeps the second case from changing the list.
void Unlink(ConnTask* c) {
    if (c->prevLive) c->prevLive->nextLive = c->nextLive;
    else if (g_live == c) g_live = c->nextLive;
    if (c->nextLive) c->nextLive->prevLive = c->prevLive;
    c->nextLive = c->prevLive = nullptr;
}

void InstallWaitHook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    CrudSetWaitHook(ConnWait);
}

// The deadline starts here, before any address is known: a look-up that takes 50 seconds leaves 10
// of the 60 for the connect.
void Setup(ConnTask* c, uint16_t port, char* status, const char* host) {
    c->deadline = SockTicks() + CONN_CONNECT_MILLIS;
    c->port = port;
    c->status = status;
    c->peer = std::string(host ? host : "") + ":" + std::to_string(port);
    Link(c);
    InstallWaitHook();
}

void SetStatus(ConnTask* c, const char* format) {
    if (c->status) std::snprintf(c->status, SOCK_STATUS_SIZE, format, c->peer.c_str());
}

void EndConnect(ConnTask* c) {
    c->connectEnded = true;
    c->connectedAt = c->activeAt = SockTicks();
}

// Dropping the output brings ConnPending to 0, so nothing more is sent. The socket stays open for
// the destructor to close, and bytes already received can still be taken by line.
void Fail(ConnTask* c) {
    c->mode |= CONN_FAILED;
    c->output.clear();
    c->outputSent = 0;
}

// Going back to offset 0 gives the next receive the whole buffer without moving bytes.
void ResetIfEmpty(ConnTask* c) {
    if (c->readPos >= c->fill) c->readPos = c->fill = 0;
}

const unsigned char* FindNewline(const ConnTask* c) {
    return static_cast<const unsigned char*>(
        std::memchr(c->input + c->readPos, '\n', static_cast<size_t>(c->fill - c->readPos)));
}

// Drops the rest of an over-long line as it arrives; then true when what the
// parent asks for (a line, or the expected count) is buffered.
bool Wanted(ConnTask* c) {
    // If "tail\nNEXT" arrives after a cut line, readPos lands on the N and skipping ends; with no
    // newline everything buffered is dropped and skipping goes on.
    if (c->skipping) {
        const unsigned char* nl = FindNewline(c);
        c->readPos = nl ? static_cast<int32_t>(nl - c->input) + 1 : c->fill;
        c->skipping = !nl;
        ResetIfEmpty(c);
    }
    if (c->skipping) return false;
    // A count above CONN_BUFFER_SIZE is never met here; ConnHasLine then answers true once the
    // buffer is full.
    if (c->expected > 0) return c->fill - c->readPos >= c->expected;
    return FindNewline(c) != nullptr;
}

// Receives once into the buffer: the bytes received (counted), 0 when
// nothing is waiting or the stream has ended (ended tells), -1 when the
// receive failed and the connection with it.
int32_t Receive(ConnTask* c, void* buffer, int32_t size) {
    int32_t n = SockRecv(c->socket, buffer, size);
    if (n == SOCK_WOULD_BLOCK) return 0;
    if (n == SOCK_ERROR) {
        Fail(c);
        return -1;
    }
    if (n == SOCK_END) {
        c->ended = true;
        return 0;
    }
    c->bytesReceived += static_cast<uint64_t>(n);
    c->passBytes += static_cast<uint32_t>(n);
    c->activeAt = SockTicks();
    return n;
}

bool IsLineSpace(unsigned char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

// Lines are masked only for a trace that takes them: with none, every
// header line would be copied and scanned for nothing.
void Echo(const ConnTask* c, const char* line, bool sent = false) {
    if ((c->mode & CONN_ECHO) && StoreTracing())
        StoreTrace("%s\n", SockMaskLine(line, sent && (c->mode & CONN_SECRET)).c_str());
}

// A connection waits for its peer while it reads and the peer has not
// closed, or while bytes it queued are not taken.
bool WaitsForPeer(const ConnTask* c) {
    if (c->socket < 0 || (c->mode & CONN_FAILED)) return false;
    // A connection that neither reads nor has bytes queued is quiet by its parent's choice, so the
    // idle limit does not apply to it.
    return ((c->mode & CONN_READING) && !c->ended) || ConnPending(c) > 0;
}

// Fails a connection whose peer has been quiet past the idle limit; true
// when it did, so that the parent hears of it.
bool FailIfStalled(ConnTask* c) {
    // Each send or receive of bytes moves activeAt, so a slow but steady transfer may run far
    // longer than the limit.
    if (!WaitsForPeer(c) || !PlatTickReached(SockTicks(), c->activeAt + CONN_IDLE_MILLIS)) return false;
    // Bytes that came while the program itself stood still (a suspended
    // machine) are no silence: reading them starts the limit again.
    if ((c->mode & CONN_READING) && SockReadable(c->socket)) return false;
    SetStatus(c, "no answer from %.80s");
    Fail(c);
    c->mode |= CONN_STALLED;
    return true;
}

}  // namespace

ConnTask::ConnTask(Task* parent_, const char* host, uint16_t port_, char* status_) : Task(parent_) {
    Setup(this, port_, status_, host);
    if (DnsConfigured()) {
        // Step watches address while this marker stands and connects once it is no longer 0.
        socket = CONN_WAITING_ADDR;
        DnsResolve(host ? host : "", status, &address);
    } else {
        socket = SockConnect(host, port_, status);
    }
}

ConnTask::ConnTask(Task* parent_, uint32_t address_, uint16_t port_, char* status_) : Task(parent_) {
    Setup(this, port_, status_, SockFormatDotted(address_).c_str());
    socket = CONN_WAITING_ADDR;
    address = address_;
}

ConnTask::~ConnTask() {
    // The resolver was given a pointer to the address member, so a running look-up must be
    // cancelled before the member goes away.
    if (socket == CONN_WAITING_ADDR) DnsCancel(&address);
    // Flushing before the close gives a last queued command one try; what the peer does not take
    // now is lost.
    ConnFlush(this);
    SockClose(socket);
    Unlink(this);
}

int ConnConnectAddr(ConnTask* c) {
    c->connectedAt = 0;
    c->bytesReceived = c->progressBaseline = 0;
    if (c->address == SOCK_NO_ADDRESS) {
        // The next step sees this marker and ends the connect, which is how the parent hears of
        // the failed look-up.
        c->socket = CONN_NO_SOCKET;
        return c->socket;
    }
    c->socket = SockConnect(SockFormatDotted(c->address).c_str(), c->port, c->status);
    c->readPos = c->fill = 0;
    return c->socket;
}

int ConnTask::Step() {
    if (flags & TASK_PROGRESSED) return 0;  // once per visit of the parent
    uint64_t pass = TaskRoundCount();
    // The round number tells a new pass from another visit in the same one, so the byte counts
    // start again once per pass.
    if (pass != passSeen) {
        passSeen = pass;
        passBytes = passSent = 0;
    }
    if (connectEnded) {
        if (passBytes >= CONN_PASS_BYTES) return 0;
        // Flushing before the stall test lets bytes that the peer takes now renew activeAt and so
        // avert a false stall.
        ConnFlush(this);
        if (FailIfStalled(this)) return 1;
        if ((mode & CONN_SENDING) && !(mode & CONN_FAILED) && socket >= 0) {
            ConnFlush(this);
            if (mode & CONN_FAILED) return 1;
            // A sending parent is woken by room, not by input: with 60000 bytes pending it is
            // stepped, with 65536 it is not, and the input test below decides.
            if (ConnPending(this) < CONN_OUTPUT_ROOM && passSent < CONN_PASS_BYTES) return 1;
        }
        return ConnHasLine(this) ? 1 : 0;
    }
    if (socket == CONN_WAITING_ADDR) {
        // No time limit here: the resolver has its own.
        if (address) ConnConnectAddr(this);
        // Zero even when the connect has just been started: its outcome is looked at from the next
        // step on.
        return 0;
    }
    if (socket == CONN_NO_SOCKET) {
        EndConnect(this);
        return 1;
    }
    if (SockConnected(socket)) {
        // A finished connect may have finished badly, so the error is asked for separately. The
        // parent is stepped in both cases and tells them apart by ConnConnected.
        if (SockConnectError(socket) != 0) {
            SetStatus(this, "failed to connect to %.80s");
            SockClose(socket);
            socket = CONN_NO_SOCKET;
        }
        EndConnect(this);
        return 1;
    }
    if (PlatTickReached(SockTicks(), deadline)) {
        SetStatus(this, "timed out connecting to %.80s");
        // The socket is kept here, unlike after a refused connect, so ConnIsOpen stays true while
        // ConnConnected turns false.
        Fail(this);
        EndConnect(this);
        return 1;
    }
    return 0;
}

// Also true while the address is awaited, so a client can queue its first bytes before there is a
// real socket.
bool ConnIsOpen(const ConnTask* c) { return c->socket != CONN_NO_SOCKET; }

bool ConnConnected(const ConnTask* c) { return c->socket >= 0 && !(c->mode & CONN_FAILED); }

int32_t ConnWrite(ConnTask* c, const void* bytes, int32_t count) {
    if ((c->mode & CONN_FAILED) || c->socket == CONN_NO_SOCKET || count <= 0) return 0;
    c->output.append(static_cast<const char*>(bytes), static_cast<size_t>(count));
    // Small writes are gathered: below 4096 pending bytes nothing is sent here, and the next
    // readiness test flushes them. Before the connect ends ConnFlush returns at once, so the queue
    // just grows.
    if (ConnPending(c) >= static_cast<size_t>(CONN_BUFFER_SIZE)) ConnFlush(c);
    return (c->mode & CONN_FAILED) ? 0 : count;
}

int32_t ConnWriteLine(ConnTask* c, const char* text) {
    Echo(c, text, true);
    int32_t n = ConnWrite(c, text, static_cast<int32_t>(std::strlen(text)));
    return n + ConnWrite(c, "\r\n", 2);
}

void ConnFlush(ConnTask* c) {
    if (!c->connectEnded || c->socket < 0 || (c->mode & CONN_FAILED)) return;
    if (c->mode & CONN_SECRET) SockTraceSecret(c->socket);
    while (c->outputSent < c->output.size()) {
        size_t left = c->output.size() - c->outputSent;
        // One send is capped at 1 << 30 bytes, because the count is passed as an int32_t.
        auto n = SockSend(c->socket, c->output.data() + c->outputSent,
                          static_cast<int32_t>(left > (1u << 30) ? (1u << 30) : left));
        if (n < 0) {
            Fail(c);
            return;
        }
        if (n == 0) break;  // the peer takes no more now: the rest waits
        c->outputSent += static_cast<size_t>(n);
        c->passSent += static_cast<uint32_t>(n);
        c->activeAt = SockTicks();
    }
    if (c->outputSent == c->output.size()) {
        c->output.clear();
        c->outputSent = 0;
    } else if (c->outputSent >= CONN_OUTPUT_ROOM) {
        // Sent bytes are cut off the front only after 65536 of them have gathered; doing it after
        // each partial send would move the rest of the queue every time.
        c->output.erase(0, c->outputSent);
        c->outputSent = 0;
    }
}

size_t ConnPending(const ConnTask* c) { return c->output.size() - c->outputSent; }

// Since *left falls by what was read, the parent can call again with the same reader and counter
// at its next step. Room is tested before each block, so the queue can pass CONN_OUTPUT_ROOM by
// less than one block.
int ConnWriteFrom(ConnTask* c, StoreReader* reader, uint32_t* left) {
    char block[CONN_BUFFER_SIZE];
    int wrote = 0;
    while (*left > 0 && ConnPending(c) < CONN_OUTPUT_ROOM && c->passSent < CONN_PASS_BYTES &&
           !(c->mode & CONN_FAILED)) {
        int32_t want = *left < sizeof block ? static_cast<int32_t>(*left) : int32_t(sizeof block);
        int32_t n = StoreReaderRead(reader, want, block);
        // This answers -1 even when earlier blocks of the same call were queued.
        if (n <= 0) return -1;
        ConnWrite(c, block, n);
        *left -= static_cast<uint32_t>(n);
        wrote = 1;
    }
    return wrote;
}

bool ConnReadable(ConnTask* c) {
    ConnFlush(c);
    // Buffered bytes must be tested before the socket, which knows nothing of data already
    // received.
    if ((c->mode & CONN_FAILED) || c->socket < 0 || c->readPos < c->fill || c->ended) return true;
    return SockReadable(c->socket) != 0;
}

bool ConnHasLine(ConnTask* c) {
    ConnFlush(c);
    if ((c->mode & CONN_FAILED) || c->socket < 0 || !(c->mode & CONN_READING)) return true;
    if (!(c->mode & CONN_LINE)) return ConnReadable(c);
    // Each turn tests, makes room and receives once, and every turn that does not return has added
    // bytes. A line spread over several receives is thus gathered without waiting.
    for (;;) {
        if (Wanted(c) || c->ended) return true;
        // Untaken bytes move to the front, so a line that straddles the end
        // of the buffer is read whole.
        if (c->readPos > 0) {
            // The two ranges may overlap, hence memmove. With 4000 of 4096 bytes taken, 96 move
            // and 4000 become free.
            std::memmove(c->input, c->input + c->readPos, static_cast<size_t>(c->fill - c->readPos));
            c->fill -= c->readPos;
            c->readPos = 0;
        }
        if (c->fill == CONN_BUFFER_SIZE) return true;  // a line longer than the buffer: delivered cut
        int32_t n = Receive(c, c->input + c->fill, CONN_BUFFER_SIZE - c->fill);
        if (n < 0) return true;
        // Receive may just have set ended: a last line without a newline is then ready to be
        // taken.
        if (n == 0) return c->ended;
        c->fill += n;
    }
}

int32_t ConnRead(ConnTask* c, void* buffer, int32_t size) {
    if (c->mode & CONN_FAILED) return -1;
    if ((c->mode & CONN_LINE) && c->expected == 0) return ConnTakeLine(c, static_cast<char*>(buffer), size);
    if (size <= 0 || c->socket < 0) return 0;
    if (c->readPos < c->fill) {
        // Buffered bytes are handed out alone, so a read may give fewer than size bytes although
        // more wait on the socket.
        int32_t n = c->fill - c->readPos < size ? c->fill - c->readPos : size;
        std::memcpy(buffer, c->input + c->readPos, static_cast<size_t>(n));
        c->readPos += n;
        ResetIfEmpty(c);
        return n;
    }
    if (c->ended) return 0;
    // With the buffer empty, the bytes go straight into the caller's memory.
    return Receive(c, buffer, size);
}

int32_t ConnTakeLine(ConnTask* c, char* buffer, int32_t size) {
    if (size <= 0) return 0;
    buffer[0] = '\0';
    if (c->readPos >= c->fill) return 0;
    const unsigned char* nl = FindNewline(c);
    int32_t end = nl ? static_cast<int32_t>(nl - c->input) : c->fill;
    int32_t len = end - c->readPos;
    // One byte is kept for the NUL. The whole line is taken all the same: with size 10, a line of
    // 30 characters yields at most 9 and the others are dropped.
    if (len > size - 1) len = size - 1;
    std::memcpy(buffer, c->input + c->readPos, static_cast<size_t>(len));
    while (len > 0 && IsLineSpace(static_cast<unsigned char>(buffer[len - 1]))) --len;
    buffer[len] = '\0';
    c->readPos = nl ? end + 1 : c->fill;
    // A line cut at the end of a full buffer: the rest of it is not a line of its own.
    if (!nl && !c->ended && !(c->mode & CONN_FAILED)) c->skipping = true;
    ResetIfEmpty(c);
    Echo(c, buffer);
    return len;
}

bool ConnTakeWholeLine(ConnTask* c, std::string* line) {
    const unsigned char* nl = c->readPos < c->fill ? FindNewline(c) : nullptr;
    int32_t end = nl ? static_cast<int32_t>(nl - c->input) : c->fill;
    line->append(reinterpret_cast<const char*>(c->input + c->readPos), static_cast<size_t>(end - c->readPos));
    c->readPos = nl ? end + 1 : c->fill;
    ResetIfEmpty(c);
    // False means that the part is already in *line, and the caller must pass the same string
    // again for the rest.
    if (!nl && !c->ended && !(c->mode & CONN_FAILED) && c->socket >= 0) return false;
    // The test is on the joined line, so a carriage return that ended an earlier part is removed
    // too.
    if (!line->empty() && line->back() == '\r') line->pop_back();
    Echo(c, line->c_str());
    return true;
}

const unsigned char* ConnPeek(const ConnTask* c, int32_t* count) {
    *count = c->fill - c->readPos;
    // The pointer leads into the connection's own buffer, so it holds only until the next call
    // that takes or receives bytes.
    return c->input + c->readPos;
}

bool ConnAtEnd(const ConnTask* c) { return c->readPos >= c->fill && (c->ended || c->socket < 0); }

bool ConnLineWaiting(const ConnTask* c) {
    if ((c->mode & CONN_FAILED) || c->socket < 0 || c->ended) return true;
    if (c->skipping || c->readPos >= c->fill) return false;
    // This length means readPos is 0 and the buffer is full: no newline can still arrive, so the
    // line must be taken in parts.
    return FindNewline(c) || c->fill - c->readPos == CONN_BUFFER_SIZE;
}

bool ConnInputWaiting(const ConnTask* c) {
    return c->readPos < c->fill || c->ended || (c->mode & CONN_FAILED) || c->socket < 0;
}

void ConnMarkProgress(ConnTask* c) { c->progressBaseline = c->bytesReceived; }

void ConnMarkActive(ConnTask* c) {
    if (c) c->activeAt = SockTicks();
}

bool ConnStalled(const ConnTask* c) { return c && (c->mode & CONN_STALLED); }

void ConnWait(int maxMillis) {
    std::vector<winsock::WSAPOLLFD> sockets;
    for (ConnTask* c = g_live; c; c = c->nextLive) {
        // Connections awaiting an address have a negative socket and are left out.
        if (c->socket < 0 || (c->mode & CONN_FAILED)) continue;
        unsigned conditions = 0;
        if (!c->connectEnded) {
            // A socket turns writable when its connect ends, whether it succeeded or failed.
            conditions = winsock::SELECT_WRITE;
        } else {
            if (ConnPending(c)) conditions |= winsock::SELECT_WRITE;
            // A stream that has ended stays readable, so polling it for input would return at once
            // every time and make the wait a busy loop.
            if ((c->mode & CONN_READING) && !c->ended) conditions |= winsock::SELECT_READ;
        }
        if (conditions) sockets.push_back({c->socket, conditions, 0});
    }
    if (sockets.empty()) {
        // Nothing on the network to wake us: a short sleep, so that tasks
        // that go by the clock alone still run often.
        timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
        return;
    }
    // The results are not looked at: the next pass tests each connection itself.
    winsock::WSAPoll(sockets.data(), static_cast<unsigned>(sockets.size()), maxMillis);
}
