/*
 * Works out where windows and dialogs open, edits the loaded definition to match, and creates them
 * from it. Page and Sitebox windows follow a cascade: g_cascade holds the place for the next
 * window, WinCreateFromRes opens there, and WinCascade then corrects the new window's place and
 * steps g_cascade on. Dialogs are placed from the screen size, which is read once and kept, as are
 * the frame offsets WinEnsureMinSize measures on its first call. WinPlacementReset clears this
 * shared state.
 */
#include "shell/winplace.h"

#include <algorithm>

#include "kit/attr.h"
#include "kit/dlg.h"
#include "kit/res.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "res/menus.h"
#include "shell/services.h"

namespace {

constexpr long PAGE_WINDOW = 101;
constexpr long SITEBOX_WINDOW = 102;
constexpr long IMAGE_DIALOG = 124;
constexpr long CHOOSER_DIALOG = 140;
constexpr long EDIT_STYLE_DIALOG = 309;

PNT g_cascade = {0, 0};
int g_screenWidth = 0, g_screenHeight = 0;
enum { OFFSETS_UNKNOWN, OFFSETS_MEASURING, OFFSETS_KNOWN } g_offsetState = OFFSETS_UNKNOWN;
// What a rectangle given to the kit's move lies away from the frame it
// gives the window, at the top left and at the bottom right.
RCT g_offsets = {0, 0, 0, 0};

long Attr(long attr) { return xvt_vobj_get_attr(NULL_WIN, attr); }

WINDOW ScreenWindow() { return reinterpret_cast<WINDOW>(Attr(ATTR_SCREEN_WINDOW)); }

// Saturates at the 16-bit range of rectangle coordinates: 40000 becomes 32767, where a plain cast
// would wrap to -25536 and throw the window off to the other side.
short Short(long v) { return static_cast<short>(std::clamp<long>(v, -32768, 32767)); }

// The window's client area in its parent's client coordinates.
RCT PlaceOf(WINDOW win) {
    RCT client;
    xvt_vobj_get_client_rect(win, &client);
    // Point 0,0 of the window's own client area, translated to the parent, gives the top left;
    // adding the client size gives the far edges.
    PNT origin{0, 0};
    xvt_vobj_translate_points(win, xvt_vobj_get_parent(win), &origin, 1);
    return RCT{origin.v, origin.h, Short(origin.v + client.bottom), Short(origin.h + client.right)};
}

RCT Offset(const RCT& r, long dx, long dy) {
    return RCT{Short(r.top + dy), Short(r.left + dx), Short(r.bottom + dy), Short(r.right + dx)};
}

bool Same(const RCT& a, const RCT& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

void ReadScreenSize() {
    // A positive width marks the size as already read; WinPlacementReset sets it to 0 to force a
    // new reading.
    if (g_screenWidth > 0) return;
    g_screenWidth = static_cast<int>(Attr(ATTR_SCREEN_WIDTH));
    g_screenHeight = static_cast<int>(Attr(ATTR_SCREEN_HEIGHT));
}

// Where a placed dialog's client area goes on the screen.
void PlaceDialog(WIN_DEF* def, long res_id) {
    // Needs ReadScreenSize to have run. On a 1024 by 768 screen a 300 by 200 dialog of placement 0
    // goes to left (1024 - 300) / 2 = 362 and top (768 - 200) / 3 = 189. With placement 2 it goes
    // to left (1024 - 450) / 3 = 191 and top (768 - 320) / 5 = 89. Edit Style ignores the
    // placement kind and lands at 259, 306.
    long width = def->rct.right - def->rct.left, height = def->rct.bottom - def->rct.top;
    long left = def->rct.left, top = def->rct.top;
    if (res_id == EDIT_STYLE_DIALOG) {
        width = 506;
        height = 308;
        left = (g_screenWidth - width) / 2;
        top = (g_screenHeight - height) * 2 / 3;
    } else {
        // The lower controls of the Image dialog are left out under short menus.
        if (res_id == IMAGE_DIALOG && PrefMenuType) height = 160;
        if (def->placement == 0) {
            left = (g_screenWidth - width) / 2;
            top = (g_screenHeight - height) / 3;
        } else if (def->placement == 2) {
            left = (g_screenWidth - width * 3 / 2) / 3;
            top = (g_screenHeight - height * 8 / 5) / 5;
        }
    }
    // A dialog larger than the screen still opens with its title bar on it.
    left = std::max(0L, left);
    top = std::max(0L, top);
    def->rct = RCT{Short(top), Short(left), Short(top + height), Short(left + width)};
}

}  // namespace

WINDOW WinCreateFromRes(long res_id, WINDOW parent, unsigned long event_mask, EVENT_HANDLER handler, long app_data,
                        WINDOW near_win) {
    // Asked before the definition is loaded, so a refusal has nothing to free.
    if (PlatTooManyWindows()) return NULL_WIN;
    WIN_DEF* def = xvt_res_get_win_def(res_id);
    if (!def) return NULL_WIN;
    if (PrefMenuType && res_id == PAGE_WINDOW) def->menu_bar = MENU_BAR_PAGE_SHORT;
    if (PrefMenuType && res_id == SITEBOX_WINDOW) def->menu_bar = MENU_BAR_SITEBOX_SHORT;
    long left = g_cascade.h, top = g_cascade.v;
    if (near_win) {
        RCT near_place = PlaceOf(near_win);
        left = std::max<long>(0, near_place.left);
        // Goes up by one title bar but not above the parent's top edge: with the near window at 10
        // and a title bar of 20 the result is 0, not -10.
        top = std::max<long>(0, near_place.top - Attr(ATTR_TITLE_HEIGHT));
    }
    // Shifts the whole rectangle so that its size is kept: a definition from 40 to 640 across,
    // placed at 20, becomes 20 to 620.
    def->rct = Offset(def->rct, left - def->rct.left, top - def->rct.top);
    // The definition's own wish is remembered before the flag is forced on. Creating the window
    // hidden keeps WinCascade's correcting move out of sight.
    bool invisible = def->flags & WSF_INVISIBLE;
    def->flags |= WSF_INVISIBLE;
    WINDOW win = xvt_win_create_def(def, parent, event_mask, handler, app_data);
    xvt_res_free_win_def(def);
    // Its create event may have destroyed it again.
    if (!win || !xvt_vobj_is_valid(win)) return NULL_WIN;
    // A window placed near another does not use up a cascade place.
    if (!near_win) WinCascade(win);
    if (!invisible) xvt_vobj_set_visible(win, TRUE);
    return win;
}

WINDOW WinCreate(long res_id, WINDOW parent, unsigned long event_mask, EVENT_HANDLER handler, long app_data) {
    return WinCreateFromRes(res_id, parent, event_mask, handler, app_data, NULL_WIN);
}

void WinCascade(WINDOW win) {
    long stepX = Attr(ATTR_CASCADE_X), stepY = Attr(ATTR_CASCADE_Y);
    long frame = Attr(ATTR_FRAME_WIDTH), frameHeight = Attr(ATTR_FRAME_HEIGHT), title = Attr(ATTR_TITLE_HEIGHT);
    // The step is taken first, for the next window; the checks below replace it when this window
    // has to go back to an edge.
    g_cascade.h = Short(g_cascade.h + stepX);
    g_cascade.v = Short(g_cascade.v + stepY);
    RCT area;
    xvt_vobj_get_client_rect(xvt_vobj_get_parent(win), &area);
    long limitRight = area.right - Attr(ATTR_VSCROLL_WIDTH), limitBottom = area.bottom - Attr(ATTR_HSCROLL_HEIGHT);
    // Example with a limit of 984, a step of 20 and a frame of 4: a window from 400 to 1000 passes
    // the limit, goes back to 0 to 600, and the next place across becomes 20. Its left edge is
    // then raised to 4 while the right stays at 600. A window wider than the limit is cut off
    // there.
    RCT was = PlaceOf(win), r = was;
    if (r.right > limitRight) {
        r = Offset(r, -r.left, 0);
        g_cascade.h = Short(stepX);
    }
    if (r.bottom > limitBottom) {
        r = Offset(r, 0, -r.top);
        g_cascade.v = Short(stepY);
    }
    if (r.right > limitRight) r.right = Short(limitRight);
    if (r.bottom > limitBottom) r.bottom = Short(limitBottom);
    if (g_cascade.h < frame) g_cascade.h = Short(frame);
    if (g_cascade.v < title) g_cascade.v = Short(frame + title);
    // The frame and title bar stay inside the area; the far edges stay put.
    if (r.left < frame) r.left = Short(frame);
    if (r.top < title) r.top = Short(frameHeight + title);
    if (!Same(r, was)) xvt_vobj_move(win, &r);
}

WINDOW WinCreatePopup(WINDOW parent, long res_id, unsigned long event_mask, EVENT_HANDLER handler, long app_data) {
    WIN_DEF* def = xvt_res_get_win_def(res_id);
    if (!def) return NULL_WIN;
    WINDOW screen = ScreenWindow();
    // Points are vertical first: 50 down and 79 left of the parent's client corner, which leaves a
    // gap of 5 beside the 74 wide window.
    PNT at{50, -79};
    xvt_vobj_translate_points(parent, screen, &at, 1);
    RCT client;
    xvt_vobj_get_client_rect(parent, &client);
    PNT right{0, client.right};
    xvt_vobj_translate_points(parent, screen, &right, 1);
    // Below -37 more than half of the 74 pixels would be off the screen, so the right side is
    // taken if it has room. A parent at 30 gives -49 and tries the right; one at 50 gives -29 and
    // stays left, moved in to 0.
    if (at.h < -37 && right.h + 79 <= Attr(ATTR_SCREEN_WIDTH)) at.h = right.h;
    at.h = std::max<short>(0, at.h);
    at.v = std::max<short>(0, at.v);
    def->rct = RCT{at.v, at.h, Short(at.v + 148), Short(at.h + 74)};
    // The attribute is set for the whole kit, not for one window, so it is on just around this
    // create call and off again even when the call fails.
    xvt_vobj_set_attr(NULL_WIN, ATTR_TOOL_WINDOW, 1);
    WINDOW win = xvt_win_create_def(def, reinterpret_cast<WINDOW>(Attr(ATTR_TASK_WINDOW)), event_mask, handler,
                                    app_data);
    xvt_vobj_set_attr(NULL_WIN, ATTR_TOOL_WINDOW, 0);
    xvt_res_free_win_def(def);
    return win;
}

WINDOW WinCreateDialog(WIN_TYPE kind, long res_id, unsigned long event_mask, EVENT_HANDLER handler, long app_data) {
    if (kind == WIN_MODELESS && res_id != CHOOSER_DIALOG && !(res_id == IMAGE_DIALOG && PrefMenuType))
        return xvt_dlg_create_res(kind, res_id, event_mask, handler, app_data);
    WIN_DEF* def = xvt_res_get_dlg_def(res_id);
    if (!def) return NULL_WIN;
    ReadScreenSize();
    def->kind = kind;
    PlaceDialog(def, res_id);
    // A page window may still hold the mouse from a drag; it is let go before the dialog opens.
    WinReleasePointer();
    WINDOW dlg = xvt_dlg_create_def(def, event_mask, handler, app_data);
    xvt_res_free_dlg_def(def);
    return dlg;
}

void WinEnsureMinSize(WINDOW win, int width, int height) {
    // The move below resizes the window, whose size handler may call here again.
    if (g_offsetState == OFFSETS_MEASURING) return;
    RCT r;
    xvt_vobj_get_outer_rect(win, &r);
    // The right and bottom edges alone move, and only outwards. A window already large enough
    // keeps its size but is still moved to its own place below.
    if (r.right - r.left < width) r.right = Short(r.left + width);
    if (r.bottom - r.top < height) r.bottom = Short(r.top + height);
    if (g_offsetState == OFFSETS_UNKNOWN) {
        // The kit moves a window by its client area and reports its frame:
        // how far apart the two lie is measured once, on the first window.
        g_offsetState = OFFSETS_MEASURING;
        xvt_vobj_move(win, &r);
        RCT back;
        xvt_vobj_get_outer_rect(win, &back);
        // If top 100 was asked for and the frame came back at 80, the offset is 20. The final move
        // then asks for 120, which puts the frame at 100.
        g_offsets = RCT{Short(r.top - back.top), Short(r.left - back.left), Short(r.bottom - back.bottom),
                        Short(r.right - back.right)};
        g_offsetState = OFFSETS_KNOWN;
    }
    RCT target{Short(r.top + g_offsets.top), Short(r.left + g_offsets.left), Short(r.bottom + g_offsets.bottom),
               Short(r.right + g_offsets.right)};
    xvt_vobj_move(win, &target);
}

void WinPlacementReset() {
    g_cascade = PNT{0, 0};
    g_screenWidth = g_screenHeight = 0;
    g_offsetState = OFFSETS_UNKNOWN;
    g_offsets = RCT{0, 0, 0, 0};
}
