// The kit's file-system calls.  They need no application object.
#pragma once
#include <cstddef>

#include "kit/types.h"

// File attributes asked of xvt_fsys_get_file_attr.
enum : long {
    XVT_FILE_ATTR_EXIST = 1,    // 1 when the file exists
    XVT_FILE_ATTR_READ = 2,     // 1 when it can be read
    XVT_FILE_ATTR_WRITE = 3,    // 1 when it can be written
    XVT_FILE_ATTR_DIRNAME = 4,  // 1 when it is a directory
    XVT_FILE_ATTR_SIZE = 7,     // size in bytes
    XVT_FILE_ATTR_MTIME = 9,    // modification time, seconds since 1970
};

// The directory's path into buf; false when it does not fit in size bytes.
BOOLEAN xvt_fsys_convert_dir_to_str(const DIRECTORY* dir, char* buf, ptrdiff_t size);
// The path as a directory, bytes unchanged; false when it is too long.
BOOLEAN xvt_fsys_convert_str_to_dir(const char* path, DIRECTORY* dir);
// The attribute of the specified file; 0 for a file that does not exist.
long xvt_fsys_get_file_attr(const FILE_SPEC* spec, long attr);
