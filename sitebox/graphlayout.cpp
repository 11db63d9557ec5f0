/*
 * Works out where each page of a Sitebox stands in its window's graph, either as a tree of columns
 * growing rightwards or as concentric rings. A full layout runs three steps in a fixed order:
 * AssignLevels gives pages a level, OrderLevels strings each level's pages on a chain so that
 * linked pages become neighbours, and PlaceNodes turns the chains into rectangles and titles. The
 * steps hand over their results through the page fields and the window's per-level arrays, so each
 * relies on the one before. Pages that are external or that no walk reaches go on two chains of
 * their own. A new page can be appended to the chains of an earlier layout; where that is
 * impossible, the whole graph is laid out again.
 */
#include "sitebox/graphlayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/vobj.h"
#include "lib/memory.h"
#include "lib/xlocal/names.h"
#include "sitebox/graph.h"

namespace {

constexpr int32_t NODE = SITEBOX_NODE_SIZE;
constexpr int32_t RING_PITCH = 62;    // arc length a ring gives each node when it sizes the ring
constexpr int32_t ARC_PITCH = 72;     // arc length between neighbouring nodes
constexpr int32_t RING_LEAST = 64;    // a ring smaller than 62 becomes this
constexpr int32_t RING_GAP = 107;     // least distance between neighbouring rings
// The angles are these constants, not multiples of pi: the rings' starting
// points and steps depend on them.
constexpr double TURN = 6.28;
constexpr double HALF_TURN = 3.14;
// The leftmost point of a ring. Since tops grow downwards, rising angles run from there over the
// top and on to the right.
constexpr double RING_START = -3.14;
// Three quarters of HALF_TURN, the lower left. PlaceOuterArc counts down from here, so the arc
// passes the bottom and the right and stops short of the upper right.
constexpr double ARC_START = 2.355;

bool Has(const SiteboxPage* p, uint16_t flag) { return (p->flags & flag) != 0; }
bool Placed(const SiteboxPage* p) { return Has(p, SITEBOX_PAGE_PLACED); }
bool Fixed(const SiteboxPage* p) { return Has(p, SITEBOX_PAGE_FIXED); }
bool External(const SiteboxPage* p) { return Has(p, SITEBOX_PAGE_EXTERNAL); }
// The walks skip pages that carry the flag, so the first level a page gets in a layout holds until
// SpreadRings, and cycles of links come to an end.
void Place(SiteboxPage* p, int32_t level) {
    p->level = level;
    p->flags |= SITEBOX_PAGE_PLACED;
}
bool Radial(const SiteboxWin* win) { return win->sitebox->graphKind == SITEBOX_GRAPH_RADIAL; }

void SetNode(SiteboxPage* p, int64_t left, int64_t top) {
    p->node.left = int32_t(left);
    p->node.top = int32_t(top);
    p->node.right = int32_t(left + NODE);
    p->node.bottom = int32_t(top + NODE);
}

// The level's slot of a per-level array, or null beyond what they hold.
SiteboxPage** Head(SiteboxWin* win, int32_t level) {
    return level >= 0 && level <= win->levelCapacity && level <= win->deepestLevel ? &win->levelHeads[level]
                                                                                  : nullptr;
}

// levelCapacity is the highest usable index, not a count, and -1 means no arrays yet. Growing from
// 3 to 5 makes six slots and clears only 4 and 5; the arrays never shrink. Growing may move them,
// so a pointer into an array must not be held across this call.
void Grow(SiteboxWin* win, int32_t deepest) {
    if (deepest <= win->levelCapacity) return;
    size_t n = size_t(deepest) + 1;
    auto grow = [n](auto*& array) {
        using T = std::remove_reference_t<decltype(*array)>;
        // myrealloc ends the program when no memory can be found.
        array = static_cast<T*>(myrealloc(array, n * sizeof(T)));
    };
    grow(win->levelHeads);
    grow(win->levelCursors);
    grow(win->levelCounts);
    grow(win->ringRadii);
    for (size_t i = size_t(win->levelCapacity + 1); i < n; ++i) {
        win->levelHeads[i] = win->levelCursors[i] = nullptr;
        win->levelCounts[i] = win->ringRadii[i] = 0;
    }
    win->levelCapacity = deepest;
}

// Without a valid graph window the three metrics stay 0, so titles can still be placed, only
// without height.
void Fonts(SiteboxWin* win, int* leading, int* ascent, int* descent) {
    *leading = *ascent = *descent = 0;
    if (win->graph && xvt_vobj_is_valid(win->graph)) xvt_dwin_get_font_metrics(win->graph, leading, ascent, descent);
}

// The state of one full layout.
class Layout {
public:
    // Takes a snapshot of the page list, so no page may be added or freed while the object lives.
    explicit Layout(SiteboxWin* win) : win_(win), box_(win->sitebox) {
        for (SiteboxPage* p = box_->firstPage; p; p = p->next) {
            order_[p] = int32_t(pages_.size());
            pages_.push_back(p);
        }
    }

    void AssignLevels();
    void OrderLevels();
    void PlaceNodes();

private:
    int32_t LevelUpChildren(SiteboxPage* page);
    bool LevelInlineTargets(int32_t& deepest);
    bool LevelListTargets(int32_t& deepest);
    int32_t SpreadRings(int32_t deepest);
    void ChainLoose(bool external);
    void ChainLevels();
    void ChainSubtree(SiteboxPage* page);
    bool Qualifies(const SiteboxPage* p, bool external) const {
        return !Has(p, SITEBOX_PAGE_CHAINED) && (external ? External(p) && !Fixed(p) : p->level == -1);
    }
    // A page of the level not chained yet, which a page of the level chained
    // last links to, first in list order; null when there is none.
    SiteboxPage* LinkedRoot(int32_t level);
    SiteboxPage* FirstOfLevel(int32_t level);
    int32_t PlaceTreeSubtree(SiteboxPage* page, int32_t y);
    void PlaceRing(int32_t level, int32_t centre);
    void PlaceOuterArc(int32_t centre);
    void PlaceLoose(int64_t width, int64_t height);

    SiteboxWin* win_;
    Sitebox* box_;
    std::vector<SiteboxPage*> pages_;
    // Each page's index in pages_, used to break ties in list order and to index the moved flags
    // in PlaceNodes.
    std::unordered_map<const SiteboxPage*, int32_t> order_;
    // The pages of each level in list order while the chains are built, and
    // how far each level's first unchained page lies.
    std::vector<std::vector<SiteboxPage*>> byLevel_;
    std::vector<size_t> levelStart_;
};

// Levels.

int32_t Layout::LevelUpChildren(SiteboxPage* page) {
    int32_t deepest = page->level;
    int32_t child = Radial(win_) && page == box_->firstPage ? page->level : page->level + 1;
    for (SiteboxLink* l = page->upReferrers; l; l = l->next) {
        SiteboxPage* c = l->page;
        if (!c || Placed(c)) continue;
        Place(c, child);
        deepest = std::max(deepest, LevelUpChildren(c));
    }
    return deepest;
}

// Places the targets of source and action links, and style pages, one level below the page that
// uses them. Returns whether anything was placed, which makes AssignLevels go round again.
bool Layout::LevelInlineTargets(int32_t& deepest) {
    bool any = false;
    // Runs from the deepest level up, so a page placed at i + 1 is not itself looked at in this
    // pass. Its own targets wait for the next call.
    for (int32_t i = deepest; i >= 0; --i) {
        for (SiteboxPage* q : pages_) {
            if (!Placed(q) || q->level != i) continue;
            for (SiteboxLink* l = q->linksOut; l; l = l->next) {
                if (!(l->flags & (SITEBOX_LINK_SOURCE | SITEBOX_LINK_ACTION)) || !l->page || Placed(l->page)) continue;
                Place(l->page, i + 1);
                deepest = std::max(deepest, i + 1);
                any = true;
            }
            if (SiteboxPage* s = q->stylePage; s && !Placed(s)) {
                Place(s, i + 1);
                deepest = std::max(deepest, i + 1);
                any = true;
            }
        }
    }
    return any;
}

// Places the targets of list links one level down, each with its Up children.
bool Layout::LevelListTargets(int32_t& deepest) {
    bool any = false;
    // The bound is read anew each time round. Pages placed here push deepest up, and their own
    // list links are followed in the same pass.
    for (int32_t i = 0; i <= deepest; ++i) {
        for (SiteboxPage* q : pages_) {
            if (!Placed(q) || q->level != i) continue;
            for (SiteboxLink* l = q->linksOut; l; l = l->next) {
                SiteboxPage* t = l->page;
                if (!(l->flags & SITEBOX_LINK_IN_LIST) || !t || Placed(t)) continue;
                Place(t, i + 1);
                deepest = std::max({deepest, i + 1, LevelUpChildren(t)});
                any = true;
            }
        }
    }
    return any;
}

// Splits rings that are too crowded for the ring inside them and returns the new deepest level.
// Higher levels lie further in, so the walk goes from the innermost ring outwards, with b holding
// the size of the ring just inside. Moved pages go inwards, and rings already handled are pushed
// in to make room.
int32_t Layout::SpreadRings(int32_t deepest) {
    int32_t result = deepest, b = 0;
    SiteboxPage* home = box_->firstPage;
    for (int32_t i = deepest; i >= 0; --i) {
        int32_t c = 0;
        for (SiteboxPage* p : pages_)
            if (!External(p) && p->level == i) ++c;
        // A user-fixed page keeps its level: moving it outward at every
        // layout of a crowded ring would carry the pages placed from it along.
        auto movable = [&](SiteboxPage* p) { return !External(p) && !Fixed(p); };
        // Far too many: the ring becomes three. With b = 0 and c = 50, n is 8 and m is 16, so 8
        // pages go two rings in, 16 go one ring in and 26 stay. b then becomes 27, the larger of
        // 26 and b + 27.
        if (c > b * 5 / 2 + 40) {
            result += 2;
            int32_t n = c * (b + 9) / (b * 3 + 54), m = c * (b + 18) / (b * 3 + 54);
            b = c - n - m > b + 27 ? c - n - m : b + 27;
            int32_t seen = 0;
            for (SiteboxPage* p : pages_) {
                if (!movable(p)) continue;
                if (p->level > i) {
                    p->level += 2;
                } else if (p->level == i && p != home) {
                    // The first n pages in list order go furthest in. The home page is not counted
                    // in seen and keeps level 0.
                    if (seen < n) p->level += 2;
                    else if (seen < n + m) p->level += 1;
                    ++seen;
                }
            }
        } else if (c > b * 3 / 2 + 18) {
            result += 1;
            int32_t n = c * (b + 9) / (b * 2 + 27);
            b = c - n > b + 18 ? c - n : b + 18;
            int32_t seen = 0;
            for (SiteboxPage* p : pages_) {
                if (!movable(p)) continue;
                if (p->level > i) {
                    p->level += 1;
                } else if (p->level == i && p != home) {
                    if (seen < n) p->level += 1;
                    ++seen;
                }
            }
        } else {
            b = c;
        }
    }
    return result;
}

// Gives levels in rounds. First come the pages hanging from home, then inline and list targets
// with the Up pages they bring in, and last the pages reached by plain links. What is left gets
// level -1.
void Layout::AssignLevels() {
    win_->externalChain = win_->unplacedChain = nullptr;
    int32_t minUp = Radial(win_) ? 0 : 1;
    for (SiteboxPage* p : pages_) {
        // External pages count as placed from the start, so the walks never give them a level. A
        // fixed page that was placed before keeps its flag and thus its level, while the others
        // start afresh.
        if (External(p)) p->flags |= SITEBOX_PAGE_PLACED;
        else if (!Fixed(p)) p->flags &= uint16_t(~SITEBOX_PAGE_PLACED);
    }
    SiteboxPage* home = box_->firstPage;
    if (!home) return;
    Place(home, 0);
    int32_t deepest;
    if (!Radial(win_)) {
        deepest = LevelUpChildren(home);
    } else {
        deepest = 0;
        for (SiteboxLink* l = home->linksOut; l; l = l->next) {
            SiteboxPage* t = l->page;
            if (!t || Placed(t) || (l->flags & (SITEBOX_LINK_ACTION | SITEBOX_LINK_SOURCE))) continue;
            // A page whose Up page is some other page is not drawn onto the home ring; it is left
            // to be placed from there.
            if (t->upPage && t->upPage != home) continue;
            Place(t, 0);
            deepest = std::max(deepest, LevelUpChildren(t));
        }
        if (SiteboxPage* s = home->stylePage; s && !Placed(s)) {
            Place(s, 1);
            deepest = std::max({deepest, 1, LevelUpChildren(s)});
        }
    }
    // Each further round follows the placing of at least one page that had no level, and a placed
    // page is not placed again, so the loop ends.
    for (;;) {
        bool changed = LevelInlineTargets(deepest);
        if (!Radial(win_)) changed = LevelListTargets(deepest) || changed;
        if (changed) {
            for (SiteboxPage* p : pages_) {
                SiteboxPage* up = p->upPage;
                if (!up || Placed(up)) continue;
                // An Up page goes one level above the page that named it, but not above minUp. In
                // a tree, a page at level 3 puts it at 2 and a page at level 1 puts it at 1 as
                // well, which keeps it out of column 0.
                Place(up, p->level > minUp ? p->level - 1 : minUp);
                deepest = std::max(deepest, LevelUpChildren(up));
            }
            continue;
        }
        // Reached only when the inline and list walks found nothing more. A page that a placed
        // page links to then takes that page's own level, not one deeper.
        bool placed = false;
        for (SiteboxPage* p : pages_) {
            if (Placed(p) || !p->linksIn) continue;
            SiteboxLink* taken = nullptr;
            for (SiteboxLink* l = p->linksIn; l && !taken; l = l->next)
                if (l->page && Placed(l->page) && !(l->flags & (SITEBOX_LINK_ACTION | SITEBOX_LINK_SOURCE))) taken = l;
            // Source and action links serve as a last resort, and only while this pass has placed
            // nothing. Otherwise the next round gets the chance to find a better link first.
            if (!taken && !placed)
                for (SiteboxLink* l = p->linksIn; l && !taken; l = l->next)
                    if (l->page && Placed(l->page)) taken = l;
            if (!taken) continue;
            Place(p, taken->page->level);
            deepest = std::max({deepest, p->level, LevelUpChildren(p)});
            placed = true;
        }
        if (!placed) break;
    }
    if (Radial(win_)) deepest = SpreadRings(deepest);
    // -1 is what Qualifies looks for when ChainLoose gathers the unplaced pages.
    for (SiteboxPage* p : pages_)
        if (!Placed(p)) p->level = -1;
    // The arrays must reach the new depth before deepestLevel says so, since the later steps index
    // them up to that level.
    Grow(win_, deepest);
    win_->deepestLevel = deepest;
}

// Chains.

void Layout::ChainLoose(bool external) {
    SiteboxPage*& head = external ? win_->externalChain : win_->unplacedChain;
    SiteboxPage* tail = head;
    while (tail && tail->chain) tail = tail->chain;
    // Sets the chained flag at once. Qualifies then refuses the page, so it cannot be appended
    // twice and the search below runs dry.
    auto append = [&](SiteboxPage* p) {
        p->flags |= SITEBOX_PAGE_CHAINED;
        p->chain = nullptr;
        (tail ? tail->chain : head) = p;
        tail = p;
    };
    for (SiteboxPage* p : pages_) {
        if (!Qualifies(p, external)) continue;
        append(p);
        // Then the pages p links to, one at a time: one that links back
        // first, else the last that qualifies.
        for (;;) {
            SiteboxPage* next = nullptr;
            for (SiteboxLink* l = p->linksOut; l; l = l->next) {
                if (!l->page || !Qualifies(l->page, external)) continue;
                if (l->flags & SITEBOX_LINK_BACK) {
                    next = l->page;
                    break;
                }
                next = l->page;
            }
            if (!next) break;
            append(next);
        }
    }
}

// The chain is built by putting pages in front, so its head is the page chained last.
SiteboxPage* Layout::LinkedRoot(int32_t level) {
    SiteboxPage* last = win_->levelHeads[level];
    if (!last) return nullptr;
    SiteboxPage* best = nullptr;
    for (SiteboxLink* l = last->linksOut; l; l = l->next) {
        SiteboxPage* t = l->page;
        if (!t || t->level != level || Has(t, SITEBOX_PAGE_CHAINED)) continue;
        if (!best || order_[t] < order_[best]) best = t;
    }
    return best;
}

// The start index only moves forward. That is enough because no chained flag is cleared while the
// chains are built, and it spares a rescan of the level for every root.
SiteboxPage* Layout::FirstOfLevel(int32_t level) {
    std::vector<SiteboxPage*>& list = byLevel_[size_t(level)];
    size_t& start = levelStart_[size_t(level)];
    while (start < list.size() && Has(list[start], SITEBOX_PAGE_CHAINED)) ++start;
    return start < list.size() ? list[start] : nullptr;
}

namespace {
bool LinksTo(const SiteboxPage* from, const SiteboxPage* to) {
    if (!from) return false;
    for (const SiteboxLink* l = from->linksOut; l; l = l->next)
        if (l->page == to) return true;
    return false;
}
}  // namespace

// Puts the page at the front of its level's chain and then does the same for its children on the
// next level, depth first. A page's children therefore come out side by side, which
// PlaceTreeSubtree needs, as it takes children only while they follow one another.
void Layout::ChainSubtree(SiteboxPage* page) {
    page->flags |= SITEBOX_PAGE_CHAINED;
    SiteboxPage** head = &win_->levelHeads[page->level];
    page->chain = *head;
    *head = page;
    if (page->level >= win_->deepestLevel) return;
    int32_t next = page->level + 1;
    auto free = [next](const SiteboxPage* c) { return c && c->level == next && !Has(c, SITEBOX_PAGE_CHAINED); };
    // Four preferences, in order: an Up child that the page chained last on the next level links
    // to, a linked page without an Up page that it links to, any Up child, any linked page without
    // an Up page. Chaining a pick changes that last page, so it is read again each time.
    for (;;) {
        SiteboxPage* last = win_->levelHeads[next];
        SiteboxPage* pick = nullptr;
        for (SiteboxLink* l = page->upReferrers; l && !pick; l = l->next)
            if (free(l->page) && LinksTo(last, l->page)) pick = l->page;
        for (SiteboxLink* l = page->linksOut; l && !pick; l = l->next)
            if (free(l->page) && !l->page->upPage && LinksTo(last, l->page)) pick = l->page;
        for (SiteboxLink* l = page->upReferrers; l && !pick; l = l->next)
            if (free(l->page)) pick = l->page;
        for (SiteboxLink* l = page->linksOut; l && !pick; l = l->next)
            if (free(l->page) && !l->page->upPage) pick = l->page;
        if (!pick) return;
        ChainSubtree(pick);
    }
}

// Goes from level 0 down, so parents draw in their children first. A page still unchained when its
// level comes up starts a subtree of its own, preferably one linked from its neighbour.
void Layout::ChainLevels() {
    int32_t deepest = win_->deepestLevel;
    byLevel_.assign(size_t(deepest + 1), {});
    levelStart_.assign(size_t(deepest + 1), 0);
    for (SiteboxPage* p : pages_)
        if (p->level >= 0 && p->level <= deepest) byLevel_[size_t(p->level)].push_back(p);
    for (int32_t i = 0; i <= deepest; ++i) {
        for (;;) {
            SiteboxPage* root = LinkedRoot(i);
            if (!root) root = FirstOfLevel(i);
            if (!root) break;
            ChainSubtree(root);
        }
    }
}

// Rebuilds all chains from nothing. The old chain pointers and flags must go first, since a page
// still flagged as chained would be left out.
void Layout::OrderLevels() {
    for (int32_t i = 0; i <= win_->deepestLevel; ++i) win_->levelHeads[i] = nullptr;
    win_->unplacedChain = nullptr;
    win_->externalChain = nullptr;
    for (SiteboxPage* p : pages_) {
        p->chain = nullptr;
        p->flags &= uint16_t(~SITEBOX_PAGE_CHAINED);
    }
    // External pages go first. One whose level is -1 would otherwise qualify for the unplaced
    // chain.
    ChainLoose(true);
    ChainLoose(false);
    ChainLevels();
    auto length = [](const SiteboxPage* p) {
        int32_t n = 0;
        for (; p; p = p->chain) ++n;
        return n;
    };
    // The counts are measured on the finished chains. GraphRingRadii sizes the rings by them, so
    // they must be right before PlaceNodes runs.
    for (int32_t i = 0; i <= win_->deepestLevel; ++i) win_->levelCounts[i] = length(win_->levelHeads[i]);
    win_->unplacedCount = length(win_->unplacedChain);
}

// Placement.

void Reverse(SiteboxPage*& head) {
    SiteboxPage* done = nullptr;
    while (SiteboxPage* p = head) {
        head = p->chain;
        p->chain = done;
        done = p;
    }
    head = done;
}

// Places a page and its children in the band that starts at y and returns the height used.
// Children are stacked first, and the page is then centred beside them: with three childless
// children the band is three rows high and the page stands one row below y. A fixed page keeps its
// place but still takes up its band.
int32_t Layout::PlaceTreeSubtree(SiteboxPage* page, int32_t y) {
    if (!page) return 0;
    int32_t height = 0;
    int32_t level = page->level;
    if (level >= 0 && level < win_->deepestLevel) {
        SiteboxPage*& cursor = win_->levelCursors[level + 1];
        // The cursor is shared by all parents on this level. It stops at the first page that is
        // not a child of this one, which is then left for a later parent.
        while (cursor && GraphIsChildOf(cursor, page)) {
            SiteboxPage* child = cursor;
            height += PlaceTreeSubtree(child, y + height);
            // A child not at its level's cursor (one on another chain) must
            // not stall the walk.
            if (cursor == child) cursor = child->chain;
        }
    }
    height = std::max(height, GRAPH_ROW);
    page->subtreeHeight = height;
    if (!Fixed(page)) SetNode(page, int64_t(level) * GRAPH_COLUMN + 32, y + (height - GRAPH_ROW) / 2);
    if (SiteboxPage** head = Head(win_, level); head && win_->levelCursors[level] == page)
        win_->levelCursors[level] = page->chain;
    return height;
}

// Spaces a ring's pages from the angle of a parent on the ring outside, so that linked pages lie
// near each other.
void Layout::PlaceRing(int32_t level, int32_t centre) {
    SiteboxPage* first = win_->levelHeads[level];
    int32_t count = win_->levelCounts[level];
    if (!first || count == 0) return;
    double angle = RING_START;
    if (level > 0) {
        // Its Up page only when that stands on the ring outside: one
        // elsewhere keeps the angle of an earlier layout, and the rings
        // would turn from layout to layout.
        SiteboxPage* parent = first->upPage && first->upPage->level == level - 1 ? first->upPage : nullptr;
        for (SiteboxLink* l = first->linksIn; l && !parent; l = l->next)
            if (l->page && l->page->level == level - 1) parent = l->page;
        if (parent) angle = parent->angle;
    }
    double r = win_->ringRadii[level];
    // The radius at which the pages would fill the whole circle at ARC_PITCH. On a wider ring the
    // step shrinks so they stay together: 10 pages need about 117, so at radius 234 they take up
    // only half the circle.
    double need = count * double(ARC_PITCH) / TURN + 0.5 + 2;
    double step = TURN / count;
    if (need < r) step = (need / r) * (TURN / count);
    for (SiteboxPage* p = first; p; p = p->chain) {
        // A fixed page is not moved, yet it uses up a step and gets an angle, which the ring
        // inside may start from.
        if (!Fixed(p)) SetNode(p, centre + std::trunc(r * std::cos(angle)), centre + std::trunc(r * std::sin(angle)));
        p->angle = angle;
        angle += step;
    }
}

// Spreads the external pages over half a circle outside the rings. It reads ringRadii[0], so
// GraphRingRadii must have run before.
void Layout::PlaceOuterArc(int32_t centre) {
    int32_t n = 0;
    for (SiteboxPage* p = win_->externalChain; p; p = p->chain)
        if (!Fixed(p)) ++n;
    if (n == 0) return;
    int32_t radius = int32_t(n * double(RING_PITCH) / HALF_TURN + 0.5) + 2;
    if (radius < RING_PITCH) radius = RING_LEAST;
    // Keeps the arc clear of the outermost ring. Ten pages alone ask for radius 199, but round a
    // ring of 120 they get 227.
    if (win_->deepestLevel >= 0 && win_->ringRadii[0] && radius < win_->ringRadii[0] + RING_GAP)
        radius = win_->ringRadii[0] + RING_GAP;
    double step = HALF_TURN / n, angle = ARC_START;
    for (SiteboxPage* p = win_->externalChain; p; p = p->chain) {
        if (Fixed(p)) continue;
        SetNode(p, centre + std::trunc(radius * std::cos(angle)), centre + std::trunc(radius * std::sin(angle)));
        p->angle = angle;
        angle -= step;
    }
}

// Sets the loose pages beside what is already placed and works out the content size. In the radial
// graph the external pages already stand on the arc, so only the unplaced ones are set here.
void Layout::PlaceLoose(int64_t width, int64_t height) {
    bool tree = !Radial(win_);
    SiteboxPage* ext = win_->externalChain;
    SiteboxPage* loose = win_->unplacedChain;
    auto row = [&](SiteboxPage* chain, int64_t y) {
        int64_t x = 32;
        for (SiteboxPage* p = chain; p; p = p->chain) {
            // A fixed page takes no slot, so the pages after it close up.
            if (Fixed(p)) continue;
            SetNode(p, x, y);
            x += GRAPH_COLUMN;
        }
        width = std::max(width, x);
    };
    auto column = [&](SiteboxPage* chain, int64_t x) {
        int64_t y = 26;
        for (SiteboxPage* p = chain; p; p = p->chain) {
            if (Fixed(p)) continue;
            SetNode(p, x, y);
            y += GRAPH_ROW;
        }
        height = std::max(height, y);
    };
    // A drawing clearly wider than high gets the loose pages in rows beneath it, any other in
    // columns to its right, which keeps the content from becoming too long one way.
    if (width > height + 100) {
        int64_t y = height;
        if (tree && ext) {
            y += 2 * GRAPH_ROW;
            row(ext, y);
        }
        if (loose) {
            y += GRAPH_ROW;
            // The first group stands two rows off the drawing and the second one row below the
            // first. With no external pages the unplaced ones are the first group and need the
            // extra row.
            if (!ext) y += GRAPH_ROW;
            row(loose, y);
        }
        height = y + GRAPH_ROW;
    } else {
        int64_t x = width;
        if (tree && ext) {
            x += 2 * GRAPH_COLUMN;
            column(ext, x);
        }
        if (loose) {
            x += GRAPH_COLUMN;
            if (!ext) x += GRAPH_COLUMN;
            column(loose, x);
        }
        width = x + GRAPH_COLUMN;
    }
    for (SiteboxPage* p : pages_) {
        width = std::max<int64_t>(width, p->titleRect.right);
        height = std::max<int64_t>(height, p->titleRect.bottom);
    }
    // One column and one row of margin are added. The sums are done in 64 bits and cut to the
    // 32-bit fields here.
    win_->contentWidth = int32_t(std::min<int64_t>(width + GRAPH_COLUMN, INT32_MAX));
    win_->contentHeight = int32_t(std::min<int64_t>(height + GRAPH_ROW, INT32_MAX));
}

void Layout::PlaceNodes() {
    int32_t deepest = win_->deepestLevel;
    // Levels were chained by putting pages in front, so this brings them into the order in which
    // they were picked. The two loose chains were appended and now run backwards. Calling this
    // step twice without OrderLevels between would flip every chain again.
    for (int32_t i = 0; i <= deepest; ++i) Reverse(win_->levelHeads[i]);
    Reverse(win_->externalChain);
    Reverse(win_->unplacedChain);
    int64_t width = 0, height = 0;
    if (!Radial(win_)) {
        for (int32_t i = 0; i <= deepest; ++i) win_->levelCursors[i] = win_->levelHeads[i];
        int32_t h = PlaceTreeSubtree(box_->firstPage, 0);
        width = int64_t(deepest + 1) * GRAPH_COLUMN;
        height = h;
        for (int32_t i = 0; i <= deepest; ++i) {
            int64_t y = h;
            // Pages the walk from home did not pass are still at or behind their level's cursor.
            // They are stacked in their own column, starting below the tree.
            for (SiteboxPage* p = win_->levelCursors[i]; p; p = p->chain) {
                SetNode(p, int64_t(i) * GRAPH_COLUMN + 32, y);
                y += GRAPH_ROW;
                height = std::max(height, y);
            }
        }
    } else {
        int32_t r0 = GraphRingRadii(win_, 0);
        // Puts the leftmost node of the outermost ring at about 64 from the left edge.
        int32_t centre = r0 + 64;
        // From the outermost ring inwards, because PlaceRing starts a ring at the angle just given
        // to a page on the ring outside.
        for (int32_t i = 0; i <= deepest; ++i) PlaceRing(i, centre);
        PlaceOuterArc(centre);
        // The pages on the rings and the arc, the home page among them.
        std::vector<SiteboxPage*> shown;
        if (box_->firstPage) shown.push_back(box_->firstPage);
        for (int32_t i = 0; i <= deepest; ++i)
            for (SiteboxPage* p = win_->levelHeads[i]; p; p = p->chain) shown.push_back(p);
        for (SiteboxPage* p = win_->externalChain; p; p = p->chain) shown.push_back(p);
        if (!shown.empty()) {
            int32_t top = INT32_MAX, left = INT32_MAX;
            for (SiteboxPage* p : shown) top = std::min(top, p->node.top), left = std::min(left, p->node.left);
            // Leaves the drawing alone while its top lies within 3 to 52; otherwise everything
            // movable shifts until the least top is 52. A least top of -20 gives dy = -72 and
            // moves nodes down by 72. The left edge works alike, with 0 to 64.
            int64_t dy = top > 52 || top < 3 ? int64_t(top) - 52 : 0;
            int64_t dx = left > 64 || left < 0 ? int64_t(left) - 64 : 0;
            if (dy || dx) {
                // The home page stands in the list twice when it is on its ring.
                std::vector<bool> moved(pages_.size(), false);
                for (SiteboxPage* p : shown) {
                    int32_t at = order_[p];
                    if (Fixed(p) || moved[size_t(at)]) continue;
                    moved[size_t(at)] = true;
                    SetNode(p, p->node.left - dx, p->node.top - dy);
                }
            }
            for (SiteboxPage* p : shown) {
                width = std::max<int64_t>(width, p->node.right);
                height = std::max<int64_t>(height, p->node.bottom);
            }
        }
    }
    PlaceLoose(width, height);
    int leading, ascent, descent;
    Fonts(win_, &leading, &ascent, &descent);
    // Titles come last, since they hang from the final node rectangles.
    for (SiteboxPage* p : pages_) GraphPlaceTitle(win_, p, ascent, descent, leading);
}

// Incremental placement.

SiteboxPage* Last(SiteboxPage* chain) {
    while (chain && chain->chain) chain = chain->chain;
    return chain;
}

// Adds one page at the end of a loose chain without laying out the rest. The callers count
// unplaced pages themselves. A fixed page joins the chain but stays where it is.
void AppendLoose(SiteboxWin* win, SiteboxPage* page, SiteboxPage*& chain) {
    page->chain = nullptr;
    page->flags |= SITEBOX_PAGE_CHAINED;
    bool fixed = Fixed(page);
    if (!chain) {
        chain = page;
        if (fixed) return;
        // The first page of a chain goes just outside the content, to the right when it is higher
        // than wide and otherwise below. GraphPlaceNewPage then widens the content to take it in.
        if (win->contentHeight > win->contentWidth) SetNode(page, win->contentWidth, 26);
        else SetNode(page, 32, win->contentHeight);
        return;
    }
    SiteboxPage* last = Last(chain);
    last->chain = page;
    if (fixed) return;
    // The chain's head's left against the external chain's head's top, as
    // the layout has always compared them.
    if (win->externalChain && chain->node.left > win->externalChain->node.top)
        SetNode(page, last->node.left, int64_t(last->node.top) + GRAPH_ROW);
    else
        SetNode(page, int64_t(last->node.left) + GRAPH_COLUMN, last->node.top);
}

}  // namespace

// An Up page settles the matter alone. Without one, a page counts as the child of whichever page
// links to it, so it may have several parents.
bool GraphIsChildOf(const SiteboxPage* child, const SiteboxPage* parent) {
    if (!child || !parent) return false;
    if (child->upPage) return child->upPage == parent;
    return LinksTo(parent, child);
}

// Fills ringRadii from the innermost ring out to this level and returns this level's radius. Three
// pages innermost give 32, which is raised to 64; ten pages on the next ring give 101, raised to
// 171 to keep the gap of 107. An empty ring still takes RING_LEAST.
int32_t GraphRingRadii(SiteboxWin* win, int32_t level) {
    if (!win || level < 0 || level > win->deepestLevel || level > win->levelCapacity) return 0;
    // From the deepest ring outwards: each ring keeps its gap to the one inside.
    int32_t inner = 0;
    for (int32_t i = win->deepestLevel; i >= level; --i) {
        int32_t count = win->levelCounts[i];
        int32_t radius = count ? int32_t(count * double(RING_PITCH) / TURN + 0.5) + 2 : RING_LEAST;
        if (radius < RING_PITCH) radius = RING_LEAST;
        if (inner && radius < inner + RING_GAP) radius = inner + RING_GAP;
        win->ringRadii[i] = radius;
        inner = radius;
    }
    return inner;
}

// Centres the title under the node, so a wide one overhangs both sides equally. At most 4096 bytes
// are measured, and the width is 0 without a graph window.
void GraphPlaceTitle(SiteboxWin* win, SiteboxPage* page, int ascent, int descent, int leading) {
    const char* text = page->name ? NameLastPart(page->name) : "";
    int width = 0;
    if (win && win->graph && xvt_vobj_is_valid(win->graph)) {
        size_t len = strlen(text);
        width = xvt_dwin_get_text_width(win->graph, text, int(std::min<size_t>(len, 4096)));
    }
    int64_t left = (int64_t(page->node.left) + page->node.right - width) / 2;
    page->titleRect.left = int32_t(left);
    page->titleRect.top = page->node.bottom + leading;
    page->titleRect.right = int32_t(left + width);
    page->titleRect.bottom = page->titleRect.top + ascent + descent;
    page->titleBaseline = ascent;
    // A page with a title counts as placed. Clearing the flag keeps GraphPlaceNewPages from taking
    // it up again.
    page->flags &= uint16_t(~SITEBOX_PAGE_NEW);
}

// Each of these three builds its own Layout, which works because the steps pass on their results
// through the window and the pages. They must still be called in this order.
void GraphAssignLevels(SiteboxWin* win) { Layout(win).AssignLevels(); }
void GraphOrderLevels(SiteboxWin* win) { Layout(win).OrderLevels(); }
void GraphPlaceNodes(SiteboxWin* win) { Layout(win).PlaceNodes(); }

void GraphLayout(SiteboxWin* win, int16_t kind) {
    if (!win || !win->sitebox) return;
    // Any kind other than radial falls back to the tree.
    win->sitebox->graphKind = kind == SITEBOX_GRAPH_RADIAL ? SITEBOX_GRAPH_RADIAL : SITEBOX_GRAPH_TREE;
    Layout layout(win);
    layout.AssignLevels();
    layout.OrderLevels();
    layout.PlaceNodes();
    // From here on the chains are complete, and GraphPlaceNewPage may append to them.
    win->layoutWhole = false;
    GraphSetScrollBars(win);
}

void GraphRelayout(Sitebox* box) {
    if (!box || !box->window) return;
    GraphLayout(box->window, box->graphKind);
    GraphInvalidate(box);
}

void GraphApplyFixedNodes(Sitebox* box) {
    SiteboxWin* win = box ? box->window : nullptr;
    if (!win) return;
    int leading, ascent, descent;
    Fonts(win, &leading, &ascent, &descent);
    for (SiteboxPage* p = box->firstPage; p; p = p->next) {
        if (!Fixed(p)) continue;
        // Rebuilds right and bottom from the left and top, so only those two need to be set before
        // the call.
        SetNode(p, p->node.left, p->node.top);
        // Done ahead of the layout because PlaceLoose counts the title rectangles into the content
        // size, while PlaceNodes writes them only afterwards.
        GraphPlaceTitle(win, p, ascent, descent, leading);
    }
    GraphRelayout(box);
}

void GraphCleanUp(Sitebox* box) {
    if (!box) return;
    for (SiteboxPage* p = box->firstPage; p; p = p->next) p->flags &= uint16_t(~SITEBOX_PAGE_FIXED);
    GraphRelayout(box);
}

void GraphPlaceNewPages(Sitebox* box) {
    if (!box || !box->window) return;
    // If one page causes a full layout, that titles every page and clears the remaining flags, so
    // the loop finds nothing more to do.
    for (SiteboxPage* p = box->firstPage; p; p = p->next)
        if (Has(p, SITEBOX_PAGE_NEW)) GraphPlaceNewPage(box, p);
}

// Drops the window's page pointers so that none is followed once its page is gone. The pages keep
// their chained flags; the full layout that layoutWhole forces clears them.
void GraphForgetChains(SiteboxWin* win) {
    if (!win) return;
    win->externalChain = win->unplacedChain = nullptr;
    for (int32_t i = 0; i <= win->levelCapacity; ++i) win->levelHeads[i] = win->levelCursors[i] = nullptr;
    win->unplacedCount = 0;
    win->layoutWhole = true;
}

// Fits a single page into the existing layout where the chains allow it, and otherwise lays out
// the whole graph. In a radial graph a page with links in or Up children takes the full layout,
// because one more page on a ring changes angles and perhaps radii.
void GraphPlaceNewPage(Sitebox* box, SiteboxPage* page) {
    SiteboxWin* win = box ? box->window : nullptr;
    if (!win || !page) return;
    // Without chains to add to (never laid out, or dropped when a page was
    // freed) the graph is laid out whole.
    if (win->layoutWhole || win->levelCapacity < 0 || win->deepestLevel < 0) {
        GraphRelayout(box);
        return;
    }
    page->level = -1;
    if (Has(page, SITEBOX_PAGE_CHAINED)) {
        // On a chain already (placed once and flagged new again): laid out whole.
        GraphRelayout(box);
        return;
    }
    if (External(page)) {
        AppendLoose(win, page, win->externalChain);
    } else if (!page->linksIn && !page->upReferrers) {
        AppendLoose(win, page, win->unplacedChain);
        ++win->unplacedCount;
    } else if (Radial(win)) {
        GraphRelayout(box);
        return;
    } else {
        int32_t level = -1;
        if (page->upPage && Placed(page->upPage) && !External(page->upPage)) {
            // Not held to the deepest level: under an Up page in the last column this gives a
            // column that does not exist yet, which leads to a full layout below.
            level = page->upPage->level + 1;
        } else {
            SiteboxLink* list = nullptr;
            SiteboxPage* referrer = nullptr;
            for (SiteboxLink* l = page->linksIn; l; l = l->next) {
                // A list link wins at once and puts the page one column further. Otherwise the
                // last placed referrer that is not external counts, and the page joins its column.
                if (l->flags & SITEBOX_LINK_IN_LIST) {
                    list = l;
                    break;
                }
                if (l->page && Placed(l->page) && !External(l->page)) referrer = l->page;
            }
            if (list && list->page) level = list->page->level + 1;
            else if (referrer) level = referrer->level;
            else level = -2;  // reached by nothing placed
            // Column 0 is not used for new pages, and a page found through links goes no deeper
            // than the columns there are. A list link from level 2 with deepest level 2 gives 3,
            // cut to 2. If only column 0 exists the result is 0, and the graph is laid out whole.
            if (level == 0 || level == -1) level = 1;
            if (level > win->deepestLevel) level = win->deepestLevel;
        }
        if (level == -2) {
            AppendLoose(win, page, win->unplacedChain);
            ++win->unplacedCount;
        } else if (level < 1 || level > win->deepestLevel) {
            // A column the layout has not made yet.
            GraphRelayout(box);
            return;
        } else {
            page->flags |= SITEBOX_PAGE_PLACED | SITEBOX_PAGE_CHAINED;
            page->level = level;
            page->chain = nullptr;
            SiteboxPage*& head = win->levelHeads[level];
            SiteboxPage* last = Last(head);
            (last ? last->chain : head) = page;
            ++win->levelCounts[level];
            if (!Fixed(page)) {
                // Goes under the last page of its column, or to the bottom of the content when the
                // column is empty. No other page moves.
                if (last) SetNode(page, last->node.left, int64_t(last->node.top) + GRAPH_ROW);
                else SetNode(page, int64_t(level) * GRAPH_COLUMN + 32, win->contentHeight);
            }
        }
    }
    bool grew = false;
    // The content grows only when the new node starts outside it, and the scroll bars are then set
    // to the new size.
    if (page->node.top >= win->contentHeight) {
        win->contentHeight = page->node.top + GRAPH_ROW;
        grew = true;
    }
    if (page->node.left >= win->contentWidth) {
        win->contentWidth = page->node.left + GRAPH_COLUMN;
        grew = true;
    }
    if (grew) GraphSetScrollBars(win);
    int leading, ascent, descent;
    Fonts(win, &leading, &ascent, &descent);
    GraphPlaceTitle(win, page, ascent, descent, leading);
}
