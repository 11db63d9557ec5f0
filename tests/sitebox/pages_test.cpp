// Pages entering and leaving a Sitebox: a Doc registered as a member page,
// the home page kept an HTML page, and a closed Doc forgotten by its page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "sitebox/services.h"
#include "tests/support/htmldump.h"
#include "tests/support/siteboxdump.h"

namespace {

const char kBase[] = "http://example.org/site";

// Makes a Doc with content but no fetch: the bytes are parsed into a temporary HtmlDoc, the Doc is
// filled from it, and the temporary is freed before the return. A caller must therefore reach the
// content through the Doc alone.
Doc* LoadedDoc(const std::string& url, const std::string& html) {
    HtmlDoc* parsed = HtmlParseBytes(html, url.c_str());
    Doc* doc = DocCreate(url.c_str(), nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    // No load runs here to set this flag, so it is set by hand; the Doc then counts as loaded when
    // it is handed to the Sitebox.
    doc->flags |= DOC_LOADED;
    return doc;
}

// Follows the page chain from firstPage, so the result is in list order with the home page at
// index 0. The tests below rely on that order, not just on which names are present.
std::vector<std::string> Names(const Sitebox* box) {
    std::vector<std::string> names;
    for (const SiteboxPage* p = box->firstPage; p; p = p->next) names.emplace_back(p->name);
    return names;
}

class SiteboxMembers : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        box = SiteboxNew(kBase);
        box->nameType = SITEBOX_NAMES_EXACT;
    }
    void TearDown() override {
        DocReset();
        SiteboxFreeAll();
    }
    // The page is registered under its short name while the Doc carries the full address below
    // kBase. The Doc is returned so that a test can compare it with the page's document pointer.
    Doc* Add(const std::string& name, const std::string& html) {
        Doc* doc = LoadedDoc(std::string(kBase) + "/" + name, html);
        SiteboxAddDoc(box, name.c_str(), doc);
        return doc;
    }
    SiteboxPage* Page(const char* name) { return SiteboxFindPage(box, name); }

    kittest::App app;
    Sitebox* box = nullptr;
};

}  // namespace

TEST_F(SiteboxMembers, ADocUnderAMembersNameTakesItsPlaceAndWhatLinkedToItStillDoes) {
    Add("index.htm", "<title>Home</title><p><a href=a.htm>a</a>");
    Add("a.htm", "<title>Old</title><p><a href=b.htm>b</a>");
    Page("a.htm")->flags |= SITEBOX_PAGE_FIXED;
    // b.htm was never added: scanning the link in a.htm made a ghost entry for it.
    ASSERT_EQ(Names(box), (std::vector<std::string>{"index.htm", "a.htm", "b.htm"}));
    SiteboxPage* before = Page("a.htm");
    // The second Doc under the same name replaces the links of the first. a.htm now points to
    // index.htm instead of b.htm, which leaves b.htm without a referrer.
    Doc* doc = Add("a.htm", "<title>New</title><p><a href=index.htm>home</a>");
    EXPECT_EQ(Page("a.htm"), before) << "the record stays, with its place";
    EXPECT_EQ(Names(box), (std::vector<std::string>{"index.htm", "a.htm"})) << "b.htm, a ghost nothing names, goes";
    // The dump has to show both sides of the replacement: index.htm still links to a.htm, a.htm
    // has its new title and link, and "at 0,0" shows that the fixed flag set before the
    // replacement has survived it.
    EXPECT_EQ(testsupport::SiteboxDump(box),
              "graph=1 nametype=2 title=- style=- template=-\n"
              "member index.htm title=Home type=text/html up=- style=-\n  4 a.htm\n"
              "member a.htm title=New type=text/html up=- style=- at 0,0\n  4 index.htm\n");
    EXPECT_EQ(Page("a.htm")->document, doc);
    EXPECT_TRUE(testsupport::SiteboxLinksConsistent(box));
}

TEST_F(SiteboxMembers, AGhostBecomesAMemberButAnOutsideNameNever) {
    Add("index.htm", "<p><a href=ghost.htm>g</a><a href=http://h/x.htm>x</a>");
    ASSERT_FALSE(Page("ghost.htm")->flags & SITEBOX_PAGE_MEMBER);
    Add("ghost.htm", "<title>Found</title><p>here");
    // Masking with both bits and comparing with one checks two things at once: the member bit is
    // set and the external bit is not.
    EXPECT_EQ(Page("ghost.htm")->flags & (SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_EXTERNAL), SITEBOX_PAGE_MEMBER);
    EXPECT_STREQ(Page("ghost.htm")->title, "Found");
    SiteboxAddDoc(box, "http://h/x.htm", LoadedDoc("http://h/x.htm", "<p>x"));
    EXPECT_EQ(Page("http://h/x.htm")->flags & (SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_EXTERNAL), SITEBOX_PAGE_EXTERNAL);
    EXPECT_EQ(Page("http://h/x.htm")->linksOut, nullptr) << "an outside page is not scanned";
}

TEST_F(SiteboxMembers, AnHtmlPageIsMadeHomeOfASiteboxThatBeginsWithAPicture) {
    SiteboxAddPage(box, "pic.gif", nullptr, nullptr);
    SiteboxAddPage(box, "x.htm", nullptr, nullptr);
    // A name without its Doc: the first HTML page is made home.
    SiteboxAddDoc(box, "notes.txt", nullptr);
    // The list was pic.gif, x.htm. Adding notes.txt moves x.htm to the front, and notes.txt, which
    // is not HTML, stays at the end.
    EXPECT_EQ(Names(box), (std::vector<std::string>{"x.htm", "pic.gif", "notes.txt"}));
    // With its Doc, when the home page has none and is not HTML, the new page is.
    Sitebox* other = SiteboxNew("http://example.org/other");
    SiteboxAddPage(other, "pic.gif", nullptr, nullptr);
    SiteboxAddPage(other, "x.htm", nullptr, nullptr);
    SiteboxAddDoc(other, "new.htm", LoadedDoc("http://example.org/other/new.htm", "<p>new"));
    EXPECT_EQ(Names(other), (std::vector<std::string>{"new.htm", "pic.gif", "x.htm"}));
    // new.htm was appended and then moved to the front, so the end of the list must step back to
    // x.htm. A stale lastPage would make the next append hang its page in the wrong place.
    EXPECT_EQ(other->lastPage, SiteboxFindPage(other, "x.htm"));
}

TEST_F(SiteboxMembers, AHomeNotInTheListIsAnInternalError) {
    SiteboxAddPage(box, "index.htm", nullptr, nullptr);
    Sitebox* other = SiteboxNew("http://example.org/other");
    SiteboxPage* stranger = SiteboxAddPage(other, "x.htm", nullptr, nullptr);
    // The stranger is linked into the other Sitebox's list. Moving it to the front of this one
    // would tie the two chains together, so the call must report the error and leave both lists as
    // they were.
    SiteboxSetHome(box, stranger);
    EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR), (std::vector<std::string>{"Internal Error: Not in document"}));
    EXPECT_EQ(Names(box), (std::vector<std::string>{"index.htm"}));
    EXPECT_EQ(other->firstPage, stranger);
}

TEST_F(SiteboxMembers, AClosedDocIsForgottenByItsPageWhateverItsNamesCase) {
    Sitebox* shortNames = SiteboxNew("http://example.org/short");
    Doc* doc = LoadedDoc("http://example.org/short/Index.HTM", "<p>x");
    // The Doc is tied to its Sitebox by hand, with the pointer and with a heap copy of the base
    // address.
    doc->sitebox = shortNames;
    doc->siteboxUrl = StrDup("http://example.org/short");
    SiteboxPage* page = SiteboxAddDoc(shortNames, "Index.HTM", doc);
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->name, "index.htm") << "short names are lower-cased";
    EXPECT_EQ(page->document, doc);
    // The Doc's address ends in Index.HTM but its page is named index.htm. If the close compared
    // the names with case, it would miss the page and leave its document pointer on a Doc that is
    // gone.
    DocClose(doc);
    EXPECT_EQ(page->document, nullptr);
}
