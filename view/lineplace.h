// Line placement: where each broken line of a paragraph starts across (its
// alignment, justification, tab stops of preformatted text), and the link
// areas, named anchors and image areas its placing records, after the
// paragraph's old entries are taken away.
#pragma once
#include <cstdint>

struct Elem;
struct PageView;
struct VPara;

// Places every line (line -1) or one line of the VPara.  The paragraph's
// link areas and anchors are recorded again: the old ones of the lines
// placed are removed first, and those after them move by shift bytes (the
// text inserted into a line placed alone).  Placing all lines also records
// an area for each image whose picture is not being fetched.  With the
// view's quick-edit flag set, the run widths of a line just broken come from
// the width cache.  The stacks stand as for the paragraph (its style
// pushed) and are given back as they were.
void ViewPlaceLines(PageView* view, VPara* vpara, Elem* elem, int32_t line, int32_t shift);
// Where the line starts across: x (its indent + the left edge) moved by the
// alignment in a client width, a CENTER depth above 0 centring it; for a
// justified line but the last, of more than one word, the free width is
// spread as gap pixels a blank and one more for the first extra blanks.  A
// leading CENTER start is applied first; answers the position after it, or
// the line's start.
const char* ViewLineStartX(PageView* view, VPara* vpara, int32_t line, int32_t clientWidth, const char* lineStart,
                           int32_t* x, int32_t* gap, int32_t* extra);
// The marker at x on a line from top to bottom: an A's NAME records an
// anchor at the line's top, its HREF opens a link there, the end of an A
// closes the link; then the marker's style effect.  Answers the position
// after the marker.
const char* ViewPlaceTag(PageView* view, Elem* elem, const char* marker, int32_t x, int32_t top, int32_t bottom);
