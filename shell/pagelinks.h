// The links of a shown page: the hover text, following an armed link into
// this window, another one or a new one, image map clicks, the 300 ms
// follow window in which a double click moves the link to a new window,
// and links dropped onto a page.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

struct EmbeddedObj;
struct PageView;
struct VPara;

// The pointer moved over the page (also a made-up move after a layout).
void PageWinHoverLink(PageView* view, EVENT* ev);
// The button went up while a link was armed; h and v in the view window.
void PageWinFollowLink(PageView* view, int h, int v, int button);
// A double click during the follow window.
void PageWinFollowInNewWindow(PageView* view);
// The follow window ends: its timer fired, or another click came.
void PageWinFollowSettled(PageView* view);
// The ISMAP image holding the document point, paragraphs searched depth
// first, each one's objects before its children; null when none.
EmbeddedObj* PageWinFindMapImage(VPara* first, int32_t x, int32_t y);
// The link URL without its fragment is the document URL.
bool PageWinSameDocURL(const char* link, const char* docUrl);
// Inserts a link to the URL at the screen point of the target's page.
void PageWinDropLink(PageView* target, int x, int y, const char* url, const char* title);
// How long a followed link may still be moved to a new window.
constexpr int PAGE_FOLLOW_MS = 300;
