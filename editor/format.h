// The Format menu's commands: the character styles of Type Style, the six
// heading levels, the three list kinds with their Term and Definition
// entries, and the three block kinds (BlockQuote, Preformatted, Address),
// with the removal of each kind that Remove Format asks for.
//
// Paragraph kinds are containers of the element tree: a heading, list,
// entry or block is an Elem of that kind over paragraphs.  A command decides
// which paragraphs it covers, splits paragraphs at the selection's ends, and
// then changes kinds, wraps paragraphs into a new container or unwraps one
// (editor/parawrap.h).  Every command is one undo step that gives back the
// selection too.  With an empty selection a command covers the caret's
// paragraph.
#pragma once
#include <cstdint>
#include <string>

struct PageView;
struct Selection;
struct VPara;

// Kind ranges of the block codes.
constexpr int FORMAT_HEADING_FIRST = 'A';  // H1 to H7
constexpr int FORMAT_HEADING_LAST = 'G';
constexpr int FORMAT_LIST_FIRST = '0';  // DL, OL, UL (DIR and MENU read as UL)
constexpr int FORMAT_LIST_LAST = '5';
constexpr int FORMAT_BLOCK_FIRST = '6';  // BLOCKQUOTE, LISTING, PRE, PLAINTEXT, ADDRESS
constexpr int FORMAT_BLOCK_LAST = ':';
constexpr int FORMAT_ENTRY_FIRST = ';';  // DD, DT, LI
constexpr int FORMAT_ENTRY_LAST = '=';

// Type Style: code 0 is Plain (every character style removed), any other
// the style of that element code toggled over the selection.
void EditTypeStyleCmd(PageView* view, int code);

// Hdg 1 to Hdg 6 (level 1 to 6); 0 removes the heading around the caret.
void ParaSetHeading(PageView* view, int level);
// Unnumbered, Numbered and Definition List (UL, OL, DL); 0 removes the list
// around the caret, the entries after the caret's when it is not the first
// (after the question "Move").
void ParaSetList(PageView* view, int kind);
// Term (DT) and Definition (LI, DD in a definition list): ParaSetEntry.
void ParaSetTerm(PageView* view);
void ParaSetDefinition(PageView* view);
void ParaSetEntry(PageView* view, int kind);
// BlockQuote, Preformatted and Address; P removes the block around the
// caret, its paragraphs becoming plain text.
void ParaSetBlock(PageView* view, int kind);

// The selected paragraphs made of the kind: split at the selection's ends
// first, then changed, wrapped or unwrapped by ViewAlterParaList.
void ParaApplyKind(PageView* view, int kind, int low, int high);
// Changes the kind of the container the selection covers whole (its kind in
// low..high), unwraps it for P, or wraps the selected paragraphs in a new
// container of the kind.  Answers the container changed or made; null for
// none.
VPara* ViewAlterParaList(PageView* view, int kind, int low, int high);
// Removes the container (kind in low..high) around the caret: unwraps it
// when the caret is in its first child, else moves the paragraphs from the
// selection on out after it.  A beep when there is none.
void ParaRemoveKind(PageView* view, int low, int high);
// Whether the caret paragraph or one of its ancestors has a kind in
// low..high.
bool ParaInsideKind(PageView* view, int low, int high);
// Whether the selection covers its enclosing block exactly and that block's
// kind is in low..high.
bool SelCoversBlock(PageView* view, int low, int high);
// The selection's start moved down to a leaf, and from the end of a
// non-empty paragraph to the start of the next leaf.  When sel is a copy of
// the view's selection and changed, the view's selection becomes it.
void SelStartToLeaf(PageView* view, Selection* sel);
// A selection ending at the start of the paragraph after a run of siblings
// is made to end at the end of the last of them instead.
void SelTrimEndToBlock(PageView* view);
// The run with end records in front for the leaf and its ancestors up to
// and including the container: inserted at the leaf's end, what follows
// comes after the container.
std::string RunCloseLevels(const std::string& run, const VPara* leaf, const VPara* container);

// Whether anything follows the paragraph: it or an ancestor has a next
// sibling.
bool VParaHasFollower(const VPara* vpara);
// Exit Format at the selection's end, the selection then put back: a plain
// paragraph follows the block the selection ends in.
void FormPalExitAfterForm(PageView* view);
