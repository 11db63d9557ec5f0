/*
 * Runs ConnTask against servers on the loopback address and checks line reading, write order,
 * failed and endless connects, and how much work and waiting one pass does. A Client task opens
 * the connection, writes at its first step and reads once at each later step; what it sees goes
 * into a Seen owned by the test. The test drives it by alternating TaskRunRound, which steps the
 * tasks, with ConnWait, which sleeps, until Seen::done is set. The Seen must therefore outlive the
 * client.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "lib/conntask.h"
#include "lib/crudtask.h"
#include "lib/sock.h"
#include "plat/tick.h"
#include "plat/winsock.h"
#include "tests/support/scriptedserver.h"

using testsupport::ScriptedReply;
using testsupport::ScriptedServer;

namespace {

// What a client saw of its connection.
struct Seen {
    // ConnIsOpen as found at the client's first step. It does not prove that the peer answered: a
    // connect that times out later has it true as well.
    bool opened = false;
    bool failed = false;  // a read gave -1
    bool ended = false;
    std::vector<std::string> lines;
    std::string data;  // bytes read with line mode off
    // Bytes received in each pass; filled only when RunUntilDone is given a client to watch.
    std::vector<uint64_t> receivedPerPass;
    std::string status;  // the connection's status text at the end
    bool done = false;
};

// A protocol client as the real ones use a connection: it writes at its
// first step and then reads once at every step its connection reports.
struct Client : Task {
    Client(uint16_t port, Seen* seen, std::vector<std::string> writes, bool lines = true)
        : Task(nullptr), seen(seen), writes(std::move(writes)), lines(lines) {
        // Made in the body, when status already has its initial value. In the initializer list it
        // would come before status, which is declared later, and text written there early would be
        // wiped.
        conn = new ConnTask(this, "127.0.0.1", port, status);
    }
    int Step() override {
        if (!started) {
            started = true;
            // A refused connect shows here as a connection that is not open, and the client ends
            // without writing.
            seen->opened = ConnIsOpen(conn);
            if (!seen->opened) return End();
            for (const std::string& w : writes) ConnWrite(conn, w.data(), static_cast<int32_t>(w.size()));
            // Line mode is on from the start; with the bit cleared, ConnRead hands over raw bytes.
            if (!lines) conn->mode &= ~CONN_LINE;
            return TaskWait(this, 0);
        }
        if (whole) return TakeWhole();
        char buf[CONN_BUFFER_SIZE];
        int32_t n = ConnRead(conn, buf, sizeof buf);
        if (n < 0) {
            seen->failed = true;
            return End();
        }
        // Zero bytes alone do not mean the end, since an empty line also reads as zero; ConnAtEnd
        // tells the two apart.
        if (n == 0 && ConnAtEnd(conn)) {
            seen->ended = true;
            return End();
        }
        if (lines) seen->lines.emplace_back(buf, static_cast<size_t>(n));
        else seen->data.append(buf, static_cast<size_t>(n));
        return TaskContinue(this, 0);
    }
    int TakeWhole() {
        if (ConnAtEnd(conn)) {
            seen->ended = true;
            return End();
        }
        // False means the line is not complete yet. What has come so far stays in partial, which
        // is a member for that reason and is cleared only once a line has been stored.
        if (!ConnTakeWholeLine(conn, &partial)) return TaskWait(this, 0);
        seen->lines.push_back(partial);
        partial.clear();
        return TaskContinue(this, 0);
    }
    int End() {
        seen->done = true;
        // Copied before the task finishes, because the status buffer is part of this object.
        seen->status = status;
        return TaskFinish(this, 0);
    }

    Seen* seen;
    std::vector<std::string> writes;
    bool lines;
    bool whole = false;  // lines through ConnTakeWholeLine
    std::string partial;
    bool started = false;
    ConnTask* conn;
    char status[SOCK_STATUS_SIZE] = "";
};

// Runs passes, sleeping in the wait hook between them, until the client is
// done; false when twenty seconds go by first.
bool RunUntilDone(const Seen& seen, Client* watch = nullptr) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!seen.done && std::chrono::steady_clock::now() < until) {
        // The loop condition has just shown that the client is not done, so it may still be read
        // here.
        uint64_t before = watch ? watch->conn->bytesReceived : 0;
        TaskRunRound();
        // The round may have finished the client, so it is touched again only while done is false;
        // the last pass goes unrecorded.
        if (watch && !seen.done) watch->seen->receivedPerPass.push_back(watch->conn->bytesReceived - before);
        ConnWait(20);
    }
    return seen.done;
}

const char* kHello = "HELLO\r\n\r\n";  // the scripted server reads a request before it answers

}  // namespace

TEST(ConnTask, TakesLinesWholeWithoutTheirEnds) {
    // Longer than ConnRead's buffer. The line comes back cut to CONN_BUFFER_SIZE - 1 bytes and the
    // rest is dropped: the next line read is "next", not the remainder.
    std::string longLine(5000, 'a');
    struct Case {
        const char* what;
        ScriptedReply reply;
        std::vector<std::string> lines;
    } cases[] = {
        {"three letters and CR LF", {"abc\r\n"}, {"abc"}},
        {"CR LF alone", {"\r\n"}, {""}},
        {"trailing white space", {"x  \t\r\n"}, {"x"}},
        {"a last line without its newline", {"one\ntwo"}, {"one", "two"}},
        {"lines that arrive a byte at a time", {"first line\r\nsecond\r\n", true}, {"first line", "second"}},
        {"a line longer than the buffer", {longLine + "\r\nnext\r\n"},
         {std::string(CONN_BUFFER_SIZE - 1, 'a'), "next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server({c.reply});
        Seen seen;
        // The test keeps no pointer: the task rounds run the client, and the result is read from
        // seen.
        new Client(server.port(), &seen, {kHello});
        ASSERT_TRUE(RunUntilDone(seen));
        EXPECT_TRUE(seen.opened);
        EXPECT_TRUE(seen.ended);
        EXPECT_EQ(seen.lines, c.lines);
    }
}

TEST(ConnTask, TakesLinesLongerThanTheBufferWhole) {
    std::string longLine(3 * CONN_BUFFER_SIZE + 5, 'a');
    // A blank as the first byte past one full buffer, which would be lost if white space were
    // trimmed where the pieces join.
    longLine[CONN_BUFFER_SIZE] = ' ';
    struct Case {
        const char* what;
        ScriptedReply reply;
        std::vector<std::string> lines;
    } cases[] = {
        {"a line of three buffers and more", {longLine + "\r\nnext\r\n"}, {longLine, "next"}},
        {"white space kept, the CR LF taken", {" x \t\r\n\r\n"}, {" x \t", ""}},
        {"a last line without its newline", {"one\n" + longLine}, {"one", longLine}},
        {"lines that arrive a byte at a time", {"first\r\nsecond\n", true}, {"first", "second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server({c.reply});
        Seen seen;
        (new Client(server.port(), &seen, {kHello}))->whole = true;
        ASSERT_TRUE(RunUntilDone(seen));
        EXPECT_TRUE(seen.ended);
        EXPECT_EQ(seen.lines, c.lines);
    }
}

TEST(ConnTask, KeepsTheOrderOfSmallAndLargeWrites) {
    ScriptedServer server("done\r\n");
    std::string head = "PUT /x HTTP/1.0\r\nContent-Length: 5000\r\n\r\n";
    std::string block(5000, 'z');
    // Different bytes at both ends make a shifted or shortened block show up in the comparison
    // with the request the server got.
    block[0] = '<';
    block[4999] = '>';
    Seen seen;
    new Client(server.port(), &seen, {head, block});
    ASSERT_TRUE(RunUntilDone(seen));
    EXPECT_EQ(seen.lines, std::vector<std::string>{"done"});
    EXPECT_EQ(server.LastRequest(), head + block);
}

TEST(ConnTask, ARefusedConnectLeavesNoConnection) {
    uint16_t closed;
    {
        ScriptedServer gone("");
        // The server goes away at the end of this scope, which leaves a port number where nothing
        // listens.
        closed = gone.port();
    }
    int before = winsock::WSAStartupCount();
    Seen seen;
    new Client(closed, &seen, {kHello});
    ASSERT_TRUE(RunUntilDone(seen));
    EXPECT_FALSE(seen.opened);
    EXPECT_EQ(seen.status, "failed to connect to 127.0.0.1:" + std::to_string(closed));
    // A refused connect must give back whatever Winsock start it made.
    EXPECT_EQ(winsock::WSAStartupCount(), before);
}

namespace {
uint32_t g_now = 1000;
uint32_t VirtualClock() { return g_now; }
}  // namespace

TEST(ConnTask, AConnectThatNeverEndsFailsAfterSixtySeconds) {
    // A listener whose queue is full drops further connects without an
    // answer: they neither succeed nor fail.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because some of these connects get no answer and would otherwise hang the
        // test.
        int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
    }
    usleep(100000);
    // From here on the tasks' time moves only when g_now is changed, so the time-out needs no real
    // waiting.
    PlatSetClock(VirtualClock);
    Seen seen;
    new Client(ntohs(a.sin_port), &seen, {kHello});
    for (int i = 0; i < 20 && !seen.done; ++i) {
        TaskRunRound();
        ConnWait(10);
    }
    EXPECT_FALSE(seen.done) << "the connect ended early";
    // One millisecond short of the limit the connect must still be pending; the 2 added below
    // bring it to one past the limit.
    g_now += CONN_CONNECT_MILLIS - 1;
    TaskRunRound();
    EXPECT_FALSE(seen.done);
    g_now += 2;
    // Several passes are allowed, as the time-out has to travel from the connection to the
    // client's next read.
    for (int i = 0; i < 5 && !seen.done; ++i) TaskRunRound();
    PlatSetClock(nullptr);
    EXPECT_TRUE(seen.done);
    EXPECT_TRUE(seen.opened);
    EXPECT_TRUE(seen.failed) << "the first read after the time-out gives -1";
    for (int f : fillers) close(f);
    close(listener);
}

TEST(ConnTask, DestroyedWhileWaitingForItsAddressMakesNoWinsockCall) {
    int before = winsock::WSAStartupCount();
    char status[SOCK_STATUS_SIZE] = "";
    // Address 0 leaves the connection waiting for one. No client owns it, so the test deletes it
    // itself.
    auto* c = new ConnTask(nullptr, 0u, 80, status);
    EXPECT_EQ(c->socket, CONN_WAITING_ADDR);
    TaskRunRound();
    EXPECT_EQ(c->socket, CONN_WAITING_ADDR);
    delete c;
    EXPECT_EQ(winsock::WSAStartupCount(), before);
    EXPECT_STREQ(status, "");
}

TEST(ConnTask, ReadsABoundedAmountInOnePass) {
    std::string big(3 * 1024 * 1024, 'b');
    ScriptedServer server(big);
    Seen seen;
    auto* client = new Client(server.port(), &seen, {kHello}, false);
    ASSERT_TRUE(RunUntilDone(seen, client));
    EXPECT_EQ(seen.data.size(), big.size());
    EXPECT_EQ(seen.data, big);
    // The limit is checked between reads, so a pass may go over CONN_PASS_BYTES by up to one
    // buffer.
    for (uint64_t n : seen.receivedPerPass) EXPECT_LE(n, CONN_PASS_BYTES + uint64_t(CONN_BUFFER_SIZE));
}

TEST(ConnWait, WaitsSleepInPollUntilTheServerAnswers) {
    // The peer answers only after a while; a wait that spun would run a pass
    // every few microseconds meanwhile.
    ScriptedServer server(std::vector<ScriptedReply>{{"late\r\n", false, true}});
    std::thread releaser([&server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        server.Release();
    });
    Seen seen;
    new Client(server.port(), &seen, {kHello});
    uint64_t before = TaskRoundCount();
    while (!seen.done) {
        TaskRunRound();
        // Skipped once the client is done, when there is nothing left to wait for.
        if (!seen.done) ConnWait(CRUD_WAIT_MILLIS);
    }
    uint64_t passes = TaskRoundCount() - before;
    // Joined before the checks, since destroying a std::thread that is still joinable ends the
    // program.
    releaser.join();
    EXPECT_EQ(seen.lines, std::vector<std::string>{"late"});
    EXPECT_LT(passes, 200u);
}
