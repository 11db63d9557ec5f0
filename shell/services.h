// What the application shell serves the other upper folders: the home
// directory, the allocation hooks and purge, the page background colour,
// the text colour, the preferences, the window registry and the message
// boxes.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

#include "kit/dm.h"
#include "kit/types.h"
#include "shell/alloc.h"
#include "shell/app.h"
#include "shell/prefs.h"
#include "shell/winreg.h"

// The page text colour (kit colour, no name tag).  Black for now: nothing
// takes it from the first window's drawing tools yet.
inline COLOR SysTextColor = 0x000000;

// An error box with the formatted text.  For now it formats the whole text
// and shows it in the kit's error box.
inline void MsgErrorf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline void MsgErrorf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, again);
    va_end(again);
    xvt_dm_post_error("%s", text.c_str());
}
