// The program's life: its home directory and start-up services.
#pragma once
#include "kit/types.h"

// Works out the home directory and makes sure it exists: $PELICARTE_HOME when
// set, else $XDG_CONFIG_HOME/pelicarte, else ~/.config/pelicarte; created with
// mode 0700 and seeded with the files installed beside the program (default.stl
// and help/) that it does not hold yet.  Called once at start-up; calling it
// again works the directory out anew.  False when it cannot be created.
bool AppInitHomeDir();
// The home directory without a trailing separator; worked out on first use.
const char* AppHomeDir();
// The folder of the files installed beside the program, or "" when there is none.
const char* AppDataDir();
// Hands the library the shell's services (home directory, pointer release,
// page background colour); called at start-up, before anything else runs.
void AppInstallServices();

// The page background colour (kit colour, no name tag), read from the kit when
// the task window is made; white until then.  Windows and views without a
// page clear with it, and a GIF's transparent colour shows it.
extern COLOR SysBackColor;
