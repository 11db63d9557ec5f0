// Quitting: the quit request, the shutdown sequence that asks to save and
// waits for the outstanding requests, the session's end that does neither,
// and the end of the kit application.
#pragma once

// Set when a quit is asked for during a pass over the task tree; the next
// tick outside a pass runs the shutdown.
extern int AppExitRequested;

// Quitting is always allowed: 1.
int AppMayQuit();
// The Exit command and the task window's close: the shutdown now, outside a
// pass over the task tree; inside one, at the next tick.
void AppQuit();
// The shutdown: every window closed (each may ask to save; when the user
// keeps one open the program goes on and a later quit starts again), the
// profile reported, deferred saves finished, outstanding requests waited
// for, the windows destroyed, the caches, preferences, style sheets, hot
// list, registry, Siteboxes and tables given up, then AppExit.  A second
// call while one runs, or after one ended, returns at once.
void AppQuitSequence();
// The session ends (the kit's quit that asks no question, as on SIGTERM):
// nothing is asked and nothing waited for.  Every outstanding request is
// aborted and ended, so that each releases what it holds; the preferences
// and the hot list are written; then AppExit.  No page is saved, and no box
// is shown: what one would say goes to standard error.
void AppSessionEnd();
// Destroys the kit application, the first time only, so that the kit's
// application call and the program's entry return; the program then ends
// with status 0.
void AppExit();
// True once AppExit ran: waits and ticks stop.
bool AppHasExited();
// A new kit application starts its life afresh: nothing asked, entered or
// exited.  Only tests make more than one.
void AppLifeReset();
