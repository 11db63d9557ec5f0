/*
 * Turns path strings into the kit's directory-and-name records and back, and asks the kit for file
 * attributes through such records. A path is split at its last separator, and the folder part goes
 * through the kit's own directory conversion. The attribute tests build on NameToFileSpec, so a
 * path that cannot become a record counts as failing the test.
 */
#include "lib/xlocal/filespec.h"

#include <cstring>
#include <string>

#include "kit/fsys.h"
#include "lib/appservices.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"

bool NameFromFileSpec(const FILE_SPEC* spec, char* buf, ptrdiff_t size) {
    if (!spec || !buf || size <= 0) return false;
    if (!xvt_fsys_convert_dir_to_str(&spec->dir, buf, size)) return false;
    size_t len = std::strlen(buf);
    // Leaves room for a separator and the NUL: with size 6, "/usr" passes because 4 + 1 is less
    // than 6.
    if (static_cast<ptrdiff_t>(len) + 1 >= size) return false;
    if (std::strcmp(buf, ".") == 0) {
        // Dropping the "." lets the name be copied over it, so the result is the bare name.
        len = 0;
    } else if (len == 0 || buf[len - 1] != NAME_SEPARATOR) {
        // A directory that already ends with the separator (the root) gets no second one.
        buf[len++] = NAME_SEPARATOR;
    }
    size_t name_len = std::strlen(spec->name);
    if (static_cast<ptrdiff_t>(len + name_len) + 1 >= size) return false;
    std::memcpy(buf + len, spec->name, name_len + 1);
    return true;
}

bool NameToFileSpec(const char* path, FILE_SPEC* spec) {
    if (!path || !spec) return false;
    std::memset(spec, 0, sizeof *spec);
    const char* sep = std::strrchr(path, NAME_SEPARATOR);
    const char* name = sep ? sep + 1 : path;
    size_t name_len = std::strlen(name);
    if (name_len >= sizeof spec->name) return false;
    if (!sep) {
        if (!xvt_fsys_get_dir(&spec->dir)) return false;
    } else if (!xvt_fsys_convert_str_to_dir(NameFolderOf(path).c_str(), &spec->dir)) {
        return false;
    }
    std::memcpy(spec->name, name, name_len + 1);
    return true;
}

bool NameToFileSpecCanon(const char* path, FILE_SPEC* spec) {
    std::string canon;
    return NameCanonicalString(path, canon) && NameToFileSpec(canon.c_str(), spec);
}

bool NameTestFileAttr(const char* path, long attr) {
    FILE_SPEC spec;
    return NameToFileSpec(path, &spec) && xvt_fsys_get_file_attr(&spec, attr) == 1;
}

bool NameTestDirAttr(const char* path, long attr) {
    if (!path || NameIsUrl(path)) return false;
    // For /a/b/c.txt the folder /a/b is tested as the name b in the directory /a.
    return NameTestFileAttr(NameFolderOf(path).c_str(), attr);
}

namespace {

char* HomeJoin(const char* name) {
    std::string path = AppServicesGet().homeDir();
    path += NAME_SEPARATOR;
    path += name ? name : "";
    return StrDup(path.c_str());
}

}  // namespace

char* NameHomeFile(const char* name) { return HomeJoin(name); }
char* NameHomePath(const char* name) { return HomeJoin(name); }
