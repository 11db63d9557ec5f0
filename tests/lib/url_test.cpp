#include <gtest/gtest.h>

#include <string>

#include "lib/url.h"
#include "tests/support/tempfolder.h"

namespace {

struct Case {
    const char* link;
    const char* doc;
    const char* base;
    std::string out;
    std::string frag;
};

void Check(const Case& c) {
    char out[600], frag[256] = "junk";
    ASSERT_EQ(UrlResolve(c.link, c.doc, c.base, out, sizeof out, frag, sizeof frag), out)
        << c.link << " in " << (c.doc ? c.doc : "-");
    EXPECT_EQ(out, c.out) << c.link << " in " << (c.doc ? c.doc : "-") << " base " << (c.base ? c.base : "-");
    EXPECT_EQ(frag, c.frag) << c.link;
}

}  // namespace

TEST(UrlResolve, WebLinksAgainstAPage) {
    const char* page = "http://h/a/b/page.html";
    Case cases[] = {
        {"#sec", page, nullptr, page, "sec"},
        {"", page, nullptr, page, ""},
        {"x.html", page, nullptr, "http://h/a/b/x.html", ""},
        {"x.html#top", page, nullptr, "http://h/a/b/x.html", "top"},
        {"x", "http://h", nullptr, "http://h/x", ""},           // bare host
        {"/x/y", page, nullptr, "http://h/x/y", ""},           // '/' replaces the path
        {"/x", "http://h", nullptr, "http://h/x", ""},
        {"x", "http://h/~ann", nullptr, "http://h/~ann/x", ""},  // a user folder
        {"x", "http://h/d/~ann", nullptr, "http://h/d/~ann/x", ""},
        {"mailto:ann@example.org", page, nullptr, "mailto:ann@example.org", ""},
        {"http://other/a/../b#f", page, nullptr, "http://other/b", "f"},
        {"s://other/p", page, nullptr, "s://other/p", ""},
        {"a:b", page, nullptr, "http://h/a/b/a:b", ""},
        {"a\\b.htm", page, nullptr, "http://h/a/b/a\\b.htm", ""},  // a backslash is a character
    };
    for (const Case& c : cases) Check(c);
}

TEST(UrlResolve, SchemeRelativeLinksTakeTheBaseHost) {
    const char* page = "http://h/d/page.html";
    Case cases[] = {
        {"http:x.html", page, nullptr, "http://h/d/x.html", ""},
        {"http:/x.html", page, nullptr, "http://h/x.html", ""},
        {"ftp:x.html", page, nullptr, "ftp://h/d/x.html", ""},  // the link keeps its scheme
        {"http:x", "http://h", nullptr, "http://h/x", ""},
        {"http:/x", "http://h", nullptr, "http://h/x", ""},
        {"http:x", "/home/ann/page.html", nullptr, "/home/ann/http:x", ""},  // no host to take
    };
    for (const Case& c : cases) Check(c);
}

TEST(UrlResolve, DotSegmentsNeverClimbAboveTheHost) {
    const char* root = "http://h/";
    Case cases[] = {
        {"/a/./b", root, nullptr, "http://h/a/b", ""},
        {"/a/b/../c", root, nullptr, "http://h/a/c", ""},
        {"/a/b/..", root, nullptr, "http://h/a", ""},
        {"/a/.", root, nullptr, "http://h/a/", ""},
        {"x/./y/./", "http://h/d/p", nullptr, "http://h/d/x/y/", ""},
        {"../x", "http://h/p", nullptr, "http://h/../x", ""},  // a '..' after the host stays
        {"../../x", "http://h/a/b", nullptr, "http://h/../x", ""},
        {"../a/../b", "http://h/p", nullptr, "http://h/../b", ""},
        {"/a//../b", root, nullptr, "http://h/a/b", ""},
        {"news:a/../b", root, nullptr, "news:a/../b", ""},  // no scheme is climbed over
    };
    for (const Case& c : cases) Check(c);
}

TEST(UrlResolve, BaseHrefOnlyWhenAbsolute) {
    const char* page = "http://h/d/page.html";
    Case cases[] = {
        {"x", page, "http://mirror/m/", "http://mirror/m/x", ""},
        {"x", page, "other/dir/", "http://h/d/x", ""},  // a relative BASE HREF is ignored
        {"x", page, "/base/dir/", "http://h/base/dir/x", ""},  // on the page's own host
        {"x", nullptr, "http://mirror/m/", "http://mirror/m/x", ""},
        {"x", "/home/ann/page.html", "/home/ann/other/", "/home/ann/other/x", ""},
    };
    for (const Case& c : cases) Check(c);
}

TEST(UrlResolve, LocalLinksBecomeCanonicalPaths) {
    testsupport::TempFolder tmp;
    testsupport::WorkingDir cwd(tmp.path());
    const char* page = "/home/Ann/web/page.html";
    Case cases[] = {
        {"img/a.gif", page, nullptr, "/home/Ann/web/img/a.gif", ""},
        {"../x.html#top", page, nullptr, "/home/Ann/x.html", "top"},
        {"/etc/motd", page, nullptr, "/etc/motd", ""},  // an absolute path is kept
        {"/a/./b/../c", page, nullptr, "/a/c", ""},
        {"#top", page, nullptr, page, "top"},
        {"x.gif", "page.html", nullptr, tmp.path() + "/x.gif", ""},  // no folder in the base
        {"http://h/x", page, nullptr, "http://h/x", ""},
    };
    for (const Case& c : cases) Check(c);
}

TEST(UrlResolve, WithoutABaseTheLinkIsCopiedWhole) {
    Case cases[] = {
        {"page.html#top", nullptr, nullptr, "page.html#top", ""},
        {"web/../x", nullptr, nullptr, "web/../x", ""},
        {"http://h/a/../b", nullptr, nullptr, "http://h/a/../b", ""},
    };
    for (const Case& c : cases) Check(c);
}

TEST(UrlResolve, RefusesAResultThatDoesNotFitAndDropsAFragmentThatDoesNot) {
    char out[16] = "junk", frag[8] = "junk";
    // "http://h/d/x.html" is 17 characters.
    EXPECT_EQ(UrlResolve("x.html", "http://h/d/p", nullptr, out, sizeof out, frag, sizeof frag), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(UrlResolve("a.htm#chapter-two", "http://h/", nullptr, out, sizeof out, frag, sizeof frag), out);
    EXPECT_STREQ(out, "http://h/a.htm");
    EXPECT_STREQ(frag, "");
    EXPECT_EQ(UrlResolve("averylongpagename.html", nullptr, nullptr, out, sizeof out, nullptr, 0), nullptr);
    EXPECT_STREQ(out, "");

    char buf[64] = "../x.html#f";  // resolved in place
    EXPECT_EQ(UrlResolve(buf, "http://h/a/b/p", nullptr, buf, sizeof buf, frag, sizeof frag), buf);
    EXPECT_STREQ(buf, "http://h/a/x.html");
    EXPECT_STREQ(frag, "f");
}

TEST(UrlName, EncodesWhatWouldBreakALinkAndDecodesBack) {
    struct Case {
        const char* name;
        const char* encoded;
    } cases[] = {
        {"/pub/a b.txt", "/pub/a%20b.txt"},
        {"/d/q?#x%.html", "/d/q%3F%23x%25.html"},
        {"/d/\"<x>\"\t\x7F", "/d/%22%3Cx%3E%22%09%7F"},
        {"mailto:x", "./mailto:x"},  // a file here, not an address
        {"/d/ü&+.txt", "/d/ü&+.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UrlEncodeName(c.name), c.encoded);
        if (c.name[0] == '/') {
            EXPECT_EQ(UrlDecodeName(c.encoded), c.name);
        }
    }
    // A '%' that begins no escape is kept, in either case of hex digits.
    EXPECT_EQ(UrlDecodeName("50%/%zz/%4/%4a%4A"), "50%/%zz/%4/JJ");
}
