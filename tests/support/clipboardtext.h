// The clipboard's text as the program reads it back, through the kit.
#pragma once
#include <string>

#include "kit/clipboard.h"

namespace testsupport {

// "(closed)" when the clipboard cannot be opened, "(none)" when it holds no text.
inline std::string ClipboardText() {
    if (!xvt_cb_open(FALSE)) return "(closed)";
    long size = 0;
    const char* text = xvt_cb_get_data(CB_TEXT, nullptr, &size);
    std::string out = text ? text : "(none)";
    xvt_cb_free_data();
    xvt_cb_close();
    return out;
}

}  // namespace testsupport
