#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "kit/fsys.h"
#include "lib/xlocal/filesys.h"
#include "tests/support/tempfolder.h"

using testsupport::TempFolder;
using testsupport::WorkingDir;

TEST(LocalFiles, TestsOfFilesAndFolders) {
    TempFolder tmp;
    std::string page = tmp.Write("page.html", "<html>12</html>");
    std::string dir = tmp.MakeDir("sub");
    std::string locked = tmp.MakeDir("locked");
    chmod(locked.c_str(), 0500);
    struct utimbuf times = {1000000000, 1234567890};
    ASSERT_EQ(utime(page.c_str(), &times), 0);

    EXPECT_TRUE(fsys_isdir(dir.c_str()));
    EXPECT_TRUE(fsys_isdir((dir + "/").c_str()));
    EXPECT_TRUE(fsys_isdir("/"));
    EXPECT_FALSE(fsys_isdir(page.c_str()));
    EXPECT_FALSE(fsys_isdir((tmp / "none").c_str()));
    EXPECT_FALSE(fsys_isdir(""));

    EXPECT_TRUE(NameExists(page.c_str()));
    EXPECT_TRUE(NameExists(dir.c_str()));
    EXPECT_FALSE(NameExists((tmp / "none").c_str()));
    EXPECT_EQ(NameFileSize(page.c_str()), 15);
    EXPECT_EQ(NameFileTime(page.c_str()), 1234567890);
    EXPECT_EQ(NameFileSize((tmp / "none").c_str()), 0);

    // Root may write anywhere: the access tests are only checked where they must hold.
    EXPECT_TRUE(NameIsWritable(page.c_str()));
    EXPECT_TRUE(NameDirWritable((tmp / "new.html").c_str()));
    EXPECT_FALSE(NameDirWritable("http://h/dir/new.html"));
    EXPECT_FALSE(NameDirWritable((tmp / "none/new.html").c_str()));
    if (geteuid() != 0) {
        EXPECT_FALSE(NameDirWritable((locked + "/new.html").c_str()));
    }
    chmod(locked.c_str(), 0700);
}

TEST(LocalFiles, MakeAndRemoveFoldersAndFiles) {
    TempFolder tmp;
    std::string dir = tmp / "made";
    ASSERT_EQ(NameMkdir(dir.c_str()), 0);
    EXPECT_TRUE(fsys_isdir(dir.c_str()));
    EXPECT_NE(NameMkdir(dir.c_str()), 0);
    std::string file = tmp.Write("made/a.htm", "x");
    EXPECT_NE(NameRmdir(dir.c_str()), 0);  // not empty
    EXPECT_NE(NameRemove(dir.c_str()), 0);  // a folder is not a file
    EXPECT_EQ(NameRemove(file.c_str()), 0);
    EXPECT_EQ(NameRmdir(dir.c_str()), 0);
    EXPECT_FALSE(NameExists(dir.c_str()));
}

TEST(LocalFiles, CurrentDirectoryComparesWithCaseIgnoringOneTrailingSeparator) {
    TempFolder tmp;
    std::string upper = tmp.MakeDir("Web");
    WorkingDir cwd(upper);
    EXPECT_TRUE(NameIsCurrentDir(upper.c_str()));
    EXPECT_TRUE(NameIsCurrentDir((upper + "/").c_str()));
    EXPECT_FALSE(NameIsCurrentDir((tmp / "web").c_str()));
    EXPECT_FALSE(NameIsCurrentDir(tmp.path().c_str()));
}

namespace {

struct Walk {
    std::vector<std::string> names;
    std::vector<bool> dirs;  // each entry tested by its relative name
    int nested = 0;
};

void Record(void* arg, const char* name) {
    auto* walk = static_cast<Walk*>(arg);
    walk->names.push_back(name);
    walk->dirs.push_back(fsys_isdir(name));
}

void RecordAndDescend(void* arg, const char* name) {
    Record(arg, name);
    std::string n = name;
    if (n != "." && n != ".." && fsys_isdir(name)) {
        Walk inner;
        static_cast<Walk*>(arg)->nested += NameWalkDir(name, Record, &inner);
    }
}

void RemoveFile(void*, const char* name) {
    if (!fsys_isdir(name)) NameRemove(name);
}

}  // namespace

TEST(LocalFiles, WalkListsEveryEntryWithTheFolderCurrentAndComesBack) {
    TempFolder tmp;
    tmp.Write("a.htm", "a");
    tmp.Write(".hidden", "h");
    tmp.Write("sub/b.htm", "b");
    WorkingDir cwd(tmp.MakeDir("elsewhere"));

    Walk walk;
    EXPECT_EQ(NameWalkDir(tmp.path().c_str(), RecordAndDescend, &walk), 6);
    std::vector<std::string> sorted = walk.names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{".", "..", ".hidden", "a.htm", "elsewhere", "sub"}));
    for (size_t i = 0; i < walk.names.size(); ++i) {
        bool dir = walk.names[i] == "." || walk.names[i] == ".." || walk.names[i] == "sub" ||
                   walk.names[i] == "elsewhere";
        EXPECT_EQ(walk.dirs[i], dir) << walk.names[i];
    }
    EXPECT_EQ(walk.nested, 3 + 2);  // sub: ".", "..", "b.htm"; elsewhere: ".", ".."
    EXPECT_TRUE(NameIsCurrentDir((tmp / "elsewhere").c_str()));

    EXPECT_EQ(NameWalkDir((tmp / "sub").c_str(), RemoveFile, nullptr), 3);
    EXPECT_FALSE(NameExists((tmp / "sub/b.htm").c_str()));
    EXPECT_EQ(NameWalkDir((tmp / "none").c_str(), Record, &walk), 0);
    EXPECT_TRUE(NameIsCurrentDir((tmp / "elsewhere").c_str()));
}

TEST(LocalFiles, PlatformFileTypesByMimeType) {
    struct Case {
        const char* path;
        const char* mime;
        const char* code;
    } cases[] = {
        {"a.htm", "text/html", "TEXT"},
        {"a.txt", "TEXT/plain", "TEXT"},
        {"a.qdx", "application/x-pelidoc", "TEXT"},
        {"a.ps", "application/postscript", "TEXT"},
        {"a.gif", "image/gif", "GIFf"},
        {"a.jpg", "image/jpeg", "JPEG"},
        {"a.mpg", "video/mpeg", "MPEG"},
        {"a.sit", "application/octet-stream", "SIT!"},
        {"a.SIT", "application/x-stuffit", "SIT!"},
        {"a.bin", "application/octet-stream", "????"},
        {"a.bin", nullptr, "????"},
    };
    for (const Case& c : cases) EXPECT_STREQ(NameFileTypeCode(c.path, c.mime), c.code) << c.path;

    TempFolder tmp;
    std::string page = tmp.Write("page.html", "<p>");
    NameSetFileType(page.c_str(), "text/html");  // the file keeps no such codes here
    EXPECT_TRUE(NameExists(page.c_str()));
}
