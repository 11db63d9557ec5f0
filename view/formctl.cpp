#include "view/formctl.h"

#include <string>

#include "lib/strings.h"
#include "view/inlinetag.h"

namespace {

struct InputType {
    const char* type;
    int kind;
};

constexpr InputType INPUT_TYPES[] = {
    {"radio", OBJ_RADIO},       {"checkbox", OBJ_CHECKBOX}, {"submit", OBJ_SUBMIT},
    {"reset", OBJ_RESET},       {"password", OBJ_PASSWORD}, {"image", OBJ_IMAGE_INPUT},
    {"hidden", OBJ_HIDDEN},
};

}  // namespace

int FormCtlInputType(const char* tag, size_t limit) {
    std::string type;
    // Read whole: no TYPE of the table is long, so a long value matches none
    // of them, as it would once cut.
    if (!ViewMarkerAttr(tag, limit, "TYPE", type)) return OBJ_TEXT;
    for (const InputType& row : INPUT_TYPES)
        if (StrICmp(type.c_str(), row.type) == 0) return row.kind;
    return OBJ_TEXT;
}
