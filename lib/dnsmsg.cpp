#include "lib/dnsmsg.h"

#include <chrono>
#include <cstring>
#include <sys/random.h>

namespace {

constexpr uint16_t DNS_TYPE_A = 1;
constexpr uint16_t DNS_TYPE_CNAME = 5;
constexpr uint16_t DNS_CLASS_IN = 1;
constexpr int32_t DNS_HEADER_SIZE = 12;
// A name in wire form is at most 255 bytes (RFC 1035 section 2.3.4).
constexpr size_t DNS_WIRE_NAME_MAX = 255;
// Resolvers commonly give up after this many aliases; it also bounds the
// passes over the answer records.
constexpr int DNS_CHAIN_MAX = 16;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The dotted name without the one final dot it may have.
size_t NameLength(const char* name) {
    size_t n = std::strlen(name);
    return n > 0 && name[n - 1] == '.' ? n - 1 : n;
}

// The host's name in the form DnsReadName gives, or "" when it is refused.
std::string WireName(const char* host) {
    uint8_t buf[DNS_WIRE_NAME_MAX + 2];
    uint8_t* end = DnsPutName(buf, buf + sizeof buf, host);
    if (!end) return "";
    std::string wire(reinterpret_cast<char*>(buf), static_cast<size_t>(end - buf));
    for (char& c : wire) c = Lower(c);
    return wire;
}

}  // namespace

uint16_t DnsNextQueryId() {
    uint16_t id;
    if (getrandom(&id, sizeof id, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof id)) return id;
    // Only before the kernel's pool is ready, early in a boot: the clock's
    // nanoseconds, mixed, are still no sequence a peer can follow.
    static uint64_t state = 0;
    state += static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) + 0x9E3779B97F4A7C15u;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<uint16_t>(z ^ (z >> 31));
}

uint8_t* DnsPut16(uint8_t* pos, uint8_t* end, uint16_t value) {
    if (!pos || end - pos < 2) return nullptr;
    pos[0] = static_cast<uint8_t>(value >> 8);
    pos[1] = static_cast<uint8_t>(value);
    return pos + 2;
}

uint8_t* DnsPutLabel(uint8_t* pos, uint8_t* end, const char* text, size_t length) {
    if (!pos || length > static_cast<size_t>(DNS_LABEL_MAX)) return nullptr;
    if (static_cast<size_t>(end - pos) < length + 1) return nullptr;
    *pos++ = static_cast<uint8_t>(length);
    std::memcpy(pos, text, length);
    return pos + length;
}

bool DnsNameIsValid(const char* name) {
    if (!name) return false;
    size_t n = NameLength(name);
    if (n == 0 || n > static_cast<size_t>(DNS_NAME_MAX)) return false;
    size_t label = 0;
    for (size_t i = 0; i < n; ++i) {
        if (name[i] != '.') {
            if (++label > static_cast<size_t>(DNS_LABEL_MAX)) return false;
        } else {
            if (label == 0) return false;  // a leading dot or two in a row
            label = 0;
        }
    }
    return label > 0;
}

uint8_t* DnsPutName(uint8_t* pos, uint8_t* end, const char* name) {
    if (!DnsNameIsValid(name)) return nullptr;
    size_t n = NameLength(name);
    // Whole or not at all: the name takes its length plus two bytes.
    if (!pos || static_cast<size_t>(end - pos) < n + 2) return nullptr;
    for (size_t start = 0; start < n;) {
        const char* dot = static_cast<const char*>(std::memchr(name + start, '.', n - start));
        size_t stop = dot ? static_cast<size_t>(dot - name) : n;
        pos = DnsPutLabel(pos, end, name + start, stop - start);
        start = stop + 1;
    }
    *pos++ = 0;
    return pos;
}

int32_t DnsBuildQuery(uint8_t* buffer, int32_t size, const char* host, uint16_t id) {
    if (!buffer || size <= 0) return 0;
    uint8_t* end = buffer + size;
    uint8_t* p = buffer;
    p = DnsPut16(p, end, id);
    p = DnsPut16(p, end, 0x0100);  // a standard query, recursion desired
    p = DnsPut16(p, end, 1);       // one question
    for (int i = 0; i < 3; ++i) p = DnsPut16(p, end, 0);
    p = DnsPutName(p, end, host);
    p = DnsPut16(p, end, DNS_TYPE_A);
    p = DnsPut16(p, end, DNS_CLASS_IN);
    return p ? static_cast<int32_t>(p - buffer) : 0;
}

int32_t DnsReplyLength(const uint8_t* prefix, int32_t capacity) {
    int32_t length = prefix[0] << 8 | prefix[1];
    return length == 0 || length > capacity ? -1 : length;
}

int32_t DnsGet16(const uint8_t* msg, int32_t length, int32_t pos, uint16_t* value) {
    if (pos < 0 || pos > length - 2) return -1;
    *value = static_cast<uint16_t>(msg[pos] << 8 | msg[pos + 1]);
    return pos + 2;
}

int32_t DnsGet32(const uint8_t* msg, int32_t length, int32_t pos, uint32_t* value) {
    uint16_t high, low;
    pos = DnsGet16(msg, length, pos, &high);
    pos = DnsGet16(msg, length, pos, &low);
    if (pos < 0) return -1;
    *value = static_cast<uint32_t>(high) << 16 | low;
    return pos;
}

int32_t DnsReadName(const uint8_t* msg, int32_t length, int32_t pos, std::string* name) {
    if (name) name->clear();
    size_t wire = 0;
    int32_t after = -1;       // where the name ends in place: after its first pointer
    int32_t segment = pos;    // where the labels now being read begin
    while (true) {
        if (pos < 0 || pos >= length) return -1;
        uint8_t byte = msg[pos];
        if ((byte & 0xC0) == 0xC0) {
            if (pos + 1 >= length) return -1;
            int32_t target = (byte & 0x3F) << 8 | msg[pos + 1];
            if (target >= segment) return -1;
            if (after < 0) after = pos + 2;
            pos = segment = target;
            continue;
        }
        if (byte & 0xC0) return -1;  // 01 and 10 are reserved
        if (pos + 1 + byte > length) return -1;
        wire += 1 + byte;
        if (wire > DNS_WIRE_NAME_MAX) return -1;
        if (name) {
            name->push_back(static_cast<char>(byte));
            for (int32_t i = 1; i <= byte; ++i) name->push_back(Lower(static_cast<char>(msg[pos + i])));
        }
        pos += 1 + byte;
        if (byte == 0) return after < 0 ? pos : after;
    }
}

DnsReplyResult DnsReadReply(const uint8_t* msg, int32_t length, uint16_t id, const char* host,
                            uint32_t* address) {
    uint16_t got_id, flags, questions, answers;
    int32_t pos = DnsGet16(msg, length, 0, &got_id);
    pos = DnsGet16(msg, length, pos, &flags);
    pos = DnsGet16(msg, length, pos, &questions);
    pos = DnsGet16(msg, length, pos, &answers);
    if (pos < 0 || length < DNS_HEADER_SIZE) return DNS_REPLY_MALFORMED;
    if (got_id != id || !(flags & 0x8000)) return DNS_REPLY_MALFORMED;
    if (flags & 0x000F) return DNS_REPLY_NONE;  // RCODE: the server failed or knows no such name

    std::string want = WireName(host);
    if (want.empty() || questions != 1) return DNS_REPLY_MALFORMED;
    std::string name;
    uint16_t qtype, qclass;
    pos = DnsReadName(msg, length, DNS_HEADER_SIZE, &name);
    pos = DnsGet16(msg, length, pos, &qtype);
    pos = DnsGet16(msg, length, pos, &qclass);
    if (pos < 0) return DNS_REPLY_MALFORMED;
    if (name != want || qtype != DNS_TYPE_A || qclass != DNS_CLASS_IN) return DNS_REPLY_MALFORMED;
    if (answers == 0) return DNS_REPLY_NONE;

    const int32_t first = pos;
    // Each pass looks for the name wanted; a CNAME for it makes its target
    // the name wanted and starts the next pass, so aliases may come in any order.
    for (int aliases = 0; aliases <= DNS_CHAIN_MAX; ++aliases) {
        std::string alias;
        pos = first;
        for (uint16_t i = 0; i < answers && alias.empty(); ++i) {
            uint16_t type, rclass, rdlength;
            uint32_t ttl;
            pos = DnsReadName(msg, length, pos, &name);
            pos = DnsGet16(msg, length, pos, &type);
            pos = DnsGet16(msg, length, pos, &rclass);
            pos = DnsGet32(msg, length, pos, &ttl);
            pos = DnsGet16(msg, length, pos, &rdlength);
            if (pos < 0 || rdlength > length - pos) return DNS_REPLY_MALFORMED;
            const int32_t rdata = pos;
            pos += rdlength;
            if (name != want) continue;
            if (type == DNS_TYPE_A) {
                if (rdlength != 4) return DNS_REPLY_MALFORMED;
                DnsGet32(msg, length, rdata, address);
                return DNS_REPLY_FOUND;
            }
            if (type == DNS_TYPE_CNAME) {
                // The target may point anywhere before it, but must end within its record.
                int32_t end = DnsReadName(msg, length, rdata, &alias);
                if (end < 0 || end > pos) return DNS_REPLY_MALFORMED;
            }
        }
        if (alias.empty()) return DNS_REPLY_NONE;
        want = alias;
    }
    return DNS_REPLY_NONE;
}
