// Reads arbitrary bytes as a refused store's reply, as the status line shows
// it: at most 99 characters, none of them a control byte, and nothing read
// past the reply (ASan); the same bytes after a title and the heading
// "<h1>x</h1>" show the title, then x.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/services.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Shown(std::string_view reply) {
    StoreWriter* writer = StoreCreate(403, "text/html");
    StoreWriterWrite(writer, int32_t(reply.size()), reply.data());
    StoreReader* reader = StoreOpen(StoreFinish(writer), nullptr);
    std::string text = LoadReplyText(reader);
    StoreClose(reader);
    return text;
}

void CheckText(const std::string& text) {
    Check(text.size() <= 99);
    for (char c : text) Check(static_cast<unsigned char>(c) >= ' ' && c != 0x7F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckText(Shown(input));
    std::string headed = "T<h1>x</h1>" + std::string(input);
    std::string text = Shown(headed);
    CheckText(text);
    Check(text.rfind("T x", 0) == 0);
    return 0;
}
