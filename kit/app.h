// The kit application: the task window, the event loop and the command line.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

// What the program tells the kit about itself.
struct KIT_CONFIG {
    short menu_bar_id;   // the task window's menu bar
    short about_box_id;  // unused
    const char* base_name;
    const char* app_name;
    const char* task_title;
};

// One command-line argument, verbatim (options such as "-load=home" as typed).
// The program may change the bytes in place.
struct KIT_APP_ARG {
    char* name;
};

// Makes the application and its task window, sends the task window E_CREATE
// (the kit already works inside it), and runs the event loop until
// xvt_app_destroy.  Qt's own arguments are taken out of argv first.
void xvt_app_create(int argc, char** argv, unsigned long flags, EVENT_HANDLER task_handler,
                    const KIT_CONFIG* config);
// Destroys every window (each gets E_DESTROY, the task window last) and ends
// the loop so that xvt_app_create returns.
void xvt_app_destroy();
// Answers an E_QUIT that asked a question: the quit goes ahead.
void xvt_app_allow_quit();
// Argument index (0 is the first after the program's name), or null past the end.
KIT_APP_ARG* xvt_app_get_file(int index);
// Dispatches every queued event (posted events, due timers, pending updates)
// without waiting, then returns.  Re-entrant.
void xvt_app_process_pending_events();
// Deletes now the windows destroyed since the event loop last ran, whose
// widgets wait for it to go (nothing else is dispatched).
void KitAppDeletePending();

// True from the moment the session's end is signalled (SIGTERM) until the
// application is gone: the quit it brings waits for the event loop, so
// long loops (layout, decoding) look at this and stop early, and the
// program ends within a moment whatever it was doing.
bool KitAppSessionEnding();

// Platform services by number.  XVT_ESC_GET_PRINTER_INFO fills out[0..3]
// with the print record's printable page in printer pixels and the printer's
// resolution: height, width, vertical and horizontal pixels per inch.  FALSE
// for an unknown code or a record that cannot print.
constexpr int XVT_ESC_GET_PRINTER_INFO = 4000;
BOOLEAN xvt_app_escape(int code, PRINT_RCD* rec, long* out);

// Inside the kit and for its test driver.
// Test mode: xvt_app_create returns after the task window's E_CREATE, on Qt's
// offscreen platform, and xvt_app_destroy ends no loop; it is only recorded.
void KitAppSetTestMode(bool on);
bool KitAppTestMode();
// True once xvt_app_destroy has run for this application.
bool KitAppDestroyed();
// Sends the task window E_QUIT as the session would; answers whether the
// program allowed the quit.
bool KitAppQuit(BOOLEAN query);
// What SIGTERM's handler does: marks the session ending (and, in the
// program, wakes the event loop to deliver the quit).
void KitAppSignalSessionEnd();
