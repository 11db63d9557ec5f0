#include "shell/app.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/attr.h"
#include "kit/dm.h"
#include "kit/vobj.h"
#include "lib/appservices.h"
#include "lib/crud.h"
#include "lib/lhtml/tags.h"
#include "lib/sock.h"
#include "lib/store.h"
#include "lib/xlocal/homedir.h"
#include "plat/debug.h"
#include "plat/module.h"
#include "shell/alloc.h"
#include "shell/hotlist.h"
#include "shell/profile.h"
#include "shell/services.h"
#include "shell/winreg.h"

namespace fs = std::filesystem;

COLOR SysBackColor = 0xFFFFFF;

namespace {

std::string g_home;
std::string g_data;
bool g_home_set = false;

std::string FindDataDir() {
    std::string dir = PlatModuleDir();
    std::error_code ec;
    for (const std::string& candidate : {dir + "/data", dir + "/../share/pelicarte"})
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
    return std::string();
}

// Copies what the data folder holds and the home lacks; the user's files are never replaced.
void SeedHome(const std::string& home, const std::string& data) {
    if (data.empty()) return;
    std::error_code ec;
    fs::path stl = fs::path(data) / "default.stl";
    if (fs::is_regular_file(stl, ec) && !fs::exists(fs::path(home) / "default.stl", ec))
        fs::copy_file(stl, fs::path(home) / "default.stl", ec);
    fs::path help = fs::path(data) / "help";
    if (fs::is_directory(help, ec) && !fs::exists(fs::path(home) / "help", ec))
        fs::copy(help, fs::path(home) / "help", fs::copy_options::recursive, ec);
}

}  // namespace

bool AppInitHomeDir() {
    std::string home = NameHomeDirByRule();
    g_home = home;
    g_home_set = true;
    g_data = FindDataDir();
    if (!NameMakePrivateDirs(home)) {
        OutputDebugString(("Pelicarte: cannot create the home directory " + home + "\n").c_str());
        return false;
    }
    SeedHome(home, g_data);
    return true;
}

const char* AppHomeDir() {
    if (!g_home_set) AppInitHomeDir();
    return g_home.c_str();
}

const char* AppDataDir() {
    if (!g_home_set) AppInitHomeDir();
    return g_data.c_str();
}

void AppInstallServices() {
    static const AppServices services = {AppHomeDir, WinReleasePointer, [] { return SysBackColor; }};
    AppServicesInstall(&services);
}

const KIT_CONFIG AppConfig = {1000, 103, "Pelicart", "Pelicarte", "Pelicarte"};

void AppPreInit(int, char**) {
    AppInstallMemFuncs();
    AppInstallServices();
    AppInstallViewHost();
    AppProfileStart();
    AppInitHomeDir();
    HtmlInitTables();
    CrudSetHotlistHook(HotlistPage);
    PlatEnableTrace();
    StoreSetTraceHook(AppLibMessageHook);
    SockSetTrace(std::getenv("InstrumentedXComm") != nullptr);
    xvt_vobj_set_attr(NULL_WIN, ATTR_APP_PREPARED, 1);
}

int AppLibMessageHook(const char* text) {
    MsgTrace("%s", text ? text : "");
    return 0;
}

int AppLibErrorHook(const char* text) {
    xvt_dm_post_error("%s", text ? text : "");
    return 0;
}

short AppKitErrorHook(ERRMSG msg, long) {
    if (xvt_errmsg_get_msg_id(msg) == KIT_ERRMSG_NO_MEMORY) return static_cast<short>(MemPurgeInAllocation(1));
    return 0;
}

