// The program's private folder for temporary files, and the one routine that
// makes a temporary file in it.
#pragma once
#include <cstddef>

// The private folder: made once with mode 0700 under $TMPDIR (else /tmp) and
// removed with everything in it when the program ends, by its exit or by
// SIGTERM, SIGHUP or SIGINT where nothing else handles them.  Null when it
// cannot be made.
const char* NameTempDir();

// Creates a new, empty file with an unpredictable name in the private folder
// and puts its path into buf.  The name keeps the extension given (".gif",
// ".html"; ".tmp" when none or when it is not a plain extension), so viewers
// see the type.  Answers buf, or null (buf then "") when the file cannot be
// made or its path does not fit in size bytes.
char* NameTempFile(char* buf, size_t size, const char* ext = ".tmp");
