// The page view record: the state of one page window's (or one print job's)
// view of a document.  Only its leading fields stand so far, those that tie a
// view to its window and to the document it shows; the layout, selection and
// window state fields follow them in this order.
#pragma once
#include <cstdint>

#include "kit/types.h"

struct Doc;
struct PageWinTools;

constexpr uint16_t PAGEVIEW_TAG = 0x1A01;

struct PageView {
    uint16_t tag;          // PAGEVIEW_TAG; handlers test it before use
    WINDOW window;         // the page window; in a print view the print window
    WINDOW viewWindow;     // the drawing child that receives the view's events
    WINDOW outputWindow;   // the window painted into
    PageWinTools* tools;   // the window's side record
    PageView* nextView;    // the next view of the same Doc; the Doc holds the first
    Doc* doc;              // the Doc shown; null only while the view is made or detached
};
