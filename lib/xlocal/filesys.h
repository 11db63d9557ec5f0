// The file-system services of the library: tests, sizes and times, folders,
// walks and the platform file type.  Local paths only.
#pragma once
#include <cstdio>

struct stat;

// The path names an existing folder (one trailing separator ignored).
bool fsys_isdir(const char* path);
// The file or folder exists.
bool NameExists(const char* path);
// It may be written.
bool NameIsWritable(const char* path);
// The folder that would hold the path may be written: the part before its last
// separator ("/" for a name in the root, "." for a bare name).  False for a URL.
bool NameDirWritable(const char* path);
// The path is the current directory, one trailing separator ignored on both.
bool NameIsCurrentDir(const char* path);
// Opens a regular file for reading, filling st when given.  Anything else
// is refused before it is opened (a FIFO would block, a device may act on
// being opened), and again after, in case the name changed in between: null.
FILE* NameOpenRegular(const char* path, struct stat* st = nullptr);
// Size in bytes and modification time (seconds since 1970); 0 when the file
// cannot be read.
long NameFileSize(const char* path);
long NameFileTime(const char* path);
// 0 on success.  Folders are made with mode 0775 (less the umask).
int NameMkdir(const char* path);
int NameRmdir(const char* path);
int NameRemove(const char* path);

// Called once for each entry of a walked folder with the entry's name, which
// is relative to the folder: the folder is the current directory meanwhile.
using NameWalkFn = void (*)(void* arg, const char* name);
// Walks an existing folder: makes it the current directory, calls fn for every
// entry the platform lists ("." and ".." and other names beginning with '.'
// included, in the platform's order), and goes back to the directory that was
// current, also when walks nest.  The entries are listed before the first call,
// so fn may remove them.  Answers the number of entries; 0 when the folder
// cannot be entered or listed.
int NameWalkDir(const char* folder, NameWalkFn fn, void* arg);

// The platform file type code for a MIME type: "TEXT" for text and the
// program's own text formats, "GIFf", "JPEG", "TIFF", "PICT", "MPEG", "AIFF",
// "SIT!" for any other type on a name ending in ".sit", else "????".
const char* NameFileTypeCode(const char* path, const char* mime);
// Sets the file's platform creator ("HTML") and type code.
void NameSetFileType(const char* path, const char* mime);
