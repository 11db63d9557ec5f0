/*
 * Answers the kit's directory and file calls with POSIX calls, passing paths in fixed-size
 * records; a path that does not fit is refused, not cut short. Calls on a file record join its
 * directory and name into one string, then ask stat, access or unlink about it. Relative paths and
 * listings depend on the process's working directory. The saved and default directories are
 * process-wide, and a restore needs a successful save before it.
 */
#include "kit/fsys.h"

#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DIRECTORY g_saved_dir;
bool g_dir_saved = false;

std::string WorkingDir() {
    char buf[KIT_PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Taken when the program loads, before anything can change directory.
const std::string g_start_dir = WorkingDir();
// Must stay below g_start_dir: variables of one source file are initialised in the order they are
// defined.
std::string g_default_dir = g_start_dir;

// The calls here take "." for no directory at all.
std::string SpecPath(const FILE_SPEC* spec) {
    // With "." the result is the bare name, so an empty name gives an empty path, which the
    // callers refuse.
    if (std::strncmp(spec->dir.path, ".", sizeof spec->dir.path) == 0)
        return std::string(spec->name, strnlen(spec->name, sizeof spec->name));
    return KitFsysSpecPath(*spec);
}

bool IsDir(const dirent* entry) {
    // The entry's own type saves a stat call. Links and unknown types need one; stat follows
    // links, so a link to a directory counts as a directory. The name is relative, so the
    // directory being listed must be the current one.
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return entry->d_type == DT_DIR;
    struct stat st;
    return stat(entry->d_name, &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasType(const char* name, const char* type) {
    size_t n = std::strlen(name), t = std::strlen(type);
    // The test n > t keeps n - t - 1 from wrapping. For "a.GIF" and "gif", n is 5 and t is 3, so
    // name[1] must be the dot and the last three characters are compared.
    return n > t && name[n - t - 1] == '.' && strcasecmp(name + n - t, type) == 0;
}

}  // namespace

BOOLEAN xvt_fsys_convert_dir_to_str(const DIRECTORY* dir, char* buf, ptrdiff_t size) {
    if (!dir || !buf || size <= 0) return FALSE;
    size_t len = strnlen(dir->path, sizeof dir->path);
    // The terminator needs a byte too: a path of 4 characters needs a size of at least 5.
    if (static_cast<ptrdiff_t>(len) >= size) return FALSE;
    std::memcpy(buf, dir->path, len);
    buf[len] = '\0';
    return TRUE;
}

BOOLEAN xvt_fsys_convert_str_to_dir(const char* path, DIRECTORY* dir) {
    if (!path || !dir) return FALSE;
    size_t len = std::strlen(path);
    if (len >= sizeof dir->path) return FALSE;
    std::memcpy(dir->path, path, len + 1);
    return TRUE;
}

long xvt_fsys_get_file_attr(const FILE_SPEC* spec, long attr) {
    if (!spec) return 0;
    std::string path = SpecPath(spec);
    if (path.empty()) return 0;
    struct stat st;
    // A dangling link counts as missing. An empty file's size is also 0, so ask for
    // XVT_FILE_ATTR_EXIST to tell the two apart.
    if (stat(path.c_str(), &st) != 0) return 0;
    switch (attr) {
    case XVT_FILE_ATTR_EXIST: return 1;
    case XVT_FILE_ATTR_READ: return access(path.c_str(), R_OK) == 0 ? 1 : 0;
    case XVT_FILE_ATTR_WRITE: return access(path.c_str(), W_OK) == 0 ? 1 : 0;
    case XVT_FILE_ATTR_DIRNAME: return S_ISDIR(st.st_mode) ? 1 : 0;
    case XVT_FILE_ATTR_SIZE: return static_cast<long>(st.st_size);
    case XVT_FILE_ATTR_MTIME: return static_cast<long>(st.st_mtime);
    default: return 0;
    }
}

BOOLEAN xvt_fsys_set_file_attr(FILE_SPEC* spec, long attr, const char* value) {
    if (!spec || !value) return FALSE;
    char* field;
    size_t room;
    switch (attr) {
    case XVT_FILE_ATTR_CREATOR: field = spec->creator; room = sizeof spec->creator; break;
    case XVT_FILE_ATTR_TYPE: field = spec->type; room = sizeof spec->type; break;
    default: return FALSE;
    }
    // A length equal to room means the terminator would not fit; the field then keeps its old
    // value.
    size_t len = strnlen(value, room);
    if (len >= room) return FALSE;
    std::memcpy(field, value, len);
    field[len] = '\0';
    return TRUE;
}

BOOLEAN xvt_fsys_get_dir(DIRECTORY* dir) {
    if (!dir) return FALSE;
    if (!getcwd(dir->path, sizeof dir->path)) {
        dir->path[0] = '\0';
        return FALSE;
    }
    return TRUE;
}

BOOLEAN xvt_fsys_set_dir(const DIRECTORY* dir) {
    if (!dir) return FALSE;
    std::string path(dir->path, strnlen(dir->path, sizeof dir->path));
    if (path.empty()) return FALSE;
    return chdir(path.c_str()) == 0 ? TRUE : FALSE;
}

BOOLEAN xvt_fsys_save_dir() {
    // A failed save also drops the earlier one, as xvt_fsys_get_dir has by then blanked
    // g_saved_dir.
    g_dir_saved = xvt_fsys_get_dir(&g_saved_dir) == TRUE;
    return g_dir_saved ? TRUE : FALSE;
}

BOOLEAN xvt_fsys_restore_dir() {
    if (!g_dir_saved) return FALSE;
    return xvt_fsys_set_dir(&g_saved_dir);
}

SLIST xvt_fsys_list_files(const char* type, const char* pattern, BOOLEAN include_dirs) {
    DIR* d = opendir(".");
    if (!d) return nullptr;
    SLIST list = xvt_slist_create();
    while (const dirent* entry = readdir(d)) {
        if (IsDir(entry)) {
            if (include_dirs) xvt_slist_add_at_elt(list, nullptr, entry->d_name, 0);
            continue;
        }
        if (type && *type && !HasType(entry->d_name, type)) continue;
        // Without flags, fnmatch lets a wildcard match a leading dot, so "*" takes hidden names
        // too.
        if (pattern && *pattern && fnmatch(pattern, entry->d_name, 0) != 0) continue;
        xvt_slist_add_at_elt(list, nullptr, entry->d_name, 0);
    }
    closedir(d);
    return list;
}

BOOLEAN xvt_fsys_get_default_dir(DIRECTORY* dir) {
    if (!dir) return FALSE;
    if (!xvt_fsys_convert_str_to_dir(g_default_dir.c_str(), dir)) {
        dir->path[0] = '\0';
        return FALSE;
    }
    return TRUE;
}

BOOLEAN xvt_fsys_rem_file(const FILE_SPEC* spec) {
    if (!spec) return FALSE;
    std::string path = SpecPath(spec);
    // unlink never takes a directory, however empty.
    return !path.empty() && unlink(path.c_str()) == 0 ? TRUE : FALSE;
}

SLIST xvt_fsys_list_drives() { return xvt_slist_create(); }

// The path is not checked here; one that is too long shows up as FALSE from
// xvt_fsys_get_default_dir.
void KitFsysSetDefaultDir(const char* path) { g_default_dir = path ? path : g_start_dir; }

std::string KitFsysSpecPath(const FILE_SPEC& spec) {
    std::string dir(spec.dir.path, strnlen(spec.dir.path, sizeof spec.dir.path));
    std::string name(spec.name, strnlen(spec.name, sizeof spec.name));
    if (dir.empty()) return name;
    // "/tmp" and "a" give "/tmp/a", while "/" and "a" give "/a" without a second slash.
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}
