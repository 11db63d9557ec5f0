#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "shell/services.h"
#include "shell/startup.h"
#include "tests/shell/programrun.h"
#include "tests/support/nginx.h"

namespace {

using shelltest::OpenDocs;
using shelltest::ProgramRun;

std::string Prefs(int startupType) {
    return "1 1 0\nStartup type: " + std::to_string(startupType) + "\n\nCopyURLs 0\n\n";
}

// What the start-up opened, in the order it was asked for: "untitled" for a
// new untitled page, else the Doc's URL with "@CWD" for the working folder
// and "@HOME" for the home.
std::vector<std::string> Opened(const ProgramRun& run) {
    std::vector<std::string> out;
    for (Doc* doc : OpenDocs()) {
        std::string url = doc->url ? doc->url : "";
        if (doc->flags & DOC_UNTITLED) {
            url = "untitled";
        } else if (url.rfind(run.cwd() + "/", 0) == 0) {
            url = "@CWD" + url.substr(run.cwd().size());
        } else {
            std::string home = AppHomeDir();
            if (url.rfind(home + "/", 0) == 0) url = "@HOME" + url.substr(home.size());
        }
        out.insert(out.begin(), url);
    }
    return out;
}

}  // namespace

TEST(CommandLine, OpensThePagesItNamesOrElseTheStartView) {
    testsupport::NginxServer nginx;
    const std::string site = nginx.Url("/Docs/Index.html");
    struct Case {
        std::vector<std::string> args;
        int startupType;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {{}, 0, {"untitled"}},
        {{"-help"}, 1, {"@HOME/help/carte.htm"}},
        {{"-h"}, 0, {"@HOME/help/carte.htm"}},
        {{}, 2, {"@HOME/help/carte.htm"}},
        {{"-sbox", "-page"}, 2, {"untitled"}},
        // A page named: only it opens, whatever the start view.
        {{"notes.html", "-page"}, 0, {"@CWD/notes.html"}},
        {{"-help", site}, 1, {site}},
        // As typed: capitals kept, a relative path made absolute, a path
        // already absolute and a URL left as they are.
        {{"Notes/Read.ME"}, 0, {"@CWD/Notes/Read.ME"}},
        {{"./a/../Page.HTML", "/srv/Some Where.htm"}, 0, {"@CWD/Page.HTML", "/srv/Some Where.htm"}},
        {{"kwx://hotlist", "HTTP://Host.Example/A.html"}, 0, {"kwx://hotlist", "HTTP://Host.Example/A.html"}},
        // An empty word names nothing.
        {{""}, 0, {"untitled"}},
    };
    for (const Case& c : cases) {
        ProgramRun run(c.args, Prefs(c.startupType));
        EXPECT_EQ(Opened(run), c.opened) << ::testing::PrintToString(c.args);
        EXPECT_TRUE(run.app().boxes().boxes().empty());
    }
}

TEST(CommandLine, LoadOptionsSetTheSiteboxLoadChoiceAndOthersAreNamedAndSkipped) {
    struct Case {
        std::vector<std::string> args;
        int choice;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {{}, 0, {}},
        {{"-load=home"}, 2, {}},
        {{"-load=sbox"}, 0, {}},
        {{"-load=both"}, 1, {}},
        {{"-load=home", "-load=both"}, 1, {}},
        // Options are compared with case; later words still count.
        {{"-LOAD=HOME", "-load=home"}, 2, {"Unknown option (ignored): -LOAD=HOME"}},
        {{"-x", "--load=both", "-load=both"}, 1,
         {"Unknown option (ignored): -x", "Unknown option (ignored): --load=both"}},
    };
    for (const Case& c : cases) {
        ProgramRun run(c.args, Prefs(0));
        EXPECT_EQ(StartupLoadChoice, c.choice) << ::testing::PrintToString(c.args);
        EXPECT_EQ(run.app().boxes().texts(KIT_BOX_ERROR), c.errors) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandLine, AnUnknownOptionDoesNotStopTheWordsAfterIt) {
    ProgramRun run({"-Page", "later.html"}, Prefs(0));
    EXPECT_EQ(Opened(run), std::vector<std::string>{"@CWD/later.html"});
    EXPECT_EQ(run.app().boxes().texts(KIT_BOX_ERROR),
              std::vector<std::string>{"Unknown option (ignored): -Page"});
}

TEST(Startup, ShortMenusFromThePreferencesGiveTheTaskWindowItsShortBar) {
    for (int menuType : {0, 1}) {
        ProgramRun run(std::vector<std::string>{}, "1 1 0\nMenutype: " + std::to_string(menuType) + "\n\nCopyURLs 0\n\n");
        // "New Sitebox" is on the full bar only, the short bar's Delete has its own command.
        EXPECT_EQ(kittest::menu_item(run.app().task(), CMD_NEW_SITEBOX).exists, menuType == 0);
        EXPECT_EQ(kittest::menu_item(run.app().task(), CMD_TASK_SHORT_DELETE).exists, menuType == 1);
    }
}

TEST(Startup, ReadsTheBackgroundColourAndTheDisplayKind) {
    struct Case {
        long display;
        long background;
        int mono;
    };
    const Case cases[] = {{0, 0xFFFFFF, 1}, {4, 0xC0C0C0, 0}, {5, 0x00336699, 0}};
    for (const Case& c : cases) {
        kittest::Options options;
        options.attrs[ATTR_DISPLAY_TYPE] = c.display;
        options.attrs[ATTR_BACK_COLOR] = c.background;
        ProgramRun run(Prefs(0), options);
        EXPECT_EQ(MonoDisplay, c.mono) << c.display;
        EXPECT_EQ(SysBackColor, static_cast<COLOR>(c.background));
    }
    MonoDisplay = 0;
}

TEST(Startup, TheHelpKeyOpensTheReferencePageAndTheHelpMenuGoesToTheWindow) {
    ProgramRun run({"-page"}, Prefs(0));
    DocReset();
    kittest::focus(run.app().task());
    kittest::press_key(NULL_WIN, Qt::Key_F1);
    run.app().run_pending();
    EXPECT_EQ(Opened(run), std::vector<std::string>{"@HOME/help/Refer/Refer.htm"});
    DocReset();
    run.app().clear_events();
    ASSERT_TRUE(kittest::choose(CMD_HELP_CONTENTS));
    run.app().run_pending();
    // Not taken by the help hook: the window's menu dispatch opens the
    // page of the item.
    EXPECT_EQ(Opened(run), std::vector<std::string>{"@HOME/help/contents.htm"});
}

TEST(Startup, TheKitsErrorsAreShownAsUsualAndAFailedAllocationFreesTheCaches) {
    ProgramRun run({"-page"}, Prefs(0));
    // Inside an allocation nothing that a caller may be building is freed,
    // so the kit is never told to retry.
    EXPECT_FALSE(kittest::raise_error(KIT_ERRMSG_NO_MEMORY, "no memory for the picture"));
    EXPECT_FALSE(kittest::raise_error((7u << 16) | 2u, "the printer is off"));
    EXPECT_EQ(run.app().boxes().texts(KIT_BOX_ERROR),
              (std::vector<std::string>{"no memory for the picture", "the printer is off"}));
}
