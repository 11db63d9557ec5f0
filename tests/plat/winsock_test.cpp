/*
 * Checks the Winsock-style layer over the system's sockets, with plain system sockets as the other
 * end on the loopback address. The start-up count comes first, then non-blocking connects, data
 * transfer with its error codes, and address lookup. Calls need an active WSAStartup, so each test
 * starts up and cleans up in pairs. A connect must be seen to end, through ConnectEnds, before its
 * result is read or data is sent.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "plat/winsock.h"

namespace ws = winsock;

namespace {

// A listening socket of 127.0.0.1 on a free port, closed with the object.
struct Listener {
    // The zeroed port asks the system for any free one, and getsockname then tells which it was,
    // so tests cannot collide over a fixed number.
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    int fd;
    // In host byte order; callers convert it with hton16.
    uint16_t port;
};

// Polls until the socket's connect has ended, for at most two seconds.
bool ConnectEnds(ws::SOCKET s) {
    for (int i = 0; i < 200; ++i) {
        // Success is reported as writable and failure as an exception, so both have to be watched
        // or a refused connect might run into the time limit.
        if (ws::select(s, ws::SELECT_WRITE | ws::SELECT_EXCEPT) != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Needs an active WSAStartup. The mode is set before any connect, which then returns without
// waiting.
ws::SOCKET NonBlockingSocket() {
    ws::SOCKET s = ws::socket(ws::AF_INET_, ws::SOCK_STREAM_, ws::IPPROTO_TCP_);
    uint32_t on = 1;
    ws::ioctlsocket(s, ws::FIONBIO_, &on);
    return s;
}

}  // namespace

TEST(Winsock, StartUpsAreCountedAndCallsNeedOne) {
    // The checks are relative to this count, so they hold even if something in the program has
    // already started up.
    int before = ws::WSAStartupCount();
    EXPECT_EQ(ws::WSAStartup(0x0001), ws::WSAVERNOTSUPPORTED);  // 1.0
    EXPECT_EQ(ws::WSAStartupCount(), before);
    // A call without a start-up can be tried only when no earlier one is still active.
    if (before == 0) {
        EXPECT_EQ(ws::socket(ws::AF_INET_, ws::SOCK_STREAM_, 0), ws::INVALID_SOCKET);
        EXPECT_EQ(ws::WSAGetLastError(), ws::WSANOTINITIALISED);
        EXPECT_EQ(ws::WSACleanup(), ws::SOCKET_ERROR);
    }
    ASSERT_EQ(ws::WSAStartup(ws::WINSOCK_VERSION_1_1), 0);
    // Asking for a newer version than 1.1 succeeds too and counts like any other start-up.
    ASSERT_EQ(ws::WSAStartup(0x0202), 0);
    EXPECT_EQ(ws::WSAStartupCount(), before + 2);
    EXPECT_EQ(ws::WSACleanup(), 0);
    EXPECT_EQ(ws::WSACleanup(), 0);
    EXPECT_EQ(ws::WSAStartupCount(), before);
}

TEST(Winsock, NonBlockingConnectsTellSuccessFromRefusal) {
    ASSERT_EQ(ws::WSAStartup(ws::WINSOCK_VERSION_1_1), 0);
    Listener open;
    uint16_t closedPort;
    {
        // Takes a free port and gives it up at the end of the block, which leaves a number that
        // nothing listens on.
        Listener gone;
        closedPort = gone.port;
    }
    struct Case {
        const char* what;
        uint16_t port;
        int error;
    } cases[] = {
        {"a listening port", open.port, 0},
        {"a port nothing listens on", closedPort, ws::WSAECONNREFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ws::SOCKET s = NonBlockingSocket();
        int rc = ws::connect(s, ws::inet_addr("127.0.0.1"), ws::hton16(c.port));
        if (rc != 0) {
            int e = ws::WSAGetLastError();
            // On the loopback address a refusal can come at once, so the final error is accepted
            // beside the two that mean "still connecting".
            EXPECT_TRUE(e == ws::WSAEINPROGRESS || e == ws::WSAEWOULDBLOCK || e == c.error) << e;
        }
        ASSERT_TRUE(ConnectEnds(s));
        // The socket keeps the outcome of the connect, 0 for success; the return value of the call
        // could not tell it yet.
        EXPECT_EQ(ws::getsockerror(s), c.error);
        ws::closesocket(s);
    }
    ws::WSACleanup();
}

TEST(Winsock, ReceiveAndSendAnswerWinsockCodes) {
    ASSERT_EQ(ws::WSAStartup(ws::WINSOCK_VERSION_1_1), 0);
    Listener l;
    ws::SOCKET s = NonBlockingSocket();
    ws::connect(s, ws::inet_addr("127.0.0.1"), ws::hton16(l.port));
    ASSERT_TRUE(ConnectEnds(s));
    int peer = ::accept(l.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    char buf[16];
    // Nothing has been sent yet, so the socket is not readable and recv must fail at once instead
    // of waiting.
    EXPECT_EQ(ws::select(s, ws::SELECT_READ), 0);
    EXPECT_EQ(ws::recv(s, buf, sizeof buf, 0), ws::SOCKET_ERROR);
    EXPECT_EQ(ws::WSAGetLastError(), ws::WSAEWOULDBLOCK);
    ASSERT_EQ(::send(peer, "hi", 2, 0), 2);
    // Gives the two bytes up to a second to arrive before the non-blocking read.
    for (int i = 0; i < 100 && ws::select(s, ws::SELECT_READ) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ws::recv(s, buf, sizeof buf, 0), 2);
    // A peer that has gone: the end of the stream, then a reset on sending,
    // never a signal that would end the program.
    linger hard{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(peer);
    // Closing with a linger time of zero drops the connection with a reset instead of an orderly
    // end.
    for (int i = 0; i < 100 && ws::select(s, ws::SELECT_READ) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int rc = ws::recv(s, buf, sizeof buf, 0);
    // Depending on how the reset is seen, the read reports the end of the stream or the reset
    // itself.
    EXPECT_TRUE(rc == 0 || (rc == ws::SOCKET_ERROR && ws::WSAGetLastError() == ws::WSAECONNRESET));
    int sent = 0;
    // A send may still be accepted before the error shows, so it is repeated up to ten times until
    // one fails.
    for (int i = 0; i < 10 && sent != ws::SOCKET_ERROR; ++i) sent = ws::send(s, "x", 1, 0);
    EXPECT_EQ(sent, ws::SOCKET_ERROR);
    EXPECT_EQ(ws::WSAGetLastError(), ws::WSAECONNRESET);
    ws::closesocket(s);
    ws::WSACleanup();
}

TEST(Winsock, AddressesParseAndLookUp) {
    ASSERT_EQ(ws::WSAStartup(ws::WINSOCK_VERSION_1_1), 0);
    EXPECT_EQ(ws::inet_addr("127.0.0.1"), ws::hton32(0x7F000001));
    EXPECT_EQ(ws::inet_addr("127.1"), ws::INADDR_NONE_);
    EXPECT_EQ(ws::inet_addr("localhost"), ws::INADDR_NONE_);
    ws::HostEntry e;
    ASSERT_TRUE(ws::gethostbyname("localhost", &e));
    // The address is in network order, so it is converted before its top byte is taken. Any
    // 127.x.x.x address will do for localhost.
    EXPECT_EQ(ws::ntoh32(e.address) >> 24, 127u);
    // (Names the hosts file does not hold would go to the network's resolver.)
    EXPECT_FALSE(ws::gethostbyname("", &e));
    EXPECT_EQ(ws::WSAGetLastError(), ws::WSAHOST_NOT_FOUND);
    char name[256];
    EXPECT_EQ(ws::gethostname(name, sizeof name), 0);
    EXPECT_GT(std::strlen(name), 0u);
    // One byte has room for the closing NUL alone, so the call must fail rather than give a cut
    // name.
    EXPECT_EQ(ws::gethostname(name, 1), ws::SOCKET_ERROR);
    EXPECT_EQ(ws::ntoh16(ws::hton16(0x1234)), 0x1234);
    ws::WSACleanup();
}
