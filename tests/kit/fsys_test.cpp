/*
 * Checks the kit's file calls, mostly against real files and folders in a temporary directory.
 * Folder paths go through xvt_fsys_convert_str_to_dir into a DIRECTORY, alone or inside a
 * FILE_SPEC whose name is filled in separately, and the other calls then work on that path. The
 * current directory belongs to the whole process, so the tests that move it put it back through
 * xvt_fsys_restore_dir or by leaving the scope of a helper object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include "kit/fsys.h"
#include "kit/test_driver.h"
#include "tests/support/tempfolder.h"

namespace fs = std::filesystem;

TEST(KitFsys, FileAttributesOfARealFile) {
    testsupport::TempFolder dir;
    std::string page = dir.Write("page.html", "<html>12</html>");
    // The access time comes first and the modification time second; they differ so that reading
    // the wrong one shows.
    struct utimbuf times = {1000000000, 1234567890};
    ASSERT_EQ(utime(page.c_str(), &times), 0);

    FILE_SPEC spec{};
    ASSERT_TRUE(xvt_fsys_convert_str_to_dir(dir.path().c_str(), &spec.dir));
    std::strcpy(spec.name, "page.html");
    EXPECT_EQ(xvt_fsys_get_file_attr(&spec, XVT_FILE_ATTR_EXIST), 1);
    EXPECT_EQ(xvt_fsys_get_file_attr(&spec, XVT_FILE_ATTR_READ), 1);
    EXPECT_EQ(xvt_fsys_get_file_attr(&spec, XVT_FILE_ATTR_SIZE), 15);
    EXPECT_EQ(xvt_fsys_get_file_attr(&spec, XVT_FILE_ATTR_MTIME), 1234567890);
    EXPECT_EQ(xvt_fsys_get_file_attr(&spec, XVT_FILE_ATTR_DIRNAME), 0);

    std::strcpy(spec.name, "missing.html");
    EXPECT_EQ(xvt_fsys_get_file_attr(&spec, XVT_FILE_ATTR_EXIST), 0);
}

TEST(KitFsys, DirectoryConversionKeepsBytesAndRefusesWhatDoesNotFit) {
    DIRECTORY dir{};
    ASSERT_TRUE(xvt_fsys_convert_str_to_dir("/home/Ann/Web Pages", &dir));
    char buf[64];
    ASSERT_TRUE(xvt_fsys_convert_dir_to_str(&dir, buf, sizeof buf));
    EXPECT_STREQ(buf, "/home/Ann/Web Pages");
    EXPECT_FALSE(xvt_fsys_convert_dir_to_str(&dir, buf, 19));  // 19 characters need 20 bytes
    EXPECT_TRUE(xvt_fsys_convert_dir_to_str(&dir, buf, 20));
    // A path of KIT_PATH_MAX characters is refused as a whole rather than cut to fit.
    std::string huge(KIT_PATH_MAX, 'a');
    EXPECT_FALSE(xvt_fsys_convert_str_to_dir(huge.c_str(), &dir));
}

TEST(KitFsys, CurrentDirectorySetSavedAndRestored) {
    fs::path start = fs::current_path();
    testsupport::TempFolder dir;
    std::string sub = dir.MakeDir("Sub");

    DIRECTORY d{};
    // Saving has to come before the first change, since the restore at the end goes back to the
    // directory noted here.
    ASSERT_TRUE(xvt_fsys_save_dir());
    ASSERT_TRUE(xvt_fsys_convert_str_to_dir(sub.c_str(), &d));
    ASSERT_TRUE(xvt_fsys_set_dir(&d));
    DIRECTORY now{};
    ASSERT_TRUE(xvt_fsys_get_dir(&now));
    EXPECT_EQ(std::string(now.path), sub);

    ASSERT_TRUE(xvt_fsys_convert_str_to_dir((dir / "sub").c_str(), &d));  // names keep their case
    EXPECT_FALSE(xvt_fsys_set_dir(&d));
    ASSERT_TRUE(xvt_fsys_get_dir(&now));
    EXPECT_EQ(std::string(now.path), sub);  // unchanged after a failure

    ASSERT_TRUE(xvt_fsys_restore_dir());
    EXPECT_EQ(fs::current_path(), start);
}

TEST(KitFsys, PlatformFileCodesAreNotedInTheFileRecordOnly) {
    // The record names no file, so success here means that the codes are only written into its own
    // fields.
    FILE_SPEC spec{};
    EXPECT_TRUE(xvt_fsys_set_file_attr(&spec, XVT_FILE_ATTR_CREATOR, "HTML"));
    EXPECT_TRUE(xvt_fsys_set_file_attr(&spec, XVT_FILE_ATTR_TYPE, "TEXT"));
    EXPECT_STREQ(spec.creator, "HTML");
    EXPECT_STREQ(spec.type, "TEXT");
    EXPECT_FALSE(xvt_fsys_set_file_attr(&spec, XVT_FILE_ATTR_SIZE, "1"));
    EXPECT_FALSE(xvt_fsys_set_file_attr(&spec, XVT_FILE_ATTR_TYPE, "a code far too long"));
    EXPECT_STREQ(spec.type, "TEXT");
}

TEST(KitFsys, ListingTheCurrentDirectoryKeepsDotNamesAndNarrowsFiles) {
    testsupport::TempFolder dir;
    dir.Write("index.html", "x");
    dir.Write("photo.GIF", "x");
    dir.Write("logo.gif", "x");
    dir.Write(".hidden", "x");
    dir.MakeDir("Pages.gif");
    // Listing takes no folder argument and reads the current directory. As cwd is declared after
    // dir, it is destroyed first, while the folder object still exists.
    testsupport::WorkingDir cwd(dir.path());
    auto names = [](const char* type, const char* pattern, BOOLEAN dirs) {
        std::vector<std::string> out;
        SLIST list = xvt_fsys_list_files(type, pattern, dirs);
        for (SLIST_ELT e = xvt_slist_get_first(list); e; e = xvt_slist_get_next(list, e))
            out.push_back(xvt_slist_get(list, e, nullptr));
        xvt_slist_destroy(list);
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case {
        const char* type;
        const char* pattern;
        BOOLEAN dirs;
        std::vector<std::string> want;
    };
    // The type matches without regard to case, so photo.GIF counts as gif. A pattern narrows files
    // alone: with dirs TRUE, "*.htm*" still lists ".", ".." and Pages.gif, while .hidden drops
    // out.
    const Case cases[] = {
        {nullptr, nullptr, TRUE, {".", "..", ".hidden", "Pages.gif", "index.html", "logo.gif", "photo.GIF"}},
        {nullptr, nullptr, FALSE, {".hidden", "index.html", "logo.gif", "photo.GIF"}},
        {"gif", nullptr, FALSE, {"logo.gif", "photo.GIF"}},
        {nullptr, "*.htm*", TRUE, {".", "..", "Pages.gif", "index.html"}},
        {"", "", FALSE, {".hidden", "index.html", "logo.gif", "photo.GIF"}},
    };
    for (const Case& c : cases) {
        // A null pointer cannot be turned into a std::string, so it is shown as a dash.
        SCOPED_TRACE(std::string(c.type ? c.type : "-") + " " + (c.pattern ? c.pattern : "-"));
        EXPECT_EQ(names(c.type, c.pattern, c.dirs), c.want);
    }
}

TEST(KitFsys, DefaultDirectoryIsWhereTheProgramStartedUnlessATestMovesIt) {
    DIRECTORY dir{};
    ASSERT_TRUE(xvt_fsys_get_default_dir(&dir));
    EXPECT_EQ(std::string(dir.path), fs::current_path().string());
    std::string home;
    {
        kittest::TempHome temp;
        // Copied out, because the name is still needed after temp has gone out of scope.
        home = temp.path();
        ASSERT_TRUE(xvt_fsys_get_default_dir(&dir));
        EXPECT_EQ(std::string(dir.path), home);
        DIRECTORY now{};
        ASSERT_TRUE(xvt_fsys_get_dir(&now));
        EXPECT_EQ(std::string(now.path), home);
    }
    ASSERT_TRUE(xvt_fsys_get_default_dir(&dir));
    EXPECT_NE(std::string(dir.path), home);
    EXPECT_FALSE(fs::exists(home));
}

TEST(KitFsys, RemovingFilesLeavesDirectoriesAlone) {
    testsupport::TempFolder dir;
    dir.Write("cache.tmp", "x");
    dir.MakeDir("Empty");
    FILE_SPEC spec{};
    ASSERT_TRUE(xvt_fsys_convert_str_to_dir(dir.path().c_str(), &spec.dir));
    struct Case {
        const char* name;
        bool removed;
    };
    // The rows run in order: the second finds cache.tmp already removed by the first and must
    // report failure.
    const Case cases[] = {{"cache.tmp", true}, {"cache.tmp", false}, {"Empty", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(spec.name, c.name);
        EXPECT_EQ(bool(xvt_fsys_rem_file(&spec)), c.removed);
    }
    EXPECT_FALSE(fs::exists(dir / "cache.tmp"));
    EXPECT_TRUE(fs::is_directory(dir / "Empty"));

    SLIST drives = xvt_fsys_list_drives();
    ASSERT_NE(drives, nullptr);
    // A list with no entries, not a null one, and the caller still destroys it.
    EXPECT_EQ(xvt_slist_count(drives), 0);
    xvt_slist_destroy(drives);
}
