// What follows a page view's selection: the menus, the Copy URL item, the
// field palette and every open element dialog (EditUpdateForSel, run by the
// tick after EditNoteSelChange); Get Attribute; and the question before a
// click takes the selection off the element an open dialog edits.
#pragma once
#include "kit/types.h"

struct PageView;

// The refresh, in one pass over the paragraphs around the selection; a menu
// item is touched only when its cached state changes.
void EditUpdateForSel(PageView* view);
// 1 when the selection may change; 0 when the user kept the element the one
// bound element dialog edits (it is selected again).
int FormPalConfirmDeselect(PageView* view);
// Element > Get Attribute: the dialog that fits the selected element; a
// beep when there is none.
void EditGetAttribute(WINDOW win);
