/*
 * Checks the HTTP client at two levels. The date, status line, header and URL functions are called
 * directly with tables of text and expected values, while the HttpTask tests run whole requests
 * against a local server, scripted in nearly all of them, and compare the resulting document or
 * the exact bytes the server received. RunRequest carries a request to its end; tests that need
 * two requests at once or control of the clock submit with KeepReplyId instead and let passes run
 * until the reply id is set. A refused or failed transfer arrives as a document with status 500
 * whose body is StatusPageText of the reason, so the tests can tell one failure from another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/http.h"
#include "lib/respages.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/passes.h"
#include "tests/support/replies.h"
#include "tests/support/scriptedserver.h"

using namespace testsupport;

namespace {

constexpr uint32_t kInstant = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT

// The dates under test are unsigned 32-bit seconds since 1970, so the clock is brought to the same
// type before the two are compared.
uint32_t Now() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace

// Unreadable text gives 0, which is also the value of the first second of 1970, so a caller cannot
// tell the two apart. Case is ignored, extra blanks are passed over and the zone may be missing.
// The form with a comma wants a two-digit day, so "6 Nov" fails there, while the form without one
// takes "Nov  6" and "Nov 06" alike. The last second of 2105 is still read; one second later the
// result is 0.
TEST(HttpParseDate, ReadsTheThreeFormsOfHttp) {
    struct Case {
        const char* text;
        uint32_t time;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", kInstant},
        {"Sunday, 06-Nov-94 08:49:37 GMT", kInstant},
        {"Sun Nov  6 08:49:37 1994", kInstant},
        {"  Sun Nov 06 08:49:37 1994", kInstant},
        {"sun, 06 NOV 1994 08:49:37 GMT", kInstant},
        {"Sun,   06 Nov 1994 08:49:37", kInstant},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Thu, 01 Jan 1970 00:00:01 GMT", 1},
        {"Sun, 27 Dec 2026 13:52:43 GMT", 1798379563},
        {"Wednesday, 09-Jun-21 10:18:14 GMT", 1623233894},  // two-digit years below 70 are 20xx
        {"Thu Jan  1 00:00:00 2105", 4260211200u},
        {"Wed Dec 31 23:59:59 2105", 4291747199u},
        {"Tue, 01 Jan 2106 00:00:00 GMT", 0},  // past what 32 bits hold
        {"Wed, 31 Dec 1969 23:59:59 GMT", 0},
        {"Sun, 06 Nov 1994 08:49:37 -0800", 0},  // a numeric zone reads as the RFC 850 form
        {"Sun, 06 Xyz 1994 08:49:37 GMT", 0},
        {"Sun, 06 Nov 1994 24:00:00 GMT", 0},
        {"Sun, 32 Nov 1994 08:49:37 GMT", 0},
        {"Sun, 06 Nov 1994 08:49:3", 0},
        {"Sunday, 06-Nov-94 08:49", 0},
        {"Sun Nov  6 08:49:37", 0},
        {"Sun, 6 Nov 1994 08:49:37 GMT", 0},
        {"", 0},
        {"yesterday", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HttpParseDate(c.text), c.time) << (c.text ? c.text : "(null)");
}

TEST(HttpFormatDate, WritesTheRfc850FormInEnglish) {
    EXPECT_STREQ(HttpFormatDate(kInstant), "Sunday, 06-Nov-94 08:49:37 GMT");
    EXPECT_STREQ(HttpFormatDate(1798379563), "Sunday, 27-Dec-26 13:52:43 GMT");
    // Only two digits of the year are written, so the round trip leans on the parser's rule for
    // them: 26 is below 70 and comes back as 2026, where 94 means 1994.
    EXPECT_EQ(HttpParseDate(HttpFormatDate(1798379563)), 1798379563u);
}

// The guess is the reply's date plus the age the document had at that date. One last changed 10
// days before it was served expires 10 days after it was served, and one changed at that very
// moment expires at once.
TEST(HttpGuessExpiry, KeepsADocumentAsLongAgainAsItWasUnchanged) {
    const uint32_t day = 86400;
    EXPECT_EQ(HttpGuessExpiry(kInstant - 10 * day, kInstant), kInstant + 10 * day);
    EXPECT_EQ(HttpGuessExpiry(kInstant, kInstant), kInstant);
    uint32_t now = Now();
    // A date of 0 makes the function take the present time, so a document changed 100 seconds ago
    // is kept for about 100 seconds from now.
    uint32_t guess = HttpGuessExpiry(now - 100, 0);  // no date: now
    EXPECT_GE(guess, now + 100);
    EXPECT_LE(guess, Now() + 100);
    // The age would be negative here, and in unsigned arithmetic it would wrap to a huge number.
    // The rule checked is that the guess does not fall into the past.
    EXPECT_GE(HttpGuessExpiry(now + 1000, now), Now());  // modified "in the future"
    // The age is 0xFFFFFFEF, and adding it to 0xFFFFFFF0 passes 32 bits. The sum must stop at the
    // largest value, since a wrapped one would be an early date and make the document look
    // expired.
    EXPECT_EQ(HttpGuessExpiry(1, 0xFFFFFFF0u), 0xFFFFFFFFu);
}

// A status line is HTTP/1, a numeric minor version, a blank and something after it. Whether the
// number makes sense is a separate matter: "x" gives 0, 99 is passed on as it is, and a number too
// large stops at 2147483647. HttpTask refuses what lies outside 100 to 999 later.
TEST(HttpParseStatusLine, ReadsAnyHttp1VersionAndItsNumber) {
    struct Case {
        const char* line;
        bool statusLine;
        int status;
    } cases[] = {
        {"HTTP/1.0 200 OK", true, 200},
        {"http/1.0 404 Not Found", true, 404},
        {"HTTP/1.1 302 Found", true, 302},
        {"HTTP/1.0  304", true, 304},
        {"HTTP/1.0 99 odd", true, 99},
        {"HTTP/1.0 x", true, 0},
        {"HTTP/1.0 99999999999999", true, 2147483647},
        {"HTTP/2 200", false, 0},
        {"HTTP/1.x 200", false, 0},
        {"HTTP/1.0", false, 0},
        {"<HTML>", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        int status = 0;
        EXPECT_EQ(HttpParseStatusLine(c.line, strlen(c.line), &status), c.statusLine) << c.line;
        // A line that is no status line promises nothing about the number, so only the false
        // result is checked for it.
        if (c.statusLine) {
            EXPECT_EQ(status, c.status) << c.line;
        }
    }
}

// The lines go into one header object in order, so a later one replaces an earlier one: Location
// overrides the URI before it. The last line has no colon and must leave the type as it was.
TEST(HttpParseHeaderLine, SetsTheFieldsItKnowsWithoutRegardToCase) {
    HttpReplyHeader h;
    for (const char* line : {"Content-type:text/html", "CONTENT-LENGTH: 99999999999",
                             "date: Sun, 06 Nov 1994 08:49:37 GMT", "Last-Modified:Sunday, 06-Nov-94 08:49:37 GMT",
                             "Expires: never", "URI: /first", "Location:  /second", "X-PeliDoc: site/index.html",
                             "Server: merrowgate/1.0", "X-Other: ignored", "Content-Type"})
        HttpParseHeaderLine(&h, line);
    EXPECT_EQ(h.type, "text/html");
    EXPECT_EQ(h.length, 0xFFFFFFFFu);  // capped
    EXPECT_TRUE(h.lengthGiven);
    EXPECT_EQ(h.malformed, nullptr);
    EXPECT_EQ(h.date, kInstant);
    EXPECT_EQ(h.modified, kInstant);
    // "never" is not a date, so the field holds the same 0 that HttpParseDate returns for any text
    // it cannot read.
    EXPECT_EQ(h.expires, 0u);
    EXPECT_EQ(h.location, "/second");
    EXPECT_EQ(h.peliDoc, "site/index.html");
    // The flag comes from the product name in the Server line; the nginx line below leaves it
    // unset.
    EXPECT_EQ(h.flags, STORE_FROM_SERVER);
    HttpReplyHeader other;
    HttpParseHeaderLine(&other, "Server: nginx/1.22.1");
    EXPECT_EQ(other.flags, 0u);
    EXPECT_FALSE(other.lengthGiven);
}

// Lengths are compared as numbers, so "10" and "010" agree, and blanks after the digits are
// allowed. The field malformed stays null while all is well and otherwise holds the reason, which
// HttpTask shows as the text of its error page.
TEST(HttpParseHeaderLine, TakesOnlyAContentLengthOfDigitsThatAgreesWithAnEarlierOne) {
    struct Case {
        std::vector<const char*> lines;
        const char* malformed;
        uint32_t length;
    } cases[] = {
        {{"Content-Length: 10"}, nullptr, 10},
        {{"Content-Length:10  "}, nullptr, 10},
        {{"Content-Length: 10", "content-length: 010"}, nullptr, 10},
        {{"Content-Length: 10", "Content-Length: 11"}, "malformed reply: two Content-Lengths that disagree", 11},
        {{"Content-Length: -5"}, "malformed reply: a Content-Length that is not a number", 0},
        {{"Content-Length: none"}, "malformed reply: a Content-Length that is not a number", 0},
        {{"Content-Length: 12abc"}, "malformed reply: a Content-Length that is not a number", 12},
        {{"Content-Length: 1 2"}, "malformed reply: a Content-Length that is not a number", 1},
        {{"Content-Length:"}, "malformed reply: a Content-Length that is not a number", 0},
        {{"Content-Length: 5, 5"}, "malformed reply: a Content-Length that is not a number", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        HttpReplyHeader h;
        for (const char* line : c.lines) HttpParseHeaderLine(&h, line);
        EXPECT_STREQ(h.malformed, c.malformed);
        // The length has a meaning only while the header is well formed, because a malformed one
        // causes the whole reply to be refused.
        if (!c.malformed) {
            EXPECT_EQ(h.length, c.length);
        }
    }
}

// A network URL needs the scheme http or ftp, in either case, and a host that is not empty, with
// no blank or line end in it. The request code relies on this distinction for the Referer line,
// where a page title must not be sent.
TEST(HttpIsNetworkUrl, TellsAddressesFromTitlesAndLocalNames) {
    struct Case {
        const char* text;
        bool network;
    } cases[] = {
        {"http://example.org/a.html", true}, {"ftp://example.org/", true},   {"HTTP://x", true},
        {"My Home Page", false},             {"/home/ann/page.html", false}, {"file:///etc/passwd", false},
        {"http://a b/", false},              {"http://", false},             {"http:///x", false},
        {"kwx:hotlist", false},              {"http://x/\r\nX: y", false},   {nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(HttpIsNetworkUrl(c.text), c.network) << (c.text ? c.text : "(null)");
}

namespace {

// Runs a GET (or HEAD) against a server that answers with the reply.
Reply Fetch(ScriptedServer& server, const std::string& path, unsigned flags = 0) {
    Crud* r = CrudNewGet(server.Url(path).c_str(), nullptr);
    // The flags are added to those CrudNewGet has set, and before RunRequest, which returns only
    // when the request is over.
    r->flags |= flags;
    return RunRequest(r);
}

}  // namespace

TEST(HttpTask, TurnsRepliesIntoDocuments) {
    NetworkPrefs prefs;
    std::string pad(4000, 'p');
    // The blank-ended name and the filler fill CONN_BUFFER_SIZE exactly: 8 characters plus
    // CONN_BUFFER_SIZE - 8. A reader that cut the line at the buffer's end would take the rest for
    // a new line and follow its Location, so the row expects an error and neither of the two
    // targets.
    std::string longLine = "X-Long: " + std::string(CONN_BUFFER_SIZE - 8, 'l') + "Location: http://evil.example/";
    struct Case {
        const char* what;
        ScriptedReply reply;
        std::string path;
        int status;
        std::string type;  // "@" stands for the server's URL
        std::string body;
        unsigned flags = 0;
    } cases[] = {
        {"a page", {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello\nworld\n"}, "/a.txt", 200, "text/plain",
         "hello\nworld\n"},
        {"an error body", {"http/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<H1>gone</H1>"}, "/x", 404,
         "text/html", "<H1>gone</H1>"},
        {"an HTTP/1.1 reply", {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok"}, "/",
         200, "text/plain", "ok"},
        {"a 301 to a path", {"HTTP/1.1 301 Moved\r\nLocation: /b/c.html\r\n\r\nmoved"}, "/a/x.html", 302,
         "@/b/c.html", ""},
        {"a 302 to a full URL", {"HTTP/1.0 302 Found\r\nURI: http://elsewhere.example/x#top\r\n\r\n"}, "/a", 302,
         "http://elsewhere.example/x#top", ""},
        {"a 303 to a name beside", {"HTTP/1.1 303 See Other\r\nLocation: d.html\r\n\r\n"}, "/a/b.html", 302,
         "@/a/d.html", ""},
        {"a 307 up a level", {"HTTP/1.1 307 Temporary\r\nLocation: ../e.html\r\n\r\n"}, "/a/b/c.html", 302,
         "@/a/e.html", ""},
        {"a redirect without a location", {"HTTP/1.0 302 Found\r\n\r\n"}, "/a", 302, "", ""},
        {"HTTP/0.9: no status line", {"<HTML>hello  \r\nthere</HTML>"}, "/old", 200, "text/html",
         "<HTML>hello  \r\nthere</HTML>"},
        {"a body cut short", {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly ten.."}, "/cut", 500, "text/html",
         StatusPageText("the server closed the connection after 10 of 100 bytes")},
        {"a close during the headers", {"HTTP/1.0 200 OK\r\nContent-Ty"}, "/cut", 500, "text/html",
         StatusPageText("the server closed the connection during the reply headers")},
        {"a close before any reply", {""}, "/none", 500, "text/html",
         StatusPageText("the server closed the connection without a reply")},
        {"a reply a byte at a time", {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nslow", true}, "/", 200,
         "text/plain", "slow"},
        {"a header line across the buffer's end",
         {"HTTP/1.0 200 OK\r\nX-Pad: " + pad + "\r\nContent-Type: image/gif\r\n\r\nGIF89a"}, "/i", 200, "image/gif",
         "GIF89a"},
        {"an over-long header line is refused, never cut",
         {"HTTP/1.0 302 Found\r\n" + longLine + "\r\nLocation: /good\r\n\r\n"}, "/", 500, "text/html",
         StatusPageText("malformed reply: a header line too long")},
        {"a header line of blanks alone does not end the headers",
         {"HTTP/1.0 200 OK\r\n \t \r\nContent-Type: text/plain\r\n\r\nbody"}, "/", 200, "text/plain", "body"},
        {"two Content-Lengths that agree", {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length: 02 \r\n\r\nok"},
         "/x.txt", 200, "text/plain", "ok"},
        {"no type: by the name", {"HTTP/1.0 200 OK\r\n\r\nGIF89a..."}, "/pic.gif?size=2.html", 200, "image/gif",
         "GIF89a..."},
        {"no type and an unknown name: by the bytes", {"HTTP/1.0 200 OK\r\n\r\n<HTML><BODY>x</BODY>"}, "/cgi", 200,
         "text/html", "<HTML><BODY>x</BODY>"},
        {"a HEAD", {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n"}, "/h", 200,
         "text/plain", "", CRUD_HEAD_ONLY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh server for each row keeps a reply left unused by one case from answering the
        // next.
        ScriptedServer server({c.reply});
        Reply r = Fetch(server, c.path, c.flags);
        EXPECT_EQ(r.status, c.status);
        std::string type = c.type;
        // The server's address is known only once it runs, so the table writes "@/b/c.html" and
        // the full URL is put together here.
        if (!type.empty() && type[0] == '@') type = server.Url(type.substr(1));
        EXPECT_EQ(r.type, type);
        EXPECT_EQ(r.body, c.body);
    }
}

TEST(HttpTask, DatesTheDocumentAndGuessesItsExpiry) {
    NetworkPrefs prefs;
    const uint32_t day = 86400;
    ScriptedServer dated(
        "HTTP/1.0 200 OK\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
        "Last-Modified: Thu, 27 Oct 1994 08:49:37 GMT\r\n\r\nx");
    Reply r = Fetch(dated, "/d");
    // From 27 October to 6 November is 10 days, so the guess from HttpGuessExpiry lands 10 days
    // after the reply's Date, not after the time of the test.
    EXPECT_EQ(r.modified, kInstant - 10 * day);
    EXPECT_EQ(r.expires, kInstant + 10 * day);

    ScriptedServer undated("HTTP/1.0 200 OK\r\n\r\nx");
    // With neither a Date nor a Last-Modified the document is kept for 10 seconds from its
    // arrival. The clock is read before and after the fetch, so the bounds hold even when the
    // second changes in between.
    uint32_t before = Now();
    r = Fetch(undated, "/u");
    EXPECT_GE(r.expires, before + 10);
    EXPECT_LE(r.expires, Now() + 10);
}

// The server is recognised by its name in any case and with any of the versions used in these
// tests. The X-PeliDoc value ends up as the document's name.
TEST(HttpTask, MarksRepliesOfTheMakersServerAndKeepsTheirSiteboxName) {
    NetworkPrefs prefs;
    ScriptedServer server(
        "HTTP/1.0 200 OK\r\nServer: Merrowgate/1.2\r\nX-PeliDoc: site/manifest\r\nContent-Type: text/html\r\n\r\nx");
    Reply r = Fetch(server, "/");
    EXPECT_EQ(r.flags, STORE_FROM_SERVER);
    EXPECT_EQ(r.name, "site/manifest");
}

namespace {

// Builds the full text expected of a request. It is compared for equality, so the order of the
// headers counts too: the fixed ones come first, the ones special to a request after them. The
// text in more must end the headers with a blank line itself, which is why even a plain GET passes
// "\r\n".
std::string Headers(const std::string& requestLine, const std::string& host, const std::string& more = "") {
    return requestLine + "\r\n" + (host.empty() ? "" : "Host: " + host + "\r\n") +
           "User-Agent: Cordelina/0.2\r\nAccept: */*\r\nAccept: application/x-pelidoc\r\n"
           "Accept: abuse/random\r\nFrom: ann@example.org\r\nAuthorization:  \r\n" +
           more;
}

}  // namespace

// One server gives the same reply to all of these requests and LastRequest shows just the newest,
// so each check has to come directly after its own request.
TEST(HttpTask, SendsTheRequestLinesAndHeaders) {
    NetworkPrefs prefs;
    prefs.SetMailAddress("ann@example.org");
    // The fixed Date is there for the conditional GET further down. The Expires far ahead keeps
    // the stored copy from running out during the test.
    const std::string ok =
        "HTTP/1.0 200 OK\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\nExpires: Fri, 01 Jan 2100 00:00:00 GMT\r\n\r\nok";
    ScriptedServer server(ok);
    std::string host = server.Address();

    // A direct GET, with a referrer that is a network URL.
    Crud* get = CrudNewGet(server.Url("/a/b?q=1#part").c_str(), nullptr);
    // The name, password and fragment must all be gone from the Referer line, as they are private
    // to the user or to the browser. The request's own "#part" is not sent either.
    get->referrer = "http://ann:pw@example.org/from.html#here";
    RunRequest(get);
    EXPECT_EQ(server.LastRequest(),
              Headers("GET /a/b?q=1 HTTP/1.0", host, "Referer: http://example.org/from.html\r\n\r\n"));

    // A title is never a referrer.
    Crud* titled = CrudNewGet(server.Url("/t").c_str(), nullptr);
    titled->referrer = "My Home Page";
    RunRequest(titled);
    EXPECT_EQ(server.LastRequest(), Headers("GET /t HTTP/1.0", host, "\r\n"));

    // A conditional GET of the cached copy.
    Crud* again = CrudNewGet(server.Url("/a/b?q=1#part").c_str(), nullptr);
    // The reply had no Last-Modified, so the time sent in If-Modified-Since is the reply's Date.
    // The URL must be the same as in the first GET, or there would be no stored copy to ask about.
    again->flags |= CRUD_REVALIDATE;
    RunRequest(again);
    EXPECT_EQ(server.LastRequest(), Headers("GET /a/b?q=1 HTTP/1.0", host,
                                            "If-Modified-Since: Sunday, 06-Nov-94 08:49:37 GMT\r\n\r\n"));

    // A posted form: its fields are the body, however long.
    std::string longValue(5000, 'v');
    NameValueList* form = FormNew("form", server.Url("/post").c_str(), 0);
    // This makes the form a posted one. The form named query below leaves its flags alone, and its
    // fields go into the URL instead.
    form->flags = 1;
    FormAdd(form, "name", "Ann Lee");
    FormAdd(form, "long", longValue.c_str());
    Crud* post = CrudNewGet(nullptr, form);
    post->flags |= CRUD_HEAD_ONLY;  // ignored for a post
    RunRequest(post);
    // The blank in "Ann Lee" becomes a plus sign. The names and separators take 18 bytes with the
    // first value, so Content-Length must be 5018, well past one small buffer.
    std::string fields = "name=Ann+Lee&long=" + longValue;
    EXPECT_EQ(server.LastRequest(),
              Headers("POST /post HTTP/1.0", host,
                      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                          std::to_string(fields.size()) + "\r\n\r\n" + fields));
    FormFree(form);

    // A PUT of a body of 10000 bytes.
    std::string page(10000, 'x');
    // Six characters replace six, so the page stays at the 10000 bytes that the expected header
    // names.
    page.replace(0, 6, "<HTML>");
    StoreId body = StoredDocument(page, "text/html");
    RunRequest(CrudNewUpdate(server.Url("/put.html").c_str(), nullptr, body));
    EXPECT_EQ(server.LastRequest(), Headers("PUT /put.html HTTP/1.0", host,
                                            "Content-Type: text/html\r\nContent-Length: 10000\r\n\r\n" + page));
    // The test made this document and still has it after the request, so it drops it here.
    StoreDocDrop(StoreFindById(body));

    // A store of a form that is not posted goes to its query.
    NameValueList* query = FormNew("form", server.Url("/q").c_str(), 0);
    FormAdd(query, "a", "1");
    // The form carries the URL, so CrudNewUpdate gets none. With a body id of 0 the PUT has no
    // Content-Type and no Content-Length.
    CrudUpdateOptions asForm{nullptr, query};
    Crud* stored = CrudNewUpdate(nullptr, &asForm, 0);
    RunRequest(stored);
    EXPECT_EQ(server.LastRequest(), Headers("PUT /q?a=1 HTTP/1.0", host, "\r\n"));
    FormFree(query);

    // The other methods.
    RunRequest(CrudNewDelete(server.Url("/gone").c_str()));
    // These requests have no body either, so the blank line follows the fixed headers at once.
    EXPECT_EQ(server.LastRequest(), Headers("DELETE /gone HTTP/1.0", host, "\r\n"));
    RunRequest(CrudNewBrowse(server.Url("/dir/").c_str()));
    EXPECT_EQ(server.LastRequest(), Headers("BROWSE /dir/ HTTP/1.0", host, "\r\n"));
    RunRequest(CrudNewMkdir(server.Url("/new").c_str()));
    EXPECT_EQ(server.LastRequest(), Headers("MKDIR /new HTTP/1.0", host, "\r\n"));
}

// Each of these must fail before a byte is sent. A line end let through in the path would become a
// header line of its own, "X-Evil: 1". The reasons differ by what is wrong: 99999 is above the
// largest port, 65535, and an empty host gives one message alone and another before a port.
TEST(HttpTask, RefusesToSendWhatWouldForgeRequestLines) {
    NetworkPrefs prefs;
    ScriptedServer server("HTTP/1.0 200 OK\r\n\r\nok");
    struct Case {
        const char* what;
        std::string url;
        const char* referrer;
        std::string title;
    } cases[] = {
        {"a line end in the path", server.Url("/a\r\nX-Evil: 1"), nullptr,
         "refused a request holding control characters"},
        {"a tab in the path", server.Url("/a\tb"), nullptr, "refused a request holding control characters"},
        {"a bad port", "http://127.0.0.1:99999/x", nullptr, "bad port number"},
        {"a port that is no number", "http://127.0.0.1:8o/x", nullptr, "bad port number"},
        {"no host", "http:///x", nullptr, "couldn't find server"},
        {"a blank in the host", "http://a b/x", nullptr, "bad host name"},
        {"a blank in the host after user information", "http://ann@a b:80/x", nullptr, "bad host name"},
        {"a byte above ASCII in the host", "http://caf\xE9.example/x", nullptr, "bad host name"},
        {"no host before the port", "http://:80/x", nullptr, "bad host name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Crud* r = CrudNewGet(c.url.c_str(), nullptr);
        r->referrer = c.referrer;
        Reply reply = RunRequest(r);
        EXPECT_EQ(reply.status, 500);
        EXPECT_EQ(reply.body, StatusPageText(c.title));
    }
    // Checked after the whole table: the first two rows do name this server, and nothing of them
    // may have reached it.
    EXPECT_TRUE(server.Requests().empty());
    // A From address with a line end in it refuses every request too.
    prefs.SetMailAddress("ann@example.org\r\nX-Evil: 1");
    EXPECT_EQ(RunRequest(CrudNewGet(server.Url("/").c_str(), nullptr)).status, 500);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpTask, StripsUserInformationFromTheHost) {
    NetworkPrefs prefs;
    ScriptedServer server("HTTP/1.0 200 OK\r\n\r\nok");
    std::string url = "http://ann:secret@" + server.Address() + "/in";
    EXPECT_EQ(RunRequest(CrudNewGet(url.c_str(), nullptr)).body, "ok");
    // The password must appear nowhere in the request, whether in the request line, the Host line
    // or elsewhere. The Host line checked below holds just the address and port.
    EXPECT_EQ(server.LastRequest().find("secret"), std::string::npos);
    std::string start = "GET /in HTTP/1.0\r\nHost: " + server.Address() + "\r\n";
    EXPECT_EQ(server.LastRequest().substr(0, start.size()), start);
}

// Two requests share one pump. If sending to the slow peer blocked, the quick request could not
// finish, and the release that frees the slow peer comes only after it, so the test would hang.
TEST(HttpTask, NeverBlocksOnAPeerThatDoesNotRead) {
    NetworkPrefs prefs;
    // The slow peer reads nothing until released; its small buffer fills at once.
    ScriptedReply held{"HTTP/1.0 201 Created\r\n\r\n", false, true, 4096};
    ScriptedServer slow({held});
    ScriptedServer quick("HTTP/1.0 200 OK\r\n\r\nquick");
    // Eight megabytes are more than the small receive buffer and the sender's own can take in, so
    // the PUT must stop halfway. The brackets mark both ends, so a lost or shifted piece shows in
    // the comparison.
    std::string big(8 * 1024 * 1024, 'b');
    big[0] = '[';
    big.back() = ']';
    StoreId body = StoredDocument(big, "application/octet-stream");
    StoreId stored = 0;
    // CrudSubmit returns without waiting for the end. The reply's id is written to stored when the
    // PUT is done.
    Crud* put = CrudSubmit(CrudNewUpdate(slow.Url("/big").c_str(), nullptr, body), KeepReplyId, &stored);
    Crud* get = CrudNewGet(quick.Url("/").c_str(), nullptr);
    Reply r = RunRequest(get);
    EXPECT_EQ(r.body, "quick");
    // This must be asked before Release, as it proves the PUT was still stuck when the quick reply
    // came in.
    EXPECT_FALSE(slow.Reading()) << "the quick request waited for the slow peer";
    slow.Release();
    CrudWait(put);
    EXPECT_EQ(ReadReply(stored).status, 201);
    std::string got = slow.LastRequest();
    // The body is the tail of the request. Were the request shorter than the body, the subtraction
    // below would wrap around and substr would throw, so the test stops here first.
    ASSERT_GE(got.size(), big.size());
    EXPECT_EQ(got.substr(got.size() - big.size()), big);
    StoreDocDrop(StoreFindById(body));
}

// A malformed reply is replaced as a whole by an error page, and no part of its body or its
// redirect is used. HttpParseStatusLine accepts 99 and turns "OK" into 0; the range check that
// refuses them is the task's.
TEST(HttpTask, RefusesMalformedRepliesWhole) {
    NetworkPrefs prefs;
    const std::string longLine = "malformed reply: a header line too long";
    const std::string badStatus = "malformed reply: a status outside 100 to 999";
    struct Case {
        const char* what;
        std::string reply;
        std::string title;
    } cases[] = {
        {"a Location of 100 KB", "HTTP/1.0 302 Found\r\nLocation: http://h/" + std::string(100 * 1024, 'a') + "\r\n\r\n",
         longLine},
        {"a header line a byte too long",
         "HTTP/1.0 200 OK\r\nX-Pad: " + std::string(HTTP_LINE_MAX - 6, 'p') + "\r\n\r\nbody", longLine},
        {"a status line longer than the buffer", "HTTP/1.0 200 " + std::string(5000, 'O') + "\r\n\r\nbody", longLine},
        {"two Content-Lengths that disagree",
         "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 50\r\n\r\nhello", "malformed reply: two Content-Lengths that disagree"},
        {"a negative Content-Length", "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nhello",
         "malformed reply: a Content-Length that is not a number"},
        {"a Content-Length that is no number", "HTTP/1.0 200 OK\r\nContent-Length: ten\r\n\r\nhello",
         "malformed reply: a Content-Length that is not a number"},
        {"a negative status", "HTTP/1.0 -302 Found\r\nLocation: /x\r\n\r\n", badStatus},
        {"a status without digits", "HTTP/1.0 OK\r\n\r\nbody", badStatus},
        {"a status below 100", "HTTP/1.0 99 Odd\r\n\r\nbody", badStatus},
        {"a status above 999", "HTTP/1.1 1000 Big\r\n\r\nbody", badStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.reply);
        Reply r = Fetch(server, "/page.html");
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, StatusPageText(c.title));
    }
    // The longest line that fits is taken whole.
    std::string fits = "X-Pad: " + std::string(HTTP_LINE_MAX - 7, 'p');
    ScriptedServer server("HTTP/1.0 200 OK\r\n" + fits + "\r\nContent-Type: text/plain\r\n\r\nbody");
    Reply r = Fetch(server, "/");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "body");
}

// Blanks and bytes above ASCII are escaped, one escape for each byte, so \xE9 becomes %E9. A
// percent sign is left as it is, since escaping it again would turn "%25" into "%2525". The
// fragment is cut off, blank and all.
TEST(HttpTask, SendsBlanksAndBytesAboveAsciiPercentEncoded) {
    NetworkPrefs prefs;
    ScriptedServer server("HTTP/1.0 200 OK\r\n\r\nok");
    struct Case {
        std::string path;
        std::string requestLine;
    } cases[] = {
        {"/a b", "GET /a%20b HTTP/1.0"},
        {"/caf\xE9/x?q=a b&r=\xFF", "GET /caf%E9/x?q=a%20b&r=%FF HTTP/1.0"},
        {"/100%25/~x", "GET /100%25/~x HTTP/1.0"},  // what is escaped already stays
        {"/a b#c d", "GET /a%20b HTTP/1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Fetch(server, c.path).body, "ok");
        std::string sent = server.LastRequest();
        EXPECT_EQ(sent.substr(0, sent.find("\r\n")), c.requestLine);
    }
    // Through a proxy the whole URL is the path.
    prefs.SetProxy(server.Address(), true);
    EXPECT_EQ(RunRequest(CrudNewGet("http://www.example.test/a b", nullptr)).body, "ok");
    std::string sent = server.LastRequest();
    EXPECT_EQ(sent.substr(0, sent.find("\r\n")), "GET http://www.example.test/a%20b HTTP/1.0");
}

namespace {

// What the request's connection has received, or -1 when it has none.
int64_t Received(CrudId id) {
    // Looked up by id each time, because the request may have ended since the last pass and a kept
    // pointer would then be stale.
    Crud* r = CrudFindById(id);
    if (!r || !r->task) return -1;
    // The cast is unchecked, so the id must belong to a request that an HttpTask carries out, as
    // those for http URLs here do.
    return static_cast<int64_t>(static_cast<HttpTask*>(r->task)->conn->bytesReceived);
}

// A request can arrive in pieces. The blank line shows that its headers are complete, which for a
// GET is all of it.
bool HasWholeRequest(ScriptedServer& server) {
    std::vector<std::string> sent = server.Requests();
    return !sent.empty() && sent.back().find("\r\n\r\n") != std::string::npos;
}

}  // namespace

// The clock is the app's virtual one, so two minutes pass without waiting. Each row stops the
// server at another stage of the reply, and the same message is expected at all of them.
TEST(HttpTask, AServerThatStopsAnsweringFailsAfterTwoMinutesOfSilence) {
    NetworkPrefs prefs;
    kittest::App app;
    struct Case {
        const char* what;
        std::string said;  // before the silence
    } cases[] = {
        {"silent from the start", ""},
        {"silent after the status line", "HTTP/1.0 200 OK\r\n"},
        {"silent in the middle of a header line", "HTTP/1.0 200 OK\r\nContent-Ty"},
        {"silent in the body", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nten bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConversation talk;
        talk.turns.push_back({ScriptedWait::HttpRequest, c.said, false, nullptr});
        // The connection stays open without a word. A close would be noticed at once and give
        // another error.
        talk.end = ScriptedEnd::Silent;
        ScriptedServer server(0, {talk});
        StoreId reply = 0;
        CrudId id = CrudSubmit(CrudNewGet(server.Url("/").c_str(), nullptr), KeepReplyId, &reply)->id;
        CrudStartPump();
        // The clock may move only after the client has taken in all that was said; bytes arriving
        // later would start the idle time afresh. For the silent row the count must be 0 rather
        // than -1, so the connection has to exist.
        ASSERT_TRUE(PassUntil([&] { return HasWholeRequest(server) && Received(id) == int64_t(c.said.size()); }));
        ASSERT_TRUE(EndsAtTheIdleLimit(app, id));
        Reply r = ReadReply(reply);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, StatusPageText(CONN_STALLED_TEXT));
    }
}

// The error page must be all that a broken transfer produces. The two sizes are there because a
// small body is kept in memory and a large one in a file, and each has its own remains to clear
// away.
TEST(HttpTask, AFailedTransferLeavesNoPartOfItsBodyBehind) {
    NetworkPrefs prefs;
    struct Case {
        const char* what;
        size_t announced, sent;
    } cases[] = {
        {"a small body cut short, kept in memory", 1000, 500},
        {"a large body cut short, kept in a file", 100000, 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(c.announced) + "\r\n\r\n" +
                              std::string(c.sent, 'b'));
        // Ids are given in order: every document made from here on is above the mark.
        StoreId mark = StoreErrorPage("mark");
        ReadReply(mark);
        Reply got = Fetch(server, "/big");
        EXPECT_EQ(got.status, 500);
        EXPECT_EQ(got.body, StatusPageText("the server closed the connection after " + std::to_string(c.sent) + " of " +
                                           std::to_string(c.announced) + " bytes"));
        // The range covers the 99 ids after the mark. It includes the error page that Fetch has
        // read, so that must be gone as well as the unfinished body.
        for (StoreId id = mark + 1; id < mark + 100; ++id)
            EXPECT_EQ(StoreFindById(id), nullptr) << "document " << id << " stays";
        // A body kept in a file could leave that file behind even when its document is gone.
        EXPECT_EQ(PrivateTempFiles(), std::vector<std::string>{});
    }
}

TEST(HttpTask, AContentLengthEndsTheBodyWhileTheConnectionStaysOpen) {
    NetworkPrefs prefs;
    struct Case {
        const char* what;
        std::string reply;
        std::string body;
    } cases[] = {
        {"its bytes and no more", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello",
         "hello"},
        {"more bytes than it said: the rest is dropped",
         "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello, and more", "hello"},
        {"an empty body", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n\r\n", ""},
        {"a body past the buffer",
         "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10000\r\n\r\n" + std::string(10000, 'b') + "tail",
         std::string(10000, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server says its reply and then neither speaks nor closes: no
        // virtual time passes, so only the length can end the body.
        ScriptedConversation talk;
        talk.turns.push_back({ScriptedWait::HttpRequest, c.reply, false, nullptr});
        talk.end = ScriptedEnd::Silent;
        ScriptedServer server(0, {talk});
        StoreId reply = 0;
        CrudSubmit(CrudNewGet(server.Url("/x.txt").c_str(), nullptr), KeepReplyId, &reply);
        CrudStartPump();
        // The id stays 0 until the request ends, so a change shows that the length alone ended the
        // body.
        ASSERT_TRUE(PassUntil([&] { return reply != 0; }));
        Reply r = ReadReply(reply);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, c.body);
    }
}

// Both Transfer-Encoding and Content-Encoding are looked at, and any value but identity is
// refused, even on a 404, which then becomes a 500. The name is shown as the server wrote it, with
// markup escaped. A redirect is exempt because its body is not used.
TEST(HttpTask, RefusesAnEncodingItNeverAskedFor) {
    NetworkPrefs prefs;
    const std::string refused = "the server sent an encoding this program does not read: ";
    struct Case {
        const char* what;
        std::string reply;
        int status;
        std::string body;
    } cases[] = {
        {"a chunked body", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n"
                           "5\r\n<P>hi\r\n0\r\n\r\n",
         500, StatusPageText(refused + "chunked")},
        {"a gzipped page", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: gzip\r\n\r\n\x1F\x8B\x08",
         500, StatusPageText(refused + "gzip")},
        {"two encodings, named as they came",
         "HTTP/1.0 200 OK\r\ncontent-encoding:  deflate, br\r\n\r\nxx", 500, StatusPageText(refused + "deflate, br")},
        {"a name that is markup, shown as text", "HTTP/1.0 404 Gone\r\nContent-Encoding: <b>x</b>\r\n\r\nxx", 500,
         StatusPageText(refused + "&lt;b&gt;x&lt;/b&gt;")},
        {"identity is no encoding",
         "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: identity\r\n"
         "Transfer-Encoding: Identity\r\n\r\nplain",
         200, "plain"},
        {"a redirect's body is never read",
         "HTTP/1.0 302 Found\r\nLocation: /b\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 302, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.reply);
        Reply r = Fetch(server, "/page.html");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        if (c.status == 500) {
            // A refused reply must not stay in the cache either, where a later request for the
            // same URL would find it.
            EXPECT_EQ(StoreCacheLookup(server.Url("/page.html").c_str(), STORE_ANY_KEY, false), 0);
        }
    }
}

// nginx sends what it is told to: a gzip file with its encoding named, to a
// client that never asked for gzip.
TEST(HttpTask, RefusesAGzipReplyOfARealServer) {
    NetworkPrefs prefs;
    NginxServer nginx("location /gz/ { default_type text/html; add_header Content-Encoding gzip; }\n");
    // The length is given because the data holds NUL bytes; without it the string would end at the
    // first of them.
    nginx.Put("gz/page.html", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10));
    Reply r = RunRequest(CrudNewGet(nginx.Url("/gz/page.html").c_str(), nullptr));
    EXPECT_EQ(r.status, 500) << nginx.Log();
    EXPECT_EQ(r.body, StatusPageText("the server sent an encoding this program does not read: gzip"));
}

TEST(HttpTask, RefusesHeadersPastTheirLimits) {
    NetworkPrefs prefs;
    // Makes count header lines of length characters each, not counting the line end. The test for
    // a length shorter than the name keeps the unsigned subtraction from wrapping.
    auto lines = [](int count, size_t length) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            std::string line = "X-" + std::to_string(i) + ": ";
            text += line + std::string(length > line.size() ? length - line.size() : 0, 'v') + "\r\n";
        }
        return text;
    };
    // The sixteen lines take 4072 bytes each with their line ends, 65152 in all, and the remaining
    // headers still fit below 65536. Seventeen lines of 4096 make 69632 and do not. The rows with
    // a NUL give their lengths, 23 and 36, so that the bytes after it are really sent; a reader
    // that stopped at the NUL would accept "5" or "/ok".
    struct Case {
        const char* what;
        std::string headers;
        std::string title;  // "" for a reply taken
    } cases[] = {
        // The Content-Type line is one of them.
        {"1000 lines", lines(999, 10), ""},
        {"1001 lines", lines(1000, 10), "malformed reply: more than 1000 header lines"},
        {"64 KB of lines", lines(16, 4096 - 2 - 24) + "X-End: x\r\n", ""},
        {"past 64 KB", lines(17, 4096 - 2), "malformed reply: headers longer than 64 KB"},
        {"a NUL in a length", std::string("Content-Length: 5\0 99\r\n", 23), "malformed reply: a NUL byte in a header"},
        {"a NUL in a Location", std::string("Location: /ok\0http://evil.example/\r\n", 36),
         "malformed reply: a NUL byte in a header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows' lines already end in a line end, so the one added here is the blank line that
        // closes the headers.
        ScriptedServer server("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n" + c.headers + "\r\nhello");
        Reply r = Fetch(server, "/page.txt");
        if (c.title.empty()) {
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(r.body, "hello");
        } else {
            EXPECT_EQ(r.status, 500);
            EXPECT_EQ(r.body, StatusPageText(c.title));
        }
    }
}

// A server that keeps the headers coming, never quite silent: the idle limit
// never strikes, and 120 seconds after the request the reply is refused.
TEST(HttpTask, HeadersMustAllComeWithinTwoMinutes) {
    NetworkPrefs prefs;
    kittest::App app;
    ScriptedConversation talk;
    talk.turns.push_back({ScriptedWait::HttpRequest, "HTTP/1.0 200 OK\r\n", false, nullptr});
    for (int i = 0; i < 3; ++i) {
        ScriptedTurn turn{ScriptedWait::Nothing, "X-Trickle: " + std::to_string(i) + "\r\n", false, nullptr};
        // The line is held back until the test calls GoAhead, so that it arrives after the clock
        // has been moved.
        turn.afterGoAhead = true;
        talk.turns.push_back(turn);
    }
    talk.end = ScriptedEnd::Silent;
    ScriptedServer server(0, {talk});
    StoreId reply = 0;
    CrudId id = CrudSubmit(CrudNewGet(server.Url("/").c_str(), nullptr), KeepReplyId, &reply)->id;
    CrudStartPump();
    ASSERT_TRUE(PassUntil([&] { return HasWholeRequest(server) && Received(id) > 0; }));
    int64_t received = Received(id);
    for (int i = 0; i < 3; ++i) {
        // Half the idle limit less a second: with two minutes that is 59 seconds. The lines come
        // at 59, 118 and 177 seconds, each gap too short for the idle limit, but the third is past
        // the 120 seconds the headers may take.
        app.advance(CONN_IDLE_MILLIS / 2 - 1000);
        server.GoAhead();
        // In the last round the request may end instead of counting new bytes, and Received then
        // gives -1, so the reply's id is accepted as well.
        ASSERT_TRUE(PassUntil([&] { return reply != 0 || Received(id) > received; }));
        received = Received(id);
        if (i < 2) {
            // At 59 and 118 seconds the time for the headers is not yet up, so the reply must
            // still be open.
            EXPECT_EQ(reply, 0) << "ended after " << i + 1 << " lines";
        }
    }
    ASSERT_TRUE(PassUntil([&] { return reply != 0; }));
    Reply r = ReadReply(reply);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, StatusPageText("malformed reply: the headers took longer than 120 seconds"));
}
