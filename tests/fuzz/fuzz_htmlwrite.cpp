// Writes the page that arbitrary bytes parse to, parses that and writes it
// again, and once more.  Real pages write the same text from their first
// save on; byte soup may settle one save later (anchors standing between
// blocks are reopened by rules the first save can change), but then no save
// changes it any more.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/dm.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "lib/lhtml/writer.h"
#include "lib/memory.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

std::string ParseAndWrite(const char* data, size_t size) {
    HtmlMemory memory{data, data + size};
    HtmlDoc* doc = HtmlParse(nullptr, HtmlGetcMemory, &memory);
    char* text = HtmlWriteMemory(doc, false);
    if (!text) std::abort();
    std::string written = text;
    MemFree(text);
    HtmlDocFree(doc);
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (KitSetBoxPresenter(QuietBoxes), HtmlInitTables(), true);
    (void)init;
    auto* bytes = static_cast<char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(bytes, data, size);
    std::string first = ParseAndWrite(bytes, size);
    std::free(bytes);
    std::string second = ParseAndWrite(first.data(), first.size());
    std::string third = ParseAndWrite(second.data(), second.size());
    if (second != third) {
        std::fprintf(stderr, "not a fixed point:\n--- second\n%s\n--- third\n%s\n", second.c_str(), third.c_str());
        std::abort();
    }
    return 0;
}
