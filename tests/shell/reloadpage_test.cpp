// Reload Page of a changed page and of a form's result, and what a GET form
// holding a password leaves behind, against nginx.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

std::string PageText(const std::string& title, const std::string& body = "") {
    return "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY><P>" + title + body + "</BODY></HTML>";
}

// The requests nginx answered after the first `from`.
std::vector<std::string> AnsweredSince(const testsupport::NginxServer& nginx, size_t from, size_t count) {
    // The clamp keeps the start iterator inside the vector: with from at 5 and only 3 answers
    // logged, the result is empty rather than a range that runs backwards.
    std::vector<std::string> answers = nginx.AnswersOnceLogged(from + count);
    return std::vector<std::string>(answers.begin() + std::min(from, answers.size()), answers.end());
}

// The kit button of that text among the page's form controls.
WINDOW FormButton(WINDOW win, const std::string& text) {
    // The kit lists the objects of the whole program, so a button with the right text may sit in
    // another window. The parents are climbed from the button itself until win is met, however
    // deeply the control is nested; a climb that ends at null passes the button over, and a text
    // found nowhere gives NULL_WIN.
    for (const kittest::ObjectInfo& o : kittest::objects())
        if (o.type == CTL_BUTTON && kittest::text(o.handle) == text && xvt_vobj_get_parent(o.handle) != NULL_WIN) {
            for (WINDOW w = o.handle; w; w = xvt_vobj_get_parent(w))
                if (w == win) return o.handle;
        }
    return NULL_WIN;
}

TEST(ReloadPage, AChangedPageAsksToLoseItsChangesAndCancelAsksNothingOfTheServer) {
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("page.html", PageText("Page"));
    ProgramRun run({nginx.Url("/page.html")}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    // The page's own load is the first answer, so from becomes the index of the first request a
    // reload would cause.
    size_t from = nginx.AnswersOnceLogged(1).size();
    // Cancel has to come first: it adds no answer, so from still points at the one answer that
    // Reload brings in the second round.
    for (const char* answer : {"Cancel", "Reload"}) {
        PageWinViewOf(win)->doc->flags |= DOC_MODIFIED;
        std::vector<std::string> texts;
        // The answer is set up before the command that raises the question.
        testsupport::AnswerNextQuestionKeeping(run.app(), answer, &texts);
        xvt_scr_set_focus_vobj(win);
        ASSERT_TRUE(kittest::choose(CMD_PAGE_RELOAD)) << answer;
        // The queue is idle when its head is the sentinel. After Cancel nothing was queued, so the
        // wait can end at once.
        run.TickUntil([&] { return CrudRunQueue()->kind == CRUD_SENTINEL; });
        // An assertion rather than an expectation, since the two lines after it index the vector.
        ASSERT_GE(texts.size(), 2u) << answer;
        EXPECT_EQ(texts[0], "Lose changes");
        EXPECT_EQ(texts[1], "Reloading will lose your changes.  Reload anyway?");
        bool reloaded = std::string(answer) == "Reload";
        EXPECT_EQ(AnsweredSince(nginx, from, reloaded ? 1 : 0),
                  reloaded ? std::vector<std::string>{"GET /page.html 200"} : std::vector<std::string>{})
            << answer;
        EXPECT_EQ(bool(PageWinViewOf(win)->doc->flags & DOC_MODIFIED), !reloaded) << answer;
    }
}

TEST(ReloadPage, AFormResultAsksToRepostAndSendsTheSameFieldsWithoutKeepingThePassword) {
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    // The submit button has no NAME, so it adds nothing to the query: the two named fields alone
    // give q=abc&pw=secret.
    nginx.Put("form.html", PageText("Form", "<FORM ACTION=\"/result.html\" METHOD=GET><INPUT NAME=q VALUE=abc>"
                                            "<INPUT TYPE=PASSWORD NAME=pw VALUE=secret>"
                                            "<INPUT TYPE=SUBMIT VALUE=Go></FORM>"));
    nginx.Put("result.html", PageText("Result"));
    ProgramRun run({nginx.Url("/form.html")}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    size_t from = nginx.AnswersOnceLogged(1).size();
    WINDOW go = FormButton(win, "Go");
    ASSERT_TRUE(go);
    kittest::click(go);
    // The Doc and its title are tested for null before the comparison, as the view may be between
    // pages. A Doc that has the right title but is still locked does not count as shown yet.
    auto showsResult = [&] {
        Doc* doc = PageWinViewOf(win)->doc;
        return doc && doc->title && std::string(doc->title) == "Result" && !(doc->flags & DOC_LOCKED);
    };
    ASSERT_TRUE(run.TickUntil(showsResult));
    const std::string query = "GET /result.html?q=abc&pw=secret 200";
    EXPECT_EQ(AnsweredSince(nginx, from, 1), std::vector<std::string>{query});
    Doc* result = PageWinViewOf(win)->doc;
    // The address checked next carries no query, so these kept fields are what a repost has to be
    // built from.
    ASSERT_TRUE(result->formFields);
    // Neither the Doc's address nor the window's history holds the query.
    EXPECT_EQ(std::string(result->url), nginx.Url("/result.html"));
    for (const std::string& row : kittest::rows(xvt_win_get_ctl(win, PAGE_CTL_LOCATION)))
        EXPECT_EQ(row.find("secret"), std::string::npos) << row;

    for (const char* answer : {"Cancel", "Reload"}) {
        // Taken anew in each round. The AnsweredSince call before it has already waited for the
        // earlier answers, so none of those can slip in behind the new start.
        from = nginx.Answers().size();
        std::vector<std::string> texts;
        testsupport::AnswerNextQuestionKeeping(run.app(), answer, &texts);
        xvt_scr_set_focus_vobj(win);
        ASSERT_TRUE(kittest::choose(CMD_PAGE_RELOAD)) << answer;
        // An empty queue is not enough here: the result must also be shown and unlocked again
        // before the answers are compared and the next round chooses the command.
        run.TickUntil([&] { return CrudRunQueue()->kind == CRUD_SENTINEL && showsResult(); });
        ASSERT_GE(texts.size(), 2u) << answer;
        EXPECT_EQ(texts[0], "Reload Form");
        EXPECT_EQ(texts[1], "Should the query be reposted?");
        bool reposted = std::string(answer) == "Reload";
        // A repost must bring exactly the line of the first submission, password included,
        // although the address no longer holds it.
        EXPECT_EQ(AnsweredSince(nginx, from, reposted ? 1 : 0),
                  reposted ? std::vector<std::string>{query} : std::vector<std::string>{})
            << answer;
    }
}

}  // namespace
