// What the page view engine asks of the program around it: one table of
// routines that the shell fills at start-up, so that the engine stands on the
// library and the kit alone and calls nothing above it.  Each entry names the
// routine of the program it stands for.  Every entry has a default that
// works without the program: a test that shows a page through the program's
// own records installs the program's table, as the program does.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kit/types.h"

struct Crud;
struct Doc;
struct Elem;
struct ImageCacheEntry;
struct NameValueList;
struct PageView;
struct Selection;
struct Sitebox;
struct StyleSheet;
struct TextPos;

// The fields of a Doc (the document folder's record of a page) that the
// engine reads, by the names the Doc gives them; its flag bits as their own
// fields.
struct ViewDocFields {
    const char* url;
    const char* baseHref;
    const char* title;
    const char* name;
    Elem* root;
    StyleSheet* styleSheet;
    PageView* views;
    PRINT_RCD* printRecord;
    ImageCacheEntry* bgImage;
    NameValueList* saveAsNames;
    COLOR bgColor;
    COLOR textColor;
    bool loaded;
    bool locked;
    bool modified;
    bool modifiedShown;
    bool plainTyping;
    bool titleEditing;
};

// The selection callbacks a view hands ownSelection.
using ViewSelectionLoseFn = void (*)(PageView* view);
using ViewSelectionTextFn = char* (*)(PageView* view);

struct ViewHost {
    // The Doc a view shows: its fields, and the four the engine keeps in it.
    // The default knows no Doc: no fields, nothing kept.
    ViewDocFields (*docFields)(const Doc* doc);
    void (*docSetViews)(Doc* doc, PageView* first);
    void (*docSetPrintRecord)(Doc* doc, PRINT_RCD* record);
    void (*docSetLocked)(Doc* doc, bool locked);
    void (*docSetModifiedShown)(Doc* doc, bool shown);
    // Whether a page or picture of the reference is held already
    // (DocOrImageExists).  Default: none is.
    bool (*docOrImageExists)(const char* ref, const char* base, const char* fallback);

    // The page window and the window registry.  Defaults: no registered
    // window, no page window; the status text kept in the view.
    bool (*winIsRegistered)(WINDOW win);                 // WinIsRegistered
    WINDOW* (*winGetPageWins)(int* count);               // WinGetPageWins
    WINDOW (*winFirstWindow)();                          // WinFirstWindow
    void* (*winFindAtPoint)(void* record, PNT screen);   // WinFindAtPoint
    void (*pageWinSetStatus)(PageView* view, const char* text);  // PageWinSetStatus
    void (*pageWinInvalidateAll)(PageView* view);         // PageWinInvalidateAll; default: the frame
    void (*pageWinCommitTitle)(WINDOW win);               // PageWinCommitTitle
    void (*pageWinSyncFocus)(WINDOW win);                 // PageWinSyncFocus
    void (*pageWinUpdateCursor)(PageView* view);          // PageWinUpdateCursor
    void (*pageWinContentChanged)(PageView* view);        // PageWinContentChanged
    void (*pageWinShowPageState)(PageView* view);         // PageWinShowPageState
    // A view is freed: the program forgets it as its current window record.
    void (*viewFreed)(PageView* view);

    // The platform layer.  Defaults: the kit's title calls, a repaint for a
    // scroll, no picture of a window, and the hooks that do nothing.
    void (*platGetText)(WINDOW obj, char* buffer, int size);
    void (*platSetText)(WINDOW obj, const char* text);
    void (*platScrollWindow)(WINDOW win, int dx, int dy);
    IMAGE (*platCreateWindowImage)(WINDOW win, int width, int height);
    void (*platPageControlCreated)(WINDOW ctl);
    void (*platWindowIdle)(WINDOW obj);
    void (*platSelectionChanged)(WINDOW obj);
    void (*platClearFieldSelection)(WINDOW ctl);
    int (*platOwnSelection)(WINDOW win, PageView* view, ViewSelectionLoseFn lose, ViewSelectionTextFn text);

    // Message boxes of a string-table format with one text argument, and an
    // error box of a text.  Defaults: the kit's error box of the text.
    void (*msgError)(long formatId, const char* arg);
    void (*msgWarning)(long formatId, const char* arg);
    void (*msgErrorText)(const char* text);

    // The program's settings and state.  Defaults: white pages, black text,
    // a colour display, remote pictures loaded, fetches not suspended.
    COLOR (*sysBackColor)();               // SysBackColor
    COLOR (*sysTextColor)();               // SysTextColor
    bool (*monoDisplay)();                 // MonoDisplay
    bool (*prefLoadRemoteImages)();        // PrefLoadRemoteImages
    bool (*imageFetchSuspended)();         // ImageFetchSuspended

    // Transfers.  Defaults: no destination busy, nothing to run or stop, no
    // request made, pictures and sheets not fetched, nothing copied.
    int (*runTasks)();                                      // RunTasks
    bool (*appIsDestinationBusy)(const char* url);          // AppIsDestinationBusy
    // The view's loads stop before a form is submitted from it, but those
    // into a file and those for a new window (AppAbortViewLoads).
    void (*abortLoadsForSubmit)(PageView* view);
    Crud* (*loadSubmitRequest)(NameValueList* form, void* view, const char* referrer);  // LoadSubmitRequest
    int (*loadImage)(ImageCacheEntry* entry, PageView* view, bool wait);                     // LoadImage
    // The picture of a decoding that went on between passes, for the view
    // that asked (LoadImageDecoded).  Default: the picture goes, the entry
    // is no longer fetched.
    void (*loadImageDecoded)(ImageCacheEntry* entry, PageView* view, IMAGE image, bool background);
    void (*loadStyleSheet)(StyleSheet* sheet, PageView* view, const char* referrer);        // LoadStyleSheet
    // The sheet stored at the URL, the pictures it names by a relative
    // reference copied beside it (SaveStyleSheetToURL); answers 1 once started.
    int (*saveStyleSheetToURL)(StyleSheet* sheet, const char* url);
    // The name a resource takes beside a saved one, and a copy of a
    // resource to it.
    int (*saveTargetName)(const char* source, const char* target, int mode, char* out, size_t size,
                          Sitebox* targetSitebox);                                       // SaveTargetName
    int (*copyURLToFilePlain)(const char* source, const char* destination, Sitebox* sitebox,
                              PageView* view);                                           // CopyURLToFilePlain
    // A style sheet is about to be freed: nothing of the program may keep it
    // (DocStyleSheetGone, WinReplaceStyleSheet, its Sitebox page).
    void (*styleSheetGone)(StyleSheet* sheet);
    // The source view's scrolling, which TEXTAREA windows share.  Defaults:
    // lines 1 pixel high, no scrolling.
    int32_t (*sourceLineHeight)(TXEDIT tx);
    void (*sourceVScroll)(WINDOW win, TXEDIT tx, int code, int pos);
    void (*sourceHScroll)(WINDOW win, TXEDIT tx, int code, int pos);

    // The editor.  Defaults: the selection change noted in the view, nothing
    // sealed, no text, a deselection always allowed, nesting reported.
    void (*editNoteSelChange)(PageView* view);                           // EditNoteSelChange
    void (*undoSeal)(Doc* doc);                                          // UndoSeal
    const char* (*editSelToText)(PageView* view, const Selection* sel, int, int);  // EditSelToText
    int (*formPalConfirmDeselect)(PageView* view);                       // FormPalConfirmDeselect
    void (*styleDlgSelectSheet)(WINDOW dialog);                          // StyleDlgSelectSheet
    bool (*nestingQuiet)();                                              // NestingQuiet
    bool (*clipCopyTextEdit)(WINDOW win, TXEDIT tx);
    void (*clipClearTextEdit)(WINDOW win, TXEDIT tx);
    void (*clipPasteTextEdit)(WINDOW win, TXEDIT tx);

    // The Sitebox manager: the page's links in its Sitebox brought up to date
    // after an edit of the range of positions (SiteboxRefreshDocLinks).
    // Default: nothing.
    int (*siteboxRefreshDocLinks)(Doc* doc, const TextPos* positions, int count);
};

// Installs the program's table (copied); a null entry keeps its default, and
// a null table puts every default back.
void ViewHostInstall(const ViewHost* table);
// The table in use.
const ViewHost& ViewHostGet();
// The fields of the Doc; all null and clear for a null Doc.
ViewDocFields ViewDocRead(const Doc* doc);
