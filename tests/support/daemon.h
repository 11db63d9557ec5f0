// Server programs that a test starts on 127.0.0.1 and stops again: the
// common part of the fixtures of real servers, and a plain TCP client to
// talk to them.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/tempfolder.h"

namespace testsupport {

// A port of 127.0.0.1 that nothing listens on now.
uint16_t FreeLoopbackPort();
// True once something accepts connections on 127.0.0.1 at the port.
bool LoopbackPortAnswers(uint16_t port);

// A server started by a test.  It runs in a process group of its own, so
// that stopping it also ends what it forked (a process per connection); it
// gets SIGTERM when the test process dies first, so none is left behind.
class Daemon {
public:
    Daemon() = default;
    ~Daemon() { Stop(); }
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Starts the program (a path, or a name found on PATH) with the
    // arguments, standard input from /dev/null and its output appended to the
    // log file, and waits until the port answers; false when the program
    // ended first or the port stayed silent for ten seconds.
    bool Start(const std::vector<std::string>& argv, const std::string& log, uint16_t port);
    // Waits until the first line a connection to the port gets begins with
    // the greeting (a server may take connections before it serves them);
    // false when it ended first or ten seconds passed.
    bool WaitForGreeting(uint16_t port, const std::string& greeting);
    // Ends its group (SIGTERM, then SIGKILL after five seconds) and reaps it.
    void Stop();
    bool running() const { return pid_ > 0; }
    // The last lines of its log, for a failing test to show.
    std::string LogTail() const;

private:
    // Reaps the program when it has ended; true then.
    bool Ended();

    pid_t pid_ = -1;
    std::string log_;
};

// What every fixture of a real server holds: the folder of its
// configuration and files, its process, and its port.
class DaemonFixture {
public:
    bool running() const { return daemon_.running(); }
    uint16_t port() const { return port_; }
    std::string Log() const { return daemon_.LogTail(); }

protected:
    DaemonFixture() = default;
    ~DaemonFixture() { daemon_.Stop(); }
    DaemonFixture(const DaemonFixture&) = delete;
    DaemonFixture& operator=(const DaemonFixture&) = delete;

    // Starts the daemon on port_ with its log in the folder, and waits for
    // its greeting (none: for the port alone).  Throws std::runtime_error
    // with the log when it does not answer, so the test fails there.
    void StartOrThrow(const std::vector<std::string>& argv, const std::string& logName,
                      const std::string& greeting);

    TempFolder folder_;
    Daemon daemon_;
    uint16_t port_ = 0;
};

// The user and group the tests run as, for servers that run their workers
// under a named user when started by root.
std::string CurrentUserName();
std::string CurrentGroupName();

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
