// What the application shell serves the other upper folders: the home
// directory, the allocation hooks and purge, the page background colour,
// the preferences and the window registry.
#pragma once
#include "shell/alloc.h"
#include "shell/app.h"
#include "shell/prefs.h"
#include "shell/winreg.h"
