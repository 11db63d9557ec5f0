// The link checker: the "Check Link" dialog of a page window, which walks the
// page's links one at a time, tries each target (an open page, a cached
// image or an open Sitebox at once, anything else with an existence test),
// stops at the first one it cannot find with the link selected in the page,
// and offers to change its target or remove it.  The page stays locked while
// the dialog is open.
//
// A test waits while the kit's events flow, so the dialog (or its page
// window) may be closed during one: the state then outlives the dialog until
// the test returns, which finds the mark and frees it.
#pragma once
#include <cstdint>

#include "kit/types.h"
#include "view/services.h"

struct ChooserState;
struct PageView;

// The dialog and its controls.
constexpr long CHECK_LINK_DIALOG = 283;
constexpr long CHECK_LINK_CHANGE = 1;
constexpr long CHECK_LINK_DONE = 2;
constexpr long CHECK_LINK_STOP = 3;
constexpr long CHECK_LINK_NEXT = 4;
constexpr long CHECK_LINK_BROWSE = 5;
constexpr long CHECK_LINK_HELP = 6;
constexpr long CHECK_LINK_PAGE = 7;
constexpr long CHECK_LINK_RECENT = 8;
constexpr long CHECK_LINK_ANCHOR = 9;
constexpr long CHECK_LINK_STATUS = 12;

// Bits of LinkCheckState::flags.
constexpr uint16_t LINK_CHECK_DONE = 0x1;        // the walk reached the page's end
constexpr uint16_t LINK_CHECK_TESTING = 0x2;     // a test is running
constexpr uint16_t LINK_CHECK_MAY_CHANGE = 0x4;  // a link is shown and may be changed
// The dialog went while a test ran: the test's return frees the state.
constexpr uint16_t LINK_CHECK_DESTROYED = 0x8;

// Tells a checker's state from the other records a window's data may be.
constexpr uint16_t LINK_CHECK_TAG = 0x1A51;

// The dialog's application data from its creation (myalloc, zero-filled).
struct LinkCheckState {
    uint16_t tag;       // LINK_CHECK_TAG
    PageView* view;     // the view whose links are walked
    int32_t element;    // the Elem index where the walk stands
    int32_t offset;     // where it goes on in that Elem's text
    Selection saved;    // the view's selection when a broken link was found (the whole link)
    int32_t savedStart; // that link's start and end offsets in the element's text
    int32_t savedEnd;
    int32_t linksSeen;  // 1 once a link with an HREF was met
    int32_t brokenCount;
    int16_t abortFlag;  // Stop: the running test ends
    uint16_t flags;     // LINK_CHECK_* above
    WINDOW pageWindow;  // the page window the dialog belongs to
    long timer;         // the start timer, 0 once it fired
};

// Check Links... of a page window: the open dialog is raised, a locked page
// asks the edit guard, else the dialog is made ("Can't open dialog" when it
// cannot be).
void LinkCheckOpen(WINDOW win);
// The create event: the state made, the page locked, the start timer set,
// the recent links listed, the page field focused.
void LinkCheckCreate(WINDOW dlg);
// The start timer: the walk starts once no pass over the task tree runs.
void LinkCheckTimer(WINDOW dlg, long id);
// Walks on from where the state stands to the next broken link or the end.
void LinkCheckWalk(WINDOW dlg, LinkCheckState* state);
void LinkCheckNext(WINDOW dlg);
// Tries one HREF of the page: 1 found, 0 not, -1 the dialog went away
// meanwhile (the state is then for the caller to free).
int LinkCheckTryURL(WINDOW dlg, const char* href, const char* pageUrl, const char* base, int16_t notInSitebox);
void LinkCheckStop(WINDOW dlg);
// Change is enabled exactly while no test runs and the walk is not done.
void LinkCheckUpdateChange(WINDOW dlg);
// A recently copied link picked from list 8: its URL split at '#' into the
// two fields; a double click changes the link with it.
void LinkCheckPickRecent(WINDOW dlg, int16_t doubleClick);
// Browse...: the location chooser (mode 6) for a local file to link to.
void LinkCheckBrowse(WINDOW dlg);
// The chooser's completion: the owner is the dialog; the name goes into
// field 7.  Answers 1.
int LinkCheckBrowseDone(void* owner, const char* location, ChooserState* state);
// Change: the broken link, found where it was, gets the fields' target (or,
// both empty and confirmed, is removed), then the walk goes on after it.
void LinkCheckChange(WINDOW dlg);
// The destroy event: the page unlocked, the state freed (or, during a test,
// marked for the test to free).
void LinkCheckDestroy(WINDOW dlg);
void LinkCheckClose(WINDOW dlg);

// The state of a Check Link dialog; null for another window.
LinkCheckState* LinkCheckStateOf(WINDOW dlg);
