/*
 * Takes a Doc from creation to release and checks at each stage what is freed, what stays and who
 * still points at it. DocCreate puts a Doc at the head of a shared list that DocFirst starts, so
 * the tests look at a Doc's neighbours as well as the Doc itself. The releasing calls differ in
 * reach: DocFreeContent empties the record, DocUnregister only unlinks it, and DocClose does both
 * and frees it. Views, style sheets and Sitebox pages hold pointers to or from a Doc, and the
 * later tests check that these are cleared or redirected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/docconvert.h"
#include "document/doclife.h"
#include "kit/palette.h"
#include "kit/print.h"
#include "kit/test_driver.h"
#include "lib/form.h"
#include "lib/lhtml/parser.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/xlocal/filesys.h"
#include "sitebox/services.h"
#include "tests/support/htmldump.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

// The Doc list outlives a single test, so it is emptied on both sides of each one.
class DocLife : public ::testing::Test {
protected:
    // Docs left open by a test outside this fixture would otherwise break the checks on DocFirst.
    void SetUp() override { DocReset(); }
    // Several tests end with Docs still open and rely on this reset to free them.
    void TearDown() override { DocReset(); }
};

// A Doc with every field filled, as a loaded page of a Sitebox in a window.
Doc* FullDoc() {
    // One address serves as the Doc's own, the parser's base and the form's action, and the tests
    // compare against the same spelling.
    const char* url = "http://h/site/full.html";
    Doc* doc = DocCreate(url, nullptr, nullptr, "Full");
    // The odd pieces of this markup are there to give fields a value: the comments outside HTML,
    // the three kinds of LINK, BASE, the ISINDEX prompt and the stray x at the end. Removing one
    // can leave its field null and fail the ASSERT_TRUE in the first test. The title shows the
    // conversion at work: "Full <B>x</B>" becomes "Full x".
    HtmlDoc* parsed = HtmlParseBytes(
        "<!-- lead --><HTML><HEAD><TITLE>Full <B>x</B></TITLE><LINK REL=STYLE HREF=s.stl>"
        "<LINK REL=UP HREF=up.html TITLE=Up><LINK REL=next HREF=n.html><META NAME=m><BASE HREF=http://h/site/>"
        "<ISINDEX PROMPT=p></HEAD><BODY BGCOLOR=#010203 BACKGROUND=bg.gif><P>text</BODY></HTML><!-- tail -->x",
        url);
    // Set by hand before the conversion, because DocFromHtmlDoc can only pass on what the parsed
    // document holds when it is called.
    parsed->collection_url = StrDup("http://h/site");
    DocFromHtmlDoc(doc, parsed);
    // The parsed document goes here while the Doc lives on, so nothing the Doc keeps may still
    // belong to it.
    HtmlDocFree(parsed);
    // Two more flags go with DOC_LOADED so that a test can tell clearing one bit from clearing the
    // whole word.
    doc->flags |= DOC_LOADED | DOC_EDITABLE | DOC_MODIFIED;
    // The markup sets none of the values from here on, so they are filled directly.
    doc->refreshSeconds = 30;
    doc->nextReload = 12345;
    doc->fragment = StrDup("part");
    doc->formFields = FormNew("POST", url, 0);
    FormAdd(doc->formFields, "q", "1");
    doc->saveAsNames = FormNew(nullptr, nullptr, 0);
    // This raises the kit's count of live palettes by one, which the first test relies on.
    doc->palette = xvt_palet_create(PALETTE_USER, 0);
    doc->printRecord = xvt_print_create();
    return doc;
}

}  // namespace

// DocFreeContent releases what a new parse supplies and nulls those pointers, so a second call
// finds nothing to free twice. The address, name, fragment, form data, reload times, comments and
// body attributes survive it.
TEST_F(DocLife, FreeingTheContentKeepsWhatARefillReplaces) {
    // Taken before FullDoc so that the count can be compared: one more once the Doc exists, back
    // to this number after the free. A nulled pointer alone would not show that the palette was
    // destroyed.
    long palettes = kittest::live_palettes();
    Doc* doc = FullDoc();
    // This one lives on the stack, so DocFreeContent may drop the pointer to it but must not free
    // it.
    Sitebox site{};
    doc->sitebox = &site;
    // The null checks below would also pass for a field that was never filled, so these have to
    // start out set.
    ASSERT_TRUE(doc->title && doc->siteboxUrl && doc->styleHref && doc->upHref && doc->upTitle && doc->links &&
                doc->baseHref && doc->headComments && doc->headUnknown && doc->headErrorCodes &&
                doc->headErrorText && doc->tailErrorCodes && doc->tailErrorText && doc->tailComments &&
                doc->bodyAttrs && doc->isindexPrompt && doc->root && doc->bgImage);
    EXPECT_EQ(kittest::live_palettes(), palettes + 1);
    COLOR bg = doc->bgColor;
    uint16_t flags = doc->flags;
    DocFreeContent(doc);
    EXPECT_EQ(kittest::live_palettes(), palettes);
    for (char* released : {doc->title, doc->siteboxUrl, doc->mimeType, doc->styleHref, doc->upHref, doc->upTitle,
                           doc->baseHref, doc->isindexPrompt})
        EXPECT_EQ(released, nullptr);
    EXPECT_EQ(doc->links, nullptr);
    EXPECT_EQ(doc->headUnknown, nullptr);
    EXPECT_EQ(doc->headErrorCodes, nullptr);
    EXPECT_EQ(doc->headErrorText, nullptr);
    EXPECT_EQ(doc->tailErrorCodes, nullptr);
    EXPECT_EQ(doc->tailErrorText, nullptr);
    EXPECT_EQ(doc->root, nullptr);
    EXPECT_EQ(doc->palette, nullptr);
    EXPECT_EQ(doc->printRecord, nullptr);
    EXPECT_EQ(doc->sitebox, nullptr);
    EXPECT_EQ(doc->styleSheet, nullptr);
    // Only the loaded bit goes; the editable and modified bits are still there.
    EXPECT_EQ(doc->flags, flags & ~DOC_LOADED);
    // Kept for the refill.
    EXPECT_STREQ(doc->url, "http://h/site/full.html");
    EXPECT_STREQ(doc->askedUrl, "http://h/site/full.html");
    EXPECT_STREQ(doc->fragment, "part");
    EXPECT_STREQ(doc->name, "Full");
    EXPECT_NE(doc->headComments, nullptr);
    EXPECT_NE(doc->tailComments, nullptr);
    EXPECT_NE(doc->bodyAttrs, nullptr);
    EXPECT_NE(doc->formFields, nullptr);
    EXPECT_EQ(doc->refreshSeconds, 30);
    EXPECT_EQ(doc->nextReload, 12345);
    EXPECT_EQ(doc->bgColor, bg);

    // The kit's own palette is the kit's to keep.
    doc->palette = xvt_palet_default();
    // This second call also runs over a Doc whose content is already gone. The colour count
    // afterwards shows that the default palette is still alive.
    DocFreeContent(doc);
    EXPECT_EQ(doc->palette, nullptr);
    EXPECT_GT(xvt_palet_get_ncolors(xvt_palet_default()), 0);
    DocClose(doc);
}

// DocDropCache deletes the file named by localFile, clears that field and frees the content. The
// second file in the same folder shows that nothing beside the named one is removed.
TEST_F(DocLife, DroppingTheCacheRemovesTheRecordsOwnFile) {
    testsupport::TempFolder folder;
    std::string path = folder.Write("cached.html", "<P>cached");
    std::string other = folder.Write("other.html", "<P>other");
    Doc* doc = FullDoc();
    doc->localFile = StrDup(path.c_str());
    DocDropCache(doc);
    EXPECT_FALSE(NameExists(path.c_str()));
    EXPECT_TRUE(NameExists(other.c_str()));
    EXPECT_EQ(doc->localFile, nullptr);
    EXPECT_EQ(doc->root, nullptr);
    EXPECT_EQ(doc->flags & DOC_LOADED, 0);
    DocDropCache(doc);  // nothing left to drop
    DocClose(doc);
}

// DocUnregister clears both the doc and nextView of each chained view and unlinks the Doc, but
// frees nothing.
TEST_F(DocLife, UnregisteringDetachesEveryView) {
    // Created in this order, the list reads newer, doc, older, so the removal happens in the
    // middle and has to join the two ends.
    Doc* older = DocCreate("http://h/older.html", nullptr, nullptr, nullptr);
    Doc* doc = FullDoc();
    Doc* newer = DocCreate("http://h/newer.html", nullptr, nullptr, nullptr);
    PageView views[3]{};
    // The chain runs from views[0] through views[1] to views[2], where null ends it.
    for (int i = 0; i < 3; ++i) {
        views[i].tag = PAGEVIEW_TAG;
        views[i].doc = doc;
        views[i].nextView = i < 2 ? &views[i + 1] : nullptr;
    }
    doc->views = &views[0];
    EXPECT_EQ(DocDetachView(&views[2], NULL_WIN), nullptr);
    // Pointed at the Doc again after the detach, so that the null check after DocUnregister proves
    // something for this view too.
    views[2].doc = doc;
    EXPECT_TRUE(DocUnregister(doc, NULL_WIN));
    EXPECT_EQ(doc->views, nullptr);
    for (const PageView& view : views) {
        EXPECT_EQ(view.doc, nullptr);
        EXPECT_EQ(view.nextView, nullptr);
    }
    // Off the list, whose other Docs stay linked; the Doc itself survives.
    EXPECT_EQ(DocFirst(), newer);
    EXPECT_EQ(newer->next, older);
    EXPECT_EQ(DocFindURL("http://h/site/full.html", nullptr, nullptr), nullptr);
    EXPECT_STREQ(doc->url, "http://h/site/full.html");
    // The Doc is no longer on the list, so a second call reports false.
    EXPECT_FALSE(DocUnregister(doc, NULL_WIN));
    // Closing a Doc that is not registered leaves it alone.
    DocClose(doc);
    // The title can still be read because DocClose did not free the record. DocDestroy then frees
    // it directly, since the list no longer leads to it.
    EXPECT_STREQ(doc->title, "Full x");
    DocDestroy(doc);
}

TEST_F(DocLife, ClosingTakesTheDocOffTheListAndFreesIt) {
    Doc* a = DocCreate("http://h/a.html", nullptr, nullptr, nullptr);
    Doc* b = FullDoc();
    Doc* c = DocCreate("http://h/c.html", nullptr, nullptr, nullptr);
    // The list reads c, b, a, so this order removes from the middle, then the head, then the last
    // one left.
    for (Doc* doc : {b, c, a}) {
        DocClose(doc);
        // The closed Doc's address is only compared here, not followed, since its memory is gone.
        for (Doc* open = DocFirst(); open; open = open->next) EXPECT_NE(open, doc);
    }
    EXPECT_EQ(DocFirst(), nullptr);
}

// A page and its Doc point at each other, so DocClose has to null page->document or the page would
// keep a dangling pointer. The other page shows that only the matching one is touched.
TEST_F(DocLife, ClosingAMemberPageLeavesItsSiteboxPageWithoutIt) {
    Sitebox* box = SiteboxNew("http://h/box");
    Doc* doc = DocCreate("http://h/box/member.html", nullptr, nullptr, nullptr);
    Doc* other = DocCreate("http://h/box/other.html", nullptr, nullptr, nullptr);
    SiteboxPage* page = SiteboxAddPage(box, "http://h/box/member.html", "text/html", doc);
    SiteboxPage* otherPage = SiteboxAddPage(box, "http://h/box/other.html", "text/html", other);
    doc->sitebox = other->sitebox = box;
    ASSERT_EQ(page->document, doc);
    DocClose(doc);
    EXPECT_EQ(page->document, nullptr);
    EXPECT_EQ(otherPage->document, other);
    // The second Doc still names the box, so it is closed before the Siteboxes are freed.
    DocClose(other);
    SiteboxFreeAll();
}

// StyleUnload looks for Docs that use the sheet, gives them StyleDefault, drops their styleHref
// and marks them modified. A Doc on another sheet keeps its sheet, its reference and its flags.
TEST_F(DocLife, AStyleSheetGoingTakesItsDocsToTheDefault) {
    StyleInit(nullptr);
    // Three sheets under different addresses, all started from the built-in one, so comparing
    // pointers tells which sheet a Doc uses.
    StyleSheet* going = StyleCopyAndAppend("http://h/going.stl", StyleBuiltIn(), NULL_WIN);
    StyleSheet* staying = StyleCopyAndAppend("http://h/staying.stl", StyleBuiltIn(), NULL_WIN);
    StyleSheet* fallback = StyleCopyAndAppend("http://h/default.stl", StyleBuiltIn(), NULL_WIN);
    StyleDefault = fallback;
    Doc* user = DocCreate("http://h/user.html", nullptr, nullptr, nullptr);
    Doc* other = DocCreate("http://h/other.html", nullptr, nullptr, nullptr);
    EXPECT_EQ(user->styleSheet, fallback);  // new Docs take the default sheet
    user->styleSheet = going;
    user->styleHref = StrDup("going.stl");
    other->styleSheet = staying;
    other->styleHref = StrDup("staying.stl");
    StyleUnload(going);
    EXPECT_EQ(user->styleSheet, fallback);
    EXPECT_EQ(user->styleHref, nullptr);
    EXPECT_EQ(user->flags & DOC_MODIFIED, DOC_MODIFIED);
    EXPECT_EQ(other->styleSheet, staying);
    EXPECT_STREQ(other->styleHref, "staying.stl");
    EXPECT_EQ(other->flags & DOC_MODIFIED, 0);
    // The default sheet itself going: its Docs take the built-in one.
    StyleUnload(fallback);
    EXPECT_EQ(user->styleSheet, StyleBuiltIn());
    StyleFreeAll();
}

TEST_F(DocLife, AnOpenDocOfALoadedSiteboxJoinsItsPageByThePagesSpelling) {
    Sitebox* box = SiteboxNew("http://h/site");
    box->nameType = SITEBOX_NAMES_SHORT;  // names compare without case
    SiteboxPage* page = SiteboxAddPage(box, "index.htm", "text/html", nullptr);
    SiteboxPage* taken = SiteboxAddPage(box, "taken.htm", "text/html", nullptr);
    const struct {
        const char* url;
        bool knowsSitebox;  // its reply named a Sitebox address
        bool joins;
    } cases[] = {
        {"http://h/site/INDEX.HTM", true, true},
        {"http://h/site/taken.htm", true, false},     // its page shows another Doc
        {"http://h/site/sub/index.htm", true, false},  // not directly in the folder
        {"http://h/site/missing.htm", true, false},    // no such page
        {"http://h/other/index.htm", true, false},
    };
    Doc* holder = DocCreate("http://h/holder.html", nullptr, nullptr, nullptr);
    // The address in the second row matches this page, so only the Doc already here keeps that row
    // from joining.
    taken->document = holder;
    std::vector<Doc*> docs;
    for (const auto& c : cases) {
        Doc* doc = DocCreate(c.url, nullptr, nullptr, nullptr);
        // This address ends in a slash and the box's own does not; the first row joins all the
        // same.
        if (c.knowsSitebox) doc->siteboxUrl = StrDup("http://h/site/");
        docs.push_back(doc);
    }
    // The folder fits and a page of this name is added, but the Doc has no siteboxUrl, so it stays
    // out.
    Doc* unknowing = DocCreate("http://h/site/other.htm", nullptr, nullptr, nullptr);
    SiteboxAddPage(box, "other.htm", "text/html", nullptr);
    DocJoinSitebox(box);
    for (size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        EXPECT_EQ(docs[i]->sitebox, cases[i].joins ? box : nullptr);
    }
    EXPECT_EQ(page->document, docs[0]);
    EXPECT_STREQ(docs[0]->url, "http://h/site/index.htm");
    EXPECT_STREQ(docs[2]->url, "http://h/site/sub/index.htm");
    EXPECT_EQ(taken->document, holder);
    EXPECT_EQ(unknowing->sitebox, nullptr);
    // The holder was never given a sitebox of its own, so the page's pointer to it is cleared by
    // hand before DocReset frees it.
    taken->document = nullptr;
    DocReset();
    SiteboxFreeAll();
}

// DocMarkUnviewedStale clears DOC_LOADED on a Doc with no views. A view without a window still
// counts as a view.
TEST_F(DocLife, DocsNoWindowShowsAreMarkedToLoadAgain) {
    Doc* unviewed = DocCreate("http://h/a.html", nullptr, nullptr, nullptr);
    Doc* printed = DocCreate("http://h/b.html", nullptr, nullptr, nullptr);
    PageView printView{};
    printView.doc = printed;  // a view without a window: a print job's
    printed->views = &printView;
    unviewed->flags |= DOC_LOADED;
    printed->flags |= DOC_LOADED;
    DocMarkUnviewedStale();
    EXPECT_FALSE(unviewed->flags & DOC_LOADED);
    EXPECT_TRUE(printed->flags & DOC_LOADED);
    // The view is on the stack and ends with this function, while the Doc lives until TearDown, so
    // it is unhooked first.
    printed->views = nullptr;
}
