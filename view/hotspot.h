// The link areas and named anchors of a page laid out in one view: the flat
// arrays that layout fills while it places lines, for mouse hover and link
// following, and for scrolling to a fragment.
#pragma once
#include <cstdint>

struct Elem;

// Flags of a Hotspot.
constexpr uint16_t HOTSPOT_IMAGE = 0x1;  // an image area: url and href are the image's URL

// One link area on one line.  A link over several lines has one a line.
struct Hotspot {
    int32_t top;     // document y of the line top
    int32_t bottom;  // document y of the line bottom
    int32_t left;    // document x where the area starts
    int32_t right;   // and where it ends
    char* url;       // owned: the HREF resolved, with "#" and its fragment when it has one
    char* href;      // owned: the HREF as written
    Elem* elem;      // whose text holds the link
    int32_t offset;  // of the A start marker (of the IMG marker for an image area) in that text
    uint16_t flags;  // HOTSPOT_* above
};

// One named anchor (an A with NAME).
struct AnchorEntry {
    char* name;  // owned: the NAME value
    int32_t y;   // document y of the top of the line holding the A tag
    Elem* elem;  // whose text holds it
    int32_t offset;  // of the A start marker in that text
};

struct PageView;

// Both arrays grow as far as memory allows (the link areas by 20 entries,
// the anchors by 5, at least): a long page has tens of thousands of links.

// Appends a link area with copies of both strings; its offset is that of the
// marker in elem's text.
void ViewAddHotspot(PageView* view, const char* url, const char* href, const char* marker, Elem* elem,
                    uint16_t flags, int32_t left, int32_t right, int32_t top, int32_t bottom);
// Appends an anchor with a copy of the name and marks the view's anchors
// changed; an empty or null name is no anchor.
void ViewAddAnchor(PageView* view, const char* name, int32_t y, Elem* elem, const char* marker);

// The open link while lines are placed.  With an href, a new link opens:
// the href resolved against the page's URL and BASE (its fragment kept
// whole), a copy of the href, the marker and elem; in every case the area
// starts at x on a line from top to bottom.
void ViewOpenLink(PageView* view, const char* href, int32_t x, int32_t top, int32_t bottom, const char* marker,
                  Elem* elem);
// At a line's start: an open link's area starts again at x on this line.
void ViewRestartLineLink(PageView* view, int32_t x, int32_t top, int32_t bottom);
// At a line's end: an open link's area on this line ends at x; it stays open.
void ViewEndLineLink(PageView* view, int32_t x);
// An open link's area ends at x; an area of no width is not recorded.  With
// forget, the link is closed.
void ViewCloseLink(PageView* view, int32_t x, bool forget);
