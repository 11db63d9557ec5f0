// The kit's file-system calls.  They need no application object.
#pragma once
#include <cstddef>
#include <string>

#include "kit/slist.h"
#include "kit/types.h"

// File attributes asked of xvt_fsys_get_file_attr.
enum : long {
    XVT_FILE_ATTR_EXIST = 1,    // 1 when the file exists
    XVT_FILE_ATTR_READ = 2,     // 1 when it can be read
    XVT_FILE_ATTR_WRITE = 3,    // 1 when it can be written
    XVT_FILE_ATTR_DIRNAME = 4,  // 1 when it is a directory
    XVT_FILE_ATTR_SIZE = 7,     // size in bytes
    XVT_FILE_ATTR_MTIME = 9,    // modification time, seconds since 1970
    XVT_FILE_ATTR_CREATOR = 11, // set only: the platform's creator code
    XVT_FILE_ATTR_TYPE = 14,    // set only: the platform's file type code
};

// The directory's path into buf; false when it does not fit in size bytes.
BOOLEAN xvt_fsys_convert_dir_to_str(const DIRECTORY* dir, char* buf, ptrdiff_t size);
// The path as a directory, bytes unchanged; false when it is too long.
BOOLEAN xvt_fsys_convert_str_to_dir(const char* path, DIRECTORY* dir);
// The attribute of the specified file; 0 for a file that does not exist.
long xvt_fsys_get_file_attr(const FILE_SPEC* spec, long attr);

// Sets a platform file attribute (creator or type code).  Files here keep no
// such codes: the value is only noted in the file record's own field, and
// the answer is TRUE for both codes (FALSE for any other attribute, or a code
// longer than the field).
BOOLEAN xvt_fsys_set_file_attr(FILE_SPEC* spec, long attr, const char* value);

// The current directory is the process's working directory.  get_dir answers
// FALSE when the path does not fit a DIRECTORY; set_dir FALSE when it cannot
// be entered (the current directory is then unchanged).
BOOLEAN xvt_fsys_get_dir(DIRECTORY* dir);
BOOLEAN xvt_fsys_set_dir(const DIRECTORY* dir);
// Saves the current directory, and goes back to it: one level, so a second
// save replaces the first.  restore answers FALSE when nothing was saved or
// the saved directory cannot be entered any more.
BOOLEAN xvt_fsys_save_dir();
BOOLEAN xvt_fsys_restore_dir();

// The names in the current directory, in the platform's order, names that
// begin with "." ("." and ".." too) included.  A type (an extension such as
// "gif", compared without case) and a pattern (a shell pattern such as
// "*.htm*") narrow the files when given; directories are listed, whatever
// their names, only when include_dirs is set.  Null when the directory
// cannot be read; the caller destroys the list.
SLIST xvt_fsys_list_files(const char* type, const char* pattern, BOOLEAN include_dirs);

// The default directory: the working directory the program started in (a
// test may set another).  FALSE when it does not fit a DIRECTORY.
BOOLEAN xvt_fsys_get_default_dir(DIRECTORY* dir);
// Removes the specified file; FALSE when it does not exist, is a directory or
// cannot be removed.
BOOLEAN xvt_fsys_rem_file(const FILE_SPEC* spec);
// The platform's drives: paths here have none, so the list is empty.  The
// caller destroys it.
SLIST xvt_fsys_list_drives();

// Inside the kit and for its test driver: the default directory from now on
// (null: the start-up directory again).
void KitFsysSetDefaultDir(const char* path);
// Inside the kit: the file's directory and name joined by one '/', or the
// bare name when the record has no directory.
std::string KitFsysSpecPath(const FILE_SPEC& spec);
