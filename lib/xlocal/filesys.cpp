/*
 * Wraps POSIX calls and the kit's file services as simple tests and actions on local paths, with
 * failures coming back as false, 0, -1 or null. Sizes and times are asked through a kit file
 * record, while existence, access, creation and removal go straight to the system. NameWalkDir
 * changes the current directory of the whole process while its callback runs, so code that relies
 * on relative paths must not run meanwhile.
 */
#include "lib/xlocal/filesys.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kit/fsys.h"
#include "lib/strings.h"
#include "lib/xlocal/filespec.h"
#include "lib/xlocal/names.h"

namespace {

bool Access(const char* path, int mode) { return path && *path && access(path, mode) == 0; }

long FileAttr(const char* path, long attr) {
    FILE_SPEC spec;
    if (!NameToFileSpec(path, &spec)) return 0;
    return xvt_fsys_get_file_attr(&spec, attr);
}

std::string WithoutTrailingSep(const char* path) {
    std::string s = path ? path : "";
    // A lone "/" is kept, since cutting it would leave an empty path; "/a/" becomes "/a".
    if (s.size() > 1 && s.back() == NAME_SEPARATOR) s.pop_back();
    return s;
}

}  // namespace

bool fsys_isdir(const char* path) {
    std::string s = WithoutTrailingSep(path);
    struct stat st;
    return !s.empty() && stat(s.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool NameExists(const char* path) { return Access(path, F_OK); }

bool NameIsWritable(const char* path) { return Access(path, W_OK); }

FILE* NameOpenRegular(const char* path, struct stat* st) {
    struct stat own;
    if (!st) st = &own;
    if (!path || stat(path, st) != 0 || !S_ISREG(st->st_mode)) return nullptr;
    // Opening without blocking keeps a FIFO that took the name's place after the stat from holding
    // the program here.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE* f = nullptr;
    // Clearing the status flags puts the descriptor back to blocking reads before a stream is made
    // on it.
    if (fstat(fd, st) == 0 && S_ISREG(st->st_mode) && fcntl(fd, F_SETFL, 0) == 0) f = fdopen(fd, "rb");
    // Once fdopen succeeds the stream owns the descriptor, so it is closed here only on failure.
    if (!f) close(fd);
    return f;
}

bool NameDirWritable(const char* path) {
    if (!path || NameIsUrl(path)) return false;
    return Access(NameFolderOf(path).c_str(), W_OK);
}

bool NameIsCurrentDir(const char* path) {
    DIRECTORY cwd;
    if (!path || !xvt_fsys_get_dir(&cwd)) return false;
    return WithoutTrailingSep(path) == WithoutTrailingSep(cwd.path);
}

long NameFileSize(const char* path) { return FileAttr(path, XVT_FILE_ATTR_SIZE); }

long NameFileTime(const char* path) { return FileAttr(path, XVT_FILE_ATTR_MTIME); }

int NameMkdir(const char* path) { return path && mkdir(path, 0775) == 0 ? 0 : -1; }

int NameRmdir(const char* path) { return path && rmdir(path) == 0 ? 0 : -1; }

int NameRemove(const char* path) { return path && unlink(path) == 0 ? 0 : -1; }

int NameWalkDir(const char* folder, NameWalkFn fn, void* arg) {
    // The directory to go back to is kept here rather than in the kit's one
    // saved level, so that a walk inside a walk comes back right.
    DIRECTORY back, dir;
    if (!folder || !xvt_fsys_get_dir(&back) || !xvt_fsys_convert_str_to_dir(folder, &dir)) return 0;
    if (!xvt_fsys_set_dir(&dir)) return 0;
    SLIST names = xvt_fsys_list_files(nullptr, nullptr, TRUE);
    int count = xvt_slist_count(names);
    for (SLIST_ELT e = xvt_slist_get_first(names); e; e = xvt_slist_get_next(names, e))
        if (fn) fn(arg, xvt_slist_get(names, e, nullptr));
    xvt_slist_destroy(names);
    // Must come after the last callback, because the names handed out are relative to the walked
    // folder.
    xvt_fsys_set_dir(&back);
    return count;
}

const char* NameFileTypeCode(const char* path, const char* mime) {
    static const struct {
        const char* prefix;
        const char* code;
    } TYPES[] = {
        {"text/", "TEXT"},
        {"application/postscript", "TEXT"},
        {"application/x-pelidoc", "TEXT"},
        {"application/x-pelistyle", "TEXT"},
        {"application/x-pelimap", "TEXT"},
        {"image/gif", "GIFf"},
        {"image/jpeg", "JPEG"},
        {"image/tiff", "TIFF"},
        {"image/pict", "PICT"},
        {"video/mpeg", "MPEG"},
        {"audio/aiff", "AIFF"},
    };
    if (mime) {
        for (const auto& t : TYPES) {
            // Matching by prefix lets a type with parameters, such as text/html; charset=utf-8,
            // still find its code.
            if (StrIPrefix(t.prefix, mime)) return t.code;
        }
    }
    size_t len = path ? std::strlen(path) : 0;
    // The length test comes first, so that stepping back four characters stays within the name.
    if (len >= 4 && StrICmp(path + len - 4, ".sit") == 0) return "SIT!";
    return "????";
}

void NameSetFileType(const char* path, const char* mime) {
    FILE_SPEC spec;
    if (!NameToFileSpec(path, &spec)) return;
    xvt_fsys_set_file_attr(&spec, XVT_FILE_ATTR_CREATOR, "HTML");
    xvt_fsys_set_file_attr(&spec, XVT_FILE_ATTR_TYPE, NameFileTypeCode(path, mime));
}
