// The three readers of a selection, over one walk of its view paragraphs:
// the run form (what a replace, undo, drag and drop and the "HTML"
// clipboard carry), the text form (plain text and the source view's
// tagged text) and the size estimate that guards both.
//
// A selection is two positions, each with its offset into its VPara's
// Elem text; a caller may pass one of its own making with no view as long as
// both ends carry their VPara.  A start without a VPara stands before
// everything: the walk then begins at the view's first paragraph.
//
// A run made from a selection holds, in order: the start markers open at the
// start (with open styles), the start paragraph's bytes from the start
// offset, at every paragraph boundary an end record for each level left and
// a start record for each level entered, the further paragraphs' bytes, the
// end paragraph's up to the end offset, (with open styles) an end record for
// each inline element open at the end, innermost first, and closing records
// for the end paragraph and its ancestors up to the first that has a next
// sibling or is the start paragraph or one of its ancestors; then a NUL.
#pragma once
#include <cstdint>

struct PageView;
struct Selection;
struct VPara;

// The run of the selection in the shared buffer, with the open-style prefix
// and the inline end records when asked; EditRunPrefixLen says how long the
// prefix is.  "" (not the buffer) for a collapsed selection or one without
// paragraphs; the buffer is reset even then.
const char* EditSelToRun(PageView* view, const Selection* sel, int withOpenStyles);
// The text form in the shared buffer: each character as HtmlCharToEntity
// gives it, parse-error notes left out, CR LF where a paragraph ends and
// (with line breaks) in place of the blank where a laid-out line wrapped;
// without tags every other marker (a form control with its contents) is left
// out, with tags it is written as its HTML tag, paragraphs as their start
// tags (none for an implicit P) and end tags (none for P).
const char* EditSelToText(PageView* view, const Selection* sel, int withLineBreaks, int withTags);
// 1 when the run EditSelToRun would build (its NUL not counted) reaches the
// limit; the count stops there, nothing is built.
int EditSelTooBig(PageView* view, const Selection* sel, int withOpenStyles, int32_t limit);

// Is ancestor the VPara itself or one of its ancestors?  False for a null
// ancestor.
bool VParaIsAncestor(const VPara* ancestor, const VPara* vpara);
