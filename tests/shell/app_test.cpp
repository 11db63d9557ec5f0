#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "lib/memory.h"
#include "lib/xlocal/filespec.h"
#include "shell/app.h"
#include "tests/support/tempfolder.h"

TEST(HomeFiles, LieInTheHomeDirectoryWhichIsPrivate) {
    AppInstallServices();
    testsupport::TempFolder tmp;
    std::string home = tmp / "nested";
    const char* before = std::getenv("PELICARTE_HOME");
    std::string saved = before ? before : "";
    setenv("PELICARTE_HOME", (home + "/").c_str(), 1);
    ASSERT_TRUE(AppInitHomeDir());
    EXPECT_EQ(std::string(AppHomeDir()), home);
    struct stat st;
    ASSERT_EQ(stat(home.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    char* prf = NameHomeFile("Pelicart.prf");
    char* path = NameHomePath("pelicart.ini");
    EXPECT_EQ(std::string(prf), home + "/Pelicart.prf");
    EXPECT_EQ(std::string(path), home + "/pelicart.ini");
    MemFree(prf);
    MemFree(path);
    if (saved.empty())
        unsetenv("PELICARTE_HOME");
    else
        setenv("PELICARTE_HOME", saved.c_str(), 1);
    AppInitHomeDir();
}
