/*
 * Statics hold a small ring of found paragraphs and one painted paragraph, all for a single view.
 * Storing a hint for another view clears them first, while asking for another view's hint just
 * gives null. The pointers are not owned, so a paragraph must be forgotten here before it is
 * freed.
 */
#include "view/parahint.h"

#include "lib/lhtml/elem.h"
#include "view/vpara.h"

namespace {

// A look-up of one paragraph comes among look-ups of its neighbours (the
// range's two ends, the caret's paragraph): a few of them are kept.
constexpr int FOUND_KEPT = 4;

const PageView* g_view = nullptr;
VPara* g_found[FOUND_KEPT] = {};
int g_next = 0;
VPara* g_painted = nullptr;

void Clear() {
    g_view = nullptr;
    for (VPara*& v : g_found) v = nullptr;
    g_next = 0;
    g_painted = nullptr;
}

void Own(const PageView* view) {
    if (g_view == view) return;
    Clear();
    g_view = view;
}

}  // namespace

VPara* ViewHintFound(const PageView* view, int32_t index) {
    if (!view || g_view != view) return nullptr;
    VPara* best = nullptr;
    for (VPara* v : g_found) {
        // The index is read through the paragraph at each look-up, so a kept pointer must still be
        // alive here.
        if (!v || !v->elem || v->elem->index > index) continue;
        if (!best || v->elem->index > best->elem->index) best = v;
    }
    return best;
}

void ViewHintSetFound(const PageView* view, VPara* vpara) {
    Own(view);
    for (VPara* v : g_found)
        if (v == vpara) return;
    // Overwrites slots in turn, 0 to 3 and round again, even if another slot has been emptied.
    g_found[g_next] = vpara;
    g_next = (g_next + 1) % FOUND_KEPT;
}

VPara* ViewHintPainted(const PageView* view) { return view && g_view == view ? g_painted : nullptr; }

void ViewHintSetPainted(const PageView* view, VPara* vpara) {
    Own(view);
    g_painted = vpara;
}

void ViewHintForgetPara(const VPara* vpara) {
    for (VPara*& v : g_found)
        if (v == vpara) v = nullptr;
    if (g_painted == vpara) g_painted = nullptr;
}

void ViewHintForgetView(const PageView* view) {
    if (g_view == view) Clear();
}
