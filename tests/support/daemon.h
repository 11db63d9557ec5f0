// A server program that a test starts on 127.0.0.1 and stops again: the
// common part of the fixtures of real servers (tests/support/nginx.h,
// tests/support/tinyproxy.h).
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

class Daemon {
public:
    Daemon() = default;
    ~Daemon() { Stop(); }
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Starts the program (found on PATH) with the arguments, its output to
    // the log file, and waits until the port answers; false when the program
    // ended first or the port stayed silent for ten seconds.
    bool Start(const std::vector<std::string>& argv, const std::string& log, uint16_t port);
    // Ends it (SIGTERM, then SIGKILL after five seconds) and reaps it.
    void Stop();
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// What every fixture of a real server holds: the folder of its
// configuration and files, its process, and its port.
class DaemonFixture {
public:
    bool running() const { return daemon_.running(); }
    uint16_t port() const { return port_; }

protected:
    DaemonFixture() = default;
    ~DaemonFixture() { daemon_.Stop(); }
    DaemonFixture(const DaemonFixture&) = delete;
    DaemonFixture& operator=(const DaemonFixture&) = delete;

    TempFolder folder_;
    Daemon daemon_;
    uint16_t port_ = 0;
};

// The user and group the tests run as, for servers that run their workers
// under a named user when started by root.
std::string CurrentUserName();
std::string CurrentGroupName();

}  // namespace testsupport
