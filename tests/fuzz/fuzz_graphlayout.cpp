// Builds a Sitebox graph from bytes (members, ghosts and external pages,
// links of every kind, Up and Style pages, fixed nodes) and lays it out in
// both kinds: every node is 32 x 32; a fixed node stays where it was (but in
// the tree, where one the tree walk does not reach joins its column); every
// other node lies inside the extent; and repeated layouts settle where each
// places every node as the one before.  UBSan catches any overflow on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/dm.h"
#include "sitebox/services.h"
#include "tests/support/sitegraph.h"

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    int32_t wide() {
        int32_t hi = int8_t(next());
        return hi * 4096 + next() * 16;
    }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

bool Square(const SiteboxRect& r) { return r.right - r.left == 32 && r.bottom - r.top == 32; }

void CheckLayout(Sitebox* box, const std::vector<SiteboxRect>& fixedBefore) {
    SiteboxWin* win = box->window;
    bool tree = box->graphKind == SITEBOX_GRAPH_TREE;
    size_t i = 0;
    for (SiteboxPage* p = box->firstPage; p; p = p->next, ++i) {
        Check(Square(p->node));
        if (p->flags & SITEBOX_PAGE_FIXED) {
            const SiteboxRect& was = fixedBefore[i];
            bool kept = p->node.left == was.left && p->node.top == was.top;
            Check(kept || (tree && p->node.left == p->level * 64 + 32));
            continue;
        }
        Check(p->node.left >= 0 && p->node.top >= 0);
        Check(p->node.right <= win->contentWidth && p->node.bottom <= win->contentHeight);
    }
}

std::vector<SiteboxRect> Nodes(Sitebox* box) {
    std::vector<SiteboxRect> nodes;
    for (SiteboxPage* p = box->firstPage; p; p = p->next) nodes.push_back(p->node);
    return nodes;
}

bool Same(const std::vector<SiteboxRect>& a, const std::vector<SiteboxRect>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (KitSetBoxPresenter(QuietBoxes), true);
    (void)quiet;
    Bytes in(data, size);
    int16_t kind = in.next() & 1 ? SITEBOX_GRAPH_RADIAL : SITEBOX_GRAPH_TREE;
    int count = 1 + in.next() % 48;
    Sitebox* box = SiteboxNew("/fuzz/site");
    std::vector<SiteboxPage*> pages;
    for (int i = 0; i < count; ++i) {
        uint8_t how = in.next();
        std::string name = "p" + std::to_string(i) + ".html";
        uint16_t flags = how & 1 ? SITEBOX_PAGE_MEMBER : 0;
        if (how & 2) {
            name = "http://far.example/" + name;
            flags = SITEBOX_PAGE_EXTERNAL;
        }
        pages.push_back(testsupport::GraphPage(box, name.c_str(), flags, how & 4 ? "image/gif" : "text/html"));
        if (how & 8) testsupport::GraphFix(pages.back(), in.wide(), in.wide());
    }
    while (in.more()) {
        uint8_t op = in.next();
        SiteboxPage* a = pages[in.next() % pages.size()];
        SiteboxPage* b = pages[in.next() % pages.size()];
        switch (op & 3) {
        case 0: testsupport::GraphLink(a, b, uint16_t(op >> 2) & SITEBOX_LINK_KINDS); break;
        case 1:
            if (!a->upPage) testsupport::GraphUp(a, b);
            if (op & 4) a->flags |= SITEBOX_PAGE_UP_LINKS_HERE;
            break;
        case 2:
            if (!a->stylePage) testsupport::GraphStyle(a, b);
            break;
        default: testsupport::GraphFix(a, in.wide(), in.wide()); break;
        }
    }
    SiteboxWin* win = SiteboxWinNew(box);
    for (int16_t k : {kind, int16_t(1 - kind)}) {
        std::vector<SiteboxRect> fixed = Nodes(box);
        GraphLayout(win, k);
        CheckLayout(box, fixed);
        GraphLayout(win, k);
        CheckLayout(box, fixed);
        // Layouts settle: one places every node where the one before did.
        // Not always the third: a page's level from the layout before is
        // read while its Up page is placed, and a fixed node keeps its
        // level and placed mark, so a few layouts may pass first.
        std::vector<SiteboxRect> before = Nodes(box);
        bool settled = false;
        for (int round = 0; round < 6 && !settled; ++round) {
            GraphLayout(win, k);
            CheckLayout(box, fixed);
            std::vector<SiteboxRect> now = Nodes(box);
            settled = Same(now, before);
            before = now;
        }
        Check(settled);
    }
    // A page added afterwards is placed inside the grown extent.
    SiteboxPage* late = testsupport::GraphPage(box, "late.html", SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_NEW);
    testsupport::GraphLink(pages[0], late, pages.size() % 2 ? SITEBOX_LINK_IN_LIST : 0);
    GraphPlaceNewPages(box);
    Check(Square(late->node) && !(late->flags & SITEBOX_PAGE_NEW));
    Check(late->node.right <= win->contentWidth + 64 && late->node.bottom <= win->contentHeight + 52);
    SiteboxDelete(box);
    return 0;
}
