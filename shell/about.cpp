#include "shell/about.h"

#include "kit/image.h"
#include "kit/vobj.h"

const char AppBuildText[] = "Pelicarte " PELICARTE_VERSION "  " __DATE__ " " __TIME__;

namespace {

IMAGE g_picture = nullptr;

// Tried again while it is missing: a picture that could not be made once
// (short of memory) may be made later.
IMAGE AboutPicture() {
    if (!g_picture) g_picture = xvt_res_get_image(ABOUT_PICTURE);
    return g_picture;
}

}  // namespace

void AppDrawAboutPicture(WINDOW win, const RCT* update) {
    IMAGE picture = AboutPicture();
    if (!picture) return;
    short width = 0, height = 0;
    xvt_image_get_dimensions(picture, &width, &height);
    if (update && height < update->top) return;
    RCT client{};
    xvt_vobj_get_client_rect(win, &client);
    short left = static_cast<short>((client.right - client.left - width) / 2);
    RCT dest{0, left, height, static_cast<short>(left + width)};
    RCT source{0, 0, height, width};
    xvt_dwin_draw_image(win, picture, &dest, &source);
}
