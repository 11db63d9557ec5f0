// Where a view's walks over its paragraph tree start: the paragraphs found
// last by their Elem index, from the nearest of which the next look-up walks
// on, and the first top-level paragraph of the window painted last, from
// which painting passes on to the rectangle it is given.  Without them each
// walk would pass every paragraph above its place.
//
// Kept for one view at a time, for the whole program; a hint is forgotten
// when its paragraph is freed and when its view is.
#pragma once
#include <cstdint>

struct PageView;
struct VPara;

// Of the view's paragraphs found last, the one nearest before the index (its
// Elem's index at most that), or null.
VPara* ViewHintFound(const PageView* view, int32_t index);
void ViewHintSetFound(const PageView* view, VPara* vpara);
// The view's top-level paragraph at the window's top when it was painted
// last, or null.
VPara* ViewHintPainted(const PageView* view);
void ViewHintSetPainted(const PageView* view, VPara* vpara);
// Forgets the hints that name the paragraph, or any of the view's.
void ViewHintForgetPara(const VPara* vpara);
void ViewHintForgetView(const PageView* view);
