// Arbitrary bytes as the reply of a web server, through the whole request
// layer: a GET to a server of our own on 127.0.0.1 that answers with the
// bytes, once whole and once in two pieces for every point the bytes can be
// split at, the client reading what came of the first piece before the
// second is sent.  Every way gives the same reply (status, type, length, the
// header fields the document keeps, body), and a reply whose header ends
// gives exactly the bytes after its empty line as its body (no more than its
// Content-Length), unless the client refused it or it was cut short; one
// with a NUL in its header or an encoding it never asked for is refused.  The status line and header lines
// are also read alone, where the fields they set stay in their ranges.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "kit/dm.h"
#include "lib/conntask.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/http.h"
#include "lib/store.h"
#include "lib/tasks.h"
#include "tests/support/replies.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr uint32_t LAST_TIME = 4291747199u;  // 31 December 2105, 23:59:59
// Passes enough for any reply of the fuzzer's sizes; more is a hang.
constexpr int MAX_PASSES = 100000;

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The reply as the program keeps it, but for its id and the expiry it guesses
// from the clock when the reply names none.
struct Kept {
    int status;
    std::string type;
    uint32_t length, modified;
    unsigned flags;
    std::optional<std::string> name;
    std::string body;
    bool operator==(const Kept&) const = default;
};

Kept KeptOf(const testsupport::Reply& r) { return {r.status, r.type, r.length, r.modified, r.flags, r.name, r.body}; }

// The server: one listening socket for the whole run.
int g_listener = -1;
std::string g_url;

void Listen() {
    g_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    Check(g_listener >= 0 && bind(g_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
          listen(g_listener, 16) == 0 && getsockname(g_listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0);
    g_url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/reply";
}

void SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t sent = send(fd, p, n, MSG_NOSIGNAL);
        if (sent <= 0) return;  // the client has gone: what it read is its reply
        p += sent;
        n -= static_cast<size_t>(sent);
    }
}

// Passes until the client has taken in what was sent.
void Settle(Crud* request) {
    ConnWait(1);
    for (int i = 0; i < MAX_PASSES && CrudIsQueued(request) && TaskRunRound(); ++i) {
    }
}

// The server sends the bytes up to the split, lets the client read them,
// then sends the rest and closes its side.
Kept Fetch(const std::string& bytes, size_t split) {
    StoreFlush(g_url.c_str());
    StoreId id = 0;
    Crud* request = CrudSubmit(CrudNewGet(g_url.c_str(), nullptr), testsupport::KeepReplyId, &id);
    CrudStartPump();
    int peer = -1;
    for (int i = 0; i < MAX_PASSES && peer < 0; ++i) {
        TaskRunRound();
        pollfd p{g_listener, POLLIN, 0};
        if (poll(&p, 1, 1) == 1) peer = accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    Check(peer >= 0);
    // The client reads its reply once its request is out.
    std::string asked;
    for (int i = 0; i < MAX_PASSES && asked.find("\r\n\r\n") == std::string::npos; ++i) {
        TaskRunRound();
        char buf[512];
        ssize_t n = recv(peer, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) asked.append(buf, static_cast<size_t>(n));
    }
    Check(asked.find("\r\n\r\n") != std::string::npos);
    SendAll(peer, bytes.data(), split);
    Settle(request);
    SendAll(peer, bytes.data() + split, bytes.size() - split);
    shutdown(peer, SHUT_WR);
    for (int i = 0; i < MAX_PASSES && CrudIsQueued(request); ++i) {
        ConnWait(1);
        TaskRunRound();
    }
    Check(!CrudIsQueued(request));
    close(peer);
    Check(id != 0);
    Kept reply = KeptOf(testsupport::ReadReply(id));
    StoreFlush(g_url.c_str());
    return reply;
}

// What the bytes give as a reply, by the header that ends before the body.
struct Expected {
    // All the bytes without a status line or with the status 100; after the
    // empty line (but for a carriage return) that ends the header of a
    // status 101 to 999, up to its Content-Length; none for a redirect.
    // None either when the header never ends or the status is out of range.
    std::optional<std::string> body;
    // The header holds what the client must refuse: a NUL, or an encoding
    // (of a reply that is no redirect).
    bool refused = false;
};

Expected ExpectedOf(const std::string& bytes) {
    size_t nl = bytes.find('\n');
    int status = 0;
    if (!HttpParseStatusLine(bytes.data(), nl == std::string::npos ? bytes.size() : nl, &status) || status == 100)
        return {bytes, false};
    if (status < 100 || status > 999) return {};
    HttpReplyHeader header;
    bool nul = false;
    for (size_t at = nl; at != std::string::npos;) {
        size_t start = at + 1;
        at = bytes.find('\n', start);
        if (at == std::string::npos) break;
        if (at == start || (at == start + 1 && bytes[start] == '\r')) {
            bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
            std::string body = redirect ? std::string() : bytes.substr(at + 1);
            if (header.lengthGiven && body.size() > header.length) body.resize(header.length);
            return {body, nul || (header.encoding.has_value() && !redirect)};
        }
        std::string line = bytes.substr(start, at - start);
        nul = nul || line.find('\0') != std::string::npos;
        while (!line.empty() && IsLineSpace(line.back())) line.pop_back();
        HttpParseHeaderLine(&header, line.c_str());
    }
    return {};
}

// An error page of the client's own: a reply it refused or that was cut short.
bool MadeByClient(const Kept& reply) {
    return reply.status == 500 && reply.type == "text/html" && reply.body.rfind("<HEAD><TITLE>", 0) == 0;
}

// The status line and header lines alone: no read past a line, and every
// field the lines set stays within its range.
void ReadHeaderAlone(const char* p, const char* end) {
    HttpReplyHeader header;
    bool first = true;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = nl ? nl : end;
        size_t len = static_cast<size_t>(stop - p);
        while (len > 0 && IsLineSpace(p[len - 1])) --len;
        if (first) {
            // The status line is looked at where it lies, without a terminator.
            std::vector<char> exact(p, p + len);
            // A status line may read as any number, negative ones too ("HTTP/1.0 -1"), but
            // never as the most negative: that one marks "not set".
            int status = INT_MIN;
            if (HttpParseStatusLine(exact.data(), exact.size(), &status)) Check(status != INT_MIN);
            first = false;
        } else {
            std::vector<char> line(p, p + len);
            line.push_back('\0');
            if (std::memchr(line.data(), '\0', len) == nullptr) HttpParseHeaderLine(&header, line.data());
        }
        p = nl ? nl + 1 : end;
    }
    // Dates are of 1970 to 2105, or 0 for none.
    for (uint32_t t : {header.date, header.modified, header.expires}) Check(t <= LAST_TIME);
    Check(header.lengthGiven || header.length == 0);
    if (header.type) Check(header.type->find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (KitSetBoxPresenter(QuietBoxes), Listen(), true);
    (void)init;
    const char* p = reinterpret_cast<const char*>(data);
    ReadHeaderAlone(p, p + size);

    std::string bytes(p, size);
    Kept whole = Fetch(bytes, size);
    Expected expected = ExpectedOf(bytes);
    if (expected.body) Check(expected.refused ? MadeByClient(whole) : whole.body == *expected.body || MadeByClient(whole));
    for (size_t split = 0; split < size; ++split) {
        Kept pieces = Fetch(bytes, split);
        if (!(pieces == whole)) {
            std::fprintf(stderr, "split at %zu: status %d against %d, body of %zu bytes against %zu\n", split,
                         pieces.status, whole.status, pieces.body.size(), whole.body.size());
            std::abort();
        }
    }
    return 0;
}
