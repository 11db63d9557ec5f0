#include "res/windows.h"

#include <iterator>

#include "kit/ctl.h"
#include "kit/res.h"
#include "kit/win.h"

namespace {

// The page window: the Location and Title rows under the toolbar, which the
// window itself makes (control 3) with the Sitebox button (control 6).  The
// frame lays these controls out by its font whenever its size changes, so the
// places here are only where they start.  The list-edit's rectangle takes in
// its drop-down, 200 pixels below its row.
const WIN_DEF PAGE_WINDOW[] = {
    {WIN_DOC, {0, 0, 420, 600}, "Page", 101, 0, 1012},
    {CTL_EDIT, {90, 70, 114, 596}, nullptr, 1, 0, 0},
    {CTL_TEXT, {86, 22, 106, 66}, "Title:", 2, 0, 0},
    {CTL_TEXT, {46, 8, 66, 66}, "Location:", 4, 0, 0},
    {CTL_LISTEDIT, {50, 70, 282, 596}, nullptr, 5, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// The Sitebox window: the header under the toolbar (control 3, made by the
// window) shows the Sitebox's word, drawn by the window beside its modified
// indicator from hidden control 1, and the home page list 2 after its label;
// the window makes the graph and the status line below them and lays the
// header out again whenever its size changes.
const WIN_DEF SITEBOX_WINDOW[] = {
    {WIN_DOC, {0, 0, 400, 520}, "Sitebox", 102, 0, 1031},
    {CTL_TEXT, {54, 48, 74, 120}, "Sitebox", 1, 0, 0},
    {CTL_TEXT, {58, 100, 78, 176}, "Home Page:", 4, 0, 0},
    {CTL_DROPDOWN, {56, 180, 256, 510}, nullptr, 2, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// The About window: picture 1300 is drawn centred along the top by the
// window itself, the build's text shows in control 6 below it.
const WIN_DEF ABOUT_WINDOW[] = {
    {WIN_DOC, {40, 40, 184, 340}, "About Pelicarte", 310, 0, 0},
    {CTL_TEXT, {74, 10, 94, 290}, nullptr, 6, CTL_FLAG_CENTER, 0},
    {CTL_BUTTON, {104, 110, 128, 190}, "OK", 7, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// The Hot List window: the list on the left, its buttons in a column on the
// right; the window moves the buttons and stretches the list as it is sized.
const WIN_DEF HOTLIST_WINDOW[] = {
    {WIN_DOC, {0, 0, 300, 420}, "Hot List", 250, 0, 0},
    {CTL_TEXT, {6, 8, 22, 120}, "Hot List:", 11, 0, 0},
    {CTL_LIST, {24, 8, 284, 300}, nullptr, 4, 0, 0},
    {CTL_BUTTON, {24, 310, 48, 406}, "Fetch", 8, 0, 0},
    {CTL_BUTTON, {52, 310, 76, 406}, "Close", 7, 0, 0},
    {CTL_BUTTON, {80, 310, 104, 406}, "Add Label", 9, 0, 0},
    {CTL_BUTTON, {108, 310, 132, 406}, "Add Separator", 10, 0, 0},
    {CTL_BUTTON, {136, 310, 160, 406}, "Move Up", 3, 0, 0},
    {CTL_BUTTON, {164, 310, 188, 406}, "Move Down", 2, 0, 0},
    {CTL_BUTTON, {192, 310, 216, 406}, "Remove", 1, 0, 0},
    {CTL_BUTTON, {220, 310, 244, 406}, "Copy URL", 6, 0, 0},
    {CTL_BUTTON, {248, 310, 272, 406}, "Help", 5, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Show HTML: the page's source in a text edit over the whole client area,
// which the window makes itself; its scroll bars follow the text.
const WIN_DEF SOURCE_WINDOW[] = {
    {WIN_DOC, {0, 0, 400, 560}, "Show HTML", 131, WSF_VSCROLL | WSF_HSCROLL, 1119},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// The Image Map window: the canvas, which the window makes itself, lies
// between the Location label's left edge and the region list (control 1),
// from the list's top to above its bottom; the window moves the controls
// below and right of it as it is sized.  The list-edit's rectangle takes in
// its drop-down, 200 pixels below its row.
const WIN_DEF MAP_WINDOW[] = {
    {WIN_DOC, {0, 0, 410, 600}, "Image Map", 144, 0, 0},
    {CTL_TEXT, {8, 8, 24, 140}, "Create Rectangle:", 25, 0, 0},
    {CTL_TEXT, {8, 150, 24, 222}, "Map Name:", 20, 0, 0},
    {CTL_EDIT, {4, 224, 28, 370}, nullptr, 14, 0, 0},
    {CTL_TEXT, {8, 380, 24, 520}, "Rectangle List:", 24, 0, 0},
    {CTL_LIST, {30, 380, 294, 520}, nullptr, 1, 0, 0},
    {CTL_BUTTON, {30, 528, 54, 592}, "Up", 2, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {58, 528, 82, 592}, "Down", 3, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {100, 528, 124, 592}, "Add", 11, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {128, 528, 152, 592}, "Change", 12, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {156, 528, 180, 592}, "Remove", 13, CTL_FLAG_DISABLED, 0},
    {CTL_TEXT, {302, 8, 322, 72}, "Location:", 21, 0, 0},
    {CTL_LISTEDIT, {298, 76, 498, 370}, nullptr, 4, 0, 0},
    {CTL_BUTTON, {298, 380, 322, 460}, "Browse...", 22, 0, 0},
    {CTL_GROUPBOX, {328, 8, 400, 250}, "Rectangle In Pixels", 19, 0, 0},
    {CTL_TEXT, {348, 16, 368, 106}, "Left Top:", 18, 0, 0},
    {CTL_EDIT, {346, 110, 370, 172}, nullptr, 5, 0, 0},
    {CTL_EDIT, {346, 178, 370, 240}, nullptr, 6, 0, 0},
    {CTL_TEXT, {374, 16, 394, 106}, "Right Bottom:", 17, 0, 0},
    {CTL_EDIT, {372, 110, 396, 172}, nullptr, 7, 0, 0},
    {CTL_EDIT, {372, 178, 396, 240}, nullptr, 8, 0, 0},
    {CTL_GROUPBOX, {328, 260, 400, 520}, "Selection Type:", 23, 0, 0},
    {CTL_RADIO, {346, 270, 368, 510}, "Rectangle", 9, 0, 0},
    {CTL_RADIO, {372, 270, 394, 510}, "Default File Location", 10, 0, 0},
    {CTL_BUTTON, {300, 528, 324, 592}, "OK", 15, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {328, 528, 352, 592}, "Cancel", 16, 0, 0},
    {CTL_BUTTON, {356, 528, 380, 592}, "Help", 26, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Text Area: the area's form tag, rows and columns over its initial text,
// whose text edit the window puts in a child window between the two scroll
// bars; OK, Cancel and Select Only on the right, Help below.
const WIN_DEF TEXT_AREA_WINDOW[] = {
    {WIN_DOC, {0, 0, 330, 400}, "Text Area", 295, 0, 0},
    {CTL_TEXT, {10, 10, 30, 80}, "Form Tag:", 13, 0, 0},
    {CTL_EDIT, {8, 80, 32, 260}, nullptr, 6, 0, 0},
    {CTL_TEXT, {44, 10, 64, 60}, "Rows:", 14, 0, 0},
    {CTL_EDIT, {42, 60, 66, 110}, "1", 7, 0, 0},
    {CTL_TEXT, {44, 130, 64, 180}, "Cols:", 15, 0, 0},
    {CTL_EDIT, {42, 180, 66, 230}, "18", 8, 0, 0},
    {CTL_TEXT, {78, 10, 98, 200}, "Initial Text:", 16, 0, 0},
    {CTL_VSCROLL, {100, 372, 284, 388}, nullptr, 2, 0, 0},
    {CTL_HSCROLL, {284, 10, 300, 372}, nullptr, 3, 0, 0},
    {CTL_BUTTON, {8, 280, 32, 390}, "OK", 10, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {38, 280, 62, 390}, "Cancel", 11, 0, 0},
    {CTL_BUTTON, {68, 280, 92, 390}, "Select Only", 9, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {304, 280, 326, 390}, "Help", 12, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// The field tool palette: a small tool window whose eight picture buttons the
// palette makes and lays out itself; its size is set where it is made.
const WIN_DEF FIELD_PALETTE_WINDOW[] = {
    {WIN_DOC, {0, 0, 148, 74}, "Palette", 291, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

const KitWinRes WINDOWS[] = {
    {101, PAGE_WINDOW},
    {102, SITEBOX_WINDOW},
    {131, SOURCE_WINDOW},
    {144, MAP_WINDOW},
    {250, HOTLIST_WINDOW},
    {291, FIELD_PALETTE_WINDOW},
    {295, TEXT_AREA_WINDOW},
    {310, ABOUT_WINDOW},
};

// The Global History dialog, modeless, where its definition puts it.
const WIN_DEF HISTORY_DIALOG[] = {
    {WIN_MODELESS, {60, 60, 340, 540}, "Global History", 117, 0, 0},
    {CTL_TEXT, {8, 10, 24, 200}, "History List:", 6, 0, 0},
    {CTL_LIST, {26, 10, 236, 470}, nullptr, 5, 0, 0},
    {CTL_BUTTON, {246, 10, 270, 100}, "Fetch", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, {246, 130, 270, 220}, "Copy URL", 3, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {246, 250, 270, 340}, "Close", 2, 0, 0},
    {CTL_BUTTON, {246, 380, 270, 470}, "Help", 4, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// HTML Error: one message line over the three buttons, 38 units high.  The
// longest message (a termination tag not matched, a ten-letter tag name)
// takes some 75 characters of this system's dialog font: 340 units across
// hold it, where the 249 of a smaller font cut it at both ends.
const WIN_DEF HTML_ERROR_DIALOG[] = {
    {WIN_MODELESS, {80, 120, short(80 + KitDluY(38)), short(120 + KitDluX(340))}, "HTML Error", 118, 0, 0},
    {CTL_TEXT, KitDluRect(4, 4, 332, 10), "Error Message (Replaced at Runtime)", 3, CTL_FLAG_CENTER, 0},
    {CTL_BUTTON, KitDluRect(89, 19, 50, 14), "Previous", 4, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, KitDluRect(145, 19, 50, 14), "Next", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, KitDluRect(201, 19, 50, 14), "Cancel", 2, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// New Style: the name of the sheet to make, a path or a URL.
const WIN_DEF NEW_STYLE_DIALOG[] = {
    {WIN_MODAL, {0, 0, 104, 420}, "New Style", 120, 0, 0},
    {CTL_TEXT, {10, 10, 30, 410}, "Name New Style Location:", 4, 0, 0},
    {CTL_EDIT, {34, 10, 58, 410}, nullptr, 5, 0, 0},
    {CTL_BUTTON, {70, 10, 94, 90}, "Help", 3, CTL_FLAG_INVISIBLE, 0},
    {CTL_BUTTON, {70, 230, 94, 310}, "OK", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, {70, 320, 94, 410}, "Cancel", 2, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Styles Sheet: the loaded sheets by name, the buttons down the right.
const WIN_DEF STYLES_SHEET_DIALOG[] = {
    {WIN_MODAL, {0, 0, 244, 440}, "Styles Sheet", 307, 0, 0},
    {CTL_TEXT, {10, 10, 30, 320}, "Style Sheets:", 9, 0, 0},
    {CTL_LIST, {32, 10, 200, 320}, nullptr, 7, 0, 0},
    {CTL_CHECKBOX, {210, 10, 234, 320}, "Use As Default Style", 8, 0, 0},
    {CTL_BUTTON, {10, 334, 34, 430}, "Apply", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, {42, 334, 66, 430}, "Done", 2, 0, 0},
    {CTL_BUTTON, {84, 334, 108, 430}, "New...", 3, 0, 0},
    {CTL_BUTTON, {116, 334, 140, 430}, "Edit...", 4, 0, 0},
    {CTL_BUTTON, {148, 334, 172, 430}, "Browse...", 5, 0, 0},
    {CTL_BUTTON, {190, 334, 214, 430}, "Help", 6, CTL_FLAG_INVISIBLE, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Edit Style, 506 by 308 wherever it is made.  The dialog moves, shows and
// hides its controls by its layout tables: the places here are those of the
// first table each control appears in, and only their sizes count.  Group
// box 36 comes before combo 4, which sits on its top edge; the drop-downs'
// rectangles take in 128 pixels of open list.
constexpr long HIDDEN = CTL_FLAG_INVISIBLE;
const WIN_DEF EDIT_STYLE_DIALOG[] = {
    {WIN_MODAL, {0, 0, 308, 506}, "Edit Style", 309, 0, 0},
    {CTL_GROUPBOX, {46, 10, 300, 400}, nullptr, 36, 0, 0},
    {CTL_TEXT, {12, 19, 32, 127}, "Style Types:", 17, 0, 0},
    {CTL_DROPDOWN, {10, 130, 162, 330}, nullptr, 3, 0, 0},
    {CTL_DROPDOWN, {45, 130, 197, 330}, nullptr, 4, 0, 0},
    {CTL_BUTTON, {10, 410, 34, 496}, "OK", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, {40, 410, 64, 496}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {80, 410, 104, 496}, "Font...", 14, HIDDEN, 0},
    {CTL_BUTTON, {110, 410, 134, 496}, "Delete Font", 15, HIDDEN, 0},
    {CTL_BUTTON, {122, 410, 146, 496}, "Help", 16, HIDDEN, 0},
    {CTL_TEXT, {93, 19, 113, 127}, "Nested Level:", 25, HIDDEN, 0},
    {CTL_TEXT, {93, 19, 113, 127}, "Alignment:", 32, HIDDEN, 0},
    {CTL_TEXT, {93, 19, 113, 127}, "Emphasize To:", 37, HIDDEN, 0},
    {CTL_DROPDOWN, {91, 129, 243, 199}, nullptr, 5, HIDDEN, 0},
    {CTL_DROPDOWN, {91, 129, 243, 259}, nullptr, 6, HIDDEN, 0},
    {CTL_DROPDOWN, {91, 129, 243, 289}, nullptr, 7, HIDDEN, 0},
    {CTL_TEXT, {123, 19, 143, 127}, "Numeric Style:", 24, HIDDEN, 0},
    {CTL_TEXT, {123, 19, 143, 127}, "Bullet Style:", 30, HIDDEN, 0},
    {CTL_TEXT, {127, 19, 147, 127}, "Color:", 33, HIDDEN, 0},
    {CTL_DROPDOWN, {120, 129, 272, 309}, nullptr, 8, HIDDEN, 0},
    {CTL_LISTEDIT, {120, 129, 272, 289}, nullptr, 9, HIDDEN, 0},
    {CTL_TEXT, {160, 19, 178, 189}, "Indents", 29, HIDDEN, 0},
    {CTL_TEXT, {160, 204, 178, 384}, "Spacing", 28, HIDDEN, 0},
    {CTL_TEXT, {183, 35, 203, 79}, "First:", 18, HIDDEN, 0},
    {CTL_TEXT, {213, 35, 233, 79}, "Others:", 19, HIDDEN, 0},
    {CTL_TEXT, {183, 222, 203, 302}, "Initial List:", 22, HIDDEN, 0},
    {CTL_TEXT, {213, 222, 233, 302}, "Within List:", 26, HIDDEN, 0},
    {CTL_TEXT, {183, 222, 203, 266}, "Initial:", 31, HIDDEN, 0},
    {CTL_EDIT, {180, 80, 204, 124}, nullptr, 10, HIDDEN, 0},
    {CTL_EDIT, {213, 80, 237, 124}, nullptr, 11, HIDDEN, 0},
    {CTL_EDIT, {180, 303, 204, 351}, nullptr, 12, HIDDEN, 0},
    {CTL_EDIT, {213, 303, 237, 351}, nullptr, 13, HIDDEN, 0},
    {CTL_TEXT, {183, 128, 203, 158}, "Pts.", 21, HIDDEN, 0},
    {CTL_TEXT, {213, 128, 233, 158}, "Pts.", 23, HIDDEN, 0},
    {CTL_TEXT, {183, 354, 203, 384}, "Pts.", 27, HIDDEN, 0},
    {CTL_TEXT, {213, 354, 233, 384}, "Pts.", 20, HIDDEN, 0},
    {CTL_GROUPBOX, {245, 19, 295, 390}, "Font Description:", 35, HIDDEN, 0},
    {CTL_TEXT, {268, 25, 288, 384}, nullptr, 34, HIDDEN, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Authentication, modeless: the caption across the top names the URL.
const WIN_DEF AUTH_DIALOG[] = {
    {WIN_MODELESS, {80, 80, 232, 470}, "Authentication", 126, 0, 0},
    {CTL_TEXT, {10, 10, 46, 380}, nullptr, 6, 0, 0},
    {CTL_TEXT, {56, 10, 76, 90}, "Name:", 7, 0, 0},
    {CTL_EDIT, {52, 94, 76, 380}, nullptr, 4, 0, 0},
    {CTL_TEXT, {88, 10, 108, 90}, "Password:", 8, 0, 0},
    {CTL_EDIT, {84, 94, 108, 380}, nullptr, 5, CTL_FLAG_PASSWORD, 0},
    {CTL_BUTTON, {120, 94, 144, 184}, "OK", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, {120, 192, 144, 282}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {120, 290, 144, 380}, "Help", 3, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Destination: the server to send to, typed or picked from the server list.
const WIN_DEF DESTINATION_DIALOG[] = {
    {WIN_MODAL, {0, 0, 128, 440}, "Destination", 142, 0, 0},
    {CTL_TEXT, {10, 10, 46, 430}, "Server To Publish To:", 5, 0, 0},
    {CTL_LISTEDIT, {50, 10, 202, 430}, nullptr, 4, 0, 0},
    {CTL_BUTTON, {92, 60, 116, 150}, "Help", 3, CTL_FLAG_INVISIBLE, 0},
    {CTL_BUTTON, {92, 240, 116, 330}, "OK", 1, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {92, 340, 116, 430}, "Cancel", 2, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// The location chooser: the field and its label along the top, the
// status and the path list under them, the directory and file lists side
// by side, the type and locations lists below them, the buttons down the
// right.  The chooser hides and moves buttons by its mode.  Enter presses
// button 1, which lies out of view below the dialog.
const WIN_DEF CHOOSER_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 376, 560}, "Open", 140, 0, 0},
    {CTL_TEXT, {14, 10, 34, 130}, "Location:", 16, 0, 0},
    {CTL_EDIT, {10, 134, 34, 440}, nullptr, 8, 0, 0},
    {CTL_TEXT, {44, 10, 64, 440}, nullptr, 17, 0, 0},
    {CTL_DROPDOWN, {66, 10, 266, 440}, nullptr, 9, 0, 0},
    {CTL_TEXT, {98, 10, 118, 220}, "Directories:", 18, 0, 0},
    {CTL_TEXT, {98, 230, 118, 440}, "Files:", 19, 0, 0},
    {CTL_LIST, {120, 10, 300, 220}, nullptr, 10, 0, 0},
    {CTL_LIST, {120, 230, 300, 440}, nullptr, 11, 0, 0},
    {CTL_TEXT, {306, 10, 326, 220}, "List File of Type:", 14, 0, 0},
    {CTL_DROPDOWN, {328, 10, 478, 220}, nullptr, 12, 0, 0},
    {CTL_TEXT, {306, 230, 326, 440}, "Drives / Servers / Siteboxes:", 15, 0, 0},
    {CTL_DROPDOWN, {328, 230, 478, 440}, nullptr, 13, 0, 0},
    {CTL_BUTTON, {10, 454, 34, 550}, "Open", 3, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {40, 454, 64, 550}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {70, 454, 94, 550}, "Browse", 4, 0, 0},
    {CTL_BUTTON, {100, 454, 124, 550}, "Options...", 5, 0, 0},
    {CTL_BUTTON, {130, 454, 154, 550}, "Help", 6, 0, 0},
    {CTL_BUTTON, {160, 454, 184, 550}, "Create Dir...", 7, 0, 0},
    {CTL_BUTTON, {876, 454, 900, 550}, nullptr, 1, CTL_FLAG_DEFAULT, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// File Format: how an opened location is read.
const WIN_DEF FILE_FORMAT_DIALOG[] = {
    {WIN_MODAL, {0, 0, 200, 320}, "File Format", 153, 0, 0},
    {CTL_LIST, {10, 10, 190, 210}, nullptr, 4, 0, 0},
    {CTL_BUTTON, {10, 220, 34, 310}, "OK", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, {40, 220, 64, 310}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {166, 220, 190, 310}, "Help", 3, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Options: the format to save or import as; the image copying and the link
// choice show only for HTML.
const WIN_DEF OPTIONS_DIALOG[] = {
    {WIN_MODAL, {0, 0, 250, 420}, "Options", 158, 0, 0},
    {CTL_LIST, {10, 10, 110, 300}, nullptr, 4, 0, 0},
    {CTL_GROUPBOX, {118, 10, 180, 300}, "Save Images", 9, 0, 0},
    {CTL_RADIO, {140, 20, 164, 100}, "None", 5, 0, 0},
    {CTL_RADIO, {140, 104, 164, 200}, "Relative", 6, 0, 0},
    {CTL_RADIO, {140, 204, 164, 290}, "All ", 7, 0, 0},
    {CTL_CHECKBOX, {190, 10, 214, 300}, "Relative Links to Full URL", 8, 0, 0},
    {CTL_BUTTON, {10, 316, 34, 410}, "OK", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, {40, 316, 64, 410}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {216, 316, 240, 410}, "Help", 3, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// General Preferences: the mail address, the name server's four numbers and
// the proxy at the top, the check boxes below them, then the three radio
// runs with their labels; controls 17 to 21 and 24 are the labels.
const WIN_DEF GENERAL_PREFS_DIALOG[] = {
    {WIN_MODAL, {0, 0, 366, 480}, "General Preferences", 301, 0, 0},
    {CTL_TEXT, {14, 10, 34, 140}, "Mail Address:", 17, 0, 0},
    {CTL_EDIT, {10, 150, 34, 470}, nullptr, 4, 0, 0},
    {CTL_TEXT, {46, 10, 66, 140}, "Name Server:", 19, 0, 0},
    {CTL_EDIT, {42, 150, 66, 196}, nullptr, 5, 0, 0},
    {CTL_EDIT, {42, 204, 66, 250}, nullptr, 6, 0, 0},
    {CTL_EDIT, {42, 258, 66, 304}, nullptr, 7, 0, 0},
    {CTL_EDIT, {42, 312, 66, 358}, nullptr, 8, 0, 0},
    {CTL_TEXT, {78, 10, 98, 140}, "Proxy:", 18, 0, 0},
    {CTL_EDIT, {74, 150, 98, 470}, nullptr, 10, 0, 0},
    {CTL_CHECKBOX, {104, 10, 128, 470}, "Always proxy, except for these domains:", 9, 0, 0},
    {CTL_EDIT, {130, 30, 154, 470}, nullptr, 11, 0, 0},
    {CTL_CHECKBOX, {164, 10, 188, 230}, "Load Remote Images", 12, 0, 0},
    {CTL_CHECKBOX, {164, 240, 188, 470}, "Prefetch Pages", 13, 0, 0},
    {CTL_CHECKBOX, {192, 10, 216, 230}, "Unix Style Delete", 14, CTL_FLAG_DISABLED, 0},
    {CTL_CHECKBOX, {192, 240, 216, 470}, "Short Menus", 28, 0, 0},
    {CTL_TEXT, {230, 10, 250, 140}, "Sitebox File Type:", 20, 0, 0},
    {CTL_RADIO, {226, 150, 250, 250}, "DOS", 15, 0, 0},
    {CTL_RADIO, {226, 260, 250, 380}, "Macintosh", 16, 0, 0},
    {CTL_TEXT, {258, 10, 278, 140}, "Text Edit Spacing:", 21, 0, 0},
    {CTL_RADIO, {254, 150, 278, 250}, "One", 22, 0, 0},
    {CTL_RADIO, {254, 260, 278, 380}, "Non-Breaking", 23, 0, 0},
    {CTL_TEXT, {286, 10, 306, 140}, "Startup View:", 24, 0, 0},
    {CTL_RADIO, {282, 150, 306, 250}, "Blank Page", 25, 0, 0},
    {CTL_RADIO, {282, 260, 306, 350}, "Sitebox", 26, 0, 0},
    {CTL_RADIO, {282, 360, 306, 470}, "Tutorial Page", 27, 0, 0},
    {CTL_BUTTON, {330, 10, 354, 100}, "Help", 3, CTL_FLAG_INVISIBLE, 0},
    {CTL_BUTTON, {330, 280, 354, 370}, "OK", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, {330, 380, 354, 470}, "Cancel", 2, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// The list preferences, one dialog for the six lists: the two texts of a
// row above the list of first texts, whose second texts the hidden list 11
// holds line for line; the buttons down the right.  The caption and the
// labels 12 and 13 are the category's.
const WIN_DEF PREF_LIST_DIALOG[] = {
    {WIN_MODAL, {0, 0, 300, 440}, "Extensions / Mime", 303, 0, 0},
    {CTL_TEXT, {10, 10, 30, 300}, nullptr, 13, 0, 0},
    {CTL_EDIT, {32, 10, 56, 300}, nullptr, 8, 0, 0},
    {CTL_TEXT, {62, 10, 82, 300}, nullptr, 12, 0, 0},
    {CTL_EDIT, {84, 10, 108, 300}, nullptr, 10, 0, 0},
    {CTL_LIST, {118, 10, 290, 300}, nullptr, 9, 0, 0},
    {CTL_LIST, {118, 10, 290, 300}, nullptr, 11, CTL_FLAG_INVISIBLE, 0},
    {CTL_BUTTON, {10, 316, 34, 430}, "Add", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, {40, 316, 64, 430}, "Change", 4, 0, 0},
    {CTL_BUTTON, {70, 316, 94, 430}, "Delete", 5, 0, 0},
    {CTL_BUTTON, {100, 316, 124, 430}, "Browse...", 6, CTL_FLAG_INVISIBLE, 0},
    {CTL_BUTTON, {150, 316, 174, 430}, "Done", 3, 0, 0},
    {CTL_BUTTON, {180, 316, 204, 430}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {230, 316, 254, 430}, "Help", 7, CTL_FLAG_INVISIBLE, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Special Characters: the characters in one list under its label, OK and
// Cancel beside it.
const WIN_DEF SPECIAL_CHARS_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 252, 300}, "Special Characters", 127, 0, 0},
    {CTL_TEXT, {10, 10, 30, 190}, "Non-ASCII Characters", 4, 0, 0},
    {CTL_LIST, {32, 10, 240, 190}, nullptr, 3, 0, 0},
    {CTL_BUTTON, {32, 200, 56, 290}, "OK", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, {62, 200, 86, 290}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {216, 200, 240, 290}, "Help", 5, CTL_FLAG_INVISIBLE, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Image: the location over the alignment and the two boxes, the buttons
// down the right.  Select Only and Image Map are hidden.
const WIN_DEF IMAGE_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 216, 440}, "Image", 124, 0, 0},
    {CTL_TEXT, {10, 10, 30, 300}, "Location:", 10, 0, 0},
    {CTL_EDIT, {32, 10, 56, 300}, nullptr, 5, 0, 0},
    {CTL_GROUPBOX, {64, 10, 150, 150}, "Alignment", 12, 0, 0},
    {CTL_RADIO, {84, 20, 104, 140}, "Top", 6, 0, 0},
    {CTL_RADIO, {104, 20, 124, 140}, "Middle", 7, 0, 0},
    {CTL_RADIO, {124, 20, 144, 140}, "Bottom", 8, 0, 0},
    {CTL_CHECKBOX, {84, 160, 104, 300}, "Image Map", 11, HIDDEN, 0},
    {CTL_CHECKBOX, {160, 10, 184, 300}, "Import Image", 13, 0, 0},
    {CTL_BUTTON, {10, 316, 34, 430}, "OK", 1, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {40, 316, 64, 430}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {70, 316, 94, 430}, "Browse...", 3, 0, 0},
    {CTL_BUTTON, {100, 316, 124, 430}, "Select Only", 9, HIDDEN, 0},
    {CTL_BUTTON, {180, 316, 204, 430}, "Help", 4, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Image Field: the location and the field's form tag, then as Image.
const WIN_DEF IMAGE_FIELD_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 262, 440}, "Image Field", 122, 0, 0},
    {CTL_TEXT, {10, 10, 30, 300}, "Location:", 11, 0, 0},
    {CTL_EDIT, {32, 10, 56, 300}, nullptr, 5, 0, 0},
    {CTL_TEXT, {62, 10, 82, 300}, "Form Tag:", 12, 0, 0},
    {CTL_EDIT, {84, 10, 108, 300}, nullptr, 6, 0, 0},
    {CTL_GROUPBOX, {116, 10, 202, 150}, "Alignment", 13, 0, 0},
    {CTL_RADIO, {136, 20, 156, 140}, "Top", 7, 0, 0},
    {CTL_RADIO, {156, 20, 176, 140}, "Middle", 8, 0, 0},
    {CTL_RADIO, {176, 20, 196, 140}, "Bottom", 9, 0, 0},
    {CTL_CHECKBOX, {212, 10, 236, 300}, "Import Image", 14, 0, 0},
    {CTL_BUTTON, {10, 316, 34, 430}, "OK", 1, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {40, 316, 64, 430}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {70, 316, 94, 430}, "Browse...", 3, 0, 0},
    {CTL_BUTTON, {100, 316, 124, 430}, "Select Only", 10, HIDDEN, 0},
    {CTL_BUTTON, {226, 316, 250, 430}, "Help", 4, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Link: the page to link to over the recent links, the anchor name below,
// the buttons down the right.  Select Only starts disabled.
const WIN_DEF LINK_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 262, 440}, "Link", 208, 0, 0},
    {CTL_TEXT, {10, 10, 30, 300}, "Link To Page:", 10, 0, 0},
    {CTL_EDIT, {32, 10, 56, 300}, nullptr, 6, 0, 0},
    {CTL_LIST, {62, 10, 190, 300}, nullptr, 7, 0, 0},
    {CTL_TEXT, {198, 10, 218, 300}, "Append Anchor Name:", 9, 0, 0},
    {CTL_EDIT, {220, 10, 244, 300}, nullptr, 8, 0, 0},
    {CTL_BUTTON, {10, 316, 34, 430}, "OK", 1, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {40, 316, 64, 430}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {70, 316, 94, 430}, "Select Only", 3, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {100, 316, 124, 430}, "Browse...", 4, 0, 0},
    {CTL_BUTTON, {220, 316, 244, 430}, "Help", 5, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Form: the handler's location over the method, the buttons on the right.
// OK starts disabled.
const WIN_DEF FORM_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 150, 400}, "Form", 111, 0, 0},
    {CTL_TEXT, {10, 10, 30, 280}, "Form Handler Location:", 7, 0, 0},
    {CTL_EDIT, {32, 10, 56, 280}, nullptr, 4, 0, 0},
    {CTL_GROUPBOX, {66, 10, 136, 280}, "Method", 8, 0, 0},
    {CTL_RADIO, {86, 24, 106, 140}, "GET", 5, 0, 0},
    {CTL_RADIO, {108, 24, 128, 140}, "POST", 6, 0, 0},
    {CTL_BUTTON, {10, 296, 34, 390}, "OK", 1, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {40, 296, 64, 390}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {112, 296, 136, 390}, "Help", 3, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Check Link: the page to link to over the recently copied links, the
// anchor name below, the status line at the foot, the buttons down the
// right; all but Done, Stop and Help start disabled.
const WIN_DEF CHECK_LINK_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 292, 440}, "Check Link", 283, 0, 0},
    {CTL_TEXT, {10, 10, 30, 300}, "Link To Page:", 10, 0, 0},
    {CTL_EDIT, {32, 10, 56, 300}, nullptr, 7, 0, 0},
    {CTL_LIST, {62, 10, 190, 300}, nullptr, 8, 0, 0},
    {CTL_TEXT, {198, 10, 218, 300}, "Append Anchor Name:", 11, 0, 0},
    {CTL_EDIT, {220, 10, 244, 300}, nullptr, 9, 0, 0},
    {CTL_TEXT, {256, 10, 280, 430}, "Status (Replaced at Runtime)", 12, 0, 0},
    {CTL_BUTTON, {10, 316, 34, 430}, "Change", 1, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {40, 316, 64, 430}, "Done", 2, 0, 0},
    {CTL_BUTTON, {70, 316, 94, 430}, "Stop", 3, 0, 0},
    {CTL_BUTTON, {100, 316, 124, 430}, "Next", 4, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {130, 316, 154, 430}, "Browse...", 5, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {220, 316, 244, 430}, "Help", 6, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// PeliLinks: the suggested anchors over the pages proposed for the one
// selected, the buttons down the right; Apply and Undo start disabled.
const WIN_DEF PELILINKS_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 316, 440}, "PeliLinks", 285, 0, 0},
    {CTL_TEXT, {10, 10, 30, 300}, "Suggested Anchors:", 8, 0, 0},
    {CTL_LIST, {32, 10, 160, 300}, nullptr, 6, 0, 0},
    {CTL_TEXT, {168, 10, 188, 300}, "Potential Pages For Selected Anchor:", 9, 0, 0},
    {CTL_LIST, {190, 10, 306, 300}, nullptr, 7, 0, 0},
    {CTL_BUTTON, {10, 316, 34, 430}, "Apply", 1, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {40, 316, 64, 430}, "Done", 2, 0, 0},
    {CTL_BUTTON, {70, 316, 94, 430}, "Show Page", 3, 0, 0},
    {CTL_BUTTON, {100, 316, 124, 430}, "Undo", 4, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {282, 316, 306, 430}, "Help", 5, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Find / Replace: the two texts over the options' group, the buttons down
// the right, the status along the bottom.  Find, Replace and Replace All
// wait for a search text.
const WIN_DEF FIND_REPLACE_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 214, 440}, "Find / Replace", 299, 0, 0},
    {CTL_TEXT, {12, 10, 32, 100}, "Find What:", 11, 0, 0},
    {CTL_EDIT, {10, 100, 34, 310}, nullptr, 6, 0, 0},
    {CTL_TEXT, {46, 10, 66, 100}, "Replace With:", 12, 0, 0},
    {CTL_EDIT, {44, 100, 68, 310}, nullptr, 7, 0, 0},
    {CTL_GROUPBOX, {78, 10, 168, 310}, "Search Options", 13, 0, 0},
    {CTL_CHECKBOX, {96, 20, 118, 300}, "Whole Words", 8, 0, 0},
    {CTL_CHECKBOX, {118, 20, 140, 300}, "Match Case", 9, 0, 0},
    {CTL_CHECKBOX, {140, 20, 162, 300}, "Search Backward", 10, 0, 0},
    {CTL_TEXT, {180, 10, 200, 430}, "Replace at Runtime", 14, 0, 0},
    {CTL_BUTTON, {10, 320, 34, 430}, "Find", 1, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {40, 320, 64, 430}, "Close", 2, 0, 0},
    {CTL_BUTTON, {70, 320, 94, 430}, "Replace", 3, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {100, 320, 124, 430}, "Replace All", 4, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {144, 320, 168, 430}, "Help", 5, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Selection List: the list's form tag, display lines and multiple choice
// over the item being edited, the options below it with Up and Down beside
// them, the buttons down the right.  OK, Add, Change and Delete wait for
// their texts and rows, Select Only for a bound list.
const WIN_DEF SELECTION_LIST_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 300, 460}, "Selection List", 293, 0, 0},
    {CTL_TEXT, {10, 10, 30, 80}, "Form Tag:", 14, 0, 0},
    {CTL_EDIT, {8, 80, 32, 250}, nullptr, 8, 0, 0},
    {CTL_TEXT, {42, 10, 62, 80}, "Display:", 15, 0, 0},
    {CTL_EDIT, {40, 80, 64, 120}, "1", 9, 0, 0},
    {CTL_TEXT, {42, 126, 62, 180}, "Lines", 16, 0, 0},
    {CTL_CHECKBOX, {70, 10, 92, 250}, "Allow Multiple Selections", 10, 0, 0},
    {CTL_EDIT, {100, 10, 124, 190}, nullptr, 11, 0, 0},
    {CTL_CHECKBOX, {100, 196, 124, 270}, "Select", 12, 0, 0},
    {CTL_TEXT, {132, 10, 152, 200}, "Selection List:", 17, 0, 0},
    {CTL_LIST, {154, 10, 290, 250}, nullptr, 13, CTL_FLAG_MULTIPLE, 0},
    {CTL_BUTTON, {154, 260, 178, 340}, "Up", 19, 0, 0},
    {CTL_BUTTON, {184, 260, 208, 340}, "Down", 20, 0, 0},
    {CTL_BUTTON, {8, 350, 32, 450}, "Add", 1, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {38, 350, 62, 450}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {68, 350, 92, 450}, "OK", 3, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {98, 350, 122, 450}, "Select Only", 4, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {128, 350, 152, 450}, "Change", 5, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {158, 350, 182, 450}, "Delete", 6, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {266, 350, 290, 450}, "Help", 7, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// The radio button and check box palette: label, NAME and VALUE over the
// Default box, the buttons down the right.  Select Only shows disabled
// until the palette is bound to a field the selection does not cover.
const WIN_DEF RADIO_BUTTON_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 150, 400}, "Radio Button", 202, 0, 0},
    {CTL_TEXT, {12, 10, 32, 110}, "Button Label:", 11, 0, 0},
    {CTL_EDIT, {10, 110, 34, 280}, nullptr, 5, 0, 0},
    {CTL_TEXT, {44, 10, 64, 110}, "Form Tag:", 12, 0, 0},
    {CTL_EDIT, {42, 110, 66, 280}, nullptr, 6, 0, 0},
    {CTL_TEXT, {76, 10, 96, 110}, "Value Tag:", 13, 0, 0},
    {CTL_EDIT, {74, 110, 98, 280}, "On", 7, 0, 0},
    {CTL_CHECKBOX, {108, 110, 130, 280}, "Default", 8, 0, 0},
    {CTL_BUTTON, {10, 296, 34, 390}, "OK", 1, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {40, 296, 64, 390}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {70, 296, 94, 390}, "Select Only", 3, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {112, 296, 136, 390}, "Help", 4, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// The text field palette: NAME and initial text, the field type, the display
// size and the longest input in characters.
const WIN_DEF TEXT_FIELD_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 214, 400}, "Text Field", 287, 0, 0},
    {CTL_TEXT, {12, 10, 32, 110}, "Form Tag:", 11, 0, 0},
    {CTL_EDIT, {10, 110, 34, 280}, nullptr, 5, 0, 0},
    {CTL_TEXT, {44, 10, 64, 110}, "Initial Text:", 12, 0, 0},
    {CTL_EDIT, {42, 110, 66, 280}, nullptr, 6, 0, 0},
    {CTL_GROUPBOX, {74, 10, 136, 280}, "Field Type", 13, 0, 0},
    {CTL_RADIO, {92, 20, 112, 140}, "Text", 7, 0, 0},
    {CTL_RADIO, {112, 20, 132, 140}, "Password", 8, 0, 0},
    {CTL_TEXT, {148, 10, 168, 110}, "Display Size:", 14, 0, 0},
    {CTL_EDIT, {146, 110, 170, 180}, "20", 9, 0, 0},
    {CTL_TEXT, {148, 186, 168, 230}, "Char", 15, 0, 0},
    {CTL_TEXT, {180, 10, 200, 110}, "Max Input:", 16, 0, 0},
    {CTL_EDIT, {178, 110, 202, 180}, nullptr, 10, 0, 0},
    {CTL_TEXT, {180, 186, 200, 230}, "Char", 17, 0, 0},
    {CTL_BUTTON, {10, 296, 34, 390}, "OK", 1, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {40, 296, 64, 390}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {70, 296, 94, 390}, "Select Only", 4, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {176, 296, 200, 390}, "Help", 3, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// The submit and reset palette: the button's label.
const WIN_DEF SUBMIT_DIALOG[] = {
    {WIN_MODELESS, {0, 0, 130, 400}, "Submit", 297, 0, 0},
    {CTL_TEXT, {12, 10, 32, 110}, "Button Label:", 11, 0, 0},
    {CTL_EDIT, {10, 110, 34, 280}, "Submit", 4, 0, 0},
    {CTL_BUTTON, {10, 296, 34, 390}, "OK", 1, CTL_FLAG_DEFAULT | CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {40, 296, 64, 390}, "Cancel", 2, 0, 0},
    {CTL_BUTTON, {70, 296, 94, 390}, "Select Only", 5, CTL_FLAG_DISABLED, 0},
    {CTL_BUTTON, {100, 296, 124, 390}, "Help", 3, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

const KitWinRes DIALOGS[] = {
    {111, FORM_DIALOG},
    {117, HISTORY_DIALOG},
    {118, HTML_ERROR_DIALOG},
    {120, NEW_STYLE_DIALOG},
    {122, IMAGE_FIELD_DIALOG},
    {124, IMAGE_DIALOG},
    {126, AUTH_DIALOG},
    {127, SPECIAL_CHARS_DIALOG},
    {140, CHOOSER_DIALOG},
    {142, DESTINATION_DIALOG},
    {153, FILE_FORMAT_DIALOG},
    {158, OPTIONS_DIALOG},
    {202, RADIO_BUTTON_DIALOG},
    {208, LINK_DIALOG},
    {283, CHECK_LINK_DIALOG},
    {285, PELILINKS_DIALOG},
    {287, TEXT_FIELD_DIALOG},
    {293, SELECTION_LIST_DIALOG},
    {297, SUBMIT_DIALOG},
    {299, FIND_REPLACE_DIALOG},
    {301, GENERAL_PREFS_DIALOG},
    {303, PREF_LIST_DIALOG},
    {307, STYLES_SHEET_DIALOG},
    {309, EDIT_STYLE_DIALOG},
};

}  // namespace

void ResRegisterWindows() {
    KitResRegisterWindows(WINDOWS, std::size(WINDOWS));
    KitResRegisterDialogs(DIALOGS, std::size(DIALOGS));
}
