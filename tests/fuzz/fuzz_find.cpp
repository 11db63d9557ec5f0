// Searches of any page for any text with any options.  The first byte holds
// the options (bit 0 ignore case, 1 word start, 2 word end), the search text
// runs to the first newline (at most 12 bytes), the page follows.
// - Forwards from the top, each search going on from the hit before, the
//   hits come in document order, each in one Elem's text, from an item's
//   start to an item's end, its characters (markers passed over) the search
//   text's, a word start where one is asked.
// - Backwards from the end of the page, each search going on from the hit
//   before, every forward hit is met as well; for a text that cannot overlap
//   itself (no proper prefix equal to a suffix) both meet the same hits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/find.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

unsigned char Fold(unsigned char c, bool ignoreCase) {
    return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

Elem* Next(Elem* e) {
    if (e->children) return e->children;
    for (; e; e = e->parent)
        if (e->next) return e->next;
    return nullptr;
}

std::set<int32_t> ItemStarts(const Elem* e) {
    std::set<int32_t> starts{0};
    const size_t limit = ElemTextLimit(e);
    for (size_t at = 0; at < limit;) {
        size_t n = ElemItemSpan(e->text + at, limit - at);
        if (!n) break;
        at += n;
        starts.insert(int32_t(at));
    }
    return starts;
}

bool CanOverlap(const FindQuery& q) {
    const size_t n = q.text.size();
    for (size_t k = 1; k < n; ++k) {
        bool same = true;
        for (size_t i = 0; i < k && same; ++i)
            same = Fold(q.text[i], q.ignoreCase) == Fold(q.text[n - k + i], q.ignoreCase);
        if (same) return true;
    }
    return false;
}

void CheckHit(const FindHit& hit, const FindQuery& q, const std::map<const Elem*, int>& order) {
    Check(hit.elem && hit.elem->text && order.count(hit.elem), "a hit lies in an Elem of the page with text");
    std::set<int32_t> starts = ItemStarts(hit.elem);
    Check(starts.count(hit.start) && starts.count(hit.end) && hit.start < hit.end, "a hit runs item to item");
    std::string chars;
    const char* t = hit.elem->text;
    for (int32_t at = hit.start; at < hit.end;) {
        size_t n = ElemItemSpan(t + at, size_t(hit.end - at));
        Check(n > 0, "a hit's items are whole");
        if (!ElemIsMarker(t + at)) chars += char(Fold(static_cast<unsigned char>(t[at]), q.ignoreCase));
        at += int32_t(n);
    }
    std::string want;
    for (unsigned char c : q.text) want += char(Fold(c, q.ignoreCase));
    Check(chars == want, "a hit's characters are the search text's");
    Check(!ElemIsMarker(t + hit.start), "a hit begins with a character");
    if (q.wordStart) Check(FindAtWordStart(t, t + hit.start) == 1, "a hit begins a word");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    FindQuery query;
    query.ignoreCase = data[0] & 1;
    query.wordStart = data[0] & 2;
    query.wordEnd = data[0] & 4;
    size_t newline = input.find('\n', 1);
    if (newline == std::string::npos || newline == 1 || newline > 13) return 0;
    query.text = input.substr(1, newline - 1);
    if (query.text.find('\0') != std::string::npos || query.text.find('\x7f') != std::string::npos) return 0;
    const std::string page = input.substr(newline + 1);

    HtmlMemory memory{page.data(), page.data() + page.size()};
    HtmlDoc* doc = HtmlParse(nullptr, HtmlGetcMemory, &memory);
    Elem* root = doc->tree;
    std::map<const Elem*, int> order;
    int count = 0;
    for (Elem* e = root; e; e = Next(e)) order[e] = count++;

    std::vector<std::pair<int, int32_t>> forward;
    FindHit hit;
    for (bool more = root && FindScanForward(root, 0, query, &hit); more;
         more = FindScanForward(hit.elem, hit.end, query, &hit)) {
        CheckHit(hit, query, order);
        std::pair<int, int32_t> at{order[hit.elem], hit.start};
        Check(forward.empty() || forward.back() < at, "forward hits come in document order");
        forward.push_back(at);
        Check(forward.size() <= page.size(), "forward hits end");
    }
    std::set<std::pair<int, int32_t>> backward;
    Elem* last = FindLastElem(root);
    for (bool more = last && FindScanBackward(root, last, -1, query, &hit); more;
         more = FindScanBackward(root, hit.elem, hit.start, query, &hit)) {
        CheckHit(hit, query, order);
        std::pair<int, int32_t> at{order[hit.elem], hit.start};
        Check(backward.empty() || at < *backward.begin(), "backward hits come in reverse order");
        backward.insert(at);
        Check(backward.size() <= page.size(), "backward hits end");
    }
    for (const auto& at : forward) Check(backward.count(at) == 1, "every forward hit is met backwards");
    if (!CanOverlap(query)) Check(backward.size() == forward.size(), "a text that cannot overlap: the same hits");
    HtmlDocFree(doc);
    return 0;
}
