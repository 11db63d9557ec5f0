// The request watchers: scans over the queue of outstanding requests that
// tell which belong to a window, show their state in its status line, stop
// its loads and refuse work that would clash with them.  Requests are told
// apart by their completion routine, which says what their context is.
#pragma once
#include "kit/types.h"
#include "lib/crud.h"

// A window record is a PageView or a SiteboxWin, told apart by its tag;
// both hold their kit window.  The window of one; null for a null record or
// anything else.
WINDOW AppRecordWindow(const void* record);

// The modes of AppAbortViewLoads, by what they spare.
constexpr int ABORT_TEST = 0;                // abort nothing: is a load outstanding?
constexpr int ABORT_ALL = 1;                 // the Stop command
constexpr int ABORT_SPARE_FILE_COPIES = 2;   // page loads into a file go on
constexpr int ABORT_SPARE_COPIES_AND_NEW_WINDOWS = 3;  // ... and loads for a new window

// The first request of the queue that belongs to the record (aborted ones
// too), or null: a page load or page store for a view of its window, a
// manifest store or bundle for its Sitebox, a copy it asked for, a reload of
// a page of its Sitebox, a delete of its Sitebox or of one of its pages.
Crud* AppFindWindowRequest(void* record);
// The page loads of the record (its own, or those of a view of its window)
// other than the spared context's, and the link-suggestion stores of its
// page, over the queue in order, aborted ones skipped.  Mode ABORT_TEST
// answers 1 at the first of them; the other modes abort them (sparing what
// their names say: the link-suggestion stores are never spared), showing
// each one's "aborted" status text in the record's status line, and answer
// 0.  The pictures the record's view is decoding between passes count as
// its loads: a test finds them, the other modes abandon them.  An aborted load's own end releases what it held (its lock on a page).
// Without a spared context none is spared.
int AppAbortViewLoads(void* record, int mode, const void* sparedContext = nullptr);
// The status line text of the record's requests: for one, its status text
// and its name ("%.80s %.80s"); for more, "%d requests outstanding"; null
// for none.  Counted are the page loads and stores of the record itself,
// the manifest stores and reloads of its Sitebox and the copies it asked
// for.  The text lives in one buffer that the next call overwrites.
const char* AppViewRequestStatus(void* record);
// True when an outstanding transfer writes to the name, so that what is
// there now is not yet what will be: any store to it still queued or
// running, a page load into that file, a copy stored there, a page stored
// there (names compared as NameCompare does: with case for local paths).
bool AppIsDestinationBusy(const char* name);
// 1 when an outstanding retrieve with a load context is loading the URL.
int AppIsUrlLoading(const char* url);
