// Replacing a file whole: the new contents go to a fresh file in the same
// folder, which is renamed over the old one only once it is complete and on
// the disk.  Readers and a crash see the old file or the new one, never a part,
// and a failed write leaves the old file as it was.
#pragma once
#include <cstdio>
#include <string>
#include <sys/types.h>

struct PlatReplacement {
    PlatReplacement() = default;
    // Abandons an uncommitted replacement.
    ~PlatReplacement();
    PlatReplacement(const PlatReplacement&) = delete;
    PlatReplacement& operator=(const PlatReplacement&) = delete;

    std::string path;        // the file replaced: a symbolic link is followed to it
    std::string temp;        // the new file beside it, "" once committed or abandoned
    FILE* file = nullptr;    // open for writing while the replacement runs
};

// Opens the new file beside path.  It gets the mode of the file it replaces,
// or newMode less the umask for a new file.  A path that names something other
// than a regular file (a folder, a device, a FIFO, a link to nothing) is not
// replaced: false, as when the folder cannot take a new file.
bool PlatReplaceBegin(PlatReplacement* r, const char* path, mode_t newMode);
// Writes out, syncs, closes and renames the new file into place; on any
// failure removes it and answers false, the old file untouched.
bool PlatReplaceCommit(PlatReplacement* r);
// Closes and removes the new file.
void PlatReplaceAbandon(PlatReplacement* r);
