// A small HTTP server of our own on 127.0.0.1 and a free port, for what no
// real server does on purpose: it records each request it receives (the
// header up to its empty line, then the body its Content-Length announces)
// and answers with a scripted reply, sent whole, byte by byte, or cut off,
// or held back.  It serves one connection at a time, on a thread of its own.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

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

private:
    void Serve();
    void Answer(int fd, const ScriptedReply& reply);

    std::vector<ScriptedReply> replies_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    bool reading_ = false;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace testsupport
