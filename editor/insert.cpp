// The insert commands of the page editor.
#include "editor/services.h"
#include "shell/services.h"

int InsertLink(PageView* view, const char*, const char*, const char*) {
    if (!view || PageWinEditRefused(view)) return 0;
    CmdNoteUnavailable("Insert Link");
    return 0;
}
