// The location chooser: the one dialog through which every command picks a
// file or a place, local or on a server, and hands it to its caller's done
// routine.  It lists folders of the local disk and of servers through BROWSE
// requests, walks them, filters them by type, makes folders and sets format
// options.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/types.h"

struct Crud;
struct ChooserState;

// A chooser's done routine: the owner, the buffer holding the chosen
// location, and the run's state; non-zero when the chooser may close, 0 to
// keep it open (a refused name).
using ChooserDoneFn = int (*)(void* owner, const char* location, ChooserState* state);

// Bits of ChooserState::flags.
constexpr uint16_t CHOOSER_FIRST_LISTING = 0x0001;   // a failed first listing in a save mode falls back to a Sitebox
constexpr uint16_t CHOOSER_SECOND_LISTING = 0x0002;  // that fall-back was tried
constexpr uint16_t CHOOSER_IMAGES_MASK = 0x000C;     // image copying: 0 none, 0x4 relative, 0x8 all
constexpr uint16_t CHOOSER_IMAGES_RELATIVE = 0x0004;
constexpr uint16_t CHOOSER_IMAGES_ALL = 0x0008;
constexpr uint16_t CHOOSER_FULL_URLS = 0x0010;       // relative links become full URLs
constexpr uint16_t CHOOSER_OPTIONS_USED = 0x0020;    // the user opened Options
constexpr uint16_t CHOOSER_LISTING = 0x0040;         // a listing is in progress
constexpr uint16_t CHOOSER_BUTTON_MASK = 0x0180;     // the action button's last state: 0 off, 1 on, 2 unset
constexpr uint16_t CHOOSER_BUTTON_UNSET = 0x0100;
constexpr uint16_t CHOOSER_STARTED = 0x0400;
constexpr uint16_t CHOOSER_DESKTOP = 0x0800;
constexpr uint16_t CHOOSER_SITEBOX_DIR = 0x1000;     // the listed folder holds a manifest
constexpr uint16_t CHOOSER_HEAP_COPY = 0x2000;       // a modeless run's own copy
constexpr uint16_t CHOOSER_FIELD_FROM_LIST = 0x4000;
constexpr uint16_t CHOOSER_TYPED_BROWSE = 0x8000;    // a failed listing of a typed folder lists its parent

// The modes, by what they choose.
enum ChooserMode : int {
    CHOOSER_OPEN = 0,
    CHOOSER_DELETE = 1,
    CHOOSER_SITEBOX_IMPORT = 2,
    CHOOSER_SAVE_PAGE = 3,
    CHOOSER_SAVE_SITEBOX = 4,
    CHOOSER_IMAGE = 5,
    CHOOSER_LINK = 6,
    CHOOSER_STYLE = 8,
    CHOOSER_MAP_LINK = 9,
    CHOOSER_WEBIZE = 10,
    CHOOSER_PAGE_IMPORT = 11,
    CHOOSER_CREATE_DIR = 12,
};

// One run of the chooser.
struct ChooserState {
    int32_t titleId;        // string id of the window's title
    char* buffer;           // the caller's; receives the chosen location
    int32_t bufferSize;     // its size in bytes
    int32_t mode;           // a ChooserMode
    ChooserDoneFn done;
    void* owner;            // handed to done
    int32_t formatChoice;   // the file format chosen in File Format or Options; 0 at first
    int32_t matchedIndex;   // the file list entry last brought into view by name; -1 at first
    uint16_t flags;         // CHOOSER_* above
    Crud* listingRequest;   // the BROWSE in flight, or null
    Crud* mkdirRequest;     // the directory creation in flight, or null
    WINDOW window;          // the dialog
};

// Controls of the chooser dialog, of its File Format and Options dialogs.
constexpr long CHOOSER_RES = 140;
constexpr long CHOOSER_ENTER = 1;       // the default button, out of view
constexpr long CHOOSER_CANCEL = 2;
constexpr long CHOOSER_ACTION = 3;
constexpr long CHOOSER_BROWSE = 4;
constexpr long CHOOSER_OPTIONS = 5;
constexpr long CHOOSER_HELP = 6;
constexpr long CHOOSER_CREATE_DIR_BUTTON = 7;
constexpr long CHOOSER_FIELD = 8;
constexpr long CHOOSER_PATHS = 9;
constexpr long CHOOSER_DIRS = 10;
constexpr long CHOOSER_FILES = 11;
constexpr long CHOOSER_TYPES = 12;
constexpr long CHOOSER_LOCATIONS = 13;
constexpr long CHOOSER_TYPES_LABEL = 14;
constexpr long CHOOSER_LOCATIONS_LABEL = 15;
constexpr long CHOOSER_FIELD_LABEL = 16;
constexpr long CHOOSER_STATUS = 17;
constexpr long FILE_FORMAT_RES = 153;
constexpr long OPTIONS_RES = 158;
constexpr long FORMAT_OK = 1;
constexpr long FORMAT_LIST = 4;
constexpr long OPTIONS_NONE = 5;
constexpr long OPTIONS_RELATIVE = 6;
constexpr long OPTIONS_ALL = 7;
constexpr long OPTIONS_FULL_URLS = 8;
constexpr long OPTIONS_IMAGES_GROUP = 9;

// A fresh state of the mode: format 0, nothing matched, and the flags every
// run starts with (relative image copying; full URLs but in mode 2).
ChooserState ChooserStateInit(int mode);

// Runs the chooser of the mode, titled by the string id, on the caller's
// buffer of size bytes.  An empty buffer starts at the mode's last location
// (a link or map target's at the other's, then Open's, then any mode's),
// else at the default text.  Modes 0 (Open), 1 (Delete) and 10 (Webize) run
// modeless on copies of the state and the buffer, one of each at a time:
// 1 once the dialog shows, 0 when it could not be made.  The other modes
// run modal and answer the done routine's last answer, 0 when cancelled.
// Each accepted location goes to the done routine, which answers non-zero
// when the chooser may close.
int ChooserRun(void* owner, int titleId, char* buffer, int32_t size, int mode, ChooserDoneFn done,
               const char* defaultText);
// While a chooser of mode 0 (Open), 1 (Delete) or 10 (Webize) is open, it is
// shown, raised and focused, and true is answered: the commands then start
// no second one.  False when none is open.
bool ChooserRaiseOpen();
bool ChooserRaiseDelete();
bool ChooserRaiseWebize();
// After a delete succeeded: an open Delete chooser listing the deleted
// folder lists its parent (or, at the top, its typed location again).
void ChooserRefreshDelete(const char* deleted);
// The Options dialog alone, for a page copied into a Sitebox: answers the
// image copying choice (0 none, 1 relative, 2 all) and sets *fullUrls.
int ChooserAskImportOptions(int* fullUrls);
// The newest completion queued while the request pump ran, outside a pass
// over the task tree: a step of the tick.
void ChooserRunQueued();

// The dialog's operations, called by its handler (the dialog's data is its
// run).  Each may destroy the dialog.
void ChooserCreate(WINDOW dlg);
void ChooserDestroy(WINDOW dlg);
void ChooserClose(WINDOW dlg);
void ChooserChar(WINDOW dlg, int ch);
void ChooserEnter(WINDOW dlg);
void ChooserAccept(WINDOW dlg);
void ChooserBrowse(WINDOW dlg);
void ChooserOptions(WINDOW dlg);
void ChooserCreateDir(WINDOW dlg);
void ChooserLocationChanged(WINDOW dlg);
void ChooserPickAncestor(WINDOW dlg);
void ChooserOpenDir(WINDOW dlg);
void ChooserPickFile(WINDOW dlg, bool doubleClick);
void ChooserTypeChanged(WINDOW dlg);
void ChooserPickLocation(WINDOW dlg);
// File Format (153) and Options (158), whose data is the chooser's run.
void ChooserFormatFill(WINDOW dlg);
void ChooserFormatOk(WINDOW dlg);
void ChooserImportOptionsFill(WINDOW dlg);
void ChooserImportFormatChanged(WINDOW dlg);
void ChooserImportOptionsOk(WINDOW dlg);

// What a listing reply shows (also for the listing fuzz target): the rows of
// the directory and file lists of a chooser of the mode with the filter of
// its type list entry, and whether a manifest was listed.
struct ChooserListing {
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    bool siteboxDir = false;
};
ChooserListing ChooserParseListing(const std::string& body, int mode, int typeChoice);

// Forgets the last locations and type choices of every mode (tests).
void ChooserReset();
