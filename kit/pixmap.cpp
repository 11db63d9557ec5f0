/*
 * Creates off-screen drawing targets and copies them, scaled, onto other surfaces. A pixmap is an
 * ordinary kit object that owns a surface, so KitSurfaceOf finds it as it finds a window's.
 */
#include "kit/pixmap.h"


#include "kit/attr.h"
#include "kit/object.h"
#include "kit/surface.h"

WINDOW xvt_pmap_create(WINDOW parent, IMAGE_FORMAT format, short width, short height, long app_data) {
    if (format != IMAGE_MAPPED && format != IMAGE_RGB) return NULL_WIN;
    if (width <= 0 || height <= 0) return NULL_WIN;
    // A pixmap outlives the window it was made for: it hangs on the screen.
    auto* screen = KitObjectFind(reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)));
    if (!screen) return NULL_WIN;
    KitObject* obj = KitObjectNew(WIN_PIXMAP, screen->handle);
    obj->place = KitPlace::Pixmap;
    obj->data = app_data;
    obj->created = true;
    obj->surface = std::make_unique<KitSurface>(obj->handle, QSize(width, height));
    // The object is already registered when its image proves to be null, so it has to leave
    // through KitObjectDestroy.
    if (obj->surface->image.isNull()) {
        KitObjectDestroy(obj->handle);
        return NULL_WIN;
    }
    obj->client_size = QSize(width, height);
    // The parent lends only its resolution; without a surface there, the new surface keeps its own
    // defaults.
    if (KitSurface* device = KitSurfaceOf(parent)) {
        obj->surface->ppi_x = device->ppi_x;
        obj->surface->ppi_y = device->ppi_y;
    }
    return obj->handle;
}

void xvt_pmap_destroy(WINDOW pmap) {
    KitObject* obj = KitObjectFind(pmap);
    // Handles of windows and controls are ignored. Print windows also have this place, so
    // destroying one here ends its print job.
    if (obj && obj->place == KitPlace::Pixmap) KitObjectDestroy(pmap);
}

void xvt_dwin_draw_pmap(WINDOW win, WINDOW pmap, const RCT* dest, const RCT* source) {
    KitSurface* s = KitSurfaceOf(win);
    KitSurface* from = KitSurfaceOf(pmap);
    if (!s || !from || !dest || !source) return;
    KitDrawRecord(*s, "draw_pmap",
                  {dest->top, dest->left, dest->bottom, dest->right, source->top, source->left, source->bottom,
                   source->right});
    // Drawing a pixmap into itself reads from a copy of its pixels.
    QImage copy;
    if (s == from) copy = from->image.copy();
    KitSurfaceBlit(*s, KitRectToQt(*dest), s == from ? copy : from->image, KitRectToQt(*source));
}
