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

const KitWinRes WINDOWS[] = {
    {101, PAGE_WINDOW},
    {310, ABOUT_WINDOW},
};

}  // namespace

void ResRegisterWindows() { KitResRegisterWindows(WINDOWS, std::size(WINDOWS)); }
