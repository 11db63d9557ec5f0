/*
 * Runs a server program as a child process for a test, waits until its loopback port accepts
 * connections, and later ends its whole process group. Start forks and polls the port,
 * WaitForGreeting then waits for a server's first line, and StartOrThrow joins the two and puts
 * the end of the log into its exception. They share pid_, which is positive while a child is held
 * and -1 once Ended or Stop has reaped it. PlainSocket is a small client whose buffer_ keeps bytes
 * received beyond what was asked for, so line and byte reads can be mixed.
 */
#include "tests/support/daemon.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// What is left of the time until the deadline, in milliseconds.
int MillisLeft(Clock::time_point deadline) {
    // Zero or negative once the deadline has passed. Callers must stop then, since poll takes a
    // negative timeout as waiting without end.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Returns a descriptor that the caller must close, or -1.
int ConnectLoopback(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a = Loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The program's path: itself when it names one, else the first executable
// of that name on PATH.
std::string ProgramPath(const std::string& name) {
    // The search is done here because execv does not look through PATH.
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
    // With "/usr/bin:/bin", 13 characters long, start is 0, then 9, then 14, which ends the loop.
    for (size_t start = 0; start <= dirs.size();) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        std::string candidate = dirs.substr(start, colon - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = colon + 1;
    }
    return name;
}

}  // namespace

// Binding to port 0 lets the system choose a port, which getsockname then reads back. Nothing
// holds the port after the close, so it should be used soon. Returns 0 on failure.
uint16_t FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

bool LoopbackPortAnswers(uint16_t port) {
    int fd = ConnectLoopback(port);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// True means that the port answers. On false no child is left running: it was never made, has
// ended by itself, or is stopped after ten seconds.
bool Daemon::Start(const std::vector<std::string>& argv, const std::string& log, uint16_t port) {
    Stop();
    log_ = log;
    std::string program = ProgramPath(argv.at(0));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Everything the child needs is made before the fork: after it, in a
    // process that may have threads, only async-signal-safe calls are allowed.
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    sigset_t none;
    sigemptyset(&none);
    pid_t parent = getpid();
    pid_t pid = out >= 0 && in >= 0 ? fork() : -1;
    if (pid == 0) {
        // A group of its own lets one kill with the negative pid reach the server's children too.
        setpgid(0, 0);
        // The signal comes only for a parent that dies after this call. The comparison below
        // catches one that died between the fork and here.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);  // the test is already gone
        // The copies made by dup2 do not carry the close-on-exec flag, so they survive execv while
        // the originals are closed.
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        // A signal mask is inherited through fork and execv. Emptying it keeps a SIGTERM blocked
        // in the test from being blocked in the server.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(program.c_str(), args.data());
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // test.
        _exit(127);
    }
    if (out >= 0) close(out);
    if (in >= 0) close(in);
    if (pid < 0) return false;
    setpgid(pid, pid);  // here too, so that the group exists before Stop names it
    pid_ = pid;
    for (auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
        if (Ended()) return false;
        if (LoopbackPortAnswers(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    Stop();
    return false;
}

bool Daemon::WaitForGreeting(uint16_t port, const std::string& greeting) {
    for (auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
        if (Ended()) return false;
        // Each try makes a new connection and waits up to two seconds for its line. On a timeout
        // the child keeps running, unlike in Start.
        PlainSocket client(port);
        if (client.connected() && client.ReadLine(2000).compare(0, greeting.size(), greeting) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

bool Daemon::Ended() {
    int status;
    if (pid_ <= 0) return true;
    // WNOHANG gives 0 while the child runs. Its pid comes back once, when it is reaped, and pid_
    // must then be forgotten, as the system may reuse the number.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    kill(-pid_, SIGKILL);  // what it left in its group
    pid_ = -1;
    return true;
}

void Daemon::Stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status;
    // The server has five seconds to end after SIGTERM. Then SIGKILL follows, and the waiting call
    // reaps it so that no zombie remains.
    for (auto deadline = Clock::now() + std::chrono::seconds(5); waitpid(pid_, &status, WNOHANG) == 0;) {
        if (Clock::now() > deadline) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid_, SIGKILL);  // children that outlived the leader
    pid_ = -1;
}

std::string Daemon::LogTail() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string tail;
    // Keeps the last 20 lines: of 50, it starts at index 30.
    for (size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i) tail += lines[i] + "\n";
    return tail;
}

void DaemonFixture::StartOrThrow(const std::vector<std::string>& argv, const std::string& logName,
                                 const std::string& greeting) {
    if (!daemon_.Start(argv, folder_.Path(logName), port_) ||
        (!greeting.empty() && !daemon_.WaitForGreeting(port_, greeting)))
        throw std::runtime_error(argv.at(0) + " does not answer on port " + std::to_string(port_) + ":\n" +
                                 daemon_.LogTail());
}

std::string CurrentUserName() {
    if (passwd* pw = getpwuid(geteuid())) return pw->pw_name;
    return "root";
}

std::string CurrentGroupName() {
    if (group* gr = getgrgid(getegid())) return gr->gr_name;
    return "root";
}

PlainSocket::PlainSocket(uint16_t port) : fd_(ConnectLoopback(port)) {}

PlainSocket::~PlainSocket() {
    if (fd_ >= 0) close(fd_);
}

bool PlainSocket::Send(const std::string& bytes) {
    if (fd_ < 0) return false;
    for (size_t sent = 0; sent < bytes.size();) {
        // One send may take only part of the bytes. MSG_NOSIGNAL turns a closed connection into an
        // error instead of a SIGPIPE that would end the test.
        ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool PlainSocket::Fill(int timeoutMs) {
    // Set first, so that a timeout, an error and a closed connection all leave it true. Only
    // received bytes clear it.
    ended_ = true;
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    ended_ = false;
    buffer_.append(buf, static_cast<size_t>(n));
    return true;
}

std::string PlainSocket::ReadLine(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t nl;
    // Buffered bytes are used before the socket is read: "a\r\nb" gives "a" and keeps "b". A blank
    // line and a timeout both return an empty string, but after a timeout the partial line stays
    // buffered.
    while ((nl = buffer_.find('\n')) == std::string::npos) {
        int left = MillisLeft(deadline);
        if (left <= 0 || !Fill(left)) return "";
    }
    std::string line = buffer_.substr(0, nl);
    buffer_.erase(0, nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string PlainSocket::ReadBytes(size_t n, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (buffer_.size() < n) {
        int left = MillisLeft(deadline);
        if (left <= 0 || !Fill(left)) break;
    }
    // After a timeout or the end this returns fewer than n bytes. Any surplus stays for the next
    // read.
    std::string bytes = buffer_.substr(0, n);
    buffer_.erase(0, bytes.size());
    return bytes;
}

// The timeout covers the whole read, and whatever has arrived by then is returned, including bytes
// buffered earlier.
std::string PlainSocket::ReadToEnd(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int left = MillisLeft(deadline);
        if (left <= 0 || !Fill(left)) break;
    }
    std::string bytes;
    bytes.swap(buffer_);
    return bytes;
}

}  // namespace testsupport
