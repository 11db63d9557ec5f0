/*
 * Makes a private folder for a test, writes and reads files in it, and removes it at the end;
 * WorkingDir switches the process's working directory and restores it.
 */
#include "tests/support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace testsupport {

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string templ = std::string(base && *base ? base : "/tmp") + "/pelicarte-test-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = fs::canonical(templ).string();
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes, int mode) const {
    std::string path = Path(name);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // Set after the writing, so a read-only mode such as 0444 does not hinder it, and the umask
    // does not reduce the mode.
    chmod(path.c_str(), static_cast<mode_t>(mode));
    return path;
}

std::string TempFolder::Read(const std::string& name) const {
    // A file that fails to open ends the iteration at once, which gives "".
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempFolder::MakeDir(const std::string& name) const {
    std::string path = Path(name);
    fs::create_directories(path);
    return path;
}

WorkingDir::WorkingDir(const std::string& dir) : previous_(fs::current_path().string()) {
    fs::current_path(dir);
}

WorkingDir::~WorkingDir() {
    std::error_code ec;
    fs::current_path(previous_, ec);
}

}  // namespace testsupport
