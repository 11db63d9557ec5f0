// Undo and Redo: the newest record of a page's undo or redo list carried out
// against the page, its inverse recorded on the other list.  Text records go
// back through EditReplaceSel, structure through the kind, wrap and unwrap
// primitives, each recording its own inverse on the side it is handed; a
// group is replayed member by member, a run of plain replacements in one
// paragraph in a single pass.
//
// Executing an undo record works on side 1 (its inverse goes to the redo
// list), a redo record on side 0.
#pragma once
#include <cstdint>

#include "kit/types.h"

struct Doc;
struct PageView;
struct UndoRec;

// The Undo and Redo commands of a page window (Ctrl+Z, Alt+Backspace and
// Ctrl+Y reach them too).
void UndoCmd(WINDOW win);
void UndoRedoCmd(WINDOW win);

// One step of the view's page, undone (undo set) or redone: the edit guard's
// non-zero answer when it refuses, else 0.  An empty list beeps (the guard
// is not asked: nothing would change).  Undo and Redo follow in every window
// showing the page.
int UndoStep(PageView* view, bool undo);

// Executes the record on the side and frees it; none beeps.
void UndoIt(PageView* view, UndoRec* rec, int side);

// Applies the run of kind-12 (or typed-text) members from first on that lie
// in the same one paragraph and hold no block record, in one pass with one
// re-layout, recording each one's inverse on the side and freeing them.
// Answers the member after the run; the quiet nesting value is given back
// when none follows.  Without hooks the caller runs the edit hooks once
// around several runs.
UndoRec* UndoReplaceRun(PageView* view, UndoRec* first, int side, int savedQuiet, bool hooks = true);

// Removes the page's first top-level paragraph (the undo of its creation on
// an empty page), recording its run as a replace on the side.
void EditRemoveFirstPara(Doc* doc, int side);

// Removes the only child of the container numbered container with the only
// children made in it (the undo of their making in the empty container),
// recording the leaf's run as a replace at the container on the side:
// replayed there, it makes them again.
void EditRemoveFirstChild(Doc* doc, int side, int32_t container);
