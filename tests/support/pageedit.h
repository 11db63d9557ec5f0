// Editing routines for tests of the edit hooks: what the page editor does
// around a change of a page's element tree, with the editing view's own
// selection as the range - ViewBeforeEdit over the text to be replaced, the
// change (the VPara trees of every view kept in step), then
// ViewRelayoutEdit and ViewAfterEdit over the text that replaced it.  The
// Elems are numbered again in document order after a paragraph comes or
// goes, as the editor keeps them.
#pragma once
#include <cstdint>
#include <string>

struct Elem;
struct PageView;

namespace testsupport {

// Replaces count bytes of the Elem's text at offset by the bytes (in its
// block when the block has room, as typing does); the insertion point ends
// after them.
void EditReplaceText(PageView* view, Elem* elem, int32_t offset, int32_t count, const std::string& bytes);
// Types the bytes at the offset.
inline void EditType(PageView* view, Elem* elem, int32_t offset, const std::string& bytes) {
    EditReplaceText(view, elem, offset, 0, bytes);
}
// A new paragraph (P) of the text after prev, a sibling in the tree; a VPara
// for it in every view that has one for prev.  Answers its Elem.
Elem* EditInsertParaAfter(PageView* view, Elem* prev, const std::string& text);
// Takes the Elem (a paragraph without children, not the first in document
// order) out of the tree and its VParas out of every view.
void EditRemovePara(PageView* view, Elem* elem);

}  // namespace testsupport
