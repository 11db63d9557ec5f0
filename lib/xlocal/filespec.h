// Paths from kit file records (FILE_SPEC), and paths of files in the program's home
// directory.
#pragma once
#include <cstddef>

#include "kit/types.h"

// The path of a file record: its directory, a separator and its name
// (the bare name when the directory is ".").  False when it does not fit in
// size bytes with its NUL; the buffer's content is then undefined.
bool NameFromFileSpec(const FILE_SPEC* spec, char* buf, ptrdiff_t size);

// A path as a file record: its folder (the part before the last
// separator; "/" for a name in the root; the current directory for a bare
// name) and its last component.  False when either does not fit the
// record; the path is never cut.
bool NameToFileSpec(const char* path, FILE_SPEC* spec);
// The same for the path made canonical first.
bool NameToFileSpecCanon(const char* path, FILE_SPEC* spec);

// True when the kit answers 1 for the attribute of the file (XVT_FILE_ATTR_EXIST,
// XVT_FILE_ATTR_READ); false when the path does not make a file record.
bool NameTestFileAttr(const char* path, long attr);
// The same test on the folder part of a path (before its last separator; "/"
// for a name in the root, "." for a bare name).  False for a URL.
bool NameTestDirAttr(const char* path, long attr);

// New strings (freed with MemFree): the home directory, a separator and the name.
char* NameHomeFile(const char* name);
char* NameHomePath(const char* name);
