#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/xlocal/tempdir.h"
#include "tests/support/tempfolder.h"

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

namespace {

volatile sig_atomic_t g_handled = 0;
void NoteSignal(int) { g_handled = 1; }

// In the child: the private folder under parent with a file of a megabyte in
// it (what a cut transfer leaves), then the signal.
void EndWithSignal(const std::string& parent, int sig, bool ownHandler) {
    if (ownHandler) std::signal(sig, NoteSignal);
    setenv("TMPDIR", parent.c_str(), 1);
    char path[4096];
    if (!NameTempFile(path, sizeof path)) std::_Exit(90);
    FILE* f = std::fopen(path, "wb");
    std::string megabyte(1 << 20, 'm');
    if (!f || std::fwrite(megabyte.data(), 1, megabyte.size(), f) != megabyte.size()) std::_Exit(91);
    std::fclose(f);
    std::raise(sig);
    // A handler of the program's own ran instead: a normal exit follows.
    std::exit(g_handled ? 0 : 92);
}

bool IsEmpty(const std::string& folder) { return std::filesystem::is_empty(folder); }

}  // namespace

TEST(TempFiles, TheFolderGoesWhenASignalEndsTheProgram) {
    // The child runs this test again from its start in a fresh process, whose
    // private folder is its own; it finds the parent's folder through the
    // environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<testsupport::TempFolder> made;
    const char* shared = std::getenv("PELICARTE_SIGNAL_TEST_DIR");
    if (!shared) {
        made = std::make_unique<testsupport::TempFolder>();
        setenv("PELICARTE_SIGNAL_TEST_DIR", made->path().c_str(), 1);
        shared = std::getenv("PELICARTE_SIGNAL_TEST_DIR");
    }
    const std::string base = shared;
    struct Case {
        const char* name;
        int sig;
        bool ownHandler;  // the program handles the signal itself and exits normally
    } cases[] = {
        {"term", SIGTERM, false},
        {"hup", SIGHUP, false},
        {"int", SIGINT, false},
        {"term-handled", SIGTERM, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string parent = base + "/" + c.name;
        std::filesystem::create_directories(parent);
        if (c.ownHandler) {
            EXPECT_EXIT(EndWithSignal(parent, c.sig, true), testing::ExitedWithCode(0), "");
        } else {
            EXPECT_EXIT(EndWithSignal(parent, c.sig, false), testing::KilledBySignal(c.sig), "");
        }
        EXPECT_TRUE(IsEmpty(parent)) << "the private folder outlived the signal";
    }
    unsetenv("PELICARTE_SIGNAL_TEST_DIR");
}
