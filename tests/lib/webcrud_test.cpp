/*
 * Runs web requests through the request layer and checks both the reply and what reached the
 * server. The first two tests call helper functions directly; the others set up a NetworkPrefs,
 * start a scripted server, nginx or tinyproxy where one is needed, build a request with
 * CrudNewGet, CrudNewUpdate or CrudNewDelete and pass it to RunRequest. Preferences have to be set
 * before the request runs, as they decide between proxy, direct connection and name server. The
 * cache keeps its contents between requests, so the order of requests within a test matters.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <sys/time.h>

#include "lib/conntask.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/sock.h"
#include "lib/webcrud.h"
#include "plat/tick.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/replies.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/tinyproxy.h"

using namespace testsupport;

// An item matches the host itself or an ending of it that starts after a dot. With the item "b.c",
// "a.b.c" matches because ".b.c" is its ending, while "ab.c" has the same last letters but no dot
// before them. The match goes one way: the host "c" is not covered by "b.c".
TEST(HttpNoProxy, MatchesHostsAndTheirDomains) {
    struct Case {
        const char* host;
        // May be null, which has to behave like an empty list: no host is exempt from the proxy.
        const char* list;
        // The expected answer: true when the host is to be reached without the proxy.
        bool direct;
    } cases[] = {
        {"a.b.c", "b.c, d.e", true},
        {"d.e", "b.c, d.e", true},
        {"b.c", "b.c, d.e", true},
        {"ab.c", "b.c, d.e", false},
        {"x.y", "b.c, d.e", false},
        {"A.B.C", "b.c,d.e", true},  // host names have no case
        {"d.e", "b.c d.e", false},   // blanks alone do not separate items
        {"b.c", "b.c d.e", true},
        {"b.c", "", false},
        {"b.c", nullptr, false},
        {"c", "b.c", false},
        {"intranet", "intranet,", true},
    };
    // The message replaces a null list by a word, since a null char pointer must not be written to
    // a stream.
    for (const Case& c : cases)
        EXPECT_EQ(HttpNoProxy(c.host, c.list), c.direct) << c.host << " in " << (c.list ? c.list : "(none)");
    // The result points just behind the separator, or is null when the text holds none.
    EXPECT_STREQ(StrSkipPast("a,b", ','), "b");
    EXPECT_EQ(StrSkipPast("ab", ','), nullptr);
}

namespace {
// The time VirtualClock reports. It stands still until a test sets it, so elapsed times are exact.
uint32_t g_now = 0;
uint32_t VirtualClock() { return g_now; }
}  // namespace

// In the first case 5200 bytes came, 200 of them before the baseline. The percentage counts the
// body: 5000 of 20000 is 25%. The rate counts all the bytes: 5200 in 2 seconds is 2600. The rest
// takes a little over 5 seconds, and the fraction is dropped.
TEST(HttpProgressText, CountsBodyBytesAndTheRate) {
    struct Case {
        uint64_t received, baseline;
        // A total of 0 leaves out the percentage and the time remaining; 0 milliseconds leaves out
        // the rate, which would otherwise divide by zero.
        uint32_t total, millis;
        const char* text;
        // The expected return value: true when the total is 0 or the body has grown past it, as
        // with 30000 of 20000.
        bool over;
    } cases[] = {
        {5200, 200, 20000, 2000, "read 25% of 20000 (2600 bps) 5 secs remaining", false},
        {5200, 200, 20000, 0, "read 25% of 20000", false},
        {5200, 200, 0, 2000, "read 5000 (2600 bps)", true},
        {5200, 200, 0, 0, "read 5000", true},
        {6000000000ull, 0, 0, 1000, "read 6000000000 (6000000000 bps)", true},  // past 32 bits
        {30000, 0, 20000, 1000, "read 150% of 20000 (30000 bps) 0 secs remaining", true},
    };
    PlatSetClock(VirtualClock);
    char status[SOCK_STATUS_SIZE];
    for (const Case& c : cases) {
        auto* conn = new ConnTask(nullptr, 0u, 80, status);
        conn->connectedAt = 1000;
        // Together with connectedAt this makes the connection exactly c.millis old when the text
        // is built.
        g_now = 1000 + c.millis;
        conn->bytesReceived = c.received;
        conn->progressBaseline = c.baseline;
        EXPECT_EQ(HttpProgressText(conn, c.total, status), c.over) << c.text;
        EXPECT_STREQ(status, c.text);
        delete conn;
    }
    // Without this the later tests of the program would run on a clock that stands still.
    PlatSetClock(nullptr);
}

// The two servers answer with different bodies, so the body of the reply tells which one was
// asked. The request line is checked too: a proxy gets the whole URL, a server asked directly gets
// the path alone, or "/" when the URL has none.
TEST(Webcrud, ChoosesBetweenTheServerAndTheProxy) {
    NetworkPrefs prefs;
    prefs.SetMailAddress("ann@example.org");
    ScriptedServer proxy("HTTP/1.0 200 OK\r\n\r\nfrom the proxy");
    ScriptedServer direct("HTTP/1.0 200 OK\r\n\r\ndirect");
    std::string directHost = direct.Address();
    struct Case {
        const char* what;
        std::string url;
        // Sends http URLs through the proxy as well. Other schemes go there even when this is
        // false, as the gopher case shows.
        bool always;
        // The never-proxy list, null for none. It wins over "always": the last case sets both and
        // still connects directly.
        const char* never;
        std::string body;
        std::string requestLine;
    } cases[] = {
        {"an http URL, no proxy wanted", direct.Url("/a/b"), false, nullptr, "direct", "GET /a/b HTTP/1.0"},
        {"an http URL without a path", "http://" + directHost, false, nullptr, "direct", "GET / HTTP/1.0"},
        {"another scheme", "gopher://gopher.example/1/x", false, nullptr, "from the proxy",
         "GET gopher://gopher.example/1/x HTTP/1.0"},
        {"always through the proxy", "http://www.example.org/p", true, "b.c, d.e", "from the proxy",
         "GET http://www.example.org/p HTTP/1.0"},
        {"a host of the never-proxy list", direct.Url("/n"), true, "d.e, 127.0.0.1", "direct", "GET /n HTTP/1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs.SetProxy(proxy.Address(), c.always);
        prefs.SetNeverProxy(c.never ? c.never : "");
        Reply r = RunRequest(CrudNewGet(c.url.c_str(), nullptr));
        EXPECT_EQ(r.body, c.body);
        // The expected body also names the server whose record holds the request.
        ScriptedServer& peer = c.body == "direct" ? direct : proxy;
        std::string got = peer.LastRequest();
        EXPECT_EQ(got.substr(0, got.find("\r\n")), c.requestLine);
    }
}

// With no proxy a gopher URL cannot be fetched, so the request layer makes the error page itself.
// The expected text holds "&gt;" because the message stands in HTML.
TEST(Webcrud, AnswersWithAnErrorWhenNoProxyIsSet) {
    NetworkPrefs prefs;
    Reply r = RunRequest(CrudNewGet("gopher://gopher.example/", nullptr));
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, StatusPageText("please set a proxy server (Tools-&gt;Preferences-&gt;General)"));
    // The port has to be decimal: 0x50 would be 80 if hexadecimal were read, but it is refused.
    prefs.SetProxy("127.0.0.1:0x50");
    EXPECT_EQ(RunRequest(CrudNewGet("gopher://gopher.example/", nullptr)).body, StatusPageText("bad port number"));
}

// The Expires date lies far ahead, so the first answer stays fresh and the second retrieve must
// not reach the server.
TEST(Webcrud, AnswersARetrieveFromTheCache) {
    NetworkPrefs prefs;
    ScriptedServer server(
        "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nExpires: Fri, 01 Jan 2100 00:00:00 GMT\r\n\r\ncached");
    std::string url = server.Url("/c");
    EXPECT_EQ(RunRequest(CrudNewGet(url.c_str(), nullptr)).body, "cached");
    EXPECT_EQ(RunRequest(CrudNewGet(url.c_str(), nullptr)).body, "cached");
    EXPECT_EQ(server.Requests().size(), 1u);
    // A delete drops the cached copy, so the next retrieve asks again.
    RunRequest(CrudNewDelete(url.c_str()));
    RunRequest(CrudNewGet(url.c_str(), nullptr));
    // One retrieve before the delete, the delete itself, and one retrieve after it. A count of 2
    // would mean that the old copy was still served.
    EXPECT_EQ(server.Requests().size(), 3u);
}

namespace {

// What the callbacks of a submitted request report back to the test, which passes its address as
// the context.
struct Ended {
    // Stays 0 unless KeepReply is handed the id of a document.
    StoreId reply = 0;
    bool released = false;
};
int KeepReply(void* context, StoreId id) {
    static_cast<Ended*>(context)->reply = id;
    return 1;
}
void NoteRelease(void* context) { static_cast<Ended*>(context)->released = true; }

}  // namespace

// The steps build on each other through the cache and the files of the server: the page fetched
// here is the one revalidated later, and the document that is PUT is then read and deleted.
TEST(Webcrud, GetsPutsAndDeletesOnARealServer) {
    NetworkPrefs prefs;
    // The two redirects differ in their Location: with absolute_redirect off, /moved sends the
    // bare path, while /found sends a full URL. Both must end as the same absolute URL.
    NginxServer nginx(
        "    location = /moved { absolute_redirect off; return 301 /a.html; }\n"
        "    location = /found { return 302 http://127.0.0.1:@PORT@/a.html; }\n");
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    // Unchanged for an hour, the page stays fresh in the cache for an hour
    // more: the revalidation below finds it, however slowly the test runs.
    std::string pagePath = nginx.Put("a.html", "<HTML><BODY>a</BODY></HTML>\n");
    timeval hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimes(pagePath.c_str(), hourAgo), 0);
    std::string big(300 * 1024, 'q');
    // Puts a changing letter at every 997th byte, so that a lost, repeated or swapped piece of the
    // body shows. Offset 0 gets 'a', and offset 997 gets 'j', as 997 % 26 is 9.
    for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
    nginx.Put("big.txt", big);

    // A HEAD gives the header alone (a cached full copy would serve it later).
    Crud* head = CrudNewGet(nginx.Url("/big.txt").c_str(), nullptr);
    head->flags |= CRUD_HEAD_ONLY;
    Reply headOnly = RunRequest(head);
    EXPECT_EQ(headOnly.status, 200);
    EXPECT_EQ(headOnly.body, "");
    // The length comes from the header, as no body was sent: 300 * 1024 is 307200 bytes.
    EXPECT_EQ(headOnly.length, big.size());

    Reply page = RunRequest(CrudNewGet(nginx.Url("/a.html").c_str(), nullptr));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.type, "text/html");
    EXPECT_EQ(page.body, "<HTML><BODY>a</BODY></HTML>\n");
    EXPECT_NE(page.modified, 0u);
    Reply bigReply = RunRequest(CrudNewGet(nginx.Url("/big.txt").c_str(), nullptr));
    EXPECT_EQ(bigReply.body.size(), big.size());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both large texts on a failure.
    EXPECT_TRUE(bigReply.body == big) << "the large body differs";
    EXPECT_EQ(RunRequest(CrudNewGet(nginx.Url("/missing").c_str(), nullptr)).status, 404);
    Reply moved = RunRequest(CrudNewGet(nginx.Url("/moved").c_str(), nullptr));
    // nginx sends 301 here, yet the reply carries 302: the caller sees one status for both kinds
    // of redirect.
    EXPECT_EQ(moved.status, 302);
    // For a redirect the type field holds the target instead of a media type, with the bare path
    // already joined to the server's address.
    EXPECT_EQ(moved.type, nginx.Url("/a.html"));
    EXPECT_EQ(RunRequest(CrudNewGet(nginx.Url("/found").c_str(), nullptr)).type, nginx.Url("/a.html"));

    // Revalidating the cached copy: nginx answers 304 and no document comes.
    Ended ended;
    Crud* again = CrudNewGet(nginx.Url("/a.html").c_str(), nullptr);
    again->flags |= CRUD_REVALIDATE;
    again->release = NoteRelease;
    // Submitted by hand rather than through RunRequest, so that the test sees the callbacks
    // itself. The release hook has to be in place before this call, and "ended" must live until
    // the request is over.
    CrudSubmit(again, KeepReply, &ended);
    // Both fields of "ended" are read only after the wait, when the request has finished.
    CrudWait(again);
    EXPECT_EQ(ended.reply, 0);
    EXPECT_TRUE(ended.released);

    // PUT, then GET what was stored; then DELETE it.
    StoreWriter w;
    StoreWriterBegin(&w, 200, "text/html");
    StoreWriterPuts(&w, "<HTML>new page</HTML>");
    // The id names the finished document that serves as the request body. The test drops it once
    // the PUT is over, not before, since the request still reads from it.
    StoreId body = StoreWriterFinish(&w);
    Reply put = RunRequest(CrudNewUpdate(nginx.Url("/dir/new.html").c_str(), nullptr, body));
    // 201 tells that the file is new on the server.
    EXPECT_EQ(put.status, 201) << put.body;
    StoreDocDrop(StoreFindById(body));
    EXPECT_EQ(nginx.Read("dir/new.html"), "<HTML>new page</HTML>");
    EXPECT_EQ(RunRequest(CrudNewGet(nginx.Url("/dir/new.html").c_str(), nullptr)).body, "<HTML>new page</HTML>");
    EXPECT_EQ(RunRequest(CrudNewDelete(nginx.Url("/dir/new.html").c_str())).status, 204);
    // The retrieve before the delete could have left a copy in the cache; a 404 shows that the
    // delete removed this too.
    EXPECT_EQ(RunRequest(CrudNewGet(nginx.Url("/dir/new.html").c_str(), nullptr)).status, 404);
}

TEST(Webcrud, GetsThroughARealProxy) {
    NetworkPrefs prefs;
    NginxServer nginx;
    TinyproxyServer proxy;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    ASSERT_TRUE(proxy.running()) << proxy.Log();
    nginx.Put("p.txt", "through the proxy\n");
    // "Always" is needed here: an http URL would otherwise go straight to nginx.
    prefs.SetProxy(proxy.Address(), true);
    Reply r = RunRequest(CrudNewGet(nginx.Url("/p.txt").c_str(), nullptr));
    EXPECT_EQ(r.status, 200) << proxy.Log();
    EXPECT_EQ(r.body, "through the proxy\n");
    // The body would be the same without a proxy, so the proxy's own log has to show that the
    // request passed through it.
    EXPECT_NE(proxy.Log().find("/p.txt"), std::string::npos) << proxy.Log();
}

// The server listens on the loopback address, so a lookup that yields anything else cannot give
// the body "found".
TEST(Webcrud, ADottedHostNeedsNoLookUpAndWithoutANameServerTheSystemResolves) {
    // A name asked of a name server is shown in tests/lib/dns_test.cpp, in a
    // private network where one answers on port 53.
    NetworkPrefs prefs;
    ScriptedServer server("HTTP/1.0 200 OK\r\n\r\nfound");
    struct Case {
        const char* nameServer;
        const char* host;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"0.0.0.0", "localhost"},
        {"ns.example.test", "localhost"},  // not a dotted address: no name server
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameServer);
        // Set before the request is made, so that this case's lookup uses it.
        prefs.SetNameServer(c.nameServer);
        std::string url = std::string("http://") + c.host + ":" + std::to_string(server.port()) + "/";
        EXPECT_EQ(RunRequest(CrudNewGet(url.c_str(), nullptr)).body, "found");
    }
}
