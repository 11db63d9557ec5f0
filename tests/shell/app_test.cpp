/*
 * Exercises the choice of the home directory and the copying of installed files into it, using
 * temporary folders in place of real ones. The first test steers the choice through an environment
 * variable, which belongs to the whole process, so it has to be put back. The second passes both
 * folders to AppSeedHome directly.
 */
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
    // Copied into a string because the pointer from getenv may not survive the setenv below.
    std::string saved = before ? before : "";
    // The trailing slash is deliberate: AppHomeDir must give the path without it, so that joined
    // names get a single slash.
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
    // Both names are allocated for the caller, who frees them with MemFree.
    MemFree(prf);
    MemFree(path);
    if (saved.empty())
        unsetenv("PELICARTE_HOME");
    else
        setenv("PELICARTE_HOME", saved.c_str(), 1);
    // Run again with the variable restored, so that later tests do not keep a home inside the
    // temporary folder.
    AppInitHomeDir();
}

TEST(HomeFiles, TheHomeGetsEachInstalledFileItLacksAndKeepsTheUsersOwn) {
    testsupport::TempFolder data, home;
    data.Write("default.stl", "installed sheet");
    data.Write("help/contents.htm", "installed contents");
    data.Write("help/new.htm", "a page added since");
    data.Write("help/Refer/hotlist.htm", "installed hot list");
    // A home made before: its sheet and contents page are the user's now.
    home.Write("default.stl", "my sheet");
    home.Write("help/contents.htm", "my contents");
    // The choice is made file by file: help/contents.htm stays, while help/new.htm is added to the
    // same existing folder.
    AppSeedHome(home.path().c_str(), data.path().c_str());
    EXPECT_EQ(home.Read("default.stl"), "my sheet");
    EXPECT_EQ(home.Read("help/contents.htm"), "my contents");
    EXPECT_EQ(home.Read("help/new.htm"), "a page added since");
    EXPECT_EQ(home.Read("help/Refer/hotlist.htm"), "installed hot list");
    // No data folder: nothing happens.
    AppSeedHome(home.path().c_str(), "");
    EXPECT_EQ(home.Read("help/new.htm"), "a page added since");
    // A new home gets the whole folder, made as it goes, whatever order the
    // folder is read in.
    for (bool subfolder : {false, true}) {
        testsupport::TempFolder pages, fresh;
        pages.Write("help/a.htm", "a");
        if (subfolder) pages.Write("help/Refer/b.htm", "b");
        AppSeedHome(fresh.path().c_str(), pages.path().c_str());
        EXPECT_EQ(fresh.Read("help/a.htm"), "a");
        // Without the subfolder there is no b.htm to copy, and reading the missing file gives an
        // empty string.
        EXPECT_EQ(fresh.Read("help/Refer/b.htm"), subfolder ? "b" : "");
    }
}
