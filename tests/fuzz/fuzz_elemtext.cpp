// Walks arbitrary bytes as element-marked text, the way a node's text from
// outside (a clipboard run, a damaged tree) is walked: no read past the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/dm.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/memory.h"

namespace {
void QuietBoxes(KitBoxKind, const char*) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (KitSetBoxPresenter(QuietBoxes), HtmlInitTables(), true);
    (void)init;
    // Exactly the bytes and their NUL, so the sanitizer sees any read beyond them.
    auto* text = static_cast<char*>(myalloc(size + 1));
    if (size) std::memcpy(text, data, size);
    Elem node{};
    node.text = text;
    node.length = static_cast<int32_t>(size);
    node.capacity = static_cast<int32_t>(size + 1);
    node.code = TAG_P;

    size_t len = ElemTextLen(text, size);
    (void)ElemIsPlain(text, size);
    (void)ElemIsBalanced(text, len);
    char buf[64];
    const char* p = text;
    size_t left = size;
    while (left > 0) {
        size_t step = ElemItemSpan(p, left);
        if (step == 0) break;
        (void)ElemTakesPosition(p, left);
        (void)ElemIsFormControl(p, left);
        (void)ElemSkipElement(p, left);
        (void)ElemSameAttrs(p, &node, left);
        (void)ElemGetAttr(p, buf, sizeof buf, "HREF", left);
        p += step;
        left -= step;
    }
    for (size_t offset : {size_t(0), size / 2, size}) {
        ElemNesting n;
        ElemGetNesting(&node, offset, &n);
        MemFree(n.codes);
        MemFree(n.positions);
    }
    (void)HtmlFindAttr(text, static_cast<ptrdiff_t>(size), 0, buf, sizeof buf, "SRC");
    MemFree(text);
    return 0;
}
