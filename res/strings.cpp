/*
 * Holds the display texts as one constant table of id and text pairs and hands it to the kit in a
 * single call. The ids are plain numbers that must equal the STR_ constants in the header: 227
 * here is STR_STYLE_HEADING_1 there. Nothing ties the two at compile time, so renumbering a text
 * means changing both places.
 */
#include "res/strings.h"

#include <iterator>

#include "kit/res.h"

namespace {

// The string table, by the ids the program asks for; texts exactly as shown.
const KitStringRes STRINGS[] = {
    {11, "Cancel"},
    {129, "No errors noticed."},
    {199, "Normal"},
    {201, "Bold"},
    {203, "Italic"},
    {205, "Underline"},
    {207, "UnderDash"},
    {209, "BoldItalic"},
    {211, "BoldUnder"},
    {213, "BoldDash"},
    {215, "ItalicUnder"},
    {217, "ItalicDash"},
    {219, "BoldItalicUnder"},
    {221, "BoldItalicDash"},
    {223, "Subscript"},
    {225, "Superscript"},
    {227, "Hdg 1"},
    {229, "Hdg 2"},
    {231, "Hdg 3"},
    {233, "Hdg 4"},
    {235, "Hdg 5"},
    {237, "Hdg 6"},
    {239, "Lineprinter Listing"},
    {241, "BlockQuote"},
    {243, "Preformatted"},
    {245, "Fixed"},
    {247, "Link Anchor"},
    {249, "Link Cached Anchor"},
    {251, "Address"},
    {253, "Citation"},
    {255, "Code"},
    {257, "Definition"},
    {259, "Emphasis"},
    {261, "Keyboard"},
    {263, "Sample"},
    {265, "Strong"},
    {267, "Variable"},
    {299, "red"},
    {301, "green"},
    {303, "blue"},
    {305, "cyan"},
    {307, "magenta"},
    {309, "yellow"},
    {311, "black"},
    {313, "grey"},
    {315, "gray"},
    {317, "darkgrey"},
    {319, "darkgray"},
    {321, "lightgrey"},
    {323, "lightgray"},
    {325, "white"},
    {327, "Follow Link..."},
    {335, "This is temporarily locked."},
    {337, "This is not a normal page."},
    {347, "This is a read only page."},
    {361, "Open"},
    {393, "Proceed"},
    {395, "Warning: This operation cannot be undone.  Proceed anyway?"},
    {569, "Anchor"},
    {595, "This page has not been saved to a user defined name. Please save it."},
    {627, "Show &Border"},
    {629, "Hide &Border"},
    {631, "Created"},
    {653, "Insert Text Format"},
};

}  // namespace

// The count comes from the array itself, so a new row needs no other change here. STRINGS lives in
// static storage, so its rows and texts stay valid until the program ends, whether or not the kit
// copies them.
void ResRegisterStrings() { KitResRegisterStrings(STRINGS, std::size(STRINGS)); }
