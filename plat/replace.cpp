/*
 * Begin settles which file is meant and opens a temporary one beside it, the caller writes to
 * r->file, and Commit renames it into place. Without a Commit, Abandon or the destructor removes
 * it. A filled temp marks a file still to be removed.
 */
#include "plat/replace.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name that is hidden in listings and says which file it will become.
std::string TempNameBeside(const std::string& path, unsigned long long salt) {
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? "." + path : path.substr(0, slash + 1) + "." + path.substr(slash + 1);
    name += '.';
    for (int i = 0; i < 8; ++i, salt /= 62) name += LETTERS[salt % 62];
    return name;
}

}  // namespace

PlatReplacement::~PlatReplacement() { PlatReplaceAbandon(this); }

bool PlatReplaceBegin(PlatReplacement* r, const char* path, mode_t newMode) {
    // An object used again first gives up the replacement it still holds.
    PlatReplaceAbandon(r);
    if (!path || !*path) return false;
    r->path = path;
    struct stat st;
    bool exists = lstat(path, &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // Write through the link to the file it names, so that the link stays.
        char* real = realpath(path, nullptr);
        if (!real) return false;
        r->path = real;
        std::free(real);
        exists = stat(r->path.c_str(), &st) == 0;
    } else if (!exists && errno != ENOENT) {
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) return false;

    std::random_device random;
    int fd = -1;
    std::string temp;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        unsigned long long salt = (static_cast<unsigned long long>(random()) << 32) ^ random();
        temp = TempNameBeside(r->path, salt);
        // O_CREAT applies the umask to the mode of a new file, as any program's save would.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : newMode);
        // Only a name already taken is worth another try; O_EXCL refuses it instead of opening
        // that file.
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    if ((exists && fchmod(fd, st.st_mode & 07777) != 0) || !(r->file = fdopen(fd, "wb"))) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    // Set only now: the failures above remove the file themselves.
    r->temp = temp;
    return true;
}

bool PlatReplaceCommit(PlatReplacement* r) {
    if (!r->file) return false;
    // The sync comes before the rename, or a crash could leave the final name on incomplete
    // contents.
    bool ok = std::fflush(r->file) == 0 && !std::ferror(r->file) && fsync(fileno(r->file)) == 0;
    // fclose stands first so that it runs even when ok is already false.
    ok = std::fclose(r->file) == 0 && ok;
    r->file = nullptr;
    ok = ok && rename(r->temp.c_str(), r->path.c_str()) == 0;
    if (!ok) unlink(r->temp.c_str());
    r->temp.clear();
    return ok;
}

void PlatReplaceAbandon(PlatReplacement* r) {
    if (r->file) std::fclose(r->file);
    r->file = nullptr;
    if (!r->temp.empty()) unlink(r->temp.c_str());
    r->temp.clear();
}
