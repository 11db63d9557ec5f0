// View paragraphs: the laid-out form of one Elem in one PageView, a tree
// that runs parallel to the Doc's element tree, each leaf holding the table
// of its lines.
//
// A page is laid out separately in every view that shows it.  The VParas of
// one sibling list follow the Elem siblings in order; the first child's y is
// its parent's y and each later sibling's y is the one before plus its
// height.  After layout a leaf with text has at least one line, and its line
// starts increase.  They point into the Elem's text: any edit that moves or
// rebuilds that text makes them stale until the paragraph is laid out again.
#pragma once
#include <cstdint>

#include "view/pararun.h"

struct Elem;
struct EmbeddedObj;
struct PageView;

// Flags of a VPara.
constexpr uint16_t VPARA_HAS_CENTER = 0x1;  // its text holds a CENTER start marker

// Alignments of a VPara.
constexpr int32_t VPARA_ALIGN_LEFT = 0;
constexpr int32_t VPARA_ALIGN_CENTRE = 1;
constexpr int32_t VPARA_ALIGN_RIGHT = 2;
constexpr int32_t VPARA_ALIGN_JUSTIFY = 3;

// Allocated zero-filled; it owns its six line arrays (all of lineCapacity
// entries) and its object array.  y values are document coordinates.
struct VPara {
    VPara* next;        // next sibling
    VPara* parent;      // null at the top level
    Elem* elem;         // laid out by this record; not owned
    VPara* firstChild;  // null for a leaf
    const char** lineStart;  // per line: where it starts in the Elem's text
    int32_t* lineY;          // top of the line relative to y
    int32_t* lineAscent;     // the largest ascent of its fonts and objects
    int32_t* lineDescent;    // the largest descent, leading included
    int32_t* lineWidth;      // of its flowing text; 0 for preformatted and rule lines
    int32_t* lineWords;      // justification spreads the free width over words - 1 gaps
    int32_t lineCapacity;
    int32_t lineCount;
    int32_t height;  // a leaf: space above and its lines; a container: its children's sum
    VParaY y;
    int32_t firstIndent;  // with the room a list marker takes
    int32_t otherIndent;
    int32_t spaceAbove;
    int32_t alignment;  // VPARA_ALIGN_*
    EmbeddedObj* objects;  // form controls and images of the paragraph
    int32_t objectCount;
    int32_t objectCapacity;
    int32_t bottomBarY;  // where the closing structure bar was last drawn
    int32_t topBarY;     // where the opening one was
    int32_t lastNumber;  // the list number last drawn as its marker
    uint16_t flags;      // VPARA_* above
};

// A VPara made outside a whole layout joins the run of the VPara next to it
// in document order (the one just before it, or just after it when it comes
// first), so that runs stay consecutive; with none, it keeps no run.
void ViewJoinRunOf(VPara* vpara, const VPara* neighbour);
// The same with the VPara it follows in a sibling list (the last of that
// sibling's descendants is its neighbour), or its parent when it comes first
// in its list, or the VPara after it when it comes first on the page.
void ViewJoinRunAfter(VPara* vpara, const VPara* sibling, const VPara* parent, const VPara* following);
// Frees the view's runs (no VPara may still hold one).
void ViewFreeParaRuns(PageView* view);

// When line is not below the capacity, every line array grows (by 10 entries
// at least) keeping its contents.
void ViewGrowLines(int32_t line, VPara* vpara);
// Where the line starts and where the next begins: the end of the Elem's
// text (its start + length) for the last line.
void ViewLineRange(const VPara* vpara, int32_t line, const char** start, const char** end);
// The last line whose start is at or before the position (0 when it lies
// before the first line's start), with the view's stacks then standing as at
// that line's start (ViewRestoreLineState).
int32_t ViewLineAtOffset(PageView* view, VPara* vpara, const char* position);
// The last line whose y is at or above y (relative to the paragraph's y; 0
// when none), with the stacks as at its start.
int32_t ViewLineAtY(PageView* view, VPara* vpara, int32_t y);

// Frees the VPara with its children, line arrays and objects; their kit
// controls are kept for a new layout when keepControls is set.
void ViewFreeVPara(VPara* vpara, bool keepControls);
// ViewFreeVPara of every sibling from first on.  Deep trees and long lists
// are freed without recursion.
void ViewFreeVParaList(VPara* first, bool keepControls);
// Frees the view's paragraph tree with its form controls, and forgets the
// paragraphs it remembered: the view shows no layout until it is laid out
// again.  Its link areas, anchors and positions stay for that layout.
void ViewFreeParas(PageView* view);
