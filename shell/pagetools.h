// The tool dialogs of a page window: the slots of its PageWinTools that hold
// them.
#pragma once
#include "view/services.h"

// Every tool window a page window keeps, each in its own slot.
inline constexpr WINDOW PageWinTools::*PAGE_TOOL_SLOTS[] = {
    &PageWinTools::findDialog,       &PageWinTools::formDialog,        &PageWinTools::radioPalette,
    &PageWinTools::checkboxPalette,  &PageWinTools::resetPalette,      &PageWinTools::submitPalette,
    &PageWinTools::textFieldPalette, &PageWinTools::textAreaPalette,   &PageWinTools::selectListPalette,
    &PageWinTools::imageFieldDialog, &PageWinTools::imageDialog,       &PageWinTools::linkDialog,
    &PageWinTools::htmlErrorDialog,  &PageWinTools::checkLinkDialog,   &PageWinTools::linkSuggestDialog,
    &PageWinTools::imageMapEditor,   &PageWinTools::sourceWindow,      &PageWinTools::fieldPalette,
    &PageWinTools::specialCharsDialog,
};
