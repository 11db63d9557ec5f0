// The geometry a view records around an edit's range before the element tree
// changes, so that the edit's later steps know what moved.
#pragma once
#include <cstdint>

struct Elem;
struct VPara;

// Owned by its view; the array is reused by every later edit.
struct EditSnapshot {
    // For each line after the one holding the range's end: its start offset
    // minus the range's end offset.
    int32_t* following;
    int32_t followingCount;
    int32_t followingCapacity;
    // The paragraph holding the range's start.
    int32_t startSpaceAbove;
    int32_t startFirstIndent;
    int32_t startOtherIndent;
    int32_t startListKind;
    int32_t startAlignment;
    // The paragraph holding its end.
    int32_t endSpaceAbove;
    int32_t endFirstIndent;
    int32_t endOtherIndent;
    int32_t endAlignment;
    int32_t endLineBottom;  // document y of the bottom of the line holding the end
    int32_t endX;
    int32_t heightChange;  // how far what follows the laid-out paragraphs moved
    int32_t startLine;
    int32_t startLineDescent;
    int32_t startLineAscent;
    int32_t endLineDescent;
    int32_t endLineAscent;
    // Set by the re-layout of a view out of step with the tree, which laid it
    // out whole: the view is then painted whole.
    int32_t laidOutWhole;
    // The range within one paragraph as it stood: which paragraph, its kind
    // and its parent's, its text block's address (its line starts point
    // into it), a copy of its text, the range's offsets, and whether the
    // bytes replaced held no marker and no NUL.  The re-layout breaks such a
    // paragraph again only from the line the range touches
    // (ViewRebreakFromLine).
    const VPara* rangePara;
    const Elem* rangeElem;
    const Elem* rangeParent;
    int32_t rangeCode;
    int32_t rangeParentCode;
    uintptr_t rangeText;
    char* rangeCopy;  // rangeLength bytes
    int32_t rangeCopyCapacity;
    int32_t rangeLength;
    int32_t rangeStart;
    int32_t rangeEnd;
    int32_t rangePlain;
};
