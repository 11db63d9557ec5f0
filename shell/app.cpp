/*
 * Readies the home directory, the hooks and the services that the rest of the program relies on
 * before the kit application exists. AppPreInit runs the steps in a fixed order. AppInitHomeDir
 * fills the home and data paths kept here and seeds the home from the data folder, and the two
 * path getters run it themselves if they are called first. The hooks at the end turn library text
 * and kit errors into trace lines, error boxes or a cache purge.
 */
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
#include "view/services.h"

namespace fs = std::filesystem;

COLOR SysBackColor = 0xFFFFFF;

namespace {

std::string g_home;
std::string g_data;
bool g_home_set = false;

// The data folder beside the program wins over the share folder. The path is canonical, so the
// ".." of the second candidate is gone, and it is empty when neither folder exists.
std::string FindDataDir() {
    std::string dir = PlatModuleDir();
    std::error_code ec;
    for (const std::string& candidate : {dir + "/data", dir + "/../share/pelicarte"})
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
    return std::string();
}

}  // namespace

void AppSeedHome(const char* homeDir, const char* dataDir) {
    // An empty data path would make the joins below relative to the current directory.
    if (!homeDir || !dataDir || !*dataDir) return;
    std::string home = homeDir, data = dataDir;
    std::error_code ec;
    fs::path stl = fs::path(data) / "default.stl";
    if (fs::is_regular_file(stl, ec) && !fs::exists(fs::path(home) / "default.stl", ec))
        fs::copy_file(stl, fs::path(home) / "default.stl", ec);
    // File by file, so that a home made before a page was installed gets it too.
    fs::path help = fs::path(data) / "help";
    if (!fs::is_directory(help, ec)) return;
    for (auto it = fs::recursive_directory_iterator(help, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        fs::path target = fs::path(home) / "help" / fs::relative(it->path(), help, ec);
        if (ec) break;
        // Kept apart from ec, which the loop tests: one file that fails to copy is skipped and the
        // walk goes on.
        std::error_code each;
        // symlink_status looks at the link itself, so even a dangling link in the home counts as
        // present and is left alone.
        if (!it->is_regular_file(each) || fs::exists(fs::symlink_status(target, each))) continue;
        // The walk names no entry for help/ itself: a file's folders are made before it.
        fs::create_directories(target.parent_path(), each);
        fs::copy_file(it->path(), target, each);
    }
}

bool AppInitHomeDir() {
    std::string home = NameHomeDirByRule();
    g_home = home;
    // Set before the directory is made, so after a failure the getters still answer this path and
    // do not try again.
    g_home_set = true;
    g_data = FindDataDir();
    if (!NameMakePrivateDirs(home)) {
        OutputDebugString(("Pelicarte: cannot create the home directory " + home + "\n").c_str());
        return false;
    }
    AppSeedHome(home.c_str(), g_data.c_str());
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
    // Static because its address is handed over. SysBackColor is read at each call, so a later
    // change to it is seen.
    static const AppServices services = {
        AppHomeDir, WinReleasePointer, [] { return SysBackColor; },
        [](int32_t width, int32_t height, int format) {
            return ImageBudgetAdmit(width, height, static_cast<IMAGE_FORMAT>(format));
        }};
    AppServicesInstall(&services);
    ImageSetTrimmer(WinTrimImageMemory);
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
    // The text goes through "%s" so that a percent sign in it is not taken for a format.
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

