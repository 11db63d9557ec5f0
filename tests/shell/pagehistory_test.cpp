/*
 * Exercises a page window's history, titles, anchors, edit guard and closing, on documents built
 * in memory from small HTML texts. A test opens a window on a document, pushes further documents
 * onto it through the current view, and then checks which view is shown and what the location list
 * says. Questions are answered by scripts queued beforehand, with their texts gathered in the
 * fixture. Documents are global, so they are reset after each test, and between cases where one
 * test reuses a URL.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crud.h"
#include "lib/lhtml/parser.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/pagelinks.h"
#include "shell/services.h"
#include "tests/shell/prefshome.h"
#include "tests/support/htmldump.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

// Parses the HTML, fills a new document from the result and frees the parsed tree. A null title
// still goes through the parser as an empty one and is removed afterwards, so the page truly has
// none. DOC_LOADED is added to whatever flags are given; passing 0 makes a loaded page that is not
// editable.
Doc* LoadedDoc(const std::string& url, const char* title, uint16_t flags = DOC_EDITABLE) {
    std::string html = std::string("<html><head><title>") + (title ? title : "") +
                       "</title></head><body><p>one</p></body></html>";
    HtmlDoc* parsed = HtmlParseBytes(html, url.c_str());
    Doc* doc = DocCreate(url.c_str(), nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    if (!title) {
        MemFree(doc->title);
        doc->title = nullptr;
    }
    doc->flags |= uint16_t(DOC_LOADED | flags);
    return doc;
}

// Answers NULL_WIN when the dialog has no button with exactly this text.
WINDOW ButtonNamed(WINDOW dlg, const std::string& text) {
    for (const kittest::ObjectInfo& o : kittest::objects())
        if (o.parent == dlg && o.type == CTL_BUTTON && kittest::text(o.handle) == text) return o.handle;
    return NULL_WIN;
}

// The question box's text lines joined by blanks.
std::string BoxText(WINDOW dlg) {
    std::vector<kittest::ObjectInfo> lines;
    for (const kittest::ObjectInfo& o : kittest::objects())
        if (o.parent == dlg && o.type == CTL_TEXT) lines.push_back(o);
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.rect.top < b.rect.top; });
    std::string text;
    for (const auto& o : lines) text += (text.empty() ? "" : " ") + kittest::text(o.handle);
    return text;
}

std::vector<std::string> ListRows(WINDOW combo) {
    std::vector<std::string> rows;
    std::vector<char> buffer(4096);
    // The same buffer serves each row; its text is copied into a string before the next row
    // overwrites it.
    for (int i = 0; i < xvt_list_count_all(combo); ++i) rows.push_back(xvt_list_get_elt(combo, i, buffer.data(), long(buffer.size())));
    return rows;
}

// Puts an anchor into the view by hand, as if layout had found it at that height. The array grows
// by 8 entries when full, through myrealloc, and the name is a copy that the entry owns.
void AddAnchor(PageView* view, const char* name, int32_t y) {
    if (view->anchorCount == view->anchorCapacity) {
        view->anchorCapacity += 8;
        view->anchors = static_cast<AnchorEntry*>(myrealloc(view->anchors, sizeof(AnchorEntry) * size_t(view->anchorCapacity)));
    }
    view->anchors[view->anchorCount++] = AnchorEntry{StrDup(name), y, nullptr, 0};
}

class PageHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { ResRegisterAll(); }
    // A test may have destroyed its windows already, so each handle is checked before use. Windows
    // go first and their pending events run, and only then are the documents dropped that their
    // views point to.
    void TearDown() override {
        for (WINDOW w : opened)
            if (kittest::valid(w) && WinIsRegistered(w)) xvt_vobj_destroy(w);
        app.run_pending();
        DocReset();
        CurrentWinRecord = nullptr;
    }
    WINDOW Open(Doc* doc) {
        WINDOW win = PageWinOpen(doc);
        opened.push_back(win);
        app.run_pending();
        return win;
    }
    // Answers the next question box with the button, recording its text.
    void Answer(const std::string& button) {
        // The button text is captured by value because the box opens after this method has
        // returned.
        app.script().dialog([this, button](WINDOW dlg) {
            asked.push_back(BoxText(dlg));
            kittest::click(ButtonNamed(dlg, button));
        }, MSG_BOX_DIALOG);
    }
    WINDOW Combo(WINDOW win) { return xvt_win_get_ctl(win, PAGE_CTL_LOCATION); }
    // Declared before the application so that it is set up first and torn down last.
    shelltest::PrefsHome home;
    kittest::App app;
    std::vector<WINDOW> opened;
    std::vector<std::string> asked;
};

TEST_F(PageHistoryTest, ThreeVisitsToOneUrlGiveLinesDifferingInTrailingBlanks) {
    Doc* a = LoadedDoc("/tmp/a.htm", "Page A");
    WINDOW win = Open(a);
    // Showing the same document again still adds an entry. The view is looked up afresh each time
    // because the previous call changed which one is current.
    PageWinShowDoc(PageWinViewOf(win), a);
    PageWinShowDoc(PageWinViewOf(win), a);
    std::vector<std::string> want = {"/tmp/a.htm (Page A) ", "/tmp/a.htm (Page A)  ", "/tmp/a.htm (Page A)   "};
    EXPECT_EQ(ListRows(Combo(win)), want);
    EXPECT_EQ(kittest::text(Combo(win)), "/tmp/a.htm");
    MemFree(a->title);
    a->title = StrDup("Renamed");
    // All three lines belong to this document, so all three take the new title while keeping their
    // own count of blanks.
    PageWinUpdateHistoryEntry(a);
    want = {"/tmp/a.htm (Renamed) ", "/tmp/a.htm (Renamed)  ", "/tmp/a.htm (Renamed)   "};
    EXPECT_EQ(ListRows(Combo(win)), want);
}

// A line ends in one blank more than k, with k counted up to 100: k = 2 gives three blanks, and k
// = 150 gives 101. The long URLs test the length limit: the one of 404 characters loses its title,
// the one of 400 keeps it.
TEST_F(PageHistoryTest, LinesByTitleNameAndLength) {
    struct Case {
        std::string url;
        const char* title;
        int k;
        std::string line;
    } cases[] = {
        {"/tmp/t.htm", "T", 0, "/tmp/t.htm (T) "},
        {"/tmp/n.htm", nullptr, 2, "/tmp/n.htm   "},
        {"/tmp/" + std::string(395, 'x') + ".htm", "Long", 0, "/tmp/" + std::string(395, 'x') + ".htm "},
        {"/tmp/" + std::string(391, 'y') + ".htm", "Fits", 1, "/tmp/" + std::string(391, 'y') + ".htm (Fits)  "},
        {"/tmp/z.htm", "T", 150, "/tmp/z.htm (T) " + std::string(100, ' ')},
    };
    for (const Case& c : cases) {
        Doc* doc = LoadedDoc(c.url, c.title);
        PageView* view = PageWinCreateView(doc);
        EXPECT_EQ(PageWinHistoryLine(view, c.k), c.line) << c.url.size();
        PageWinFreeView(view, false);
    }
}

TEST_F(PageHistoryTest, PickingAnOlderLineShowsItsEntryAndTheShownOneItsBareUrl) {
    Doc* a = LoadedDoc("/tmp/a.htm", "Page A");
    Doc* b = LoadedDoc("/tmp/b.htm", "Page B");
    WINDOW win = Open(a);
    PageView* first = PageWinViewOf(win);
    PageWinShowDoc(first, b);
    // Setting the text stands in for a pick from the list. The trailing blanks count: b's newer
    // entry comes first with one blank, so a's line is the second, with two.
    xvt_vobj_set_title(Combo(win), "/tmp/a.htm (Page A)  ");
    PageWinHistoryPicked(win);
    EXPECT_EQ(PageWinViewOf(win), first);
    // Picking the entry already on show changes no view, but the text is still cut back to the
    // bare URL.
    xvt_vobj_set_title(Combo(win), "/tmp/a.htm (Page A)  ");
    PageWinHistoryPicked(win);
    EXPECT_EQ(PageWinViewOf(win), first);
    EXPECT_EQ(kittest::text(Combo(win)), "/tmp/a.htm");
}

TEST_F(PageHistoryTest, BackAndForwardStepAndBeepAtTheEnds) {
    Doc* a = LoadedDoc("/tmp/a.htm", "Page A");
    Doc* b = LoadedDoc("/tmp/b.htm", "Page B");
    WINDOW win = Open(a);
    PageView* first = PageWinViewOf(win);
    PageView* second = PageWinShowDoc(first, b);
    long beeps = kittest::beeps();
    PageWinForward(win);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    PageWinBack(win);
    EXPECT_EQ(PageWinViewOf(win), first);
    EXPECT_EQ(kittest::text(win), "Page A");
    PageWinForward(win);
    EXPECT_EQ(PageWinViewOf(win), second);
    // With the shown page locked, Back has an entry to go to and still refuses with a beep, which
    // makes two beeps in all.
    b->flags |= DOC_LOCKED;
    PageWinBack(win);
    EXPECT_EQ(PageWinViewOf(win), second);
    EXPECT_EQ(kittest::beeps(), beeps + 2);
}

TEST_F(PageHistoryTest, ForwardEntriesHoldingTheOnlyViewOfAChangedPageAskBeforeAPush) {
    struct Case {
        const char* button;
        bool kept;
    } cases[] = {{"Cancel", true}, {"Don't Save", false}};
    for (const Case& c : cases) {
        asked.clear();
        Doc* a = LoadedDoc("/tmp/a.htm", "Page A");
        Doc* b = LoadedDoc("/tmp/b.htm", "Page B");
        Doc* n = LoadedDoc("/tmp/n.htm", "New");
        WINDOW win = Open(a);
        PageView* first = PageWinViewOf(win);
        PageView* second = PageWinShowDoc(first, b);
        PageWinBack(win);
        // After the step back, b is held just by the forward entry. A push would drop that entry
        // and the changes with it, so the question must come.
        b->flags |= DOC_MODIFIED;
        // The id is kept because the document itself may be freed by the push, and its pointer
        // could not be read then.
        int64_t id = b->id;
        Answer(c.button);
        PageView* pushed = PageWinShowDoc(first, n);
        ASSERT_EQ(asked.size(), 1u) << c.button;
        EXPECT_EQ(asked[0], "/tmp/b.htm has been modified, save it?");
        if (c.kept) {
            // Cancel refuses the loss, not the new page: the forward entry stays and the new one
            // goes in after it.
            EXPECT_EQ(first->historyForward, second);
            EXPECT_EQ(second->historyForward, pushed);
        } else {
            EXPECT_EQ(first->historyForward, pushed);
            // Discarded and modified: the purge after the free closed it.
            EXPECT_EQ(DocFindById(id), nullptr);
        }
        xvt_vobj_destroy(win);
        app.run_pending();
        DocReset();
    }
}

TEST_F(PageHistoryTest, AnchorsScrollAboveTheirLineAndFragmentsMatchWithCase) {
    Doc* a = LoadedDoc("/tmp/a.htm", "Page A");
    WINDOW win = Open(a);
    PageView* view = PageWinViewOf(win);
    // A tall page leaves room to scroll to each anchor, so the results are not cut short by the
    // page's end.
    view->docHeight = 5000;
    AddAnchor(view, "Top", 30);
    AddAnchor(view, "Mid", 100);
    AddAnchor(view, "low", 400);
    AddAnchor(view, "Four", 900);
    // The view stops 52 above the anchor and never above the page's top: 100 gives 48, 900 gives
    // 848, and 30 gives 0. "LOW" does not match "low" here, so the view stays where it was.
    struct Case {
        const char* fragment;
        int32_t y;
    } fragments[] = {{"Mid", 48}, {"Top", 0}, {"LOW", 0}, {"Four", 848}};
    for (const Case& c : fragments) {
        view->yOrigin = 0;
        a->fragment = StrDup(c.fragment);
        PageWinScrollToFragment(view);
        EXPECT_EQ(view->yOrigin, c.y) << c.fragment;
        // The fragment is used up by the attempt, whether or not an anchor matched.
        EXPECT_EQ(a->fragment, nullptr);
    }
    view->yOrigin = 0;
    // Unlike a fragment, this lookup ignores case: "LOW" finds "low" at 400 and scrolls to 348.
    PageWinGoToAnchor(win, "LOW");
    EXPECT_EQ(view->yOrigin, 348);
    // Markers count from zero, so 3 is the fourth anchor. Below, 4 is past the last one: it beeps
    // and leaves the view alone.
    PageWinGoToMarker(win, 4003 - 4000);
    EXPECT_EQ(view->yOrigin, 848);
    long beeps = kittest::beeps();
    PageWinGoToMarker(win, 4);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_EQ(view->yOrigin, 848);
}

// A shared beginning is not enough: what comes before the "#" must equal the page's URL in full,
// case included. An empty fragment counts as one.
TEST_F(PageHistoryTest, SameDocumentUrlIgnoresOnlyTheFragment) {
    struct Case {
        const char* link;
        const char* doc;
        bool same;
    } cases[] = {
        {"http://h/p.htm#x", "http://h/p.htm", true},  {"http://h/p.htm", "http://h/p.htm", true},
        {"http://h/p.htm#", "http://h/p.htm", true},   {"http://h/p.html", "http://h/p.htm", false},
        {"http://h/P.htm#x", "http://h/p.htm", false}, {"http://h/p", "http://h/p.htm", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PageWinSameDocURL(c.link, c.doc), c.same) << c.link;
}

TEST_F(PageHistoryTest, TitleCommitChangesThePageOnlyWhenTheTextChanged) {
    Doc* a = LoadedDoc("/tmp/a.htm", "Old");
    Doc* other = LoadedDoc("/tmp/o.htm", "Other");
    WINDOW win = Open(a);
    WINDOW second = Open(other);
    // Both windows now show the same page, so a title committed in one can be looked for in the
    // other.
    PageWinShowDoc(PageWinViewOf(second), a);
    WINDOW field = xvt_win_get_ctl(win, PAGE_CTL_TITLE);
    // An edit that leaves the text as it was marks the page as being edited until the commit,
    // which takes the mark off without calling the page modified.
    PageWinTitleEdited(win);
    EXPECT_TRUE(a->flags2 & DOC2_TITLE_EDITING);
    EXPECT_EQ(PageWinIconState(a), 1);
    PageWinCommitTitle(win);
    EXPECT_FALSE(a->flags2 & DOC2_TITLE_EDITING);
    EXPECT_FALSE(a->flags & DOC_MODIFIED);

    xvt_vobj_set_title(field, "New title");
    PageWinTitleEdited(win);
    PageWinCommitTitle(win);
    EXPECT_STREQ(a->title, "New title");
    EXPECT_TRUE(a->flags & DOC_MODIFIED);
    EXPECT_EQ(kittest::text(win), "New title");
    EXPECT_EQ(kittest::text(second), "New title");
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(second, PAGE_CTL_TITLE)), "New title");

    a->flags |= DOC_LOCKED;
    // On a locked page the commit warns and puts the old title back into the field, so the field
    // never differs from the page.
    xvt_vobj_set_title(field, "Refused");
    PageWinTitleEdited(win);
    PageWinCommitTitle(win);
    EXPECT_STREQ(a->title, "New title");
    EXPECT_EQ(kittest::text(field), "New title");
    EXPECT_EQ(app.boxes().texts(KIT_BOX_WARNING).back(), "This page is temporarily locked, you may not change it now.");
}

TEST_F(PageHistoryTest, EditGuardRefusesOrAsksByThePage) {
    struct Case {
        std::string url;
        uint16_t flags;
        uint16_t flags2;
        const char* answer;  // of the question, null when none comes
        int refused;
        std::string said;
    } cases[] = {
        {"/tmp/e.htm", DOC_EDITABLE, 0, nullptr, 0, ""},
        {"/tmp/l.htm", DOC_EDITABLE | DOC_LOCKED, 0, nullptr, 1,
         "This page is temporarily locked, you may not change it now."},
        {"/tmp/f.htm", DOC_EDITABLE | DOC_FAILED, 0, nullptr, 1, "You may not modify this page"},
        {"/tmp/i.htm", DOC_EDITABLE, DOC2_IMAGE_PAGE, nullptr, 1, "You may not modify this page"},
        {"/tmp/r.htm", 0, 0, "Don't Edit", 1,
         "You will not be able to save this page (though you may save it as something else).  Edit it anyway?"},
        {"http://example.org/p.htm", 0, 0, "Don't Edit", 1,
         "You will probably not be able save this protected page (though you may be able to save it as something "
         "else).  Edit it anyway?"},
        {"/tmp/y.htm", 0, 0, "Edit", 0,
         "You will not be able to save this page (though you may save it as something else).  Edit it anyway?"},
    };
    for (const Case& c : cases) {
        asked.clear();
        app.boxes();
        Doc* doc = LoadedDoc(c.url, "T", c.flags);
        doc->flags2 |= c.flags2;
        WINDOW win = Open(doc);
        // Warnings pile up across the cases, so the count is taken first; the last one belongs to
        // this case only if the count has grown.
        size_t warnings = app.boxes().texts(KIT_BOX_WARNING).size();
        if (c.answer) Answer(c.answer);
        EXPECT_EQ(PageWinEditRefused(PageWinViewOf(win)), c.refused) << c.url;
        std::vector<std::string> warned = app.boxes().texts(KIT_BOX_WARNING);
        std::string said = c.answer ? (asked.empty() ? "" : asked[0])
                                    : warned.size() > warnings ? warned.back() : "";
        EXPECT_EQ(said, c.said) << c.url;
        if (c.answer && !c.refused) {
            asked.clear();
            // Once the user has agreed to edit the page, the guard lets it through without asking
            // again. No answer is queued for this second call.
            EXPECT_EQ(PageWinEditRefused(PageWinViewOf(win)), 0);
            EXPECT_TRUE(asked.empty());
        }
    }
}

TEST_F(PageHistoryTest, CloseAsksForPagesOnlyThisWindowShows) {
    struct Case {
        const char* button;
        bool closed;
    } cases[] = {{"Cancel", false}, {"Don't Save", true}, {"Save", true}};
    testsupport::TempFolder folder;
    for (const Case& c : cases) {
        asked.clear();
        // Each case starts from a file without the title element, so finding one afterwards proves
        // that this case wrote it.
        folder.Write("c.htm", "old");
        Doc* doc = LoadedDoc(folder / "c.htm", "C");
        doc->flags |= DOC_MODIFIED;
        WINDOW win = Open(doc);
        Answer(c.button);
        PageWinClose(win);
        app.run_pending();
        EXPECT_EQ(asked.size(), 1u) << c.button;
        EXPECT_EQ(WinIsRegistered(win), !c.closed) << c.button;
        // Only "Save" writes the page before the window goes.
        EXPECT_EQ(folder.Read("c.htm").find("<TITLE>C</TITLE>") != std::string::npos, c.button == std::string("Save"))
            << c.button;
        if (!c.closed) {
            // Cancel must also take back the closing mark on the view, as the window stays in use.
            EXPECT_FALSE(PageWinViewOf(win)->state & VIEW_STATE_CLOSING);
            doc->flags &= uint16_t(~DOC_MODIFIED);
            xvt_vobj_destroy(win);
        }
        app.run_pending();
        DocReset();
    }
    // The page is modified, but another window still shows it, so closing one of the two loses
    // nothing and asks nothing.
    Doc* shared = LoadedDoc("/tmp/s.htm", "S");
    shared->flags |= DOC_MODIFIED;
    WINDOW one = Open(shared);
    Open(shared);
    asked.clear();
    PageWinClose(one);
    app.run_pending();
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(WinIsRegistered(one));
}

TEST_F(PageHistoryTest, PurgeClosesUnshownFailedDocsAndKeepsShownOnes) {
    struct Case {
        uint16_t flags;
        bool shown;
        bool closed;
    } cases[] = {
        {DOC_FAILED, false, true},  {DOC_FAILED, true, false}, {DOC_UNTITLED, false, true},
        {0, false, false},          {DOC_MODIFIED, false, false},
    };
    for (const Case& c : cases) {
        Doc* doc = LoadedDoc("/tmp/p.htm", "P", c.flags);
        WINDOW win = c.shown ? Open(doc) : NULL_WIN;
        // Taken before the purge, which may free the document.
        int64_t id = doc->id;
        DocPurgeUnused();
        EXPECT_EQ(DocFindById(id) == nullptr, c.closed) << c.flags << " " << c.shown;
        if (win) xvt_vobj_destroy(win);
        app.run_pending();
        DocReset();
    }
}

TEST_F(PageHistoryTest, ClosingAShownEntrysDocShowsItsNeighbour) {
    Doc* a = LoadedDoc("/tmp/a.htm", "Page A");
    Doc* b = LoadedDoc("/tmp/b.htm", "Page B");
    WINDOW win = Open(a);
    PageView* first = PageWinViewOf(win);
    PageWinShowDoc(first, b);
    // Closing the document takes its entry out of the history, so the window falls back to the
    // page before it and the list shrinks to one line.
    DocClose(b);
    app.run_pending();
    EXPECT_EQ(PageWinViewOf(win), first);
    EXPECT_EQ(first->historyForward, nullptr);
    EXPECT_EQ(ListRows(Combo(win)).size(), 1u);
    // This was the last entry. With nothing left to show, the window closes too.
    DocClose(a);
    app.run_pending();
    EXPECT_FALSE(WinIsRegistered(win));
}

TEST_F(PageHistoryTest, LocalPathsExistWithoutARequest) {
    testsupport::TempFolder folder;
    std::string there = folder.path() + "/here.htm";
    FILE* f = std::fopen(there.c_str(), "w");
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(LoadURLExists(there.c_str()));
    EXPECT_FALSE(LoadURLExists((folder.path() + "/missing.htm").c_str()));
    // The run queue is a ring whose head points to itself when empty, so this shows that neither
    // lookup left a task waiting.
    EXPECT_EQ(CrudRunQueue()->next, CrudRunQueue());
}

// A null entry is stepped over and does not end the list; the given count does, so with 3 the "d"
// is out of reach. Whole strings are compared: "b" does not match "bc".
TEST_F(PageHistoryTest, StringsInAList) {
    const char* list[] = {"a", "bc", nullptr, "d"};
    EXPECT_TRUE(PageWinStrInList("bc", list, 4));
    EXPECT_TRUE(PageWinStrInList("d", list, 4));
    EXPECT_FALSE(PageWinStrInList("d", list, 3));
    EXPECT_FALSE(PageWinStrInList("b", list, 4));
}

}  // namespace
