// Line breaking: a leaf VPara's element-marked text broken into the lines of
// its line table.  Flowing text breaks between words where the window's
// width runs out, and at BR, HR and CENTER boundaries; preformatted text only
// at newlines and those markers.  Each line's ascent and descent grow with
// the fonts and inline objects on it; in a print view a line that would
// cross a page boundary starts on the next page.  Breaking ends by placing
// the lines (view/lineplace.h).
//
// Every line start lies on an item boundary and the starts increase; every
// byte of the text but white space before the first line belongs to exactly
// one line, and the style stacks end at the depths where the paragraph began.
#pragma once
#include <cstdint>

#include "view/inlineobj.h"

struct EditSnapshot;
struct Elem;
struct PageView;
struct VPara;

// Every line starts at its indent + this; no line starts left of it.
constexpr int32_t VIEW_LEFT_EDGE = 18;
// Flowing text fits in the client width less the indent and this.
constexpr int32_t VIEW_BREAK_RESERVE = 37;
// Alignment and justification spread the client width less the line's width
// and this.
constexpr int32_t VIEW_RIGHT_RESERVE = 19;
// A rule runs to the client width less this.
constexpr int32_t VIEW_RULE_RESERVE = 19;
// A tab in preformatted text advances to the next multiple of this many
// blanks, counted from the other indent + the left edge.
constexpr int32_t VIEW_TAB_SPACES = 8;
// SIZE, in points, of a rule without a usable SIZE.
constexpr int32_t VIEW_RULE_DEFAULT_SIZE = 2;

// Lays the leaf out at document y: its text broken into lines, or, without a
// text, one line's height of the window font (with the room of a list
// marker).  The objects' found-this-pass marks are cleared first; mode is
// what ViewInlineObject does with them (VIEW_OBJ_CREATE, _FIND_OR_CREATE or
// _FIND).
void ViewLayoutLeaf(PageView* view, VPara* vpara, Elem* elem, int32_t y, ViewObjectMode mode);
// Breaks the leaf's text into its line table, sets its height, and places
// the lines.  The stacks stand as for the paragraph (its style pushed); a
// mismatch after it is reported once and repaired.
void ViewBreakLines(PageView* view, VPara* vpara, Elem* elem, int32_t y, ViewObjectMode mode);
// In place of ViewLayoutLeaf after an edit within the leaf's text (the new
// bytes from start to end, the snapshot taken before): breaks it again only
// from the line before the one the edit touched, up to the first line that
// starts where an old line after the edit did, and keeps the rest of the old
// table, moved.  The table is the one a whole break gives.  Answers false,
// having changed nothing, for the edits it does not take (see RebreakApplies).
bool ViewRebreakFromLine(PageView* view, VPara* vpara, Elem* elem, const EditSnapshot& snap, int32_t start,
                         int32_t end);
// Breaks flowing line *lineCount (1-based, already opened at p) and answers
// where the next line starts (after the white space that ends this one).
// An HR on the line ends it and opens its rule line, raising *lineCount and
// moving *lineY to the rule line's top; *forced tells whether a BR ended it.
const char* ViewBreakLine(PageView* view, VPara* vpara, int32_t* lineCount, const char* p, ViewObjectMode mode,
                          int32_t* lineY, bool* forced);
// Gives the HR marker at hr its rule line: the line in progress (number
// lineCount, at lineY) ends before the rule, with the width placed on it,
// unless the rule is the line's first item; answers the line count with the
// rule line.  A rule without attributes shows the sheet's rule image when it
// names one, which is loaded the first time.
int32_t ViewRuleLine(PageView* view, VPara* vpara, int32_t lineCount, int32_t lineY, const char* hr,
                     int32_t placed);
// ViewApplyTag of the marker, then line (1-based) grows to the window
// font's ascent and descent (with leading), moved by a sub- or superscript.
// Answers the position after the marker.
const char* ViewApplyTagToLine(PageView* view, const char* marker, VPara* vpara, int32_t line);

// Inside the view: opens line index at start, at y, of the ascent and
// descent given, with no words and no width, growing the table.
void ViewOpenLine(VPara* vpara, int32_t index, const char* start, int32_t y, int32_t ascent, int32_t descent);
// The window's font: ascent, and descent with leading.
void ViewLineMetrics(const PageView* view, int32_t* ascent, int32_t* descent);
// Where walks over the Elem's text end: its first NUL item within its length.
const char* ViewTextWalkEnd(const Elem* elem);
// A print view's page height, or 0 on screen (no paging).
int32_t ViewPageHeight(const PageView* view);
