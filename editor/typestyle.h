// Character styles (B, I, U, TT, SUB, SUP, CITE, CODE, DFN, EM, KBD, SAMP,
// STRONG, VAR) and links: inline elements of a paragraph's text, applied to
// the selection, removed from it, left at the caret so that typing goes on
// plain, all removed at once (Plain), split at the selection's edges, and
// shown in the menus as check marks.
//
// A paragraph's part of a range is rebuilt as a whole: each item of it keeps
// the elements open around it, changed as the command says, and the markers
// between two items are what closes and opens from one item's elements to
// the next's, so the markup stays well nested.  The rebuilt part is one
// replace on the side's list.
#pragma once
#include <cstdint>
#include <string>

struct Doc;
struct Elem;
struct PageView;
struct Selection;
struct TextPos;
struct VPara;

// The style mask bits of the elements open at a position, and the codes the
// Plain command removes.
constexpr uint32_t STYLE_MASK_BOLD = 0x1;
constexpr uint32_t STYLE_MASK_SUB = 0x1000;
constexpr uint32_t STYLE_MASK_SUP = 0x2000;
constexpr int STYLE_FIRST_CODE = 113;
constexpr int STYLE_LAST_CODE = 128;

// Applies the element of the start marker (its attribute text with it) to
// the view's selection as one undo step, or removes it when it is open at
// the selection's start; at an empty selection inside it, leaves it.
void EditToggleTypeStyle(PageView* view, const std::string& marker, int side);
// The same with the element of the code without attributes, on the undo side.
void EditToggleTypeStyleCode(PageView* view, int code);

// Removes the element of the code from the bytes [from, to) of the Elem's
// text (re-opened after the range where it goes on), recording the change
// on the side.  Answers the new end of the range; *caret (may be null) gets
// where the caret belongs.
int32_t RemoveTypeStyle(Doc* doc, Elem* elem, int32_t from, int32_t to, int code, int32_t* caret, int side);
// RemoveTypeStyle in the VPara's paragraph as one undo group, the page
// marked modified.
int32_t RemoveTypeStyleInPara(Doc* doc, VPara* vpara, int32_t from, int32_t to, int code, int side);
// Applies the element of the start marker over [from, to): where the same
// element is open already it is left as it is.  Answers the new end.
int32_t ApplyTypeStyle(Doc* doc, Elem* elem, int32_t from, int32_t to, const std::string& marker, int side);

// Leaves the element of the code at the caret: what follows the caret stays
// in it, what is typed there does not.
void ViewExitTypeStyle(PageView* view, int code);

// Plain: every character style removed from the selection (links kept).
void EditPlainStyle(PageView* view);

// Closes the elements open at the position before it and opens them again
// after it; the position moves between the two.  No undo record: the
// caller records.  The Sel form splits at both ends of the selection.
void EditSplitStylesAt(Doc* doc, TextPos* pos);
void EditSplitStylesSel(Doc* doc, Selection* sel);

// The style mask of the elements open at the view's caret (or selection
// start), and the menus of its window brought to it: the check marks of the
// fifteen style items (only the first four with short menus), Subscript and
// Superscript enabled where the other is not open.
uint32_t EditStyleMaskAt(PageView* view);
void EditStyleMenuState(PageView* view);
