// Paths from kit file specifications, and paths of files in the program's home
// directory.
#pragma once
#include <cstddef>

#include "kit/types.h"

// The path of a file specification: its directory, a separator and its name
// (the bare name when the directory is ".").  False when it does not fit in
// size bytes with its NUL; the buffer's content is then undefined.
bool NameFromFileSpec(const FILE_SPEC* spec, char* buf, ptrdiff_t size);

// New strings (freed with MemFree): the home directory, a separator and the name.
char* NameHomeFile(const char* name);
char* NameHomePath(const char* name);
