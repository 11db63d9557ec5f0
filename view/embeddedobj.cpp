/*
 * Empties an embedded object in place, nulling the pointers and handle it releases; the object's
 * own memory and the cache entry in image are left to others.
 */
#include "view/embeddedobj.h"

#include "kit/image.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "lib/memory.h"

namespace {

void ObjRelease(char*& field) {
    MemFree(field);
    field = nullptr;
}

}  // namespace

void ViewFreeEmbeddedObj(EmbeddedObj* obj, bool keepControl) {
    ObjRelease(obj->name);
    ObjRelease(obj->value);
    // The real text of a password field is owned too.
    ObjRelease(obj->password);
    obj->passwordCapacity = 0;
    obj->element = nullptr;
    if (!keepControl && obj->control) {
        // The text edit is found through its window, so it goes before that window.
        if (obj->kind == OBJ_TEXTAREA)
            if (TXEDIT tx = xvt_win_get_tx(obj->control, 1)) xvt_tx_destroy(tx);
        xvt_vobj_destroy(obj->control);
        obj->control = NULL_WIN;
    }
    if (obj->picture) {
        xvt_image_destroy(obj->picture);
        obj->picture = nullptr;
    }
}
