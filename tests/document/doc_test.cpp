/*
 * Checks the register of open Docs: how a Doc is created, found, named, loaded, prefetched and
 * duplicated. The register is one list for the whole process, linked through next with the newest
 * Doc in front, so where two Docs share an address the look-ups tested here return the newer. A
 * Doc keeps both the address asked for and the one it has now, and the tests pin down which of
 * them a look-up uses. New page names come from a Sitebox's pages or from a counter of the
 * process, which DocReset puts back while ids go on growing. Few tests need a window or a server;
 * the others work on Docs that are never fetched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/doc.h"
#include "document/doclife.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/form.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

// Every test starts and ends with no open Doc and the untitled counter at 1.
class Docs : public ::testing::Test {
protected:
    // Reset on both sides, because the list and the counter outlive a test and would change the
    // names and counts the next one sees.
    void SetUp() override { DocReset(); }
    void TearDown() override { DocReset(); }
};

// Walks the real list, so it also counts Docs that a call under test added without returning them.
int ListLength() {
    int n = 0;
    for (Doc* doc = DocFirst(); doc; doc = doc->next) ++n;
    return n;
}

// A Sitebox record of the test's own, with pages of the given names.
struct TestSitebox {
    Sitebox box{};
    std::vector<SiteboxPage> pages;
    std::vector<std::string> names;

    // Members are set up in the order they are declared, so pages takes its size from pageNames
    // before names moves it away; with the two swapped the size would be 0. The records point into
    // names, and base is borrowed, so the caller's string must outlive this object, and a copy of
    // it would still point into the first one.
    TestSitebox(const char* base, int nameType, std::vector<std::string> pageNames)
        : pages(pageNames.size()), names(std::move(pageNames)) {
        box.base = const_cast<char*>(base);
        box.nameType = int16_t(nameType);
        for (size_t i = 0; i < pages.size(); ++i) {
            pages[i].name = names[i].data();
            // Links the records in the order given and ends the list with null. The vector is
            // never resized afterwards, which would move the records and break these links.
            pages[i].next = i + 1 < pages.size() ? &pages[i + 1] : nullptr;
        }
        box.firstPage = pages.empty() ? nullptr : &pages[0];
    }
};

// Builds a list the caller owns: a test either frees it with FormFree or leaves it with a Doc. A
// null name makes an unnamed field.
NameValueList* Fields(std::vector<std::pair<const char*, const char*>> entries) {
    NameValueList* list = FormNew("POST", "http://h/form", 0);
    for (auto& [name, value] : entries) FormAdd(list, name, value);
    return list;
}

}  // namespace

TEST_F(Docs, CreatingRegistersANewDocFirstWithTheDefaults) {
    // Unusual colours, so that a match proves the defaults are taken from these two variables when
    // the Doc is made. They are process-wide and set back at the end; the checks between are
    // EXPECTs, which go on after a failure, so that point is reached.
    SysBackColor = 0xC0C0C0;
    SysTextColor = 0x000080;
    // The relative address is resolved against the second argument, and its fragment is dropped
    // from the address without being kept in the Doc.
    Doc* first = DocCreate("b.html#top", "http://h/a/page.html", nullptr, "");
    Doc* second = DocCreate("http://h/c.html", nullptr, nullptr, "Up page");
    EXPECT_EQ(DocFirst(), second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->tag, DOC_TAG);
    EXPECT_STREQ(first->url, "http://h/a/b.html");
    EXPECT_STREQ(first->askedUrl, "http://h/a/b.html");
    EXPECT_EQ(first->name, nullptr);  // an empty name is not kept
    EXPECT_STREQ(second->name, "Up page");
    EXPECT_STREQ(first->mimeType, "text/html");
    EXPECT_EQ(first->bgColor, 0xC0C0C0u);
    EXPECT_EQ(first->textColor, 0x000080u);
    EXPECT_EQ(first->flags, 0);
    EXPECT_EQ(first->flags2, 0);
    EXPECT_EQ(first->styleSheet, StyleDefault);
    EXPECT_EQ(first->root, nullptr);
    EXPECT_EQ(first->fragment, nullptr);
    EXPECT_GT(second->id, first->id);
    SysBackColor = 0xFFFFFF;
    SysTextColor = 0x000000;
}

TEST_F(Docs, EmptyAndUntitledPagesHaveOneEmptyParagraph) {
    Doc* empty = DocCreateEmpty("http://h/e.html", nullptr, nullptr, nullptr);
    ASSERT_NE(empty->root, nullptr);
    EXPECT_EQ(empty->root->code, TAG_P);
    EXPECT_EQ(empty->root->length, 0);
    // Room for ten although nothing is in it, so the paragraph has a real, empty text buffer that
    // can be written to at once.
    EXPECT_EQ(empty->root->capacity, 10);
    EXPECT_STREQ(empty->root->text, "");
    EXPECT_EQ(empty->root->next, nullptr);
    EXPECT_EQ(empty->root->children, nullptr);
    EXPECT_EQ(empty->flags, 0);

    Doc* untitled = DocCreateUntitled("http://h/u.html", "Please title this page. (Page 1)");
    EXPECT_STREQ(untitled->title, "Please title this page. (Page 1)");
    // The Doc has not been shown yet, so DOC_JUST_CREATED is still set; once a window has shown
    // it, as in the new page test below, it is gone.
    EXPECT_EQ(untitled->flags, DOC_LOADED | DOC_EDITABLE | DOC_JUST_CREATED | DOC_IS_NEW);
    EXPECT_EQ(untitled->root->capacity, 10);
}

TEST_F(Docs, LookUpsFindTheNewestDocOfEitherAddress) {
    Doc* older = DocCreate("http://h/page.html", nullptr, nullptr, nullptr);
    Doc* newer = DocCreate("http://h/page.html", nullptr, nullptr, nullptr);  // its Save As copy
    Doc* moved = DocCreate("http://h/old.html", nullptr, nullptr, nullptr);
    // A redirect moved it: the address asked for stays.
    MemFree(moved->url);
    // The Doc's strings are heap blocks it owns, so the old one is freed and the new one has to be
    // a copy, not a literal. Only url changes; askedUrl keeps old.html.
    moved->url = StrDup("http://h/new.html");
    Doc* local = DocCreate("/srv/Site/Page.html", nullptr, nullptr, nullptr);
    struct Case {
        const char* url;
        const char* base;
        const char* fallback;
        Doc* found;
    } cases[] = {
        {"http://h/page.html", nullptr, nullptr, newer},
        {"page.html#part", "http://h/index.html", nullptr, newer},   // resolved, fragment dropped
        {"page.html", "http://h/d/index.html", "http://h/", newer},  // the BASE counts
        {"http://h/old.html", nullptr, nullptr, moved},
        {"http://h/new.html", nullptr, nullptr, moved},
        {"http://h/Page.html", nullptr, nullptr, nullptr},  // names compare with case
        {"/srv/Site/Page.html", nullptr, nullptr, local},
        {"/srv/site/page.html", nullptr, nullptr, nullptr},  // local paths too
        {"../Site/./Page.html", "/srv/x/index.html", nullptr, local},
        {"http://h/other.html", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(DocFindURL(c.url, c.base, c.fallback), c.found) << c.url;
    EXPECT_NE(older, newer);
    EXPECT_TRUE(DocOrImageExists("page.html", "http://h/x.html", nullptr));
    EXPECT_FALSE(DocOrImageExists("nothing.html", "http://h/x.html", nullptr));
}

TEST_F(Docs, RequestLookUpsTellFormResultsFromPlainPages) {
    Doc* plain = DocCreate("http://h/search", nullptr, nullptr, nullptr);
    Doc* result = DocCreate("http://h/search", nullptr, nullptr, nullptr);
    // The Doc keeps this list, so the test does not free it.
    result->formFields = Fields({{"q", "cats"}, {"lang", "en"}});
    NameValueList* same = Fields({{"lang", "en"}, {"q", "cats"}});
    NameValueList* other = Fields({{"q", "dogs"}, {"lang", "en"}});
    // The result Doc is newer and has the same address, yet a request without fields must pass
    // over it and return the plain page.
    EXPECT_EQ(DocFindByRequest("http://h/search", nullptr, nullptr, nullptr), plain);
    EXPECT_EQ(DocFindByRequest("http://h/search", nullptr, nullptr, same), result);
    // The address alone is not enough: with q=dogs no open Doc answers, although q=cats is open.
    EXPECT_EQ(DocFindByRequest("http://h/search", nullptr, nullptr, other), nullptr);
    DocClose(plain);
    // With the plain page closed, the form result must not be returned in its place.
    EXPECT_EQ(DocFindByRequest("http://h/search", nullptr, nullptr, nullptr), nullptr);
    // These two lists were only compared with, never given to a Doc, so they are still the test's
    // to free.
    FormFree(same);
    FormFree(other);
}

TEST_F(Docs, FormListsAreTheSameWhateverTheirOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> a, b;
        bool same;
    } cases[] = {
        {"same order", {{"a", "1"}, {"b", "2"}}, {{"a", "1"}, {"b", "2"}}, true},
        {"another order", {{"a", "1"}, {"b", "2"}}, {{"b", "2"}, {"a", "1"}}, true},
        {"no entries", {}, {}, true},
        {"unnamed fields", {{nullptr, "10,20"}}, {{nullptr, "10,20"}}, true},
        {"a value differs", {{"a", "1"}}, {{"a", "2"}}, false},
        {"values compare with case", {{"a", "x"}}, {{"a", "X"}}, false},
        {"a name differs", {{"a", "1"}}, {{"b", "1"}}, false},
        {"named and unnamed", {{"a", "1"}}, {{nullptr, "1"}}, false},
        {"more entries", {{"a", "1"}}, {{"a", "1"}, {"b", "2"}}, false},
        {"an entry answers once", {{"a", "1"}, {"a", "1"}}, {{"a", "1"}, {"b", "2"}}, false},
        {"repeated entries in another order", {{"s", "1"}, {"s", "2"}, {"s", "1"}},
         {{"s", "2"}, {"s", "1"}, {"s", "1"}}, true},
    };
    for (const Case& c : cases) {
        NameValueList* a = Fields(c.a);
        NameValueList* b = Fields(c.b);
        EXPECT_EQ(DocSameFields(a, b), c.same) << c.what;
        // Asked both ways round, since a check that only looks for the first list's entries in the
        // second could pass one way and fail the other.
        EXPECT_EQ(DocSameFields(b, a), c.same) << c.what;
        // A list without entries is still not the same as no list at all; the "no entries" case
        // goes through here too.
        EXPECT_FALSE(DocSameFields(a, nullptr)) << c.what;
        EXPECT_FALSE(DocSameFields(nullptr, b)) << c.what;
        FormFree(a);
        FormFree(b);
    }
    EXPECT_TRUE(DocSameFields(nullptr, nullptr));
}

TEST_F(Docs, IdsAreNeverReusedAndFindOnlyOpenDocs) {
    Doc* a = DocCreate("http://h/a", nullptr, nullptr, nullptr);
    // The id is copied out now, because the Doc itself must not be touched after DocClose.
    int64_t id = a->id;
    EXPECT_EQ(DocFindById(id), a);
    DocClose(a);
    EXPECT_EQ(DocFindById(id), nullptr);
    Doc* b = DocCreate("http://h/a", nullptr, nullptr, nullptr);
    EXPECT_GT(b->id, id);
    // The new Doc has the same address and may even lie in the same memory, but the old id must
    // not lead to it.
    EXPECT_EQ(DocFindById(id), nullptr);
    int64_t last = b->id;
    DocReset();
    // DocReset empties the list and restarts the page counter, but not the ids, so an id kept from
    // before can never name a later Doc.
    EXPECT_GT(DocCreate("http://h/c", nullptr, nullptr, nullptr)->id, last);
}

TEST_F(Docs, TitleLookUpLeavesOutTheDocAsking) {
    Doc* a = DocCreate("http://h/a", nullptr, nullptr, nullptr);
    Doc* b = DocCreate("http://h/b", nullptr, nullptr, nullptr);
    // As the newest Doc it is met first, so the look-up has to get past a null title before it
    // reaches the others.
    DocCreate("http://h/c", nullptr, nullptr, nullptr);  // no title
    a->title = StrDup("Home");
    b->title = StrDup("home");
    EXPECT_EQ(DocFindByTitle("Home", nullptr), a);
    // The other title differs only in case, so with the asking Doc left out nothing is found.
    EXPECT_EQ(DocFindByTitle("Home", a), nullptr);
    EXPECT_EQ(DocFindByTitle("home", a), b);
    // A null title finds nothing, not even the Doc that has none.
    EXPECT_EQ(DocFindByTitle(nullptr, nullptr), nullptr);
}

TEST_F(Docs, NewPageNamesInASiteboxFollowItsHighestPageNumber) {
    struct Case {
        const char* what;
        int nameType;
        std::vector<std::string> pages;
        const char* name;
        // The next number is one above the highest found: 1 and 7 give 8. Without any numbered
        // page it is one above the count of pages, so index and about give 3. Prefix and extension
        // have to fit the name type: among long names page40.htm is passed over and Page10.html
        // leads to 11. From 2147483647 the next is 2147483648, which needs more than 32 signed
        // bits.
        const char* title;
    } cases[] = {
        {"numbered pages", 0, {"page1.htm", "page7.htm", "index.htm"}, "page8.htm",
         "Please title this page. (Page 8 in site)"},
        {"no pages", 0, {}, "page1.htm", "Please title this page. (Page 1 in site)"},
        {"no numbered page: the count of pages", 0, {"index.htm", "about.htm"}, "page3.htm",
         "Please title this page. (Page 3 in site)"},
        {"long names", 1, {"Page3.html", "Page10.html", "page40.htm"}, "Page11.html",
         "Please title this page. (Page 11 in site)"},
        {"names compared with case take long names", 2, {"Page2.html"}, "Page3.html",
         "Please title this page. (Page 3 in site)"},
        {"digits beyond 31 bits do not count", 0, {"page12345678901234567890.htm", "page2.htm"}, "page3.htm",
         "Please title this page. (Page 3 in site)"},
        {"the largest number that fits", 0, {"page2147483647.htm"}, "page2147483648.htm",
         "Please title this page. (Page 2147483648 in site)"},
        {"a number needs digits right after the prefix", 0, {"page-9.htm", "page.htm", "pages4.htm"}, "page4.htm",
         "Please title this page. (Page 4 in site)"},
    };
    for (const Case& c : cases) {
        TestSitebox site("http://h/site", c.nameType, c.pages);
        DocPageName page = DocNewPageName(&site.box);
        EXPECT_EQ(page.name, c.name) << c.what;
        EXPECT_EQ(page.title, c.title) << c.what;
        // The base is a web address here, so the names depend on the page list alone and no folder
        // takes part.
        EXPECT_EQ(page.location, std::string("http://h/site/") + c.name) << c.what;
    }
}

TEST_F(Docs, NewPageNamesSkipFilesAndOpenDocsAndTheCounterKeepsGrowing) {
    testsupport::TempFolder folder;
    // Without a Sitebox a new name is looked for in the current folder, so the test moves into an
    // empty one of its own.
    testsupport::WorkingDir here(folder.path());
    folder.Write("page1.htm", "<P>taken");
    // Registered by its full path, while the names being tried are bare, so page2.htm is skipped
    // only if the name is made absolute before it is compared.
    DocCreate((folder / "page2.htm").c_str(), nullptr, nullptr, nullptr);
    DocPageName first = DocNewPageName(nullptr);
    EXPECT_EQ(first.name, "page3.htm");
    EXPECT_EQ(first.title, "Please title this page. (Page 3)");
    EXPECT_EQ(first.location, "page3.htm");
    // Not yet used, but the counter has moved past it.
    EXPECT_EQ(DocNewPageName(nullptr).name, "page4.htm");
    folder.Write("page5.htm", "<P>taken");
    // The counter goes on from 5, meets the file just written and stops at 6.
    EXPECT_EQ(DocNewPageName(nullptr).name, "page6.htm");

    // In a Sitebox on disk its folder's files are skipped too.
    std::string base = folder.MakeDir("site");
    folder.Write("site/page1.htm", "<P>taken");
    TestSitebox site(base.c_str(), 0, {});
    // The box has no pages, so counting starts at 1; page1.htm lies in its folder but not in its
    // list, and is skipped all the same.
    DocPageName inSite = DocNewPageName(&site.box);
    EXPECT_EQ(inSite.name, "page2.htm");
    EXPECT_EQ(inSite.location, base + "/page2.htm");
    EXPECT_EQ(DocNewPageName(nullptr).name, "page7.htm");  // a Sitebox leaves the counter alone
}

TEST_F(Docs, ANewPageIsAnUntitledDocOfTheNextName) {
    testsupport::TempFolder folder;
    testsupport::WorkingDir here(folder.path());
    ResRegisterAll();
    kittest::App app;
    WINDOW win = DocNewPage(nullptr);
    ASSERT_TRUE(win);
    Doc* doc = DocFirst();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PageWinViewOf(win)->doc, doc);
    // The name was given out as bare page1.htm, but the Doc carries the full path in the current
    // folder.
    EXPECT_EQ(std::string(doc->url), folder / "page1.htm");
    EXPECT_STREQ(doc->title, "Please title this page. (Page 1)");
    // Showing its state once cleared "Created".
    EXPECT_EQ(doc->flags, DOC_LOADED | DOC_EDITABLE | DOC_IS_NEW | DOC_UNTITLED);
    // The window is destroyed first and the pending work run after it, before DocReset takes away
    // the Doc it showed.
    xvt_vobj_destroy(win);
    app.run_pending();
    // Its own Doc is skipped by the next name.
    DocReset();
    win = DocNewPage(nullptr);
    // After the reset the new page was page1.htm again. It was never saved, so no file holds the
    // name; the open Doc does.
    EXPECT_EQ(DocNewPageName(nullptr).name, "page2.htm");
    xvt_vobj_destroy(win);
    app.run_pending();
}

TEST_F(Docs, DefaultTitlesNameThePageAndItsSitebox) {
    Doc* doc = DocCreate("http://h/site/missing.html", nullptr, nullptr, nullptr);
    doc->title = StrDup("old");
    DocDefaultTitle(doc);
    EXPECT_STREQ(doc->title, "Please title this page. (missing.html)");
    TestSitebox site("http://h/site", 0, {});
    // Points the Doc at a record on this test's stack. It is set back to null below, because
    // TearDown closes the Doc after that record is gone.
    doc->sitebox = &site.box;
    DocDefaultTitle(doc);
    EXPECT_STREQ(doc->title, "Please title this page. (missing.html in site)");
    doc->sitebox = nullptr;
    // Long names are cut in the title, which is only shown.
    Doc* longer = DocCreate(("http://h/" + std::string(60, 'x')).c_str(), nullptr, nullptr, nullptr);
    DocDefaultTitle(longer);
    // Sixty letters go in and forty are kept; the address of the Doc is not touched by this.
    EXPECT_EQ(std::string(longer->title), "Please title this page. (" + std::string(40, 'x') + ")");
}

TEST_F(Docs, FindOrLoadKeepsTheWholeFragment) {
    Doc* open = DocCreate("http://h/page.html", nullptr, nullptr, nullptr);
    std::string anchor(300, 'a');
    // Three hundred letters, to show that a long anchor is not cut. The page is open already, so
    // nothing is fetched and the same Doc comes back.
    EXPECT_EQ(DocFindOrLoadAsync(("page.html#" + anchor).c_str(), "http://h/index.html", nullptr, nullptr), open);
    EXPECT_EQ(std::string(open->fragment), anchor);
    EXPECT_EQ(DocFindOrLoadAsync("page.html#top", "http://h/index.html", nullptr, nullptr), open);
    EXPECT_STREQ(open->fragment, "top");
    // No fragment leaves the one to show.
    EXPECT_EQ(DocFindOrLoadSync("http://h/page.html", nullptr), open);
    EXPECT_STREQ(open->fragment, "top");
    // Every call above found the open page; a second Doc would mean that a fragment had been taken
    // as part of the address.
    EXPECT_EQ(ListLength(), 1);
}

TEST_F(Docs, FindOrLoadRegistersWhatItLoadsAndWaitsWhenAsked) {
    // An asynchronous load leaves its new Doc registered while it runs; a
    // synchronous one waits for the reply, which fills its Doc (a missing
    // page as the server's error page, marked failed).
    kittest::App app;
    ResRegisterAll();
    testsupport::NetworkPrefs prefs;
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("waited.html", "<TITLE>Waited</TITLE>Here");
    std::string fresh = nginx.Url("/new.html");
    Doc* started = DocFindOrLoadAsync((fresh + "#part").c_str(), nullptr, nullptr, "New page");
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(DocFirst(), started);
    EXPECT_STREQ(started->url, fresh.c_str());
    EXPECT_STREQ(started->name, "New page");
    EXPECT_STREQ(started->fragment, "part");
    // Checked straight after the call, before anything has pumped the requests, so the load cannot
    // have ended yet.
    EXPECT_EQ(started->flags & DOC_LOADING, DOC_LOADING);
    // Returns with the page filled in, while the first load may still be running or may have ended
    // during the wait; its state is not looked at until the tasks have run.
    Doc* waited = DocFindOrLoadSync(nginx.Url("/waited.html").c_str(), nullptr);
    ASSERT_NE(waited, nullptr);
    EXPECT_EQ(DocFindURL(nginx.Url("/waited.html").c_str(), nullptr, nullptr), waited);
    EXPECT_STREQ(waited->title, "Waited");
    // Masked to the three load flags, so other flags on the Doc do not matter; the page has to be
    // loaded, no longer loading and not failed.
    EXPECT_EQ(waited->flags & (DOC_LOADED | DOC_LOADING | DOC_FAILED), DOC_LOADED);
    EXPECT_EQ(ListLength(), 2);
    RunTasks();
    // The address has no file on the server, so the Doc ends up both loaded, with the server's
    // error page, and failed.
    EXPECT_EQ(started->flags & (DOC_LOADED | DOC_LOADING | DOC_FAILED), DOC_LOADED | DOC_FAILED);
}

TEST_F(Docs, PrefetchAddsADocOnlyForAnAddressNoDocHas) {
    Doc* moved = DocCreate("http://h/old.html", nullptr, nullptr, nullptr);
    MemFree(moved->url);
    moved->url = StrDup("http://h/new.html");
    // No second Doc: the current address of the moved one matches already.
    DocPrefetch("http://h/new.html");
    EXPECT_EQ(ListLength(), 1);
    // Only the current address counts, exactly as given.
    DocPrefetch("http://h/old.html");
    // The moved Doc was asked for under this address, and DocFindURL would find it, but
    // prefetching compares with url alone and so adds a Doc.
    EXPECT_EQ(ListLength(), 2);
    EXPECT_STREQ(DocFirst()->url, "http://h/old.html");
    EXPECT_EQ(DocFirst()->flags, DOC_LOADING) << "its load started, in the background";
}

TEST_F(Docs, DuplicatesCopyTheContentAndAreFoundFirst) {
    Doc* doc = DocCreateUntitled("http://h/page.html", "Title");
    // Only the attribute text is set, not the colour field of the source, so the 0x102030 found in
    // the copy has to be worked out from this text.
    doc->bodyAttrs = StrDup(" BGCOLOR=#102030");
    doc->styleHref = StrDup("s.stl");
    doc->flags |= DOC_MODIFIED;
    doc->root->length = 3;
    // Three letters and the terminator fit in the ten bytes an empty paragraph has; length has to
    // be set along with them.
    std::strcpy(doc->root->text, "abc");
    Doc* copy = DocDuplicate(doc);
    EXPECT_EQ(DocFirst(), copy);
    EXPECT_EQ(DocFindURL("http://h/page.html", nullptr, nullptr), copy);
    EXPECT_STREQ(copy->title, "Title");
    // The strings and the element tree must be separate blocks, or closing one Doc would leave the
    // other with freed memory.
    EXPECT_NE(copy->title, doc->title);
    EXPECT_STREQ(copy->bodyAttrs, " BGCOLOR=#102030");
    EXPECT_STREQ(copy->styleHref, "s.stl");
    EXPECT_EQ(copy->styleSheet, doc->styleSheet);
    EXPECT_EQ(copy->bgColor, 0x102030u);
    // The source is also editable, new, just created and modified. None of that passes to the
    // copy, which counts as a plain loaded page.
    EXPECT_EQ(copy->flags, DOC_LOADED);
    ASSERT_NE(copy->root, nullptr);
    EXPECT_NE(copy->root, doc->root);
    EXPECT_STREQ(copy->root->text, "abc");
    EXPECT_EQ(copy->root->capacity, 10);
}
