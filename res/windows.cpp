#include "res/windows.h"

#include <iterator>

#include "kit/ctl.h"
#include "kit/res.h"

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

const KitWinRes WINDOWS[] = {
    {101, PAGE_WINDOW},
    {250, HOTLIST_WINDOW},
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

const KitWinRes DIALOGS[] = {
    {117, HISTORY_DIALOG},
};

}  // namespace

void ResRegisterWindows() {
    KitResRegisterWindows(WINDOWS, std::size(WINDOWS));
    KitResRegisterDialogs(DIALOGS, std::size(DIALOGS));
}
