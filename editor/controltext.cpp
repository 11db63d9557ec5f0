/*
 * Fetches a title by retrying with a doubled buffer: 255 characters in 256 bytes may be a cut, so
 * 512 are tried.
 */
#include "editor/controltext.h"

#include <cstring>

#include "kit/vobj.h"

std::string ControlTextGet(WINDOW obj) {
    if (!obj) return std::string();
    std::string text(256, '\0');
    for (;;) {
        xvt_vobj_get_title(obj, text.data(), static_cast<long>(text.size()));
        size_t length = strnlen(text.data(), text.size());
        if (length + 1 < text.size()) return text.substr(0, length);
        text.assign(text.size() * 2, '\0');
    }
}
