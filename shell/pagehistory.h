// A page window's history, its links followed and dropped, reload and close.
// Of these only what the page window needs to stand has its least body
// here, each saying what it does now.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

struct Doc;
struct PageView;

// Shows the Doc in the view's window as a new entry after the view (or in a
// new window without a view).  For now the new view is linked after the
// shown one, with no save question for the entries it cuts off, and shown.
void PageWinShowDoc(PageView* view, Doc* doc);
// Frees the chain from the entry on.  For now: every entry from it, after
// cutting it from the one before.
void PageWinFreeHistory(PageView* first, int keepControls);
// Back and Forward.  For now a beep and the page state: there is no history
// to step through yet.
void PageWinBack(WINDOW win);
void PageWinForward(WINDOW win);
// Fetches the window's page again.  For now LoadReloadURL is started with no
// wait for it; when it starts no request, the note that Reload Page is not
// available yet.
void PageWinReload(WINDOW win);
// Closes the page window.  Inside a pass over the task tree the close is
// deferred to the tick.  For now no save question is asked: a window
// showing a modified page in any of its history entries stays open, so that
// nothing is lost unasked; any other is destroyed.
void PageWinClose(WINDOW win);
// Fills the location list from the history.  For now the combo shows the
// shown Doc's URL, and the Back and Forward states follow.
void PageWinFillHistoryList(PageView* view);
// The pointer moved over the page.  For now the hover steps with the link
// areas: the pointer shape and the status line follow the link under it.
void PageWinHoverLink(PageView* view, EVENT* ev);
// The button went up on an armed link.  For now a locked page refuses, else
// the link's page is submitted into the view; the armed link is cleared.
void PageWinFollowLink(PageView* view, int h, int v, int button);
// For now each does nothing: fragments, title edits, history picks, the
// follow window and dropped links come with the history and the links.
inline void PageWinScrollToFragment(PageView*) {}
inline void PageWinTitleEdited(WINDOW) {}
inline void PageWinHistoryPicked(WINDOW) {}
inline void PageWinFollowSettled(PageView*) {}
inline void PageWinFollowInNewWindow(PageView*) {}
inline void PageWinDropLink(PageView*, int, int, const char*, const char*) {}
// The title typed into the title field becomes the Doc's.  For now the Doc
// only stops counting its title as being edited.
void PageWinCommitTitle(WINDOW win);

// Scrolls the window's page to the anchor of the name.  For now to an anchor
// the view's layout holds; without one the name waits in the Doc's fragment
// for the next time the page is shown.
void PageWinGoToAnchor(WINDOW win, const char* name);
