#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/xlocal/tempdir.h"

TEST(TempFiles, AreFreshFilesInAPrivateFolderWithTheirExtension) {
    const char* dir = NameTempDir();
    ASSERT_NE(dir, nullptr);
    struct stat st;
    ASSERT_EQ(stat(dir, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::set<std::string> names;
    struct Case {
        const char* ext;
        const char* expect;
    } cases[] = {{".gif", ".gif"}, {".html", ".html"}, {nullptr, ".tmp"}, {"", ".tmp"},
                 {"/../x", ".tmp"}, {".a b", ".tmp"}, {".tmp", ".tmp"}};
    for (const Case& c : cases) {
        char buf[512];
        ASSERT_EQ(NameTempFile(buf, sizeof buf, c.ext), buf);
        std::string path = buf;
        EXPECT_EQ(path.substr(0, std::string(dir).size() + 1), std::string(dir) + "/");
        EXPECT_EQ(path.substr(path.size() - std::string(c.expect).size()), c.expect);
        EXPECT_EQ(path.find('/', std::string(dir).size() + 1), std::string::npos);
        EXPECT_EQ(access(buf, F_OK), 0);  // made, so no other can take the name
        names.insert(path);
        unlink(buf);
    }
    EXPECT_EQ(names.size(), std::size(cases));
}

TEST(TempFiles, APathThatDoesNotFitIsRefusedAndLeavesNoFile) {
    char small[8] = "x";
    EXPECT_EQ(NameTempFile(small, sizeof small, ".tmp"), nullptr);
    EXPECT_STREQ(small, "");
}
