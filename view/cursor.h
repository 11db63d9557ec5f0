// Cursor motion: the cursor keys with their Shift extension and remembered
// column, and the motions that move a position by a character, a word, to
// a line's or paragraph's ends, a line or a window up or down.
//
// A motion resolves its position from its point first when its paragraph
// is not known, then leaves either a new offset (perhaps in another leaf)
// with its geometry to be worked out, or a new point (the vertical motions)
// to be resolved by the caller.  Vertical motions go to the view's desired
// column unless it is -1, which keeps x.
#pragma once
#include <cstdint>

struct EVENT;
struct PageView;
struct TextPos;
struct VPara;

// The first and last leaf at or below the VPara, and the leaves before and
// after it in document order (root: the view's first VPara); null past the
// page's ends.
VPara* ViewFirstLeaf(VPara* vpara);
VPara* ViewLastLeaf(VPara* vpara);
VPara* ViewNextLeaf(VPara* vpara);
VPara* ViewPrevLeaf(VPara* root, VPara* vpara);
// The line of an offset: the last whose start is at or before it (a
// boundary belongs to the later line); 0 without lines.  The stacks are not
// touched.
int32_t ViewLineOfOffset(const VPara* vpara, int32_t offset);

// The key (kit code, Shift, Control) moves the insertion point, or with
// Shift the selection's free end: 1 when it was a motion key, else 0 and
// nothing changed.  Codes 307, 308, 313 and 314 come from no key.
int ViewCursorKey(PageView* view, int key, bool shift, bool control);
// The same for a character event.
int ViewCursorKey(PageView* view, const EVENT* ev);

void ViewPosNextChar(PageView* view, TextPos* pos);
void ViewPosPrevChar(PageView* view, TextPos* pos);
void ViewPosNextWord(PageView* view, TextPos* pos);
void ViewPosPrevWord(PageView* view, TextPos* pos);
void ViewPosLineStart(PageView* view, TextPos* pos);
void ViewPosLineEnd(PageView* view, TextPos* pos);
void ViewPosParaStart(PageView* view, TextPos* pos);
void ViewPosParaEnd(PageView* view, TextPos* pos);
void ViewPosLineUp(PageView* view, TextPos* pos);
void ViewPosLineDown(PageView* view, TextPos* pos);
void ViewPosPageUp(PageView* view, TextPos* pos);
void ViewPosPageDown(PageView* view, TextPos* pos);
