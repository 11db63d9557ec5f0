// The page view record: the state of one page window's (or one print job's)
// view of a document, and the window's side record with its tool dialogs,
// caret and pixmaps; how a view is made, emptied and freed.
//
// Every page window shows one Doc through one PageView; a print job lays the
// Doc out again through a short-lived PageView of its own.  A view owns its
// VPara tree, its hotspot and anchor arrays with their strings, its style
// stacks, the armed link, the pending request and the saved URL field text;
// it does not own its Doc, style sheet or windows.  The tools record belongs
// to the window: the first view shown in it gets one, later history entries
// are handed the same one.
#pragma once
#include <cstdint>

#include "kit/types.h"
#include "view/editsnapshot.h"
#include "view/hotspot.h"
#include "view/textpos.h"

struct Doc;
struct Elem;
struct ImageCacheEntry;
struct LoadContext;
struct NameValueList;
struct PageWinTools;
struct StyleSheet;
struct VPara;
struct VParaRun;
struct ViewLinkIndex;

constexpr uint16_t PAGEVIEW_TAG = 0x1A01;

// One entry of a view's font stack.  A font pushed from the style sheet is the
// sheet's; one taken from the window (ViewPushCurrentFont) belongs to its
// entry, which destroys it when it is popped or the stacks are cleared.
struct ViewFontEntry {
    FONT_OBJ font;
    bool owned;
};

// A point of a dragged selection's outline, relative to the click point.
struct ViewDragPoint {
    int32_t x;
    int32_t y;
};

// View flags (PageView::flags).
constexpr uint16_t VIEW_BUTTON_DOWN = 0x0001;
constexpr uint16_t VIEW_CLICK_COUNT = 0x000E;  // 1 single, 2 double, 3 triple, up to 7; reset by the timer
constexpr uint16_t VIEW_ANCHORS_CHANGED = 0x0010;
constexpr uint16_t VIEW_WINDOWS_CHANGED = 0x0020;  // the window list or a title changed
constexpr uint16_t VIEW_DRAGGING = 0x0100;         // the selection is being dragged
constexpr uint16_t VIEW_OUTLINE_DRAWN = 0x0200;
constexpr uint16_t VIEW_PRINT_WAS_LOCKED = 0x0400;  // print view: the Doc was locked before the job
constexpr uint16_t VIEW_FIND_WRAP = 0x0800;         // the next search starts again from the other end
constexpr uint16_t VIEW_FIND_FOUND = 0x1000;        // the selection is the text found last
constexpr uint16_t VIEW_SELECTION_HIDDEN = 0x2000;  // a compound edit runs: selection changes not shown
constexpr uint16_t VIEW_SHOW_BARS = 0x4000;         // structure bars on
constexpr uint16_t VIEW_BARS_CHOSEN = 0x8000;       // the user chose the border setting

// Window state flags (PageView::state).
constexpr uint16_t VIEW_STATE_POINTER_OUTSIDE = 0x0001;  // held on a link or the page icon, pointer outside
constexpr uint16_t VIEW_STATE_PAINTED = 0x0002;
constexpr uint16_t VIEW_STATE_FOCUS = 0x0004;
constexpr uint16_t VIEW_STATE_VIEW_TRAP = 0x0008;   // the view window holds the pointer
constexpr uint16_t VIEW_STATE_FRAME_TRAP = 0x0010;  // the frame holds it (button down on the page icon)
constexpr uint16_t VIEW_STATE_ICON_DOWN = 0x0020;
constexpr uint16_t VIEW_STATE_OVER_ICON = 0x0040;
constexpr uint16_t VIEW_STATE_ICON_DRAG = 0x0080;
constexpr uint16_t VIEW_STATE_DEFERRED_CLOSE = 0x0100;  // the tick closes the window later
constexpr uint16_t VIEW_STATE_FIND_NEXT = 0x0200;       // the find button reads "Find Next"
constexpr uint16_t VIEW_STATE_IN_SELECTION = 0x0400;    // the pointer is inside the selection
constexpr uint16_t VIEW_STATE_SEL_CHANGED = 0x0800;     // the tick refreshes menus and palettes
constexpr uint16_t VIEW_STATE_QUICK_EDIT = 0x1000;      // the typing fast path re-broke one line
constexpr uint16_t VIEW_STATE_CLOSING = 0x2000;
constexpr uint16_t VIEW_STATE_TOOL_TEXT = 0x4000;       // the status line names a toolbar button
constexpr uint16_t VIEW_STATE_CONTROLS_PLACED = 0x8000;  // form controls stand for this origin

// The first id of a view's form controls.
constexpr int32_t VIEW_FIRST_CONTROL_ID = 1000;
// The status line's text, its NUL included.
constexpr int VIEW_STATUS_TEXT_SIZE = 200;

struct PageView {
    uint16_t tag;          // PAGEVIEW_TAG; handlers test it before use
    WINDOW window;         // the page window; in a print view the print window
    WINDOW viewWindow;     // the drawing child that receives the view's events; a print view's print window
    WINDOW outputWindow;   // the window painted into
    PageWinTools* tools;   // the window's side record
    PageView* nextView;    // the next view of the same Doc (the Doc holds the first); a print view's screen view
    Doc* doc;              // the Doc shown; null only while the view is made or detached
    VPara* root;           // first VPara of the laid-out tree; null when not laid out
    VParaRun* paraRuns;    // owned: the runs the tree's y values are held in, in document order
    PageView* historyBack;     // shown before this one in the same window
    PageView* historyForward;  // shown after it
    int32_t clientWidth;   // of the view window's client area; the page in a print view
    int32_t clientHeight;
    int32_t resolutionX;  // pixels per inch
    int32_t resolutionY;
    int32_t scaleX;  // image size multipliers: 1 on screen, printer to screen in a print view
    int32_t scaleY;
    int32_t docHeight;
    int32_t yOrigin;  // document y at the top of the window
    int32_t docWidth;
    int32_t xOrigin;
    int32_t topMargin;  // above the first paragraph; two text lines in a print view
    StyleSheet* styleSheet;
    ViewFontEntry* fontStack;
    int32_t fontDepth;
    int32_t fontCapacity;
    int32_t centerDepth;  // open CENTER elements during layout
    // The emphasis stack: four parallel arrays, each entry the union of its
    // own style bits and those below it.
    uint32_t* emphBits;
    COLOR* emphColor;
    int32_t* emphSizeIndex;  // HTML size index 1 to 7
    int32_t* emphBaseSize;   // points in force before the stack's first sub- or superscript; 0 otherwise
    int32_t emphDepth;
    int32_t emphCapacity;
    int32_t nextControlId;  // 0 until the first form control, then from VIEW_FIRST_CONTROL_ID
    Hotspot* hoverHotspot;  // the link area under the pointer; an entry of hotspots, or null
    Hotspot* hotspots;
    int32_t hotspotCount;
    int32_t hotspotCapacity;
    AnchorEntry* anchors;
    int32_t anchorCount;
    int32_t anchorCapacity;
    ViewLinkIndex* linkIndex;  // owned: the entries of both arrays by Elem (view/linkindex.h)
    // The open link while lines are placed: turned into a Hotspot when the
    // line or the link ends.  Open while openLinkUrl is not null.
    char* openLinkUrl;   // owned
    char* openLinkHref;  // owned
    Elem* openLinkElem;
    int32_t openLinkX;  // where the area starts on the current line
    int32_t openLinkTop;
    int32_t openLinkBottom;
    const char* openLinkMarker;  // the A start marker in openLinkElem's text
    char* armedLink;  // owned: the link the mouse button went down on, until released
    long clickTimer;  // the multi-click window's kit timer; 0 when not running
    int32_t clickX;   // document position of the last mouse-down
    int32_t clickY;
    Selection selection;
    TextPos caret;   // the insertion point
    TextPos anchor;  // the fixed end of a Shift extension
    int32_t desiredColumn;  // window x kept for vertical caret motion
    VPara* foundPara;       // looked up last by its Elem, or inserted last by the editor: a hint
    uint16_t flags;         // VIEW_* above
    uint16_t state;         // VIEW_STATE_* above
    ViewDragPoint dragOutline[9];
    int32_t dragOffsetX;  // of the click point from the selection
    int32_t dragOffsetY;
    int32_t outlinePoints;  // 5 or 9
    int32_t outlineMarker;  // -1 until a drag's outline has been worked out
    int32_t outlineX;       // document place where the outline is drawn
    int32_t outlineY;
    SavedSelection savedSelection;
    EditSnapshot editSnapshot;
    WINDOW statusWindow;
    char statusText[VIEW_STATUS_TEXT_SIZE];
    NameValueList* pendingRequest;  // owned: the form last used on this page
    int32_t formIndex;              // paragraph index of that form's FORM Elem; -1 when none
    char* savedUrlField;            // owned
    WINDOW lastFocus;
    VPara* lastFormPara;   // of the form control used last
    VPara* breakingPara;   // whose line the typing fast path is breaking
    const char* widthCacheLine;  // the start of the line whose run widths were measured last
};

// Tool flags (PageWinTools::toolFlags).
constexpr uint16_t TOOLS_SHOWN = 0x01;         // the window's tool dialogs are shown
constexpr uint16_t TOOLS_FIELD_PALETTE = 0x02;  // the field palette is part of the shown set
constexpr uint16_t TOOLS_HIDE_BORDER = 0x04;    // the Border item reads "Hide &Border"
constexpr uint16_t TOOLS_WAS_MODIFIED = 0x08;   // the Doc's state as last told to the platform hooks
constexpr uint16_t TOOLS_FOLLOWING = 0x10;      // the follow window is open
constexpr uint16_t TOOLS_SELECT_ALL = 0x20;     // Select All is enabled
constexpr uint16_t TOOLS_BACKGROUND_PAINTED = 0x40;

// Caret flags (PageWinCaret::flags).
constexpr uint16_t CARET_ENABLED = 0x1;
constexpr uint16_t CARET_FOCUSED = 0x2;
constexpr uint16_t CARET_DRAWN = 0x4;

// The text caret of a page window, in the drawing window's coordinates: the
// bar from (x, bottom - height) to (x + width, bottom).
struct PageWinCaret {
    int32_t x;
    int32_t bottom;
    int32_t width;
    int32_t height;
    uint16_t flags;  // CARET_* above
    int32_t blinkCount;  // timer ticks since the bar last changed
};

// The menu items whose states the page editor caches.
constexpr int TOOLS_MENU_CACHE = 7;

// Window handles are null while their dialog is not open; each dialog clears
// its own slot when it is destroyed.
struct PageWinTools {
    WINDOW findDialog;
    WINDOW formDialog;
    WINDOW radioPalette;
    WINDOW checkboxPalette;
    WINDOW resetPalette;
    WINDOW submitPalette;
    WINDOW textFieldPalette;
    WINDOW textAreaPalette;
    WINDOW selectListPalette;
    uint8_t* optionFlags;  // owned: SELECTED of the options the selection list palette shows
    WINDOW imageFieldDialog;
    WINDOW imageDialog;
    WINDOW linkDialog;
    WINDOW htmlErrorDialog;
    WINDOW checkLinkDialog;
    WINDOW linkSuggestDialog;
    WINDOW imageMapEditor;
    WINDOW sourceWindow;
    WINDOW fieldPalette;
    WINDOW specialCharsDialog;
    uint16_t toolFlags;  // TOOLS_* above
    LoadContext* followContext;     // of the request started by following a link
    PageView* followSavedForward;   // the forward history cut off when the link was followed
    PageView* followView;           // that followed it
    long followTimer;
    int32_t menuCache[TOOLS_MENU_CACHE];
    int32_t busy;          // 0 while the Stop button is enabled, -1 while it is disabled
    uint32_t styleMask;    // the type styles last shown in the menus and the toolbar
    int32_t pointerV;      // window position of the last mouse move or release
    int32_t pointerH;
    PageWinCaret caret;
    WINDOW offscreen;          // owned kit pixmap; remade when the window changes size
    WINDOW backgroundPixmap;   // owned kit pixmap of the tiled page background
    ImageCacheEntry* backgroundImage;  // the pixmap was made from; null makes it remade
};

// A new view of the Doc (or of none, for a print view): tag, the default
// sheet or the Doc's own as it is (null until shown when it has none), linked
// at the head of the Doc's views; the selection collapsed, the caret at y 18,
// scales 1, the screen's resolution, no drag outline, anchors changed.
PageView* PageWinCreateView(Doc* doc);
// The view hung on the window as its application data; null for a null window.
PageView* PageWinViewOf(WINDOW window);
// Takes the view out of its Doc's views; a Doc left without views waits for
// the tick's purge (DocPurgeUnused).  A view its Doc does not list (a print
// view) stays as it is.
void PageWinUnlinkView(PageView* view);
// Frees what layout built (the VPara tree, keeping its kit controls when
// keepControls is set; hotspots, anchors, the open link, the edit snapshot's
// array, both stacks) and the armed link; the view stays usable and keeps its
// next control id.
void PageWinClearView(PageView* view, bool keepControls);
// Unlinks, clears and frees the view with its pending request; forgets it as
// the current window record.
void PageWinFreeView(PageView* view, bool keepControls);

// A new side record: Select All enabled, the Stop button enabled.
PageWinTools* PageWinCreateTools();
// Destroys the record's pixmaps and frees it.  Its dialogs are closed before
// (by the window registry); a print view's record gives back the background
// pixmap it borrowed first.
void PageWinFreeTools(PageWinTools* tools);
// A print view is one whose drawing window is its frame window.
bool PageWinIsPrintView(const PageView* view);
