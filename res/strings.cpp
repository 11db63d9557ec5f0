#include "res/strings.h"

#include <iterator>

#include "kit/res.h"

namespace {

// The string table, by the ids the program asks for; texts exactly as shown.
const KitStringRes STRINGS[] = {
    {11, "Cancel"},
    {129, "No errors noticed."},
    {327, "Follow Link..."},
    {335, "This is temporarily locked."},
    {337, "This is not a normal page."},
    {347, "This is a read only page."},
    {361, "Open"},
    {393, "Proceed"},
    {395, "Warning: This operation cannot be undone.  Proceed anyway?"},
    {595, "This page has not been saved to a user defined name. Please save it."},
    {627, "Show &Border"},
    {629, "Hide &Border"},
    {631, "Created"},
    {653, "Insert Text Format"},
};

}  // namespace

void ResRegisterStrings() { KitResRegisterStrings(STRINGS, std::size(STRINGS)); }
