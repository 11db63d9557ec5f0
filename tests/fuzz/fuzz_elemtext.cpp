// Walks arbitrary bytes as element-marked text, the way a node's text from
// outside (a clipboard run, a damaged tree) is walked: no read past the text,
// and the walks agree with each other.  The item walk visits every item in
// order, each marker at its head, and ends at the text's end (its NUL or its
// limit); the lengths that the measuring routines answer add up to that walk;
// the markers written back with their head and payload (or through the marker
// writers, for the markers they write) give the same bytes again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/dm.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/memory.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

bool IsStart(const char* p, size_t left) {
    if (left < ELEM_MARKER_HEAD || !ElemIsMarker(p)) return false;
    TagCode code = ElemCode(p);
    return code != TAG_END && code != TAG_UNKNOWN && code != TAG_ERROR;
}

// A whole marker as the program writes it.
std::string Written(const char* p) {
    size_t payload = ElemPayloadLen(p);
    TagCode code = ElemCode(p);
    char buf[8];
    if (code == TAG_END && payload == 1) {
        ElemPutEnd(buf, static_cast<TagCode>(p[ELEM_MARKER_HEAD]));
        return std::string(buf, 5);
    }
    if (payload == 0) {
        ElemPutStart(buf, code);
        return std::string(buf, ELEM_MARKER_HEAD);
    }
    std::string m;
    m += static_cast<char>(ELEM_MARK);
    m += static_cast<char>(payload >> 8);
    m += static_cast<char>(payload & 0xFF);
    m += static_cast<char>(code);
    m.append(p + ELEM_MARKER_HEAD, payload);
    return m;
}

}  // namespace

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

    // The item walk, with the bytes written back item by item.
    std::vector<bool> boundary(size + 1, false);
    std::string rebuilt;
    int32_t depth = 0;
    bool balanced = true;
    const char* p = text;
    size_t left = size;
    for (;;) {
        boundary[static_cast<size_t>(p - text)] = true;
        size_t step = ElemItemLen(p, left);
        if (step == 0) break;
        Check(step <= left);
        if (!ElemIsMarker(p)) {
            Check(step == 1);
            rebuilt += *p;
        } else if (left < ELEM_MARKER_HEAD || ElemPayloadLen(p) + ELEM_MARKER_HEAD > left) {
            // A marker that runs past the text is cut at its end.
            Check(step == left);
            rebuilt.append(p, step);
        } else {
            Check(step == ElemPayloadLen(p) + ELEM_MARKER_HEAD);
            rebuilt += Written(p);
        }
        // A marker whose head is whole counts for the balance by its code.
        if (ElemIsMarker(p) && step >= ELEM_MARKER_HEAD) {
            if (ElemCode(p) == TAG_END) {
                if (depth == 0) balanced = false;
                --depth;
            } else if (HtmlIsContainer(ElemCode(p))) {
                ++depth;
            }
        }
        p += step;
        left -= step;
    }
    const size_t len = static_cast<size_t>(p - text);
    Check(left == 0 || *p == '\0');
    Check(rebuilt == std::string(text, len));
    Check(ElemTextEnd(text, size) == p && ElemTextLen(text, size) == len);
    Check(ElemIsPlain(text, size) == (std::memchr(text, ELEM_MARK, len) == nullptr));
    Check(ElemIsBalanced(text, len) == (balanced && depth == 0));

    // The walk by form controls: the same end, each step over whole items.
    const char* q = text;
    left = size;
    for (size_t step; (step = ElemItemSpan(q, left)) != 0; q += step, left -= step) {
        Check(step >= ElemItemLen(q, left) && step <= left);
        Check(boundary[static_cast<size_t>(q - text) + step]);
        bool control = IsStart(q, left) && (ElemCode(q) == TAG_TEXTAREA || ElemCode(q) == TAG_SELECT);
        Check(control ? q + step == ElemSkipElement(q, left) : step == ElemItemLen(q, left));
    }
    Check(q == p);

    char buf[64] = "";
    q = text;
    left = size;
    for (size_t step; (step = ElemItemLen(q, left)) != 0; q += step, left -= step) {
        // An element ends at an item of the walk after its start, within the text.
        const char* end = ElemSkipElement(q, left);
        if (IsStart(q, left)) {
            Check(end > q && end <= p && boundary[static_cast<size_t>(end - text)]);
        } else {
            Check(end == q);
        }
        (void)ElemTakesPosition(q, left);
        (void)ElemIsFormControl(q, left);
        (void)ElemSameAttrs(q, &node, left);
        // An attribute is found inside the marker's payload, its value cut to the buffer.
        const char* after = nullptr;
        const char* attr = ElemGetAttrEnd(q, buf, sizeof buf, "HREF", &after, left);
        Check(std::strlen(buf) < sizeof buf);
        if (attr) Check(attr >= q + ELEM_MARKER_HEAD && attr < q + step && after >= attr && after <= q + step);
    }

    // The elements open at an offset stand at items of the walk, in order.
    for (size_t offset : {size_t(0), len / 2, len, size}) {
        ElemNesting n;
        ElemGetNesting(&node, offset, &n);
        Check(n.count >= 0 && n.count <= n.capacity);
        for (int32_t i = 0; i < n.count; ++i) {
            size_t at = static_cast<size_t>(n.positions[i] - text);
            Check(at < std::min(offset, size) && boundary[at] && ElemIsMarker(n.positions[i]) &&
                  ElemCode(n.positions[i]) == n.codes[i]);
            if (i > 0) Check(n.positions[i] > n.positions[i - 1]);
        }
        MemFree(n.codes);
        MemFree(n.positions);
    }
    const char* attr = HtmlFindAttr(text, static_cast<ptrdiff_t>(size), 0, buf, sizeof buf, "SRC");
    Check(!attr || (attr >= text && attr < text + size));
    Check(std::strlen(buf) < sizeof buf);
    MemFree(text);
    return 0;
}
