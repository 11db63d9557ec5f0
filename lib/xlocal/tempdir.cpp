#include "lib/xlocal/tempdir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "lib/strings.h"

namespace {

std::string g_dir;
bool g_tried = false;

void RemoveTempDir() {
    if (g_dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    g_dir.clear();
}

// A plain extension: a dot and up to 15 letters or digits.
bool PlainExtension(const char* ext) {
    if (!ext || ext[0] != '.' || ext[1] == '\0') return false;
    size_t n = 0;
    for (const char* p = ext + 1; *p; ++p, ++n) {
        bool ok = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
        if (!ok || n >= 15) return false;
    }
    return true;
}

}  // namespace

const char* NameTempDir() {
    if (!g_tried) {
        g_tried = true;
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/pelicarte-XXXXXX";
        if (mkdtemp(templ.data())) {
            g_dir = templ;
            std::atexit(RemoveTempDir);
        }
    }
    return g_dir.empty() ? nullptr : g_dir.c_str();
}

char* NameTempFile(char* buf, size_t size, const char* ext) {
    if (!buf || size == 0) return nullptr;
    buf[0] = '\0';
    const char* dir = NameTempDir();
    if (!dir) return nullptr;
    if (!PlainExtension(ext)) ext = ".tmp";
    std::string path = std::string(dir) + "/XXXXXX" + ext;
    int fd = mkstemps(path.data(), static_cast<int>(std::strlen(ext)));
    if (fd < 0) return nullptr;
    close(fd);
    if (!StrCopyFits(path.data(), path.size(), buf, size)) {
        unlink(path.c_str());
        return nullptr;
    }
    return buf;
}
