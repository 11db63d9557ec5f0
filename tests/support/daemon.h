// Server processes that tests start, and a plain TCP client to talk to them.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/tempfolder.h"

namespace testsupport {

// A server started by a test, in a process group of its own with its output
// in a log file.  Stopping it ends the whole group (servers that fork a
// process per connection leave none behind); it is stopped when the object
// goes, and it gets SIGTERM when the test process dies first.
class Daemon {
public:
    Daemon() = default;
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Starts the program (a path) with its arguments, standard input from
    // /dev/null and both outputs appended to the log file.  Throws
    // std::runtime_error when it cannot start.
    void Start(const std::vector<std::string>& argv, const std::string& log);
    // SIGTERM to the group, then SIGKILL after five seconds; waits for it.
    void Stop();
    // True while the process runs.
    bool Running();
    // The log's last lines, for a failure message.
    std::string LogTail() const;
    // Waits until a connection to the port of 127.0.0.1 is taken and, unless
    // greeting is empty, its first line begins with it.  Throws
    // std::runtime_error with the log when the server ends or does not
    // answer within ten seconds.
    void WaitUntilAnswering(uint16_t port, const std::string& greeting);

private:
    pid_t pid_ = -1;
    std::string log_;
};

// What every server of the tests has: a folder for its configuration and
// log, its port on 127.0.0.1, and its process (stopped before the folder goes).
class ServerFixture {
public:
    uint16_t port() const { return port_; }
    std::string Log() const { return daemon_.LogTail(); }

protected:
    explicit ServerFixture(uint16_t port) : port_(port) {}

    TempFolder folder_;
    uint16_t port_;
    Daemon daemon_;
};

// A TCP client of 127.0.0.1 with time limits on every read, so that a test
// of a silent server fails instead of hanging.
class PlainSocket {
public:
    explicit PlainSocket(uint16_t port);
    ~PlainSocket();
    PlainSocket(const PlainSocket&) = delete;
    PlainSocket& operator=(const PlainSocket&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool Send(const std::string& bytes);
    bool SendLine(const std::string& line) { return Send(line + "\r\n"); }
    // The next line without its CR LF; "" when the peer closed or nothing
    // came within the limit.
    std::string ReadLine(int timeoutMs = 5000);
    // True when the peer closed (or went silent past a limit) and nothing
    // read is left: an empty line read then is no line.
    bool AtEnd() const { return ended_ && buffer_.empty(); }
    // Exactly n bytes, or fewer when the peer closed or time ran out.
    std::string ReadBytes(size_t n, int timeoutMs = 5000);
    // Everything until the peer closes.
    std::string ReadToEnd(int timeoutMs = 5000);

private:
    // Reads more into the buffer; false at the end or on time-out.
    bool Fill(int timeoutMs);

    int fd_ = -1;
    std::string buffer_;
    bool ended_ = false;
};

}  // namespace testsupport
