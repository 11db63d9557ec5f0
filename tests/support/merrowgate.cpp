/*
 * Runs a small HTTP server for tests on a thread of its own. The constructor opens the listener
 * and starts Serve, which hands each accepted connection to Answer for one request and one reply,
 * then closes it. The test thread changes listings, status and login, and reads the recorded
 * requests, under the same mutex that Answer holds while choosing a reply. The destructor wakes
 * the thread through a pipe and joins it.
 */
#include "tests/support/merrowgate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>

namespace testsupport {

namespace {

std::string Lower(std::string text) {
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Reads until the header's end and the body its Content-Length announces,
// or the client stops sending; five seconds at most without a byte.
bool ReadRequest(int fd, std::string& head, std::string& body) {
    std::string data;
    size_t headEnd = std::string::npos;
    size_t want = 0;
    for (;;) {
        // The 4 is the blank line's CRLF CRLF. Without a Content-Length, want stays 0 and the
        // request ends with its header.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + want) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) return false;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        // End of input is not a failure once the header is complete: the body is then whatever
        // arrived.
        if (n <= 0) break;
        data.append(buf, size_t(n));
        // Searches all the data so far, so an end mark split between two reads is still found.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string lower = Lower(data.substr(0, headEnd));
            // The leading newline keeps a header that merely ends in this name from matching; the
            // 16 characters searched for are skipped, and stoul passes over the blank after the
            // colon.
            if (size_t at = lower.find("\ncontent-length:"); at != std::string::npos)
                want = std::stoul(lower.substr(at + 16));
        }
    }
    if (headEnd == std::string::npos) return false;
    head = data.substr(0, headEnd);
    body = data.substr(headEnd + 4, want);
    return true;
}

std::string Base64(const std::string& text) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes become four digits of six bits, with '=' for missing bytes: "Hi" is 48 69,
    // padded to 48 69 00, giving 18, 6, 36 and so "SGk=".
    for (size_t i = 0; i < text.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(text[i])) << 16;
        if (i + 1 < text.size()) group |= uint32_t(uint8_t(text[i + 1])) << 8;
        if (i + 2 < text.size()) group |= uint32_t(uint8_t(text[i + 2]));
        out += DIGITS[(group >> 18) & 63];
        out += DIGITS[(group >> 12) & 63];
        out += i + 1 < text.size() ? DIGITS[(group >> 6) & 63] : '=';
        out += i + 2 < text.size() ? DIGITS[group & 63] : '=';
    }
    return out;
}

std::string StatusLine(int status) {
    switch (status) {
    case 200: return "200 OK";
    case 201: return "201 Created";
    case 204: return "204 No Content";
    case 401: return "401 Unauthorized";
    case 403: return "403 Forbidden";
    // The reason phrase is a filler: 507 gives "507 Status".
    default: return std::to_string(status) + " Status";
    }
}

}  // namespace

void MerrowgateServer::SetListing(const std::string& path, const std::string& listing) {
    std::lock_guard<std::mutex> lock(mutex_);
    listings_[path] = listing;
}

void MerrowgateServer::SetMkdirStatus(int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    mkdirStatus_ = status;
}

void MerrowgateServer::RequireLogin(const std::string& user, const std::string& password, const std::string& method) {
    std::lock_guard<std::mutex> lock(mutex_);
    loginMethod_ = method;
    // Stored already encoded, so Answer can compare it directly with the header's value.
    authorization_ = "Basic " + Base64(user + ":" + password);
}

MerrowgateServer::MerrowgateServer(const std::string& linksBody) : linksBody_(linksBody) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname then tells which.
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t length = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length);
    port_ = ntohs(addr.sin_port);
    listen(listener_, 16);
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
    // Started last, because Serve uses the listener and the pipe. The socket already listens, so a
    // client may connect as soon as the constructor returns.
    thread_ = std::thread([this] { Serve(); });
}

MerrowgateServer::~MerrowgateServer() {
    // The order matters: wake the thread, wait for it, and only then close the descriptors it
    // polls. A request in progress is finished first.
    if (stopPipe_[1] >= 0) (void)!write(stopPipe_[1], "x", 1);
    thread_.join();
    close(listener_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

std::string MerrowgateServer::Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<MerrowgateRequest> MerrowgateServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while the server goes on
    // recording.
    return requests_;
}

std::string MerrowgateServer::PageFor(const std::string& operation) {
    return "<html><head><title>Merrowgate " + operation + "</title></head><body><p>" + operation +
           "</p></body></html>\n";
}

void MerrowgateServer::Serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // The stop pipe is tested before accepting, so stopping wins over a waiting connection.
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Answer(fd);
        close(fd);
    }
}

void MerrowgateServer::Answer(int fd) {
    std::string head, body;
    // An incomplete header or a timeout closes the connection without a reply or a record.
    if (!ReadRequest(fd, head, body)) return;
    MerrowgateRequest request;
    size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    size_t space = line.find(' ');
    request.method = line.substr(0, space);
    // The target lies between the first and last blank. If they are the same one, as in "GET /a",
    // the length wraps to npos and the rest of the line is taken.
    std::string target = space == std::string::npos ? "" : line.substr(space + 1, line.rfind(' ') - space - 1);
    size_t mark = target.find('?');
    request.path = target.substr(0, mark);
    if (mark != std::string::npos) request.query = target.substr(mark + 1);
    // at stands on the CRLF before each header. The last header has none after it, so end becomes
    // npos and stops the loop. A repeated name keeps its last value.
    for (size_t at = lineEnd; at != std::string::npos && at < head.size();) {
        size_t start = at + 2;
        size_t end = head.find("\r\n", start);
        std::string header = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (size_t colon = header.find(':'); colon != std::string::npos) {
            size_t value = header.find_first_not_of(' ', colon + 1);
            request.headers[Lower(header.substr(0, colon))] = value == std::string::npos ? "" : header.substr(value);
        }
        at = end;
    }
    request.body = body;
    std::string status = "404 Not Found", type = "text/html", reply = "<html><body>Not here</body></html>\n";
    std::string extra;
    bool folderRequest = request.method == "BROWSE" || request.method == "MKDIR";
    // Held from reading the settings until the request is recorded, then released before sending
    // so that a slow client cannot block the test's calls.
    std::unique_lock<std::mutex> lock(mutex_);
    // Checked before the folder is looked up, so an unknown folder also answers 401 without the
    // login.
    if (folderRequest && !authorization_.empty() && (loginMethod_.empty() || loginMethod_ == request.method) &&
        request.headers["authorization"] != authorization_) {
        status = StatusLine(401);
        extra = "WWW-Authenticate: Basic realm=\"Merrowgate\"\r\n";
    } else if (request.method == "BROWSE") {
        auto listing = listings_.find(request.path);
        if (listing != listings_.end()) {
            status = StatusLine(200);
            type = "application/x-pelibrowse";
            reply = listing->second;
        } else {
            status = StatusLine(403);
        }
    } else if (request.method == "MKDIR") {
        status = StatusLine(mkdirStatus_);
        if (mkdirStatus_ >= 200 && mkdirStatus_ <= 299) {
            std::string folder = request.path;
            // Listings are keyed with a final slash: a MKDIR of /a/New makes /a/New/ browsable.
            // emplace leaves an existing listing as it was.
            if (folder.empty() || folder.back() != '/') folder += '/';
            listings_.emplace(folder, "");
        }
        // A 204 reply carries no body.
        if (mkdirStatus_ == 204) reply.clear();
    } else if (request.method == "PUT" && request.path == "/MG/PeliLink") {
        status = "200 OK";
        type = "application/x-pelilinks";
        reply = linksBody_;
    } else if (request.method == "GET" && request.path.rfind("/MG/", 0) == 0) {
        status = "200 OK";
        // Drops the four characters of "/MG/" and keeps the first path part: "/MG/Open/x" names
        // Open.
        std::string operation = request.path.substr(4);
        reply = PageFor(operation.substr(0, operation.find('/')));
    }
    // Recorded before the reply goes out, so a client that has its answer finds the request in
    // Requests(), refused ones included.
    requests_.push_back(request);
    lock.unlock();
    std::string out = "HTTP/1.0 " + status + "\r\nServer: Merrowgate/1.0\r\n" + extra + "Content-Type: " + type +
                      "\r\nContent-Length: " + std::to_string(reply.size()) + "\r\n\r\n" + reply;
    for (size_t sent = 0; sent < out.size();) {
        // send may take only part of the reply, hence the loop; MSG_NOSIGNAL turns a client that
        // hung up into an error instead of a SIGPIPE that would end the process.
        ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
}

}  // namespace testsupport
