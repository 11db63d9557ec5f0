// A temporary home folder for one test, holding (or not) the preferences
// file, with the preferences, the recent links, the hot list and the window
// placement at their start-up state before the test and after it.
#pragma once
#include <string>

#include "editor/services.h"
#include "shell/services.h"
#include "shell/winplace.h"
#include "tests/support/programhome.h"

namespace shelltest {

class PrefsHome {
public:
    PrefsHome() { Reset(); }
    ~PrefsHome() { Reset(); }
    PrefsHome(const PrefsHome&) = delete;
    PrefsHome& operator=(const PrefsHome&) = delete;

    static void Reset() {
        PrefReset();
        ClipClearRecentLinks();
        HotlistReset();
        WinPlacementReset();
    }
    const testsupport::TempFolder& folder() const { return home_.folder(); }
    std::string prf() const { return home_ / "Pelicart.prf"; }
    void Write(const std::string& text) const { home_.Write("Pelicart.prf", text); }
    std::string Read() const { return home_.Read("Pelicart.prf"); }

private:
    testsupport::ProgramHome home_;
};

}  // namespace shelltest
