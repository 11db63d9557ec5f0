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
    for (size_t at = 0; (at = header.find('\n', at)) != std::string::npos;) {
        ++at;
        if (strncasecmp(header.c_str() + at, "Content-Length:", 15) == 0)
            return std::strtoul(header.c_str() + at + 15, nullptr, 10);
    }
    return 0;
}

void SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t sent = send(fd, p, n, MSG_NOSIGNAL);
        if (sent <= 0) return;
        p += sent;
        n -= static_cast<size_t>(sent);
    }
}

}  // namespace

ScriptedServer::ScriptedServer(std::vector<ScriptedReply> replies) : replies_(std::move(replies)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    for (const ScriptedReply& r : replies_)
        if (r.receiveBuffer) setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &r.receiveBuffer, sizeof r.receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 16);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
    thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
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
    release_ = true;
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
        Answer(fd, replies_[n < replies_.size() ? n : replies_.size() - 1]);
        close(fd);
    }
}

void ScriptedServer::Answer(int fd, const ScriptedReply& reply) {
    if (reply.holdRequest) {
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait(lock, [this] { return release_; });
        reading_ = true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.emplace_back();
    }
    std::string got;
    size_t headerEnd = std::string::npos, want = 0;
    char buf[65536];
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    while (headerEnd == std::string::npos || got.size() < headerEnd + want) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = got.find("\r\n\r\n")) != std::string::npos) {
            headerEnd += 4;
            want = ContentLength(got.substr(0, headerEnd));
        }
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.back() = got;
    }
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!reply.byteByByte) {
        SendAll(fd, reply.bytes.data(), reply.bytes.size());
    } else {
        for (char c : reply.bytes) {
            SendAll(fd, &c, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    shutdown(fd, SHUT_WR);
    // The client closes after the reply; reading to its close keeps our
    // close from resetting what it has not read yet.
    while (recv(fd, buf, sizeof buf, 0) > 0) {
    }
}

}  // namespace testsupport
