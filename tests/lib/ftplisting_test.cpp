#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ftplisting.h"
#include "lib/store.h"
#include "tests/support/replies.h"

TEST(FtpUrl, SplitsHostAndDecodedPathAndRefusesControlCharacters) {
    struct Case {
        const char* rest;
        bool ok;
        const char* host;
        const char* path;
    } cases[] = {
        {"ftp.example.test/pub/file.gif", true, "ftp.example.test", "/pub/file.gif"},
        {"ftp.example.test", true, "ftp.example.test", "/"},
        {"h/", true, "h", "/"},
        {"h/pub/a%20b.txt", true, "h", "/pub/a b.txt"},
        {"h/100%/x%2", true, "h", "/100%/x%2"},  // a '%' without two digits stays
        {"h/%25", true, "h", "/%"},
        {"/pub", false, "", ""},
        {"h/a\r\nDELE b", false, "", ""},
        {"h/a%0D%0ADELE%20b", false, "", ""},  // decoded, it would end the command
        {"h/a%7Fb", false, "", ""},
        {"h\tx/a", false, "", ""},
        {"ann:secret@h/pub/x", true, "h", "/pub/x"},  // the user part goes nowhere
        {"a@b:c@h:2121/x", true, "h:2121", "/x"},
        {"@h/x", true, "h", "/x"},
        {"h:2121/x", true, "h:2121", "/x"},
        {"h:2121", true, "h:2121", "/"},
        {"h:0/x", false, "", ""},
        {"h:65536/x", false, "", ""},
        {"h:x/x", false, "", ""},
        {"h:/x", false, "", ""},
        {":21/x", false, "", ""},
        {"ann@/x", false, "", ""},
        {"a b/x", false, "", ""},
        {"h_1/x", false, "", ""},
        {"caf\xE9/x", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        std::string host = "old", path = "old";
        EXPECT_EQ(FtpSplitUrl(c.rest, &host, &path), c.ok);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(path, c.path);
    }
}

TEST(FtpUrl, AHostGivesItsNameAndItsPortOrTwentyOne) {
    struct Case {
        const char* host;
        bool ok;
        const char* name;
        uint16_t port;
    } cases[] = {
        {"h", true, "h", 21}, {"h:2121", true, "h", 2121}, {"h:021", true, "h", 21},
        {"h:", false, "h", 21}, {"h:70000", false, "h", 21}, {"a b", false, "a b", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        std::string name;
        uint16_t port = 0;
        EXPECT_EQ(FtpSplitHost(c.host, &name, &port), c.ok);
        EXPECT_EQ(name, c.name);
        if (c.ok) {
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(FtpListingPage, LinksEachNameBelowTheDirectoryAndUpToItsParent) {
    struct Case {
        const char* what;
        const char* path;
        std::vector<const char*> names;
        std::string page;
    } cases[] = {
        {"a directory two down", "/pub/sub/", {"n", "a b#1.txt"},
         "<HEAD><TITLE>ftp://h/pub/sub</TITLE>\n</HEAD><BODY><H1>ftp://h/pub/sub</H1>"
         "up to <A HREF=\"ftp://h/pub\">parent</A>directory\n<UL>"
         "<LI><A HREF=\"ftp://h/pub/sub/n\">n</A>\n"
         "<LI><A HREF=\"ftp://h/pub/sub/a%20b%231.txt\">a b#1.txt</A>\n</UL></BODY>"},
        {"a directory just below the top has no parent link", "/pub/", {"n"},
         "<HEAD><TITLE>ftp://h/pub</TITLE>\n</HEAD><BODY><H1>ftp://h/pub</H1><UL>"
         "<LI><A HREF=\"ftp://h/pub/n\">n</A>\n</UL></BODY>"},
        {"the top", "/", {"n"},
         "<HEAD><TITLE>ftp://h/</TITLE>\n</HEAD><BODY><H1>ftp://h/</H1><UL>"
         "<LI><A HREF=\"ftp://h/n\">n</A>\n</UL></BODY>"},
        {"markup in a name is shown, not obeyed", "/d", {"<b>&\"x\".html"},
         "<HEAD><TITLE>ftp://h/d</TITLE>\n</HEAD><BODY><H1>ftp://h/d</H1><UL>"
         "<LI><A HREF=\"ftp://h/d/%3Cb%3E&amp;%22x%22.html\">&lt;b&gt;&amp;&quot;x&quot;.html</A>\n</UL></BODY>"},
        {"an empty list", "/pub/sub", {},
         "<HEAD><TITLE>ftp://h/pub/sub</TITLE>\n</HEAD><BODY><H1>ftp://h/pub/sub</H1>"
         "up to <A HREF=\"ftp://h/pub\">parent</A>directory\n<UL></UL></BODY>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreWriter* w = StoreCreate(200, "text/html");
        FtpListing listing;
        FtpListingBegin(&listing, w, "h", c.path);
        for (const char* name : c.names) FtpListingEntry(listing, w, name);
        FtpListingEnd(w);
        testsupport::Reply reply = testsupport::ReadReply(StoreFinish(w));
        EXPECT_EQ(reply.body, c.page);
    }
}

TEST(FtpListingPage, ALinkedNameSplitsBackToItself) {
    for (const char* name : {"a b.txt", "50%.txt", "q?.html", "#x", "ü.txt"}) {
        SCOPED_TRACE(name);
        StoreWriter* w = StoreCreate(200, "text/html");
        FtpListing listing;
        FtpListingBegin(&listing, w, "h", "/d");
        FtpListingEntry(listing, w, name);
        std::string page = testsupport::ReadReply(StoreFinish(w)).body;
        size_t href = page.find("<LI><A HREF=\"ftp://") + 19;
        std::string url = page.substr(href, page.find('"', href) - href);
        std::string host, path;
        ASSERT_TRUE(FtpSplitUrl(url.c_str(), &host, &path)) << url;
        EXPECT_EQ(path, std::string("/d/") + name);
    }
}
