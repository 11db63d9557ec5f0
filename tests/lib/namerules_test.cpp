/*
 * Checks the limits a file name must meet under each kind, and the calls that test, repair and
 * invent names to meet them. NameRules supplies the limits, NameIsInvalid judges a name by its
 * last component, and NameMakeValid rewrites that component in place. The tables run the same
 * kinds through each call, and a repaired name is passed back to the check, so repair and check
 * must agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/xlocal/namerules.h"

TEST(NameRules, KindsByNameAndByRequest) {
    struct Case {
        const char* name;
        int kind;
        bool unlimited;
        int max_len;
        int max_ext;
    } cases[] = {
        {"/home/ann/a.htm", -1, false, 255, -1},  // local names are long names here
        {"s://h/a.htm", -1, false, 255, -1},
        {"s://h/a.htm", 0, false, 8, 3},
        {"s://h/a.htm", 0, true, 255, -1},        // URLs unlimited
        {"s://h/a.htm", 1, false, 30, -1},
        {"/home/ann/a.htm", 0, false, 8, 3},      // a Sitebox's 8.3 name type
        {"/home/ann/a.htm", 0, true, 8, 3},       // the flag is for URLs only
    };
    for (const Case& c : cases) {
        int max_len = 0, max_ext = 0;
        const char* forbidden = NameRules(c.name, c.kind, &max_len, &max_ext, c.unlimited);
        EXPECT_EQ(max_len, c.max_len) << c.name << " " << c.kind;
        EXPECT_EQ(max_ext, c.max_ext) << c.name << " " << c.kind;
        // Ties the returned character set to the limits: capital A is among the forbidden
        // characters exactly in the rows with a three-letter extension limit.
        EXPECT_EQ(std::string(forbidden).find('A') != std::string::npos, c.max_ext == 3);
    }
}

TEST(NameRules, InvalidNamesUnderEachKind) {
    struct Case {
        const char* name;
        int kind;
        bool invalid;
        const char* after;  // the name after the test (kind 0 lowers it)
    } cases[] = {
        {"readme.txt", 0, false, "readme.txt"},
        {"abcdefghijkl.htm", 0, true, "abcdefghijkl.htm"},
        {"a.b.c", 0, true, "a.b.c"},
        {"my-page.htm", 0, true, "my-page.htm"},
        {"/d/Page.htm", 0, false, "/d/page.htm"},
        {"/d/Page.HTML", 0, true, "/d/page.html"},
        {"/d/Page.htm", -1, false, "/d/Page.htm"},  // only kind 0 lowers
        {"s://h/My Page.htm", 2, true, "s://h/My Page.htm"},
        {"s://h/my-page.html", 2, false, "s://h/my-page.html"},
        {"s://h/a:b", 1, true, "s://h/a:b"},
        {"s://h/abcdefghijabcdefghijabcdefghij", 1, false, "s://h/abcdefghijabcdefghijabcdefghij"},
        {"s://h/abcdefghijabcdefghijabcdefghijk", 1, true, "s://h/abcdefghijabcdefghijabcdefghijk"},
        {"s://h/tab\there", 2, true, "s://h/tab\there"},
        {"s://h/caf\xE9", 2, true, "s://h/caf\xE9"},
        {"MAILTO:Ann Smith", 0, false, "MAILTO:Ann Smith"},
        {"s://h/d/", 0, false, "s://h/d/"},  // no last component to break a rule
    };
    for (const Case& c : cases) {
        // NameIsInvalid takes a writable buffer because kind 0 lowers the name even when it then
        // refuses it, as "/d/Page.HTML" shows. Each row therefore works on its own copy.
        std::string name = c.name;
        EXPECT_EQ(NameIsInvalid(name.data(), c.kind, false), c.invalid) << c.name;
        EXPECT_EQ(name, c.after) << c.name;
    }
}

// Shortening goes in steps and stops once the name fits. Doubled letters go first: "bookkeeping"
// loses o, k and e and is 8 long. Then vowels go from the end: "information" loses o, i, a and
// becomes "informtn". What is still too long is cut: "abcdefghijkl" without vowels is "bcdfghjkl",
// cut to "bcdfghjk".
TEST(NameRules, MadeValidNamesFollowTheirKind) {
    struct Case {
        const char* name;
        int kind;
        const char* valid;
    } cases[] = {
        {"bookkeeping.html", 0, "bokeping.htm"},
        {"my page.html", 0, "mypage.htm"},
        {"/d/a.b.c", 0, "/d/ab.c"},
        {"/d/abcdefghijkl", 0, "bcdfghjk"},
        {"s://h/information.jpeg", 0, "informtn.jpg"},
        {"s://h/my page&more.htm", 2, "s://h/mypagemore.htm"},
        {"s://h/aaaabbbbccccddddeeeeffffgggghhhh", 1, "s://h/aaaabbbbccccddddeeeeffffgggghh"},
        {"s://h/a-very-long-name-indeed-for-thirty.html", 1,
         "s://h/a-vry-lng-nm-ndd-fr-thrty.html"},
        {"s://h/" "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop.h", 1,
         "s://h/bcdfghjklmnpqrstvwxyzbcdfghj.h"},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        NameMakeValid(name.data(), c.kind, false);
        std::string expect = c.valid;
        // An expected value without a slash is only the last component, so the folder part of the
        // input is put in front: "/d/abcdefghijkl" gives "/d/" plus "bcdfghjk".
        if (expect.find('/') == std::string::npos) {
            size_t sep = std::string(c.name).rfind('/');
            expect = std::string(c.name).substr(0, sep == std::string::npos ? 0 : sep + 1) + expect;
        }
        // Compares up to the terminating null, since shortening in place leaves the std::string's
        // own size as it was.
        EXPECT_EQ(name.c_str(), expect) << c.name;
        EXPECT_FALSE(NameIsInvalid(name.data(), c.kind, false)) << name;
    }
}

TEST(NameRules, ShortNamesFromUrls) {
    struct Case {
        const char* url;
        int kind;
        const char* name;
    } cases[] = {
        {"http://www.example.org/docs/Intro.html", 0, "Intro.html"},  // the file part, as it is
        {"http://www.example.org", 0, "example.htm"},
        {"http://www.example.org/", 2, "example.html"},
        {"http://example.org/", 2, "example.html"},
        {"http://www.example.org/Docs/", 0, "docs.htm"},
        {"http://www.example.org/Docs/", 2, "Docs.html"},
        {"ftp://ftp.example.org", 1, "example.html"},
    };
    for (const Case& c : cases) {
        char buf[64];
        EXPECT_STREQ(NameShortFromUrl(c.url, buf, sizeof buf, c.kind), c.name) << c.url;
    }
    char small[10];
    // "example" leaves 2 bytes of room: no ".html" is added.
    EXPECT_STREQ(NameShortFromUrl("http://www.example.org/", small, sizeof small, 2), "example");
    // The 17-character host label can't fit in 10 bytes, and the result is empty, not a cut name.
    EXPECT_STREQ(NameShortFromUrl("http://www.averylonghostname.org/", small, sizeof small, 2), "");
}
