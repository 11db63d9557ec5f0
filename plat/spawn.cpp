#include "plat/spawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Children whose reaper thread could not be made; the next start reaps those
// that have ended meanwhile.
std::mutex g_unreaped_lock;
std::vector<pid_t> g_unreaped;

void ReapEnded() {
    std::lock_guard<std::mutex> hold(g_unreaped_lock);
    std::erase_if(g_unreaped, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Each child gets a thread that waits for that one process id: a wait for any
// child, or SIGCHLD ignored, would take the children of other code (server
// fixtures, Qt's processes) from under it.
void Reap(pid_t pid) {
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> hold(g_unreaped_lock);
        g_unreaped.push_back(pid);
    }
}

uint32_t SpawnAnswer(pid_t pid) {
    if (pid > 0) return SPAWN_STARTED;
    switch (errno) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOEXEC: return 11;
    default: return 0;
    }
}

}  // namespace

std::vector<std::string> PlatSplitCommand(const char* command) {
    std::vector<std::string> args;
    if (!command) return args;
    std::string arg;
    bool inArg = false;
    char quote = 0;
    for (const char* p = command; *p; ++p) {
        char c = *p;
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                arg += c;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inArg) args.push_back(std::move(arg));
            arg.clear();
            inArg = false;
        } else {
            inArg = true;
            if (c == '"' || c == '\'')
                quote = c;
            else
                arg += c;
        }
    }
    if (inArg) args.push_back(std::move(arg));
    return args;
}

pid_t PlatSpawn(const std::vector<std::string>& args) {
    ReapEnded();
    if (args.empty() || args[0].empty()) {
        errno = ENOENT;
        return 0;
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Sockets and files the program holds open must not live on in a viewer.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // glibc's posix_spawnp answers the exec's own error (a missing program, one
    // that may not run, a file that is no program): it never falls back to a
    // shell, so a file without "#!" does not start.
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return 0;
    }
    Reap(pid);
    return pid;
}

uint32_t WinExec(const char* commandLine, uint32_t) { return SpawnAnswer(PlatSpawn(PlatSplitCommand(commandLine))); }

uint32_t PlatExecWithFile(const char* command, const char* path) {
    std::vector<std::string> args = PlatSplitCommand(command);
    if (path && !args.empty()) args.emplace_back(path);
    return SpawnAnswer(PlatSpawn(args));
}
