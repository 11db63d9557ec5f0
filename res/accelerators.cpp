#include "res/accelerators.h"

#include <iterator>

#include "kit/accel.h"
#include "kit/event.h"
#include "kit/res.h"
#include "res/menus.h"

namespace {

constexpr int CTRL = ACCEL_CTRL, SHIFT = ACCEL_SHIFT, ALT = ACCEL_ALT;
constexpr int CTRL_SHIFT = ACCEL_CTRL | ACCEL_SHIFT;

// Each key once: the kit takes a key's first entry, so a second one could
// never act.  Ctrl+N gives the page window's New Page (CMD_NEW_PAGE)
// everywhere; the task and Sitebox windows take that id for their own New
// Page.  Ctrl+W is the Sitebox window's Clean Up; elsewhere the page's
// dispatcher decides.
const KIT_ACCEL KEYS[] = {
    {'Z', CTRL, CMD_PAGE_UNDO},             {K_BS, ALT, CMD_PAGE_UNDO},
    {'X', CTRL, CMD_CUT},                   {K_DEL, SHIFT, CMD_CUT},
    {'C', CTRL, CMD_COPY},                  {K_INS, CTRL, CMD_COPY},
    {'V', CTRL, CMD_PASTE},                 {K_INS, SHIFT, CMD_PASTE},
    {K_DEL, CTRL, CMD_DELETE_WORD},
    {K_F(1), ALT, CMD_HELP_ALT_F1},         {K_F(1), CTRL, CMD_HELP_CTRL_F1},
    {'N', CTRL_SHIFT, CMD_NEW_SITEBOX},
    {'O', CTRL, CMD_OPEN},
    {'N', CTRL, CMD_NEW_PAGE},
    {'S', CTRL, CMD_SAVE},                  {'P', CTRL, CMD_PAGE_PRINT},
    {'Y', CTRL, CMD_PAGE_REDO},             {'A', CTRL, CMD_PAGE_SELECT_ALL},
    {'C', CTRL_SHIFT, CMD_COPY_URL},        {'V', CTRL_SHIFT, CMD_PASTE_URL},
    {'F', CTRL_SHIFT, CMD_PAGE_FIND},       {'G', CTRL, CMD_PAGE_FIND_NEXT},
    {'G', CTRL_SHIFT, CMD_PAGE_GET_ATTRIBUTE},
    {K_ENTER, SHIFT, CMD_PAGE_LINE_BREAK},  {'M', CTRL, CMD_PAGE_EXIT_FORMAT},
    {'T', CTRL_SHIFT, CMD_PAGE_PLAIN},      {'B', CTRL_SHIFT, CMD_PAGE_BOLD},       {'I', CTRL_SHIFT, CMD_PAGE_ITALIC},
    {'U', CTRL_SHIFT, CMD_PAGE_UNDERLINE},  {'J', CTRL_SHIFT, CMD_PAGE_FIXED_PITCH},
    {'1', CTRL, CMD_PAGE_HEADING_1},        {'2', CTRL, CMD_PAGE_HEADING_2},        {'3', CTRL, CMD_PAGE_HEADING_3},
    {'4', CTRL, CMD_PAGE_HEADING_4},        {'5', CTRL, CMD_PAGE_HEADING_5},        {'6', CTRL, CMD_PAGE_HEADING_6},
    {'T', CTRL, CMD_PAGE_STYLE_SHEET},      {'W', CTRL, CMD_SITEBOX_CLEAN_UP},
    {'B', CTRL, CMD_PAGE_BACK},             {'F', CTRL, CMD_PAGE_FORWARD},
    {'S', CTRL_SHIFT, CMD_PAGE_STOP},       {'R', CTRL_SHIFT, CMD_PAGE_RELOAD},     {'H', CTRL_SHIFT, CMD_PAGE_HOTLIST},
};

const KitAccelRes TABLES[] = {{KIT_ACCEL_TABLE, KEYS, std::size(KEYS)}};

}  // namespace

void ResRegisterAccelerators() { KitResRegisterAccelerators(TABLES, std::size(TABLES)); }
