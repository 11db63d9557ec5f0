#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "lib/crudtask.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/nginx.h"
#include "tests/support/pageedit.h"
#include "tests/support/questions.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/viewharness.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// A port on 127.0.0.1 that nothing listens on.
uint16_t ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// The sleeps of the waits between passes while a link is tried, counted,
// with what the test does at the first one (as the user would while a test
// hangs).
std::function<void()> g_onSleep;
std::function<bool()> g_testing;
int g_sleeps = 0;
CrudWaitHook g_previous = nullptr;
void CountingHook(int millis) {
    if (g_testing && g_testing()) {
        ++g_sleeps;
        if (g_onSleep) {
            std::function<void()> act = std::move(g_onSleep);
            g_onSleep = nullptr;
            act();
        }
    }
    if (g_previous) g_previous(millis);
}
struct SleepCounter {
    SleepCounter() {
        g_sleeps = 0;
        g_previous = CrudSetWaitHook(CountingHook);
    }
    ~SleepCounter() {
        CrudSetWaitHook(g_previous);
        g_onSleep = nullptr;
        g_testing = nullptr;
    }
};

// nginx with the pages and locations the checker meets, one held behind a
// slow location.
struct Site {
    Site()
        : held(std::vector<testsupport::ScriptedReply>{{"HTTP/1.0 200 OK\r\n\r\n", false, true}}),
          nginx("location = /moved-good.html { return 301 /good.html; }\n"
                "location = /moved-missing.html { return 301 /missing.html; }\n"
                "location = /loop-a.html { return 301 /loop-b.html; }\n"
                "location = /loop-b.html { return 301 /loop-a.html; }\n"
                "location /slow/ { proxy_pass " +
                held.Url("/") + "; proxy_read_timeout 20s; }\n") {
        nginx.Put("good.html", "<P>Good.");
        nginx.Put("other.html", "<P>Other.");
    }
    ~Site() { held.Release(); }
    testsupport::ScriptedServer held;
    testsupport::NginxServer nginx;
};

// The program on one served page, with its Check Link dialog once opened.
struct Checker {
    Checker(Site& site, const std::string& name, const std::string& body) : site(site) {
        site.nginx.Put(name, "<HTML><BODY>" + body + "</BODY></HTML>");
        run = std::make_unique<ProgramRun>(std::vector<std::string>{site.nginx.Url("/" + name)}, kPrefs);
        win = run->TickUntilPageShown();
        g_testing = [this] {
            const LinkCheckState* s = view() && view()->tools ? LinkCheckStateOf(dialog()) : nullptr;
            return s && (s->flags & LINK_CHECK_TESTING);
        };
    }
    ~Checker() { g_testing = nullptr; }
    kittest::App& app() { return run->app(); }
    PageView* view() const { return PageWinViewOf(win); }
    Doc* doc() const { return view()->doc; }
    WINDOW dialog() const { return view() && view()->tools ? view()->tools->checkLinkDialog : NULL_WIN; }
    WINDOW ctl(long id) const { return xvt_win_get_ctl(dialog(), id); }
    std::string status() const { return kittest::text(ctl(CHECK_LINK_STATUS)); }
    bool enabled(long id) const { return xvt_vobj_is_enabled(ctl(id)); }
    LinkCheckState* state() const { return LinkCheckStateOf(dialog()); }
    // Tools > Check Links..., then ticks until the walk stops.
    bool Open() {
        if (!kittest::choose(CMD_PAGE_CHECK_LINKS)) return false;
        return Stopped();
    }
    bool Stopped() {
        return run->TickUntil([&] {
            const LinkCheckState* s = state();
            return s && !s->timer && !(s->flags & LINK_CHECK_TESTING);
        });
    }
    // The selected text of the page, markers as tags.
    std::string Selected() const {
        const Selection& sel = view()->selection;
        if (!sel.start.vpara || sel.start.vpara != sel.end.vpara) return "";
        const Elem* e = sel.start.vpara->elem;
        return std::string(e->text + sel.start.offset, size_t(sel.end.offset - sel.start.offset));
    }
    std::string Href(const std::string& bytes) const {
        char buf[400] = "";
        ElemGetAttr(bytes.data(), buf, sizeof buf, "HREF", bytes.size());
        return buf;
    }
    void Click(long id) {
        kittest::click(ctl(id));
        app().run_pending();
    }
    void Type(long id, const std::string& text) {
        xvt_vobj_set_title(ctl(id), "");
        kittest::type_text(ctl(id), QString::fromLatin1(text.c_str()));
    }

    Site& site;
    std::unique_ptr<ProgramRun> run;
    WINDOW win = NULL_WIN;
};

}  // namespace

// Each page's walk stops at the first link it cannot find, or says why it
// ended, in exact words.
TEST(LinkCheck, TheWalkStopsAtTheFirstBrokenLinkWithItsTargetInTheFields) {
    Site site;
    ASSERT_TRUE(site.nginx.running()) << site.nginx.Log();
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x.html";
    struct Case {
        const char* what;
        std::string body;
        std::string status;
        std::string page;    // field 7 at a broken link
        std::string anchor;  // field 9
        bool stopped;        // Change, Browse and Next enabled
    };
    const Case cases[] = {
        {"no links", "<P>Nothing here.", "No links found.", "", "", false},
        {"good links, a mailto: and the page itself",
         "<P><A HREF=\"good.html\">g</A> <A HREF=\"mailto:me@example.org\">m</A> <A HREF=\"c1.html#top\">self</A>",
         "No bad links found.", "", "", false},
        {"a 404", "<P><A HREF=\"good.html\">g</A> and <A HREF=\"missing.html#part\">gone</A>",
         "Could not find missing.html#part", "missing.html", "part", true},
        {"a 301 to a good page", "<P><A HREF=\"moved-good.html\">m</A>", "No bad links found.", "", "", false},
        {"a 301 to a missing page", "<P><A HREF=\"moved-missing.html\">m</A>", "Could not find moved-missing.html",
         "moved-missing.html", "", true},
        {"a closed port", "<P><A HREF=\"" + closed + "\">c</A>", "Could not find " + closed, closed, "", true},
        {"a redirect loop", "<P><A HREF=\"loop-a.html\">l</A>", "Could not find loop-a.html", "loop-a.html", "",
         true},
        {"a folder of its own", "<P><A HREF=\"sub/none.html\">s</A>", "Could not find sub/none.html",
         site.nginx.Url("/sub/none.html"), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "c" + std::to_string(&c - cases) + ".html";
        Checker checker(site, name, c.body);
        ASSERT_TRUE(checker.win);
        ASSERT_TRUE(checker.Open());
        EXPECT_EQ(checker.status(), c.status);
        EXPECT_STREQ(checker.view()->statusText, c.status.c_str());
        EXPECT_EQ(kittest::text(checker.ctl(CHECK_LINK_PAGE)), c.page);
        EXPECT_EQ(kittest::text(checker.ctl(CHECK_LINK_ANCHOR)), c.anchor);
        for (long id : {CHECK_LINK_CHANGE, CHECK_LINK_BROWSE, CHECK_LINK_NEXT})
            EXPECT_EQ(checker.enabled(id), c.stopped) << id;
        EXPECT_TRUE(checker.doc()->flags & DOC_LOCKED);
        if (c.stopped) {
            // The whole link is selected in the page.
            const std::string selected = checker.Selected();
            ASSERT_GE(selected.size(), ELEM_MARKER_HEAD);
            EXPECT_EQ(ElemCode(selected.data()), TAG_A);
            EXPECT_EQ(ElemSkipElement(selected.data(), selected.size()), selected.data() + selected.size());
        }
        checker.Click(CHECK_LINK_DONE);
        EXPECT_FALSE(checker.dialog());
        EXPECT_FALSE(checker.doc()->flags & DOC_LOCKED);
    }
    // The page itself was found open: it was asked for once, by its load.
    int asked = 0;
    for (const std::string& r : site.nginx.Requests()) asked += r.find("/c1.html") != std::string::npos;
    EXPECT_EQ(asked, 1);
}

// Next goes on after a broken link; the walk ends with the count of what it
// found.
TEST(LinkCheck, NextGoesOnToTheNextBrokenLinkAndThenToTheEnd) {
    Site site;
    Checker checker(site, "next.html",
                    "<P><A HREF=\"gone-1.html\">one</A> <A HREF=\"good.html\">ok</A>\n<P><A HREF=\"gone-2.html\">two</A>");
    ASSERT_TRUE(checker.Open());
    EXPECT_EQ(checker.status(), "Could not find gone-1.html");
    checker.Click(CHECK_LINK_NEXT);
    EXPECT_EQ(checker.status(), "Could not find gone-2.html");
    EXPECT_EQ(checker.Href(checker.Selected()), "gone-2.html");
    checker.Click(CHECK_LINK_NEXT);
    EXPECT_EQ(checker.status(), "No more links found.");
    EXPECT_EQ(checker.state()->brokenCount, 2);
    EXPECT_FALSE(checker.enabled(CHECK_LINK_NEXT));
}

// A page of a Sitebox may not link by a local path with a backslash: it is
// found, but reported as not fully specified.
TEST(LinkCheck, ABackslashInASiteboxPageLinkIsNotFullySpecified) {
    Site site;
    Checker checker(site, "box.html", "<P><A HREF=\"box.html\">self</A> <A HREF=\"sub\\box.html\">back</A>");
    ASSERT_TRUE(checker.win);
    // Its own URL with the backslash is open too, so the link is found.
    Checker* same = &checker;
    Doc* doc = same->doc();
    doc->siteboxUrl = StrDup(site.nginx.Url("/box.stb").c_str());
    Doc* other = DocCreateEmpty((site.nginx.Url("/") + "sub\\box.html").c_str(), "", nullptr, nullptr);
    other->flags |= DOC_LOADED;
    ASSERT_TRUE(checker.Open());
    EXPECT_EQ(checker.status(), "Link not fully specified: sub\\box.html");
    EXPECT_TRUE(checker.enabled(CHECK_LINK_CHANGE));
    checker.Click(CHECK_LINK_DONE);
    DocClose(other);
}

// A test that hangs sleeps between passes; Stop ends it as aborted, handled
// as a broken link; typing meanwhile does not enable Change.
TEST(LinkCheck, StopDuringASlowTestAbortsItAndTypingMeanwhileLeavesChangeDisabled) {
    Site site;
    Checker checker(site, "slow.html", "<P><A HREF=\"slow/x.html\">slow</A> <A HREF=\"gone.html\">g</A>");
    ASSERT_TRUE(checker.win);
    SleepCounter counter;
    bool changeWhileTyping = true;
    std::string shown;
    g_onSleep = [&] {
        shown = checker.status();
        checker.Type(CHECK_LINK_PAGE, "typed.html");
        changeWhileTyping = checker.enabled(CHECK_LINK_CHANGE);
        kittest::click(checker.ctl(CHECK_LINK_STOP));
    };
    ASSERT_TRUE(checker.Open());
    EXPECT_EQ(shown, "Searching for slow/x.html");
    EXPECT_FALSE(changeWhileTyping);
    EXPECT_GT(g_sleeps, 0);
    EXPECT_EQ(checker.status(), "Aborted on slow/x.html");
    EXPECT_EQ(checker.Href(checker.Selected()), "slow/x.html");
    EXPECT_TRUE(checker.enabled(CHECK_LINK_CHANGE));
    checker.Click(CHECK_LINK_NEXT);
    EXPECT_EQ(checker.status(), "Could not find gone.html");
}

// The dialog, or the page window with it, closed while a test hangs: the
// walk ends quietly and the page is unlocked.
TEST(LinkCheck, ClosingTheDialogOrThePageWindowDuringATestEndsTheWalkQuietly) {
    Site site;
    for (bool window : {false, true}) {
        SCOPED_TRACE(window ? "the page window" : "the dialog");
        Checker checker(site, window ? "w.html" : "d.html", "<P><A HREF=\"slow/y.html\">slow</A>");
        ASSERT_TRUE(checker.win);
        Doc* doc = checker.doc();
        const int64_t id = doc->id;
        SleepCounter counter;
        WINDOW dlg = NULL_WIN;
        g_onSleep = [&] {
            dlg = checker.dialog();
            if (window)
                kittest::close_box(checker.win);
            else
                kittest::click(checker.ctl(CHECK_LINK_DONE));
        };
        ASSERT_TRUE(kittest::choose(CMD_PAGE_CHECK_LINKS));
        checker.run->TickUntil([&] { return dlg && !kittest::valid(dlg); });
        EXPECT_GT(g_sleeps, 0) << "closed while the test waited";
        EXPECT_FALSE(kittest::valid(dlg));
        if (Doc* still = DocFindById(id)) {
            EXPECT_FALSE(still->flags & DOC_LOCKED);
        }
        EXPECT_TRUE(checker.app().boxes().texts(KIT_BOX_ERROR).empty());
    }
}

// Change puts the fields' target into the broken link and the walk goes on
// after it; both fields empty remove the link once confirmed; a page whose
// link moved since is refused.
TEST(LinkCheck, ChangeRewritesOrRemovesTheBrokenLinkAndGoesOn) {
    Site site;
    struct Case {
        const char* what;
        std::string page, anchor;
        std::string after;  // the paragraph's text afterwards, links as their HREF
    };
    const Case cases[] = {
        {"a new target and anchor", "good.html", "top", "[good.html#top]one [gone-b.html]two"},
        {"both empty", "", "", "one [gone-b.html]two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Checker checker(site, "change" + std::to_string(&c - cases) + ".html",
                        "<P><A HREF=\"gone-a.html\">one</A> <A HREF=\"gone-b.html\">two</A>");
        ASSERT_TRUE(checker.Open());
        ASSERT_EQ(checker.status(), "Could not find gone-a.html");
        checker.Type(CHECK_LINK_PAGE, c.page);
        checker.Type(CHECK_LINK_ANCHOR, c.anchor);
        testsupport::AnswerNextQuestion(checker.app(), "Edit");
        if (c.page.empty()) testsupport::AnswerNextQuestion(checker.app(), "OK");
        checker.Click(CHECK_LINK_CHANGE);
        checker.Stopped();
        EXPECT_EQ(checker.status(), "Could not find gone-b.html") << "the walk goes on after the changed link";
        // The paragraph, its links as [HREF]text.
        const Elem* e = checker.view()->selection.start.vpara->elem;
        std::string text;
        for (size_t at = 0; at < size_t(e->length);) {
            const char* p = e->text + at;
            size_t n = ElemItemLen(p, size_t(e->length) - at);
            if (!ElemIsMarker(p)) text.append(p, n);
            else if (ElemCode(p) == TAG_A) text += "[" + checker.Href(std::string(p, n)) + "]";
            at += n;
        }
        EXPECT_EQ(text, c.after);
        if (c.page.empty()) {
            EXPECT_EQ(checker.app().script().shown().size(), 2u);
        }
    }

    // The page changed under the found link: it can no longer be found.
    Checker checker(site, "moved.html", "<P><A HREF=\"gone-a.html\">one</A>");
    ASSERT_TRUE(checker.Open());
    Elem* e = checker.view()->selection.start.vpara->elem;
    testsupport::EditType(checker.view(), e, 0, "More ");
    checker.Type(CHECK_LINK_PAGE, "good.html");
    testsupport::AnswerNextQuestion(checker.app(), "Edit");
    checker.Click(CHECK_LINK_CHANGE);
    EXPECT_EQ(checker.app().boxes().texts(KIT_BOX_ERROR),
              std::vector<std::string>{"Too many changes made to page; link can not be found."});
}

// The user checks a served page's links from the Tools menu, retypes the
// broken one's target, goes on to the end and saves the page.
TEST(LinkCheck, AUserMendsABrokenLinkAndSavesThePage) {
    Site site;
    Checker checker(site, "mend.html",
                    "<P><A HREF=\"good.html\">good</A> <A HREF=\"lost.html\">lost</A> "
                    "<A HREF=\"moved-good.html\">moved</A>");
    ASSERT_TRUE(checker.win);
    ASSERT_TRUE(kittest::choose(CMD_PAGE_CHECK_LINKS));
    ASSERT_TRUE(checker.run->TickUntil([&] { return checker.dialog() && checker.status() == "Could not find lost.html"; }));
    EXPECT_EQ(checker.Href(checker.Selected()), "lost.html");
    checker.Type(CHECK_LINK_PAGE, "other.html");
    testsupport::AnswerNextQuestion(checker.app(), "Edit");
    checker.Click(CHECK_LINK_CHANGE);
    ASSERT_TRUE(checker.Stopped());
    EXPECT_EQ(checker.status(), "No more links found.");
    checker.Click(CHECK_LINK_DONE);
    ASSERT_FALSE(checker.doc()->flags & DOC_LOCKED);
    kittest::press_key(checker.view()->viewWindow, Qt::Key_S, Qt::ControlModifier);
    checker.app().run_pending();
    ASSERT_TRUE(checker.run->TickUntil([&] { return site.nginx.Read("mend.html").find("other.html") != std::string::npos; }));
    const std::string saved = site.nginx.Read("mend.html");
    EXPECT_NE(saved.find("HREF=other.html>lost"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("lost.html"), std::string::npos) << saved;
}
