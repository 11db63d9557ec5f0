/*
 * Opens non-blocking TCP connections and moves bytes over them, with answers that tell "not now"
 * from an end or an error. A caller goes from SockConnect through SockConnected and
 * SockConnectError to SockSend and SockRecv, and ends with SockClose, which gives back the WinSock
 * start-up taken at the connect. With tracing on, a new connection takes a slot in a fixed table,
 * and what it sends passes a mask that keeps its place in the line between calls. The host cache,
 * trace table and default sender are globals without a lock. Address parsing and Base64 use no
 * socket.
 */
#include "lib/sock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/appservices.h"
#include "lib/error.h"
#include "lib/netsettings.h"
#include "lib/strings.h"
#include "plat/debug.h"
#include "plat/tick.h"
#include "plat/winsock.h"

namespace ws = winsock;

namespace {

constexpr int HOST_CACHE_SIZE = 16;
constexpr int TRACE_SLOTS = 16;

struct CachedHost {
    std::string name;  // "" for an empty entry
    uint32_t address = 0;
};
CachedHost g_hosts[HOST_CACHE_SIZE];
int g_hostCursor = 0;

std::string g_defaultFrom;
bool g_haveDefaultFrom = false;

// Masks credentials in a stream of protocol lines that arrives in pieces:
// the start of each line is held back until it is known whether it opens
// an "Authorization:" header or a "PASS" command, whose rest is then
// replaced by one fixed mask up to the line end (so not even its length
// shows).  A stream marked secret (a form holding a password) also has the
// query of its first line masked up to the blank that ends it, and all that
// follows its first empty line (the body) replaced by one mask.
class CredentialMask {
public:
    void Feed(const char* bytes, size_t n, std::string& out) {
        for (size_t i = 0; i < n; ++i) FeedByte(bytes[i], out);
    }
    // Gives back what is held (the end of the stream or of a lone line).
    void Finish(std::string& out) {
        // The state goes to Plain for the held bytes and back to Undecided for the next line; Body
        // is left alone, since it has to last to the end of the stream.
        std::string held;
        held.swap(head_);
        if (state_ != State::Body) state_ = State::Plain;
        for (char c : held) FeedPlain(c, out);
        if (state_ != State::Body) state_ = State::Undecided;
    }
    void SetSecret() { secret_ = true; }

private:
    static constexpr const char* PREFIXES[] = {"Authorization:", "PASS "};
    static constexpr const char MASK[] = "********";

    void FeedByte(char c, std::string& out) {
        if (state_ == State::Body) {
            if (!bodyMasked_) out += MASK;
            bodyMasked_ = true;
            return;
        }
        if (c == '\n') {
            // The carriage return is not counted in lineBytes_, so CR LF alone makes a blank line
            // just as LF does.
            bool blank = lineBytes_ == 0;
            Finish(out);
            out += c;
            ++line_;
            lineBytes_ = 0;
            // line_ already counts the line just ended: an empty first line leaves it at 1 and
            // does not open the body.
            if (secret_ && blank && line_ > 1) state_ = State::Body;
            return;
        }
        if (c != '\r') ++lineBytes_;
        switch (state_) {
            case State::Plain:
            case State::Query: FeedPlain(c, out); return;
            case State::Masking:
                if (c == '\r') out += c;
                return;
            case State::Undecided:
            case State::Body: break;
        }
        // Bytes gather here while they still fit a prefix. After "PA" nothing has been written;
        // "PAT" fits none, and the three go out together.
        head_ += c;
        bool stillPrefix = false;
        for (const char* prefix : PREFIXES) {
            size_t len = std::strlen(prefix);
            size_t n = head_.size() < len ? head_.size() : len;
            if (StrNICmp(head_.c_str(), prefix, n) != 0) continue;
            if (head_.size() == len) {
                out += head_;
                // "PASS " brings its own blank; the header name gets one here, since the blank
                // that follows it is swallowed with the value.
                out += prefix[len - 1] == ' ' ? "" : " ";
                out += MASK;
                head_.clear();
                state_ = State::Masking;
                return;
            }
            stillPrefix = true;
        }
        if (!stillPrefix) {
            std::string held;
            held.swap(head_);
            // The state changes before the replay, because FeedPlain may change it again: the byte
            // that broke the match can be the '?' that opens a secret query.
            state_ = State::Plain;
            for (char h : held) FeedPlain(h, out);
        }
    }
    // A byte of a line that holds no credential: only a secret request
    // line's query is masked.
    void FeedPlain(char c, std::string& out) {
        if (state_ == State::Query) {
            // The blank or CR that ends the query is itself written: "GET /a?x=1 HTTP/1.0" becomes
            // "GET /a?******** HTTP/1.0".
            if (c != ' ' && c != '\r') return;
            state_ = State::Plain;
        } else if (secret_ && line_ == 0 && c == '?') {
            out += c;
            out += MASK;
            state_ = State::Query;
            return;
        }
        out += c;
    }

    enum class State { Undecided, Plain, Masking, Query, Body };
    State state_ = State::Undecided;
    std::string head_;
    bool secret_ = false;
    bool bodyMasked_ = false;
    int64_t line_ = 0;       // lines ended so far
    int64_t lineBytes_ = 0;  // of the current line, its CR not counted
};

struct TraceSlot {
    int socket = -1;  // -1: free
    FILE* request = nullptr;
    FILE* reply = nullptr;
    CredentialMask mask;
};
TraceSlot g_trace[TRACE_SLOTS];
bool g_traceOn = false;
int g_traceCounter = 0;
std::string g_traceFolder;  // "" for the default

void SetStatus(char* status, const char* format, const char* host, int port) {
    if (status) std::snprintf(status, SOCK_STATUS_SIZE, format, host, port);
}

std::string TraceFolder() {
    return g_traceFolder.empty() ? std::string(AppServicesGet().homeDir()) + "/trace" : g_traceFolder;
}

// The trace folder, made when missing; false unless it is a real folder of
// this user that nobody else can write into.
bool TraceFolderIsPrivate(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // 022 are the write bits of group and others: mode 0755 gives 0 and passes, 0775 gives 020 and
    // is refused.
    return st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

// A new or emptied regular file of mode 0600, never reached through a
// symbolic link (nor a FIFO that would block the open); null when refused.
FILE* OpenTraceFile(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat st;
    // The mode passed to open counts for a file it creates; an older file keeps its own until
    // fchmod sets 0600.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fchmod(fd, 0600) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "w");
    if (!f) close(fd);
    return f;
}

void TraceOpen(int socket) {
    TraceSlot* slot = nullptr;
    for (TraceSlot& s : g_trace)
        if (s.socket == -1) {
            slot = &s;
            break;
        }
    if (!slot) return;  // all slots taken: this socket is not traced
    std::string folder = TraceFolder();
    int number = g_traceCounter++;
    slot->socket = socket;
    slot->mask = CredentialMask();
    // The slot is already taken and the number used up. With both files null, TraceSent and
    // TraceReceived write nothing, and TraceClose frees the slot as usual.
    if (!TraceFolderIsPrivate(folder)) return;
    slot->request = OpenTraceFile(folder + "/" + std::to_string(number) + ".rq");
    slot->reply = OpenTraceFile(folder + "/" + std::to_string(number) + ".rp");
}

TraceSlot* TraceSlotOf(int socket) {
    // Free slots hold -1, so a negative socket would otherwise match one of them.
    if (socket < 0) return nullptr;
    for (TraceSlot& s : g_trace)
        if (s.socket == socket) return &s;
    return nullptr;
}

void TraceSent(int socket, const void* bytes, size_t n) {
    TraceSlot* slot = TraceSlotOf(socket);
    if (!slot || !slot->request) return;
    std::string masked;
    // The mask may hold back the start of a line, so fewer bytes than were sent, or none, can come
    // out; a later send or TraceClose writes them.
    slot->mask.Feed(static_cast<const char*>(bytes), n, masked);
    std::fwrite(masked.data(), 1, masked.size(), slot->request);
    std::fflush(slot->request);
}

void TraceReceived(int socket, const void* bytes, size_t n) {
    TraceSlot* slot = TraceSlotOf(socket);
    if (!slot || !slot->reply) return;
    std::fwrite(bytes, 1, n, slot->reply);
    std::fflush(slot->reply);
}

void TraceClose(int socket) {
    TraceSlot* slot = TraceSlotOf(socket);
    if (!slot) return;
    if (slot->request) {
        std::string rest;
        slot->mask.Finish(rest);
        std::fwrite(rest.data(), 1, rest.size(), slot->request);
        std::fclose(slot->request);
    }
    if (slot->reply) std::fclose(slot->reply);
    *slot = TraceSlot();
}

void DebugError(const char* format, int code) {
    char text[80];
    std::snprintf(text, sizeof text, format, code);
    OutputDebugString(text);
}

// A true answer is one start-up, to be given back by one WSACleanup: in the calling function or,
// for a socket that was answered, in SockClose.
bool StartWinsock() {
    if (ws::WSAStartup(ws::WINSOCK_VERSION_1_1) == 0) return true;
    InternalError("couldn't start WinSock 1.1");
    return false;
}

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a byte to its six-bit value, and to 64 when it is outside the alphabet. NUL and '=' give 64
// too, which is what ends the decoder's scan. The table is built at the first call.
const unsigned char* Base64DecodeTable() {
    static unsigned char table[256];
    static bool built = false;
    if (!built) {
        std::memset(table, 64, sizeof table);
        for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(BASE64[i])] = static_cast<unsigned char>(i);
        built = true;
    }
    return table;
}

}  // namespace

int SockConnect(const char* host, uint16_t port, char* status) {
    if (!host) host = "";
    if (!StartWinsock()) return -1;
    uint32_t address = ws::inet_addr(host);
    if (address == ws::INADDR_NONE_) {
        address = SockLookupHost(host);
        if (address == 0) {
            if (status) std::snprintf(status, SOCK_STATUS_SIZE, "couldn't resolve host");
            ws::WSACleanup();
            return -1;
        }
    }
    int s = ws::socket(ws::AF_INET_, ws::SOCK_STREAM_, ws::IPPROTO_TCP_);
    if (s == ws::INVALID_SOCKET) {
        InternalError("couldn't open local socket");
        ws::WSACleanup();
        return -1;
    }
    uint32_t on = 1;
    // Set before connect, so that the connect below answers at once; WSAEWOULDBLOCK then means it
    // is under way and is not a failure.
    ws::ioctlsocket(s, ws::FIONBIO_, &on);
    if (ws::connect(s, address, ws::hton16(port)) != 0) {
        int e = ws::WSAGetLastError();
        if (e != ws::WSAEWOULDBLOCK && e != ws::WSAEINPROGRESS) {
            ws::closesocket(s);
            ws::WSACleanup();
            SetStatus(status, "failed to connect to %.60s:%d", host, port);
            return -1;
        }
    }
    SetStatus(status, "connecting to %.60s:%d", host, port);
    if (g_traceOn) TraceOpen(s);
    return s;
}

uint32_t SockLookupHost(const char* name) {
    if (!name) return 0;
    for (const CachedHost& e : g_hosts)
        if (!e.name.empty() && e.name == name) return e.address;
    ws::HostEntry found;
    if (!StartWinsock()) return 0;
    bool ok = ws::gethostbyname(name, &found);
    ws::WSACleanup();
    if (!ok || found.address == 0) return 0;
    CachedHost& slot = g_hosts[g_hostCursor];
    slot.name = name;
    slot.address = found.address;
    g_hostCursor = (g_hostCursor + 1) % HOST_CACHE_SIZE;
    return found.address;
}

const char* SockHostCacheName(int index) {
    if (index < 0 || index >= HOST_CACHE_SIZE || g_hosts[index].name.empty()) return nullptr;
    return g_hosts[index].name.c_str();
}

int SockConnected(int socket) {
    // A refused connect shows as an exception, and an error of select itself is not 0 either, so
    // both answer 1 and leave the outcome to SockConnectError.
    int n = ws::select(socket, ws::SELECT_WRITE | ws::SELECT_EXCEPT);
    return n == 0 ? 0 : 1;
}

int SockConnectError(int socket) { return ws::getsockerror(socket); }

uint32_t SockPeerAddress(int socket) {
    uint32_t address = 0;
    uint16_t port = 0;
    if (socket < 0 || ws::getpeername(socket, &address, &port) != 0) return 0;
    return ws::ntoh32(address);
}

int SockReadable(int socket) {
    int n = ws::select(socket, ws::SELECT_READ);
    return n == 0 ? 0 : 1;
}

int32_t SockSend(int socket, const void* bytes, int32_t count) {
    if (count <= 0) return 0;
    int n = ws::send(socket, bytes, count, 0);
    if (n == ws::SOCKET_ERROR) {
        int e = ws::WSAGetLastError();
        if (e == ws::WSAEWOULDBLOCK) return 0;
        DebugError(">>>> socket write error!  errno = %d <<<<\n", e);
        return -1;
    }
    // Traces the n bytes accepted, not count: the rest is still the caller's to send again and
    // would show twice.
    if (g_traceOn && n > 0) TraceSent(socket, bytes, static_cast<size_t>(n));
    return n;
}

int32_t SockRecv(int socket, void* buffer, int32_t size) {
    // A read of size 0 could give 0, which callers take for SOCK_END.
    if (size <= 0) return SOCK_WOULD_BLOCK;
    int n = ws::recv(socket, buffer, size, 0);
    if (n == ws::SOCKET_ERROR) {
        int e = ws::WSAGetLastError();
        if (e == ws::WSAEWOULDBLOCK) return SOCK_WOULD_BLOCK;
        DebugError(">>>> socket read error!  errno = %d <<<<\n", e);
        return SOCK_ERROR;
    }
    if (g_traceOn && n > 0) TraceReceived(socket, buffer, static_cast<size_t>(n));
    return n;
}

void SockClose(int socket) {
    if (socket < 0) return;
    ws::closesocket(socket);
    TraceClose(socket);
    ws::WSACleanup();
}

uint32_t SockParseDotted(const char* text) {
    if (!text) return SOCK_NO_ADDRESS;
    uint32_t address = 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *p++ != '.') return SOCK_NO_ADDRESS;
        if (*p < '0' || *p > '9') return SOCK_NO_ADDRESS;
        uint32_t n = 0;
        for (int digits = 0; *p >= '0' && *p <= '9'; ++p) {
            // Three digits at most keep n below 1000, so it cannot overflow before the test
            // against 255.
            if (++digits > 3) return SOCK_NO_ADDRESS;
            n = n * 10 + static_cast<uint32_t>(*p - '0');
        }
        if (n > 255) return SOCK_NO_ADDRESS;
        address = address << 8 | n;
    }
    return *p ? SOCK_NO_ADDRESS : address;
}

uint32_t SockParseAddr(const char* text) {
    uint32_t a = SockParseDotted(text);
    return a == SOCK_NO_ADDRESS ? 0 : a;
}

std::string SockFormatDotted(uint32_t a) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    return text;
}

uint32_t SockTicks() { return GetTickCount(); }

std::string SockLocalHostName() {
    if (!StartWinsock()) return "";
    char name[257];
    std::string local = ws::gethostname(name, sizeof name) == 0 ? name : "";
    ws::WSACleanup();
    return local;
}

const char* SockDefaultFrom() {
    // Asked at every call, ahead of the kept address, so a setting changed later takes effect.
    const char* mailAddress = LibNetSettings.mailAddress;
    if (mailAddress && *mailAddress) return mailAddress;
    if (g_haveDefaultFrom) return g_defaultFrom.c_str();
    if (!StartWinsock()) return "";
    char name[257];
    ws::HostEntry found;
    // Whatever comes out is kept, "somewhere" included: a lookup that fails here is not tried
    // again. When WinSock could not start, nothing was kept and the next call tries again.
    bool known = ws::gethostname(name, sizeof name) == 0 && ws::gethostbyname(name, &found);
    g_defaultFrom = std::string("wwwUser@") + (known ? found.name : "somewhere");
    g_haveDefaultFrom = true;
    ws::WSACleanup();
    return g_defaultFrom.c_str();
}

size_t StrBase64EncodedSize(size_t count) { return (count + 2) / 3 * 4 + 1; }

size_t StrBase64Encode(const void* bytes, size_t count, char* out, size_t capacity) {
    if (!out || capacity == 0) return 0;
    if (capacity < StrBase64EncodedSize(count)) {
        out[0] = '\0';
        return 0;
    }
    const auto* in = static_cast<const unsigned char*>(bytes);
    size_t o = 0;
    for (size_t i = 0; i < count; i += 3) {
        // Three bytes fill 24 bits from the top, missing ones as zeros, and are cut into four
        // six-bit values. The single byte 0x4D gives 19, 16 and two pads: "TQ==".
        uint32_t group = uint32_t(in[i]) << 16;
        if (i + 1 < count) group |= uint32_t(in[i + 1]) << 8;
        if (i + 2 < count) group |= in[i + 2];
        out[o++] = BASE64[group >> 18];
        out[o++] = BASE64[(group >> 12) & 63];
        out[o++] = i + 1 < count ? BASE64[(group >> 6) & 63] : '=';
        out[o++] = i + 2 < count ? BASE64[group & 63] : '=';
    }
    out[o] = '\0';
    return o;
}

size_t StrBase64Decode(const char* text, void* out, size_t capacity) {
    if (!text) return 0;
    const unsigned char* table = Base64DecodeTable();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || *p == '\t') ++p;
    size_t chars = 0;
    while (table[p[chars]] < 64) ++chars;
    auto* o = static_cast<unsigned char*>(out);
    size_t written = 0;
    uint32_t group = 0;
    int held = 0;
    for (size_t i = 0; i < chars; ++i) {
        group = group << 6 | table[p[i]];
        if (++held == 4) {
            for (int shift = 16; shift >= 0 && written < capacity; shift -= 8) o[written++] = (group >> shift) & 0xFF;
            group = 0;
            held = 0;
        }
    }
    // A final group of two or three characters stands for one or two bytes.
    if (held >= 2) {
        // Moves the bits up to where a full group has them. "TQ" leaves 1232, which shifted by 12
        // is 0x4D0000, and one byte, 0x4D, is written. A single left-over character has six bits,
        // too few for a byte, and gives nothing.
        group <<= 6 * (4 - held);
        for (int k = 0, shift = 16; k < held - 1 && written < capacity; ++k, shift -= 8)
            o[written++] = (group >> shift) & 0xFF;
    }
    return written;
}

void SockSetTrace(bool on) { g_traceOn = on; }

bool SockTraceOn() { return g_traceOn; }

void SockSetTraceFolder(const char* folder) { g_traceFolder = folder ? folder : ""; }

void SockTraceSecret(int socket) {
    // Has to come after SockConnect and before the first send: bytes already fed were masked
    // without this rule. An untraced socket has no slot and is passed over.
    if (TraceSlot* slot = TraceSlotOf(socket)) slot->mask.SetSecret();
}

std::string SockMaskLine(const char* line, bool secretQuery) {
    std::string out;
    if (!line) return out;
    CredentialMask mask;
    if (secretQuery) mask.SetSecret();
    mask.Feed(line, std::strlen(line), out);
    mask.Finish(out);
    return out;
}
