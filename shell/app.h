// The program's life before and around the kit: its home directory, the
// steps before the kit application exists, the library's services and
// hooks, and the kit's error hook.
#pragma once
#include "kit/app.h"
#include "kit/errmsg.h"
#include "kit/types.h"

// Works out the home directory and makes sure it exists: $PELICARTE_HOME when
// set, else $XDG_CONFIG_HOME/pelicarte, else ~/.config/pelicarte; created with
// mode 0700 and seeded with the files installed beside the program (default.stl
// and help/) that it does not hold yet.  Called once at start-up; calling it
// again works the directory out anew.  False when it cannot be created.
bool AppInitHomeDir();
// Copies into the home what the data folder holds and the home lacks:
// default.stl and each file of help/ (folders made as needed); a file the
// home holds is never replaced.
void AppSeedHome(const char* home, const char* data);
// The home directory without a trailing separator; worked out on first use.
const char* AppHomeDir();
// The folder of the files installed beside the program, or "" when there is none.
const char* AppDataDir();
// Hands the library the shell's services (home directory, pointer release,
// page background colour).
void AppInstallServices();
// Hands the page view engine the program's routines (view/viewhost.h): the
// Docs' fields, the windows, the platform layer, the message boxes, the
// settings, the transfers, the editor and the Sitebox manager.
void AppInstallViewHost();

// What the program tells the kit of itself: the task window's menu bar, the
// About box, its names and the task window's title.
extern const KIT_CONFIG AppConfig;

// The steps before the kit application exists, in this order: the memory
// functions, the library's and the page view's services, the profile's start, the home
// directory, the HTML tables, the library's hooks (the hot list page, the
// trace switch, the trace lines), the socket trace when the environment
// holds "InstrumentedXComm" (whatever its value), the kit's preparation
// attribute.
void AppPreInit(int argc, char** argv);

// The library's trace lines go to the debug trace (MsgTrace "%s"); answers 0.
int AppLibMessageHook(const char* text);
// A library text shown in the kit's error box ("%s"); answers 0.
int AppLibErrorHook(const char* text);
// The kit's error hook: its report of a failed allocation frees the caches
// that can go inside an allocation and answers whether the kit need not
// show it (0: it shows it); every other message answers 0 and shows.
short AppKitErrorHook(ERRMSG msg, long data);

// The page background colour (kit colour, no name tag), read from the kit when
// the task window is made; white until then.  Windows and views without a
// page clear with it, and a GIF's transparent colour shows it.
extern COLOR SysBackColor;
