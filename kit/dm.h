// The kit's message boxes.  Every box goes through one presenter: a real Qt
// message box in the program, a recorder in tests.
#pragma once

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
