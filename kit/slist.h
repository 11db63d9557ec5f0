// String lists: ordered texts, each with a long of data, that the kit hands
// the program (selected rows, file lists) and the program hands the kit.
#pragma once
#include "kit/types.h"

struct KitSList;
struct KitSListElt;
using SLIST = KitSList*;
using SLIST_ELT = KitSListElt*;  // stays valid until it is removed or its list destroyed

SLIST xvt_slist_create();
void xvt_slist_destroy(SLIST list);
// Adds a copy of text after elt (null: at the end); false for a null list or text.
BOOLEAN xvt_slist_add_at_elt(SLIST list, SLIST_ELT elt, const char* text, long data);
// Adds a copy of text before position pos (0 is the first; -1 or past the end: at the end).
BOOLEAN xvt_slist_add_at_pos(SLIST list, int pos, const char* text, long data);
// Removes the element; false when it is not in the list.
BOOLEAN xvt_slist_rem(SLIST list, SLIST_ELT elt);
int xvt_slist_count(SLIST list);
SLIST_ELT xvt_slist_get_first(SLIST list);
// The element after elt, or null at the end.
SLIST_ELT xvt_slist_get_next(SLIST list, SLIST_ELT elt);
// The element's text (the list keeps it), with its data into data when
// given; null for a null element.
const char* xvt_slist_get(SLIST list, SLIST_ELT elt, long* data);
