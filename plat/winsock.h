// The WinSock 1.1 calls the program makes, over POSIX non-blocking sockets.
// The names and answers are WinSock's (a failed call answers SOCKET_ERROR or
// INVALID_SOCKET and WSAGetLastError gives the WinSock code); they live in
// namespace winsock because several share their names with the POSIX calls
// underneath.  Only IPv4 stream sockets exist here.
#pragma once
#include <cstdint>
#include <string>

namespace winsock {

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET_ = 2;
constexpr int SOCK_STREAM_ = 1;
constexpr int IPPROTO_TCP_ = 6;
// The command of ioctlsocket that switches non-blocking mode.
constexpr long FIONBIO_ = 0x8004667EL;

// The codes WSAGetLastError answers.
enum : int {
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEMSGSIZE = 10040,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTUNREACH = 10065,
    WSASYSNOTREADY = 10091,
    WSAVERNOTSUPPORTED = 10092,
    WSANOTINITIALISED = 10093,
    WSAHOST_NOT_FOUND = 11001,
    WSATRY_AGAIN = 11002,
    WSANO_RECOVERY = 11003,
    WSANO_DATA = 11004,
};

// The version this layer speaks: 1.1, low byte the major number.
constexpr uint16_t WINSOCK_VERSION_1_1 = 0x0101;

// Start-up and clean-up are counted: every successful WSAStartup is matched
// by one WSACleanup, and the calls below answer WSANOTINITIALISED while the
// count is 0.  WSAStartup answers 0, or WSAVERNOTSUPPORTED for a version
// below 1.1.  WSACleanup answers 0, or SOCKET_ERROR when nothing was started.
int WSAStartup(uint16_t version);
int WSACleanup();
// The number of start-ups not yet cleaned up.
int WSAStartupCount();
int WSAGetLastError();

// A new stream socket (family 2, type 1, protocol 6 only), never inherited
// by programs the program starts.
SOCKET socket(int family, int type, int protocol);
// FIONBIO_ with a non-zero value makes the socket non-blocking.
int ioctlsocket(SOCKET s, long command, uint32_t* value);
// Starts connecting to the address and port, both in network byte order.  A
// non-blocking socket answers SOCKET_ERROR with WSAEINPROGRESS (or
// WSAEWOULDBLOCK) while the connect goes on.
int connect(SOCKET s, uint32_t address, uint16_t port);
// The error that ended a connect (or is pending on the socket): 0 when none,
// else a WinSock code.  A non-blocking connect that failed is told apart
// from one that succeeded only by this.
int getsockerror(SOCKET s);
// The address and port of a connected socket's peer, in network byte order.
int getpeername(SOCKET s, uint32_t* address, uint16_t* port);

// select with a zero time-out on one socket: 1 when any of the asked
// conditions holds, 0 when none does, SOCKET_ERROR on error.
constexpr unsigned SELECT_READ = 0x1;    // reading would not block (data, end, or error)
constexpr unsigned SELECT_WRITE = 0x2;   // a connect has ended, or writing would not block
constexpr unsigned SELECT_EXCEPT = 0x4;  // an error or a hang-up is pending
int select(SOCKET s, unsigned conditions);

// Sleeps until one of the sockets meets its conditions or the milliseconds
// have passed; the sockets' met conditions come back in `ready`.  Answers
// the number of sockets ready, 0 at the time-out, SOCKET_ERROR on error.
struct WSAPOLLFD {
    SOCKET fd;
    unsigned conditions;  // SELECT_READ and SELECT_WRITE
    unsigned ready;
};
int WSAPoll(WSAPOLLFD* sockets, unsigned count, int millis);

// Never raises SIGPIPE: a peer that has gone answers WSAECONNRESET.
int send(SOCKET s, const void* bytes, int count, int flags);
// The bytes received, 0 at the end of the stream, SOCKET_ERROR on error
// (WSAEWOULDBLOCK when nothing is waiting).
int recv(SOCKET s, void* buffer, int size, int flags);
int closesocket(SOCKET s);

// A host entry: the official name and the first IPv4 address, in network
// byte order.
struct HostEntry {
    std::string name;
    uint32_t address = 0;
};
// Looks the name up with the system resolver (blocking); false with
// WSAHOST_NOT_FOUND, WSATRY_AGAIN or WSANO_RECOVERY.
bool gethostbyname(const char* name, HostEntry* entry);
// The machine's name into the buffer; SOCKET_ERROR (WSAEFAULT) when it does
// not fit.
int gethostname(char* buffer, int size);
// A dotted address "a.b.c.d" in network byte order, or INADDR_NONE_ when the
// text is not one.
constexpr uint32_t INADDR_NONE_ = 0xFFFFFFFFu;
uint32_t inet_addr(const char* text);

// Byte order (htons and the others; the system's own are macros, so these
// have names of their own).
uint16_t hton16(uint16_t v);
uint16_t ntoh16(uint16_t v);
uint32_t hton32(uint32_t v);
uint32_t ntoh32(uint32_t v);

}  // namespace winsock
