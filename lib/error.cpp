#include "lib/error.h"

#include "kit/dm.h"
#include "lib/appservices.h"

void InternalError(const char* message) {
    // A pointer grab held by a page window would keep the box from the mouse.
    AppServicesGet().releasePointer();
    xvt_dm_post_error("Internal Error: %s", message ? message : "");
}
