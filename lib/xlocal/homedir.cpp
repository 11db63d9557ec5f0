/*
 * Derives the home directory from environment variables with fallbacks, and creates a folder along
 * with its parents. An empty variable counts as unset; without HOME the password database is
 * asked, and then /tmp is used.
 */
#include "lib/xlocal/homedir.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

}  // namespace

std::string NameHomeDirByRule() {
    std::string config = EnvOr("XDG_CONFIG_HOME", UserHome() + "/.config");
    std::string home = EnvOr("PELICARTE_HOME", config + "/pelicarte");
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

bool NameMakePrivateDirs(const std::string& path) {
    std::string partial;
    size_t pos = 0;
    // For /a/b this makes /a and then /a/b; searching from pos + 1 steps over a leading slash.
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    // EEXIST is also reported for a plain file, so this test decides the answer.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
