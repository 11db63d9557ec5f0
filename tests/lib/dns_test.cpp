// The resolver against dnsmasq and against scripted name servers on port 53
// of a private network, with the name server setting at 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "lib/conntask.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/dns.h"
#include "lib/dnscache.h"
#include "lib/sock.h"
#include "plat/tick.h"
#include "tests/support/dnsserver.h"
#include "tests/support/netns.h"
#include "tests/support/netprefs.h"
#include "tests/support/replies.h"
#include "tests/support/scriptedserver.h"

using namespace testsupport;

namespace {

// Puts the base class's network in place before choosing the name server, and empties the cache
// around each test so that no look-up is answered from an earlier one.
class DnsLookup : public PrivateNetworkTest {
protected:
    void SetUp() override {
        PrivateNetworkTest::SetUp();
        prefs.SetNameServer("127.0.0.1");
        DnsCacheClear();
    }
    void TearDown() override { DnsCacheClear(); }

    NetworkPrefs prefs;
};

// Runs passes until the look-up has written its answer: the answer, or 0
// when twenty seconds pass first.
uint32_t Await(const uint32_t* answer) {
    // An answer of 0 means still pending; a failed look-up writes SOCK_NO_ADDRESS, which ends the
    // loop as well. The limit is measured on the real clock, so it also works where a test
    // replaces the program's clock.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!*answer && std::chrono::steady_clock::now() < until) {
        TaskRunRound();
        ConnWait(20);
    }
    return *answer;
}

// A name in the labels of a message.
std::string Wire(const std::string& name) {
    std::string wire;
    for (size_t start = 0; start <= name.size();) {
        size_t dot = std::min(name.find('.', start), name.size());
        wire += static_cast<char>(dot - start);
        wire += name.substr(start, dot - start);
        start = dot + 1;
    }
    return wire + '\0';
}

// High byte first, as DNS messages carry their numbers: 0x1234 becomes 0x12, 0x34.
std::string Bytes16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

// The two top bits mark a pointer and the rest is an offset of 12, the length of the header, which
// is where the question's name begins.
const std::string kQuestionName = "\xC0\x0C";  // a pointer to the name of the question

struct Record {
    std::string name;  // in wire form, or a pointer
    unsigned type;     // 1 A, 5 CNAME
    // Four address bytes for type 1, a name in wire form for type 5.
    std::string data;
};

std::string Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)};
}

// The name server's answer to a query as the connection carried it (its
// length, then the message): the query's id and question, the code and the
// records, after the length of what follows.
struct Answer {
    unsigned rcode = 0;
    std::vector<Record> records;
    int idShift = 0;           // answers another query's id
    // Counted without the two length bytes; 0 sends everything.
    size_t cutTo = 0;          // sends only this many bytes of the message
    std::string Of(const std::string& received) const {
        // Drops the two length bytes, so that offsets count from the start of the message.
        std::string query = received.substr(2);
        unsigned id = (static_cast<unsigned char>(query[0]) << 8 | static_cast<unsigned char>(query[1])) + idShift;
        // 0x8180 marks a response with recursion asked for and available, and the code fills the
        // lowest bits. The counts say one question and as many answers as there are records.
        // Everything after the query's 12-byte header is copied back as the question.
        std::string msg = Bytes16(id & 0xFFFF) + Bytes16(0x8180 | rcode) + Bytes16(1) + Bytes16(records.size()) +
                          Bytes16(0) + Bytes16(0) + query.substr(12);
        // After the name come the type, class 1, a lifetime of 0x0E10 = 3600 seconds and the data
        // with its length. The lifetime needs an explicit length of 4, as the string would
        // otherwise end at its first zero byte.
        for (const Record& r : records)
            msg += r.name + Bytes16(r.type) + Bytes16(1) + std::string("\0\0\x0e\x10", 4) + Bytes16(r.data.size()) +
                   r.data;
        std::string whole = Bytes16(msg.size()) + msg;
        // The length in front still announces the full message, so a shortened answer leaves the
        // reader waiting for bytes that the close cuts off.
        return cutTo ? whole.substr(0, 2 + cutTo) : whole;
    }
};

ScriptedConversation NameServerSays(const Answer& answer, bool byteByByte = false) {
    ScriptedConversation c;
    // The answer is captured by value, because the server builds its reply later, when the
    // caller's object may be gone.
    c.turns.push_back({ScriptedWait::DnsMessage, "", byteByByte, [answer](const std::string& q) { return answer.Of(q); }});
    return c;
}

std::string HostOf(int n) { return "host" + std::to_string(n) + ".example.test"; }

}  // namespace

TEST_F(DnsLookup, ResolvesNamesThroughDnsmasq) {
    DnsServer server("127.0.0.1 www.example.test\n127.0.0.9 other.example.test\n",
                     {"alias.example.test,other.example.test"});
    struct Case {
        const char* name;
        uint32_t address;
    } cases[] = {
        {"www.example.test", 0x7F000001},
        {"alias.example.test", 0x7F000009},  // a CNAME, then the target's address
        {"missing.example.test", SOCK_NO_ADDRESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char status[SOCK_STATUS_SIZE] = "";
        uint32_t answer = 0;
        EXPECT_EQ(DnsResolve(c.name, status, &answer), 0u) << "a name is asked of the server";
        EXPECT_EQ(Await(&answer), c.address) << status << "\n" << server.Log();
    }
    // Found names are answered from the cache at once; a failed one is asked again.
    uint32_t answer = 0;
    // The second call for a found name returns the address at once and also writes it to the
    // answer.
    EXPECT_EQ(DnsResolve("www.example.test", nullptr, &answer), 0x7F000001u);
    EXPECT_EQ(answer, 0x7F000001u);
    answer = 0;
    EXPECT_EQ(DnsResolve("missing.example.test", nullptr, &answer), 0u);
    EXPECT_EQ(Await(&answer), SOCK_NO_ADDRESS);
}

// Goes the whole way from URL to page: the look-up supplies the address, while the request still
// names the host and port as they were written in the URL.
TEST_F(DnsLookup, APageIsFetchedFromAHostTheNameServerNames) {
    DnsServer names("127.0.0.1 www.example.test\n");
    ScriptedServer web("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nfound by name");
    std::string authority = "www.example.test:" + std::to_string(web.port());
    Reply reply = RunRequest(CrudNewGet(("http://" + authority + "/page").c_str(), nullptr));
    EXPECT_EQ(reply.status, 200) << reply.body << "\n" << names.Log();
    EXPECT_EQ(reply.body, "found by name");
    EXPECT_NE(web.LastRequest().find("GET /page HTTP/1.0\r\nHost: " + authority + "\r\n"), std::string::npos)
        << web.LastRequest();
}

TEST_F(DnsLookup, TakesOnlyAWellFormedAnswerToItsOwnQuery) {
    std::string selfPointer = "\xC0";
    struct Case {
        const char* what;
        Answer answer;
        bool byteByByte;
        uint32_t address;
    } cases[] = {
        {"an address record named by a pointer to the question",
         {0, {{kQuestionName, 1, Address(10, 1, 2, 3)}}}, false, 0x0A010203},
        {"the length and the message arriving a byte at a time",
         {0, {{kQuestionName, 1, Address(10, 1, 2, 4)}}}, true, 0x0A010204},
        {"a chain of aliases, the first named by a pointer",
         {0,
          {{Wire("c2.example.test"), 1, Address(10, 1, 2, 5)},
           {kQuestionName, 5, Wire("c1.example.test")},
           {Wire("c1.example.test"), 5, Wire("c2.example.test")}}},
         false, 0x0A010205},
        {"an address of another name only", {0, {{Wire("other.example.test"), 1, Address(10, 9, 9, 9)}}}, false,
         SOCK_NO_ADDRESS},
        {"no such name", {3, {}}, false, SOCK_NO_ADDRESS},
        {"the address 0.0.0.0", {0, {{kQuestionName, 1, Address(0, 0, 0, 0)}}}, false, SOCK_NO_ADDRESS},
        {"the id of another query", {0, {{kQuestionName, 1, Address(10, 1, 2, 6)}}, 1}, false, SOCK_NO_ADDRESS},
        {"a record name pointing at itself", {0, {{"\xC0\x2A", 1, Address(10, 1, 2, 7)}}}, false, SOCK_NO_ADDRESS},
        {"cut off by the server's close", {0, {{kQuestionName, 1, Address(10, 1, 2, 8)}}, 0, 20}, false,
         SOCK_NO_ADDRESS},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one case only, which frees the port for the next server.
        ScriptedServer server(DNS_PORT, {NameServerSays(c.answer, c.byteByByte)});
        // A new name for every case, so that an address cached by an earlier one cannot answer.
        std::string host = HostOf(++n);
        char status[SOCK_STATUS_SIZE] = "";
        uint32_t answer = 0;
        DnsResolve(host.c_str(), status, &answer);
        EXPECT_EQ(Await(&answer), c.address) << status;
        uint32_t cached = 0;
        // Only a found address may enter the cache; a failure must leave no entry behind.
        EXPECT_EQ(DnsCacheFind(host.c_str(), &cached), c.address != SOCK_NO_ADDRESS);
        if (c.address != SOCK_NO_ADDRESS)
            EXPECT_EQ(std::string(status), "found '" + host + "' at " + SockFormatDotted(c.address) + "\n");
        else
            EXPECT_EQ(std::string(status), "looking up '" + host + "'...");
    }
}

TEST_F(DnsLookup, AnAnswerLongerThanTheMessageBufferFailsTheLookUp) {
    Answer big;
    // Sixty records of another name, then the one asked for: over 1024 bytes.
    for (int i = 0; i < 60; ++i) big.records.push_back({Wire("filler.example.test"), 1, Address(10, 0, 0, 1)});
    big.records.push_back({kQuestionName, 1, Address(10, 1, 2, 3)});
    ScriptedServer server(DNS_PORT, {NameServerSays(big)});
    uint32_t answer = 0;
    DnsResolve("big.example.test", nullptr, &answer);
    EXPECT_EQ(Await(&answer), SOCK_NO_ADDRESS);
}

// No server is started here, so the connection itself fails, and the status text names the name
// server rather than the host.
TEST_F(DnsLookup, WithoutANameServerListeningTheLookUpFails) {
    char status[SOCK_STATUS_SIZE] = "";
    uint32_t answer = 0;
    DnsResolve("www.example.test", status, &answer);
    EXPECT_EQ(Await(&answer), SOCK_NO_ADDRESS);
    EXPECT_STREQ(status, "couldn't find nameserver");
}

namespace {
uint32_t g_now = 5000;
// Returns the same time until the test moves it, so the look-up ages by exact milliseconds.
uint32_t VirtualClock() { return g_now; }
}  // namespace

TEST_F(DnsLookup, ALookUpWithoutAnAnswerFailsAfterThirtySeconds) {
    ScriptedConversation silent;
    silent.turns.push_back({ScriptedWait::DnsMessage, "", false, nullptr});
    // Keeps the connection open without a word; a close would end the look-up before its time
    // limit.
    silent.end = ScriptedEnd::Silent;
    ScriptedServer server(DNS_PORT, {silent});
    // Installed before the look-up starts, so that its starting time is taken from this clock.
    PlatSetClock(VirtualClock);
    char status[SOCK_STATUS_SIZE] = "";
    uint32_t answer = 0;
    DnsResolve("slow.example.test", status, &answer);
    // The query goes out and the server reads it; it never answers.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until at least the two length bytes of the query have arrived. The program's clock
    // stands still meanwhile, so this loop uses the real one for its own limit.
    while (server.Requests().empty() || server.Requests()[0].size() < 2) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << status;
        TaskRunRound();
        ConnWait(10);
    }
    // One millisecond short of the limit nothing may be written yet; the next millisecond must end
    // the look-up.
    g_now += DNS_LOOKUP_MILLIS - 1;
    for (int i = 0; i < 5; ++i) TaskRunRound();
    EXPECT_EQ(answer, 0u);
    g_now += 1;
    for (int i = 0; i < 5 && !answer; ++i) TaskRunRound();
    // The clock is shared by the program, so the real one is put back before the final checks.
    PlatSetClock(nullptr);
    EXPECT_EQ(answer, SOCK_NO_ADDRESS);
    EXPECT_STREQ(status, "no answer from the name server for 'slow.example.test'");
}

// Aborts a request while its look-up is under way and lets the answer arrive afterwards. The late
// answer may fill the cache, but must not reach the request or its routine.
TEST_F(DnsLookup, ARequestStoppedDuringItsLookUpIsNeverWrittenTo) {
    ScriptedConversation held = NameServerSays({0, {{kQuestionName, 1, Address(127, 0, 0, 1)}}});
    // Holds the answer back until Release is called, which fixes the order of abort and answer.
    held.holdRequest = true;
    ScriptedServer server(DNS_PORT, {held});
    Crud* request = CrudNewGet("http://stopped.example.test/", nullptr);
    // Copied because the request is no longer there to be read after the wait.
    CrudId id = request->id;
    int called = 0;
    CrudSubmit(request, [](void* context, StoreId) { return ++*static_cast<int*>(context); }, &called);
    CrudStartPump();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The abort has to fall within the look-up, and the status text shows when that has begun.
    while (std::string(request->status).find("looking up") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << request->status;
        TaskRunRound();
        ConnWait(10);
    }
    CrudAbort(request);
    CrudWait(request);
    EXPECT_FALSE(CrudIsQueuedId(id));
    // The answer comes when the connection that waited for it and the
    // request's status text are gone: the sanitizer sees any write there.
    server.Release();
    uint32_t cached = 0;
    until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!DnsCacheFind("stopped.example.test", &cached) && std::chrono::steady_clock::now() < until) {
        TaskRunRound();
        ConnWait(10);
    }
    EXPECT_EQ(cached, 0x7F000001u) << "the look-up still fills the cache";
    EXPECT_EQ(called, 0);
}

// Each case is settled inside the call: the return value and the written answer agree, and no pass
// is run.
TEST(DnsResolve, AnswersAddressesAtOnceAndRefusesNamesNoQueryCanCarry) {
    NetworkPrefs prefs;
    prefs.SetNameServer("127.0.0.1");
    // One character more than the 63 a label may have.
    std::string longLabel(64, 'a');
    // Grows in steps of 8 to 256 characters and loses its last dot, leaving 255. Every label is a
    // valid 7 characters and none is empty, so only the total length can be at fault: in wire form
    // it takes 257 bytes, and the limit is 255.
    std::string longName;
    while (longName.size() < 254) longName += "abcdefg.";
    longName.pop_back();
    struct Case {
        std::string host;
        uint32_t address;
    } cases[] = {
        {"10.1.2.3", 0x0A010203},
        {longLabel + ".example.test", SOCK_NO_ADDRESS},
        {longName, SOCK_NO_ADDRESS},
        {"two..dots", SOCK_NO_ADDRESS},
        {"", SOCK_NO_ADDRESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        char status[SOCK_STATUS_SIZE] = "";
        uint32_t answer = 0;
        EXPECT_EQ(DnsResolve(c.host.c_str(), status, &answer), c.address);
        EXPECT_EQ(answer, c.address);
        EXPECT_STREQ(status, c.address == SOCK_NO_ADDRESS ? "couldn't resolve host" : "");
    }
}

TEST(DnsConfigured, OnlyADottedAddressIsANameServer) {
    struct Case {
        const char* setting;
        bool configured;
    } cases[] = {
        {"127.0.0.1", true}, {"0.0.0.0", false}, {"ns.example.test", false},
        {"1.2.3", false},    {"", false},        {nullptr, false},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so no setting carries over; the null case leaves the name
        // server unset.
        NetworkPrefs prefs;
        if (c.setting) prefs.SetNameServer(c.setting);
        EXPECT_EQ(DnsConfigured(), c.configured) << (c.setting ? c.setting : "(none)");
    }
}
