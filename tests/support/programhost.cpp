// The tests of the upper folders run with the program's routines behind the
// page view engine, as the program installs them at its start.
#include "shell/services.h"

namespace {

const bool g_programHostInstalled = (AppInstallViewHost(), true);

}  // namespace
