/*
 * Builds two toolbar texts as constant strings and hands them to the kit, keyed by toolbar number,
 * in one call.
 */
#include "res/toolbars.h"

#include <iterator>

#include "kit/res.h"

namespace {

// Every button of the page toolbar takes the same four properties.
#define PAGE_BUTTON(id, picture, title) \
    "PICBUTN=" #id "," #picture ",\"" title "\" FONTSIZE=12 POS=\"AUTO\" SIZE=\"37x37\" STATE=PUSH "

// Adjacent literals join into one string, so the macro's trailing space keeps items apart: the
// first becomes PICBUTN=1,410,"Cut" FONTSIZE=12 and so on.
const char PAGE_TOOLBAR_TEXT[] =
    "AUTOSIZE HEIGHT=48 "
    PAGE_BUTTON(1, 410, "Cut")
    PAGE_BUTTON(2, 420, "Copy")
    PAGE_BUTTON(3, 430, "Paste")
    PAGE_BUTTON(17, 428, "Copy URL")
    PAGE_BUTTON(18, 426, "Paste URL")
    "SEPARATOR= "
    PAGE_BUTTON(41, 434, "Search Server")
    PAGE_BUTTON(42, 436, "Smart Link")
    "SEPARATOR= "
    PAGE_BUTTON(43, 440, "Reload")
    PAGE_BUTTON(20, 520, "Back")
    PAGE_BUTTON(21, 530, "Forward")
    PAGE_BUTTON(22, 540, "Stop Communications");

#undef PAGE_BUTTON

// Each piece but the last needs its closing space.
const char SITEBOX_TOOLBAR_TEXT[] =
    "AUTOSIZE HEIGHT=48 "
    "PICBUTN=1,700,\"New Sitebox\" "
    "PICBUTN=2,710,\"New Page\" "
    "PICBUTN=3,720,\"Open\" "
    "SEPARATOR= "
    "PICBUTN=4,730,\"Import\" "
    "PICBUTN=5,740,\"Save As\" "
    "SEPARATOR= "
    "PICBUTN=22,540,\"Stop Communications\"";

// Keys 101 and 102 are also the page and Sitebox window numbers.
const KitStringRes TOOLBARS[] = {
    {PAGE_TOOLBAR, PAGE_TOOLBAR_TEXT},
    {Sitebox_toolbar, SITEBOX_TOOLBAR_TEXT},
};

}  // namespace

// std::size counts the rows, so an added toolbar needs no change here.
void ResRegisterToolbars() { KitResRegisterToolbars(TOOLBARS, std::size(TOOLBARS)); }
