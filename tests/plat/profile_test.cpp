/*
 * Checks the INI file calls by writing files into a fresh temporary folder and comparing answers
 * and file bytes. Single keys go through GetPrivateProfileString, GetPrivateProfileInt and
 * WritePrivateProfileString, whole sections through PlatProfileReadSection and
 * WritePrivateProfileSection. The cases fix the rules both sides must share: names ignore case,
 * the first key of a name counts, one pair of quotes is dropped on reading, and a write that fails
 * leaves the old bytes in place. Several cases depend on the exact position of a line, so a change
 * in layout shows up here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/profile.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::TempFolder;
using namespace std::string_literals;

// Builds the string from the returned length, so a wrong count fails the comparison even if the
// buffer holds the right text.
std::string Get(const char* section, const char* key, const std::string& file, const char* dflt = "dflt") {
    char buf[512];
    uint32_t n = GetPrivateProfileString(section, key, dflt, buf, sizeof buf, file.c_str());
    return std::string(buf, n);
}

// A list answer with its NULs, up to and including the closing one.
std::string List(const char* section, const std::string& file) {
    char buf[512];
    uint32_t n = GetPrivateProfileString(section, nullptr, "ignored", buf, sizeof buf, file.c_str());
    // The returned count leaves out the closing NUL, hence n + 1. An empty list has the count 0
    // and gives a single NUL.
    return std::string(buf, n + 1);
}

// Counts what lies directly in the folder. The tests use it to see that no temporary file remains
// and no file was created.
size_t Entries(const std::string& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
}

}  // namespace

// The writes run in order on one file, which is then compared byte by byte, read back key by key,
// listed, and finally thinned out by deletes.
TEST(ProfileFiles, RoundTripWithTheWindowsRules) {
    TempFolder dir;
    std::string ini = dir.Path("pelicart.ini");
    EXPECT_EQ(Get("default", "NumEntries", ini), "dflt");  // no file yet

    struct Write {
        const char *section, *key, *value;
    } writes[] = {
        {"default", "default0", "http://a.test/ Fri Jun  9 09:45:02 1995"},
        {"default", "Title0", "A page"},
        {"default", "default1", " -Fri Jun  9 09:45:02 1995"},  // a label: the value begins with a blank
        {"default", "Title1", "\"Quoted\""},
        {"Debug", "aux", "1"},
        {"DEFAULT", "TITLE0", "Renamed"},  // the same key in other case: replaced in place
        {"default", "NumEntries", "2"},    // a new key goes to the end of its section
        {"default", "Title2", "two\r\nlines"},
    };
    // Stops at the first write that fails, since the expected text below needs them all.
    for (const Write& w : writes) ASSERT_TRUE(WritePrivateProfileString(w.section, w.key, w.value, ini.c_str()));
    // Title1 gets a second pair of quotes because reading drops one. TITLE0 takes the new spelling
    // but keeps its line. NumEntries and Title2 were written after [Debug] existed, so they go
    // above the blank line that parts the sections. Title2 ends at its line break.
    EXPECT_EQ(dir.Read("pelicart.ini"),
              "[default]\n"
              "default0=http://a.test/ Fri Jun  9 09:45:02 1995\n"
              "TITLE0=Renamed\n"
              "default1= -Fri Jun  9 09:45:02 1995\n"
              "Title1=\"\"Quoted\"\"\n"
              "NumEntries=2\n"
              "Title2=two\n"
              "\n"
              "[Debug]\n"
              "aux=1\n");

    struct Read {
        const char *section, *key, *expect;
    } reads[] = {
        {"Default", "title0", "Renamed"},
        {"default", "DEFAULT1", " -Fri Jun  9 09:45:02 1995"},
        {"default", "Title1", "\"Quoted\""},
        {"default", "Title2", "two"},
        {"debug", "AUX", "1"},
        {"default", "aux", "dflt"},
        {"nosection", "aux", "dflt"},
    };
    // The value of default1 comes back with its leading blank, and Title1 with just its own
    // quotes. The key aux exists under [Debug] alone, so asking [default] for it gives the
    // default.
    for (const Read& r : reads) EXPECT_EQ(Get(r.section, r.key, ini), r.expect) << r.section << "/" << r.key;
    // A null default counts as an empty string.
    EXPECT_EQ(Get("default", "missing", ini, nullptr), "");

    // A null key lists the keys in file order with the spelling now in the file. The "s" suffix
    // keeps the NULs inside the literal, which a plain C string would end at.
    EXPECT_EQ(List("DEFAULT", ini), "default0\0TITLE0\0default1\0Title1\0NumEntries\0Title2\0\0"s);
    // A null section lists the section names instead.
    EXPECT_EQ(List(nullptr, ini), "default\0Debug\0\0"s);
    EXPECT_EQ(List("nosection", ini), "\0"s);

    // A null value deletes the key, a null key the whole section.
    ASSERT_TRUE(WritePrivateProfileString("default", "title1", nullptr, ini.c_str()));
    EXPECT_EQ(Get("default", "Title1", ini), "dflt");
    ASSERT_TRUE(WritePrivateProfileString("DEBUG", nullptr, nullptr, ini.c_str()));
    EXPECT_EQ(Get("debug", "aux", ini), "dflt");
    // The header line has to go as well, not just the keys under it.
    EXPECT_EQ(dir.Read("pelicart.ini").find("Debug"), std::string::npos);
    EXPECT_EQ(Get("default", "NumEntries", ini), "2");

    // Names that could not be read back as written are refused.
    const char* badKeys[] = {"a=b", "[x]", ";x", " x", "x\n"};
    for (const char* key : badKeys) EXPECT_FALSE(WritePrivateProfileString("default", key, "v", ini.c_str())) << key;
    // The bracket would close the section name early and leave "a".
    EXPECT_FALSE(WritePrivateProfileString("a]b", "k", "v", ini.c_str()));
}

TEST(ProfileFiles, ReadersAcceptLfAndCrLfAndWritersKeepTheRest) {
    for (const char* eol : {"\n", "\r\n"}) {
        TempFolder dir;
        // Joins the same lines with the line end under test, so the input and the expected output
        // differ only where the test means them to.
        auto text = [eol](std::initializer_list<const char*> lines) {
            std::string s;
            for (const char* line : lines) s += std::string(line) + eol;
            return s;
        };
        std::string ini = dir.Write("corvanel.ini", text({"; switches", "[ Debug ]", "aux=1", "  Level = 7",
                                                          "trace=", "", "[other]", "aux=2"}));
        // Blanks inside the brackets of "[ Debug ]" are not part of the name. The aux=2 under
        // [other] must not be taken.
        EXPECT_EQ(Get("debug", "aux", ini), "1");
        EXPECT_EQ(Get("debug", "trace", ini), "");  // present and empty: not the default
        // The line is indented and has blanks around the equals sign; neither the name nor the
        // number may suffer from that.
        EXPECT_EQ(GetPrivateProfileInt("debug", "level", -1, ini.c_str()), 7);
        EXPECT_EQ(GetPrivateProfileInt("other", "aux", -1, ini.c_str()), 2);

        ASSERT_TRUE(WritePrivateProfileString("debug", "new", "x", ini.c_str()));
        // The new key goes behind the last key of its section, above the blank line, and ends like
        // the other lines of the file. Comments, odd spacing and other sections stay as they were.
        EXPECT_EQ(dir.Read("corvanel.ini"), text({"; switches", "[ Debug ]", "aux=1", "  Level = 7", "trace=",
                                                  "new=x", "", "[other]", "aux=2"}))
            << "line end " << (eol[0] == '\r' ? "CR LF" : "LF");
    }
}

TEST(ProfileFiles, AnswersAreCutToTheBuffer) {
    TempFolder dir;
    std::string ini = dir.Write("a.ini", "[s]\nkey=abcdef\none=1\ntwo=2\n");
    struct Case {
        const char* key;
        // The size told to the call. Each one is smaller than the real buffer, so there is a byte
        // behind it to watch.
        uint32_t size;
        std::string expect;  // the buffer up to the answer, and the NUL after it
        uint32_t answer;
    } cases[] = {
        {"key", 4, "abc\0"s, 3},
        {"key", 1, "\0"s, 0},
        {nullptr, 20, "key\0one\0two\0\0"s, 12},
        {nullptr, 7, "key\0o\0\0"s, 5},  // cut list: two NULs, answer size - 2
        {nullptr, 1, "\0"s, 0},
    };
    for (const Case& c : cases) {
        char buf[32];
        // Fills the buffer with a mark that no answer contains, so every byte the call touches can
        // be seen.
        std::memset(buf, '#', sizeof buf);
        uint32_t n = GetPrivateProfileString("s", c.key, "", buf, c.size, ini.c_str());
        // A single value cut to fit answers size - 1: with 4 bytes, "abc" and a NUL. A cut list
        // answers size - 2: with 7 bytes, "key", NUL, "o" and two NULs give 5.
        EXPECT_EQ(n, c.answer) << c.size;
        // Built with an explicit length, because the comparison has to include the NULs.
        EXPECT_EQ(std::string(buf, c.expect.size()), c.expect) << c.size;
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
    }
    // With no room at all the null buffer must not be written to.
    EXPECT_EQ(GetPrivateProfileString("s", "key", "", nullptr, 0, ini.c_str()), 0u);
}

// Reading takes the leading digits and stops at the first other character: "3x" is 3, while "x"
// and "-4" start with none and give 0. A number too large stops at INT32_MAX.
TEST(ProfileFiles, NumbersReadTheWindowsWay) {
    TempFolder dir;
    std::string ini = dir.Write("n.ini",
                                "[n]\nplain=12\nblank= 7\ntail=3x\nword=x\nminus=-4\nempty=\n"
                                "huge=99999999999\nquoted=\"5\"\n");
    struct Case {
        const char* key;
        int32_t expect;
    } cases[] = {{"plain", 12}, {"blank", 7},  {"tail", 3},          {"word", 0},   {"minus", 0},
                 {"empty", 0},  {"missing", -9}, {"huge", INT32_MAX}, {"quoted", 5}};
    // The default of -9 separates the two kinds of nothing: a key that is present but empty gives
    // 0, a key that is absent gives -9. Asking for "N" also shows that section names ignore case.
    for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileInt("N", c.key, -9, ini.c_str()), c.expect) << c.key;
    EXPECT_EQ(GetPrivateProfileInt("n", "plain", -9, dir.Path("none.ini").c_str()), -9);
}

// Each block puts a different obstacle in the way of the write, then checks the return value and
// what is left in the folder.
TEST(ProfileFiles, AFailedWriteLeavesTheOldFileWhole) {
    const std::string old = "[default]\nNumEntries=1\n";

    {  // the file's place holds a folder
        TempFolder dir;
        std::filesystem::create_directory(dir.Path("pelicart.ini"));
        dir.Write("pelicart.ini/keep", "kept");
        EXPECT_FALSE(WritePrivateProfileString("default", "k", "v", dir.Path("pelicart.ini").c_str()));
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path("pelicart.ini")));
        EXPECT_EQ(dir.Read("pelicart.ini/keep"), "kept");
        // The folder alone is left, with no temporary file beside it.
        EXPECT_EQ(Entries(dir.path()), 1u);
    }
    {  // a FIFO in the file's place: no hang, the default, and no write
        TempFolder dir;
        // Opening a FIFO normally blocks until the other end is opened, and nobody opens it here,
        // so the calls must notice that it is not a regular file.
        ASSERT_EQ(mkfifo(dir.Path("pelicart.ini").c_str(), 0600), 0);
        EXPECT_EQ(Get("default", "NumEntries", dir.Path("pelicart.ini")), "dflt");
        EXPECT_FALSE(WritePrivateProfileString("default", "k", "v", dir.Path("pelicart.ini").c_str()));
    }
    {  // the folder is missing
        TempFolder dir;
        EXPECT_FALSE(WritePrivateProfileString("default", "k", "v", dir.Path("gone/pelicart.ini").c_str()));
        // The missing folder must not be created on the way.
        EXPECT_EQ(Entries(dir.path()), 0u);
    }
    {  // the new text cannot be written whole: the system's file size limit stops it
        TempFolder dir;
        std::string ini = dir.Write("pelicart.ini", old);
        // Starts as true, so the check below passes only if the write itself answered false.
        bool written = true;
        {
            // The old text has 23 bytes, so the limit is 39: the old file fits, while the
            // 4096-byte value does not. The inner block lifts the limit before the checks.
            testsupport::FileSizeLimit limit(old.size() + 16);
            ASSERT_TRUE(limit.ok());
            written = WritePrivateProfileString("default", "Title0", std::string(4096, 'x').c_str(), ini.c_str());
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(dir.Read("pelicart.ini"), old);
        EXPECT_EQ(Entries(dir.path()), 1u) << "the temporary file was left behind";
    }
}

// Replacing a file by renaming a new one over it would turn the link into a plain file and could
// lose the mode; neither may happen.
TEST(ProfileFiles, ARewriteKeepsTheFileModeAndGoesThroughALink) {
    TempFolder dir;
    // The mode differs from the usual 0644, so a rewrite that fell back to a common default would
    // show.
    std::string real = dir.Write("real.ini", "[s]\nk=1\n", 0640);
    std::filesystem::create_symlink(real, dir.Path("link.ini"));
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", dir.Path("link.ini").c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.ini")));
    EXPECT_EQ(dir.Read("real.ini"), "[s]\nk=2\n");
    struct stat st;
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // The mask removes the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ProfileFiles, BareNamesLiveInTheProfileFolder) {
    TempFolder dir;
    // Sets the folder for names given without a path. The setting outlasts the calls, so it is
    // taken back below before the temporary folder goes.
    PlatSetProfileDir(dir.path().c_str());
    EXPECT_TRUE(WritePrivateProfileString("debug", "aux", "1", "corvanel.ini"));
    EXPECT_EQ(GetPrivateProfileInt("debug", "aux", 0, "corvanel.ini"), 1);
    PlatSetProfileDir(nullptr);
    EXPECT_EQ(dir.Read("corvanel.ini"), "[debug]\naux=1\n");
}

TEST(ProfileSections, AreReadAsTheKeyReadsSeeThem) {
    TempFolder dir;
    std::string ini = dir.Write("pelicart.ini",
                                "[Default]\r\nk1=one\r\n; a comment\r\nK1=shadowed\r\n k2 = \"two\" \r\n"
                                "[other]\r\nk3=three\r\n[DEFAULT]\r\nk3=later\r\nk1=again\r\n");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The first key of each name, from every section of the name; one pair
    // of quotes dropped, the value's own blanks kept.
    EXPECT_EQ(PlatProfileReadSection("default", ini.c_str()),
              (Pairs{{"k1", "one"}, {"k2", " \"two\" "}, {"k3", "later"}}));
    EXPECT_EQ(PlatProfileReadSection("none", ini.c_str()), Pairs{});
    // A missing file and a missing section both give an empty list rather than an error.
    EXPECT_EQ(PlatProfileReadSection("default", dir.Path("missing.ini").c_str()), Pairs{});
}

TEST(ProfileSections, AreReplacedWholeInOneRewrite) {
    struct Case {
        const char* name;
        std::string before;
        // Each "key=value" ends with a NUL, and one more NUL closes the list.
        std::string pairs;  // NUL-separated as given
        // Kept apart from pairs, as an empty list and a null list differ: the first leaves the
        // header standing, the second removes it.
        bool null;          // a null list: the section goes
        std::string after;
    };
    const Case cases[] = {
        {"older keys go, the section keeps its place and its comments",
         "[a]\nx=1\n\n[default]\n;kept\nold0=a\nold1=b\n\n[b]\ny=2\n", "new0=A\0NumEntries=1\0\0"s, false,
         "[a]\nx=1\n\n[default]\nnew0=A\nNumEntries=1\n;kept\n\n[b]\ny=2\n"},
        {"a missing section is added at the end", "[a]\nx=1\n", "k=v\0\0"s, false, "[a]\nx=1\n\n[default]\nk=v\n"},
        {"the keys of every section of the name go", "[default]\na=1\n[b]\ny=2\n[Default]\nc=3\n", "d=4\0\0"s,
         false, "[default]\nd=4\n[b]\ny=2\n[Default]\n"},
        {"an empty list empties it", "[default]\na=1\n", "\0"s, false, "[default]\n"},
        {"a null list deletes it", "[default]\na=1\n[b]\ny=2\n", "", true, "[b]\ny=2\n"},
        {"a value that would lose its quotes keeps them, a line end stops it", "",
         "t=\"q\"\0u=one\r\ntwo\0\0"s, false, "[default]\nt=\"\"q\"\"\nu=one\n"},
    };
    // New keys go directly under the first header of the name, ahead of a comment that was there.
    // A second section of the same name loses its keys but keeps its header.
    for (const Case& c : cases) {
        TempFolder dir;
        std::string ini = dir.Write("pelicart.ini", c.before);
        // The list is passed as a bare pointer, so its end is found by the closing NUL alone.
        EXPECT_TRUE(WritePrivateProfileSection("default", c.null ? nullptr : c.pairs.data(), ini.c_str())) << c.name;
        EXPECT_EQ(dir.Read("pelicart.ini"), c.after) << c.name;
    }
}

TEST(ProfileSections, AListThatCannotBeStoredWritesNothing) {
    TempFolder dir;
    const std::string old = "[default]\na=1\n";
    std::string ini = dir.Write("pelicart.ini", old);
    // In turn: an entry without an equals sign, an empty key, a key that would read as a header,
    // and a key ending in a blank. The last list starts with a good entry, so the whole list has
    // to be checked before anything is written.
    for (const std::string& pairs : {"no equals sign\0\0"s, "=value\0\0"s, "[key=v\0\0"s, "good=1\0bad key =2\0\0"s})
        EXPECT_FALSE(WritePrivateProfileSection("default", pairs.data(), ini.c_str())) << pairs;
    EXPECT_FALSE(WritePrivateProfileSection("bad]name", "k=v\0\0", ini.c_str()));
    EXPECT_EQ(dir.Read("pelicart.ini"), old);
    bool written = true;
    {
        // The old text is 14 bytes, so the limit is 30 and the long value cannot be written whole.
        testsupport::FileSizeLimit limit(old.size() + 16);
        ASSERT_TRUE(limit.ok());
        written = WritePrivateProfileSection("default", ("k=" + std::string(4096, 'x') + "\0\0"s).data(), ini.c_str());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(dir.Read("pelicart.ini"), old);
    EXPECT_EQ(Entries(dir.path()), 1u);
}
