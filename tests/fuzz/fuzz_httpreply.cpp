// Reads arbitrary bytes as the status line and header lines of a reply, the
// way they arrive from a server: no read past a line, and every field the
// lines set stays within its range.
#include <cstddef>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/http.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr uint32_t kLastTime = 4291747199u;  // 31 December 2105, 23:59:59

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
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
    for (uint32_t t : {header.date, header.modified, header.expires}) Check(t <= kLastTime);
    Check(header.lengthGiven || header.length == 0);
    if (header.type) Check(header.type->find('\0') == std::string::npos);
    return 0;
}
