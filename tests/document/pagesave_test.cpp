/*
 * Saves edited pages to disk and to servers and follows the Doc through each outcome: stored,
 * failed, aborted, accepted with a reply page, or put off to a later tick. SavePage locks the Doc
 * and queues a store; CrudRunAll runs it to its end, where the Doc is unlocked and either marked
 * as saved or left modified, with a question about another location. Further tests call the steps
 * behind this directly: the error text taken from a reply, the flags settled by DocSaved and
 * DocSaveFailed, and the move between Siteboxes in DocRename. A save that cannot run at once is
 * kept as a deferred save until the tick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/writer.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/daemon.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/htmldump.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/pageedit.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"
#include "tests/support/chooserdriver.h"
#include "tests/document/pagetext.h"

namespace {

using testsupport::NginxServer;
using testsupport::TempFolder;

// Leaves P and LI unclosed and mixes a heading, bold text, a list and an entity, so that writing
// and reading it back has some structure to lose.
const char kPage[] =
    "<HTML><HEAD><TITLE>Kept</TITLE></HEAD><BODY BGCOLOR=#FFFFFF><H1>Head</H1><P>One <B>two</B>\n"
    "<UL><LI>item</UL><P>Three &amp; four</BODY></HTML>";
const char kOld[] = "<P>old copy\n";

// A question box answered with the button; its text is kept.
struct Question {
    // Empty until the box is really shown, so a test that compares it also proves that the
    // question came up.
    std::string text;
};

// Only scripts the answer, so it must be called before the step that asks. The text is shared
// because the script runs after this function has returned.
std::shared_ptr<Question> AnswerQuestion(kittest::App& app, const std::string& button) {
    auto seen = std::make_shared<Question>();
    app.script().dialog(
        [button, seen](WINDOW dlg) {
            // The button is only noted during the walk and clicked afterwards, since the click
            // closes the box whose controls are being walked. If no button has the label, nothing
            // is clicked.
            WINDOW chosen = NULL_WIN;
            for (const kittest::ObjectInfo& o : kittest::objects()) {
                if (o.parent != dlg) continue;
                // The box sets its text out in lines, one control each.
                if (o.type == CTL_TEXT) seen->text += (seen->text.empty() ? "" : " ") + kittest::text(o.handle);
                if (o.type == CTL_BUTTON && kittest::text(o.handle) == button) chosen = o.handle;
            }
            if (chosen) kittest::click(chosen);
        },
        MSG_BOX_DIALOG);
    return seen;
}

class PageSaves : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        DocReset();
        harness_ = std::make_unique<testsupport::ViewHarness>();
    }
    void TearDown() override {
        // Stores still running report to a Doc and a view, so they must end before the harness
        // goes.
        CrudRunAll();
        harness_.reset();
        DocReset();
    }
    kittest::App& app() { return harness_->app(); }

    // The page as loaded from the URL, with a word typed into it.
    testsupport::ViewPage& Edited(const std::string& url, const std::string& html = kPage) {
        testsupport::ViewPage& page = harness_->Open(html, url.c_str());
        // Makes the Doc look like a page that loaded well and may be edited, whatever state Open
        // left it in.
        page.doc()->flags = uint16_t((page.doc()->flags & ~DOC_FAILED) | DOC_EDITABLE);
        // The page is laid out before the typing, which works on the view and its first text.
        page.Layout();
        testsupport::EditType(page.view(), page.FirstText(), 0, "Typed ");
        DocSetModified(page.doc(), 1);
        return page;
    }
    // Saves the page at its own address and waits for the store.
    static void Save(testsupport::ViewPage& page) {
        // SavePage returns with the store only queued and the Doc locked; the outcome is known
        // after CrudRunAll. The last argument is 1 only where a page is sent for suggestions.
        SavePage(page.doc(), page.doc()->url, 0, 0, page.view(), 0);
        CrudRunAll();
    }

    // Declared before the harness and so destroyed after it.
    testsupport::NetworkPrefs prefs_;
    std::unique_ptr<testsupport::ViewHarness> harness_;
};

// The state of a save in two bits: both set while the store is under way, modified alone after a
// failure, 0 after success.
uint16_t SaveFlags(const Doc* doc) { return uint16_t(doc->flags & (DOC_MODIFIED | DOC_LOCKED)); }

}  // namespace

TEST_F(PageSaves, APageStoredLocallyOrAtAServerReadsBackAsTheDocAndIsSaved) {
    TempFolder folder;
    NginxServer nginx;
    struct Case {
        const char* what;
        std::string url;
        // Called after the save, so it returns what is stored then and not what was there when the
        // table was built.
        std::function<std::string()> stored;
    };
    // Both places start with an old copy, so the save has to replace a file and not just create
    // one.
    folder.Write("page.htm", kOld);
    nginx.Put("dir/page.htm", kOld);
    const Case cases[] = {
        {"a local file", folder / "page.htm", [&] { return folder.Read("page.htm"); }},
        {"nginx", nginx.Url("/dir/page.htm"), [&] { return nginx.Read("dir/page.htm"); }},
    };
    for (const Case& c : cases) {
        testsupport::ViewPage& page = Edited(c.url);
        Doc* doc = page.doc();
        Save(page);
        std::string stored = c.stored();
        EXPECT_NE(stored.find("Typed "), std::string::npos) << c.what;
        EXPECT_EQ(stored.find('\r'), std::string::npos) << c.what << ": LF only";
        // The expected bytes are produced from the Doc after the save, so this compares the stored
        // file with the Doc as it now stands.
        EXPECT_EQ(stored, documenttest::PageText(doc)) << c.what;
        // Read back, it is the Doc's tree, and written again the same bytes.
        HtmlDoc* parsed = HtmlParseBytes(stored, c.url.c_str());
        EXPECT_EQ(HtmlDumpTree(parsed->tree), HtmlDumpTree(doc->root)) << c.what;
        std::string again;
        // Tree and bytes are both compared: equal trees show that nothing was lost in the file,
        // equal bytes that saving an unchanged page again would not alter it.
        HtmlWrite(parsed, false, true, documenttest::AppendByte, &again);
        EXPECT_EQ(again, stored) << c.what;
        HtmlDocFree(parsed);
        EXPECT_EQ(SaveFlags(doc), 0) << c.what;
        EXPECT_TRUE(doc->flags2 & DOC2_SAVED) << c.what;
        // 0 is the plain icon, without a mark for unsaved changes.
        EXPECT_EQ(PageWinIconState(doc), 0) << c.what;
        EXPECT_STREQ(page.view()->statusText, "Saved") << c.what;
        page.Close();
    }
    // A save that works asks nothing and reports nothing but the status line.
    EXPECT_TRUE(app().boxes().boxes().empty());
}

TEST_F(PageSaves, AFailedStoreLeavesTheOldCopyAndThePageModified) {
    TempFolder folder;
    // A port with no listener. It serves twice, as the closed port itself and as the target of the
    // redirect, which must be refused as such and not fail for want of a connection.
    uint16_t otherPort = testsupport::FreeLoopbackPort();
    NginxServer nginx("location /ro/ { limit_except GET HEAD { deny all; } }\n"
                      "location /moved/ { return 302 http://127.0.0.1:" + std::to_string(otherPort) + "/page.htm; }\n");
    folder.Write("page.htm", kOld);
    folder.Write("plain.txt", kOld);
    nginx.Put("ro/page.htm", kOld);
    nginx.Put("moved/page.htm", kOld);
    struct Case {
        const char* what;
        std::string url;
        std::function<std::string()> old;  // what must stay as it was
        const char* status;                // what the status line shows, in part
        rlim_t fileLimit;                  // 0 for none
    };
    // For the closed port there is no stored copy to look at, so its reader returns kOld itself
    // and the case rests on the flags, the question and the status line.
    const Case cases[] = {
        {"a full disk", folder / "page.htm", [&] { return folder.Read("page.htm"); }, "Update Failed couldn't write", 64},
        {"a target inside a file", folder / "plain.txt/page.htm", [&] { return folder.Read("plain.txt"); },
         "Update Failed couldn't write", 0},
        {"nginx refusing the PUT", nginx.Url("/ro/page.htm"), [&] { return nginx.Read("ro/page.htm"); }, "403 Forbidden", 0},
        {"a closed port", "http://127.0.0.1:" + std::to_string(otherPort) + "/page.htm", [] { return std::string(kOld); },
         "couldn't find server", 0},
        {"a redirect to another port", nginx.Url("/moved/page.htm"), [&] { return nginx.Read("moved/page.htm"); },
         "Redirect refused: http://127.0.0.1:", 0},
    };
    for (const Case& c : cases) {
        testsupport::ViewPage& page = Edited(c.url);
        Doc* doc = page.doc();
        // Scripted before the save, because the failure box comes up while CrudRunAll is still
        // running.
        auto question = AnswerQuestion(app(), "Cancel");
        {
            // The limit ends with this block, before the results are read. It is held by pointer
            // because only the full-disk case has one; the page is longer than its 64 bytes.
            std::unique_ptr<testsupport::FileSizeLimit> limit;
            if (c.fileLimit) limit = std::make_unique<testsupport::FileSizeLimit>(c.fileLimit);
            Save(page);
        }
        EXPECT_EQ(c.old(), kOld) << c.what;
        EXPECT_EQ(SaveFlags(doc), DOC_MODIFIED) << c.what;
        EXPECT_FALSE(doc->flags2 & DOC2_SAVED) << c.what;
        // The question shows at most the first 60 characters of the address, so a long one is cut
        // there.
        EXPECT_EQ(question->text, "Save of " + c.url.substr(0, 60) + " failed, try another location?") << c.what;
        EXPECT_NE(std::string(page.view()->statusText).find(c.status), std::string::npos)
            << c.what << ": " << page.view()->statusText;
        // Cancel ends the matter; only the answer Save leaves a deferred save behind.
        EXPECT_FALSE(DocAnyDeferredSave()) << c.what;
        page.Close();
    }
    // Nothing was left beside the old files either.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"page.htm", "plain.txt"}));
}

TEST_F(PageSaves, AStoreStoppedInFlightFailsQuietly) {
    // The server takes the connection and never answers.
    testsupport::ScriptedServer server(std::vector<testsupport::ScriptedReply>{{"", false, true}});
    testsupport::ViewPage& page = Edited(server.Url("/page.htm"));
    Doc* doc = page.doc();
    SavePage(doc, doc->url, 0, 0, page.view(), 0);
    // The store is queued but has not run: the Doc is already locked and still counts as modified.
    EXPECT_EQ(SaveFlags(doc), DOC_MODIFIED | DOC_LOCKED);
    // A bounded number of passes gets the request under way. CrudRunAll cannot be used yet, as it
    // would wait for a reply that never comes.
    for (int i = 0; i < 20; ++i) {
        CrudRunPass();
        CrudWaitIdle(5);
    }
    Crud* store = AppFindWindowRequest(page.view());
    ASSERT_TRUE(store);
    // An abort unlocks the Doc and leaves it modified like any failure, but no question about
    // another location follows.
    CrudAbort(store);
    CrudRunAll();
    EXPECT_EQ(SaveFlags(doc), DOC_MODIFIED);
    EXPECT_TRUE(app().boxes().boxes().empty());
    EXPECT_FALSE(DocAnyDeferredSave());
}

TEST_F(PageSaves, TryingAnotherLocationAsksWhereAtTheNextTick) {
    NginxServer nginx("location /ro/ { limit_except GET HEAD { deny all; } }\n");
    testsupport::ViewPage& page = Edited(nginx.Url("/ro/page.htm"));
    // In the failure box, Save means trying elsewhere. That only records a deferred save, as the
    // box comes up inside a pass over the requests.
    AnswerQuestion(app(), "Save");
    Save(page);
    ASSERT_TRUE(DocAnyDeferredSave());
    EXPECT_TRUE(app().script().shown().size() == 1);
    // The tick's step asks where; the user cancels, and nothing waits any more.
    testsupport::CancelNextChooser(app());
    // Called directly in place of a real tick. The chooser's answer had to be scripted before,
    // since the chooser opens inside this call.
    DocRunDeferredSaves();
    EXPECT_FALSE(DocAnyDeferredSave());
    // The list of boxes shown grows over the whole test: entry 0 is the failure question, entry 1
    // the chooser.
    ASSERT_EQ(app().script().shown().size(), 2u);
    EXPECT_EQ(app().script().shown()[1].res_id, CHOOSER_RES);
    EXPECT_EQ(app().script().shown()[1].text, "Save As");
    EXPECT_EQ(SaveFlags(page.doc()), DOC_MODIFIED);
}

TEST_F(PageSaves, AnAcceptedStoreShowsTheServersPageAndSuggestionsAreNoSave) {
    // The replies are used up in order: the 202 answers the save, the 200 the request for
    // suggestions.
    testsupport::ScriptedServer server(std::vector<testsupport::ScriptedReply>{
        {"HTTP/1.0 202 Accepted\r\nContent-Type: text/html\r\n\r\n<TITLE>Results</TITLE><P>Stored for review"},
        {"HTTP/1.0 200 OK\r\nContent-Type: application/x-pelilinks\r\n\r\n0,0,3,1.0,http://x/\n\n\n"},
    });
    testsupport::ViewPage& page = Edited(server.Url("/page.htm"));
    Doc* doc = page.doc();
    Save(page);
    // A 202 counts as a successful store, just like 201 or 204, and its body is shown as a page
    // besides.
    EXPECT_EQ(SaveFlags(doc), 0);
    EXPECT_TRUE(doc->flags2 & DOC2_SAVED);
    Doc* results = DocFindByTitle("Results", nullptr);
    ASSERT_TRUE(results);
    EXPECT_TRUE(results->views) << "opened in a window of its own";
    EXPECT_NE(results->url, nullptr);

    // Sent for suggestions, the page comes back as it went, unlocked.
    DocSetModified(doc, 1);
    // The final 1 marks this as a request for suggestions: the page goes to another address, but
    // that address does not become its own.
    SavePage(doc, server.Url("/MG/PeliLink").c_str(), 0, 0, page.view(), 1);
    CrudRunAll();
    // The page's own address travels in the query, after Url=.
    EXPECT_NE(server.LastRequest().find("PUT /MG/PeliLink?Url="), std::string::npos) << server.LastRequest();
    EXPECT_EQ(app().boxes().texts(KIT_BOX_WARNING), std::vector<std::string>{"No potential links were found."});
    EXPECT_EQ(SaveFlags(doc), DOC_MODIFIED);
    // The first save had set this bit; it is gone after the change, and the suggestions did not
    // bring it back.
    EXPECT_FALSE(doc->flags2 & DOC2_SAVED);
}

TEST_F(PageSaves, TheErrorTextOfAReplyIsItsTextWithTheFirstHeading) {
    testsupport::ViewPage& page = harness_->Open("<P>x", "http://h/page.htm");
    // The rules these cases pin down: a heading is kept after a title but dropped when the reply
    // begins with it, and one that repeats the title is shown once. Tags vanish, and each
    // white-space or control byte turns into one blank, so CR LF gives two.
    const struct {
        const char* what;
        std::string reply;
        // At most 99 characters: of 300 x, 99 remain, and after "T " there is room for 97 h, so
        // the tail is never reached.
        std::string shown;
    } cases[] = {
        {"a title, a heading and a sentence", "<TITLE>Error</TITLE><H1>Forbidden</H1> You may not.",
         "Error Forbidden You may not."},
        {"a page that begins with its heading", "<H1>Forbidden</H1>You may not.", "You may not."},
        {"lower-case tags", "<title>Error</title><h1>Gone</h1> away", "Error Gone away"},
        {"a title that is the heading", "<title>404 Not Found</title><h1>404 Not Found</h1> nginx",
         "404 Not Found  nginx"},
        {"each white-space byte a blank", "a\tb\r\nc", "a b  c"},
        {"a heading with attributes", "<TITLE>T</TITLE><H1 ALIGN=center>Moved <B>on</B></H1>", "T Moved on"},
        {"another heading is text", "<H2>Minor</H2>", "Minor"},
        {"a heading never closed", "<TITLE>T</TITLE><H1>Open", "T Open"},
        {"control bytes", std::string("a\0b\x01" "c", 5), "a b c"},
        {"300 characters", std::string(300, 'x'), std::string(99, 'x')},
        {"a long heading after a title", "<TITLE>T</TITLE><H1>" + std::string(300, 'h') + "</H1>tail",
         "T " + std::string(97, 'h')},
    };
    for (const auto& c : cases) {
        StoreWriter* writer = StoreCreate(403, "text/html");
        // The length is passed explicitly because one reply contains a zero byte, where a plain C
        // string would end.
        StoreWriterWrite(writer, int32_t(c.reply.size()), c.reply.data());
        // Finishing the writer yields the id under which the reader opens the same bytes. The test
        // closes the reader itself, after the text has been taken.
        StoreReader* reader = StoreOpen(StoreFinish(writer), nullptr);
        LoadShowReplyH1(reader, page.view(), nullptr);
        StoreClose(reader);
        EXPECT_EQ(page.view()->statusText, c.shown) << c.what;
    }
    // Without a view, the Doc's window shows it.
    StoreWriter* writer = StoreCreate(500, "text/html");
    // No title here, so the heading at the start is dropped and only Broken is left.
    StorePuts(writer, "<H1>x</H1>Broken");
    StoreReader* reader = StoreOpen(StoreFinish(writer), nullptr);
    LoadShowReplyH1(reader, nullptr, page.doc());
    StoreClose(reader);
    EXPECT_STREQ(page.view()->statusText, "Broken");
}

TEST_F(PageSaves, ASaveSettlesTheDocsFlags) {
    const struct {
        const char* what;
        uint16_t flags, flags2;
        uint16_t after;  // of modified, new, untitled, locked, failed, editable
        bool iconPlain;
    } cases[] = {
        {"a modified page", DOC_MODIFIED | DOC_LOCKED, 0, DOC_EDITABLE, true},
        {"a new page never changed", DOC_IS_NEW | DOC_UNTITLED, 0, DOC_EDITABLE, true},
        {"an error page", DOC_FAILED | DOC_MODIFIED, 0, DOC_EDITABLE, true},
        {"a page with Save As rewrites", DOC_MODIFIED, DOC2_SAVE_AS_REWRITES, DOC_EDITABLE, true},
    };
    // All the bits a save may settle. They are cleared before a case sets its own, so nothing left
    // over from Open can decide the result.
    const uint16_t watched = DOC_MODIFIED | DOC_IS_NEW | DOC_UNTITLED | DOC_LOCKED | DOC_FAILED | DOC_EDITABLE;
    for (const auto& c : cases) {
        testsupport::ViewPage& page = harness_->Open("<P>x", "/tmp/pelicarte-flags/page.htm");
        Doc* doc = page.doc();
        doc->flags = uint16_t((doc->flags & ~watched) | c.flags);
        doc->flags2 = uint16_t(doc->flags2 | c.flags2);
        // Gives each case a form for the names of Save As, so that the null expected below shows
        // it was dropped and was not missing from the start.
        doc->saveAsNames = FormNew(nullptr, nullptr, 0);
        // Called directly, with no store before it: no file is written, and only the Doc's state
        // and address change.
        DocSaved(doc, "/tmp/pelicarte-flags/moved.htm");
        EXPECT_EQ(doc->flags & watched, c.after) << c.what;
        EXPECT_TRUE(doc->flags2 & DOC2_SAVED) << c.what;
        EXPECT_FALSE(doc->flags2 & DOC2_SAVE_AS_REWRITES) << c.what;
        EXPECT_EQ(doc->saveAsNames, nullptr) << c.what;
        EXPECT_STREQ(doc->url, "/tmp/pelicarte-flags/moved.htm") << c.what;
        EXPECT_EQ(PageWinIconState(doc) == 0, c.iconPlain) << c.what;
        page.Close();
    }
    // A failure: unlocked, as modified as before, no rewrites left.
    for (uint16_t modified : {uint16_t(0), DOC_MODIFIED}) {
        testsupport::ViewPage& page = harness_->Open("<P>x", "/tmp/pelicarte-flags/page.htm");
        Doc* doc = page.doc();
        doc->flags = uint16_t((doc->flags & ~watched) | DOC_LOCKED | DOC_EDITABLE | modified);
        DocSaveFailed(doc, page.view(), doc->url, 1);
        EXPECT_EQ(doc->flags & watched, DOC_EDITABLE | modified);
        // A failed save must not move the Doc to another address.
        EXPECT_STREQ(doc->url, "/tmp/pelicarte-flags/page.htm");
        page.Close();
    }
}

TEST_F(PageSaves, ARenameMovesTheDocBetweenSiteboxes) {
    TempFolder folder;
    Sitebox* a = SiteboxNew((folder / "a").c_str());
    Sitebox* b = SiteboxNew((folder / "b").c_str());
    SiteboxPage* home = SiteboxAddPage(a, "home.htm", nullptr, nullptr);
    // Folder c belongs to no Sitebox, so a null before or after stands for a page outside any.
    const struct {
        const char* what;
        std::string from, to;
        Sitebox* before;
        Sitebox* after;
        bool newPage;
    } cases[] = {
        {"into a Sitebox", folder / "c/x.htm", folder / "a/x.htm", nullptr, a, false},
        {"out of a Sitebox", folder / "a/home.htm", folder / "c/home.htm", a, nullptr, false},
        {"within a Sitebox", folder / "a/home.htm", folder / "a/renamed.htm", a, a, false},
        {"a new page from one Sitebox to another", folder / "a/home.htm", folder / "b/home.htm", a, b, true},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a dirty mark found afterwards comes from this rename and not
        // from an earlier one.
        a->flags = 0;
        b->flags = 0;
        // An earlier rename may have taken home.htm out of the Sitebox. It is then added again and
        // the pointer renewed, since the old one would refer to a page that is gone.
        if (!SiteboxFindPage(a, "home.htm")) home = SiteboxAddPage(a, "home.htm", nullptr, nullptr);
        testsupport::ViewPage& page = harness_->Open("<P>x", c.from.c_str());
        Doc* doc = page.doc();
        // Doc and page refer to each other, the Doc to its Sitebox and the page to its Doc. Both
        // ends are set by hand here, as DocRename has to undo both.
        doc->sitebox = c.before;
        if (c.before) home->document = doc;
        if (c.newPage) doc->flags |= DOC_IS_NEW;
        DocRename(doc, c.to.c_str());
        EXPECT_EQ(doc->url, c.to) << c.what;
        EXPECT_EQ(doc->sitebox, c.after) << c.what;
        EXPECT_EQ(doc->siteboxUrl ? std::string(doc->siteboxUrl) : "", c.after ? c.after->base : "") << c.what;
        // A new page has no file at its old address, so its entry goes as well. An existing page
        // keeps its entry and only lets go of the Doc.
        if (c.before && c.newPage) {
            EXPECT_EQ(SiteboxFindPage(c.before, "home.htm"), nullptr) << c.what << ": a new page leaves its old Sitebox";
        } else if (c.before) {
            EXPECT_EQ(home->document, nullptr) << c.what << ": the old page forgets it";
        }
        if (c.after) {
            EXPECT_TRUE(c.after->flags & SITEBOX_DIRTY) << c.what;
        }
        // Here both Siteboxes change: b gains the page, and a loses its entry.
        if (c.newPage) {
            EXPECT_TRUE(a->flags & SITEBOX_DIRTY) << c.what << ": the old Sitebox loses the page";
        }
        EXPECT_TRUE(doc->flags & DOC_EDITABLE) << c.what;
        // Cuts the tie made for the case before the page closes.
        doc->sitebox = nullptr;
        page.Close();
    }
}

TEST_F(PageSaves, ADeferredSaveRunsAtTheNextTick) {
    TempFolder folder;
    folder.Write("page.htm", kOld);
    testsupport::ViewPage& page = Edited(folder / "page.htm");
    // Save asked for inside a pass over the task tree: the tick saves.
    struct Inside {
        PageView* view;
    } inside{page.view()};
    // This request is only a vehicle: its callback runs inside CrudRunAll, which is where a save
    // must not start at once.
    Crud* request = CrudNewGet("kwx://hotlist", nullptr);
    CrudSubmit(
        request,
        [](void* context, StoreId reply) {
            // The reply is of no interest, but it is opened and closed so that it is released.
            StoreClose(StoreOpen(reply, nullptr));
            SaveCommand(static_cast<Inside*>(context)->view);
            return 0;
        },
        &inside);
    CrudRunAll();
    // The command has only been noted. The file is unchanged although CrudRunAll has run
    // everything that was queued.
    EXPECT_TRUE(DocAnyDeferredSave());
    EXPECT_EQ(folder.Read("page.htm"), kOld);
    // The tick turns the deferred save into a queued store, so the queue has to be run once more
    // before the file changes.
    TickDispatch();
    EXPECT_FALSE(DocAnyDeferredSave());
    CrudRunAll();
    EXPECT_NE(folder.Read("page.htm").find("Typed "), std::string::npos);
    EXPECT_EQ(SaveFlags(page.doc()), 0);
    EXPECT_STREQ(page.view()->statusText, "Saved");
}
