// The tool dialogs of a page window: opened by their commands, shown and
// hidden with the window, following the view it shows, destroyed with it.
#include <initializer_list>

#include "document/services.h"
#include "kit/attr.h"
#include "kit/dm.h"
#include "kit/vobj.h"
#include "shell/pagetools.h"
#include "shell/services.h"
#include "shell/winreg.h"
#include "view/services.h"

namespace {

// The dialogs that show and hide with the window, the field palette and the
// special characters dialog apart.
WINDOW PageWinTools::* const SHOWN_WITH_WINDOW[] = {
    &PageWinTools::findDialog,       &PageWinTools::formDialog,        &PageWinTools::radioPalette,
    &PageWinTools::checkboxPalette,  &PageWinTools::resetPalette,      &PageWinTools::submitPalette,
    &PageWinTools::textFieldPalette, &PageWinTools::textAreaPalette,   &PageWinTools::selectListPalette,
    &PageWinTools::imageFieldDialog, &PageWinTools::imageDialog,       &PageWinTools::linkDialog,
    &PageWinTools::htmlErrorDialog,  &PageWinTools::checkLinkDialog,
};

void SetShown(WINDOW dialog, bool show) {
    if (dialog) xvt_vobj_set_visible(dialog, show ? TRUE : FALSE);
}

// A dialog's destroy handler clears its own slot; a slot it left set is
// cleared here, so the record never names a destroyed dialog.
void Destroy(PageWinTools* tools, WINDOW PageWinTools::*slot) {
    if (WINDOW dialog = tools->*slot) {
        xvt_vobj_destroy(dialog);
        tools->*slot = NULL_WIN;
    }
}

PageWinTools* ToolsOf(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view ? view->tools : nullptr;
}

}  // namespace

int WinShowPageTools(PageWinTools* tools, bool show) {
    if (!tools) return show;
    for (WINDOW PageWinTools::*slot : SHOWN_WITH_WINDOW) SetShown(tools->*slot, show);
    if (tools->toolFlags & TOOLS_FIELD_PALETTE) SetShown(tools->fieldPalette, show);
    SetShown(tools->specialCharsDialog, show);
    if (show)
        tools->toolFlags |= TOOLS_SHOWN;
    else
        tools->toolFlags &= uint16_t(~TOOLS_SHOWN);
    return show;
}

void WinHideActiveTools() {
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    for (int i = 0; i < count; ++i)
        if (PageWinTools* tools = ToolsOf(wins[i]); tools && (tools->toolFlags & TOOLS_SHOWN)) {
            WinShowPageTools(tools, false);
            return;
        }
}

void WinShowViewTools(PageView* view) {
    if (view) WinShowPageTools(view->tools, true);
}

void WinRetargetPageTools(PageWinTools* tools, PageView* view) {
    if (!tools) return;
    // The suggestions are places in the page they were made for, which the
    // window no longer shows: they go, as with their window, and leave that
    // page unlocked; the rest follows the new view.
    if (WINDOW dialog = tools->linkSuggestDialog) {
        tools->linkSuggestDialog = NULL_WIN;
        LinkSuggestCloseWithWindow(dialog);
    }
    Destroy(tools, &PageWinTools::checkLinkDialog);
    // Its marks are places in the page it was made from.
    Destroy(tools, &PageWinTools::htmlErrorDialog);
    Destroy(tools, &PageWinTools::sourceWindow);
    for (WINDOW PageWinTools::*slot : PAGE_TOOL_SLOTS)
        if (tools->*slot && slot != &PageWinTools::imageMapEditor)
            xvt_vobj_set_data(tools->*slot, reinterpret_cast<long>(view));
}

void WinShowSourceWindow(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG || !view->tools) return;
    PageWinTools* tools = view->tools;
    if (!tools->sourceWindow) {
        WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
        WINDOW source = WinCreate(SOURCE_WINDOW, task, 0, SourceWinEventHandler, reinterpret_cast<long>(view));
        if (!source) {
            xvt_dm_post_error("Can't open window");
            return;
        }
        tools->sourceWindow = source;
    }
    PlatShowWindow(tools->sourceWindow);
}

void WinShowHtmlErrors(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG || !view->tools) return;
    PageWinTools* tools = view->tools;
    if (!tools->htmlErrorDialog) {
        WINDOW dlg = WinCreateDialog(WIN_MODELESS, HTML_ERROR_DIALOG, 0, HtmlErrorDlgEventHandler,
                                     reinterpret_cast<long>(view));
        if (!dlg) {
            xvt_dm_post_error("Can't open dialog");
            return;
        }
        tools->htmlErrorDialog = dlg;
    }
    PlatShowWindow(tools->htmlErrorDialog);
}

void WinDestroyPageTools(PageWinTools* tools) {
    if (!tools) return;
    // The suggestions go with their window without touching its page.
    if (WINDOW dialog = tools->linkSuggestDialog) {
        tools->linkSuggestDialog = NULL_WIN;
        LinkSuggestCloseWithWindow(dialog);
    }
    for (WINDOW PageWinTools::*slot : PAGE_TOOL_SLOTS) Destroy(tools, slot);
    PageWinFreeTools(tools);
}
