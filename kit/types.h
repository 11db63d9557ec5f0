// The kit's own types, shared by every kit call.
#pragma once
#include <cstddef>
#include <cstdint>

using BOOLEAN = int;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A kit object handle (window, control, dialog, pixmap, print window): opaque,
// never dereferenced by the program, and never reused while the program runs.
using WINDOW = struct KitObjectTag*;
constexpr WINDOW NULL_WIN = nullptr;

// A directory as the kit holds it: the path bytes as given, '/' separated.
constexpr size_t KIT_PATH_MAX = 4096;
constexpr size_t KIT_NAME_MAX = 256;
struct DIRECTORY {
    char path[KIT_PATH_MAX];
};

// A file specification: directory, type, name and creator.  The type and creator
// are the platform's file attributes, which this platform does not keep.
struct FILE_SPEC {
    DIRECTORY dir;
    char type[16];
    char name[KIT_NAME_MAX];
    char creator[16];
};
