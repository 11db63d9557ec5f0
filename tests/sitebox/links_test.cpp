// The links of a Sitebox's pages as their documents give them: the scan of a
// page, the refresh after an edit, a FORM change or an image map stored, the
// header fields a page takes, and the pages that links leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "lib/lhtml/parser.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "sitebox/services.h"
#include "tests/support/htmldump.h"
#include "tests/support/pageedit.h"
#include "tests/support/siteboxdump.h"
#include "tests/support/viewharness.h"

namespace {

using testsupport::SiteboxDumpPage;
using testsupport::SiteboxLinksConsistent;

const char kBase[] = "http://example.org/site";

std::string UrlOf(const std::string& name) { return std::string(kBase) + "/" + name; }

// A loaded Doc of the page of that name, belonging to the Sitebox.
Doc* PageDoc(Sitebox* box, const std::string& name, const std::string& html) {
    std::string url = UrlOf(name);
    HtmlDoc* parsed = HtmlParseBytes(html, url.c_str());
    Doc* doc = DocCreate(url.c_str(), nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    doc->flags |= DOC_LOADED;
    doc->sitebox = box;
    doc->siteboxUrl = StrDup(box->base);
    return doc;
}

// The names of the pages in list order.
std::vector<std::string> Names(const Sitebox* box) {
    std::vector<std::string> names;
    for (const SiteboxPage* p = box->firstPage; p; p = p->next) names.emplace_back(p->name);
    return names;
}

// A Sitebox of three pages, index.htm, a.htm and b.htm.
class SiteboxPages : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        box = SiteboxNew(kBase);
        box->nameType = SITEBOX_NAMES_EXACT;
        for (const char* name : {"index.htm", "a.htm", "b.htm"}) SiteboxAddPage(box, name, nullptr, nullptr);
    }
    void TearDown() override {
        DocReset();
        SiteboxFreeAll();
    }
    // A fresh Sitebox of the three pages, no Doc open.
    void Reset() {
        TearDown();
        SetUp();
    }
    SiteboxPage* Page(const char* name) { return SiteboxFindPage(box, name); }
    // The page's dump after its Doc of the html was scanned.
    std::string Scan(const char* name, const std::string& html) {
        Doc* doc = PageDoc(box, name, html);
        SiteboxPage* page = Page(name);
        page->document = doc;
        SiteboxScanPageLinks(doc, page, box);
        return SiteboxDumpPage(page);
    }

    Sitebox* box = nullptr;
};

class SiteboxLinks : public SiteboxPages {
protected:
    kittest::App app;
};

// The page shown in a window of the view harness, whose application it is.
class SiteboxEditedLinks : public SiteboxPages {};

}  // namespace

TEST_F(SiteboxLinks, APageScanRecordsEachTargetOnceWithItsKindsInDocumentOrder) {
    struct Case {
        const char* what;
        std::string html;
        std::string links;  // the dump's link lines
        std::vector<std::string> external;
    };
    const Case cases[] = {
        {"a fragment is the page itself", "<p><a href=\"#top\">top</a>", "  0 index.htm\n", {}},
        {"two anchors, one in a list", "<p><a href=a.htm>x</a><ul><li><a href=a.htm>y</a></ul>", "  1 a.htm\n", {}},
        {"with and without fragment", "<p><a href=a.htm>x</a> <a href=\"a.htm#part\">y</a>", "  0 a.htm\n", {}},
        {"pictures and backgrounds", "<body background=bg.gif><p><img src=pic.gif>", "  2 pic.gif\n  2 bg.gif\n", {}},
        {"a form's action", "<form action=b.htm><p><input name=q></form>", "  8 b.htm\n", {}},
        {"in the order they come", "<p><a href=b.htm>b</a><img src=p.gif><a href=a.htm>a</a><a href=b.htm>b</a>",
         "  0 b.htm\n  2 p.gif\n  0 a.htm\n", {}},
        {"names outside the base",
         "<p><a href=sub/x.htm>1</a><a href=../x.htm>2</a><a href=..>3</a><a href=http://h/x>4</a>",
         "  0 sub/x.htm\n  0 ../x.htm\n  0 ..\n  0 http://h/x\n", {"sub/x.htm", "../x.htm", "..", "http://h/x"}},
        {"an anchor without HREF and a map area give none", "<p><a name=here>x</a><img usemap=#m>", "", {}},
    };
    for (const Case& c : cases) {
        Reset();
        std::string dump = Scan("index.htm", c.html);
        EXPECT_EQ(dump, "member index.htm title=- type=text/html up=- style=-\n" + c.links) << c.what;
        EXPECT_TRUE(SiteboxLinksConsistent(box)) << c.what;
        for (const std::string& name : c.external) {
            SiteboxPage* page = Page(name.c_str());
            ASSERT_NE(page, nullptr) << name;
            EXPECT_EQ(page->flags & (SITEBOX_PAGE_EXTERNAL | SITEBOX_PAGE_MEMBER), SITEBOX_PAGE_EXTERNAL) << name;
        }
    }
}

TEST_F(SiteboxLinks, UpAndStyleComeFromTheHeadAndAStyleUrlCountsAsNone) {
    EXPECT_EQ(Scan("b.htm", "<head><link rel=UP href=a.htm><link rel=STYLE href=site.stl></head><p>x"),
              "member b.htm title=- type=text/html up=a.htm style=site.stl\n");
    EXPECT_TRUE(SiteboxLinksConsistent(box));
    ASSERT_NE(Page("a.htm")->upReferrers, nullptr);
    EXPECT_EQ(Page("a.htm")->upReferrers->page, Page("b.htm"));
    // Scanned again with another Up and a Style URL: the old Up page lets go,
    // and the style sheet's ghost goes with its only entry.
    EXPECT_EQ(Scan("b.htm", "<head><link rel=UP href=index.htm><link rel=STYLE href=http://h/s.stl></head><p>x"),
              "member b.htm title=- type=text/html up=index.htm style=-\n");
    EXPECT_EQ(Page("a.htm")->upReferrers, nullptr);
    EXPECT_EQ(Page("site.stl"), nullptr);
    EXPECT_TRUE(SiteboxLinksConsistent(box));
}

TEST_F(SiteboxLinks, MutualLinksBothLinkBackUntilOneGoes) {
    Scan("a.htm", "<p><a href=index.htm>home</a>");
    EXPECT_EQ(Scan("index.htm", "<p><a href=a.htm>a</a>"), "member index.htm title=- type=text/html up=- style=-\n  4 a.htm\n");
    EXPECT_EQ(SiteboxDumpPage(Page("a.htm")), "member a.htm title=- type=text/html up=- style=-\n  4 index.htm\n");
    EXPECT_TRUE(SiteboxLinksConsistent(box));
    // index.htm no longer links to a.htm: a.htm's link is a plain one again.
    Doc* doc = Page("index.htm")->document;
    Elem* para = doc->root;
    while (para && !para->text) para = para->children ? para->children : para->next;
    ASSERT_NE(para, nullptr);
    testsupport::ViewPage::SetText(para, "no link");
    Page("index.htm")->flags |= SITEBOX_PAGE_LINKS_STALE;
    EXPECT_EQ(SiteboxRefreshDocLinks(doc, nullptr, 0), 1);
    EXPECT_EQ(SiteboxDumpPage(Page("a.htm")), "member a.htm title=- type=text/html up=- style=-\n  0 index.htm\n");
    EXPECT_EQ(Page("index.htm")->linksOut, nullptr);
    EXPECT_TRUE(SiteboxLinksConsistent(box));
}

TEST_F(SiteboxLinks, ARefreshDropsTheOnlyLinkToAGhostWithTheGhostButKeepsAMember) {
    Scan("index.htm", "<p><a href=gone.htm>g</a><a href=a.htm>a</a><a href=index.htm>self</a>");
    EXPECT_EQ(Names(box), (std::vector<std::string>{"index.htm", "a.htm", "b.htm", "gone.htm"}));
    Doc* doc = Page("index.htm")->document;
    Elem* para = doc->root;
    while (para && !para->text) para = para->children ? para->children : para->next;
    testsupport::ViewPage::SetText(para, "nothing");
    Page("index.htm")->flags |= SITEBOX_PAGE_LINKS_STALE;
    box->flags &= uint16_t(~SITEBOX_DIRTY);
    SiteboxRefreshDocLinks(doc, nullptr, 0);
    EXPECT_EQ(Names(box), (std::vector<std::string>{"index.htm", "a.htm", "b.htm"})) << "the ghost is freed";
    EXPECT_EQ(Page("a.htm")->linksIn, nullptr);
    EXPECT_EQ(Page("index.htm")->linksIn, nullptr);
    EXPECT_TRUE(box->flags & SITEBOX_DIRTY);
    EXPECT_TRUE(doc->flags2 & DOC2_LINKS_SCANNED);
    EXPECT_FALSE(Page("index.htm")->flags & SITEBOX_PAGE_LINKS_STALE);
    EXPECT_TRUE(SiteboxLinksConsistent(box));
}

TEST_F(SiteboxLinks, RemovingPagesLeavesGhostsOfWhatIsStillLinkedToAndAnHtmlHome) {
    // A picture first, then the pages: index.htm links to a.htm, b.htm to
    // index.htm and to a ghost only it names.
    Sitebox* other = SiteboxNew("http://example.org/other");
    other->nameType = SITEBOX_NAMES_EXACT;
    for (const char* name : {"index.htm", "pic.gif", "a.htm", "b.htm"}) SiteboxAddPage(other, name, nullptr, nullptr);
    box = other;
    Scan("index.htm", "<p><a href=a.htm>a</a>");
    Scan("b.htm", "<head><link rel=UP href=index.htm></head><p><a href=index.htm>i</a><a href=ghost.htm>g</a>");
    SiteboxRemovePage(other, Page("index.htm"), 1);
    EXPECT_EQ(Names(other), (std::vector<std::string>{"index.htm", "pic.gif", "a.htm", "b.htm", "ghost.htm"}))
        << "b.htm still links to it and names it Up";
    EXPECT_FALSE(Page("index.htm")->flags & SITEBOX_PAGE_MEMBER);
    EXPECT_EQ(Page("a.htm")->linksIn, nullptr);
    // b.htm goes: its ghost with it, and the ghost of index.htm nothing names now.
    SiteboxRemovePage(other, Page("b.htm"), 1);
    EXPECT_EQ(Names(other), (std::vector<std::string>{"a.htm", "pic.gif"})) << "the home is an HTML page";
    EXPECT_TRUE(SiteboxLinksConsistent(other));
    // The last HTML page goes: no page is HTML, the list stays as it is.
    SiteboxRemovePage(other, Page("a.htm"), 1);
    EXPECT_EQ(Names(other), (std::vector<std::string>{"pic.gif"}));
}

TEST_F(SiteboxEditedLinks, AnEditedRangeAddsItsLinksAndARemovedLinkIsDroppedAtTheNextRefresh) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& shown =
        harness.Open("<p><a href=a.htm>a</a> text</p>", UrlOf("index.htm").c_str());
    Doc* doc = shown.doc();
    doc->sitebox = box;
    doc->siteboxUrl = StrDup(kBase);
    Page("index.htm")->document = doc;
    SiteboxRefreshDocLinks(doc, nullptr, 0);
    ASSERT_TRUE(shown.Layout());
    Elem* para = shown.FirstText();
    // The anchor's text goes as an edit that removes no link element, then a
    // link to b.htm is typed: a.htm stays recorded.
    std::string text(para->text, size_t(para->length));
    size_t end = text.find(testsupport::ElemEndMarker(TAG_A));
    ASSERT_NE(end, std::string::npos);
    testsupport::EditReplaceText(shown.view(), para, 0, int32_t(end + testsupport::ElemEndMarker(TAG_A).size()), "");
    testsupport::EditType(shown.view(), para, 0,
                          testsupport::ElemMarker(TAG_A, "HREF=\"b.htm\"") + "b" + testsupport::ElemEndMarker(TAG_A));
    EXPECT_EQ(SiteboxDumpPage(Page("index.htm")),
              "member index.htm title=- type=text/html up=- style=-\n  0 b.htm\n  0 a.htm\n");
    // Told that a link went, the next refresh scans the page whole.
    SiteboxLinkRemoved(doc);
    EXPECT_TRUE(Page("index.htm")->flags & SITEBOX_PAGE_LINKS_STALE);
    testsupport::EditType(shown.view(), para, int32_t(para->length), "!");
    EXPECT_EQ(SiteboxDumpPage(Page("index.htm")), "member index.htm title=- type=text/html up=- style=-\n  0 b.htm\n");
    EXPECT_FALSE(Page("index.htm")->flags & SITEBOX_PAGE_LINKS_STALE);
    EXPECT_TRUE(SiteboxLinksConsistent(box));
}

TEST_F(SiteboxLinks, AChangedFormIsScannedAgainWhole) {
    Scan("index.htm", "<form action=a.htm><p><input name=q></form><p><img src=pic.gif>");
    Doc* doc = Page("index.htm")->document;
    Elem* form = doc->root;
    while (form && form->code != TAG_FORM) form = form->children ? form->children : form->next;
    ASSERT_NE(form, nullptr);
    MemFree(form->attributes);
    form->attributes = StrDup("ACTION=\"b.htm\" METHOD=POST");
    SiteboxRefreshFormLinks(doc, form);
    EXPECT_EQ(SiteboxDumpPage(Page("index.htm")),
              "member index.htm title=- type=text/html up=- style=-\n  8 b.htm\n  2 pic.gif\n");
    EXPECT_EQ(Page("a.htm")->linksIn, nullptr);
    // Another paragraph kind is no form change.
    MemFree(form->attributes);
    form->attributes = StrDup("ACTION=a.htm");
    Elem* other = form->next ? form->next : form->children;
    SiteboxRefreshFormLinks(doc, other);
    EXPECT_EQ(Page("a.htm")->linksIn, nullptr);
}

TEST_F(SiteboxLinks, AnImageMapStoredTwiceKeepsTheSameLinksItsDefaultsIncluded) {
    SiteboxAddPage(box, "nav.qmx", nullptr, nullptr);
    const char* regions[] = {"a.htm", "b.htm#part", ""};
    std::string expected = "member nav.qmx title=- type=application/x-pelimap up=- style=-\n"
                           "  2 nav.gif\n  0 a.htm\n  0 b.htm\n  0 index.htm\n";
    for (int round = 0; round < 2; ++round) {
        box->flags = 0;
        SiteboxSetMapLinks(box, UrlOf("nav.qmx").c_str(), 3, regions, "index.htm", "nav.gif");
        EXPECT_EQ(SiteboxDumpPage(Page("nav.qmx")), expected) << round;
        EXPECT_EQ(box->flags & (SITEBOX_DIRTY | SITEBOX_CHANGED_ALONE), SITEBOX_DIRTY | SITEBOX_CHANGED_ALONE);
        EXPECT_TRUE(SiteboxLinksConsistent(box));
    }
    // Stored with fewer regions, no default and no picture: only a.htm stays.
    SiteboxSetMapLinks(box, UrlOf("nav.qmx").c_str(), 1, regions, "", nullptr);
    EXPECT_EQ(SiteboxDumpPage(Page("nav.qmx")), "member nav.qmx title=- type=application/x-pelimap up=- style=-\n  0 a.htm\n");
    EXPECT_EQ(Page("nav.gif"), nullptr);
    // A map the Sitebox does not hold records nothing (no page is imported yet).
    SiteboxSetMapLinks(box, UrlOf("other.qmx").c_str(), 1, regions, "", nullptr);
    EXPECT_EQ(Page("other.qmx"), nullptr);
}

TEST_F(SiteboxLinks, HeaderChangesOfTheDocReachItsPage) {
    Scan("b.htm", "<head><title>Old</title><link rel=UP href=a.htm></head><p>x");
    Doc* doc = Page("b.htm")->document;
    MemFree(doc->title);
    doc->title = StrDup("New title");
    SiteboxSyncDocInfo(box, doc, SITEBOX_INFO_TITLE);
    EXPECT_STREQ(Page("b.htm")->title, "New title");
    MemFree(doc->upHref);
    doc->upHref = StrDup("index.htm");
    SiteboxSyncDocInfo(box, doc, SITEBOX_INFO_UP);
    EXPECT_EQ(Page("b.htm")->upPage, Page("index.htm"));
    EXPECT_EQ(Page("a.htm")->upReferrers, nullptr) << "off the old Up page's referrers";
    EXPECT_TRUE(Page("b.htm")->flags & SITEBOX_PAGE_UP_REDRAW);
    // An Up reference the Sitebox does not hold makes no ghost.
    MemFree(doc->upHref);
    doc->upHref = StrDup("nowhere.htm");
    SiteboxSyncDocInfo(box, doc, SITEBOX_INFO_UP);
    EXPECT_EQ(Page("b.htm")->upPage, nullptr);
    EXPECT_EQ(Page("nowhere.htm"), nullptr);
    doc->styleHref = StrDup("a.htm");
    SiteboxSyncDocInfo(box, doc, SITEBOX_INFO_STYLE);
    EXPECT_EQ(Page("b.htm")->stylePage, Page("a.htm"));
    EXPECT_TRUE(SiteboxLinksConsistent(box));
}

TEST_F(SiteboxLinks, ATitleAnotherOpenPageHasIsWarnedOfOncePerDoc) {
    Scan("index.htm", "<title>Home</title><p>x");
    Doc* other = PageDoc(box, "a.htm", "<title>Taken</title><p>y");
    Doc* doc = Page("index.htm")->document;
    MemFree(doc->title);
    doc->title = StrDup("Taken");
    SiteboxDocTitleChanged(doc);
    SiteboxDocTitleChanged(doc);
    EXPECT_EQ(app.boxes().texts(KIT_BOX_WARNING),
              (std::vector<std::string>{"This title already exists, (" + std::string(other->url) + ")."}));
    EXPECT_STREQ(Page("index.htm")->title, "Taken");
    // A Doc of no Sitebox is warned of too, and changes no page.
    Doc* loose = DocCreate("/tmp/loose.htm", nullptr, nullptr, nullptr);
    loose->title = StrDup("Taken");
    SiteboxDocTitleChanged(loose);
    EXPECT_EQ(app.boxes().texts(KIT_BOX_WARNING).size(), 2u);
}
