// The application's services that the library calls: one table of routines
// that the program fills at start-up.  Every entry has a working default, so
// the library (and every test of it) runs without the program around it.
#pragma once
#include <cstdint>

#include "kit/types.h"

struct AppServices {
    // The home directory without a trailing separator (AppHomeDir).  The
    // default works it out by its rule (lib/xlocal/homedir.h) on first use
    // and makes it when missing.
    const char* (*homeDir)();
    // Releases a pointer grab held by a window, so that a box can take the
    // mouse (WinReleasePointer).  The default does nothing.
    void (*releasePointer)();
    // The page background colour, a kit colour without a name tag
    // (SysBackColor): a GIF's transparent entry takes it.  The default is white.
    COLOR (*backColor)();
    // Whether a picture of that size and kit image format (kit/image.h) may
    // be decoded, asked before its image is made: the program's budget for
    // decoded pictures (ImageBudgetAdmit).  The default allows what the
    // readers' own limits allow.
    bool (*imageAdmit)(int32_t width, int32_t height, int format);
};

// Installs the program's table (copied); a null entry keeps its default and
// a null table puts every default back.
void AppServicesInstall(const AppServices* table);
// The table in use.
const AppServices& AppServicesGet();
