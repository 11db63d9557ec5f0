// Error messages of the kit.  Before the kit shows one, it offers it to the
// program's hook (attribute ATTR_ERRMSG_HOOK), which may take it.
#pragma once
#include <cstdint>

struct KitErrMsg;
using ERRMSG = KitErrMsg*;

// The hook answers non-zero when it took the message: the kit does not show it
// (and retries what failed, where that makes sense).
using KIT_ERRMSG_HOOK = short (*)(ERRMSG msg, long data);

// The kit's own report of a failed allocation.
constexpr uint32_t KIT_ERRMSG_NO_MEMORY = (337u << 16) | 1u;

uint32_t xvt_errmsg_get_msg_id(ERRMSG msg);
const char* xvt_errmsg_get_text(ERRMSG msg);

// Inside the kit and for its test driver.
// Offers the message to the hook; when the hook does not take it, shows it in
// an error box.  Answers whether the hook took it.
bool KitErrMsgPost(uint32_t id, const char* text);
