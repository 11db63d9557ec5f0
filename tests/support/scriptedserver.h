// A small server of our own on 127.0.0.1, for what no real server does on
// purpose.  Each connection plays a scripted conversation: turns that each
// wait for something from the client (nothing, a line, an HTTP request, a
// DNS message, the client's close) and then answer, whole or byte by byte,
// and an end (hang up, reset, or stay silent).  It records what every
// connection sends.  A free port, or a fixed one in a private network
// (tests/support/netns.h).  It serves one connection at a time, on a thread
// of its own.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// What a turn waits for before the server answers.
enum class ScriptedWait {
    Nothing,      // answers at once: a greeting, or data that a connection of its own carries
    Line,         // one line, through its newline
    HttpRequest,  // a header up to its empty line, then the body its Content-Length announces
    DnsMessage,   // a 2-byte length, then a message of that length
    MailText,     // lines up to one holding only ".": a mail message after DATA
    Close,        // everything until the client closes its side
};

struct ScriptedTurn {
    ScriptedWait wait = ScriptedWait::Line;
    std::string answer;
    bool byteByByte = false;  // every byte a send of its own, with a pause between
    // When set, makes the answer from what the turn waited for (a DNS reply
    // must carry its query's id).
    std::function<std::string(const std::string& received)> respond;
    // When set, the answer waits, once what the turn waits for has come, for
    // the test's go-ahead (GoAhead): a part of a reply lands between two
    // passes of the client, whenever the test chooses.
    bool afterGoAhead = false;
};

// How a conversation ends after its last turn.
enum class ScriptedEnd {
    HangUp,  // closes its sending side, then reads until the client closes
    Reset,   // aborts the connection at once: the client's next sends fail
    Silent,  // says nothing more and reads until the client closes
};

struct ScriptedConversation {
    std::vector<ScriptedTurn> turns;
    ScriptedEnd end = ScriptedEnd::HangUp;
    bool holdRequest = false;  // reads nothing until Release()
    int receiveBuffer = 0;     // the socket's receive buffer in bytes (0: the system's)
};

// An HTTP reply: a conversation of one turn, which reads the request.
struct ScriptedReply {
    std::string bytes;          // the reply as it goes on the wire
    bool byteByByte = false;    // every byte a send of its own, with a pause between
    bool holdRequest = false;   // reads nothing until Release(): a reader that is slow
    int receiveBuffer = 0;      // the socket's receive buffer in bytes (0: the system's)
};

class ScriptedServer {
public:
    // The n-th connection gets the n-th reply; the last one serves the rest.
    explicit ScriptedServer(std::vector<ScriptedReply> replies);
    explicit ScriptedServer(const std::string& reply) : ScriptedServer(std::vector<ScriptedReply>{{reply}}) {}
    // The n-th connection plays the n-th conversation, the last one the
    // rest; on the port, or a free one for 0.
    ScriptedServer(uint16_t port, std::vector<ScriptedConversation> conversations);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    uint16_t port() const { return port_; }
    // "127.0.0.1:PORT".
    std::string Address() const;
    // "http://127.0.0.1:PORT" and the path.
    std::string Url(const std::string& path) const;
    // What each connection has sent so far, in order.
    std::vector<std::string> Requests();
    // The request of the last connection, "" before the first.
    std::string LastRequest();
    // Lets a held connection read its request.
    void Release();
    // True once a held connection has been released and has begun reading.
    bool Reading();
    // Lets the next turn that waits for a go-ahead send its answer.
    void GoAhead();

private:
    void Serve();
    void Play(int fd, const ScriptedConversation& conversation);

    std::vector<ScriptedConversation> conversations_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    bool reading_ = false;
    int goAheads_ = 0;
    bool stopping_ = false;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace testsupport
