/*
 * These tests check how a link on a page becomes a full address and a separate fragment, and how
 * file names and file: URLs are turned into one another. Most of them are tables whose rows go
 * through Check, which runs both the buffer form and the string form of the resolver and expects
 * the same answer. The RFC examples go through Whole instead, which joins address and fragment
 * again so that they compare with the RFC's own text. The rest call the functions directly where
 * buffer sizes, long results or encoded names matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/url.h"
#include "tests/support/tempfolder.h"

namespace {

// One link with the address of its page and the page's BASE HREF, either of which may be null. The
// expected fragment is written without its '#'. The results are strings because some are put
// together at run time from a temporary folder's path.
struct Case {
    const char* link;
    const char* doc;
    const char* base;
    std::string out;
    std::string frag;
};

// A failed ASSERT leaves only this function, so the caller's loop still tries its remaining cases.
void Check(const Case& c) {
    // The fragment starts as junk so that a resolver that leaves it untouched fails the cases that
    // expect an empty one.
    char out[600], frag[256] = "junk";
    ASSERT_EQ(UrlResolve(c.link, c.doc, c.base, out, sizeof out, frag, sizeof frag), out)
        << c.link << " in " << (c.doc ? c.doc : "-");
    EXPECT_EQ(out, c.out) << c.link << " in " << (c.doc ? c.doc : "-") << " base " << (c.base ? c.base : "-");
    EXPECT_EQ(frag, c.frag) << c.link;
    // The string form answers the same.
    std::string whole, fragment = "junk";
    ASSERT_TRUE(UrlResolveString(c.link, c.doc, c.base, whole, &fragment)) << c.link;
    EXPECT_EQ(whole, c.out) << c.link;
    EXPECT_EQ(fragment, c.frag) << c.link;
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

namespace {

// The result as one text: the URL, then '#' and the fragment when there is one.
std::string Whole(const char* link, const char* base) {
    char out[600], frag[256];
    if (!UrlResolve(link, base, nullptr, out, sizeof out, frag, sizeof frag)) return "(refused)";
    // A '#' in the link counts even when the fragment came back empty, so "g#" would keep its '#'
    // in the joined text.
    return *frag || std::strchr(link, '#') ? std::string(out) + "#" + frag : std::string(out);
}

}  // namespace

TEST(UrlResolve, FollowsTheExamplesOfRfc3986ButWhereItsOwnRulesDiffer) {
    // RFC 3986 section 5.4, against its base.  Where the program differs on
    // purpose, `ours` says what it gives and `why` says why.
    const char* base = "http://a/b/c/d;p?q";
    struct Case {
        const char* link;
        const char* rfc;
        const char* ours = nullptr;
        const char* why = nullptr;
    } cases[] = {
        // 5.4.1, normal examples.
        {"g:h", "g:h", "http://a/b/c/g:h", "a name is a URL by a scheme the program knows or by \"://\""},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // 5.4.2, abnormal examples.
        {"../../../g", "http://a/g", "http://a/../g", "a \"..\" above the root stays there, and no later one climbs over it"},
        {"../../../../g", "http://a/g", "http://a/../../g", "a \"..\" above the root stays there, and no later one climbs over it"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g", "http://a/../g", "a \"..\" above the root stays there"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g", "http://a/b/c/g", "RFC 3986 allows this reading for backward compatibility"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(Whole(c.link, base), c.ours ? c.ours : c.rfc) << (c.why ? c.why : "as RFC 3986 says");
    }
}

TEST(UrlResolve, TheBaseQueryAndFragmentAreNoPartOfItsPath) {
    Case cases[] = {
        {"c", "http://h/redir/rel?next=/a/b", nullptr, "http://h/redir/c", ""},
        {"c", "http://h/redir/rel#/a/b", nullptr, "http://h/redir/c", ""},
        {"c", "http://h?next=/a/b", nullptr, "http://h/c", ""},
        {"/c", "http://h?next=/a/b", nullptr, "http://h/c", ""},
        {"", "http://h/p?q=1#frag", nullptr, "http://h/p?q=1", ""},  // the base's fragment is its own
        {"#x", "http://h/p#frag", nullptr, "http://h/p", "x"},
        {"x", "http://h/~ann?q=/y", nullptr, "http://h/~ann/x", ""},
        {"../x", "http://h/a/b?q=/c/d", nullptr, "http://h/x", ""},
        {"x", "http://h/a/", "http://m/b/?q=/c/d#/e", "http://m/b/x", ""},
    };
    for (const Case& c : cases) Check(c);
}

TEST(UrlResolve, LinksOfTodaysPages) {
    const char* page = "http://h/d/page.html";
    // A link that is only a query keeps the page's file name and replaces the old query. Text
    // after '?' is neither searched for a scheme nor cleaned of dot segments, so "a.php?p=../../x"
    // keeps its dots.
    Case cases[] = {
        {"//cdn.example/s.css", page, nullptr, "http://cdn.example/s.css", ""},  // another host, the page's scheme
        {"//cdn.example", "ftp://h/d/", nullptr, "ftp://cdn.example", ""},
        {"//o/a/../b", page, nullptr, "http://o/b", ""},
        {"?page=2", "http://h/list.php?page=1", nullptr, "http://h/list.php?page=2", ""},
        {"?next=http://o/x", page, nullptr, "http://h/d/page.html?next=http://o/x", ""},  // a URL in a query is no scheme
        {"go.cgi?to=ftp://o/x", page, nullptr, "http://h/d/go.cgi?to=ftp://o/x", ""},
        {"a.php?p=../../x", page, nullptr, "http://h/d/a.php?p=../../x", ""},
        {"9x://o/p", page, nullptr, "http://h/d/9x://o/p", ""},  // no scheme begins with a digit
        {"//o/x", "/home/ann/page.html", nullptr, "/o/x", ""},      // on a local page it is a path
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
        {"/a/b/..", root, nullptr, "http://h/a/", ""},  // a final ".." leaves the folder's '/'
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
    // A base that begins with '/' counts as well and takes the host of the page, while
    // "other/dir/" is passed over in favour of the page's own folder. A full base also works when
    // there is no page address.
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
    // The case with the bare base "page.html" resolves against the current folder, so the test
    // moves into one whose path it knows. Declared after the folder, this object is destroyed
    // before it.
    testsupport::WorkingDir cwd(tmp.path());
    // The capital letter checks that the case of a local path is kept.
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
    // With nothing to resolve against, even the '#' stays in the result and the fragment comes
    // back empty, and the dot segments are left as they are.
    Case cases[] = {
        {"page.html#top", nullptr, nullptr, "page.html#top", ""},
        {"web/../x", nullptr, nullptr, "web/../x", ""},
        {"http://h/a/../b", nullptr, nullptr, "http://h/a/../b", ""},
    };
    for (const Case& c : cases) Check(c);
}

TEST(UrlResolve, RefusesAResultThatDoesNotFitAndDropsAFragmentThatDoesNot) {
    // There is room for 15 characters in out and 7 in frag, each with its closing NUL.
    char out[16] = "junk", frag[8] = "junk";
    // "http://h/d/x.html" is 17 characters.
    EXPECT_EQ(UrlResolve("x.html", "http://h/d/p", nullptr, out, sizeof out, frag, sizeof frag), nullptr);
    // A refusal also clears the buffer, so the old "junk" cannot be taken for a result.
    EXPECT_STREQ(out, "");
    // The address has 14 characters and fits, but "chapter-two" has 11 and does not. The fragment
    // is then left empty rather than cut, and the call still succeeds.
    EXPECT_EQ(UrlResolve("a.htm#chapter-two", "http://h/", nullptr, out, sizeof out, frag, sizeof frag), out);
    EXPECT_STREQ(out, "http://h/a.htm");
    EXPECT_STREQ(frag, "");
    // The limit holds without a base too: this name has 22 characters. A null fragment buffer of
    // size 0 is accepted.
    EXPECT_EQ(UrlResolve("averylongpagename.html", nullptr, nullptr, out, sizeof out, nullptr, 0), nullptr);
    EXPECT_STREQ(out, "");

    char buf[64] = "../x.html#f";  // resolved in place
    // The result has 17 characters and the link 11, so the link must be read before the longer
    // address is written over it.
    EXPECT_EQ(UrlResolve(buf, "http://h/a/b/p", nullptr, buf, sizeof buf, frag, sizeof frag), buf);
    EXPECT_STREQ(buf, "http://h/a/x.html");
    EXPECT_STREQ(frag, "f");
}

TEST(UrlResolve, TheStringFormKeepsResultAndFragmentWhateverTheirLength) {
    // Both lengths exceed the buffers of 600 and 256 that Check uses, so a fixed buffer of those
    // sizes inside the string form would show up here.
    std::string folder(700, 'd'), anchor(300, 'f');
    std::string out, frag;
    std::string link = "x.html#" + anchor;
    ASSERT_TRUE(UrlResolveString(link.c_str(), ("http://h/" + folder + "/p").c_str(), nullptr, out, &frag));
    EXPECT_EQ(out, "http://h/" + folder + "/x.html");
    EXPECT_EQ(frag, anchor);
    // The fragment argument may be left out.
    ASSERT_TRUE(UrlResolveString("../y.html", "http://h/a/b/p", nullptr, out));
    EXPECT_EQ(out, "http://h/a/y.html");
}

TEST(UrlName, EncodesWhatWouldBreakALinkAndDecodesBack) {
    // The '%' itself has to be encoded, or decoding could take it and the characters after it for
    // an escape. Bytes outside ASCII and the characters '&' and '+' pass through unchanged.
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
        // The way back is checked for absolute names alone, because the "./" put before "mailto:x"
        // is not an escape and decoding does not take it off.
        if (c.name[0] == '/') {
            EXPECT_EQ(UrlDecodeName(c.encoded), c.name);
        }
    }
    // A '%' that begins no escape is kept, in either case of hex digits.
    EXPECT_EQ(UrlDecodeName("50%/%zz/%4/%4a%4A"), "50%/%zz/%4/JJ");
}

TEST(UrlFile, AFileUrlOfThisHostNamesItsDecodedPath) {
    struct Case {
        const char* url;
        const char* name;  // the same as url: not a local file
        bool otherHost;
    } cases[] = {
        {"file:///a/b%20c", "/a/b c", false},
        {"file://localhost/a/b%20c", "/a/b c", false},
        {"FILE://LocalHost/a/b.htm", "/a/b.htm", false},
        {"file:/a/b%20c", "/a/b c", false},
        {"file://localhost", "/", false},
        // The fragment stays as it is, an encoded '#' is part of the name.
        {"file:///a/p%23q.htm#x%20y", "/a/p#q.htm#x%20y", false},
        {"file://elsewhere/a/b", "file://elsewhere/a/b", true},
        {"file://127.0.0.1/a", "file://127.0.0.1/a", true},
        // A NUL would cut the name: left for the request layer to refuse.
        {"file:///etc/passwd%00.htm", "file:///etc/passwd%00.htm", false},
        {"http://h/a%20b", "http://h/a%20b", false},
        {"/a/b%20c", "/a/b%20c", false},
        {"filex:///a", "filex:///a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UrlFileToName(c.url), c.name);
        // An unchanged result does not say why it is unchanged, so this is checked apart: the URL
        // with "%00" comes back as it was, yet it does not name another host.
        EXPECT_EQ(UrlFileIsOtherHost(c.url), c.otherHost);
    }
    // A null URL gives an empty name.
    EXPECT_EQ(UrlFileToName(nullptr), "");
}
