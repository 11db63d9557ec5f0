#include "shell/app.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/debug.h"
#include "plat/module.h"

namespace fs = std::filesystem;

COLOR SysBackColor = 0xFFFFFF;

namespace {

std::string g_home;
std::string g_data;
bool g_home_set = false;

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string UserHome() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (struct passwd* pw = getpwuid(getuid())) return pw->pw_dir;
    return "/tmp";
}

// Creates the directory and any missing parents, each private to the user.
bool MakePrivateDirs(const std::string& path) {
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FindDataDir() {
    std::string dir = PlatModuleDir();
    std::error_code ec;
    for (const std::string& candidate : {dir + "/data", dir + "/../share/pelicarte"})
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
    return std::string();
}

// Copies what the data folder holds and the home lacks; the user's files are never replaced.
void SeedHome(const std::string& home, const std::string& data) {
    if (data.empty()) return;
    std::error_code ec;
    fs::path stl = fs::path(data) / "default.stl";
    if (fs::is_regular_file(stl, ec) && !fs::exists(fs::path(home) / "default.stl", ec))
        fs::copy_file(stl, fs::path(home) / "default.stl", ec);
    fs::path help = fs::path(data) / "help";
    if (fs::is_directory(help, ec) && !fs::exists(fs::path(home) / "help", ec))
        fs::copy(help, fs::path(home) / "help", fs::copy_options::recursive, ec);
}

}  // namespace

bool AppInitHomeDir() {
    std::string config = EnvOr("XDG_CONFIG_HOME", UserHome() + "/.config");
    std::string home = EnvOr("PELICARTE_HOME", config + "/pelicarte");
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    g_home = home;
    g_home_set = true;
    g_data = FindDataDir();
    if (!MakePrivateDirs(home)) {
        OutputDebugString(("Pelicarte: cannot create the home directory " + home + "\n").c_str());
        return false;
    }
    SeedHome(home, g_data);
    return true;
}

const char* AppHomeDir() {
    if (!g_home_set) AppInitHomeDir();
    return g_home.c_str();
}

const char* AppDataDir() {
    if (!g_home_set) AppInitHomeDir();
    return g_data.c_str();
}
