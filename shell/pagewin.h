// The page window: the frame around one page view, with its toolbar, the
// header holding the page-state icon and the Location and Title rows, the
// drawing child in which the page is laid out, and the status line.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

struct Doc;
struct PageView;

// The page window's resource, and the ids of its controls.
constexpr long PAGE_WIN_RES = 101;
constexpr long PAGE_CTL_TITLE = 1;
constexpr long PAGE_CTL_TITLE_LABEL = 2;
constexpr long PAGE_CTL_TOOLBAR = 3;
constexpr long PAGE_CTL_LOCATION_LABEL = 4;
constexpr long PAGE_CTL_LOCATION = 5;
constexpr long PAGE_CTL_SITEBOX = 6;
// The toolbar's height, and the status line's.
constexpr int PAGE_TOOLBAR_HEIGHT = 48;
constexpr int PAGE_STATUS_HEIGHT = 28;
// The page-state icon's box in the frame.
constexpr RCT PAGE_ICON_RECT = {50, 8, 82, 40};

// Opens a page window on the Doc; null after the kit error "Can't open
// window" (a new, untitled or failed Doc left without a view is closed).
WINDOW PageWinOpen(Doc* doc);
// Opens the Doc of the URL (found or loading); a window opens here only when
// it already has content, else the load's completion shows it.
void PageWinOpenURL(const char* url);
// The page window's kit event handler.
long PageWinEventHandler(WINDOW win, EVENT* ev);
// Made by the registry once the toolbar and the Sitebox button exist: the
// status line and the drawing child, then the view shown.
void PageWinCreateChildren(WINDOW win);
// Places the header's controls for the client rectangle rct and hands back
// in it the drawing child's; 0 when the window was too small and has been
// enlarged instead (the children stay where they were).
int PageWinLayoutFrame(WINDOW win, RCT* rct);
void PageWinFrameResized(WINDOW win);
// Shows the view in the window (also a history entry stepped to).
void PageWinShowView(PageView* view, WINDOW win);
// Frees the old view's layout when it is another one, then shows the new.
void PageWinReplaceView(PageView* view, WINDOW win, PageView* old);
void PageWinPaintHeader(WINDOW win, const RCT* update);
void PageWinRedrawPageIcon(PageView* view);
// The toolbar's and its buttons' handlers, put in front of the kit's.
void PageWinSubclassToolbar(WINDOW win);
long PageWinToolbarEventHook(WINDOW toolbar, EVENT* ev);
long PageWinToolButtonEventHook(WINDOW button, EVENT* ev);
// Invalidates the frame, the drawing child, the toolbar, its buttons and the
// status line (after a palette change).
void PageWinInvalidateAll(PageView* view);
// The window becomes the current one: its tool dialogs shown, its menus
// refreshed.
void PageWinActivate(WINDOW win);
// Hooks for what another system does at these moments; nothing here.
void PageWinFocusHook(WINDOW win, int kind);
void PageWinContentChanged(long first, long second);
// After an edit changed the view's content or anchors.
void PageWinContentChanged(PageView* view);
// The state the page-state icon shows: 2 new or untitled, 1 modified or its
// title being edited, else 0.
int PageWinIconState(const Doc* doc);
// The name the status line gives the toolbar button with the id.
const char* PageWinToolName(long buttonId);
