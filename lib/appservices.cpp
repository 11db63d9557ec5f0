/*
 * Holds the table of application routines in use, which starts as a full set of defaults and is
 * overlaid entry by entry on installation. No entry is ever left null, so callers need not test
 * one before calling it.
 */
#include "lib/appservices.h"

#include <string>

#include "lib/xlocal/homedir.h"

namespace {

const char* DefaultHomeDir() {
    // Worked out once, on the first call; being static, the string keeps the returned pointer
    // valid afterwards.
    static const std::string home = [] {
        std::string dir = NameHomeDirByRule();
        NameMakePrivateDirs(dir);
        return dir;
    }();
    return home.c_str();
}

void DefaultReleasePointer() {}

COLOR DefaultBackColor() { return 0xFFFFFF; }

bool DefaultImageAdmit(int32_t, int32_t, int) { return true; }

const AppServices DEFAULTS = {DefaultHomeDir, DefaultReleasePointer, DefaultBackColor, DefaultImageAdmit};
AppServices g_services = DEFAULTS;

}  // namespace

void AppServicesInstall(const AppServices* table) {
    // Starting from the defaults keeps entries of an earlier table from surviving into the new
    // one.
    g_services = DEFAULTS;
    if (!table) return;
    if (table->homeDir) g_services.homeDir = table->homeDir;
    if (table->releasePointer) g_services.releasePointer = table->releasePointer;
    if (table->backColor) g_services.backColor = table->backColor;
    if (table->imageAdmit) g_services.imageAdmit = table->imageAdmit;
}

const AppServices& AppServicesGet() { return g_services; }
