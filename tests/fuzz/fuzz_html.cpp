// Parses arbitrary bytes as a page: whatever they hold, the parse ends with a
// tree whose paragraph texts are whole markers and characters within the
// paragraph limit (a larger one for a paragraph holding a SELECT), and reads nothing past the input.  Bytes in memory are read
// straight from where they stand, any other source one byte at a time: both
// must give the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/dm.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "tests/support/htmldump.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

// Does the text hold a SELECT's start marker?  Only such a paragraph may pass
// the paragraph limit, so that the list keeps all its options.
bool HoldsSelect(const char* text, size_t len) {
    for (size_t at = 0; at < len; at += ElemItemLen(text + at, len - at))
        if (ElemIsMarker(text + at) && len - at >= ELEM_MARKER_HEAD && ElemCode(text + at) == TAG_SELECT) return true;
    return false;
}

void CheckText(const Elem* node) {
    if (!node->text) return;
    size_t len = static_cast<size_t>(node->length);
    size_t max = len + 1 > HTML_PARAGRAPH_MAX && HoldsSelect(node->text, len) ? HTML_SELECT_PARAGRAPH_MAX : HTML_PARAGRAPH_MAX;
    if (len + 1 > max || node->capacity < node->length + 1 || node->text[len] != '\0')
        std::abort();
    // Every marker lies wholly inside the text.
    size_t at = 0;
    while (at < len) {
        const char* p = node->text + at;
        if (*p == '\0') std::abort();
        size_t step = ElemIsMarker(p) ? ELEM_MARKER_HEAD + (len - at >= ELEM_MARKER_HEAD ? ElemPayloadLen(p) : 0) : 1;
        if (at + step > len) std::abort();
        at += step;
    }
}

void CheckTree(const Elem* list) {
    // Iteratively, as a hostile page may nest deeply.
    const Elem* node = list;
    while (node) {
        CheckText(node);
        if (node->children) {
            if (node->children->parent != node) std::abort();
            node = node->children;
            continue;
        }
        while (node && !node->next) node = node->parent;
        if (node) node = node->next;
    }
}

std::string Parse(const char* bytes, size_t size, HtmlSource source) {
    size_t consumed = 0;
    HtmlDoc* doc = HtmlParseBytes(bytes, size, "http://host/dir/page.html", source, &consumed);
    CheckTree(doc->tree);
    std::string dump = HtmlDumpDocument(doc) + std::to_string(consumed);
    HtmlDocFree(doc);
    return dump;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (KitSetBoxPresenter(QuietBoxes), HtmlInitTables(), true);
    (void)init;
    // libFuzzer hands over a heap block of exactly the input's bytes, so the
    // sanitizer sees any read beyond them.
    const char* bytes = reinterpret_cast<const char*>(data);
    if (Parse(bytes, size, HtmlGetcMemory) != Parse(bytes, size, HtmlGetcByteAtATime)) std::abort();
    return 0;
}
