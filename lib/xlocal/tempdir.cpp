#include "lib/xlocal/tempdir.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "lib/strings.h"

namespace {

std::string g_dir;
bool g_tried = false;
// The folder's path for the signal handler, which may not touch g_dir.
char g_signalDir[4096];

void RemoveTempDir() {
    if (g_dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    g_dir.clear();
    g_signalDir[0] = '\0';
}

// The folder and what is in it (files, and folders left empty), with calls
// a signal handler may make: no allocation, no locks.  Removing entries
// while reading the folder may step over some, so it reads again until a
// reading removes nothing.
void RemoveTempDirInHandler() {
    if (!g_signalDir[0]) return;
    int fd = open(g_signalDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        alignas(8) char entries[4096];
        for (bool removed = true; removed;) {
            removed = false;
            lseek(fd, 0, SEEK_SET);
            for (ssize_t n; (n = getdents64(fd, entries, sizeof entries)) > 0;) {
                for (ssize_t at = 0; at < n;) {
                    const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                    at += entry->d_reclen;
                    const char* name = entry->d_name;
                    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
                    if (unlinkat(fd, name, 0) == 0 || unlinkat(fd, name, AT_REMOVEDIR) == 0) removed = true;
                }
            }
        }
        close(fd);
    }
    rmdir(g_signalDir);
}

// TERM, HUP and INT end the program by their default action, which runs no
// exit routine: the folder, and a cut transfer's megabytes in it, would stay.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};

void OnEndingSignal(int sig) {
    int saved = errno;
    RemoveTempDirInHandler();
    // The handler was reset on entry and the signal is not blocked: raised
    // again, it ends the program as it would have ended.
    raise(sig);
    errno = saved;
}

// Only where the signal would end the program outright: a handler already
// in place (the kit turns TERM into the session's end and a normal exit,
// which removes the folder) or an ignored signal is left alone.
void WatchEndingSignals() {
    for (int sig : ENDING_SIGNALS) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(sig, &action, nullptr);
    }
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
        if (mkdtemp(templ.data()) && StrCopyFits(templ.data(), templ.size(), g_signalDir, sizeof g_signalDir)) {
            g_dir = templ;
            std::atexit(RemoveTempDir);
            WatchEndingSignals();
        } else {
            rmdir(templ.c_str());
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
