// The busy animation of page and Sitebox windows: the Stop button's picture
// and the thirteen frames that run while a window has requests outstanding.
#include <array>

#include "kit/dwin.h"
#include "kit/image.h"
#include "kit/picbutton.h"
#include "kit/toolbar.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "shell/winreg.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

constexpr int THROBBER_SLOTS = 14;
constexpr long STILL_PICTURE = 540, FIRST_FRAME = 1000, FRAME_STEP = 10;
// The toolbar is control 3 of its window, the Stop button control 22 of it.
constexpr long TOOLBAR_CONTROL = 3, STOP_BUTTON = 22;
// The room the other buttons take, and where the frame stands at the right
// end of a 48-pixel toolbar.
constexpr int PAGE_TOOLBAR_ROOM = 358, SITEBOX_TOOLBAR_ROOM = 244;
constexpr int TOOLBAR_HEIGHT = 48, RIGHT_GAP = 4;

std::array<IMAGE, THROBBER_SLOTS> g_images{};
// The frame's size, measured on the first frame.
short g_frameWidth = 0, g_frameHeight = 0;

void DrawFrame(WINDOW win, IMAGE image, short left, short top) {
    RCT source{0, 0, g_frameHeight, g_frameWidth};
    RCT dest{top, left, short(top + g_frameHeight), short(left + g_frameWidth)};
    xvt_dwin_draw_image(win, image, &dest, &source);
}

}  // namespace

void WinLoadThrobber() {
    WinFreeThrobber();
    g_images[0] = xvt_res_get_image(STILL_PICTURE);
    for (int slot = 1; slot < THROBBER_SLOTS; ++slot)
        g_images[size_t(slot)] = xvt_res_get_image(FIRST_FRAME + FRAME_STEP * (slot - 1));
    g_frameWidth = g_frameHeight = 0;
    if (g_images[1]) xvt_image_get_dimensions(g_images[1], &g_frameWidth, &g_frameHeight);
}

void WinFreeThrobber() {
    for (IMAGE& image : g_images) {
        if (image) xvt_image_destroy(image);
        image = nullptr;
    }
}

IMAGE WinThrobberImage(int slot) {
    return slot >= 0 && slot < THROBBER_SLOTS ? g_images[size_t(slot)] : nullptr;
}

void WinStepThrobber(void* record) {
    if (!record) return;
    WINDOW win = NULL_WIN;
    int32_t* counter = nullptr;
    int room = 0, width = 0;
    auto tag = *static_cast<const uint16_t*>(record);
    if (tag == PAGEVIEW_TAG) {
        auto* view = static_cast<PageView*>(record);
        if (!view->tools) return;
        win = view->window;
        counter = &view->tools->busy;
        room = PAGE_TOOLBAR_ROOM;
        width = view->clientWidth;
    } else if (tag == SITEBOX_WIN_TAG) {
        auto* sitebox = static_cast<SiteboxWin*>(record);
        win = sitebox->window;
        counter = &sitebox->busy;
        room = SITEBOX_TOOLBAR_ROOM;
        width = sitebox->width;
    } else {
        return;
    }
    if (*counter < 0) return;
    if (++*counter >= THROBBER_SLOTS) *counter = 1;
    WINDOW toolbar = win ? xvtcm_get_ctl_window(win, TOOLBAR_CONTROL) : NULL_WIN;
    IMAGE frame = g_images[size_t(*counter)];
    if (!toolbar || !frame) return;
    WINDOW stop = toolbar_get_ctl_window(toolbar, STOP_BUTTON);
    if (room + g_frameHeight + 8 < width) {
        RCT bar;
        xvt_vobj_get_client_rect(toolbar, &bar);
        DrawFrame(toolbar, frame, short(bar.right - g_frameWidth - RIGHT_GAP),
                  short((TOOLBAR_HEIGHT - g_frameHeight) / 2));
        if (stop) xvtcm_picbutton_redraw(stop);
    } else if (stop) {
        // Over the button's own picture, centred in its face.
        RCT face;
        xvt_vobj_get_client_rect(stop, &face);
        DrawFrame(stop, frame, short((face.right - face.left - g_frameWidth) / 2),
                  short((face.bottom - face.top - g_frameHeight) / 2));
    }
}
