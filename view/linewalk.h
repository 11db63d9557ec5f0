// The one walk over the lines of a leaf: the items of its element-marked
// text (markers, blanks, tabs of preformatted text, runs of text), and, on a
// line broken already, the x where each item starts and the width it takes,
// with the style stacks at each item standing as they stand when it is
// drawn.  Line breaking reads the items as it measures a line; placement,
// painting, hit testing and position geometry walk a broken line through
// ViewLineWalk, each doing only what is its own with the items, so that
// where a word is drawn is where a click finds it and where its link lies.
#pragma once
#include <cstddef>
#include <cstdint>

#include "view/inlineobj.h"

struct PageView;
struct VPara;

// The blanks of a text: space, tab, LF and CR.  Flowing text breaks lines
// at them and shows a run of them as one gap.
inline bool ViewIsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The first position from p (before end) that holds no blank.
const char* ViewSkipBlanks(const char* p, const char* end);
// Where a run of text from p ends: at a marker, a NUL, end, or a blank but
// when blanksInside is set (the words NOBR keeps together).
const char* ViewTextRunEnd(const char* p, const char* end, bool blanksInside);
// The code of the start marker at p of len bytes, or -1; the code the end
// marker at p closes, or -1.  A marker cut before its code is neither.
int ViewMarkerStartCode(const char* p, size_t len);
int ViewMarkerEndCode(const char* p, size_t len);
// Where a tab of preformatted text at document x moves to: the next multiple
// of VIEW_TAB_SPACES blanks (space pixels wide) counted from the leaf's other
// indent + the left edge.  A blank that measures nothing still leaves a stop
// a pixel on.
int64_t ViewTabStop(const VPara* vpara, int64_t x, int32_t space);

// What an item of a line is.
enum ViewLineItemKind : int {
    VIEW_ITEM_MARKER,
    VIEW_ITEM_TAB,    // a tab of preformatted text
    VIEW_ITEM_BLANK,  // one blank of preformatted text; a run of them in flowing text
    VIEW_ITEM_TEXT,   // a run of text up to the next blank, marker or the line's end
};

// One item of a line as the walk meets it.
struct ViewLineItem {
    ViewLineItemKind kind;
    const char* start;
    const char* end;  // where the next item starts: after a marker's whole element
    int64_t x;        // document x of its start
    int64_t width;    // what it advances x by
    int32_t emphDepth;  // the emphasis depth at its start, which a blank's underline follows
    bool rule;          // an HR: it reaches across the window
    bool leadingCenter;  // the CENTER that starts the line, applied already by the line's start x
};

// A walk over line `line` of the leaf.  It starts at the line's indent + the
// left edge, moved by the line's alignment and justification in the client
// width (ViewLineStartX, which applies a leading CENTER).  The stacks stand
// as at the line's start when the walk is made; stepping over a marker
// applies its tag, so they stand at each item as it is drawn.  The objects
// of the markers are asked for in the mode given: placed at the item's x on
// the line's baseline (raising the line's ascent and descent), drawn there,
// or only found.  With the width cache, the widths of a line just broken
// are taken from it (the typing fast path).
class ViewLineWalk {
public:
    ViewLineWalk(PageView* view, VPara* vpara, int32_t line, ViewObjectMode mode, bool widthCache = false);

    // Measures the item at the walk's place: false at the line's end.
    bool Next(ViewLineItem* item);
    // Past the item: x moves on by its width and a marker's tag is applied.
    void Step(const ViewLineItem& item);
    // The same, the marker's tag applied by tag(marker, x after the item),
    // which answers where the next item starts (placement records a link's
    // area there).  The leading CENTER is applied already and is not again.
    template <typename Tag>
    void Step(const ViewLineItem& item, Tag tag) {
        bool marker = item.kind == VIEW_ITEM_MARKER && !item.leadingCenter;
        StepPast(item);
        if (marker) cur_ = tag(item.start, x_);
    }

    const char* lineStart() const { return lineStart_; }
    const char* lineEnd() const { return lineEnd_; }
    const char* cur() const { return cur_; }
    int64_t x() const { return x_; }
    // Moves the walk's x (hit testing takes a rule from the left edge).
    void SetX(int64_t x) { x_ = x; }
    int32_t spaceWidth() const { return space_; }

private:
    void StepPast(const ViewLineItem& item);

    PageView* view_;
    VPara* v_;
    int32_t line_;
    ViewObjectMode mode_;
    bool widthCache_;
    bool pre_;
    const char* textEnd_;  // the text's limit, which no marker reaches past
    const char* lineStart_;
    const char* lineEnd_;
    const char* centerAfter_;  // after the leading CENTER, or the line's start
    const char* cur_;
    int64_t x_ = 0;
    int32_t gap_ = 0;
    int32_t extra_ = 0;
    int32_t space_ = 0;
    bool afterBlank_ = true;
};
