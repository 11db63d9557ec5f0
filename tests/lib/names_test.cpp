/*
 * Pins down how names, both URLs and local paths, are classified, split, joined, resolved, made
 * canonical and compared. The calls work on plain C strings, and those that build a name write
 * into a buffer of stated size and leave it empty when the result doesn't fit. Success is reported
 * in different ways: some calls return the buffer or null, NameNthPart returns true, and
 * NameResolveRelative returns false. The tables give URLs and local names side by side because
 * several rules differ between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/xlocal/names.h"
#include "tests/support/tempfolder.h"

// "s:" stands for a scheme outside the known prefixes, so that only the ":/"
// and "://" rules apply to it.

TEST(NameKinds, UrlsByPrefixOrByAMarkerBeforeAnySlash) {
    // The two flags are separate: "http:anything" and "s:/host" are URLs without counting as
    // having a scheme, while "mailto:" and "news:" count even with no slashes after them.
    struct Case {
        const char* name;
        bool url;
        bool scheme;
    } cases[] = {
        {"http:anything", true, false},
        {"http://h/p", true, true},
        {"ftp:x", true, false},
        {"mailto:ann@example.org", true, true},
        {"news:comp.lang", true, true},
        {"pop:box", true, true},
        {"s://host/", true, true},
        {"s:/host", true, false},
        {"HTTP:x", false, false},  // the prefixes are matched with case
        {"/srv/www/a:/b", false, false},
        {"dir/s://x", false, false},
        {"c:\\dir\\page.htm", false, false},
        {"page.htm", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameIsUrl(c.name), c.url) << c.name;
        EXPECT_EQ(NameHasScheme(c.name), c.scheme) << c.name;
    }
    // A drive letter has no meaning here, so "c:/dir" is reported as having no drive.
    EXPECT_FALSE(NameHasDrive("c:/dir"));
    // Null is an accepted argument and is simply not a URL.
    EXPECT_FALSE(NameIsUrl(nullptr));
}

TEST(NameParts, LastComponentAndLastPart) {
    struct Case {
        const char* name;
        const char* last;
        const char* last_part;
    } cases[] = {
        {"s://h/dir/", "", "dir/"},
        {"s://h/dir/a.htm", "a.htm", "a.htm"},
        {"/home/ann/page.html", "page.html", "page.html"},
        {"page.html", "page.html", "page.html"},
        {"dir/", "", "dir/"},
        {"/", "", "/"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(NameLast(c.name), c.last) << c.name;
        EXPECT_STREQ(NameLastUrl(c.name, true), c.last) << c.name;
        EXPECT_STREQ(NameLastPart(c.name), c.last_part) << c.name;
    }
    EXPECT_TRUE(NameEndsWithSep("s://h/dir/"));
    EXPECT_FALSE(NameEndsWithSep("s://h/dir"));
    EXPECT_FALSE(NameEndsWithSep(""));
}

TEST(NameParts, NoFileForAFolderOrABareWebHost) {
    struct Case {
        const char* name;
        bool no_file;
    } cases[] = {
        {"http://www.example.org", true},
        {"FTP://ftp.example.org", true},
        {"http://www.example.org/", true},
        {"http://www.example.org/a.htm", false},
        {"s://host", false},
        {"/home/ann/", true},
        {"/home/ann", false},
    };
    for (const Case& c : cases) EXPECT_EQ(NameHasNoFile(c.name), c.no_file) << c.name;
}

TEST(NameBuilding, JoinAndReplaceLast) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"s://h/dir", "a.htm", "s://h/dir/a.htm"},
        {"/home/ann/", "a.htm", "/home/ann/a.htm"},  // no second separator
        {"/home/ann", "a.htm", "/home/ann/a.htm"},
        {"", "a.htm", "a.htm"},
        {nullptr, "a.htm", "a.htm"},
        {"/", "etc", "/etc"},
    };
    for (const Case& c : cases) {
        char buf[64];
        EXPECT_STREQ(NameJoin(c.folder, c.name, buf, sizeof buf), c.joined) << c.name;
    }
    char buf[64] = "s://h/dir";
    // The folder and the output are the same buffer, so NameJoin must not clear or overwrite its
    // output before it has used the folder.
    EXPECT_STREQ(NameJoin(buf, "a.htm", buf, sizeof buf), "s://h/dir/a.htm");  // in place

    EXPECT_STREQ(NameReplaceLast("s://h/d/old.htm", "new.htm", buf, sizeof buf), "s://h/d/new.htm");
    EXPECT_STREQ(NameReplaceLast("old.htm", "new.htm", buf, sizeof buf), "new.htm");
    // The last component of "/d/" is empty, so replacing it amounts to appending.
    EXPECT_STREQ(NameReplaceLast("/d/", "x", buf, sizeof buf), "/d/x");
}

TEST(NameBuilding, ANameThatDoesNotFitIsRefusedNotCut) {
    char buf[12] = "junk";
    // "/home/a.htm" is 11 characters: it fits in 12 bytes, one more does not.
    EXPECT_EQ(NameJoin("/home", "a.htm", buf, 12), buf);
    // "/home/ab.htm" is 12 characters and needs 13 bytes with its null. The buffer still holds the
    // result of the join before, so the empty string checked next shows that a refusal clears it.
    EXPECT_EQ(NameJoin("/home", "ab.htm", buf, 12), nullptr);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(NameReplaceLast("/home/a.htm", "abc.htm", buf, 12), nullptr);
    EXPECT_STREQ(buf, "");
    // True means failure here, the reverse of NameNthPart below.
    EXPECT_TRUE(NameResolveRelative("/home", "ab.htm", buf, 12));
    EXPECT_STREQ(buf, "");
    // Part 0 is "/", part 1 "home" and part 2 the 13-character name, so the part exists and false
    // means that it doesn't fit.
    EXPECT_FALSE(NameNthPart("/home/averylongname", 2, buf, 12));
    EXPECT_STREQ(buf, "");
    // The canonical form is again "/home/ab.htm", one byte too long for the buffer.
    EXPECT_EQ(NameCanonical("/home/../home/ab.htm", buf, 12), nullptr);
    EXPECT_STREQ(buf, "");
}

TEST(NameBuilding, ResolveRelativeClimbsOneComponentButNotOverTheHostOrRoot) {
    struct Case {
        const char* base;
        const char* name;
        const char* result;
    } cases[] = {
        {"s://h/a/b", "..", "s://h/a"},
        {"s://h/a/b/", "..", "s://h/a"},  // the trailing separator is not a component
        {"s://h", "..", "s://h"},          // the slashes of "://" are not components
        {"s://h/", "..", "s://h/"},
        {"/home/ann/web", "..", "/home/ann"},
        {"/home", "..", "/"},
        {"/", "..", "/"},
        {"page", "..", "page"},
        {"s://h/a", "b.htm", "s://h/a/b.htm"},
        {"/home/ann", "b.htm", "/home/ann/b.htm"},
    };
    for (const Case& c : cases) {
        char buf[64];
        EXPECT_FALSE(NameResolveRelative(c.base, c.name, buf, sizeof buf)) << c.base;
        EXPECT_STREQ(buf, c.result) << c.base << " " << c.name;
    }
}

TEST(NameParts, NthPartWalksHostThenComponents) {
    struct Case {
        const char* name;
        std::vector<std::string> parts;
    } cases[] = {
        {"s://h/a/b", {"s://h/", "a", "b"}},
        {"s://h//a/b/", {"s://h/", "a", "b"}},
        {"s://h", {"s://h"}},
        {"/home/ann/web/", {"/", "home", "ann", "web"}},
        {"web/pages", {"web", "pages"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        char buf[64];
        for (size_t i = 0; i < c.parts.size(); ++i) {
            ASSERT_TRUE(NameNthPart(c.name, static_cast<int>(i), buf, sizeof buf)) << c.name << " " << i;
            EXPECT_EQ(buf, c.parts[i]) << c.name << " " << i;
        }
        // The index one past the last part must fail, which is how a caller walking upwards from 0
        // knows where to stop. For the empty name that is index 0.
        EXPECT_FALSE(NameNthPart(c.name, static_cast<int>(c.parts.size()), buf, sizeof buf)) << c.name;
    }
}

TEST(NameCanonical, AbsoluteWithoutDotsOrRepeatsKeepingCaseAndUrlsCopied) {
    testsupport::TempFolder tmp;
    // Relative names are resolved against the current directory, so the expected values for
    // "Page.htm" and "." hold only while the temporary folder is current. Being declared after
    // tmp, this object is destroyed before it.
    testsupport::WorkingDir cwd(tmp.path());
    struct Case {
        const char* name;
        std::string canon;
    } cases[] = {
        {"/Home/Ann/./Web//Page.HTML", "/Home/Ann/Web/Page.HTML"},
        {"/a/b/../c", "/a/c"},
        {"/../../etc", "/etc"},
        {"/a/b/", "/a/b/"},
        {"/", "/"},
        {"Page.htm", tmp.path() + "/Page.htm"},
        {"sub/../x/", tmp.path() + "/x/"},
        {".", tmp.path()},
        {"HTTP://H/A/../B", "HTTP://H/A/../B"},  // a URL is copied
        {"s://H/A/../B", "s://H/A/../B"},
        {"", ""},
    };
    // ".." at the root stays at the root, so "/../../etc" is "/etc". A trailing separator
    // survives, and an empty name stays empty instead of turning into the current directory.
    for (const Case& c : cases) {
        char buf[512];
        EXPECT_EQ(NameCanonical(c.name, buf, sizeof buf), buf) << c.name;
        EXPECT_EQ(buf, c.canon) << c.name;
    }
    // An array and not a literal, because NameLower changes the text it is given.
    char text[] = "Page.HTM";
    EXPECT_STREQ(NameLower(text), "page.htm");
}

TEST(NameCompare, EveryNameComparesWithCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
        bool same_dir;
        bool same_dir_loose;
    } cases[] = {
        {"s://h/d/", "s://h/d", true, false, false},
        {"s://h/d/a", "s://h/d/b", false, true, true},
        {"s://h/D/a", "s://h/d/a", false, false, false},
        {"/home/Ann/a", "/home/ann/a", false, false, false},  // local names keep their case
        {"/home/ann/a", "/home/ann/a/", true, false, false},
        {"a.htm", "/home/ann/b.htm", false, false, true},     // a bare name matches any folder
        {"s://host", "s://other", false, true, false},        // a bare host matches none
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameSame(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(NameSameDir(c.a, c.b), c.same_dir) << c.a << " " << c.b;
        EXPECT_EQ(NameSameDirLoose(c.a, c.b), c.same_dir_loose) << c.a << " " << c.b;
    }
    EXPECT_EQ(NameCompare("/a/b", "/a/b"), 0);
    EXPECT_NE(NameCompare("/a/B", "/a/b"), 0);
    // The sign gives an order as well, so the result can serve for sorting.
    EXPECT_LT(NameCompare("s://h/a", "s://h/b"), 0);
}

// The folder may be written with or without its trailing separator, and "." holds a bare name. A
// file one level further down is not in the folder, and a local path never matches a URL folder
// even when the path text is alike.
TEST(NameCompare, InDirMeansDirectlyInTheFolderAndOfTheSameKind) {
    struct Case {
        const char* name;
        const char* folder;
        bool in;
    } cases[] = {
        {"s://h/d/a.htm", "s://h/d", true},
        {"s://h/d/a.htm", "s://h/d/", true},
        {"s://h/d/e/a.htm", "s://h/d", false},
        {"s://h/D/a.htm", "s://h/d", false},
        {"/home/ann/a.htm", "/home/ann", true},
        {"/a.htm", "/", true},
        {"a.htm", ".", true},
        {"/home/ann/a.htm", "s://h/home/ann", false},
    };
    for (const Case& c : cases) EXPECT_EQ(NameIsInDir(c.name, c.folder), c.in) << c.name << " " << c.folder;
}
