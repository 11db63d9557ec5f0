// Inside the kit: invalid regions and the E_UPDATEs that repaint them.  A
// window's invalid region collects until pending events are processed (or
// xvt_dwin_update asks), then goes to the handler as one E_UPDATE with the
// region's bounding rectangle, every drawing call clipped to the region.
// Nothing is erased first, and exposes of the screen never reach the program:
// the screen repaints from the backing image.
#pragma once
#include <QRegion>

#include "kit/object.h"

// Adds the region (client coordinates) to the window's invalid region.
void KitUpdateInvalidate(KitObject& obj, const QRegion& region);
// Delivers the window's pending E_UPDATE now; nothing when none is pending or
// the window is not showing.
void KitUpdateDeliver(WINDOW win);
// Delivers every pending E_UPDATE; answers whether any was delivered.
bool KitUpdateFlush();
// True when some showing window has an invalid region.
bool KitUpdatePending();
void KitUpdateReset();
