/*
 * Offers a posted error to the program's hook and shows an error box unless the hook answers
 * non-zero.
 */
#include "kit/errmsg.h"

#include <string>

#include "kit/attr.h"
#include "kit/dm.h"

struct KitErrMsg {
    uint32_t id;
    std::string text;
};

uint32_t xvt_errmsg_get_msg_id(ERRMSG msg) { return msg ? msg->id : 0; }
const char* xvt_errmsg_get_text(ERRMSG msg) { return msg ? msg->text.c_str() : ""; }

bool KitErrMsgPost(uint32_t id, const char* text) {
    // Lives on the stack, so a hook must not keep the pointer.
    KitErrMsg msg{id, text ? text : ""};
    auto hook = reinterpret_cast<KIT_ERRMSG_HOOK>(xvt_vobj_get_attr(NULL_WIN, ATTR_ERRMSG_HOOK));
    if (hook && hook(&msg, 0) != 0) return true;
    xvt_dm_post_error("%s", msg.text.c_str());
    return false;
}
