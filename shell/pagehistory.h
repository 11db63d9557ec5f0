// A page window's history: the chain of entries it has shown, Back and
// Forward, the location list, the title field and the page's anchors.
#pragma once
#include <string>

#include "kit/types.h"

struct Doc;
struct PageView;

// Shows the Doc in the view's window as a new entry after the view; without
// a view, in a new page window.  Answers the new entry (null for a new
// window).
PageView* PageWinShowDoc(PageView* view, Doc* doc);
// Links the new entry after the current one.  The current entry's forward
// entries go first when they may (PageWinHistoryReleasable); when they may
// not, the new entry goes after the newest of them.
void PageWinPushHistory(PageView* entry, PageView* current);
// True when the chain from first on may be dropped: every Doc that would
// lose its last view there has been asked about (DocAskSave) and none was
// kept.  A Doc that passes is marked for the purge when its changes were
// discarded.
bool PageWinHistoryReleasable(PageView* first);
// Cuts the chain before first and frees first and every entry after it;
// outside a pass over the task tree the Docs no view shows then go.
void PageWinFreeHistory(PageView* first, bool keepControls);
// One entry back or forward; a beep and the page state when there is none
// or the page is locked.
void PageWinBack(WINDOW win);
void PageWinForward(WINDOW win);
// The location list, newest entry first.
void PageWinFillHistoryList(PageView* view);
// Rewrites the line of every entry that shows the Doc.
void PageWinUpdateHistoryEntry(Doc* doc);
// The line of an entry k places back from the newest.
std::string PageWinHistoryLine(const PageView* entry, int k);
// The location combo changed (other than by gaining the focus).
void PageWinHistoryPicked(WINDOW win);
// The title field's text changed, and its edit ended.
void PageWinTitleEdited(WINDOW win);
void PageWinCommitTitle(WINDOW win);
// Shows the Doc's title in every window that shows it, and in its Sitebox
// page; the title field of except is left as the user typed it.
void PageWinSetDocTitle(Doc* doc, PageView* except);
// Scrolls to the Doc's fragment (matched with case), which is used up.
void PageWinScrollToFragment(PageView* view);
// Scrolls to the n-th anchor of the window's page; a beep past the last.
void PageWinGoToMarker(WINDOW win, int n);
// Scrolls to the first anchor of the name, compared without case.
void PageWinGoToAnchor(WINDOW win, const char* name);
// Above an anchor's line this much of the page stays in sight.
constexpr int PAGE_ANCHOR_MARGIN = 52;
