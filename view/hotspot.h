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
