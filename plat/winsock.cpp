/*
 * Carries WinSock-style calls to the POSIX calls beneath and turns their outcome into WinSock's
 * answers. A call that answers SOCKET_ERROR has left its code in g_lastError, which success does
 * not clear, so WSAGetLastError tells something only right after a failure. The socket and lookup
 * calls, except getsockerror and WSAPoll, first ask Started whether a WSAStartup is still open.
 * Both select and WSAPoll turn conditions into poll events with PollEvents and back with
 * MetConditions.
 */
#include "plat/winsock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace winsock {

namespace {

int g_startups = 0;
int g_lastError = 0;

// An errno without a case of its own comes out as WSAEINVAL, so that code can also mean an
// unlisted failure.
int ErrnoToWsa(int e) {
    switch (e) {
        case 0: return 0;
        case EINTR: return WSAEINTR;
        case EBADF: return WSAEBADF;
        case EACCES:
        case EPERM: return WSAEACCES;
        case EFAULT: return WSAEFAULT;
        case EINVAL: return WSAEINVAL;
        case EMFILE:
        case ENFILE: return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
        // Where both names are one number, a second label would not compile.
        case EAGAIN:
#endif
        case EWOULDBLOCK: return WSAEWOULDBLOCK;
        case EINPROGRESS: return WSAEINPROGRESS;
        case EALREADY: return WSAEALREADY;
        case ENOTSOCK: return WSAENOTSOCK;
        case EMSGSIZE: return WSAEMSGSIZE;
        case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
        case EADDRINUSE: return WSAEADDRINUSE;
        case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
        case ENETDOWN: return WSAENETDOWN;
        case ENETUNREACH: return WSAENETUNREACH;
        case ECONNABORTED: return WSAECONNABORTED;
        case ECONNRESET:
        case EPIPE: return WSAECONNRESET;
        case ENOBUFS:
        case ENOMEM: return WSAENOBUFS;
        case EISCONN: return WSAEISCONN;
        case ENOTCONN: return WSAENOTCONN;
        case ESHUTDOWN: return WSAESHUTDOWN;
        case ETIMEDOUT: return WSAETIMEDOUT;
        case ECONNREFUSED: return WSAECONNREFUSED;
        case EHOSTUNREACH:
        case EHOSTDOWN: return WSAEHOSTUNREACH;
        default: return WSAEINVAL;
    }
}

// socket() returns this answer too, which works because INVALID_SOCKET is also -1.
int Fail(int code) {
    g_lastError = code;
    return SOCKET_ERROR;
}

// Must directly follow the failed system call, before anything else can change errno.
int FailErrno() { return Fail(ErrnoToWsa(errno)); }

bool Started() {
    if (g_startups > 0) return true;
    g_lastError = WSANOTINITIALISED;
    return false;
}

// SELECT_EXCEPT adds no event, because poll reports errors and hang-ups unasked.
short PollEvents(unsigned conditions) {
    short events = 0;
    if (conditions & SELECT_READ) events |= POLLIN;
    if (conditions & SELECT_WRITE) events |= POLLOUT;
    return events;
}

// What poll reported, as the conditions select would have met.  An error or
// a hang-up makes a socket readable and writable: the next call reports it.
unsigned MetConditions(short revents, unsigned asked) {
    // Asked for read and write (3), a bare POLLHUP gives 3 and a bare POLLIN gives 1.
    unsigned met = 0;
    bool trouble = revents & (POLLERR | POLLHUP | POLLNVAL);
    if ((asked & SELECT_READ) && (revents & (POLLIN | POLLRDHUP) || trouble)) met |= SELECT_READ;
    if ((asked & SELECT_WRITE) && (revents & POLLOUT || trouble)) met |= SELECT_WRITE;
    if ((asked & SELECT_EXCEPT) && trouble) met |= SELECT_EXCEPT;
    return met;
}

}  // namespace

int WSAStartup(uint16_t version) {
    // 0x0101 is 1.1 and passes; 0x0001 is 1.0 and is refused before the count moves.
    uint8_t major = version & 0xFF, minor = version >> 8;
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    ++g_startups;
    return 0;
}

// Closes no sockets. They must be closed while the count is above 0, since closesocket fails at 0.
int WSACleanup() {
    if (!Started()) return SOCKET_ERROR;
    --g_startups;
    return 0;
}

int WSAStartupCount() { return g_startups; }

int WSAGetLastError() { return g_lastError; }

SOCKET socket(int family, int type, int protocol) {
    if (!Started()) return INVALID_SOCKET;
    if (family != AF_INET_) return Fail(WSAEAFNOSUPPORT);
    if (type != SOCK_STREAM_ || (protocol != 0 && protocol != IPPROTO_TCP_)) return Fail(WSAEINVAL);
    // SOCK_CLOEXEC acts in the same step as creation, so a program started from another thread
    // meanwhile cannot inherit the descriptor.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return FailErrno();
    return fd;
}

int ioctlsocket(SOCKET s, long command, uint32_t* value) {
    if (!Started()) return SOCKET_ERROR;
    if (command != FIONBIO_ || !value) return Fail(WSAEINVAL);
    // F_SETFL replaces the whole set of status flags, so the others are read first and written
    // back.
    int flags = fcntl(s, F_GETFL);
    if (flags < 0) return FailErrno();
    flags = *value ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    if (fcntl(s, F_SETFL, flags) < 0) return FailErrno();
    return 0;
}

int connect(SOCKET s, uint32_t address, uint16_t port) {
    if (!Started()) return SOCKET_ERROR;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = port;
    sa.sin_addr.s_addr = address;
    // Not retried on EINTR, unlike send and recv: an interrupted connect goes on by itself, and a
    // second call would fail with EALREADY.
    if (::connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return 0;
    return FailErrno();
}

// Answers the code directly and leaves g_lastError alone. Reading SO_ERROR clears it, so the
// caller must keep the first answer.
int getsockerror(SOCKET s) {
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) < 0) return ErrnoToWsa(errno);
    return ErrnoToWsa(error);
}

int getpeername(SOCKET s, uint32_t* address, uint16_t* port) {
    if (!Started()) return SOCKET_ERROR;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getpeername(s, reinterpret_cast<sockaddr*>(&sa), &len) < 0) return FailErrno();
    if (sa.sin_family != AF_INET) return Fail(WSAEAFNOSUPPORT);
    *address = sa.sin_addr.s_addr;
    *port = sa.sin_port;
    return 0;
}

int select(SOCKET s, unsigned conditions) {
    if (!Started()) return SOCKET_ERROR;
    pollfd p{s, PollEvents(conditions), 0};
    int n;
    do n = ::poll(&p, 1, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) return FailErrno();
    // poll succeeds even for a descriptor that is not open; without this check MetConditions would
    // count it as ready.
    if (p.revents & POLLNVAL) return Fail(WSAENOTSOCK);
    return MetConditions(p.revents, conditions) ? 1 : 0;
}

int WSAPoll(WSAPOLLFD* sockets, unsigned count, int millis) {
    // With a count of 0 this is a plain sleep, and a negative millis waits without limit.
    std::vector<pollfd> fds(count);
    for (unsigned i = 0; i < count; ++i) fds[i] = {sockets[i].fd, PollEvents(sockets[i].conditions), 0};
    int n = ::poll(fds.data(), count, millis);
    if (n < 0) return FailErrno();  // a signal ends the sleep early; the caller goes on
    // Each entry is rewritten, to 0 where nothing was met. A descriptor that is not open shows as
    // ready here instead of failing the whole call.
    for (unsigned i = 0; i < count; ++i) sockets[i].ready = MetConditions(fds[i].revents, sockets[i].conditions);
    return n;
}

int send(SOCKET s, const void* bytes, int count, int flags) {
    if (!Started()) return SOCKET_ERROR;
    if (count < 0) return Fail(WSAEINVAL);
    ssize_t n;
    // A non-blocking socket may take fewer bytes than count; sending the rest is up to the caller.
    do n = ::send(s, bytes, static_cast<size_t>(count), flags | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0) return FailErrno();
    return static_cast<int>(n);
}

int recv(SOCKET s, void* buffer, int size, int flags) {
    if (!Started()) return SOCKET_ERROR;
    if (size < 0) return Fail(WSAEINVAL);
    ssize_t n;
    do n = ::recv(s, buffer, static_cast<size_t>(size), flags);
    while (n < 0 && errno == EINTR);
    if (n < 0) return FailErrno();
    return static_cast<int>(n);
}

int closesocket(SOCKET s) {
    if (!Started()) return SOCKET_ERROR;
    // Not retried on EINTR: on Linux the descriptor is already released, and a retry could close
    // one just opened elsewhere.
    if (::close(s) < 0) return FailErrno();
    return 0;
}

bool gethostbyname(const char* name, HostEntry* entry) {
    if (!Started()) return false;
    if (!name || !*name) {
        g_lastError = WSAHOST_NOT_FOUND;
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(name, nullptr, &hints, &found);
    if (rc != 0 || !found) {
        // getaddrinfo answers numbers of its own rather than errno, so ErrnoToWsa cannot translate
        // them.
        g_lastError = rc == EAI_AGAIN ? WSATRY_AGAIN : rc == EAI_FAIL ? WSANO_RECOVERY : WSAHOST_NOT_FOUND;
        if (found) freeaddrinfo(found);
        return false;
    }
    entry->name = found->ai_canonname ? found->ai_canonname : name;
    // The hints ask for AF_INET alone, so the result is a sockaddr_in. Both fields are copied
    // before the list is freed.
    entry->address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

int gethostname(char* buffer, int size) {
    if (!Started()) return SOCKET_ERROR;
    if (!buffer || size <= 0) return Fail(WSAEFAULT);
    if (::gethostname(buffer, static_cast<size_t>(size)) < 0) return Fail(WSAEFAULT);
    // POSIX leaves open whether a cut-off name ends in a NUL, so one is looked for.
    if (!memchr(buffer, '\0', static_cast<size_t>(size))) {
        buffer[0] = '\0';
        return Fail(WSAEFAULT);
    }
    return 0;
}

uint32_t inet_addr(const char* text) {
    in_addr a{};
    if (!text || inet_pton(AF_INET, text, &a) != 1) return INADDR_NONE_;
    return a.s_addr;
}

uint16_t hton16(uint16_t v) { return htons(v); }
uint16_t ntoh16(uint16_t v) { return ntohs(v); }
uint32_t hton32(uint32_t v) { return htonl(v); }
uint32_t ntoh32(uint32_t v) { return ntohl(v); }

}  // namespace winsock
