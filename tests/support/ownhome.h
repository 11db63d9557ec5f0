// A home folder of the test process's own, for the tests below the shell that
// use the files the program keeps in its home (the clipboard transfer file):
// the default home is taken from PELICARTE_HOME the first time it is asked
// for, and tests running side by side in other processes must not share it.
// Make it the fixture's first member, before anything asks for the home.
#pragma once
#include <cstdlib>

#include "tests/support/tempfolder.h"

namespace testsupport {

class OwnHome {
public:
    OwnHome() { setenv("PELICARTE_HOME", folder_.path().c_str(), 1); }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;

private:
    TempFolder folder_;
};

}  // namespace testsupport
