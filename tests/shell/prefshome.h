// A temporary home folder for one test, holding (or not) the preferences
// file, with the preferences, the recent links and the window placement at
// their start-up state before the test and after it.
#pragma once
#include <cstdlib>
#include <string>

#include "editor/services.h"
#include "shell/app.h"
#include "shell/services.h"
#include "tests/support/tempfolder.h"

namespace shelltest {

class PrefsHome {
public:
    PrefsHome() {
        const char* before = std::getenv("PELICARTE_HOME");
        had_ = before != nullptr;
        if (before) saved_ = before;
        setenv("PELICARTE_HOME", folder_.path().c_str(), 1);
        AppInstallServices();
        AppInitHomeDir();
        Reset();
    }
    ~PrefsHome() {
        Reset();
        if (had_)
            setenv("PELICARTE_HOME", saved_.c_str(), 1);
        else
            unsetenv("PELICARTE_HOME");
        AppInitHomeDir();
    }
    PrefsHome(const PrefsHome&) = delete;
    PrefsHome& operator=(const PrefsHome&) = delete;

    static void Reset() {
        PrefReset();
        ClipClearRecentLinks();
        WinPlacementReset();
    }
    const testsupport::TempFolder& folder() const { return folder_; }
    std::string prf() const { return folder_ / "Pelicart.prf"; }
    void Write(const std::string& text) const { folder_.Write("Pelicart.prf", text); }
    std::string Read() const { return folder_.Read("Pelicart.prf"); }

private:
    testsupport::TempFolder folder_;
    bool had_ = false;
    std::string saved_;
};

}  // namespace shelltest
