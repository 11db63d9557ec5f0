/*
 * Wraps dlopen, dlsym and dlclose so that a failed load or lookup answers null.
 */
#include "plat/library.h"

#include <dlfcn.h>

PlatLibrary LoadLibrary(const char* name) {
    if (!name || !*name) return nullptr;
    // RTLD_NOW makes a library with unresolved functions fail here, not at a later call.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) dlerror();  // drop the message: a missing library is no error here
    return library;
}

PlatProc GetProcAddress(PlatLibrary library, const char* name) {
    if (!library || !name) return nullptr;
    void* entry = dlsym(library, name);
    if (!entry) dlerror();
    return reinterpret_cast<PlatProc>(entry);
}

void FreeLibrary(PlatLibrary library) {
    if (library) dlclose(library);
}
