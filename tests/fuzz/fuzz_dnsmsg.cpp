// Reads arbitrary bytes as the name server's reply, and builds queries for
// arbitrary names: no read past the message, every answer one of the three,
// and a query the builder makes reads back, once marked as a reply, as a
// reply to itself without answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/dnsmsg.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void ReadReplies(const uint8_t* data, size_t size) {
    if (size < 3) return;
    static const char* const hosts[] = {"www.example.test", "a", "A.B.C"};
    const char* host = hosts[data[0] % 3];
    uint16_t id = static_cast<uint16_t>(data[1] << 8 | data[2]);
    // A heap block of exactly the reply, so the sanitizer sees any read beyond it.
    std::vector<uint8_t> msg(data + 3, data + size);
    uint32_t address = 0;
    DnsReplyResult r = DnsReadReply(msg.data(), static_cast<int32_t>(msg.size()), id, host, &address);
    Check(r == DNS_REPLY_FOUND || r == DNS_REPLY_NONE || r == DNS_REPLY_MALFORMED);
    Check(r == DNS_REPLY_FOUND || address == 0);
    if (msg.size() >= 2) (void)DnsReplyLength(msg.data(), DNS_MESSAGE_MAX);
    for (size_t pos = 0; pos < msg.size() && pos < 64; ++pos) {
        std::string name;
        int32_t end = DnsReadName(msg.data(), static_cast<int32_t>(msg.size()), static_cast<int32_t>(pos), &name);
        Check(end < 0 || (end > static_cast<int32_t>(pos) && end <= static_cast<int32_t>(msg.size())));
        Check(end < 0 || (name.size() <= 255 && !name.empty() && name.back() == '\0'));
    }
}

void BuildQueries(const uint8_t* data, size_t size) {
    if (size < 1) return;
    std::string host(reinterpret_cast<const char*>(data + 1), size - 1);
    host = host.substr(0, host.find('\0'));
    int32_t room = data[0] % 2 ? DNS_MESSAGE_MAX : data[0];
    std::vector<uint8_t> buf(static_cast<size_t>(room));
    int32_t n = DnsBuildQuery(buf.data(), room, host.c_str(), 0x1234);
    Check(n >= 0 && n <= room);
    Check(n == 0 || DnsNameIsValid(host.c_str()));
    if (n == 0) return;
    buf.resize(static_cast<size_t>(n));
    buf[2] |= 0x80;  // marked as the reply
    uint32_t address = 0;
    Check(DnsReadReply(buf.data(), n, 0x1234, host.c_str(), &address) == DNS_REPLY_NONE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadReplies(data, size);
    BuildQueries(data, size);
    return 0;
}
