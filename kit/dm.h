// The kit's message boxes and standard dialogs (files, fonts, page setup).
// Each kind goes through one presenter: a real Qt dialog in the program, the
// test driver's script in tests.  Every one is modal: timers, updates and
// other windows go on while it is open.
#pragma once
#include <string>

#include "kit/types.h"

enum KitBoxKind { KIT_BOX_NOTE, KIT_BOX_WARNING, KIT_BOX_ERROR, KIT_BOX_FATAL, KIT_BOX_MESSAGE };

// Shows a box of the kind with the text and returns when it is closed.  The
// presenter of a fatal box may throw (tests) instead of letting the process end.
using KitBoxPresenter = void (*)(KitBoxKind kind, const char* text);
// Installs a presenter; null restores the kit's own.  Answers the one in place.
KitBoxPresenter KitSetBoxPresenter(KitBoxPresenter presenter);

void xvt_dm_post_note(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void xvt_dm_post_warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void xvt_dm_post_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void xvt_dm_post_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Shows the box, then ends the program.
[[noreturn]] void xvt_dm_post_fatal_exit(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// What the file dialogs answer.  FL_OK is the program's number; the others are ours.
enum FL_STATUS : int {
    FL_BAD = 0,           // the dialog failed, or its choice does not fit a FILE_SPEC
    FL_CANCEL = 1,
    FL_OK = 2,
    FL_NOT_READABLE = 3,  // open: the chosen file cannot be read (the file record holds it)
    FL_IS_DIR = 4,        // the choice is a directory (the file record holds it)
};

// The file-open dialog.  The file record's directory and name start it,
// its type (such as "gif") offers the names with that extension, the prompt
// is its title; on FL_OK the file record holds the chosen file.
FL_STATUS xvt_dm_post_file_open(FILE_SPEC* spec, const char* prompt);
// The file-save dialog, the same way (no readability test).
FL_STATUS xvt_dm_post_file_save(FILE_SPEC* spec, const char* prompt);
// The font dialog on the font: on OK (TRUE) it holds the chosen family, size
// and bold and italic bits; its other style bits stay as they were.
BOOLEAN xvt_dm_post_font_sel(FONT_OBJ font);
// The page setup dialog on the print record, which it changes on OK (TRUE).
BOOLEAN xvt_dm_post_page_setup(PRINT_RCD* rec);

// Inside the kit and for its test driver.
enum KitFileKind { KIT_FILE_OPEN, KIT_FILE_SAVE };
// Shows the dialog; on FL_OK (and FL_NOT_READABLE, FL_IS_DIR) path holds the
// chosen path.  The kit then fills the file record and tests the file.
using KitFilePresenter = FL_STATUS (*)(KitFileKind kind, const FILE_SPEC* spec, const char* prompt,
                                       std::string* path);
using KitFontPresenter = BOOLEAN (*)(FONT_OBJ font);
using KitPageSetupPresenter = BOOLEAN (*)(PRINT_RCD* rec);
// Each installs a presenter (null: the kit's own) and answers the one in place.
KitFilePresenter KitSetFilePresenter(KitFilePresenter presenter);
KitFontPresenter KitSetFontPresenter(KitFontPresenter presenter);
KitPageSetupPresenter KitSetPageSetupPresenter(KitPageSetupPresenter presenter);
