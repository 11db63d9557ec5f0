/*
 * Exercises the socket layer: address parsing, Base64, the masking of traced lines, the host
 * cache, connecting, and the trace files. The first tests call single functions with tables. The
 * trace tests run whole requests against a local scripted server and compare what that server
 * received with what the trace files and the trace hook were given. The trace folder, switch, hook
 * and credentials are shared settings, so those tests put them back before checking the results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "lib/credential.h"
#include "lib/crud.h"
#include "lib/sock.h"
#include "lib/store.h"
#include "plat/winsock.h"
#include "tests/support/netprefs.h"
#include "tests/support/replies.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/tempfolder.h"

using namespace testsupport;

TEST(SockParseDotted, AcceptsExactlyFourNumbersUpTo255) {
    struct Case {
        const char* text;
        uint32_t address;
    } cases[] = {
        {"127.0.0.1", 0x7F000001},
        {"10.1.2.3", 0x0A010203},
        {"0.0.0.0", 0},
        {"255.255.255.254", 0xFFFFFFFE},
        {"1.2.3", SOCK_NO_ADDRESS},
        {"1.2.3.4.5", SOCK_NO_ADDRESS},
        {"1.2.3.4x", SOCK_NO_ADDRESS},
        {"1.2.3.4 ", SOCK_NO_ADDRESS},
        {"256.1.1.1", SOCK_NO_ADDRESS},
        {"1.2.3.0256", SOCK_NO_ADDRESS},
        {"-1.2.3.4", SOCK_NO_ADDRESS},
        {"1..3.4", SOCK_NO_ADDRESS},
        {"www.example.org", SOCK_NO_ADDRESS},
        {"", SOCK_NO_ADDRESS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SockParseDotted(c.text), c.address) << c.text;
        EXPECT_EQ(SockParseAddr(c.text), c.address == SOCK_NO_ADDRESS ? 0 : c.address) << c.text;
    }
    EXPECT_EQ(SockFormatDotted(0x0A010203), "10.1.2.3");
}

TEST(StrBase64, EncodesAndDecodesTheStandardAlphabet) {
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"abc", "YWJj"},
        {"ab", "YWI="},
        {"a", "YQ=="},
        {"", ""},
        {"user:pass", "dXNlcjpwYXNz"},
        {std::string("\xff\xfe\x00\x3f", 4), "//4APw=="},
    };
    for (const Case& c : cases) {
        char out[64];
        // The returned length leaves out the terminating null, which is written as well.
        EXPECT_EQ(StrBase64Encode(c.bytes.data(), c.bytes.size(), out, sizeof out), c.text.size());
        EXPECT_EQ(out, c.text);
        char back[64];
        // Blanks in front of the text are skipped, as in a header value that still has its leading
        // space.
        size_t n = StrBase64Decode((" \t" + c.text).c_str(), back, sizeof back);
        EXPECT_EQ(std::string(back, n), c.bytes) << c.text;
    }
    // Never past the caller's buffer.
    char small[4] = {'x', 'x', 'x', 'x'};
    // Three bytes encode to 4 characters plus a null, which needs 5 bytes. With 4 nothing is
    // encoded, and the result is an empty string with length 0.
    EXPECT_EQ(StrBase64Encode("abc", 3, small, sizeof small), 0u);
    EXPECT_STREQ(small, "");
    unsigned char two[2] = {0, 0};
    // Decoding, in contrast, fills what room there is: 2 of the 3 bytes, with no null added.
    EXPECT_EQ(StrBase64Decode("YWJj", two, sizeof two), 2u);
    EXPECT_EQ(two[1], 'b');
    // Decoding ends at the first character outside the alphabet. "YW" carries 12 bits, enough for
    // one whole byte.
    EXPECT_EQ(StrBase64Decode("YW*j", two, sizeof two), 1u);
}

// The name in front is kept as written and matched without regard to case. "PASS" counts only with
// a space after it, so "PASSWORD" is left alone.
TEST(SockMaskLine, HidesCredentialsInTraces) {
    struct Case {
        const char* line;
        const char* masked;
    } cases[] = {
        {"Authorization: Basic dXNlcjpwYXNz", "Authorization: ********"},
        {"authorization:Basic x", "authorization: ********"},
        {"Authorization:  ", "Authorization: ********"},
        {"PASS secret", "PASS ********"},
        {"pass secret", "pass ********"},
        {"USER ann", "USER ann"},
        {"Authorisation: x", "Authorisation: x"},
        {"GET / HTTP/1.0", "GET / HTTP/1.0"},
        {"PASSWORD", "PASSWORD"},
    };
    for (const Case& c : cases) EXPECT_EQ(SockMaskLine(c.line), c.masked) << c.line;
}

// The mask runs from the first "?" to the next space, or to the end of the line, so the path and
// the protocol version stay readable. Credential lines are masked as usual even when they hold a
// "?".
TEST(SockMaskLine, HidesTheQueryOfASecretRequestLine) {
    struct Case {
        const char* line;
        const char* masked;
    } cases[] = {
        {"GET /cgi?user=ann&pw=s3cr3t HTTP/1.0", "GET /cgi?******** HTTP/1.0"},
        {"GET /cgi?pw=x", "GET /cgi?********"},
        {"GET /plain HTTP/1.0", "GET /plain HTTP/1.0"},
        {"GET /a?b?c HTTP/1.0", "GET /a?******** HTTP/1.0"},
        {"Authorization: Basic x?y", "Authorization: ********"},
        {"PASS a?b", "PASS ********"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SockMaskLine(c.line, true), c.masked) << c.line;
        // Leaving the flag out means the same as false, so a caller has to ask for the query to be
        // hidden.
        EXPECT_EQ(SockMaskLine(c.line, false), SockMaskLine(c.line)) << c.line;
    }
    EXPECT_EQ(SockMaskLine("GET /cgi?pw=x HTTP/1.0"), "GET /cgi?pw=x HTTP/1.0");
}

TEST(SockLookupHost, KeepsSixteenHostsAndReplacesTheOldest) {
    // Dotted names go through the resolver too when asked directly, and never
    // leave the machine.
    std::vector<std::string> names;
    // One name more than the cache holds, so the first has to give way when the seventeenth is
    // looked up.
    for (int i = 1; i <= 17; ++i) names.push_back("127.0.0." + std::to_string(i));
    // The address comes back in network byte order. Once converted, its top byte is the first
    // number, 127.
    for (const std::string& n : names) EXPECT_EQ(winsock::ntoh32(SockLookupHost(n.c_str())) >> 24, 127u);
    std::vector<std::string> cached;
    for (int i = 0; i < 16; ++i)
        if (const char* n = SockHostCacheName(i)) cached.push_back(n);
    // Exactly 16 filled slots, with the first name gone while the second and the last remain,
    // shows that one entry was replaced and not several.
    EXPECT_EQ(cached.size(), 16u);
    EXPECT_EQ(std::count(cached.begin(), cached.end(), names[0]), 0);
    EXPECT_EQ(std::count(cached.begin(), cached.end(), names[16]), 1);
    EXPECT_EQ(std::count(cached.begin(), cached.end(), names[1]), 1);
}

TEST(SockDefaultFrom, IsTheMailAddressWhenOneIsSet) {
    NetworkPrefs prefs;
    prefs.SetMailAddress("ann@example.org");
    EXPECT_STREQ(SockDefaultFrom(), "ann@example.org");
}

// A connection holds one WinSock start-up until it is closed, and a failed attempt must hold none.
// The count is compared with its value at the start, since other users may already hold some.
TEST(SockConnect, GivesBackItsStartUpWhenItFails) {
    int before = winsock::WSAStartupCount();
    char status[SOCK_STATUS_SIZE] = "";
    EXPECT_EQ(SockConnect("", 80, status), -1);
    EXPECT_STREQ(status, "couldn't resolve host");
    uint16_t closed;
    {
        // The server lives only long enough to obtain a port number. After this block nothing
        // should be listening there.
        ScriptedServer gone("");
        closed = gone.port();
    }
    int s = SockConnect("127.0.0.1", closed, status);
    if (s >= 0) {  // loopback may refuse later, through the connect's own error
        EXPECT_STREQ(status, ("connecting to 127.0.0.1:" + std::to_string(closed)).c_str());
        // The start-up is still held while the socket is open, and SockClose has to give it back
        // for the last check to pass.
        EXPECT_EQ(winsock::WSAStartupCount(), before + 1);
        SockClose(s);
    }
    EXPECT_EQ(winsock::WSAStartupCount(), before);
}

namespace {

// Filled through KeepTrace, which as a plain function pointer can't carry state of its own. Lines
// stay from one test to the next unless a test clears them.
std::vector<std::string> g_traceLines;
int KeepTrace(const char* text) {
    g_traceLines.push_back(text);
    return 1;
}

mode_t ModeOf(const std::string& path) {
    struct stat st{};
    // lstat reports on a link itself and not on its target. If the path doesn't exist, the zeroed
    // structure gives mode 0, which fails the comparison.
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

// Each request writes a numbered pair, ".rq" for what was sent and ".rp" for what came back,
// counting from 0. Only the trace is masked, and the server must still receive the real
// credential.
TEST(SockTrace, WritesPrivateNumberedFilesWithCredentialsMasked) {
    NetworkPrefs prefs;
    TempFolder tmp;
    std::string folder = tmp.Path("trace");
    SockSetTraceFolder(folder.c_str());
    SockSetTrace(true);
    StoreTraceHook old = StoreSetTraceHook(KeepTrace);
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nsecret-free body";
    ScriptedServer server(reply);

    // Registered under the server's root address, so the requests below it carry the credential
    // without being given it.
    CrudAddCredential(server.Url("/").c_str(), CrudNewCredential("Basic", "dXRnoikgK5UmG7Y="));
    EXPECT_EQ(RunRequest(CrudNewGet(server.Url("/one").c_str(), nullptr)).status, 200);
    // A link planted where the next trace file goes is not followed.
    tmp.Write("victim", "untouched");
    // Placed after request 0 has written its files, under the name that request 1 will want. If
    // the link can't be made, the check on "victim" would prove nothing, so the test stops.
    ASSERT_EQ(symlink(tmp.Path("victim").c_str(), (folder + "/1.rq").c_str()), 0);
    EXPECT_EQ(RunRequest(CrudNewGet(server.Url("/two").c_str(), nullptr)).status, 200);
    EXPECT_EQ(RunRequest(CrudNewGet(server.Url("/three").c_str(), nullptr)).status, 200);
    // Tracing is switched off and the hook and folder are put back before the checks, so that a
    // failed expectation doesn't leave them set for later tests.
    SockSetTrace(false);
    StoreSetTraceHook(old);
    SockSetTraceFolder(nullptr);
    CrudFreeCredentials();

    // Only the owner may enter the folder, and the files in it are readable and writable by the
    // owner alone.
    EXPECT_EQ(ModeOf(folder), 0700u);
    std::string rq = tmp.Read("trace/0.rq");
    EXPECT_NE(rq.find("GET /one HTTP/1.0\r\n"), std::string::npos) << rq;
    EXPECT_NE(rq.find("\r\nAuthorization: ********\r\n"), std::string::npos) << rq;
    EXPECT_EQ(rq.find("dXRnoikgK5UmG7Y="), std::string::npos);
    EXPECT_EQ(server.Requests()[0].find("Authorization: Basic dXRnoikgK5UmG7Y=\r\n") != std::string::npos, true)
        << "the peer still gets the credential";
    EXPECT_EQ(tmp.Read("trace/0.rp"), reply);
    EXPECT_EQ(ModeOf(folder + "/0.rq"), 0600u);
    EXPECT_EQ(ModeOf(folder + "/0.rp"), 0600u);
    EXPECT_EQ(tmp.Read("victim"), "untouched");
    // The reply of request 1 is still recorded although its request file name was taken, and
    // request 2 goes on with the next number.
    EXPECT_EQ(tmp.Read("trace/1.rp"), reply);
    EXPECT_NE(tmp.Read("trace/2.rq").find("GET /three HTTP/1.0\r\n"), std::string::npos);
    bool sawAuthorization = false;
    for (const std::string& line : g_traceLines) {
        EXPECT_EQ(line.find("dXRnoikgK5UmG7Y="), std::string::npos) << line;
        // The hook is given each line with a bare newline, not the carriage return and newline
        // that the file keeps.
        if (line == "Authorization: ********\n") sawAuthorization = true;
    }
    EXPECT_TRUE(sawAuthorization);
}

// A form marked secret must not show its fields in the file or through the hook, whether they
// travel in the query or in the body. The third row is the control: without the flag the query is
// traced in full.
TEST(SockTrace, MasksTheQueryAndBodyOfASecretForm) {
    NetworkPrefs prefs;
    TempFolder tmp;
    std::string folder = tmp.Path("trace");
    SockSetTraceFolder(folder.c_str());
    SockSetTrace(true);
    // Drops lines kept by an earlier test, since the count at the end covers the whole list.
    g_traceLines.clear();
    StoreTraceHook old = StoreSetTraceHook(KeepTrace);
    ScriptedServer server("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nthanks");

    struct Case {
        uint32_t posted;
        unsigned flags;
        const char* traced;  // what the request file shows of the fields
    } cases[] = {
        {0, CRUD_SECRET_FORM, "GET /login?******** HTTP/1.0\r\n"},
        {1, CRUD_SECRET_FORM, "\r\n\r\n********"},
        {0, 0, "GET /login?user=ann&pw=s3cr3t HTTP/1.0\r\n"},
    };
    int traced = 0;
    for (const Case& c : cases) {
        NameValueList* form = FormNew(nullptr, server.Url("/login").c_str(), 0);
        // 0 sends the fields in the query and 1 sends them as the body, which is why the rows
        // expect them in different places.
        form->flags = c.posted;
        FormAdd(form, "user", "ann");
        FormAdd(form, "pw", "s3cr3t");
        Crud* request = CrudNewGet(nullptr, form);
        // Added to the flags already there, so that whatever CrudNewGet has set is kept.
        request->flags |= c.flags;
        EXPECT_EQ(RunRequest(request).status, 200);
        // The form stays with this test, and it is freed only when the request that was made from
        // it has finished.
        FormFree(form);
        // The counter follows the trace numbering: one file for each request, from 0 in this new
        // folder.
        std::string rq = tmp.Read("trace/" + std::to_string(traced++) + ".rq");
        EXPECT_NE(rq.find(c.traced), std::string::npos) << rq;
        // Looks for the values anywhere in the file, so a leak outside the masked place would also
        // fail. The User-Agent check shows that the other headers weren't hidden along with them.
        if (c.flags) {
            EXPECT_EQ(rq.find("s3cr3t"), std::string::npos) << rq;
            EXPECT_EQ(rq.find("ann"), std::string::npos) << rq;
            EXPECT_NE(rq.find("\r\nUser-Agent: Cordelina/0.2\r\n"), std::string::npos) << "headers stay" << rq;
        }
    }
    SockSetTrace(false);
    StoreSetTraceHook(old);
    SockSetTraceFolder(nullptr);

    std::vector<std::string> sent = server.Requests();
    // The entries are indexed below, so a missing request has to end the test here.
    ASSERT_EQ(sent.size(), 3u);
    // rfind with position 0 looks only at the start, so this requires the request to begin with
    // the full, unmasked line.
    EXPECT_EQ(sent[0].rfind("GET /login?user=ann&pw=s3cr3t HTTP/1.0\r\n", 0), 0u) << "the server gets the fields";
    EXPECT_NE(sent[1].find("\r\n\r\nuser=ann&pw=s3cr3t"), std::string::npos) << sent[1];
    int secretLines = 0;
    for (const std::string& line : g_traceLines) {
        if (line.find("GET /login?") != 0) continue;
        // Two requests put their fields in the request line, but only the first is secret, so
        // exactly one line must equal the masked form.
        secretLines += line == "GET /login?******** HTTP/1.0\n";
    }
    EXPECT_EQ(secretLines, 1) << "the echoed request line is masked too";
}
