// Paragraph formats: the indents, space above and alignment a VPara takes
// from the view's style sheet, from its kind and from where it stands in the
// tree (list items, definitions, nested lists, first children), and the
// paragraph style pushed while its lines are broken or drawn.
#pragma once

struct PageView;
struct VPara;

// Pushes the paragraph style of the VPara's kind (its font and, when it has
// one, its colour); nothing for Normal.  Answers the style index (0 when
// nothing was pushed).
int ViewPushParaStyle(PageView* view, VPara* vpara);
// Sets the VPara's first and other indents, space above and alignment, its
// parent's format already set.  The style ViewPushParaStyle pushed stays
// pushed for the caller to pop; answers its index.
int ViewSetParaFormat(PageView* view, VPara* vpara);
// ViewSetParaFormat of every VPara from the outermost ancestor down to this
// one: the stacks then stand as inside it, its styles left pushed.
void ViewFormatAncestors(PageView* view, VPara* vpara);
// Pops what ViewPushParaStyle pushed for the style index.
void ViewPopParaStyle(PageView* view, int styleIndex);
