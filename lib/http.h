// The HTTP/1.0 client: one task per request, made by the web back-end
// (lib/webcrud.h).  It writes the request on its connection, reads the
// reply's status line and headers, and builds the reply as a stored document
// whose growing body it publishes after every block, so that a page can be
// shown while it loads.  The body ends after the bytes its Content-Length
// announced (the connection is closed then and what follows is dropped), or
// with the close of the connection when none was announced.  And
// the date routines of HTTP: the reader of its three date forms and the
// writer of the form the program sends.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/conntask.h"
#include "lib/crud.h"
#include "lib/store.h"
#include "lib/tasks.h"

// The header of a reply, as its status line and header lines give it.
struct HttpReplyHeader {
    int status = 0;
    std::optional<std::string> type;
    uint32_t length = 0;
    bool lengthGiven = false;
    uint32_t date = 0, modified = 0, expires = 0;
    unsigned flags = 0;  // STORE_FROM_SERVER for a Merrowgate server
    std::optional<std::string> peliDoc;
    std::optional<std::string> location;  // of "Location:" or "URI:"
    // Why the reply must be refused (a Content-Length that is no number, or
    // two that disagree), or null.
    const char* malformed = nullptr;
    // A Transfer-Encoding or Content-Encoding other than "identity", as the
    // header gave it: the request asked for none, and the body would be
    // taken for the document in a form the program cannot read.
    std::optional<std::string> encoding;
};

// A header line longer than this (without its line end) makes the reply
// malformed: cut, a Location would name another resource.
constexpr size_t HTTP_LINE_MAX = CONN_BUFFER_SIZE - 1;
// The headers of a reply are at most this many lines and bytes (line ends
// counted as two), and all of them arrive within this many milliseconds of
// the request's sending; more is a malformed reply.  A server that keeps
// sending header lines would otherwise hold its request, and a slot, for
// ever, and the program's memory and time with it.
constexpr int32_t HTTP_HEADER_LINES_MAX = 1000;
constexpr size_t HTTP_HEADER_BYTES_MAX = 64 * 1024;
constexpr uint32_t HTTP_HEADER_MILLIS = 120000;

struct HttpTask : Task {
    // A task under the root with its connection to the host and
    // port (echo on).  The method is one of the back-end's texts; the path is
    // what follows it on the request line; url is the URL asked for, the base
    // of a relative Location; lines are the request's header lines
    // (HttpRequestLines).  A non-zero body is the document sent after them;
    // `ownsBody` drops it with the task.
    HttpTask(const char* connectHost, uint16_t port, const char* method, const char* path, Crud* request,
             const char* url, std::vector<std::string> lines, StoreId body, bool ownsBody);
    // The connection goes with the task, an unfinished
    // document is abandoned.
    ~HttpTask() override;
    // The first step sends the request; later ones read.
    int Step() override;

    enum State { STATUS_LINE = 0, HEADERS = 1, BODY = 2, SENDING_BODY = 3 };

    Crud* request;
    const char* method;
    std::string path;
    std::string url;
    std::vector<std::string> lines;
    ConnTask* conn;
    HttpReplyHeader reply;
    char line[CONN_BUFFER_SIZE];
    int32_t lastRead = 0;
    std::string headerLine;  // the header line being read, whole however it arrives
    StoreWriter writer;
    int state = STATUS_LINE;
    int steps = 0;
    uint32_t sentAt = 0;        // SockTicks when the request was queued on the connection
    int32_t headerLines = 0;    // read so far, and their bytes
    size_t headerBytes = 0;
    uint64_t bodyBytes = 0;
    // The body being sent.
    StoreId body = 0;
    bool ownsBody = false;
    StoreReader* bodyReader = nullptr;
    uint32_t bodyLeft = 0;
};

// The header lines of a request, up to the empty line that ends them: the
// request line, the Host (when `host` is not ""), the program's own headers,
// the request's From, Authorization, Referer (a network URL only) and
// If-Modified-Since, and the body document's Content-Type and
// Content-Length.  Null with the lines made, or the reason they must not be
// sent: a control byte in the method, the path or a value (a link, a
// Location or a setting could otherwise add lines of its own), or a body
// document that cannot be read.
const char* HttpRequestLines(const Crud* request, const char* method, const char* path, const char* host,
                             StoreId body, std::vector<std::string>* lines);
// The first step: the request lines (and the body) are queued on the
// connection; an error page when the connection could not be made.
int HttpSendRequest(HttpTask* task);
// Handles what the last read gave, by the task's state.
int HttpReadResponse(HttpTask* task);

// A status line "HTTP/1.x NNN ..." (x one digit, the prefix without case):
// true with its number, whatever it is; false for any other line.  The
// client reads a number of 100 as a reply without a status line, and refuses
// any other outside 100 to 999.
bool HttpParseStatusLine(const char* line, size_t len, int* status);
// A header line sets the field it names (the name without case, a field
// given twice keeps its last value); other lines are ignored.  A
// Content-Length must be digits alone and agree with any earlier one, or
// the header is marked malformed (RFC 9110 section 8.6).  A Transfer-Encoding
// or Content-Encoding other than "identity" is kept as the encoding.
void HttpParseHeaderLine(HttpReplyHeader* header, const char* line);

// Skips the leading bytes 1 to 32 (blanks, tabs, other control bytes).
const char* HttpSkipBlanks(const char* text);
// Times are seconds since 1 January 1970 00:00:00 GMT, 0 for "unknown".
// The three forms of HTTP/1.0: RFC 1123 ("Sun, 06 Nov 1994 08:49:37 GMT"),
// RFC 850 ("Sunday, 06-Nov-94 08:49:37 GMT"; a year below 70 is 20xx) and
// asctime ("Sun Nov  6 08:49:37 1994").  Years 1970 to 2105; anything else,
// and anything after the seconds, gives 0 or is not read.
uint32_t HttpParseDate(const char* text);
// Two digits, or a blank and one digit (a day of the asctime form); -1 when
// they are not.
int HttpParse2Digits(const char* text);
// 0 to 11 for the three letters of an English month, in any case; -1 for others.
int HttpMonthIndex(const char* text);
// The time in the RFC 850 form "%A, %d-%b-%y %H:%M:%S GMT" with English
// names, in one shared buffer that the next call overwrites.
const char* HttpFormatDate(uint32_t time);
// A reply without an expiry is expected to stay unchanged for as long again
// as it had been unchanged when it was fetched: date + (date - modified),
// with now for a date that is 0 or earlier than modified.
uint32_t HttpGuessExpiry(uint32_t modified, uint32_t date);

// True for a URL with a scheme, "://" and a host, holding no blank or
// control byte: the only referrer sent (never a title, never a local name).
bool HttpIsNetworkUrl(const char* text);
