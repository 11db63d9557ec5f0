#include "res/strings.h"

#include <iterator>

#include "kit/res.h"

namespace {

// The string table, by the ids the program asks for; texts exactly as shown.
const KitStringRes STRINGS[] = {
    {129, "No errors noticed."},
};

}  // namespace

void ResRegisterStrings() { KitResRegisterStrings(STRINGS, std::size(STRINGS)); }
