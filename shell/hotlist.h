// The hot list: the user's list of saved pages, its window and its built-in
// page "kwx://hotlist".  So far the least page and the save at exit.
#pragma once
#include "lib/store.h"

// The generator of the page kwx://hotlist: the id of a new status-200
// "text/html" document listing the hot list.  For now the list is empty:
// the page has its head and an empty body.
StoreId HotlistPage();
// At exit: writes the list when it changed and frees it.  For now nothing:
// the list is never read or changed yet.
inline void HotlistSave() {}
