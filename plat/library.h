// Libraries loaded by name while the program runs, over dlopen.  A library
// that is not there (the 3-D control library of the Windows program is not,
// on this system) fails quietly: the caller gets null and nothing is shown.
#pragma once

using PlatLibrary = void*;
using PlatProc = void (*)();

// The library of that name (searched where the dynamic linker searches when
// the name has no '/'), or null.
PlatLibrary LoadLibrary(const char* name);

// The entry point of that name in the library, or null (also for a null
// library).  The caller casts it to the entry's real type.
PlatProc GetProcAddress(PlatLibrary library, const char* name);

// Releases a library that LoadLibrary answered; null is ignored.
void FreeLibrary(PlatLibrary library);
