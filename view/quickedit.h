// The typing fast path: after characters were typed into a paragraph, only
// the line they went into is broken and placed again, when that gives the
// same line table as breaking the whole paragraph would.
#pragma once
#include <cstdint>

struct Elem;
struct PageView;
struct VPara;

// After the bytes from offset start to offset end were inserted into the
// Elem's text (its block kept in place): true when the fast path took the
// edit, the view's quick-edit flag then set.  It is tried only on a screen
// view of a page typed into plainly, for flowing text whose line table still
// starts at the text; otherwise, and when it refuses, the line-state cache
// forgets the paragraph and the caller lays it out again.
bool ViewQuickLineEdit(PageView* view, VPara* vpara, Elem* elem, int32_t start, int32_t end);
// The fast path itself: refuses an insertion holding a blank; moves the
// starts of the lines after the edit, breaks the edited line again and, when
// it still ends where it did (moved by the insertion), with its height and
// the line count unchanged, sets the quick-edit flag and places that line.
// Otherwise the line table is left as it was, its starts before the edit.
void ViewRebreakLine(PageView* view, VPara* vpara, Elem* elem, int32_t start, int32_t end);
