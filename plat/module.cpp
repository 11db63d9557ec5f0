/*
 * Reads the program's path from the /proc/self/exe link; the directory and the copy into a
 * caller's buffer both build on that one read.
 */
#include "plat/module.h"

#include <cstring>
#include <unistd.h>
#include <vector>

std::string PlatModulePath() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::string();
        // readlink cuts a long path without an error, so a full buffer counts as cut: 4096 bytes
        // in 4096 tries again with 8192.
        if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

std::string PlatModuleDir() {
    std::string path = PlatModulePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

uint32_t GetModuleFileName(void*, char* buf, uint32_t size) {
    if (!buf || size == 0) return 0;
    std::string path = PlatModulePath();
    if (path.empty() || path.size() + 1 > size) {
        buf[0] = '\0';
        return 0;
    }
    std::memcpy(buf, path.c_str(), path.size() + 1);
    return static_cast<uint32_t>(path.size());
}
