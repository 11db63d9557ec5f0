#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "kit/fsys.h"
#include "lib/memory.h"
#include "lib/xlocal/filespec.h"
#include "shell/app.h"

namespace {

FILE_SPEC Spec(const char* dir, const char* name) {
    FILE_SPEC spec{};
    xvt_fsys_convert_str_to_dir(dir, &spec.dir);
    std::strcpy(spec.name, name);
    return spec;
}

}  // namespace

TEST(NameFromFileSpec, JoinsDirectoryAndNameOrGivesTheBareName) {
    struct Case {
        const char* dir;
        const char* name;
        const char* path;
    } cases[] = {
        {".", "page.html", "page.html"},
        {"/srv/www", "page.html", "/srv/www/page.html"},
        {"/", "etc", "/etc"},
        {"docs", "a.gif", "docs/a.gif"},
    };
    for (const Case& c : cases) {
        FILE_SPEC spec = Spec(c.dir, c.name);
        char buf[256];
        ASSERT_TRUE(NameFromFileSpec(&spec, buf, sizeof buf)) << c.dir;
        EXPECT_STREQ(buf, c.path);
    }
}

TEST(NameFromFileSpec, RefusesABufferThatCannotHoldThePathWithRoomToSpare) {
    FILE_SPEC spec = Spec("/a", "bc");  // "/a/bc" is 5 characters
    char buf[16];
    EXPECT_TRUE(NameFromFileSpec(&spec, buf, 7));
    EXPECT_FALSE(NameFromFileSpec(&spec, buf, 6));
    EXPECT_FALSE(NameFromFileSpec(&spec, buf, 5));
    EXPECT_FALSE(NameFromFileSpec(&spec, buf, 2));  // the directory alone does not fit
}

TEST(HomeFiles, LieInTheHomeDirectoryWhichIsPrivate) {
    std::string home = std::filesystem::temp_directory_path() / "pelicarte-home-test" / "nested";
    std::filesystem::remove_all(std::filesystem::path(home).parent_path());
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
    std::filesystem::remove_all(std::filesystem::path(home).parent_path());
    if (saved.empty())
        unsetenv("PELICARTE_HOME");
    else
        setenv("PELICARTE_HOME", saved.c_str(), 1);
    AppInitHomeDir();
}
