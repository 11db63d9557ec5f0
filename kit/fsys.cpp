#include "kit/fsys.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DIRECTORY g_saved_dir;
bool g_dir_saved = false;

std::string SpecPath(const FILE_SPEC* spec) {
    std::string dir(spec->dir.path, strnlen(spec->dir.path, sizeof spec->dir.path));
    std::string name(spec->name, strnlen(spec->name, sizeof spec->name));
    if (dir.empty() || dir == ".") return name;
    if (dir.back() != '/') dir += '/';
    return dir + name;
}

}  // namespace

BOOLEAN xvt_fsys_convert_dir_to_str(const DIRECTORY* dir, char* buf, ptrdiff_t size) {
    if (!dir || !buf || size <= 0) return FALSE;
    size_t len = strnlen(dir->path, sizeof dir->path);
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
    g_dir_saved = xvt_fsys_get_dir(&g_saved_dir) == TRUE;
    return g_dir_saved ? TRUE : FALSE;
}

BOOLEAN xvt_fsys_restore_dir() {
    if (!g_dir_saved) return FALSE;
    return xvt_fsys_set_dir(&g_saved_dir);
}
