/*
 * Gives a test a uniquely named folder of its own, and a working directory that is put back
 * afterwards. A WorkingDir inside a TempFolder should be declared after it, so that it leaves the
 * folder before the folder is removed.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

TempFolder::TempFolder() {
    std::string templ = (fs::temp_directory_path() / "pelicarte-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so templ then names the real folder.
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
    // The canonical form, so that tests can compare paths the program works out.
    path_ = fs::canonical(templ).string();
}

TempFolder::~TempFolder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    std::string path = *this / name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string TempFolder::MakeDir(const std::string& name) const {
    std::string path = *this / name;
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
