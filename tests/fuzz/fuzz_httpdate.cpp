// Reads arbitrary text as an HTTP date: no read past the text, and a date
// that is read and written again in the program's own form reads back the
// same, for the years that form's two digits can tell apart.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lib/http.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr uint32_t k2070 = 3155760000u;  // 1 January 2070: two-digit years stop at 2069

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    uint32_t t = HttpParseDate(text.data());
    if (t != 0 && t < k2070) Check(HttpParseDate(HttpFormatDate(t)) == t);
    return 0;
}
