/*
 * Plays scripted TCP conversations on the loopback, one connection after another, on a thread the
 * constructor starts. Serve picks the script for an accepted socket; Play gathers the client's
 * bytes in one buffer, asks EndOfWait where each turn's input ends, and sends the answer. The
 * mutex guards the recorded requests and the flags that the test's thread sets, and released_
 * wakes a waiting Play when those change.
 */
#include "tests/support/scriptedserver.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The announced body length of a request header, 0 without one.
size_t ContentLength(const std::string& header) {
    // The search starts after the first newline, so the request line is not taken for a header.
    // strtoul skips the space and stops at the CR: "Content-Length: 12" gives 12.
    for (size_t at = 0; (at = header.find('\n', at)) != std::string::npos;) {
        ++at;
        if (strncasecmp(header.c_str() + at, "Content-Length:", 15) == 0)
            return std::strtoul(header.c_str() + at + 15, nullptr, 10);
    }
    return 0;
}

void SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        // MSG_NOSIGNAL turns a send to a departed client into an error instead of a SIGPIPE that
        // would end the test process. A send may take only part of the bytes, hence the loop.
        ssize_t sent = send(fd, p, n, MSG_NOSIGNAL);
        if (sent <= 0) return;
        p += sent;
        n -= static_cast<size_t>(sent);
    }
}

std::vector<ScriptedConversation> ConversationsOf(const std::vector<ScriptedReply>& replies) {
    std::vector<ScriptedConversation> conversations;
    for (const ScriptedReply& r : replies) {
        ScriptedConversation c;
        c.turns.push_back({ScriptedWait::HttpRequest, r.bytes, r.byteByByte, nullptr});
        c.holdRequest = r.holdRequest;
        c.receiveBuffer = r.receiveBuffer;
        conversations.push_back(std::move(c));
    }
    return conversations;
}

// Where what the wait asks for ends in got, from start on; npos while it
// has not all come.
size_t EndOfWait(ScriptedWait wait, const std::string& got, size_t start) {
    switch (wait) {
        case ScriptedWait::Nothing: return start;
        case ScriptedWait::Line: {
            size_t nl = got.find('\n', start);
            return nl == std::string::npos ? nl : nl + 1;
        }
        case ScriptedWait::HttpRequest: {
            size_t header = got.find("\r\n\r\n", start);
            if (header == std::string::npos) return header;
            // Only this request's header is searched, not its body or what follows. With start 0,
            // the empty line found at 40 and a length of 5, the request ends at 40 + 4 + 5 = 49.
            size_t end = header + 4 + ContentLength(got.substr(start, header + 4 - start));
            return got.size() >= end ? end : std::string::npos;
        }
        case ScriptedWait::DnsMessage: {
            if (got.size() < start + 2) return std::string::npos;
            // The length is big-endian: bytes 1 and 2 mean 258, so the message ends at start +
            // 260. The casts keep bytes from 0x80 up from turning negative.
            size_t end = start + 2 + (static_cast<unsigned char>(got[start]) << 8 | static_cast<unsigned char>(got[start + 1]));
            return got.size() >= end ? end : std::string::npos;
        }
        case ScriptedWait::MailText: {
            // An empty message is just the dot line, with no CR LF before it in this turn, because
            // the previous turn consumed that one.
            if (got.compare(start, 3, ".\r\n") == 0) return start + 3;
            size_t dot = got.find("\r\n.\r\n", start);
            return dot == std::string::npos ? dot : dot + 5;
        }
        // This wait is not met by any bytes; Play leaves its loop once the client is gone and
        // takes everything received.
        case ScriptedWait::Close: return std::string::npos;
    }
    return std::string::npos;
}

}  // namespace

ScriptedServer::ScriptedServer(std::vector<ScriptedReply> replies)
    : ScriptedServer(0, ConversationsOf(replies)) {}

ScriptedServer::ScriptedServer(uint16_t port, std::vector<ScriptedConversation> conversations)
    : conversations_(std::move(conversations)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Accepted sockets inherit the buffer size from the listener, and it has to be set before the
    // handshake to limit the window offered. The last nonzero size in the list applies to every
    // connection.
    for (const ScriptedConversation& c : conversations_)
        if (c.receiveBuffer) setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &c.receiveBuffer, sizeof c.receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    socklen_t len = sizeof a;
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 16);
    // For port 0 the system chooses at bind, so the real number is read back here.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
    // Started last, since Serve uses the listener and the pipe at once.
    thread_ = std::thread([this] { Serve(); });
}

// Each step frees the thread from a different wait: stopping_ a turn awaiting its go-ahead,
// Release a held connection, the pipe byte the poll in Serve. The descriptors are closed only
// after the join, while nobody uses them any more.
ScriptedServer::~ScriptedServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    Release();
    if (stopPipe_[1] >= 0) write(stopPipe_[1], "x", 1);
    thread_.join();
    close(listener_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

std::string ScriptedServer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string ScriptedServer::Url(const std::string& path) const { return "http://" + Address() + path; }

std::vector<std::string> ScriptedServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::string ScriptedServer::LastRequest() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.empty() ? std::string() : requests_.back();
}

void ScriptedServer::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag stays set, so held connections that come later do not wait.
    release_ = true;
    released_.notify_all();
}

void ScriptedServer::GoAhead() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A count, not a flag: a go-ahead given before the turn reaches its wait is kept, and two
    // calls let two turns through.
    ++goAheads_;
    released_.notify_all();
}

bool ScriptedServer::Reading() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reading_;
}

void ScriptedServer::Serve() {
    for (size_t n = 0;; ++n) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // The list must not be empty. With two conversations, connections 0, 1, 2 and 3 play 0, 1,
        // 1 and 1.
        Play(fd, conversations_[n < conversations_.size() ? n : conversations_.size() - 1]);
        close(fd);
    }
}

void ScriptedServer::Play(int fd, const ScriptedConversation& conversation) {
    if (conversation.holdRequest) {
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait(lock, [this] { return release_; });
        reading_ = true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The entry is made before any read, so a client that sends nothing still counts as a
        // connection, and receive can update the last entry.
        requests_.emplace_back();
    }
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    int on = 1;
    // Without this the system could gather the single bytes of a byteByByte answer into larger
    // segments.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string got;
    bool closed = false;
    char buf[65536];
    // Reads once; false when the client has closed or stayed silent past the limit.
    auto receive = [&] {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        got.append(buf, static_cast<size_t>(n));
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.back() = got;
        return true;
    };
    // got keeps the whole connection, and consumed marks where the next turn starts. If "A\nB\n"
    // arrives in one read, two Line turns end at 2 and 4 without reading again.
    size_t consumed = 0;
    for (const ScriptedTurn& turn : conversation.turns) {
        size_t end;
        while ((end = EndOfWait(turn.wait, got, consumed)) == std::string::npos && !closed) closed = !receive();
        // A client that went before the turn was complete still gets its answer.
        if (end == std::string::npos) end = got.size();
        std::string answer = turn.respond ? turn.respond(got.substr(consumed, end - consumed)) : turn.answer;
        consumed = end;
        if (turn.afterGoAhead) {
            std::unique_lock<std::mutex> lock(mutex_);
            released_.wait(lock, [this] { return goAheads_ > 0 || stopping_; });
            if (stopping_) return;
            --goAheads_;
        }
        if (!turn.byteByByte) {
            SendAll(fd, answer.data(), answer.size());
        } else {
            for (char c : answer) {
                SendAll(fd, &c, 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    }
    if (conversation.end == ScriptedEnd::Reset) {
        // Lingering for zero seconds makes the close in Serve drop unsent data and send a reset.
        linger abort{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return;
    }
    // Only the sending side closes: the client sees the end of the reply but can still send.
    if (conversation.end == ScriptedEnd::HangUp) shutdown(fd, SHUT_WR);
    // Reading to the client's close keeps our close from resetting what it
    // has not read yet.
    while (!closed && receive()) {
    }
}

}  // namespace testsupport
