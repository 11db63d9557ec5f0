// The page window: the frame, toolbar and status line around a page view.
#pragma once

struct PageView;

// Invalidates the whole page window of the view, so that all of it is
// painted again.  For now the view's drawing window: the page window's
// frame, toolbar and status line do not exist yet.
void PageWinInvalidateAll(PageView* view);
