// The field tool palette.
#include "editor/toolpalette.h"

#include "editor/formpalettes.h"
#include "editor/services.h"
#include "editor/tagbinding.h"
#include "kit/dm.h"
#include "kit/picbutton.h"
#include "kit/toolbar.h"
#include "kit/screen.h"
#include "kit/win.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

constexpr short CELL = 37;

}  // namespace

// The palette is made once for a page window and kept in its tools' fieldPalette slot, so later
// calls show the same window again. FormPalToolsClosed empties the slot, which lets the next call
// make a new one.
WINDOW FormPalOpenTools(WINDOW pageWin) {
    PageView* view = PageWinViewOf(pageWin);
    if (!view || view->tag != PAGEVIEW_TAG || !view->tools) return NULL_WIN;
    PageWinTools* tools = view->tools;
    if (!tools->fieldPalette) {
        // Its record names the page window, not a view: the window's views
        // come and go while the palette stays.
        WINDOW pal = WinCreatePopup(pageWin, 291, 0, FormPaletteWinEventHandler, InsertDlgOwnerData(pageWin));
        if (!pal) {
            xvt_dm_post_error("Can't open dialog");
            return NULL_WIN;
        }
        tools->fieldPalette = pal;
    }
    PlatShowWindow(tools->fieldPalette);
    return tools->fieldPalette;
}

void FormPalToolsCreate(WINDOW pal) {
    // Button ids run from 1 and the picture table from 0. The buttons must exist before the
    // layout, which finds them by id and skips one that is not there.
    for (long id = 1; id <= 8; ++id) xvtcm_create_picbutton(pal, id, FIELD_TOOL_PICTURES[id - 1], nullptr);
    FormPalToolsLayout(pal);
}

// The popup is 74 pixels wide and 148 high: two columns of 37, the odd
// buttons down the left, the even ones down the right.
void FormPalToolsLayout(WINDOW pal) {
    for (long id = 1; id <= 8; ++id) {
        WINDOW button = xvtcm_get_ctl_window(pal, id);
        if (!button) continue;
        // Button 6 gets column 5 % 2 = 1 and row 5 / 2 = 2, so its place is top 74, left 37,
        // bottom 111, right 74.
        const short column = short((id - 1) % 2), row = short((id - 1) / 2);
        RCT place{short(row * CELL), short(column * CELL), short(row * CELL + CELL), short(column * CELL + CELL)};
        xvt_vobj_move(button, &place);
    }
}

void FormPalToolsKey(WINDOW, EVENT*) { xvt_scr_beep(); }

void FormPalToolsButton(WINDOW pal, long button) {
    // The page window is taken from the palette's record at each click, and nothing opens when
    // that window has no view at the time.
    WINDOW pageWin = InsertDlgPageWin(pal);
    if (!pageWin || !PageWinViewOf(pageWin)) return;
    switch (button) {
    case 1: FormPalOpenRadio(pageWin); break;
    case 2: FormPalOpenCheckbox(pageWin); break;
    case 3: FormPalOpenTextField(pageWin); break;
    case 4: FormPalOpenTextArea(pageWin); break;
    case 5: FormPalOpenList(pageWin); break;
    case 6: FormPalOpenImageField(pageWin); break;
    case 7: FormPalOpenReset(pageWin); break;
    case 8: FormPalOpenSubmit(pageWin); break;
    default: break;
    }
}

void FormPalToolsClosed(WINDOW pal) {
    WINDOW pageWin = InsertDlgPageWin(pal);
    PageView* view = pageWin ? PageWinViewOf(pageWin) : nullptr;
    // The slot is cleared only while it still holds this palette, so closing one palette cannot
    // lose the handle of another stored there.
    if (view && view->tag == PAGEVIEW_TAG && view->tools && view->tools->fieldPalette == pal)
        view->tools->fieldPalette = NULL_WIN;
}
