// Writes the page that arbitrary bytes parse to, parses that and writes it
// again, and once more.  A page the parser reads without any parse error
// writes the same text from its first save on; any other page may be
// normalised by its first save (the errors' notes are not written, so what
// they stood between reads differently), but from the second save on no
// save changes it any more.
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

// The page written once; *clean tells whether it parsed without any error.
std::string ParseAndWrite(const char* data, size_t size, bool* clean = nullptr) {
    HtmlMemory memory{data, data + size};
    HtmlDoc* doc = HtmlParse(nullptr, HtmlGetcMemory, &memory);
    if (clean) *clean = !(doc->flags & HTMLDOC_ERRORS);
    char* text = HtmlWriteMemory(doc, false);
    if (!text) std::abort();
    std::string written = text;
    MemFree(text);
    HtmlDocFree(doc);
    return written;
}

void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s:\n--- one\n%s\n--- the next\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (KitSetBoxPresenter(QuietBoxes), HtmlInitTables(), true);
    (void)init;
    // libFuzzer's block holds exactly the input, so a read past it is seen.
    bool clean = false;
    std::string first = ParseAndWrite(reinterpret_cast<const char*>(data), size, &clean);
    std::string second = ParseAndWrite(first.data(), first.size());
    if (clean && first != second) Fail("a page without errors changed on its second save", first, second);
    std::string third = ParseAndWrite(second.data(), second.size());
    if (second != third) Fail("not a fixed point from the second save", second, third);
    return 0;
}
