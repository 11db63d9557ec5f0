// The front-end to the kit's own help viewer: it finds and opens the kit
// help file on the first help request, and keeps the help topics bound to
// windows, controls and menu items while no file is open, to hand them to
// the viewer once one is.  The task window installs it as the kit's help
// hook; the start-up puts the HTML help's hook in its place, so that in the
// running program help requests reach HTML pages.
#pragma once
#include <cstdint>

#include "kit/event.h"
#include "kit/help.h"
#include "kit/types.h"

// What a binding binds the topic to.
constexpr int16_t HELP_ASSOC_WINDOW = 1;
constexpr int16_t HELP_ASSOC_CONTROL = 2;  // the window's control of the id
constexpr int16_t HELP_ASSOC_MENU = 3;     // the window's menu command of the id

// One queued binding; a slot without a window is free.
struct HelpAssoc {
    WINDOW window;
    int32_t id;
    int32_t topic;
    int16_t kind;
};
// The queue grows by this many slots.
constexpr int32_t HELP_ASSOC_BLOCK = 50;

// Makes HelpKitHook the kit's help hook.
void HelpInstallKitHook();
// The kit help hook: a help request (or a command of the kit's help menu)
// first opens the help file when none is open, handing it every queued
// binding; then the kit shows the topic.  Answers 0 when the kit showed it,
// 1 to pass the event on.
long HelpKitHook(XVT_HELP_INFO info, WINDOW win, EVENT* ev);
// Opens the kit help file when none is open: "Pelicart" in the kit's
// default directory, else the one the user picks in the file-open dialog,
// asked again after a file that cannot be read or opened and a folder,
// until one opens or the dialog is cancelled.  True when a file is open.
bool HelpFindFile();
// Binds the topic to the window, its control or its menu item; while no
// help file is open the binding waits in the queue.
void HelpSetAssoc(WINDOW win, int32_t id, int32_t topic, int16_t kind);
// Drops the window's queued bindings (every handler calls it when its
// window is destroyed); their slots are reused.
void HelpForgetWindow(WINDOW win);
// Frees the queue and closes the help file.
void HelpCloseFile();

// The slots the queue has and the bindings waiting in it; the open help
// file (for tests).
int32_t HelpQueueCapacity();
int32_t HelpQueuedCount();
XVT_HELP_INFO HelpOpenFile();
// Closes the file and forgets the queue, as at the start (for tests).
void HelpFrontEndReset();
