/*
 * Runs whole page, image and style sheet loads against local servers and checks what they leave
 * behind: the Doc in the view, its flags, the status text, dialogs and the requests the server
 * saw. A test typically opens a window on an empty page, submits a URL, runs the tasks until the
 * load has ended and then looks at the window. nginx serves ordinary replies, while a scripted
 * server gives exact bytes or pauses between parts. A load can put a new view into the window, so
 * results are read through the window again and not through the first view pointer. Open Docs,
 * styles, preferences and the records of asked servers and prefetched links outlive a single load,
 * so the fixture resets them around the tests and table loops often call DocReset for each row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "document/services.h"
#include "editor/services.h"
#include "kit/res.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/lhtml/elemtext.h"
#include "lib/memory.h"
#include "lib/tasks.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/gifwriter.h"
#include "tests/support/htmldump.h"
#include "tests/support/jpegwriter.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using testsupport::NginxServer;
using testsupport::ScriptedConversation;
using testsupport::ScriptedServer;
using testsupport::ScriptedTurn;
using testsupport::ScriptedWait;

// The nginx lines of the status table.
const char kStatusLines[] =
    "location = /moved { return 301 /target.html; }\n"
    "location = /jump { return 302 /target.html#sec; }\n"
    "location = /loop1 { return 302 /loop2; }\n"
    "location = /loop2 { return 302 /loop1; }\n"
    "location = /nothing { return 204; }\n"
    "location /locked/ { auth_basic \"Locked\"; auth_basic_user_file /nonexistent; }\n"
    "location /fresh/ { expires 1h; }\n"
    "location /pages/ { add_header X-PeliDoc \"../\" always; }\n";

// Building a std::string from a null pointer is undefined, so null becomes a visible word.
// Expectations rely on it: a Doc without a first URL must compare equal to "(null)".
std::string Text(const char* s) { return s ? s : "(null)"; }

// The document y of the view's anchor of that name; 0 for none asked, -1
// when the view has no such anchor.
int32_t AnchorY(const PageView* view, const char* name) {
    // With no name the result is 0, so the caller's formula max(0, 0 - margin) gives 0 and the
    // same check covers rows without an anchor.
    if (!name) return 0;
    for (int32_t i = 0; i < view->anchorCount; ++i)
        if (view->anchors[i].name && std::string(view->anchors[i].name) == name) return view->anchors[i].y;
    // A missing anchor must differ from one at the very top, where y may be 0; the caller's test
    // for greater than 0 fails on -1.
    return -1;
}

// Builds a full reply from the rest of the status line plus any further headers, without a final
// line end. The length is taken from the body, so an empty body still announces "Content-Length:
// 0" and the client need not wait for the connection to close.
std::string Reply(const std::string& head, const std::string& body) {
    return "HTTP/1.0 " + head + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The text of an element list with its markers dropped, paragraphs on lines.
std::string PlainText(const Elem* first) {
    // The walk is depth first with its own stack, so deep nesting costs no recursion. A null first
    // element yields an empty string, since the inner loop ends at once.
    std::string out;
    std::vector<const Elem*> stack{first};
    while (!stack.empty()) {
        const Elem* e = stack.back();
        stack.pop_back();
        for (; e; e = e->next) {
            if (e->text) {
                // The text ends at whichever comes first, this limit or a zero byte, so reading
                // never depends on a terminator being there.
                size_t limit = ElemTextLimit(e);
                for (const char* p = e->text; size_t(p - e->text) < limit && *p;) {
                    // A marker is stepped over as one item together with its payload, because the
                    // payload's bytes would otherwise turn up in the result as if they were page
                    // text.
                    size_t step = ElemItemLen(p, limit - size_t(p - e->text));
                    if (!ElemIsMarker(p)) out += *p;
                    // A length of 0 still advances one byte, or the loop would never end.
                    p += step ? step : 1;
                }
                // The bar closes each element that has text, even an empty one. Thus a paragraph
                // "new" gives "new|" and a single empty paragraph gives "|".
                out += "|";
            }
            if (e->children) {
                // The next sibling goes on the stack first and the children on top of it, so the
                // children come out before the sibling and the result keeps document order.
                if (e->next) stack.push_back(e->next);
                stack.push_back(e->children);
                break;
            }
        }
    }
    return out;
}

// Returns a vector with exactly one string, the dialog's whole message. It is empty text, not an
// empty vector, when the dialog has no text controls.
std::vector<std::string> DialogLines(WINDOW dlg) {
    std::vector<kittest::ObjectInfo> texts;
    for (const kittest::ObjectInfo& o : kittest::objects())
        if (o.parent == dlg && o.type == CTL_TEXT) texts.push_back(o);
    // The kit's list of objects promises no reading order, so the lines are put in order by their
    // top edge before they are joined.
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.rect.top < b.rect.top; });
    std::vector<std::string> lines;
    // The box wraps its text: the lines are joined again as one.
    std::string joined;
    // A space stands in where the box broke the line; spaces inside a line, such as the two after
    // a full stop, stay as they are.
    for (const auto& o : texts) joined += (joined.empty() ? "" : " ") + kittest::text(o.handle);
    lines.push_back(joined);
    return lines;
}

// Base of all tests here. It holds the kit application for one test and offers the steps they
// share: open a blank window, prepare a dialog's answer, run passes until something is true.
class PageLoads : public ::testing::Test {
protected:
    void SetUp() override {
        kittest::Options options;
        options.fixed_metrics = true;
        app_ = std::make_unique<kittest::App>(nullptr, options);
        ResRegisterAll();
        DocReset();
        StyleInit(nullptr);
        // The question about adding a server comes once a run, and a link is prefetched once, so
        // without these two resets one test's loads would change what a later test sees.
        LoadResetAskedServers();
        LoadResetPrefetched();
        // Prefetching is off unless a test turns it on, since extra requests for linked pages
        // would upset the exact request lists checked elsewhere. Setting it here also undoes a
        // test that left it on.
        PrefPrefetchPages = 0;
    }
    void TearDown() override {
        // Queued work runs out first, while the windows and Docs it may refer to still exist. Then
        // the application goes, and only after it the Docs, styles and strings.
        RunTasks();
        windows_.clear();
        app_.reset();
        DocReset();
        StyleFreeAll();
        KitResClearStrings();
        PrefSetServers(nullptr);
    }

    // A page window on an empty page, as a window shows before its first load.
    PageView* NewView() {
        Doc* blank = DocCreateEmpty("blank.htm", "", nullptr, nullptr);
        // Marks the blank page as complete, so that it does not look like a page still waiting for
        // its content.
        blank->flags |= DOC_LOADED;
        WINDOW win = PageWinOpen(blank);
        windows_.push_back(win);
        // This is the view at the time of opening. After a load it may be just the history entry
        // behind the new one, so tests go through Shown.
        return PageWinViewOf(win);
    }
    // The view the window shows now (a load adds history entries).
    static PageView* Shown(PageView* view) { return PageWinViewOf(view->window); }
    // The next question answered with its button n; its text is kept.
    void Answer(int button, std::vector<std::string>* text = nullptr, std::string* title = nullptr) {
        // Must be called before the action that opens the dialog. The closure copies the two
        // pointers, not the strings, so the caller's strings have to live until the dialog has
        // been answered.
        app_->script().dialog(
            [=](WINDOW dlg) {
                // Text and title are read before the click, because the click may close the dialog
                // and take its controls with it.
                if (text) *text = DialogLines(dlg);
                if (title) *title = kittest::text(dlg);
                kittest::click(xvt_win_get_ctl(dlg, button));
            },
            MSG_BOX_DIALOG);
    }
    // Passes until the condition holds (or a limit of passes).
    static bool RunUntil(const std::function<bool()>& done) {
        // A pass that had nothing to do is followed by a short wait, which gives the server time
        // to send. The limit turns a load that never gets there into a failed test instead of a
        // hang.
        for (int i = 0; i < 4000 && !done(); ++i)
            if (!CrudRunPass()) CrudWaitIdle(5);
        // The condition is asked once more, so running into the limit returns false while success
        // on the last pass still counts.
        return done();
    }
    // Ordinary loads are finished first, since their pages are what queue the prefetches. The wait
    // then ends when the prefetch queue holds just its sentinel and no request is active.
    static void RunPrefetches() {
        RunTasks();
        RunUntil([] { return CrudPrefetchQueue()->kind == CRUD_SENTINEL && CrudActiveCount() == 0; });
    }

    // As the first member it is constructed before the others and destroyed after them, so it
    // covers the whole life of the application.
    testsupport::NetworkPrefs prefs_;
    std::unique_ptr<kittest::App> app_;
    std::vector<WINDOW> windows_;
};

// One table covers success, 204, redirects with and without a fragment, a redirect loop and error
// pages. In every row the view must leave the busy state and show the expected status text.
TEST_F(PageLoads, EachStatusOfNginxEndsAsItShould) {
    NginxServer nginx(kStatusLines);
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    // Pages of lines above and below the anchor, so that the scroll to it is
    // neither at the top nor held back by the end of the page.
    std::string lines;
    for (int i = 0; i < 80; ++i) lines += "<P>line " + std::to_string(i) + "\n";
    nginx.Put("target.html", "<TITLE>Target</TITLE>" + lines + "<P><A NAME=sec>Here</A>\n" + lines);
    nginx.Put("gone.htm.d/x", "");
    struct Case {
        const char* path;
        const char* url;        // of the Doc shown; null: the view keeps its page
        const char* asked;      // the Doc's first URL
        uint16_t flags;         // of DOC_LOADED, DOC_FAILED, DOC_EDITABLE
        const char* title;
        const char* status;     // with "@" for the server's address
        const char* anchor;     // the view is scrolled to; null: it stays at the top
    };
    // For "/jump" the server redirects to "/target.html#sec": the Doc is named "/target.html",
    // remembers "/jump" as the first URL, and the fragment shows only in the status text and the
    // scroll position. The loop keeps the URL it started from and ends as a failed page. A null
    // title is not compared.
    const Case cases[] = {
        {"/target.html", "/target.html", nullptr, DOC_LOADED, "Target", "done: @/target.html", nullptr},
        {"/nothing", nullptr, nullptr, 0, nullptr, "HTTP 204 No Response", nullptr},
        {"/jump", "/target.html", "/jump", DOC_LOADED, "Target", "done: @/target.html#sec", "sec"},
        {"/moved", "/target.html", "/moved", DOC_LOADED, "Target", "done: @/target.html", nullptr},
        {"/loop1", "/loop1", "/loop1", DOC_LOADED | DOC_FAILED, "Too many redirects", "done: @/loop1", nullptr},
        {"/missing.gif", "/missing.gif", nullptr, DOC_LOADED | DOC_FAILED, "404 Not Found", "done: @/missing.gif",
         nullptr},
        {"/locked/page.html", "/locked/page.html", nullptr, DOC_LOADED | DOC_FAILED, nullptr,
         "done: @/locked/page.html", nullptr},
    };
    std::string at = nginx.Url("");
    auto full = [&](const char* s) {
        std::string out = s;
        // Each "@" becomes the server's base address, and the search starts over from the front.
        // It ends only because that address contains no "@" itself.
        for (size_t i; (i = out.find('@')) != std::string::npos;) out.replace(i, 1, at);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Several rows end at "/target.html". Without this, a later row could find the page an
        // earlier one left open and be shown without a request.
        DocReset();
        PageView* view = NewView();
        Doc* before = view->doc;
        ASSERT_NE(SubmitURL(nginx.Url(c.path).c_str(), view, 0, 0, 0, "title"), nullptr);
        // The field reads 0 during a load and -1 otherwise, so testing it as a plain truth value
        // would give the reverse.
        EXPECT_EQ(view->tools->busy, 0) << "busy while it loads";
        RunTasks();
        PageView* shown = Shown(view);
        EXPECT_EQ(shown->tools->busy, -1) << "not busy once it ended";
        EXPECT_EQ(std::string(shown->statusText), full(c.status));
        // A 204 has no page to show, so the very same Doc must still be in the view and there is
        // nothing more to compare.
        if (!c.url) {
            EXPECT_EQ(shown->doc, before);
            continue;
        }
        Doc* doc = shown->doc;
        ASSERT_NE(doc, before);
        EXPECT_EQ(Text(doc->url), nginx.Url(c.url));
        EXPECT_EQ(Text(doc->askedUrl), c.asked ? nginx.Url(c.asked) : "(null)");
        // The mask also holds DOC_LOCKED and DOC_LOADING, which no row lists, so each row checks
        // as well that the finished load left neither set.
        EXPECT_EQ(doc->flags & (DOC_LOADED | DOC_FAILED | DOC_EDITABLE | DOC_LOCKED | DOC_LOADING), c.flags);
        if (c.title) {
            EXPECT_EQ(Text(doc->title), c.title);
        }
        if (c.anchor) {
            EXPECT_GT(AnchorY(shown, c.anchor), 0) << "the anchor lies below the top";
        }
        // Scrolled so that a little of the page above the anchor's line stays in sight.
        EXPECT_EQ(shown->yOrigin, std::max(0, AnchorY(shown, c.anchor) - PAGE_ANCHOR_MARGIN));
    }
}

// A redirect may lead neither to a local file nor to the other kinds of address listed. The
// refusal becomes an error page under the URL that was asked for, with the refused target in its
// title.
TEST_F(PageLoads, RedirectsOfTheScriptedServerAreCheckedBeforeTheyAreFollowed) {
    struct Case {
        std::string location;  // "" for none
        const char* title;     // of the error page shown
    };
    const Case cases[] = {
        {"kwx://hotlist", "Redirect refused: kwx://hotlist"},
        {"mailto:someone@example.org", "Redirect refused: mailto:someone@example.org"},
        {"pop://user@127.0.0.1/", "Redirect refused: pop://user@127.0.0.1/"},
        {"file:///etc/passwd", "Redirect refused: file:///etc/passwd"},
        {"", "Redirect without a location"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        DocReset();
        std::string head = "302 Found\r\nServer: test";
        // The empty row sends no Location header at all, which is a different case from a header
        // with an empty value.
        if (!c.location.empty()) head += "\r\nLocation: " + c.location;
        ScriptedServer server(Reply(head, ""));
        PageView* view = NewView();
        SubmitURL(server.Url("/away.html").c_str(), view, 0, 0, 0, "title");
        RunTasks();
        Doc* doc = Shown(view)->doc;
        EXPECT_EQ(Text(doc->url), server.Url("/away.html"));
        EXPECT_EQ(Text(doc->title), c.title);
        // The error page must be marked as failed and must not be editable; the mask takes in both
        // flags so that the second is checked to be clear.
        EXPECT_EQ(doc->flags & (DOC_FAILED | DOC_EDITABLE), DOC_FAILED);
        EXPECT_EQ(server.Requests().size(), 1u) << "not followed";
    }
}

TEST_F(PageLoads, APlainNotModifiedLeavesThePageAsItWas) {
    ScriptedServer server(Reply("304 Not Modified", ""));
    PageView* view = NewView();
    Doc* before = view->doc;
    SubmitURL(server.Url("/same.html").c_str(), view, 0, 0, 0, "title");
    RunTasks();
    EXPECT_EQ(Shown(view)->doc, before);
    // The reply carried no page, so no Doc may stay registered under this URL, where a later
    // lookup would find it as if it were open.
    EXPECT_EQ(DocFindURL(server.Url("/same.html").c_str(), "", nullptr), nullptr);
    EXPECT_EQ(Shown(view)->tools->busy, -1);
}

// The URL here is a plain path in a temporary folder. A missing HTML page brings up the question,
// while a missing image fails without one.
TEST_F(PageLoads, AMissingPageInAWritableFolderOffersToCreateIt) {
    testsupport::TempFolder folder;
    struct Case {
        const char* name;
        int answer;  // 0: no question
        uint16_t flags;
    };
    // The first two rows share a name on purpose. The second is asked again, which shows that
    // agreeing to create the page only makes a Doc in memory and writes no file yet.
    const Case cases[] = {
        {"newpage.htm", 1, DOC_LOADED | DOC_EDITABLE | DOC_IS_NEW},
        {"newpage.htm", 2, DOC_LOADED | DOC_FAILED},
        {"missing.gif", 0, DOC_LOADED | DOC_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.answer));
        DocReset();
        std::string path = folder.path() + "/" + c.name;
        std::vector<std::string> text;
        std::string title;
        // An answer is prepared only where a question is expected. The later check that none is
        // unused proves that the dialog did come up.
        if (c.answer) Answer(c.answer, &text, &title);
        PageView* view = NewView();
        SubmitURL(path.c_str(), view, 0, 0, 0, "title");
        RunTasks();
        EXPECT_EQ(app_->script().unused(), 0u);
        if (c.answer) {
            EXPECT_EQ(title, "Create File");
            EXPECT_EQ(text, std::vector<std::string>{std::string(c.name) + " does not exist.  Create it?"});
        }
        Doc* doc = Shown(view)->doc;
        EXPECT_EQ(Text(doc->url), path);
        // DOC_MODIFIED and DOC_LOCKED are in the mask but in no row, so a page just created must
        // count as new yet unmodified.
        EXPECT_EQ(doc->flags & (DOC_LOADED | DOC_FAILED | DOC_EDITABLE | DOC_IS_NEW | DOC_MODIFIED | DOC_LOCKED),
                  c.flags);
        if (c.answer == 1) {
            EXPECT_EQ(PlainText(doc->root), "|") << "one empty paragraph";
        }
    }
}

// A null return from SubmitURL means that the page was shown without a request. The request list
// at the end confirms it from the server's side.
TEST_F(PageLoads, WhatIsOpenOrFreshIsShownWithoutARequest) {
    NginxServer nginx(kStatusLines);
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("fresh/page.html", "<TITLE>Fresh</TITLE>Text");
    nginx.Put("fresh/query.html", "<TITLE>Query</TITLE>Text");
    PageView* view = NewView();
    // Modified and open: shown at its fragment, never fetched.
    Doc* edited = DocCreateEmpty(nginx.Url("/edited.html").c_str(), "", nullptr, nullptr);
    edited->flags |= DOC_LOADED | DOC_MODIFIED;
    // No such file was put on the server, so a fetch would replace the edits with an error page.
    // The fragment is not part of the lookup and still appears in the status text.
    EXPECT_EQ(SubmitURL((nginx.Url("/edited.html") + "#part").c_str(), view, 0, 0, 0, "t"), nullptr);
    EXPECT_EQ(Shown(view)->doc, edited);
    EXPECT_EQ(Shown(view)->yOrigin, 0) << "no anchor of that name: the page stays at its top";
    EXPECT_EQ(std::string(Shown(view)->statusText), "done: " + nginx.Url("/edited.html") + "#part");
    // Fresh in the store: fetched once.
    std::string fresh = nginx.Url("/fresh/page.html");
    SubmitURL(fresh.c_str(), view, 0, 0, 0, "t");
    RunTasks();
    EXPECT_EQ(SubmitURL(fresh.c_str(), view, 0, 0, 0, "t"), nullptr);
    // A query in the last component is never taken from what is open: a
    // request each time (which the store may answer).
    std::string query = nginx.Url("/fresh/query.html?x=1");
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(SubmitURL(query.c_str(), view, 0, 0, 0, "t"), nullptr);
        RunTasks();
    }
    // Two requests were made for the query but the log has one line for it. Replies under
    // "/fresh/" expire after an hour, so the store answered the second.
    EXPECT_EQ(nginx.RequestsOnceLogged(2), (std::vector<std::string>{"GET /fresh/page.html", "GET /fresh/query.html?x=1"}));
}

// A reload keeps the view and swaps the page beneath it. Whatever the view holds that points into
// the old page's Elems, such as its paragraphs and selection, has to be renewed with it.
TEST_F(PageLoads, AReloadedPageIsLaidOutAgainInTheViewThatShowsIt) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("page.html", "<P>old one<P>old two");
    PageView* view = NewView();
    std::string url = nginx.Url("/page.html");
    SubmitURL(url.c_str(), view, 0, 0, 0, "t");
    RunTasks();
    PageView* shown = Shown(view);
    ASSERT_NE(shown->root, nullptr);
    // Puts the selection into the old page, so the reload also has to cope with a view whose
    // selection refers to Elems that are about to go.
    ViewSelectDocEnd(shown);
    // A changed time of its own, or the server would call the stored copy
    // current within the same second.
    std::string path = nginx.Put("page.html", "<P>new");
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    ASSERT_NE(LoadReloadURL(url.c_str(), shown, nullptr), nullptr);
    RunTasks();
    ASSERT_EQ(Shown(view), shown) << "the same view, no new history entry";
    EXPECT_EQ(PlainText(shown->doc->root), "new|");
    ASSERT_NE(shown->root, nullptr);
    EXPECT_EQ(shown->root->elem, shown->doc->root) << "its paragraphs are the new page's";
    // Painted and reloaded once more: neither meets the old page's Elems.
    ViewRepaint(shown);
    // The repaint is only asked for until pending events are run, so this is where the new
    // paragraphs are actually drawn.
    app_->run_pending();
    // The file has not changed since the last reload, so the server may answer that the copy is
    // current. The view's paragraphs must match the Doc in that case too.
    ASSERT_NE(LoadReloadURL(url.c_str(), shown, nullptr), nullptr);
    RunTasks();
    EXPECT_EQ(shown->root->elem, shown->doc->root);
}

TEST_F(PageLoads, ASecondLoadOfTheSameUrlIsRefusedWithItsText) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("page.html", "Text");
    PageView* view = NewView();
    std::string url = nginx.Url("/page.html");
    ASSERT_NE(SubmitURL(url.c_str(), view, 0, 0, 0, "t"), nullptr);
    std::vector<std::string> text;
    std::string title;
    Answer(1, &text, &title);
    // The fragment does not make it a different load: "page.html#x" collides with the running
    // "page.html". The message still quotes the URL as it was given.
    EXPECT_EQ(SubmitURL((url + "#x").c_str(), view, 0, 0, 0, "t"), nullptr);
    EXPECT_EQ(title, "Load in progress");
    EXPECT_EQ(text, std::vector<std::string>{url + "#x is already being loaded.  Please wait for that to complete."});
    // In the background: refused without a word.
    EXPECT_EQ(SubmitURL(url.c_str(), view, 0, 0, 1, "t"), nullptr);
    RunTasks();
    // One line in the log shows that neither refused call reached the server.
    EXPECT_EQ(nginx.RequestsOnceLogged(1), std::vector<std::string>{"GET /page.html"});
}

ScriptedTurn Turn(ScriptedWait wait, const std::string& answer, bool afterGoAhead) {
    ScriptedTurn turn;
    turn.wait = wait;
    turn.answer = answer;
    turn.afterGoAhead = afterGoAhead;
    return turn;
}

// A small page in two parts, the second sent when the test says so.
ScriptedConversation TwoParts(const std::string& first, const std::string& second) {
    ScriptedConversation c;
    // The first part goes out once the request has arrived. The second waits for nothing from the
    // client, only for the test's GoAhead, so the test can look at the half-loaded page for as
    // long as it needs.
    c.turns.push_back(Turn(ScriptedWait::HttpRequest, first, false));
    c.turns.push_back(Turn(ScriptedWait::Nothing, second, true));
    return c;
}

// The size counts the three bytes of "<P>", so Body('a', 2500) holds 2497 letters. The size must
// be at least 3, as the unsigned subtraction would wrap below that.
std::string Body(char fill, size_t size) { return "<P>" + std::string(size - 3, fill); }

// The first row shows the page after its first part, the second only when it is whole, and the
// third stops the load halfway. All of them must end with the view no longer busy and the page
// unlocked.
TEST_F(PageLoads, ASmallPageIsShownAsItArrivesAndLockedMeanwhile) {
    struct Case {
        size_t first, second;
        bool early;
        bool stop;
    };
    const Case cases[] = {
        {2500, 2500, true, false},
        {8500, 500, false, false},
        {2500, 2500, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.second) + (c.stop ? " stopped" : ""));
        DocReset();
        // No Content-Length is sent, so the client cannot tell from the first part how much is
        // still to come; the end of the connection ends the page.
        std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
        ScriptedServer server(0, {TwoParts(head + Body('a', c.first), std::string(c.second, 'b'))});
        PageView* view = NewView();
        std::string url = server.Url("/early.html");
        Crud* request = SubmitURL(url.c_str(), view, 0, 0, 0, "t");
        ASSERT_NE(request, nullptr);
        // The id is kept because it can be looked up later, whereas the pointer is good only as
        // long as the request lives.
        CrudId id = request->id;
        auto arrived = [&] {
            Doc* d = DocFindURL(url.c_str(), "", nullptr);
            // The first part gives first - 3 letters, 2497 for 2500 bytes. Comparing with "at
            // least" allows for the bar that PlainText adds.
            return d && PlainText(d->root).size() >= c.first - 3;
        };
        // What the first part gives, before the second is sent.
        if (c.early) RunUntil(arrived);
        if (c.early) {
            ASSERT_TRUE(arrived());
            Doc* doc = Shown(view)->doc;
            EXPECT_EQ(Text(doc->url), url);
            EXPECT_EQ(doc->flags & DOC_LOCKED, DOC_LOCKED) << "locked while the load runs";
            EXPECT_EQ(Shown(view)->tools->busy, 0);
        } else {
            // There is no event to wait for when nothing should happen, so a fixed number of
            // passes gives the first part time to be read before the page is checked to be absent.
            for (int i = 0; i < 50; ++i)
                if (!CrudRunPass()) CrudWaitIdle(5);
            EXPECT_EQ(DocFindURL(url.c_str(), "", nullptr), nullptr) << "not shown before it is complete";
        }
        if (c.stop) {
            // The request is aborted before the server may go on, so the second part cannot
            // complete the load first. GoAhead then lets the server's script run to its end.
            CrudAbort(CrudFindById(id));
            server.GoAhead();
            RunTasks();
            Doc* doc = Shown(view)->doc;
            EXPECT_EQ(doc->flags & (DOC_LOCKED | DOC_LOADING), 0);
            EXPECT_EQ(Shown(view)->tools->busy, -1);
            continue;
        }
        server.GoAhead();
        RunTasks();
        Doc* doc = Shown(view)->doc;
        EXPECT_EQ(Text(doc->url), url);
        // The second part continues the first one's paragraph: 2497 letters a, 2500 letters b and
        // a single bar. A part parsed twice or begun as a new paragraph would show here.
        EXPECT_EQ(PlainText(doc->root), std::string(c.first - 3, 'a') + std::string(c.second, 'b') + "|");
        EXPECT_EQ(doc->flags & (DOC_LOCKED | DOC_LOADING | DOC_LOADED), DOC_LOADED);
        EXPECT_EQ(Shown(view)->tools->busy, -1);
        // One view for the first showing, none more: later showings reuse it.
        EXPECT_EQ(Shown(view)->historyBack, view);
    }
}

TEST_F(PageLoads, ASiteboxAddressIsKeptOnlyForThePagesUnderIt) {
    struct Case {
        const char* page;
        const char* value;
        const char* kept;
    };
    const Case cases[] = {
        {"http://h:81/a/b/page.htm", "../", "http://h:81/a/"},
        {"http://h:81/a/b/page.htm", "http://H:81/a/", "http://H:81/a/"},
        {"http://h:81/a/b/page.htm", "http://other/a/", nullptr},
        {"http://h:81/a/b/page.htm", "http://h:82/a/", nullptr},
        {"http://h:81/a/b/page.htm", "/c/", nullptr},
        {"http://h:81/a/b/page.htm", "/tmp/box/", nullptr},
        {"/tmp/box/page.htm", "/tmp/box/", "/tmp/box/"},
        {"/tmp/box/page.htm", "http://h:81/tmp/box/", nullptr},
        {"http://h:81/a/b/page.htm", nullptr, nullptr},
        // No folder at all: nothing a Sitebox could be.
        {"news:x", "#top", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + Text(c.value));
        char* kept = LoadSiteboxUrlOf(c.page, c.value);
        EXPECT_EQ(Text(kept), Text(c.kept));
        // The string belongs to the caller. In the refused rows it is null, and it goes through
        // the same call.
        MemFree(kept);
    }
    // From a real reply: two folders deep, the header names the folder above.
    NginxServer nginx(kStatusLines);
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("pages/deep/page.htm", "Text");
    PageView* view = NewView();
    SubmitURL(nginx.Url("/pages/deep/page.htm").c_str(), view, 0, 0, 0, "t");
    RunTasks();
    // The "../" in the header is taken from the page's folder "/pages/deep/", which leads to
    // "/pages/".
    EXPECT_EQ(Text(Shown(view)->doc->siteboxUrl), nginx.Url("/pages/"));
}

// The Server header of the reply sets off the question. Refusing leaves the list as it was, and
// the same server is not asked about again even for another page.
TEST_F(PageLoads, AMerrowgateServerIsAddedOnlyOnceTheUserAgrees) {
    std::string head = "HTTP/1.0 200 OK\r\nServer: Merrowgate/1.0\r\nContent-Type: text/html\r\n\r\n";
    ScriptedServer server(head + "<TITLE>MG</TITLE>");
    ScriptedServer other(head + "<TITLE>MG too</TITLE>");
    PageView* view = NewView();
    std::vector<std::string> text;
    std::string title;
    Answer(2, &text, &title);
    SubmitURL(server.Url("/one.html").c_str(), view, 0, 0, 0, "t");
    RunTasks();
    EXPECT_EQ(title, "Server List");
    EXPECT_EQ(text, std::vector<std::string>{"http://" + server.Address() +
                                             " says it is a Merrowgate server.  Add it to your server list?"});
    EXPECT_FALSE(PrefIsServerURL(server.Url("/").c_str())) << "Don't Add";
    SubmitURL(server.Url("/two.html").c_str(), view, 0, 0, 0, "t");
    RunTasks();
    // No answer was prepared for the second page, and the first one has been used up.
    EXPECT_EQ(app_->script().unused(), 0u) << "asked once a run";
    Answer(1);
    // The second server listens at a different address, so it gets a question of its own in spite
    // of the earlier refusal.
    SubmitURL(other.Url("/one.html").c_str(), view, 0, 0, 0, "t");
    RunTasks();
    EXPECT_TRUE(PrefIsServerURL(other.Url("/").c_str())) << "Add";
}

// Of the page's four links, the image is left out, the repeated one counts once, and "c.html#x" is
// fetched without its fragment. The first half checks this by the server's log, the second by the
// queue itself.
TEST_F(PageLoads, PrefetchQueuesTheLinkedHtmlPagesOnceInOrder) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("page.html", "<A HREF=a.htm>a</A> <A HREF=b.gif>b</A> <P><A HREF=c.html#x>c</A> <A HREF=a.htm>again</A>");
    for (const char* name : {"a.htm", "b.gif", "c.html", "other.html"}) nginx.Put(name, "x");
    nginx.Put("other.html", "<A HREF=c.html>c</A>");
    PageView* view = NewView();
    SubmitURL(nginx.Url("/page.html").c_str(), view, 0, 0, 0, "t");
    RunPrefetches();
    EXPECT_EQ(nginx.RequestsOnceLogged(1), std::vector<std::string>{"GET /page.html"}) << "off: none";
    PrefPrefetchPages = 1;
    // LoadURL is used for pages that are already open, since SubmitURL may show such a page
    // without loading it, and its links are queued only by a load.
    LoadURL(nginx.Url("/page.html").c_str(), view, 0, 0, 0, "t");
    RunPrefetches();
    LoadURL(nginx.Url("/page.html").c_str(), view, 0, 0, 0, "t");
    LoadURL(nginx.Url("/other.html").c_str(), view, 0, 0, 0, "t");
    RunPrefetches();
    // The links went once each, c.html too though other.html links it again
    // (the page itself comes from the store or the server, as its age says).
    std::vector<std::string> asked;
    // The server writes its log a little after it has answered, so the log is read again every 10
    // ms, up to about five seconds, until three lines are there.
    for (int wait = 0; wait < 500 && asked.size() < 3; ++wait) {
        if (wait) usleep(10000);
        asked.clear();
        for (const std::string& r : nginx.Requests())
            if (r != "GET /page.html") asked.push_back(r);
    }
    // The log's order depends on which request finishes first, so only the set is compared here;
    // the order is checked on the queue below.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"GET /a.htm", "GET /c.html", "GET /other.html"}));
    // In the order the page links them, ahead of what waited before.
    LoadResetPrefetched();
    Crud* older = CrudNewPrefetch(nginx.Url("/older.html").c_str());
    // A null URL must add nothing, which the list below proves by having no "(null)" in it.
    CrudNewPrefetch(nullptr);
    HtmlDoc* parsed = HtmlParseBytes("<A HREF=x1.htm>1</A><A HREF=x2.gif>2</A><UL><LI><A HREF=x3.html>3</A></UL>");
    LoadPrefetchLinks(parsed->tree, nginx.Url("/order.html").c_str());
    // The tree can go at once: the queued requests hold URLs of their own, already made absolute
    // against the page's address.
    HtmlDocFree(parsed);
    std::vector<std::string> queued;
    for (Crud* c = CrudPrefetchQueue(); c->kind != CRUD_SENTINEL; c = c->next) queued.push_back(Text(c->url));
    EXPECT_EQ(queued, (std::vector<std::string>{nginx.Url("/x1.htm"), nginx.Url("/x3.html"), Text(older->url)}));
    // Empties the queue again so that no prefetch is left for the teardown. None of these pages
    // was put on the server, and the requests just end.
    RunPrefetches();
}

// Text is not parsed as HTML, so "<" and "&" come through as characters. The final line end closes
// the second line and does not start an empty third one.
TEST_F(PageLoads, APlainTextReplyIsOnePreformattedBlock) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("notes.txt", "a < b & c\r\nsecond line\r\n");
    PageView* view = NewView();
    SubmitURL(nginx.Url("/notes.txt").c_str(), view, 0, 0, 0, "t");
    RunTasks();
    Doc* doc = Shown(view)->doc;
    ASSERT_NE(doc->root, nullptr);
    EXPECT_EQ(doc->root->next, nullptr);
    EXPECT_EQ(doc->root->code, TAG_PRE);
    EXPECT_EQ(PlainText(doc->root), "a < b & c|second line|") << "a line a paragraph, no CR";
}

// Adds to the page tests a window whose page depends on a given image entry, so that an image load
// has something to repaint.
struct ImagePage : PageLoads {
    // A page that shows the entry, in a view of a window.
    PageView* ViewShowing(ImageCacheEntry* entry) {
        PageView* view = NewView();
        // Using the entry as the background ties page and image together without parsing any HTML.
        view->doc->bgImage = entry;
        return view;
    }
};

// Noise hardly compresses, so the file's bytes spread over the rows and a part of the file carries
// a part of the picture.
std::string Gif(int width, int height) {
    testsupport::GifFile file;
    file.globalColours = testsupport::GifPalette(4);
    file.frames.push_back(testsupport::GifNoiseFrame(width, height, 2, 7));
    return testsupport::GifWrite(file);
}

// Both images arrive in three parts. The GIF must replace the pending icon and repaint with every
// part, the JPEG only with the last.
TEST_F(ImagePage, AGifIsShownAsItArrivesAndAJpegOnlyWhole) {
    std::string gif = Gif(64, 64);
    testsupport::JpegSpec spec;
    spec.width = 40;
    spec.height = 30;
    std::string jpeg = testsupport::JpegEncode(spec);
    struct Case {
        const char* type;
        std::string bytes;
        bool progressive;
    };
    const Case cases[] = {{"image/gif", gif, true}, {"image/jpeg", jpeg, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string head = std::string("HTTP/1.0 200 OK\r\nContent-Type: ") + c.type + "\r\n\r\n";
        // Integer division drops the remainder, so the last part takes all that is left: 100 bytes
        // would go as 33, 33 and 34.
        size_t third = c.bytes.size() / 3;
        ScriptedConversation conversation;
        conversation.turns.push_back(Turn(ScriptedWait::HttpRequest, head + c.bytes.substr(0, third), false));
        for (int part = 1; part < 3; ++part)
            conversation.turns.push_back(
                Turn(ScriptedWait::Nothing, c.bytes.substr(third * part, part == 2 ? std::string::npos : third), true));
        ScriptedServer server(0, {conversation});
        ImageCacheEntry* entry = ImageGetEntry(server.Url("/pic").c_str(), nullptr, nullptr);
        PageView* view = ViewShowing(entry);
        // Events from opening the window are dealt with before drawing is recorded, so that they
        // are not mistaken for a repaint by the load.
        app_->run_pending();
        // The page is repainted where it is drawn, at once, not through a
        // later update: its drawing calls tell it.
        app_->record_draws(view->outputWindow);
        app_->clear_draws();
        ASSERT_NE(LoadImage(entry, view, false), 0);
        for (int part = 0; part < 3; ++part) {
            SCOPED_TRACE(part);
            if (part) server.GoAhead();
            if (part < 2) {
                // Until the part has been read and passed on: a GIF's rows
                // show, a JPEG's bytes only wait.
                if (c.progressive) {
                    IMAGE before = entry->image;
                    // The first rows put a new image in place of the icon; later ones may be drawn
                    // into that same image, so a drawing call counts as progress too.
                    RunUntil([&] { return entry->image != before || !app_->draws().empty(); });
                }
                for (int i = 0; i < 20; ++i)
                    if (!CrudRunPass()) CrudWaitIdle(5);
            } else {
                RunTasks();
            }
            EXPECT_EQ(entry->image != ImagePendingIcon(), c.progressive || part == 2);
            app_->run_pending();
            EXPECT_EQ(!app_->draws().empty(), c.progressive || part == 2) << "repainted";
            // Clears the record after each part, so that the next check sees only the drawing that
            // the next part caused.
            app_->clear_draws();
        }
        // The flags are compared as a whole, so nothing that marks a running or broken load may be
        // left over.
        EXPECT_EQ(entry->flags, IMAGE_LOADED);
        EXPECT_EQ(entry->width, c.progressive ? 64 : 40);
    }
}

TEST_F(ImagePage, AMissingImageIsBrokenAndAFreshOneNeedsNoRequest) {
    NginxServer nginx(kStatusLines);
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("fresh/dot.gif", Gif(5, 4));
    ImageCacheEntry* missing = ImageGetEntry(nginx.Url("/none.gif").c_str(), nullptr, nullptr);
    // With the last argument true the call returns only when the load is over. It gives 1 even for
    // a missing image: the entry is finished, and the broken flag and icon tell how.
    EXPECT_EQ(LoadImage(missing, nullptr, true), 1);
    EXPECT_EQ(missing->image, ImageBrokenIcon());
    EXPECT_EQ(missing->flags, IMAGE_LOADED | IMAGE_BROKEN);
    ImageCacheEntry* first = ImageGetEntry(nginx.Url("/fresh/dot.gif").c_str(), nullptr, nullptr);
    EXPECT_EQ(LoadImage(first, nullptr, true), 1);
    // A separate entry for the same URL has no picture yet, so its bytes have to come from the
    // store and not from the first entry.
    ImageCacheEntry* second = ImageNewEntry(nginx.Url("/fresh/dot.gif").c_str(), nullptr, nullptr);
    EXPECT_EQ(LoadImage(second, nullptr, false), 1) << "decoded at once";
    EXPECT_EQ(second->flags, IMAGE_LOADED);
    EXPECT_EQ(second->width, 5);
    // Three loads but two log lines: the second load of the fresh image never reached the server.
    EXPECT_EQ(nginx.RequestsOnceLogged(2), (std::vector<std::string>{"GET /none.gif", "GET /fresh/dot.gif"}));
}

// The image is wrapped in a small page named after it with ".htm" added, while the image itself
// stays in the cache under its own URL.
TEST_F(ImagePage, AnImageOpenedAloneIsAPageOfOneQuotedImage) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("lone.gif", Gif(6, 6));
    testsupport::TempFolder folder;
    // The quote in the file name would end the SRC value early, so it has to appear there as
    // "&#34;".
    std::string odd = folder.Write("a b\"c.gif", Gif(7, 7));
    struct Case {
        std::string url;
        std::string src;
        int width;
    };
    const Case cases[] = {{nginx.Url("/lone.gif"), "lone.gif", 6}, {odd, "a b&#34;c.gif", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        PageView* view = NewView();
        SubmitURL(c.url.c_str(), view, 0, 0, 0, "t");
        RunTasks();
        Doc* doc = Shown(view)->doc;
        EXPECT_EQ(Text(doc->url), c.url + ".htm");
        std::string payload = " SRC=\"" + c.src + "\"";
        // A marker is the byte 0x7F, the payload's length high byte first, and the tag's code. For
        // lone.gif the payload has 15 bytes, so the length bytes are 0x00 and 0x0F. The string is
        // built from a list because a zero byte would end a C string.
        std::string marker = {char(0x7F), char(payload.size() >> 8), char(payload.size() & 0xFF), char(TAG_IMG)};
        ASSERT_NE(doc->root, nullptr);
        // The length is passed along with the text, as the marker itself can contain zero bytes.
        EXPECT_EQ(std::string(doc->root->text, size_t(doc->root->length)), marker + payload);
        // Even the image from the writable folder gives a page that cannot be edited, since the
        // page exists only to show it.
        EXPECT_EQ(doc->flags & (DOC_EDITABLE | DOC_LOADED), DOC_LOADED);
        EXPECT_EQ(doc->flags2 & DOC2_IMAGE_PAGE, DOC2_IMAGE_PAGE);
        ImageCacheEntry* entry = ImageFind(c.url.c_str(), nullptr, nullptr);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->width, c.width);
        EXPECT_EQ(std::string(Shown(view)->statusText), "done: " + c.url + ".htm");
    }
}

TEST_F(PageLoads, StyleSheetLoadsRunOnceAtATimeAndAgainAfterAFailure) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("house.stl", "STYLE\n");
    // Counts the requests by walking from the head to the sentinel that closes the list.
    auto queued = [] {
        int n = 0;
        for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next) ++n;
        return n;
    };
    StyleSheet* sheet = StyleCopyAndAppend(nginx.Url("/house.stl").c_str(), StyleBuiltIn(), NULL_WIN);
    LoadStyleSheet(sheet, nullptr, nullptr);
    LoadStyleSheet(sheet, nullptr, nullptr);
    EXPECT_EQ(queued(), 1) << "the second starts nothing";
    // The sheet's request is the only one queued, so the head of the queue is the one to abort.
    CrudAbort(CrudRunQueue());
    RunTasks();
    // The flag is what keeps a second load from starting while one runs. If an aborted load left
    // it set, the sheet could never be fetched again.
    EXPECT_EQ(sheet->flags & STYLE_PENDING, 0u) << "a sheet whose load ended may be fetched again";
    LoadStyleSheet(sheet, nullptr, "the title");
    EXPECT_EQ(queued(), 1);
    RunTasks();
    EXPECT_EQ(sheet->flags & STYLE_PENDING, 0u);
    // Fetched again (the aborted fetch may or may not have reached nginx).
    std::vector<std::string> asked = nginx.RequestsOnceLogged(1);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "GET /house.stl");
    EXPECT_LE(asked.size(), 2u);
    // A sheet opened in a view is a new sheet named by its URL, shown in
    // the Edit Style dialog (cancelled here).
    nginx.Put("other.stl", "STYLE\n");
    PageView* view = NewView();
    // The answer must be in place before the load, because the dialog opens while the tasks run.
    app_->script().dialog([](WINDOW dlg) { kittest::click(xvt_win_get_ctl(dlg, EDIT_STYLE_CANCEL)); },
                          EDIT_STYLE_DIALOG);
    SubmitURL(nginx.Url("/other.stl").c_str(), view, 0, 0, 0, "t");
    RunTasks();
    StyleSheet* opened = StyleFind(nginx.Url("/other.stl").c_str(), nullptr, nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(app_->script().shown().size(), 1u);
    EXPECT_EQ(std::string(Shown(view)->statusText), "Style sheet loaded");
    EXPECT_TRUE(app_->boxes().boxes().empty());
}

TEST_F(PageLoads, TheWaitOnOneRequestEndsWhenItLeavesTheQueue) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("page.html", "Text");
    // No view is given and the load runs in the background, so the result shows only in the list
    // of open Docs.
    Crud* request = LoadURL(nginx.Url("/page.html").c_str(), nullptr, 0, 0, 1, "t");
    ASSERT_NE(request, nullptr);
    CrudId id = request->id;
    // Runs passes itself until this request is gone from the queue, so no RunTasks is needed
    // before the checks that follow.
    EXPECT_EQ(LoadWaitRequest(request), 0);
    EXPECT_FALSE(CrudIsQueuedId(id));
    EXPECT_NE(DocFindURL(nginx.Url("/page.html").c_str(), "", nullptr), nullptr);
    // One that ended before: nothing to wait for.
    EXPECT_EQ(LoadWaitRequest(request), 0);
    // The two waits report an ended request differently: LoadWaitRequest returns 0 and _SyncCrud
    // returns 1, both without a message.
    EXPECT_EQ(_SyncCrud(request), 1);
    EXPECT_TRUE(app_->boxes().boxes().empty());
}

// A task that waits on a request from inside a pass.
struct WaitingTask : Task {
    explicit WaitingTask(Crud* r) : Task(nullptr), request(r) {}
    int Step() override {
        // A step already runs inside a pass, and waiting here would have to start passes within
        // it. The call must come back with an error instead of waiting.
        LoadWaitRequest(request);
        // Ends the task after this one step, so the refused wait is tried once and gives one
        // message.
        return TaskFinish(this, 0);
    }
    Crud* request;
};

TEST_F(PageLoads, TheWaitRefusesInsideAPass) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("page.html", "Text");
    Crud* request = LoadURL(nginx.Url("/page.html").c_str(), nullptr, 0, 0, 1, "t");
    // Creating the task is enough to have RunTasks step it; the test keeps no pointer and does not
    // delete it.
    new WaitingTask(request);
    RunTasks();
    EXPECT_EQ(app_->boxes().texts(KIT_BOX_ERROR),
              std::vector<std::string>{"Internal Error: Recursive call to LoadWaitRequest"});
}

}  // namespace
