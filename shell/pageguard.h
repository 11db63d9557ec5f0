// Three decisions of the page window that many commands share: whether the
// page may be edited, closing the window with the save questions for the
// pages it would lose, and reloading the page with its images.
#pragma once
#include "kit/types.h"

struct PageView;

// 0 when the page may be edited; non-zero, after saying why, when not.
// Every editing command asks it first and does nothing on a refusal.
int PageWinEditRefused(PageView* view);
// Closes the page window, asking to save each page only it shows; a page
// kept (Cancel, a failed save) keeps the window open.  Inside a pass over
// the task tree the close waits for the tick.
void PageWinClose(WINDOW win);
// Reload Page: fetches the page again past the store's copies, with its
// images, after the questions for lost changes and a form's repost.
// Inside a pass over the task tree it starts the fetch and returns.
void PageWinReload(WINDOW win);
// The string is one of the list's count strings.
bool PageWinStrInList(const char* string, const char* const* list, int count);
