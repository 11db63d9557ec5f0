/*
 * Gives the view code one table of functions through which it reaches documents, windows, loading,
 * editing, messages and the Sitebox. AppInstallViewHost fills the table once and hands over its
 * address; from then on control comes back in through the entries. Where a function's signature
 * suits, it is named directly, and small lambdas do the rest: they fix arguments, write one field
 * of a Doc, or read a global at the moment of the call, so a changed setting shows at the next
 * call.
 */
#include "shell/app.h"

#include "document/services.h"
#include "editor/services.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The result is a copy made at the call: later changes to the Doc do not reach it, and writing to
// it does not change the Doc. The first four flags are tested in flags and the last two in flags2,
// so each mask must stay with its own word.
ViewDocFields DocFields(const Doc* doc) {
    ViewDocFields f{};
    f.url = doc->url;
    f.baseHref = doc->baseHref;
    f.title = doc->title;
    f.name = doc->name;
    f.root = doc->root;
    f.styleSheet = doc->styleSheet;
    f.views = doc->views;
    f.printRecord = doc->printRecord;
    f.bgImage = doc->bgImage;
    f.saveAsNames = doc->saveAsNames;
    f.bgColor = doc->bgColor;
    f.textColor = doc->textColor;
    f.loaded = doc->flags & DOC_LOADED;
    f.locked = doc->flags & DOC_LOCKED;
    f.modified = doc->flags & DOC_MODIFIED;
    f.modifiedShown = doc->flags & DOC_MODIFIED_SHOWN;
    f.plainTyping = doc->flags2 & DOC2_PLAIN_TYPING;
    f.titleEditing = doc->flags2 & DOC2_TITLE_EDITING;
    return f;
}

// Touches just the given bit of flags: with flags 5 and bit 4, off gives 1 and on leaves 5. The
// arithmetic is done in int, hence the cast back to 16 bits.
void SetFlag(Doc* doc, uint16_t bit, bool on) {
    doc->flags = uint16_t(on ? doc->flags | bit : doc->flags & ~bit);
}

// Gone with its sheet: the Docs' and windows' references to it, and its page
// in the Sitebox that holds it.
void StyleSheetGone(StyleSheet* sheet) {
    // The sheet's name is still read after these two calls, so the sheet itself must stay alive
    // until this function returns.
    DocStyleSheetGone(sheet);
    WinReplaceStyleSheet(sheet);
    // Without a name there is no URL by which to find a Sitebox or a page.
    if (!sheet->name) return;
    if (Sitebox* box = SiteboxFindForURL(sheet->name))
        if (SiteboxPage* page = SiteboxFindPage(box, NameLast(sheet->name))) {
            // The graph is laid out again only when a page was found and taken out of it.
            SiteboxRemovePage(box, page, 1);
            GraphRelayout(box);
        }
}

}  // namespace

void AppInstallViewHost() {
    // Static, so that the address given to ViewHostInstall stays good for the rest of the program.
    static const ViewHost host = {
        .docFields = DocFields,
        .docSetViews = [](Doc* doc, PageView* first) { doc->views = first; },
        .docSetPrintRecord = [](Doc* doc, PRINT_RCD* record) { doc->printRecord = record; },
        .docSetLocked = [](Doc* doc, bool on) { SetFlag(doc, DOC_LOCKED, on); },
        .docSetModifiedShown = [](Doc* doc, bool on) { SetFlag(doc, DOC_MODIFIED_SHOWN, on); },
        .docOrImageExists = DocOrImageExists,
        .winIsRegistered = WinIsRegistered,
        .winGetPageWins = WinGetPageWins,
        .winFirstWindow = WinFirstWindow,
        .winFindAtPoint = WinFindAtPoint,
        .pageWinSetStatus = PageWinSetStatus,
        .pageWinInvalidateAll = PageWinInvalidateAll,
        .pageWinCommitTitle = PageWinCommitTitle,
        .pageWinSyncFocus = PageWinSyncFocus,
        .pageWinUpdateCursor = PageWinUpdateCursor,
        .pageWinContentChanged = [](PageView* view) { PageWinContentChanged(view); },
        .pageWinShowPageState = PageWinShowPageState,
        .viewFreed =
            [](PageView* view) {
                // Only the pointer is compared, nothing is read through it. Left alone, the global
                // would go on naming a view that is gone.
                if (CurrentWinRecord == view) CurrentWinRecord = nullptr;
            },
        .platGetText = PlatGetText,
        .platSetText = PlatSetText,
        .platScrollWindow = PlatScrollWindow,
        .platCreateWindowImage = PlatCreateWindowImage,
        .platPageControlCreated = PlatPageControlCreated,
        .platWindowIdle = PlatWindowIdle,
        .platSelectionChanged = PlatSelectionChanged,
        .platClearFieldSelection = PlatClearFieldSelection,
        .platOwnSelection = PlatOwnSelection,
        .msgError = [](long id, const char* arg) { MsgError(id, arg); },
        .msgWarning = [](long id, const char* arg) { MsgWarning(id, arg); },
        .msgErrorText = [](const char* text) { MsgErrorf("%s", text); },
        .sysBackColor = [] { return SysBackColor; },
        .sysTextColor = [] { return SysTextColor; },
        .monoDisplay = [] { return MonoDisplay != 0; },
        .prefLoadRemoteImages = [] { return PrefLoadRemoteImages != 0; },
        .imageFetchSuspended = [] { return ImageFetchSuspended != 0; },
        .runTasks = RunTasks,
        .appIsDestinationBusy = AppIsDestinationBusy,
        .abortLoadsForSubmit = [](PageView* view) { AppAbortViewLoads(view, ABORT_SPARE_COPIES_AND_NEW_WINDOWS); },
        .loadSubmitRequest = LoadSubmitRequest,
        .loadImage = LoadImage,
        .loadImageDecoded = LoadImageDecoded,
        .loadStyleSheet = LoadStyleSheet,
        .saveStyleSheetToURL =
            [](StyleSheet* sheet, const char* url) {
                return SaveStyleSheetToURL(sheet, url, SAVE_COPY_RELATIVE, nullptr, nullptr);
            },
        .saveTargetName = SaveTargetName,
        .copyURLToFilePlain = CopyURLToFilePlain,
        .styleSheetGone = StyleSheetGone,
        .sourceLineHeight = SourceLineHeight,
        .sourceVScroll = SourceVScroll,
        .sourceHScroll = SourceHScroll,
        .editNoteSelChange = EditNoteSelChange,
        .undoSeal = UndoSeal,
        .editSelToText = EditSelToText,
        .formPalConfirmDeselect = FormPalConfirmDeselect,
        .styleDlgSelectSheet = StyleDlgSelectSheet,
        .nestingQuiet = [] { return NestingQuiet != 0; },
        .clipCopyTextEdit = ClipCopyTextEdit,
        .clipClearTextEdit = ClipClearTextEdit,
        .clipPasteTextEdit = ClipPasteTextEdit,
        .siteboxRefreshDocLinks = SiteboxRefreshDocLinks,
    };
    ViewHostInstall(&host);
}
