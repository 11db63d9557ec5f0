// Writes the page that arbitrary bytes parse to, parses that and writes it
// again, and once more.  Real pages write the same text from their first
// save on; byte soup may settle one save later (anchors standing between
// blocks are reopened by rules the first save can change), but then no save
// changes it any more.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    // libFuzzer's block holds exactly the input, so a read past it is seen.
    std::string first = ParseAndWrite(reinterpret_cast<const char*>(data), size);
    std::string second = ParseAndWrite(first.data(), first.size());
    std::string third = ParseAndWrite(second.data(), second.size());
    if (second != third) {
        std::fprintf(stderr, "not a fixed point:\n--- second\n%s\n--- third\n%s\n", second.c_str(), third.c_str());
        std::abort();
    }
    return 0;
}
