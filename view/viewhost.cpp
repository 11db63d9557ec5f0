/*
 * Keeps the single table of functions through which the view calls the rest of the program. It
 * starts out filled with defaults that do nothing, give a neutral answer or make do with the kit
 * alone, so the view can run before or without an installed table. ViewHostInstall lays a caller's
 * functions over those defaults, and ViewHostGet hands out the result, whose entries listed here
 * can be called without a null test. ViewDocRead is the shortcut for reading a document's fields,
 * and also accepts a null document.
 */
#include "view/viewhost.h"

#include <cstdio>
#include <cstring>

#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/image.h"
#include "kit/res.h"
#include "kit/vobj.h"
#include "view/imagecache.h"
#include "view/pageview.h"

namespace {

ViewDocFields NoDocFields(const Doc*) { return ViewDocFields{}; }
// The defaults for storing something in a document drop the value.
void KeepNothing(Doc*, PageView*) {}
void KeepNoRecord(Doc*, PRINT_RCD*) {}
void KeepNoFlag(Doc*, bool) {}
bool NoneExists(const char*, const char*, const char*) { return false; }

bool NotRegistered(WINDOW) { return false; }
// The count is set to 0 along with the null list, so a loop over the windows runs no times. A
// caller may pass a null count.
WINDOW* NoPageWins(int* count) {
    if (count) *count = 0;
    return nullptr;
}
WINDOW NoWindow() { return NULL_WIN; }
void* NoRecordAt(void*, PNT) { return nullptr; }
// The text is only stored in the view, not drawn. It is cut to fit the buffer, and a null text
// empties it.
void KeepStatus(PageView* view, const char* text) {
    if (!view) return;
    std::snprintf(view->statusText, sizeof view->statusText, "%s", text ? text : "");
}
void InvalidateFrame(PageView* view) {
    // A null rectangle stands for the whole window.
    if (view && view->window) xvt_dwin_invalidate_rect(view->window, nullptr);
}
void NoWindowAction(WINDOW) {}
void NoViewAction(PageView*) {}

void KitGetText(WINDOW obj, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    // Ended before the window is tested, so an invalid window reads as an empty text.
    buffer[0] = '\0';
    if (xvt_vobj_is_valid(obj)) xvt_vobj_get_title(obj, buffer, size);
}
void KitSetText(WINDOW obj, const char* text) {
    if (xvt_vobj_is_valid(obj)) xvt_vobj_set_title(obj, text ? text : "");
}
// Without the program's window calls the window is painted again whole.
void RepaintForScroll(WINDOW win, int, int) { xvt_dwin_invalidate_rect(win, nullptr); }
IMAGE NoWindowImage(WINDOW, int, int) { return nullptr; }
// Answers 1 although neither function is kept, so they are not called from here.
int OwnSelection(WINDOW, PageView*, ViewSelectionLoseFn, ViewSelectionTextFn) { return 1; }

// The string table's format with its argument, in the kit's error box.
void ErrorBox(long formatId, const char* arg) {
    // The resource string serves as the format and gets exactly one argument, so it may hold one
    // %s at most. An id without a string gives an empty message.
    char format[256];
    if (!xvt_res_get_str(formatId, format, sizeof format)) format[0] = '\0';
    char text[512];
    std::snprintf(text, sizeof text, format, arg ? arg : "");
    // Passed through "%s" so that a percent sign in the finished text is shown as it is.
    xvt_dm_post_error("%s", text);
}
void ErrorTextBox(const char* text) { xvt_dm_post_error("%s", text ? text : ""); }

COLOR White() { return 0xFFFFFF; }
COLOR Black() { return 0x000000; }
bool No() { return false; }
bool Yes() { return true; }

int NothingToRun() { return 0; }
bool NotBusy(const char*) { return false; }
Crud* NoRequest(NameValueList*, void*, const char*) { return nullptr; }
int NoImageLoad(ImageCacheEntry*, PageView*, bool) { return 0; }
// Nothing stores the delivered image here, so it is destroyed at once. Clearing the fetching flag
// keeps the entry from looking as if its load were still under way.
void NoImageDelivered(ImageCacheEntry* entry, PageView*, IMAGE image, bool) {
    if (image) xvt_image_destroy(image);
    if (entry) entry->flags &= uint16_t(~IMAGE_FETCHING);
}
void NoSheetLoad(StyleSheet*, PageView*, const char*) {}
int NoSheetSave(StyleSheet*, const char*) { return 0; }
// The name is emptied as well, so a caller that reads it in spite of the 0 finds a terminated
// string.
int NoTargetName(const char*, const char*, int, char* out, size_t size, Sitebox*) {
    if (out && size > 0) out[0] = '\0';
    return 0;
}
int NoCopy(const char*, const char*, Sitebox*, PageView*) { return 0; }
void NoSheetUsers(StyleSheet*) {}
// 1 rather than 0, because the text area code divides by the line height. An edit 60 pixels high
// then counts as 60 lines.
int32_t OnePixelLines(TXEDIT) { return 1; }
void NoScroll(WINDOW, TXEDIT, int, int) {}

// Only marks the view; whatever acts on the mark has to look at its state.
void NoteSelChange(PageView* view) {
    if (view) view->state |= VIEW_STATE_SEL_CHANGED;
}
void NothingSealed(Doc*) {}
// A literal rather than null, so the answer can be read as a string but not freed or written to.
const char* NoSelectionText(PageView*, const Selection*, int, int) { return ""; }
int DeselectAllowed(PageView*) { return 1; }
// False also stops the text area's cut from clearing the text, since nothing was copied.
bool NoTextCopied(WINDOW, TXEDIT) { return false; }
void NoTextEditAction(WINDOW, TXEDIT) {}
int NoLinksRefreshed(Doc*, const TextPos*, int) { return 0; }

// The entries must stand in the order in which ViewHost declares them, as designated initialisers
// require. One left out would be null, and the install below would then have no default to fall
// back on.
constexpr ViewHost DEFAULTS = {
    .docFields = NoDocFields,
    .docSetViews = KeepNothing,
    .docSetPrintRecord = KeepNoRecord,
    .docSetLocked = KeepNoFlag,
    .docSetModifiedShown = KeepNoFlag,
    .docOrImageExists = NoneExists,
    .winIsRegistered = NotRegistered,
    .winGetPageWins = NoPageWins,
    .winFirstWindow = NoWindow,
    .winFindAtPoint = NoRecordAt,
    .pageWinSetStatus = KeepStatus,
    .pageWinInvalidateAll = InvalidateFrame,
    .pageWinCommitTitle = NoWindowAction,
    .pageWinSyncFocus = NoWindowAction,
    .pageWinUpdateCursor = NoViewAction,
    .pageWinContentChanged = NoViewAction,
    .pageWinShowPageState = NoViewAction,
    .viewFreed = NoViewAction,
    .platGetText = KitGetText,
    .platSetText = KitSetText,
    .platScrollWindow = RepaintForScroll,
    .platCreateWindowImage = NoWindowImage,
    .platPageControlCreated = NoWindowAction,
    .platWindowIdle = NoWindowAction,
    .platSelectionChanged = NoWindowAction,
    .platClearFieldSelection = NoWindowAction,
    .platOwnSelection = OwnSelection,
    .msgError = ErrorBox,
    .msgWarning = ErrorBox,
    .msgErrorText = ErrorTextBox,
    .sysBackColor = White,
    .sysTextColor = Black,
    .monoDisplay = No,
    .prefLoadRemoteImages = Yes,
    .imageFetchSuspended = No,
    .runTasks = NothingToRun,
    .appIsDestinationBusy = NotBusy,
    .abortLoadsForSubmit = NoViewAction,
    .loadSubmitRequest = NoRequest,
    .loadImage = NoImageLoad,
    .loadImageDecoded = NoImageDelivered,
    .loadStyleSheet = NoSheetLoad,
    .saveStyleSheetToURL = NoSheetSave,
    .saveTargetName = NoTargetName,
    .copyURLToFilePlain = NoCopy,
    .styleSheetGone = NoSheetUsers,
    .sourceLineHeight = OnePixelLines,
    .sourceVScroll = NoScroll,
    .sourceHScroll = NoScroll,
    .editNoteSelChange = NoteSelChange,
    .undoSeal = NothingSealed,
    .editSelToText = NoSelectionText,
    .formPalConfirmDeselect = DeselectAllowed,
    .styleDlgSelectSheet = NoWindowAction,
    .nestingQuiet = No,
    .clipCopyTextEdit = NoTextCopied,
    .clipClearTextEdit = NoTextEditAction,
    .clipPasteTextEdit = NoTextEditAction,
    .siteboxRefreshDocLinks = NoLinksRefreshed,
};

// Set up at compile time, so constructors of global objects elsewhere can already use the table.
constinit ViewHost g_host = DEFAULTS;

}  // namespace

void ViewHostInstall(const ViewHost* table) {
    // Starting from the defaults means that installs do not add up: if one table gives only
    // monoDisplay and the next only runTasks, monoDisplay is the default again. The argument must
    // not be the table ViewHostGet refers to, which this line resets before it is read.
    g_host = DEFAULTS;
    if (!table) return;
    // Each entry of the table given, or its default where it gives none.
#define VIEW_HOST_TAKE(entry) g_host.entry = table->entry ? table->entry : DEFAULTS.entry
    // A new entry needs a line here as well as one in DEFAULTS; without it the caller's function
    // is silently passed over. The pointers are copied, so the caller's table need not outlive the
    // call.
    VIEW_HOST_TAKE(docFields);
    VIEW_HOST_TAKE(docSetViews);
    VIEW_HOST_TAKE(docSetPrintRecord);
    VIEW_HOST_TAKE(docSetLocked);
    VIEW_HOST_TAKE(docSetModifiedShown);
    VIEW_HOST_TAKE(docOrImageExists);
    VIEW_HOST_TAKE(winIsRegistered);
    VIEW_HOST_TAKE(winGetPageWins);
    VIEW_HOST_TAKE(winFirstWindow);
    VIEW_HOST_TAKE(winFindAtPoint);
    VIEW_HOST_TAKE(pageWinSetStatus);
    VIEW_HOST_TAKE(pageWinInvalidateAll);
    VIEW_HOST_TAKE(pageWinCommitTitle);
    VIEW_HOST_TAKE(pageWinSyncFocus);
    VIEW_HOST_TAKE(pageWinUpdateCursor);
    VIEW_HOST_TAKE(pageWinContentChanged);
    VIEW_HOST_TAKE(pageWinShowPageState);
    VIEW_HOST_TAKE(viewFreed);
    VIEW_HOST_TAKE(platGetText);
    VIEW_HOST_TAKE(platSetText);
    VIEW_HOST_TAKE(platScrollWindow);
    VIEW_HOST_TAKE(platCreateWindowImage);
    VIEW_HOST_TAKE(platPageControlCreated);
    VIEW_HOST_TAKE(platWindowIdle);
    VIEW_HOST_TAKE(platSelectionChanged);
    VIEW_HOST_TAKE(platClearFieldSelection);
    VIEW_HOST_TAKE(platOwnSelection);
    VIEW_HOST_TAKE(msgError);
    VIEW_HOST_TAKE(msgWarning);
    VIEW_HOST_TAKE(msgErrorText);
    VIEW_HOST_TAKE(sysBackColor);
    VIEW_HOST_TAKE(sysTextColor);
    VIEW_HOST_TAKE(monoDisplay);
    VIEW_HOST_TAKE(prefLoadRemoteImages);
    VIEW_HOST_TAKE(imageFetchSuspended);
    VIEW_HOST_TAKE(runTasks);
    VIEW_HOST_TAKE(appIsDestinationBusy);
    VIEW_HOST_TAKE(abortLoadsForSubmit);
    VIEW_HOST_TAKE(loadSubmitRequest);
    VIEW_HOST_TAKE(loadImage);
    VIEW_HOST_TAKE(loadImageDecoded);
    VIEW_HOST_TAKE(loadStyleSheet);
    VIEW_HOST_TAKE(saveStyleSheetToURL);
    VIEW_HOST_TAKE(saveTargetName);
    VIEW_HOST_TAKE(copyURLToFilePlain);
    VIEW_HOST_TAKE(styleSheetGone);
    // An installed function has to answer more than 0, as the text area code divides by it.
    VIEW_HOST_TAKE(sourceLineHeight);
    VIEW_HOST_TAKE(sourceVScroll);
    VIEW_HOST_TAKE(sourceHScroll);
    VIEW_HOST_TAKE(editNoteSelChange);
    VIEW_HOST_TAKE(undoSeal);
    VIEW_HOST_TAKE(editSelToText);
    VIEW_HOST_TAKE(formPalConfirmDeselect);
    VIEW_HOST_TAKE(styleDlgSelectSheet);
    VIEW_HOST_TAKE(nestingQuiet);
    VIEW_HOST_TAKE(clipCopyTextEdit);
    VIEW_HOST_TAKE(clipClearTextEdit);
    VIEW_HOST_TAKE(clipPasteTextEdit);
    VIEW_HOST_TAKE(siteboxRefreshDocLinks);
#undef VIEW_HOST_TAKE
}

// The reference is to the live table, so one that is kept shows the functions of a later install.
const ViewHost& ViewHostGet() { return g_host; }

// A null document gets default fields without a call, so docFields is not handed a null from here.
// The fields come back by value, and each use asks the entry again.
ViewDocFields ViewDocRead(const Doc* doc) { return doc ? g_host.docFields(doc) : ViewDocFields{}; }
