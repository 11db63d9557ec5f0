/*
 * Checks the Sitebox as a data structure in memory: how it is found by address, how pages are
 * named and looked up, and how links, windows and Docs are tied to it and let go again. Siteboxes
 * form a list with the newest first, and each owns a chain of pages. A link is kept at both ends,
 * on the page it leaves and on the page it reaches, so the tests on freeing build both halves by
 * hand. Most of the expected results stand in tables of cases run through one call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ctl.h"
#include "kit/test_driver.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "sitebox/services.h"
#include "tests/support/tempfolder.h"

namespace {

// Frees the Siteboxes after each test, but not the Docs: a test that makes Docs calls DocReset
// itself. An App that is local to a test ends before TearDown runs, so the tests that open a
// window delete or detach its Sitebox while the App is still there.
class OpenSiteboxes : public ::testing::Test {
protected:
    void TearDown() override { SiteboxFreeAll(); }
};

std::string Text(const char* s) { return s ? s : "(null)"; }

// A window with the Sitebox window's list of home pages, hung on the Sitebox.
WINDOW OpenListWindow(kittest::App& app, Sitebox* box) {
    RCT frame{10, 10, 300, 400};
    // The record has to come first: it is hung on the Sitebox, then it learns its window, and the
    // window gets the record's address as its data. The Sitebox code can then go from either one
    // to the other.
    SiteboxWin* record = SiteboxWinNew(box);
    record->window = xvt_win_create(WIN_DOC, &frame, "Sitebox", 0, app.task(), 0, 0, kittest::ignore_events,
                                    reinterpret_cast<long>(record));
    // The Sitebox code finds the list by this control id, so a window with this one control is
    // enough for the tests on listing.
    const WIN_DEF list = {CTL_LIST, {52, 100, 80, 290}, nullptr, SITEBOX_CTL_PAGE_LIST, 0, 0};
    xvt_ctl_create_def(&list, record->window, 0);
    return record->window;
}

}  // namespace

TEST_F(OpenSiteboxes, ANewSiteboxIsFoundByItsBaseAndItsManifest) {
    testsupport::TempFolder folder;
    Sitebox* web = SiteboxNew("http://example.org/site/");
    // The path is reduced in steps: "./" drops out, "sub/.." cancels itself, and the manifest's
    // name at the end is cut off. What is left is the folder pages.
    Sitebox* local = SiteboxNew((folder / "pages/./sub/../document.qdx").c_str());
    EXPECT_EQ(web->tag, SITEBOX_TAG);
    EXPECT_STREQ(web->base, "http://example.org/site");
    EXPECT_EQ(Text(local->base), folder / "pages");
    EXPECT_EQ(web->firstPage, nullptr);
    EXPECT_EQ(SiteboxListHead(), local) << "new Siteboxes go first";
    EXPECT_EQ(local->next, web);

    // Besides the three ways to write the same place, the table holds near misses: another case,
    // the parent folder and a folder below. None of them may match, so a search by prefix or
    // without case would fail here.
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
    // Two nested bases are open together, so a wrong choice between the inner and the outer one
    // would show in the table.
    Sitebox* site = SiteboxNew("http://example.org/site");
    Sitebox* root = SiteboxNew("http://example.org/");
    struct Case {
        const char* url;
        Sitebox* found;
    };
    // The folder of the address must equal a base exactly. For site/deeper/page.htm the folder is
    // site/deeper, and the search does not climb to site or to the root, though both are open.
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
    // The address lies directly in the base, so only its last component is kept, and type 0 then
    // lowers it: Index.HTM becomes index.htm.
    SiteboxPage* index = SiteboxAddPage(box, "http://example.org/site/Index.HTM", nullptr, nullptr);
    // The type given contradicts the .gif in the name on purpose, to show which of the two wins.
    SiteboxPage* logo = SiteboxAddPage(box, "logo.gif", "text/html", nullptr);
    SiteboxPage* outside = SiteboxAddPage(box, "http://other.org/", nullptr, nullptr);
    // The address begins with the base, but a folder stands between. Such a page is external and
    // keeps its full address as its name.
    SiteboxPage* nested = SiteboxAddPage(box, "http://example.org/site/sub/a.htm", nullptr, nullptr);
    // A folder that is not a server's root. It is stored with its final slash, and the table below
    // shows that the slash then counts.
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
    // The names were stored under type 0 and are looked up under each type. Under type 2 INDEX.htm
    // misses because the stored name is index.htm, while types 0 and 1 ignore the case.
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
        // The type is read at the time of the lookup, so changing it changes how names are
        // compared but not how they were stored.
        box->nameType = c.nameType;
        EXPECT_EQ(SiteboxFindPage(box, c.name), c.found) << Text(c.name) << " under name type " << c.nameType;
    }
}

TEST_F(OpenSiteboxes, ALocalPathKeepsItsCaseUnlessNameTypeZeroAsksOtherwise) {
    testsupport::TempFolder folder;
    Sitebox* box = SiteboxNew(folder.path().c_str());
    // Type 1 separates storing from comparing: About.HTML is kept as written, yet about.html finds
    // it.
    box->nameType = 1;
    SiteboxPage* page = SiteboxAddPage(box, (folder / "About.HTML").c_str(), nullptr, nullptr);
    EXPECT_STREQ(page->name, "About.HTML");
    EXPECT_STREQ(page->mimeType, "text/html");
    EXPECT_EQ(SiteboxFindPage(box, (folder / "about.html").c_str()), page);
    // The change applies to pages added from now on; Contact.HTM is lowered when it is added.
    box->nameType = 0;
    SiteboxPage* lowered = SiteboxAddPage(box, (folder / "Contact.HTM").c_str(), nullptr, nullptr);
    EXPECT_STREQ(lowered->name, "contact.htm");
}

TEST_F(OpenSiteboxes, OpeningAWindowWithoutItsDefinitionReportsIt) {
    kittest::App app;
    Sitebox* box = SiteboxNew("http://example.org/site");
    // Unlike the fixtures that call ResRegisterAll, this test registers no resources, so the
    // window has no definition to be made from. The call must return NULL_WIN and say so in an
    // error box.
    EXPECT_EQ(SiteboxOpenWindow(box, NULL_WIN), NULL_WIN);
    EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR), std::vector<std::string>{"Can't open window"});
}

TEST_F(OpenSiteboxes, NamesThatWouldNameTheBaseAreExternalAndQuotesAreEncoded) {
    Sitebox* box = SiteboxNew("http://example.org/site");
    box->nameType = SITEBOX_NAMES_EXACT;
    struct Case {
        const char* name;
        const char* kept;
        uint16_t flags;
    };
    const uint16_t member = SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_NEW | SITEBOX_PAGE_REDRAW;
    const uint16_t external = SITEBOX_PAGE_EXTERNAL | SITEBOX_PAGE_NEW | SITEBOX_PAGE_REDRAW;
    // A name that is empty, "." or ".." after the base is cut off would stand for a folder and not
    // for a file in it, so it cannot be a member. In the other names the bytes that would break a
    // quoted line are written in hex: the quote is 22, the line feed 0A and the delete character
    // 7F.
    const Case cases[] = {
        {"", "", external},
        {".", ".", external},
        {"..", "..", external},
        {"http://example.org/site/..", "..", external},
        {"http://example.org/site/", "", external},
        {"a\"b", "a%22b", member},
        {"line\nend\x7f.htm", "line%0Aend%7F.htm", member},
    };
    for (const Case& c : cases) {
        SiteboxPage* page = SiteboxAddPage(box, c.name, nullptr, nullptr);
        EXPECT_STREQ(page->name, c.kept) << c.name;
        // The flags are compared whole, not masked, so an extra bit on a fresh page would also
        // fail.
        EXPECT_EQ(page->flags, c.flags) << c.name;
        EXPECT_EQ(page->level, -1) << "not placed yet";
    }
    SiteboxPage* quoted = SiteboxFindPage(box, "a%22b");
    ASSERT_NE(quoted, nullptr);
    // The lookup has to encode its argument in the same way as the adding does. Otherwise a name
    // could be added with a quote and never be found under that spelling again.
    EXPECT_EQ(SiteboxFindPage(box, "a\"b"), quoted) << "looked up as it is made";
    EXPECT_EQ(SiteboxFindPage(box, "http://example.org/site/a\"b"), quoted);
}

TEST_F(OpenSiteboxes, AGhostIsNoMemberAndALinkKeepsOnlyItsKindBits) {
    Sitebox* box = SiteboxNew("http://example.org/site");
    SiteboxPage* ghost = SiteboxAddGhost(box, "logo.gif");
    // Neither the member bit nor the external bit is set; that is what marks an entry as a ghost.
    EXPECT_EQ(ghost->flags, SITEBOX_PAGE_NEW | SITEBOX_PAGE_REDRAW);
    EXPECT_STREQ(ghost->mimeType, "image/gif");

    // These two bits are on every new link, whatever its kind, so each case below adds only the
    // bits of its own kind.
    const uint16_t fresh = SITEBOX_LINK_REDRAW | SITEBOX_LINK_SEEN;
    struct Case {
        int inList, source, back, action, upBack;
        uint16_t flags;
    };
    // One case for each argument alone and one with all of them. The last shows that the four kept
    // kinds together make exactly SITEBOX_LINK_KINDS, with nothing added for the fifth argument.
    const Case cases[] = {
        {0, 0, 0, 0, 0, fresh},
        {1, 0, 0, 0, 0, fresh | SITEBOX_LINK_IN_LIST},
        {0, 1, 0, 0, 0, fresh | SITEBOX_LINK_SOURCE},
        {0, 0, 1, 0, 0, fresh | SITEBOX_LINK_BACK},
        {0, 0, 0, 1, 0, fresh | SITEBOX_LINK_ACTION},
        {0, 0, 0, 0, 1, fresh},  // the Up-links-back flag is not kept
        {1, 1, 1, 1, 1, fresh | SITEBOX_LINK_KINDS},
    };
    SiteboxLink* list = nullptr;
    for (const Case& c : cases) {
        SiteboxLink* head = SiteboxNewLink(ghost, list, c.inList, c.source, c.back, c.action, c.upBack);
        EXPECT_EQ(head->next, list) << "pushed at the head";
        EXPECT_EQ(head->page, ghost);
        EXPECT_EQ(head->flags, c.flags);
        list = head;
    }
    // Until this line the links belong to no page, and nothing else would free them.
    ghost->linksIn = list;  // freed with the page
}

TEST_F(OpenSiteboxes, APageTakesItsDocsTitleAndAMemberHtmlPageIsListedInTheWindow) {
    kittest::App app;
    Sitebox* box = SiteboxNew("http://example.org/site");
    WINDOW win = OpenListWindow(app, box);
    SiteboxWin* record = box->window;
    EXPECT_EQ(record->tag, SITEBOX_WIN_TAG);
    EXPECT_EQ(record->sitebox, box);
    EXPECT_EQ(record->zoom, 1);
    EXPECT_EQ(record->deepestLevel, -1);
    EXPECT_EQ(record->levelCapacity, -1);
    // A second call must give back the same record. A new one would lose the window already hung
    // on the first.
    EXPECT_EQ(SiteboxWinNew(box), record) << "one record a Sitebox";

    Doc* doc = DocCreate("http://example.org/site/index.htm", nullptr, nullptr, nullptr);
    doc->title = StrDup("Welcome");
    // Adding a page with a Doc does two things at once: the page takes the Doc's title and keeps a
    // pointer to the Doc.
    SiteboxPage* index = SiteboxAddPage(box, "index.htm", nullptr, doc);
    EXPECT_STREQ(index->title, "Welcome");
    EXPECT_EQ(index->document, doc);
    SiteboxAddPage(box, "about.htm", nullptr, nullptr);
    SiteboxAddPage(box, "logo.gif", nullptr, nullptr);
    SiteboxAddPage(box, "http://other.org/x.htm", nullptr, nullptr);
    SiteboxAddPage(box, "typed.cgi", "text/html", nullptr);
    SiteboxAddGhost(box, "linked.htm");
    // Rows show the title where there is one and the name otherwise. logo.gif is missing for its
    // type and x.htm because it is external, while typed.cgi is listed for the type it was given.
    // The ghost linked.htm is listed too, as its name makes it HTML.
    EXPECT_EQ(kittest::rows(xvt_win_get_ctl(win, SITEBOX_CTL_PAGE_LIST)),
              (std::vector<std::string>{"Welcome", "about.htm", "typed.cgi", "linked.htm"}));
    SiteboxDelete(box);
    EXPECT_FALSE(xvt_vobj_is_valid(win)) << "the window goes with its Sitebox";
    DocReset();
}

TEST_F(OpenSiteboxes, FreeingASiteboxFreesAllItOwnsAndItsDocsForgetIt) {
    kittest::App app;
    Sitebox* box = SiteboxNew("http://example.org/site");
    box->title = StrDup("Site");
    box->style = StrDup("site.stl");
    box->stationery = StrDup("blank.htm");
    SiteboxPage* home = SiteboxAddPage(box, "index.htm", nullptr, nullptr);
    SiteboxPage* page = SiteboxAddPage(box, "a.htm", nullptr, nullptr);
    SiteboxPage* ghost = SiteboxAddGhost(box, "logo.gif");
    SiteboxPage* outside = SiteboxAddPage(box, "http://other.org/", nullptr, nullptr);
    for (SiteboxPage* target : {page, ghost, outside}) {
        // The new link takes the old head as its next, so the three links form one chain. The line
        // after it adds the matching half on the target; without that, the two ends of a link
        // would disagree.
        home->linksOut = SiteboxNewLink(target, home->linksOut, 0, 0, 0, 0, 0);
        target->linksIn = SiteboxNewLink(home, target->linksIn, 0, 0, 0, 0, 0);
    }
    page->upPage = home;
    // The Up page has its own pair of ends: upPage on the page below and upReferrers on the page
    // above.
    home->upReferrers = SiteboxNewLink(page, nullptr, 0, 0, 0, 0, 0);
    page->stylePage = ghost;
    // Using a page as Style page also counts as a reference, so it gets an entry in linksIn
    // although there is no matching link in linksOut.
    ghost->linksIn = SiteboxNewLink(page, ghost->linksIn, 0, 0, 0, 0, 0);
    page->title = StrDup("Page A");

    WINDOW win = OpenListWindow(app, box);
    SiteboxWin* record = box->window;
    // The capacity is the highest level that fits, not the number of entries: 2 means levels 0 to
    // 2, hence the arrays of 3. This agrees with the -1 of a new record, which has room for no
    // level.
    record->levelCapacity = 2;
    record->deepestLevel = 1;
    record->levelHeads = static_cast<SiteboxPage**>(myalloc(3 * sizeof(SiteboxPage*)));
    record->levelCursors = static_cast<SiteboxPage**>(myalloc(3 * sizeof(SiteboxPage*)));
    record->levelCounts = static_cast<int32_t*>(myalloc(3 * sizeof(int32_t)));
    record->ringRadii = static_cast<int32_t*>(myalloc(3 * sizeof(int32_t)));
    // Each kind of pointer to a page that the window holds is filled in, so that one left behind
    // after the pages are freed would be noticed.
    record->levelHeads[0] = record->levelCursors[1] = home;
    record->selected = record->pointerPage = page;
    record->externalChain = outside;

    // Freeing the pages leaves the window naming none of them.
    SiteboxFreePages(box);
    EXPECT_EQ(box->firstPage, nullptr);
    EXPECT_EQ(box->lastPage, nullptr);
    EXPECT_EQ(box->title, nullptr);
    EXPECT_EQ(box->style, nullptr);
    EXPECT_STREQ(box->stationery, "blank.htm");
    EXPECT_EQ(record->levelHeads[0], nullptr);
    EXPECT_EQ(record->levelCursors[1], nullptr);
    EXPECT_EQ(record->selected, nullptr);
    EXPECT_EQ(record->pointerPage, nullptr);
    EXPECT_EQ(record->externalChain, nullptr);

    SiteboxPage* again = SiteboxAddPage(box, "index.htm", nullptr, nullptr);
    // A page that links to itself has both ends of the link on the same page. Freeing it must cope
    // with meeting the same page from either side.
    again->linksOut = SiteboxNewLink(again, nullptr, 0, 0, 0, 0, 0);
    again->linksIn = SiteboxNewLink(again, nullptr, 0, 0, 0, 0, 0);
    Doc* member = DocCreate("http://example.org/site/index.htm", nullptr, nullptr, nullptr);
    // The Doc and the Sitebox point at each other, so deleting the Sitebox has to clear the Doc's
    // side, or the Doc would keep the address of freed memory.
    member->sitebox = box;
    again->document = member;
    SiteboxDelete(box);
    EXPECT_EQ(SiteboxListHead(), nullptr);
    EXPECT_EQ(member->sitebox, nullptr) << "no Doc keeps the freed Sitebox";
    EXPECT_FALSE(xvt_vobj_is_valid(win));
    DocReset();
}

TEST_F(OpenSiteboxes, ForgettingLinksKeepsThePagesButNotTheirMembership) {
    Sitebox* box = SiteboxNew("http://example.org/site");
    SiteboxPage* home = SiteboxAddPage(box, "index.htm", nullptr, nullptr);
    SiteboxPage* page = SiteboxAddPage(box, "a.htm", nullptr, nullptr);
    home->linksOut = SiteboxNewLink(page, nullptr, 0, 0, 0, 0, 0);
    page->linksIn = SiteboxNewLink(home, nullptr, 0, 0, 0, 0, 0);
    page->upPage = home;
    page->stylePage = home;
    home->upReferrers = SiteboxNewLink(page, nullptr, 0, 0, 0, 0, 0);
    // Set by hand so that its clearing can be seen below; otherwise the check on this bit would
    // hold from the start.
    page->flags |= SITEBOX_PAGE_LISTED;
    SiteboxForgetLinks(box);
    for (SiteboxPage* p : {home, page}) {
        EXPECT_EQ(p->linksOut, nullptr);
        EXPECT_EQ(p->linksIn, nullptr);
        EXPECT_EQ(p->upReferrers, nullptr);
        EXPECT_EQ(p->flags & (SITEBOX_PAGE_MEMBER | SITEBOX_PAGE_LISTED), 0);
    }
    EXPECT_EQ(page->upPage, nullptr);
    // Of the relations set above, this is the one that is not cleared: the links in and out, the
    // Up page and its referrers all go.
    EXPECT_EQ(page->stylePage, home) << "the Style page stays";
    EXPECT_EQ(box->firstPage, home);
}

TEST_F(OpenSiteboxes, ADetachedSiteboxLeavesTheListWithItsPagesDocsAndWindow) {
    kittest::App app;
    Sitebox* box = SiteboxNew("http://example.org/site");
    Sitebox* other = SiteboxNew("http://example.org/other");
    SiteboxPage* page = SiteboxAddPage(box, "index.htm", nullptr, nullptr);
    Doc* doc = DocCreate("http://example.org/site/index.htm", nullptr, nullptr, nullptr);
    // Taken before the detach, which closes the Doc; after that the pointer may not be read.
    int64_t id = doc->id;
    doc->sitebox = box;
    page->document = doc;
    WINDOW win = OpenListWindow(app, box);
    SiteboxDetach(box);
    EXPECT_EQ(DocFindById(id), nullptr) << "its page's Doc is closed";
    EXPECT_EQ(page->document, nullptr);
    EXPECT_FALSE(xvt_vobj_is_valid(win));
    EXPECT_EQ(box->window, nullptr);
    EXPECT_EQ(SiteboxListHead(), other);
    // The detached Sitebox was the older one and stood at the end of the list, so the one before
    // it must now end the list.
    EXPECT_EQ(other->next, nullptr);
    EXPECT_EQ(SiteboxFind("http://example.org/site"), nullptr);
    EXPECT_STREQ(box->base, "http://example.org/site") << "still readable by the one who detached it";
    EXPECT_NE(SiteboxFindById(other->id), nullptr);
    // Being readable and being open are different things: the memory is still there for whoever
    // holds the pointer, but a search by id or by base no longer leads to it.
    EXPECT_EQ(SiteboxFindById(box->id), nullptr);
    DocReset();
}
