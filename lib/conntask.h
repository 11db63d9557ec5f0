// The connection task: a buffered, non-blocking TCP connection that is
// itself a task.  Every protocol client (HTTP, FTP, mail, DNS) owns one as
// its child: the connection waits for its peer's address, connects within a
// time limit, and then reports progress, and so gets its parent stepped,
// when there is something for it: a whole line, a given number of bytes, any
// bytes at all, or room to send more.  The parent reads and writes through
// it.  Nothing here waits: connecting, sending, receiving and the readiness
// tests all return at once.
#pragma once
#include <cstdint>
#include <string>

#include "lib/tasks.h"

struct StoreReader;

// Mode flags.
constexpr unsigned CONN_READING = 0x1;  // readiness depends on input; clear: ready at every step
constexpr unsigned CONN_LINE = 0x2;     // input is taken by lines, or by the expected count
constexpr unsigned CONN_ECHO = 0x4;     // lines written and taken go to the trace hook, credentials masked
constexpr unsigned CONN_FAILED = 0x8;   // a send or a receive failed, or the connect timed out
constexpr unsigned CONN_SENDING = 0x10; // the parent has more to send: ready while the output has room
constexpr unsigned CONN_STALLED = 0x20; // set with CONN_FAILED: the peer went quiet for CONN_IDLE_MILLIS
constexpr unsigned CONN_SECRET = 0x40;  // the query and body sent hold a password: traces mask them

constexpr int32_t CONN_BUFFER_SIZE = 4096;
// The connect must end within this many milliseconds of the connection's creation.
constexpr uint32_t CONN_CONNECT_MILLIS = 60000;
// After the connect, a connection that waits for its peer (to say something,
// or to take what is queued) and hears nothing and sends nothing for this
// many milliseconds fails: a server that accepts and then stays silent would
// otherwise hold its request, and one of the few request slots, for ever.
constexpr uint32_t CONN_IDLE_MILLIS = 120000;
// What the clients say of such a connection.
constexpr const char CONN_STALLED_TEXT[] = "the server stopped answering";
// A connection reads no more than this in one pass over the task tree (and
// asks a sending parent for no more than this), and then reports no progress
// for the rest of the pass: passes stay short while data keeps flowing, and
// the other tasks get their turn.
constexpr uint32_t CONN_PASS_BYTES = 256 * 1024;
// A sending parent is stepped while less than this waits to be sent.
constexpr size_t CONN_OUTPUT_ROOM = 64 * 1024;

// The socket while there is none.
constexpr int CONN_NO_SOCKET = -1;      // failed: no connection
constexpr int CONN_WAITING_ADDR = -2;   // waiting for the resolver's answer

struct ConnTask : Task {
    // A connection to the host (a name or a dotted address) and
    // port under the parent.  With a name server configured the address is
    // asked of the resolver (lib/dns.h) and the connection waits for it;
    // otherwise the connect starts at once, through the system resolver
    // (which blocks).  The status text (SOCK_STATUS_SIZE bytes, or null)
    // belongs to the caller and must outlive the connection.
    ConnTask(Task* parent, const char* host, uint16_t port, char* status);
    // A connection to an address in the program's form; its
    // first step connects.  The resolver reaches the name server so.
    ConnTask(Task* parent, uint32_t address, uint16_t port, char* status);
    // Flushes what it can, closes the socket, and cancels a
    // look-up still running for it.
    ~ConnTask() override;
    // 1 when the parent should step now, 0 to wait.  At most
    // once per visit, and not after CONN_PASS_BYTES in one pass.
    int Step() override;

    uint16_t port = 0;
    // The peer's address; 0 while not known, 0xFFFFFFFF when the look-up
    // failed.  The resolver writes it while the connection waits.
    uint32_t address = 0;
    char* status = nullptr;
    int socket = CONN_NO_SOCKET;
    // Received bytes not yet taken: [readPos, fill) of input.
    unsigned char input[CONN_BUFFER_SIZE];
    int32_t readPos = 0;
    int32_t fill = 0;
    // Bytes written by the parent and not yet sent: output from outputSent on.
    std::string output;
    size_t outputSent = 0;
    bool connectEnded = false;
    uint32_t connectedAt = 0;  // SockTicks when the connect ended
    uint32_t activeAt = 0;     // SockTicks of the connect's end or of the last byte received or sent
    // Progress is counted in 64 bits: a transfer may pass 4 GB.
    uint64_t bytesReceived = 0;
    uint64_t progressBaseline = 0;  // bytes received when a body began
    uint32_t deadline = 0;          // of the connect
    unsigned mode = CONN_READING | CONN_LINE;
    // In line mode, a non-zero count asks for exactly that many bytes instead of a line.
    int32_t expected = 0;
    bool ended = false;     // the peer closed its side
    bool skipping = false;  // dropping the rest of a line too long for the buffer
    std::string peer;       // "host:port", for messages
    uint64_t passSeen = 0;  // the pass whose bytes passBytes and passSent count
    uint32_t passBytes = 0;
    uint32_t passSent = 0;
    ConnTask* nextLive = nullptr;  // the list of every connection, for the waits
    ConnTask* prevLive = nullptr;
};

// ConnConnectAddr: connects to the address once it is known (the step calls
// it); 0xFFFFFFFF leaves no connection and the resolver's message.  Answers
// the socket.
int ConnConnectAddr(ConnTask* c);
// True unless the connection has no socket: the clients test it before their
// first write.
bool ConnIsOpen(const ConnTask* c);
// True when the connect succeeded: a socket, and no failure (a connect that
// timed out keeps its socket but has failed).  What a client asks at its
// first step.
bool ConnConnected(const ConnTask* c);
// Queues the bytes for sending and tries to send them: the count, or 0 when
// the connection has failed.  Nothing is lost when the peer is slow: what it
// does not take now goes at later readiness tests.
int32_t ConnWrite(ConnTask* c, const void* bytes, int32_t count);
// The text and "\r\n"; with echo on, the text goes to the trace hook first
// with a credential masked.  Answers the bytes accepted.
int32_t ConnWriteLine(ConnTask* c, const char* text);
// Sends what the peer takes now; an error marks the connection failed.
void ConnFlush(ConnTask* c);
// The bytes queued and not yet sent.
size_t ConnPending(const ConnTask* c);
// Queues the reader's next bytes, at most *left of them and counted off it,
// while the connection has not failed, has room (CONN_OUTPUT_ROOM) and has
// not sent its share of the pass: how a sending parent feeds a document.  1
// when any were queued, 0 when none, -1 when the reader gave out before
// *left was reached.
int ConnWriteFrom(ConnTask* c, StoreReader* reader, uint32_t* left);
// True when input is waiting (or the connection failed or ended, so that the
// parent hears of it).
bool ConnReadable(ConnTask* c);
// True when the parent can read what it asked for: a line (or the expected
// count), input of any size with line mode off, or news of a failure or of
// the end.  Reads what has arrived into the buffer; never waits.
bool ConnHasLine(ConnTask* c);
// Line mode with no expected count: the next line (ConnTakeLine).  Otherwise
// up to size bytes, buffered ones first.  -1 when the connection has failed;
// 0 when nothing is waiting or at the end of the stream (ConnAtEnd tells).
int32_t ConnRead(ConnTask* c, void* buffer, int32_t size);
// The next buffered line without its newline and trailing white space, cut
// to size - 1 bytes (the rest of a longer line is dropped, also what of it
// arrives later), NUL-terminated; its length.  0 for an empty line and when
// nothing is buffered.
int32_t ConnTakeLine(ConnTask* c, char* buffer, int32_t size);
// Appends the next buffered line to *line, without its newline and a
// carriage return before it, and answers true when the line is whole: its
// newline was taken, or the stream has ended or failed.  A line longer than
// the buffer comes in parts, one call for each buffer full: nothing of it is
// dropped.  With nothing buffered at the end of the stream the line stays
// as it is and the answer is true (ConnAtEnd tells that apart).
bool ConnTakeWholeLine(ConnTask* c, std::string* line);
// The untaken buffered bytes, without taking them.
const unsigned char* ConnPeek(const ConnTask* c, int32_t* count);
// True when the peer has closed and every buffered byte has been taken.
bool ConnAtEnd(const ConnTask* c);
// True when a whole line is buffered (or a line that fills the buffer), or
// the stream ended or failed: what a parent reading lines waits for.
bool ConnLineWaiting(const ConnTask* c);
// True when a buffered byte waits, or the stream ended or failed.
bool ConnInputWaiting(const ConnTask* c);
// The progress baseline becomes the bytes received so far: a body begins.
void ConnMarkProgress(ConnTask* c);
// The idle limit starts again now: a client whose other connection is busy
// (an FTP transfer beside its quiet control connection) keeps this one alive.
void ConnMarkActive(ConnTask* c);
// True when the connection failed because its peer went quiet
// (CONN_IDLE_MILLIS): the clients then answer CONN_STALLED_TEXT.
bool ConnStalled(const ConnTask* c);

// The wait between passes that made no progress: sleeps in poll until a
// connection can go on (input, room to send, a connect that ended) or the
// milliseconds have passed.  The first connection installs it as the
// request layer's wait hook.
void ConnWait(int maxMillis);
