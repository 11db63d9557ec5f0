// Positions in a laid-out page: a place in the element-marked text of one
// paragraph of one view with the pixel geometry of that place, the selection
// as a pair of them, and the selection saved as paragraph numbers and
// offsets, which survives a new layout and applies to every view of a page.
#pragma once
#include <cstdint>

struct VPara;

// Flags of a TextPos.
constexpr uint16_t POS_GEOMETRY_VALID = 0x1;  // y, x and the metrics match offset and vpara
constexpr uint16_t POS_PARA_VALID = 0x2;      // offset and vpara count; else the point (y, x) does
constexpr uint16_t POS_ON_CONTROL = 0x4;      // on the start marker of a form control
constexpr uint16_t POS_COLLAPSED = 0x8;       // a Selection's start: the selection is empty
constexpr uint16_t POS_HIGHLIGHT_DRAWN = 0x10;  // a Selection's start: its highlight is on the screen
// A range's start: the range is laid out again for the view alone (a link
// restyled), no edit of the page, so no view's selection or caret moves.
constexpr uint16_t POS_NO_VIEW_EDIT = 0x20;

// Copied whole, embedded in views and in callers' records.  A null vpara
// stands before everything (no laid-out text).
struct TextPos {
    int32_t offset;  // bytes into the vpara's Elem text; 0 before the first item
    uint16_t flags;  // POS_* above
    VPara* vpara;
    int32_t y;  // document y of the top of the line holding the position
    int32_t x;  // document x of the position
    int32_t lineAscent;
    int32_t lineDescent;
    int32_t fontAscent;  // of the font in effect at the position
    int32_t fontDescent;
};

// Start never after end in document order.  When the start is marked
// collapsed only the view's insertion point counts.
struct Selection {
    TextPos start;
    TextPos end;
};

// A selection as Elem indexes and offsets, recorded before a page is rebuilt.
struct SavedSelection {
    int32_t startIndex;
    int32_t startOffset;
    int32_t endIndex;
    int32_t endOffset;
};
