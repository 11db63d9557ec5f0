// The rows of list boxes, drop-down lists and list-edits.  Nothing here
// sends an event: only what the user does is reported.  Rows keep the
// program's bytes exactly.
#pragma once
#include "kit/slist.h"
#include "kit/types.h"

// Inserts the text before row index (-1 or past the end: at the end).  A
// sorted list puts it in its place, comparing ASCII letters without case.
BOOLEAN xvt_list_add(WINDOW ctl, int index, const char* text);
BOOLEAN xvt_list_rem(WINDOW ctl, int index);
void xvt_list_clear(WINDOW ctl);
// No redrawing between the two.
void xvt_list_suspend(WINDOW ctl);
void xvt_list_resume(WINDOW ctl);
// Selects or deselects the row; a single-selection list keeps only the new
// one.  A selected row is scrolled into view (and stays in view when it is
// deselected again).  Index -1 with FALSE deselects every row.
void xvt_list_set_sel(WINDOW ctl, int index, BOOLEAN selected);
// The first selected row, or -1.
int xvt_list_get_sel_index(WINDOW ctl);
// The texts of the selected rows in list order; the caller destroys the list.
SLIST xvt_list_get_sel(WINDOW ctl);
BOOLEAN xvt_list_is_sel(WINDOW ctl, int index);
int xvt_list_count_all(WINDOW ctl);
int xvt_list_count_sel(WINDOW ctl);
// The row's text cut to size - 1 bytes into buf; null (buf "") for no such row.
char* xvt_list_get_elt(WINDOW ctl, int index, char* buf, long size);
