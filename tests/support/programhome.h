// The program's home folder for one test: a fresh temporary folder named by
// PELICARTE_HOME and taken up by the shell's home services while it lives;
// the variable and the home before it are put back after.  For the tests of
// the upper folders, which link the shell.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/app.h"
#include "tests/support/tempfolder.h"

namespace testsupport {

// The help pages of the source tree copied into the home's "help" folder, as
// an installed program's start-up copies them.
inline void CopyHelpPages(const std::string& home) {
    const char* source = std::getenv("PELICARTE_SOURCE_DIR");
    if (!source) return;
    std::error_code ec;
    std::filesystem::copy(std::string(source) + "/data/help", home + "/help", std::filesystem::copy_options::recursive,
                          ec);
}

class ProgramHome {
public:
    ProgramHome() {
        const char* before = std::getenv("PELICARTE_HOME");
        had_ = before != nullptr;
        if (had_) saved_ = before;
        setenv("PELICARTE_HOME", folder_.path().c_str(), 1);
        AppInstallServices();
        AppInitHomeDir();
    }
    ~ProgramHome() {
        if (had_)
            setenv("PELICARTE_HOME", saved_.c_str(), 1);
        else
            unsetenv("PELICARTE_HOME");
        AppInitHomeDir();
    }
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

    const TempFolder& folder() const { return folder_; }
    std::string operator/(const std::string& name) const { return folder_ / name; }
    void Write(const std::string& name, const std::string& bytes) const { folder_.Write(name, bytes); }
    std::string Read(const std::string& name) const { return folder_.Read(name); }

private:
    TempFolder folder_;
    std::string saved_;
    bool had_ = false;
};

}  // namespace testsupport
