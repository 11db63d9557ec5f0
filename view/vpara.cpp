/*
 * Keeps the storage of laid-out paragraphs and finds their lines. The six line arrays grow
 * together, so one lineCapacity speaks for all of them, while the lookups search only the first
 * lineCount entries. A lookup hands the line it finds to ViewRestoreLineState, so it acts on the
 * view as well as answering. Freeing ends in ViewFreeOne for each record, and ViewFreeParas
 * releases the tree before the runs its records share through y.
 */
#include "view/vpara.h"

#include "lib/lhtml/elem.h"
#include "lib/memory.h"
#include "view/arraygrow.h"
#include "view/embeddedobj.h"
#include "view/linestate.h"
#include "view/pageview.h"
#include "view/parahint.h"

namespace {

constexpr int32_t LINE_STEP = 10;

// Frees one record and what it owns but its children.
void ViewFreeOne(VPara* vpara, bool keepControls) {
    // Both calls identify the record by its address, so they come before its memory is released.
    ViewForgetLineStateOfPara(vpara);
    ViewHintForgetPara(vpara);
    if (vpara->lineCapacity) {
        MemFree(vpara->lineStart);
        MemFree(vpara->lineY);
        MemFree(vpara->lineAscent);
        MemFree(vpara->lineDescent);
        MemFree(vpara->lineWidth);
        MemFree(vpara->lineWords);
    }
    for (int32_t i = 0; i < vpara->objectCount; ++i) ViewFreeEmbeddedObj(&vpara->objects[i], keepControls);
    MemFree(vpara->objects);
    MemFree(vpara);
}

}  // namespace

void ViewGrowLines(int32_t line, VPara* vpara) {
    if (line < vpara->lineCapacity) return;
    int32_t capacity = vpara->lineCapacity;
    int32_t grown = ViewGrownCapacity(capacity, LINE_STEP);
    // One growth step may not reach the line: if it gave 20 entries and line is 35, the capacity
    // becomes 45.
    if (grown <= line) grown = line + LINE_STEP;
    ViewGrowArray(&vpara->lineStart, capacity, grown);
    ViewGrowArray(&vpara->lineY, capacity, grown);
    ViewGrowArray(&vpara->lineAscent, capacity, grown);
    ViewGrowArray(&vpara->lineDescent, capacity, grown);
    ViewGrowArray(&vpara->lineWidth, capacity, grown);
    ViewGrowArray(&vpara->lineWords, capacity, grown);
    // Set last, because each array above needs the old capacity to grow from.
    vpara->lineCapacity = grown;
}

void ViewLineRange(const VPara* vpara, int32_t line, const char** start, const char** end) {
    *start = vpara->lineStart[line];
    if (line + 1 < vpara->lineCount) {
        *end = vpara->lineStart[line + 1];
    } else {
        const Elem* elem = vpara->elem;
        *end = elem->text + elem->length;
    }
}

namespace {

// The last line whose entry is at or before the key, or 0: line entries
// increase, so it is found by halving.
template <typename T>
int32_t LastLineAtOrBefore(const T* entries, int32_t count, T key) {
    // The answer stays within low up to but not including high. Entry 0 is not tested when there
    // are several, so an early key, like an empty table, gives 0. With entries 0, 12, 24, 36 and
    // key 30, mid 2 raises low to 2, mid 3 lowers high to 3, and 2 is returned.
    int32_t low = 0, high = count;
    while (high - low > 1) {
        int32_t mid = low + (high - low) / 2;
        if (entries[mid] <= key)
            low = mid;
        else
            high = mid;
    }
    return low;
}

}  // namespace

int32_t ViewLineAtOffset(PageView* view, VPara* vpara, const char* position) {
    return ViewRestoreLineState(view, vpara, LastLineAtOrBefore(vpara->lineStart, vpara->lineCount, position));
}

int32_t ViewLineAtY(PageView* view, VPara* vpara, int32_t y) {
    return ViewRestoreLineState(view, vpara, LastLineAtOrBefore<int32_t>(vpara->lineY, vpara->lineCount, y));
}

void ViewFreeVPara(VPara* vpara, bool keepControls) {
    if (!vpara) return;
    // Only the children are followed; the caller must unlink the record from its own siblings and
    // parent.
    ViewFreeVParaList(vpara->firstChild, keepControls);
    ViewFreeOne(vpara, keepControls);
}

void ViewFreeVParaList(VPara* first, bool keepControls) {
    // Each record's children are spliced in after it before it goes, so the
    // walk meets every descendant once without a stack.
    for (VPara* vpara = first; vpara;) {
        // With children B and C and next sibling D, record A becomes A, B, C, D; next must be read
        // after this, or the children would be lost.
        if (VPara* child = vpara->firstChild) {
            VPara* last = child;
            while (last->next) last = last->next;
            last->next = vpara->next;
            vpara->next = child;
        }
        VPara* next = vpara->next;
        ViewFreeOne(vpara, keepControls);
        vpara = next;
    }
}

void ViewJoinRunOf(VPara* vpara, const VPara* neighbour) {
    if (vpara) vpara->y.SetRun(neighbour ? neighbour->y.Run() : nullptr);
}

void ViewJoinRunAfter(VPara* vpara, const VPara* sibling, const VPara* parent, const VPara* following) {
    const VPara* before = sibling;
    while (before && before->firstChild) {
        before = before->firstChild;
        while (before->next) before = before->next;
    }
    ViewJoinRunOf(vpara, before ? before : parent ? parent : following);
}

void ViewFreeParaRuns(PageView* view) {
    for (VParaRun* r = view->paraRuns; r;) {
        VParaRun* next = r->next;
        MemFree(r);
        r = next;
    }
    view->paraRuns = nullptr;
}

void ViewFreeParas(PageView* view) {
    if (!view) return;
    ViewFreeVParaList(view->root, false);
    view->root = nullptr;
    ViewFreeParaRuns(view);
    // These may point into the tree just freed.
    view->foundPara = nullptr;
    view->breakingPara = nullptr;
    view->lastFormPara = nullptr;
}
