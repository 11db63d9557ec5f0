#include "lib/xlocal/filespec.h"

#include <cstring>
#include <string>

#include "kit/fsys.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"
#include "shell/app.h"

bool NameFromFileSpec(const FILE_SPEC* spec, char* buf, ptrdiff_t size) {
    if (!spec || !buf || size <= 0) return false;
    if (!xvt_fsys_convert_dir_to_str(&spec->dir, buf, size)) return false;
    size_t len = std::strlen(buf);
    if (static_cast<ptrdiff_t>(len) + 1 >= size) return false;
    if (std::strcmp(buf, ".") == 0) {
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

namespace {

char* HomeJoin(const char* name) {
    std::string path = AppHomeDir();
    path += NAME_SEPARATOR;
    path += name ? name : "";
    return StrDup(path.c_str());
}

}  // namespace

char* NameHomeFile(const char* name) { return HomeJoin(name); }
char* NameHomePath(const char* name) { return HomeJoin(name); }
