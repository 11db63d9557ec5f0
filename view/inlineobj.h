// Inline objects as lines meet them: the form field or image a marker stands
// for, made, found, placed or drawn, and the room it takes on its line.
#pragma once
#include <cstdint>

struct PageView;
struct VPara;

// What ViewInlineObject does with the object of a marker.
enum ViewObjectMode : int {
    VIEW_OBJ_CREATE = 0,
    VIEW_OBJ_FIND_OR_CREATE = 1,
    VIEW_OBJ_PLACE = 2,  // at x on the baseline: its box and control move there
    VIEW_OBJ_FIND = 3,
    VIEW_OBJ_DRAW = 4,   // images, image inputs and print pictures are drawn
};

// For an INPUT, SELECT, TEXTAREA or IMG marker in the VPara's text, the
// object by the mode; the line's ascent and descent (either may be null) are
// raised to the box's.  Answers the object's width; 0 when the marker is no
// object or has none.
int32_t ViewInlineObject(PageView* view, VPara* vpara, const char* marker, ViewObjectMode mode, int32_t x, int32_t baseline,
                         int32_t* lineAscent, int32_t* lineDescent);
