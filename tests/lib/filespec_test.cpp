/*
 * Checks the conversion between path strings and FILE_SPEC, a folder and a name held apart, in
 * both directions, and then the attribute tests that take a path. The conversions work on the
 * strings, with the working directory filling in for a missing folder. The attribute tests need
 * real files, so they run inside a temporary folder made the working directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/fsys.h"
#include "lib/memory.h"
#include "lib/xlocal/filespec.h"
#include "tests/support/tempfolder.h"

namespace {

// The name is copied without a length check, so it has to fit the name field of the FILE_SPEC.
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
        // The folder "." is left out of the path, and the root gets no second slash.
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
    // The path and its terminating zero need 6 bytes, yet 6 is refused: the buffer must be at
    // least two larger than the path's length.
    EXPECT_TRUE(NameFromFileSpec(&spec, buf, 7));
    EXPECT_FALSE(NameFromFileSpec(&spec, buf, 6));
    EXPECT_FALSE(NameFromFileSpec(&spec, buf, 5));
    EXPECT_FALSE(NameFromFileSpec(&spec, buf, 2));  // the directory alone does not fit
}

TEST(NameToFileSpec, SplitsFolderAndNameAndRefusesWhatDoesNotFit) {
    struct Case {
        const char* path;
        const char* dir;
        // A path ending in a slash gives an empty name, and a relative folder stays relative.
        const char* name;
    } cases[] = {
        {"/srv/www/page.html", "/srv/www", "page.html"},
        {"/etc", "/", "etc"},
        {"/srv/www/", "/srv/www", ""},
        {"docs/a.gif", "docs", "a.gif"},
    };
    for (const Case& c : cases) {
        FILE_SPEC spec;
        ASSERT_TRUE(NameToFileSpec(c.path, &spec)) << c.path;
        EXPECT_STREQ(spec.dir.path, c.dir);
        EXPECT_STREQ(spec.name, c.name);
    }
    FILE_SPEC spec;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // With no slash in the path the folder becomes the full working directory, not ".".
    ASSERT_TRUE(NameToFileSpec("page.html", &spec));
    EXPECT_STREQ(spec.dir.path, cwd);

    // A name of KIT_NAME_MAX characters is already too long, and below so is a folder of
    // KIT_PATH_MAX.
    std::string long_name = "/srv/" + std::string(KIT_NAME_MAX, 'a');
    EXPECT_FALSE(NameToFileSpec(long_name.c_str(), &spec));
    std::string long_dir = std::string(KIT_PATH_MAX, 'd') + "/a.htm";
    EXPECT_FALSE(NameToFileSpec(long_dir.c_str(), &spec));

    // The canonical form drops "." and lets ".." take away "www" before the path is split.
    ASSERT_TRUE(NameToFileSpecCanon("/srv/./www/../page.html", &spec));
    EXPECT_STREQ(spec.dir.path, "/srv");
    EXPECT_STREQ(spec.name, "page.html");
}

TEST(NameTestAttr, FilesAndTheFoldersThatHoldThem) {
    testsupport::TempFolder tmp;
    std::string page = tmp.Write("sub/page.html", "<p>");
    // Relative paths below resolve against the temporary folder, so "sub" is found there.
    testsupport::WorkingDir cwd(tmp.path());
    EXPECT_TRUE(NameTestFileAttr(page.c_str(), XVT_FILE_ATTR_EXIST));
    EXPECT_TRUE(NameTestFileAttr(page.c_str(), XVT_FILE_ATTR_READ));
    EXPECT_TRUE(NameTestFileAttr("sub/page.html", XVT_FILE_ATTR_EXIST));
    EXPECT_FALSE(NameTestFileAttr((tmp / "sub/none.html").c_str(), XVT_FILE_ATTR_EXIST));
    EXPECT_FALSE(NameTestFileAttr("http://h/sub/page.html", XVT_FILE_ATTR_EXIST));

    // Only the folder part is tested, so a missing file in an existing folder passes.
    EXPECT_TRUE(NameTestDirAttr((tmp / "sub/none.html").c_str(), XVT_FILE_ATTR_EXIST));
    EXPECT_TRUE(NameTestDirAttr("none.html", XVT_FILE_ATTR_EXIST));  // tests "."
    EXPECT_TRUE(NameTestDirAttr("/none.html", XVT_FILE_ATTR_EXIST));  // tests "/"
    // The last '/' decides, and a backslash is an ordinary character.
    EXPECT_TRUE(NameTestDirAttr("sub/x\\y.html", XVT_FILE_ATTR_EXIST));
    // Here the folder is "sub\x", a single name that does not exist.
    EXPECT_FALSE(NameTestDirAttr("sub\\x/y.html", XVT_FILE_ATTR_EXIST));
    EXPECT_FALSE(NameTestDirAttr((tmp / "none/a.html").c_str(), XVT_FILE_ATTR_EXIST));
    // A URL is refused although it has slashes to split at.
    EXPECT_FALSE(NameTestDirAttr("http://h/sub/page.html", XVT_FILE_ATTR_EXIST));
}
