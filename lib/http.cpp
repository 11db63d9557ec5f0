#include "lib/http.h"

#include <cctype>
#include <cstdarg>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <vector>

#include "lib/credential.h"
#include "lib/mime.h"
#include "lib/respages.h"
#include "lib/sock.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "lib/webcrud.h"
#include "plat/tick.h"

namespace {

uint32_t Now() { return static_cast<uint32_t>(std::time(nullptr)); }

// A reply that is not cached and not taken for the whole document: a failure
// the reader sees as such.
int FinishWithError(HttpTask* t, const char* message) {
    StoreWriterAbandon(&t->writer);
    return TaskFinish(t, StoreErrorPage(message));
}

// The page of a failed connection: a peer gone quiet says so.
int FinishWithConnError(HttpTask* t, const char* message) {
    return FinishWithError(t, ConnStalled(t->conn) ? CONN_STALLED_TEXT : message);
}

// Replies refused whole: a cut or doubtful header would be taken for
// another reply (a shorter Location names another resource, a second
// Content-Length another end of the body).
constexpr char LINE_TOO_LONG[] = "malformed reply: a header line too long";
constexpr char BAD_STATUS[] = "malformed reply: a status outside 100 to 999";
constexpr char LENGTH_NOT_A_NUMBER[] = "malformed reply: a Content-Length that is not a number";
constexpr char LENGTHS_DISAGREE[] = "malformed reply: two Content-Lengths that disagree";
// A NUL would cut the value where the program reads it, and not where the
// peer (or a proxy) does: "Content-Length: 5\0 99".
constexpr char NUL_IN_HEADER[] = "malformed reply: a NUL byte in a header";
constexpr char TOO_MANY_LINES[] = "malformed reply: more than 1000 header lines";
constexpr char HEADERS_TOO_LONG[] = "malformed reply: headers longer than 64 KB";
constexpr char HEADERS_TOO_SLOW[] = "malformed reply: the headers took longer than 120 seconds";

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The referrer as it may be sent: a network URL without its user
// information and fragment; "" when it is not one.
std::string RefererOf(const char* referrer) {
    if (!HttpIsNetworkUrl(referrer)) return std::string();
    std::string r(referrer);
    if (size_t hash = r.find('#'); hash != std::string::npos) r.erase(hash);
    size_t host = r.find("://") + 3;
    size_t hostEnd = r.find_first_of("/?", host);
    size_t at = r.rfind('@', hostEnd == std::string::npos ? r.size() : hostEnd);
    if (at != std::string::npos && at >= host) r.erase(host, at + 1 - host);
    return r;
}

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void StopSending(HttpTask* t) {
    delete t->bodyReader;
    t->bodyReader = nullptr;
    t->bodyLeft = 0;
    t->conn->mode &= ~CONN_SENDING;
    t->state = HttpTask::STATUS_LINE;
}

// Queues body blocks while the connection has room, up to its share of the
// pass; the connection steps this task again when it has room for more.
int SendBody(HttpTask* t) {
    int wrote = ConnWriteFrom(t->conn, t->bodyReader, &t->bodyLeft);
    // The length promised has been sent in part: the peer must not take
    // what came for the whole document.
    if (wrote < 0) return FinishWithError(t, "couldn't read the document to send");
    if (t->bodyLeft == 0) StopSending(t);
    return wrote ? TaskContinue(t, t->result) : TaskWait(t, t->result);
}

// The bytes the connection took in before the body began count for the body.
void MarkBodyStart(HttpTask* t) {
    int32_t buffered = 0;
    ConnPeek(t->conn, &buffered);
    t->conn->mode &= ~CONN_LINE;
    ConnMarkProgress(t->conn);
    t->conn->progressBaseline -= static_cast<uint64_t>(buffered);
    t->state = HttpTask::BODY;
}

bool IsHead(const HttpTask* t) { return std::strcmp(t->method, "HEAD") == 0; }

StoredDocInfo InfoOf(const HttpReplyHeader& r) {
    StoredDocInfo info;
    info.status = r.status;
    info.type = r.type ? r.type->c_str() : nullptr;
    info.length = r.length;
    info.date = r.date;
    info.modified = r.modified;
    info.expires = r.expires;
    info.flags = r.flags;
    info.name = r.peliDoc ? r.peliDoc->c_str() : nullptr;
    return info;
}

// A reply without a status line: the bytes are the document.
int BeginSimpleReply(HttpTask* t, int status) {
    HttpReplyHeader& r = t->reply;
    r.status = status;
    r.type = "text/html";
    r.date = Now();
    r.expires = r.date + 10;
    r.flags &= ~STORE_WRITABLE;
    StoreWriterBeginFrom(&t->writer, InfoOf(r));
    if (IsHead(t)) return TaskFinish(t, StoreWriterFinishHead(&t->writer));
    MarkBodyStart(t);
    return TaskContinue(t, StoreWriterFlush(&t->writer));
}

int ReadStatusLine(HttpTask* t) {
    if (t->conn->mode & CONN_FAILED) return FinishWithConnError(t, "couldn't contact server");
    int32_t n = 0;
    const unsigned char* bytes = ConnPeek(t->conn, &n);
    if (n == 0) {
        if (ConnAtEnd(t->conn)) return FinishWithError(t, "the server closed the connection without a reply");
        return TaskWait(t, t->result);
    }
    const void* nl = std::memchr(bytes, '\n', static_cast<size_t>(n));
    size_t len = nl ? static_cast<size_t>(static_cast<const unsigned char*>(nl) - bytes) : static_cast<size_t>(n);
    int status = 0;
    bool statusLine = HttpParseStatusLine(reinterpret_cast<const char*>(bytes), len, &status);
    if (!statusLine) return BeginSimpleReply(t, 200);  // HTTP/0.9: no status line, every byte is the document
    if (!nl && n == CONN_BUFFER_SIZE) return FinishWithError(t, LINE_TOO_LONG);
    if (status < 100 || status > 999) return FinishWithError(t, BAD_STATUS);
    // 100 is no final reply's status: the reply is read as it stands.
    if (status == 100) return BeginSimpleReply(t, status);
    t->lastRead = ConnTakeLine(t->conn, t->line, sizeof t->line);
    t->reply.status = status;
    t->state = HttpTask::HEADERS;
    if (status == 304 && (t->request->flags & CRUD_REVALIDATE)) {
        CrudSetStatus(t->request, "Not Modified");
        return TaskFinish(t, 0);
    }
    return TaskContinue(t, 0);
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The Location resolved against the URL asked for, its fragment kept.
std::string ResolvedLocation(const HttpTask* t) {
    const std::string& loc = *t->reply.location;
    std::vector<char> out(loc.size() + t->url.size() + 16);
    std::vector<char> frag(loc.size() + 1);
    if (!UrlResolve(loc.c_str(), t->url.c_str(), nullptr, out.data(), out.size(), frag.data(), frag.size()))
        return std::string();
    std::string resolved(out.data());
    if (frag[0] || loc.find('#') != std::string::npos) resolved += std::string("#") + frag.data();
    return resolved;
}

// A query or fragment says nothing of the type.
std::string PathForType(const std::string& path) { return path.substr(0, path.find_first_of("?#")); }

// The body has ended: at the close of the connection, or once it has all the
// bytes its length announced (what follows is no part of it, and the
// connection goes with the task).
int EndBody(HttpTask* t) {
    if (!t->reply.type && t->writer.doc) t->writer.doc->type = MimeTypeOfName(PathForType(t->path).c_str());
    return TaskFinish(t, StoreWriterFinish(&t->writer));
}

int EndHeaders(HttpTask* t) {
    HttpReplyHeader& r = t->reply;
    if (!r.date) r.date = Now();
    if (!r.expires) r.expires = r.modified ? HttpGuessExpiry(r.modified, r.date) : r.date + 10;
    r.flags &= ~STORE_WRITABLE;
    if (r.encoding && !IsRedirect(r.status) && !IsHead(t)) {
        std::string message =
            Formatted("the server sent an encoding this program does not read: %.60s", r.encoding->c_str());
        return FinishWithError(t, message.c_str());
    }
    if (IsRedirect(r.status)) {
        // The target stands in the type; "" when the reply named none, and the receiver decides.
        std::string target = r.location ? ResolvedLocation(t) : std::string();
        if (r.location && target.empty()) return FinishWithError(t, "redirect to a location too long");
        StoreWriterBegin(&t->writer, 302, target.c_str());
        return TaskFinish(t, StoreWriterFinish(&t->writer));
    }
    StoreWriterBeginFrom(&t->writer, InfoOf(r));
    if (IsHead(t)) return TaskFinish(t, StoreWriterFinishHead(&t->writer));
    MarkBodyStart(t);
    // No byte may come to step the task again.
    if (r.lengthGiven && r.length == 0) return EndBody(t);
    return TaskContinue(t, 0);
}

int ReadHeaderLine(HttpTask* t) {
    if (t->conn->mode & CONN_FAILED) return FinishWithConnError(t, "read error from server");
    if (ConnAtEnd(t->conn)) return FinishWithError(t, "the server closed the connection during the reply headers");
    // A line arrives in parts when it does not fit the connection's buffer;
    // the part before its line end may still hold the '\r'.
    bool whole = ConnTakeWholeLine(t->conn, &t->headerLine);
    if (t->headerLine.size() > HTTP_LINE_MAX + (whole ? 0 : 1)) return FinishWithError(t, LINE_TOO_LONG);
    if (!whole) return TaskWait(t, t->result);
    std::string line;
    line.swap(t->headerLine);
    t->lastRead = static_cast<int32_t>(line.size());
    if (line.find('\0') != std::string::npos) return FinishWithError(t, NUL_IN_HEADER);
    t->headerBytes += line.size() + 2;
    if (t->headerBytes > HTTP_HEADER_BYTES_MAX) return FinishWithError(t, HEADERS_TOO_LONG);
    // Only an empty line ends the headers; one of blanks alone is no header.
    if (line.empty()) return EndHeaders(t);
    if (++t->headerLines > HTTP_HEADER_LINES_MAX) return FinishWithError(t, TOO_MANY_LINES);
    while (!line.empty() && IsLineSpace(line.back())) line.pop_back();
    if (!line.empty()) HttpParseHeaderLine(&t->reply, line.c_str());
    if (t->reply.malformed) return FinishWithError(t, t->reply.malformed);
    return TaskContinue(t, 0);
}

int ReadBody(HttpTask* t) {
    int32_t room = static_cast<int32_t>(sizeof t->line);
    if (t->reply.lengthGiven) {
        if (t->bodyBytes >= t->reply.length) return EndBody(t);
        room = static_cast<int32_t>(std::min<uint64_t>(uint64_t(room), t->reply.length - t->bodyBytes));
    }
    t->lastRead = ConnRead(t->conn, t->line, room);
    if (t->lastRead < 0) return FinishWithConnError(t, "read error from server");
    HttpProgressText(t->conn, t->reply.length, t->request->status);
    if (t->lastRead == 0) {
        if (!ConnAtEnd(t->conn)) return TaskWait(t, t->result);
        if (t->reply.lengthGiven && t->bodyBytes < t->reply.length) {
            std::string message = Formatted("the server closed the connection after %" PRIu64 " of %" PRIu32 " bytes",
                                            t->bodyBytes, t->reply.length);
            return FinishWithError(t, message.c_str());
        }
        return EndBody(t);
    }
    // A body the store cannot take (no disk, past 4 GiB) ends the transfer:
    // reading on would only throw the rest away.
    if (StoreWriterWrite(&t->writer, t->lastRead, t->line) < 0) return TaskFinish(t, StoreWriterFinish(&t->writer));
    t->bodyBytes += static_cast<uint64_t>(t->lastRead);
    if (t->reply.lengthGiven && t->bodyBytes >= t->reply.length) return EndBody(t);
    return TaskContinue(t, StoreWriterFlush(&t->writer));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits up to the first other byte, capped: no value read from a peer wraps.
uint64_t ReadNumber(const char* p, bool* any, uint64_t cap) {
    uint64_t n = 0;
    *any = false;
    for (; IsDigit(*p); ++p) {
        *any = true;
        n = n * 10 + static_cast<uint64_t>(*p - '0');
        if (n > cap) n = cap;
    }
    return n;
}

// A year of four digits, read as two pairs; -1 when they are not.
int ParseYear(const char* p) {
    int century = HttpParse2Digits(p), yy = HttpParse2Digits(p + 2);
    return century < 0 || yy < 0 ? -1 : century * 100 + yy;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    auto yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* WEEKDAYS[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

}  // namespace

HttpTask::HttpTask(const char* connectHost, uint16_t port, const char* method_, const char* path_, Crud* request_,
                   const char* url_, std::vector<std::string> lines_, StoreId body_, bool ownsBody_)
    : Task(nullptr),
      request(request_),
      method(method_),
      path(path_),
      url(url_ ? url_ : ""),
      lines(std::move(lines_)),
      conn(nullptr),
      body(body_),
      ownsBody(ownsBody_) {
    conn = new ConnTask(this, connectHost, port, request->status);
    conn->mode |= CONN_ECHO;
    if (request->flags & CRUD_SECRET_FORM) conn->mode |= CONN_SECRET;
}

HttpTask::~HttpTask() {
    delete bodyReader;
    if (ownsBody && body)
        if (StoredDoc* doc = StoreFindById(body)) StoreDocDrop(doc);
}

int HttpTask::Step() {
    if (steps++ == 0) return HttpSendRequest(this);
    return HttpReadResponse(this);
}

const char* HttpRequestLines(const Crud* r, const char* method, const char* path, const char* host, StoreId body,
                             std::vector<std::string>* lines) {
    lines->clear();
    lines->push_back(std::string(method) + " " + path + " HTTP/1.0");
    if (host && *host) lines->push_back(std::string("Host: ") + host);
    lines->push_back("User-Agent: Cordelina/0.2");
    lines->push_back("Accept: */*");
    lines->push_back("Accept: application/x-pelidoc");
    lines->push_back("Accept: abuse/random");
    const Credential* cred = r->credential ? r->credential : CrudDefaultCredential();
    lines->push_back(std::string("From: ") + (cred->from ? cred->from : SockDefaultFrom()));
    lines->push_back(std::string("Authorization: ") + (cred->scheme ? cred->scheme : "") + " " +
                     (cred->value ? cred->value : ""));
    if (r->referrer) {
        std::string referer = RefererOf(r->referrer);
        if (!referer.empty()) lines->push_back("Referer: " + referer);
    }
    if ((r->flags & CRUD_REVALIDATE) && r->ifModifiedSince)
        lines->push_back(std::string("If-Modified-Since: ") + HttpFormatDate(r->ifModifiedSince));
    if (body) {
        // Looked at, not opened: closing the one reader of a document nobody
        // else holds would delete it.
        const StoredDoc* doc = StoreFindById(body);
        if (!doc || doc->storage == STORE_HEAD_ONLY) return "couldn't read the document to send";
        if (!doc->type.empty() && doc->type != "*/*") lines->push_back("Content-Type: " + doc->type);
        lines->push_back("Content-Length: " + std::to_string(doc->length));
    }
    for (const std::string& line : *lines)
        if (StrHasControl(line)) return "refused a request holding control characters";
    return nullptr;
}

int HttpSendRequest(HttpTask* t) {
    if (!ConnIsOpen(t->conn)) return TaskFinish(t, StoreErrorPage("couldn't find server"));
    if (t->body) {
        StoredDocInfo info;
        t->bodyReader = StoreOpen(t->body, &info);
        if (!t->bodyReader) return TaskFinish(t, StoreErrorPage("couldn't read the document to send"));
        t->bodyLeft = info.length;
    }
    for (const std::string& line : t->lines) ConnWriteLine(t->conn, line.c_str());
    ConnWriteLine(t->conn, "");
    CrudSetStatus(t->request, "connected, waiting for reply");
    t->sentAt = SockTicks();
    t->bodyBytes = 0;
    if (t->bodyReader) {
        t->state = HttpTask::SENDING_BODY;
        t->conn->mode |= CONN_SENDING;
        return SendBody(t);
    }
    return TaskWait(t, 0);
}

int HttpReadResponse(HttpTask* t) {
    if (t->state == HttpTask::SENDING_BODY) {
        if (!ConnInputWaiting(t->conn)) return SendBody(t);
        // The peer answered, or went, before it took the whole body: what it
        // said is the reply.
        StopSending(t);
    }
    // A connection that failed (a silent peer among them) says so itself.
    if (t->state != HttpTask::BODY && !(t->conn->mode & CONN_FAILED) &&
        PlatTickElapsed(t->sentAt, SockTicks()) >= HTTP_HEADER_MILLIS)
        return FinishWithError(t, HEADERS_TOO_SLOW);
    if (t->state != HttpTask::BODY && !ConnLineWaiting(t->conn)) return TaskWait(t, t->result);
    switch (t->state) {
        case HttpTask::STATUS_LINE: return ReadStatusLine(t);
        case HttpTask::HEADERS: return ReadHeaderLine(t);
        default: return ReadBody(t);
    }
}

bool HttpParseStatusLine(const char* line, size_t len, int* status) {
    if (len < 9 || StrNICmp(line, "HTTP/1.", 7) != 0 || !IsDigit(line[7]) || line[8] != ' ') return false;
    size_t i = 9;
    while (i < len && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < len && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    int64_t n = 0;
    for (; i < len && IsDigit(line[i]); ++i) {
        n = n * 10 + (line[i] - '0');
        if (n > INT_MAX) n = INT_MAX;
    }
    *status = static_cast<int>(negative ? -n : n);
    return true;
}

void HttpParseHeaderLine(HttpReplyHeader* h, const char* line) {
    const char* v;
    if ((v = StrIPrefix("Content-Length:", line))) {
        const char* digits = HttpSkipBlanks(v);
        bool any;
        auto length = static_cast<uint32_t>(ReadNumber(digits, &any, UINT32_MAX));
        const char* after = digits;
        while (IsDigit(*after)) ++after;
        while (*after == ' ' || *after == '\t') ++after;
        if (!any || *after)
            h->malformed = LENGTH_NOT_A_NUMBER;
        else if (h->lengthGiven && h->length != length)
            h->malformed = LENGTHS_DISAGREE;
        h->length = length;
        h->lengthGiven = any;
    } else if ((v = StrIPrefix("Transfer-Encoding:", line)) || (v = StrIPrefix("Content-Encoding:", line))) {
        const char* value = HttpSkipBlanks(v);
        if (StrICmp(value, "identity") != 0) h->encoding = value;
    } else if ((v = StrIPrefix("Content-Type:", line))) {
        h->type = HttpSkipBlanks(v);
    } else if ((v = StrIPrefix("Date:", line))) {
        h->date = HttpParseDate(HttpSkipBlanks(v));
    } else if ((v = StrIPrefix("Expires:", line))) {
        h->expires = HttpParseDate(HttpSkipBlanks(v));
    } else if ((v = StrIPrefix("Last-Modified:", line))) {
        h->modified = HttpParseDate(HttpSkipBlanks(v));
    } else if ((v = StrIPrefix("Location:", line)) || (v = StrIPrefix("URI:", line))) {
        h->location = HttpSkipBlanks(v);
    } else if ((v = StrIPrefix("X-PeliDoc:", line))) {
        h->peliDoc = HttpSkipBlanks(v);
    } else if ((v = StrIPrefix("Server:", line))) {
        if (StrIPrefix("Merrowgate", HttpSkipBlanks(v))) h->flags |= STORE_FROM_SERVER;
    }
}

const char* HttpSkipBlanks(const char* text) {
    while (*text >= 1 && *text <= 32) ++text;
    return text;
}

int HttpParse2Digits(const char* p) {
    if (IsDigit(p[0]) && IsDigit(p[1])) return (p[0] - '0') * 10 + (p[1] - '0');
    if (p[0] == ' ' && IsDigit(p[1])) return p[1] - '0';
    return -1;
}

int HttpMonthIndex(const char* p) {
    for (int i = 0; i < 12; ++i)
        if (StrNICmp(p, MONTHS[i], 3) == 0) return i;
    return -1;
}

uint32_t HttpParseDate(const char* text) {
    if (!text) return 0;
    int day, month, year, hours, minutes, seconds;
    if (const char* comma = std::strchr(text, ',')) {
        const char* p = comma + 1;
        while (*p == ' ') ++p;
        size_t left = std::strlen(p);
        if (std::strchr(p, '-')) {  // RFC 850: Sunday, 06-Nov-94 08:49:37 GMT
            if (left < 18) return 0;
            day = HttpParse2Digits(p);
            month = HttpMonthIndex(p + 3);
            int yy = HttpParse2Digits(p + 7);
            year = yy < 0 ? -1 : yy < 70 ? 2000 + yy : 1900 + yy;
            hours = HttpParse2Digits(p + 10);
            minutes = HttpParse2Digits(p + 13);
            seconds = HttpParse2Digits(p + 16);
        } else {  // RFC 1123: Sun, 06 Nov 1994 08:49:37 GMT
            if (left < 20) return 0;
            day = HttpParse2Digits(p);
            month = HttpMonthIndex(p + 3);
            year = ParseYear(p + 7);
            hours = HttpParse2Digits(p + 12);
            minutes = HttpParse2Digits(p + 15);
            seconds = HttpParse2Digits(p + 18);
        }
    } else {  // asctime: Sun Nov  6 08:49:37 1994
        const char* p = text;
        while (*p == ' ') ++p;
        if (std::strlen(p) < 24) return 0;
        month = HttpMonthIndex(p + 4);
        day = HttpParse2Digits(p + 8);
        hours = HttpParse2Digits(p + 11);
        minutes = HttpParse2Digits(p + 14);
        seconds = HttpParse2Digits(p + 17);
        year = ParseYear(p + 20);
    }
    if (seconds < 0 || seconds > 59 || minutes < 0 || minutes > 59 || hours < 0 || hours > 23 || day < 1 ||
        day > 31 || month < 0 || year < 1970 || year > 2105)
        return 0;
    int64_t t = DaysFromCivil(year, static_cast<unsigned>(month + 1), static_cast<unsigned>(day)) * 86400 +
                hours * 3600 + minutes * 60 + seconds;
    return t > UINT32_MAX ? 0 : static_cast<uint32_t>(t);
}

const char* HttpFormatDate(uint32_t time) {
    static char text[40];
    time_t t = time;
    tm g{};
    gmtime_r(&t, &g);
    std::snprintf(text, sizeof text, "%s, %02d-%s-%02d %02d:%02d:%02d GMT", WEEKDAYS[g.tm_wday % 7],
                  g.tm_mday, MONTHS[g.tm_mon % 12], g.tm_year % 100, g.tm_hour, g.tm_min, g.tm_sec);
    return text;
}

uint32_t HttpGuessExpiry(uint32_t modified, uint32_t date) {
    if (date == 0 || date < modified) date = Now();
    if (date < modified) return date;  // modified in the future: no lifetime to go by
    uint64_t expiry = uint64_t(date) + (date - modified);
    return expiry > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(expiry);
}

bool HttpIsNetworkUrl(const char* text) {
    if (!text || !std::isalpha(static_cast<unsigned char>(*text))) return false;
    const char* p = text;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.') ++p;
    if (std::strncmp(p, "://", 3) != 0 || !p[3] || p[3] == '/') return false;
    if (p - text == 4 && StrNICmp(text, "file", 4) == 0) return false;
    for (const char* q = p + 3; *q; ++q)
        if (static_cast<unsigned char>(*q) <= 0x20 || *q == 0x7F) return false;
    return true;
}
