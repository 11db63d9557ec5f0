// The open Siteboxes: collections of pages kept in one folder or under one
// server location (their base), with their pages and the two-sided records of
// the links between them, the list they are kept in, its look-ups and
// loading, and the freeing of all of it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/types.h"

struct Doc;
struct Sitebox;
struct SiteboxLink;
struct SiteboxPage;
struct SiteboxWin;

// The manifest, whose presence in a folder makes the folder a Sitebox.
constexpr const char* SITEBOX_MANIFEST = "document.qdx";
constexpr const char* SITEBOX_MANIFEST_TYPE = "application/x-pelidoc";

// Record tags: the first field of a Sitebox and of a Sitebox window's record.
constexpr uint16_t SITEBOX_TAG = 0x1A04;
constexpr uint16_t SITEBOX_WIN_TAG = 0x1A02;

// Graph kinds.
constexpr int16_t SITEBOX_GRAPH_TREE = 0;
constexpr int16_t SITEBOX_GRAPH_RADIAL = 1;

// Name types: how page names are made and compared.  Short names give new
// pages ".htm" and lower-case names without a folder part; long names give
// ".html"; both compare without case.  Exact names compare with case.
constexpr int16_t SITEBOX_NAMES_SHORT = 0;
constexpr int16_t SITEBOX_NAMES_LONG = 1;
constexpr int16_t SITEBOX_NAMES_EXACT = 2;

// Sitebox flags.
constexpr uint16_t SITEBOX_DIRTY = 0x1;             // the manifest changed since it was saved
constexpr uint16_t SITEBOX_WRITABLE = 0x2;          // its manifest came as a file the user may write
constexpr uint16_t SITEBOX_UNNAMED = 0x4;           // its base is a default "SB%d" folder of New Sitebox
constexpr uint16_t SITEBOX_DELETE_ASKED = 0x8;      // deleting its folder was asked at close
constexpr uint16_t SITEBOX_MODIFIED = 0x10;         // the modified indicator: dirty, or a page Doc modified
constexpr uint16_t SITEBOX_SAVE_AS_STARTED = 0x20;  // a Save As to a chosen place was started
constexpr uint16_t SITEBOX_SAVED = 0x40;            // the last manifest save succeeded
constexpr uint16_t SITEBOX_LOADED = 0x80;           // its manifest was fetched and read
// Asked for during a pass over the task tree, where they would free what the
// running tasks use: the tick runs them after it.
constexpr uint16_t SITEBOX_CLOSE_DEFERRED = 0x100;
constexpr uint16_t SITEBOX_SAVE_DEFERRED = 0x200;
constexpr uint16_t SITEBOX_SAVE_AS_DEFERRED = 0x400;  // the deferred save is a Save As
constexpr uint16_t SITEBOX_CORRUPTED = 0x800;         // its manifest was corrupted or unreadable
// The manifest changed by itself (an image map stored, a page file deleted):
// a close saves it without asking.
constexpr uint16_t SITEBOX_CHANGED_ALONE = 0x1000;

// Page flags.
constexpr uint16_t SITEBOX_PAGE_FIXED = 0x1;    // the user moved its node: layouts leave it, the manifest keeps it
constexpr uint16_t SITEBOX_PAGE_PLACED = 0x2;   // layout work bit
constexpr uint16_t SITEBOX_PAGE_CHAINED = 0x4;  // layout work bit
constexpr uint16_t SITEBOX_PAGE_MEMBER = 0x8;   // part of the Sitebox; without it (and not external) a ghost
constexpr uint16_t SITEBOX_PAGE_EXTERNAL = 0x10;  // a URL or a path outside the base; never a member
constexpr uint16_t SITEBOX_PAGE_NEW = 0x20;       // not placed in the graph yet
constexpr uint16_t SITEBOX_PAGE_REDRAW = 0x40;    // its node needs redrawing
constexpr uint16_t SITEBOX_PAGE_UP_REDRAW = 0x80;     // its Up edge needs redrawing
constexpr uint16_t SITEBOX_PAGE_STYLE_REDRAW = 0x100;  // its Style edge needs redrawing
// A link element was removed from its document: the next refresh rescans it whole.
constexpr uint16_t SITEBOX_PAGE_LINKS_STALE = 0x200;
// Its lists are being walked or taken apart: no removal of a ghost that
// nothing refers to frees it meanwhile.  Never stored.
constexpr uint16_t SITEBOX_PAGE_WALKED = 0x400;
constexpr uint16_t SITEBOX_PAGE_UP_LINKS_HERE = 0x800;  // its Up page links to it
constexpr uint16_t SITEBOX_PAGE_LISTED = 0x1000;        // seen in the last folder listing

// Link flags.  The four kind bits, then work bits.  An anchor outside any
// list carries no kind bit.
constexpr uint16_t SITEBOX_LINK_IN_LIST = 0x1;  // an A HREF inside a UL, OL or DL
constexpr uint16_t SITEBOX_LINK_SOURCE = 0x2;   // an IMG SRC or a BODY BACKGROUND
constexpr uint16_t SITEBOX_LINK_BACK = 0x4;     // the other page links back
constexpr uint16_t SITEBOX_LINK_ACTION = 0x8;   // a FORM ACTION
constexpr uint16_t SITEBOX_LINK_KINDS = 0xF;
constexpr uint16_t SITEBOX_LINK_REDRAW = 0x20;  // its edge needs redrawing
constexpr uint16_t SITEBOX_LINK_SEEN = 0x40;    // seen by the current refresh
// An Up page that links back: the painter draws it and the manifest writer
// writes it as kind 16, but no link is ever given it (SiteboxNewLink keeps
// only the four kind bits).
constexpr uint16_t SITEBOX_LINK_UP_BACK = 0x80;

// The pointer state of a Sitebox window.
constexpr uint16_t SITEBOX_POINTER_HELD = 0x2;      // a button is held in the graph
constexpr uint16_t SITEBOX_POINTER_MOVING = 0x4;    // a node is being moved
constexpr uint16_t SITEBOX_POINTER_DRAGGING = 0x8;  // the page is being dragged out of the graph
// Its last click.
constexpr int32_t SITEBOX_CLICK_NONE = 0;
constexpr int32_t SITEBOX_CLICK_SINGLE = 1;
constexpr int32_t SITEBOX_CLICK_DOUBLE = 2;

constexpr int32_t SITEBOX_ZOOM_MIN = 1;
constexpr int32_t SITEBOX_ZOOM_MAX = 16;
constexpr int32_t SITEBOX_NODE_SIZE = 32;  // a node is this square, in content pixels
// Its status line shows at most this many characters less one.
constexpr int32_t SITEBOX_STATUS_SIZE = 200;
// The window's list of home page candidates.
constexpr long SITEBOX_CTL_PAGE_LIST = 2;
// The header's modified indicator, redrawn when the modified state changes.
constexpr RCT SITEBOX_INDICATOR_RECT = {52, 8, 84, 40};

// A rectangle of the graph in content pixels at zoom divisor 1: top, left,
// bottom, right.  32 bits each: a tree of a thousand pages is taller than
// 16 bits reach.
struct SiteboxRect {
    int32_t top, left, bottom, right;
};

// One open Sitebox.  Owned by the list of open Siteboxes; owns its strings,
// its pages and its window's record.
struct Sitebox {
    uint16_t tag;            // SITEBOX_TAG
    char* base;              // canonical folder or URL without a trailing separator; null only
                             // for one made by reading a manifest with no Sitebox given
    char* title;             // or null
    SiteboxPage* firstPage;  // head of the pages; the first is the home page
    SiteboxPage* lastPage;   // where new pages are appended
    int16_t graphKind;       // SITEBOX_GRAPH_TREE or SITEBOX_GRAPH_RADIAL
    uint16_t flags;          // SITEBOX_DIRTY ...
    char* style;             // the name of its style sheet, or null
    char* stationery;        // the name of the stationery page ("template" in the manifest), or null
    int16_t nameType;        // SITEBOX_NAMES_SHORT ...
    SiteboxWin* window;      // its window's record, or null
    Sitebox* next;           // the next open Sitebox
    // Never reused during a run: whoever waits (a manifest fetch or store)
    // finds the Sitebox again by it, since the record may be gone meanwhile.
    uint32_t id;
};

// A member, ghost or external page of a Sitebox, owned by its page list.
struct SiteboxPage {
    SiteboxPage* next;
    char* name;       // for a page directly in the base its last component, else the whole URL or path;
                      // '"' and control bytes percent-encoded
    char* title;      // or null: lists then show the name
    char* mimeType;   // always set
    SiteboxPage* upPage;     // the page it names as its Up (parent) page, or null
    SiteboxPage* stylePage;  // the page it names as its style sheet, or null
    SiteboxPage* chain;      // the next page of its layout chain
    SiteboxLink* linksOut;   // one entry for each page it links to
    SiteboxLink* linksIn;    // one for each page linking here, and one (no kind bits) for
                             // each page naming this one as its Style page
    SiteboxLink* upReferrers;  // one (no kind bits) for each page naming this one its Up page
    SiteboxRect node;          // its 32 x 32 node
    SiteboxRect titleRect;     // its title under the node
    int32_t titleBaseline;     // the title font's ascent
    int32_t subtreeHeight;     // the tree layout's height of its subtree
    int32_t level;             // layout level, -1 while unplaced
    uint16_t flags;            // SITEBOX_PAGE_MEMBER ...
    Doc* document;             // the open Doc of the page, or null; not owned
    double angle;              // the radial layout's angle, in radians
};

// A link between two pages.  Each is recorded twice: in the source's links
// out naming the target, and in the target's links in naming the source.
struct SiteboxLink {
    SiteboxPage* page;  // the other end
    SiteboxLink* next;
    uint16_t flags;     // SITEBOX_LINK_IN_LIST ...
};

// The state of one Sitebox window; owned by its Sitebox.
struct SiteboxWin {
    uint16_t tag;  // SITEBOX_WIN_TAG
    WINDOW window;
    WINDOW graph;  // the drawing child that shows the graph; null until made
    int32_t graphWidth, graphHeight;  // its client size
    Sitebox* sitebox;
    SiteboxPage* externalChain;  // layout chain of the external pages
    // Per level, for levelCapacity + 1 levels (null while it is -1): the head
    // of its chain, the next page still to place, its count, its ring radius.
    SiteboxPage** levelHeads;
    SiteboxPage** levelCursors;
    int32_t* levelCounts;
    int32_t* ringRadii;
    int32_t deepestLevel;   // -1 until the first layout
    int32_t levelCapacity;  // the deepest level the arrays hold, -1 at first
    SiteboxPage* unplacedChain;
    int32_t unplacedCount;
    int32_t contentWidth, contentHeight;  // extent of the laid-out graph
    bool layoutWhole;  // the chains were dropped (a page was freed): the next placement lays out whole
    int32_t originY, originX;             // scroll origin, in screen units (content / zoom)
    int32_t zoom;                         // divisor, SITEBOX_ZOOM_MIN to SITEBOX_ZOOM_MAX
    SiteboxPage* selected;
    SiteboxPage* pointerPage;  // under the pointer (hover, grab)
    uint16_t pointerFlags;     // SITEBOX_POINTER_HELD ...
    int32_t grabX, grabY;      // the pointer inside the grabbed node at button down; -1 when none
    int32_t clickKind;         // SITEBOX_CLICK_NONE ...
    int32_t clickV, clickH;    // the button-down point
    WINDOW statusLine;
    char statusText[SITEBOX_STATUS_SIZE];
    int32_t busy;   // frame of the busy animation; negative while it is off
    int32_t width;  // of the window's client area, as its last size event gave it
};

// A page is an HTML page when its MIME type, without case, is "text/html"
// or a leading part of it.
bool SiteboxPageIsHtml(const SiteboxPage* page);
// The name with '"' and control bytes percent-encoded (%22, %0A ...): the
// manifest has no escape for them, and the local back-end decodes names
// for its requests.  A NUL inside the text is encoded as well.
std::string SiteboxEncodeName(std::string_view name);

// A new Sitebox for a base (a folder or URL, made canonical; one trailing
// separator or a last component "document.qdx" dropped) or none, radial,
// with no pages, pushed at the head of the open list.
Sitebox* SiteboxNew(const char* base);
// The first open Sitebox, or null.
Sitebox* SiteboxListHead();
// The open Sitebox whose base or manifest the location is (a trailing
// separator or "document.qdx" ignored), compared with NameCompare; or null.
Sitebox* SiteboxFind(const char* location);
// The open Sitebox of the id, or null when it has gone.
Sitebox* SiteboxFindById(uint32_t id);
// The open Sitebox whose base is the folder of the URL or path; null also
// for a URL of only scheme and host.
Sitebox* SiteboxFindForURL(const char* url);
// The open Sitebox of the name (its base, the base with a separator, or its
// manifest), else a new one whose manifest is fetched.  With wait set the
// fetch is waited for, and a Sitebox whose manifest could not be read is
// dropped again: null.  The view is not used.
Sitebox* SiteboxLoad(const char* name, void* view, int wait);
Sitebox* SiteboxLoadSync(const char* name, void* view);
// SiteboxLoadSync of the folder of the URL or path; null for a URL of only
// scheme and host.
Sitebox* SiteboxLoadForURL(const char* url, void* view);

// The Sitebox's page of that name or URL (a name directly in the base by its
// last component), compared with case under SITEBOX_NAMES_EXACT, else
// without; a URL of only scheme and host and the same URL with a trailing
// '/' find each other.  Null when there is none.
SiteboxPage* SiteboxFindPage(Sitebox* box, const char* name);
// Appends a new page: a member, new and to be drawn, or external when the
// name is a URL, lies outside the base or is "", "." or "..".  A name
// directly in the base keeps only its last component, lower-cased under
// short names.  Its MIME type is the one given, else the type of its name's
// extension; its title the Doc's.  A member HTML page is added to the
// window's list of home pages.
SiteboxPage* SiteboxAddPage(Sitebox* box, const char* name, const char* mimeType, Doc* doc);
// A page that is linked to but not part of the Sitebox.
SiteboxPage* SiteboxAddGhost(Sitebox* box, const char* name);
// A new link to the page, its kind bits from the first four flags, pushed at
// the head of the list; answers the new head.  The Up-links-back flag is not
// kept (see SITEBOX_LINK_UP_BACK).
SiteboxLink* SiteboxNewLink(SiteboxPage* page, SiteboxLink* list, int inList, int source, int linksBack,
                            int action, int upLinksBack);
// The window's record hung on the Sitebox (the one it has, if any).
SiteboxWin* SiteboxWinNew(Sitebox* box);

// Freeing.
// The page's links out, links in and Up referrer entries (not the pages they
// name); its Up page is cleared, its Style page kept.
void SiteboxPageFreeLinks(SiteboxPage* page);
void SiteboxPageFree(SiteboxPage* page);
// Frees the title and style and empties the page list; the window forgets
// its chains, level heads, selection and pointer page, and lays out whole
// next time.
void SiteboxClearHeader(Sitebox* box);
// Every page's links freed, its listed and member bits cleared (before a
// folder is scanned again).
void SiteboxForgetLinks(Sitebox* box);
void SiteboxFreePages(Sitebox* box);
// Frees the record with all it owns; a window it still has is closed, and
// every Doc that named it forgets it.  The caller has taken it off the list.
void SiteboxFree(Sitebox* box);
// Takes the Sitebox off the open list and frees it.
void SiteboxDelete(Sitebox* box);
// After its folder was deleted: closes the Docs of its pages and its window
// and takes it off the open list.  The record stays valid until
// SiteboxFreeAll, for the caller that still reads it.
void SiteboxDetach(Sitebox* box);
// Frees every open and detached Sitebox and empties the list (at exit).
void SiteboxFreeAll();
// Frees the window's record with its layout arrays; the Sitebox forgets it.
void SiteboxWinFree(Sitebox* box);
// SiteboxWinFree, then the kit window is destroyed.
void SiteboxCloseWindow(Sitebox* box);
