#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "sitebox/services.h"
#include "tests/support/tempfolder.h"

namespace {

class OpenSiteboxes : public ::testing::Test {
protected:
    void TearDown() override { SiteboxFreeAll(); }
};

std::string Text(const char* s) { return s ? s : "(null)"; }

}  // namespace

TEST_F(OpenSiteboxes, ANewSiteboxIsFoundByItsBaseAndItsManifest) {
    testsupport::TempFolder folder;
    Sitebox* web = SiteboxNew("http://example.org/site/");
    Sitebox* local = SiteboxNew((folder / "pages/./sub/../document.qdx").c_str());
    EXPECT_EQ(web->tag, SITEBOX_TAG);
    EXPECT_STREQ(web->base, "http://example.org/site");
    EXPECT_EQ(Text(local->base), folder / "pages");
    EXPECT_EQ(web->firstPage, nullptr);
    EXPECT_EQ(SiteboxListHead(), local) << "new Siteboxes go first";
    EXPECT_EQ(local->next, web);

    struct Case {
        std::string location;
        Sitebox* found;
    };
    const Case cases[] = {
        {"http://example.org/site", web},
        {"http://example.org/site/", web},
        {"http://example.org/site/document.qdx", web},
        {"http://example.org/Site", nullptr},
        {"http://example.org", nullptr},
        {"http://example.org/site/sub", nullptr},
        {folder / "pages", local},
        {folder / "pages/", local},
        {folder / "pages/document.qdx", local},
        {folder / "Pages", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(SiteboxFind(c.location.c_str()), c.found) << c.location;
}

TEST_F(OpenSiteboxes, FindForURLLooksInTheFolderOfTheURL) {
    Sitebox* site = SiteboxNew("http://example.org/site");
    Sitebox* root = SiteboxNew("http://example.org/");
    struct Case {
        const char* url;
        Sitebox* found;
    };
    const Case cases[] = {
        {"http://example.org/site/page.htm", site},
        {"http://example.org/site/", site},
        {"http://example.org/page.htm", root},
        {"http://example.org/site/deeper/page.htm", nullptr},
        {"http://example.org", nullptr},  // no folder part at all
        {"http://other.org/site/page.htm", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(SiteboxFindForURL(c.url), c.found) << Text(c.url);
}

TEST_F(OpenSiteboxes, PagesAreNamedByTheirLastComponentInsideTheBase) {
    Sitebox* box = SiteboxNew("http://example.org/site");
    box->nameType = 0;
    SiteboxPage* index = SiteboxAddPage(box, "http://example.org/site/Index.HTM", nullptr, nullptr);
    SiteboxPage* logo = SiteboxAddPage(box, "logo.gif", "text/html", nullptr);
    SiteboxPage* outside = SiteboxAddPage(box, "http://other.org/", nullptr, nullptr);
    SiteboxPage* nested = SiteboxAddPage(box, "http://example.org/site/sub/a.htm", nullptr, nullptr);
    SiteboxPage* folderPage = SiteboxAddPage(box, "http://x.org/a/", nullptr, nullptr);

    EXPECT_STREQ(index->name, "index.htm") << "name type 0 lowers a name inside the base";
    EXPECT_STREQ(index->mimeType, "text/html");
    EXPECT_EQ(index->flags, SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_NEW | SITEBOX_PAGE_REDRAW);
    EXPECT_STREQ(logo->mimeType, "text/html") << "a type given is kept";
    EXPECT_STREQ(outside->name, "http://other.org/");
    EXPECT_EQ(outside->flags, SITEBOX_PAGE_EXTERNAL | SITEBOX_PAGE_NEW | SITEBOX_PAGE_REDRAW);
    EXPECT_STREQ(nested->name, "http://example.org/site/sub/a.htm");
    EXPECT_TRUE(nested->flags & SITEBOX_PAGE_EXTERNAL);
    EXPECT_EQ(box->firstPage, index);
    EXPECT_EQ(box->lastPage, folderPage);

    struct Case {
        int16_t nameType;
        const char* name;
        SiteboxPage* found;
    };
    const Case cases[] = {
        {0, "index.htm", index},
        {0, "INDEX.htm", index},
        {1, "http://example.org/site/INDEX.HTM", index},
        {2, "INDEX.htm", nullptr},  // name type 2 compares with case
        {2, "index.htm", index},
        {2, "http://example.org/site/index.htm", index},
        {0, "http://other.org", outside},  // a server's root with and without '/'
        {0, "http://other.org/", outside},
        {0, "http://example.org/site/sub/a.htm", nested},
        {0, "http://example.org/site/sub/a.htm/", nullptr},
        {0, "http://x.org/a/", folderPage},
        {0, "http://x.org/a", nullptr},  // only a server's root is found without its '/'
        {0, "missing.htm", nullptr},
        {0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        box->nameType = c.nameType;
        EXPECT_EQ(SiteboxFindPage(box, c.name), c.found) << Text(c.name) << " under name type " << c.nameType;
    }

}

TEST_F(OpenSiteboxes, ALocalPathKeepsItsCaseUnlessNameTypeZeroAsksOtherwise) {
    testsupport::TempFolder folder;
    Sitebox* box = SiteboxNew(folder.path().c_str());
    box->nameType = 1;
    SiteboxPage* page = SiteboxAddPage(box, (folder / "About.HTML").c_str(), nullptr, nullptr);
    EXPECT_STREQ(page->name, "About.HTML");
    EXPECT_STREQ(page->mimeType, "text/html");
    EXPECT_EQ(SiteboxFindPage(box, (folder / "about.html").c_str()), page);
    box->nameType = 0;
    SiteboxPage* lowered = SiteboxAddPage(box, (folder / "Contact.HTM").c_str(), nullptr, nullptr);
    EXPECT_STREQ(lowered->name, "contact.htm");
}

TEST_F(OpenSiteboxes, OpeningAWindowSaysItCannotYet) {
    kittest::App app;
    Sitebox* box = SiteboxNew("http://example.org/site");
    EXPECT_EQ(SiteboxOpenWindow(box, NULL_WIN), NULL_WIN);
    EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR), std::vector<std::string>{"Can't open window"});
}
