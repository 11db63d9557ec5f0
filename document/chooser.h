// The location chooser: the one dialog through which every command picks a
// file or a place, local or on a server, and hands it to its caller's done
// routine.  For now its least form stands: the kit's file dialogs.
#pragma once
#include <cstdint>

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

// A fresh state of the mode: format 0, nothing matched, and the flags every
// run starts with (relative image copying; full URLs but in mode 2).
ChooserState ChooserStateInit(int mode);

// Runs the chooser of the mode, titled by the string id, on the caller's
// buffer of size bytes; an empty buffer starts at the default text.  The
// done routine gets the owner, the buffer and the state.  For now the kit's
// file dialog stands for it (the file-save dialog in the save modes),
// started in the buffer's (or default text's) local folder, or in the folder
// of its local file with the file chosen (proposed, in a save): each file
// chosen goes to the done routine until it answers non-zero (a name longer
// than the buffer is refused with a box first), the dialog starting again
// from what the buffer then holds; Cancel ends the run.  The Delete chooser
// also takes a folder and a file it cannot read.  Webize chooses a folder or
// a server location, which that dialog cannot give: a one-line prompt
// showing the buffer asks for it instead, again until the done routine
// accepts.  Answers the done routine's last answer, 0 when cancelled.
int ChooserRun(void* owner, int titleId, char* buffer, int32_t size, int mode, ChooserDoneFn done,
               const char* defaultText);
// While a chooser of mode 0 (Open), 1 (Delete) or 10 (Webize) runs, it is
// shown, raised and focused, and true is answered: the commands then start
// no second one.  False when none runs.  For now the kit's file dialog,
// which stays in front by itself, is the run's only window.
bool ChooserRaiseOpen();
bool ChooserRaiseDelete();
bool ChooserRaiseWebize();
