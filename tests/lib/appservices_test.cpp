#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "kit/test_driver.h"
#include "lib/appservices.h"
#include "lib/error.h"
#include "lib/memory.h"
#include "lib/xlocal/filespec.h"
#include "lib/xlocal/homedir.h"
#include "tests/support/tempfolder.h"

namespace {

// What the installed routines were asked, for the table's own tests.
std::string g_home;
int g_releases = 0;
const kittest::BoxRecorder* g_boxes = nullptr;
size_t g_boxesAtRelease = 0;

}  // namespace

TEST(AppServices, TheDefaultsStandWithoutTheProgram) {
    AppServicesInstall(nullptr);
    const AppServices& services = AppServicesGet();
    std::string home = services.homeDir();
    EXPECT_EQ(home, NameHomeDirByRule());
    struct stat st;
    ASSERT_EQ(stat(home.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(services.backColor(), 0xFFFFFFu);
    services.releasePointer();  // nothing holds the pointer: nothing happens
}

TEST(AppServices, TheLibraryCallsTheRoutinesTheProgramInstalls) {
    testsupport::TempFolder tmp;
    g_home = tmp / "home";
    g_releases = 0;
    kittest::BoxRecorder boxes;
    AppServices services{};
    services.homeDir = [] { return g_home.c_str(); };
    g_boxes = &boxes;
    services.releasePointer = [] {
        ++g_releases;
        g_boxesAtRelease = g_boxes->boxes().size();
    };
    AppServicesInstall(&services);

    char* prf = NameHomeFile("Pelicart.prf");
    EXPECT_EQ(std::string(prf), g_home + "/Pelicart.prf");
    MemFree(prf);
    // An internal error lets go of the pointer before its box is shown.
    InternalError("state");
    EXPECT_EQ(g_releases, 1);
    EXPECT_EQ(g_boxesAtRelease, 0u);
    EXPECT_EQ(boxes.texts(KIT_BOX_ERROR), std::vector<std::string>{"Internal Error: state"});
    // An entry left null keeps its default.
    EXPECT_EQ(AppServicesGet().backColor(), 0xFFFFFFu);

    AppServicesInstall(nullptr);
    EXPECT_EQ(std::string(AppServicesGet().homeDir()), NameHomeDirByRule());
}
