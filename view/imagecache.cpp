#include "view/imagecache.h"

#include "kit/image.h"
#include "shell/services.h"

namespace {

constexpr short kIconSide = 32;

IMAGE g_broken = nullptr;
IMAGE g_pending = nullptr;

// Null when the kit has no memory for it; the next use tries again.
IMAGE IconMake() {
    IMAGE icon = xvt_image_create(IMAGE_MONO, kIconSide, kIconSide);
    xvt_image_fill_rect(icon, SysBackColor, nullptr);
    return icon;
}

}  // namespace

IMAGE ImageBrokenIcon() {
    if (!g_broken) g_broken = IconMake();
    return g_broken;
}

IMAGE ImagePendingIcon() {
    if (!g_pending) g_pending = IconMake();
    return g_pending;
}
