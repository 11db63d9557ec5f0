// The General Preferences dialog: what it shows of the settings, how it
// checks the name server while it is typed and at OK, the proxy controls,
// and what OK stores, down to the lines of the preferences file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/strings.h"
#include "res/menus.h"
#include "res/resources.h"
#include "shell/generalprefs.h"
#include "shell/services.h"
#include "tests/shell/dialogtest.h"
#include "tests/shell/prefshome.h"
#include "tests/shell/programrun.h"
#include "tests/support/questions.h"

namespace {

const char BAD_NAME_SERVER[] = "Bad Name Server:  Must be 4 numbers between 0 and 255";

// Keeps a setting that is null apart from one that is an empty string in the comparisons below.
std::string Text(const char* setting) { return setting ? setting : "(none)"; }

// The preferences file as PrefWriteFile writes it now.
std::string Written() {
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    // The rectangles are fixed, so two texts from this function can differ only through the
    // settings.
    const RCT client{30, 20, 450, 620}, screen{0, 0, 480, 640};
    EXPECT_TRUE(PrefWriteFile(out, client, screen));
    // The stream is closed before buf and len are read, because open_memstream brings them up to
    // date only on a flush or close. The buffer then belongs to the caller, hence the copy into a
    // string and the free.
    std::fclose(out);
    std::string text(buf, len);
    std::free(buf);
    return text;
}

using shelltest::Click;
using shelltest::Ctl;

class GeneralPrefs : public shelltest::DialogTest {
protected:
    // The bodies leave the dialog either through OK or through control 2, its Cancel button. After
    // a refused OK they still have to cancel, since RunDialog expects the dialog to be gone.
    void Run(const std::function<void(WINDOW)>& body) { RunDialog(GENERAL_PREFS_DIALOG, PrefGeneralOpen, body); }
};

void SetText(WINDOW dlg, long id, const std::string& text) { xvt_vobj_set_title(Ctl(dlg, id), text.c_str()); }
// The four number fields have consecutive ids, so the id less the first one is the index 0 to 3
// into fields. The text is typed into whatever a field already holds; nothing is cleared here.
void TypeServer(WINDOW dlg, const std::string (&fields)[4]) {
    for (long id = GENERAL_PREFS_SERVER_FIRST; id <= GENERAL_PREFS_SERVER_LAST; ++id)
        kittest::type_text(Ctl(dlg, id), QString::fromStdString(fields[id - GENERAL_PREFS_SERVER_FIRST]));
}

// A number out of range and a stray letter are mended in different ways. "2555" passes as 2, 25
// and 255, fails at the fourth digit and becomes "0", while "x" just loses its letter and leaves
// the field empty. A lone "-" has to pass without a box, as "-0" gives none at all.
TEST_F(GeneralPrefs, NameServerFieldsAreCheckedKeyByKey) {
    const struct {
        const char* typed;
        const char* left;
        size_t boxes;  // error 527 shown while typing
    } cases[] = {
        {"300", "0", 1},   // at the third digit
        {"12a", "12", 1},  // the letter is cut off
        {"-1", "0", 1},    // below 0
        {" 7", " 7", 0},   // blanks before the number, as strtol reads
        {"-0", "-0", 0},  {"255", "255", 0}, {"2555", "0", 1}, {"x", "", 1},
    };
    Run([&](WINDOW dlg) {
        WINDOW field = Ctl(dlg, GENERAL_PREFS_SERVER_FIRST + 1);
        for (const auto& c : cases) {
            xvt_vobj_set_title(field, "");
            // Errors() gathers the boxes of the whole run, so the ones belonging to this case are
            // found by the difference.
            size_t before = Errors().size();
            kittest::type_text(field, c.typed);
            EXPECT_EQ(kittest::text(field), c.left) << c.typed;
            std::vector<std::string> errors = Errors();
            ASSERT_EQ(errors.size() - before, c.boxes) << c.typed;
            if (c.boxes) {
                EXPECT_EQ(errors.back(), BAD_NAME_SERVER);
            }
        }
        Click(dlg, 2);
    });
    // Typing and mended fields alone change no setting: after Cancel there is nothing to write.
    EXPECT_FALSE(PrefIsDirty());
}

// Calls the conversion directly, without the dialog. An empty field counts as 0 and each number is
// written anew, so " 7", "-0", "+1", "255" gives 7.0.1.255. One bad field makes the whole text
// empty. A blank is accepted before a number but not after it, and a lone "-", which passes while
// typing, is refused here.
TEST_F(GeneralPrefs, TheNameServerTextIsFourNumbersAsStrtolReadsThem) {
    const struct {
        std::string fields[4];
        const char* text;
    } cases[] = {
        {{"", "", "", ""}, "0.0.0.0"}, {{"10", "0", "1", ""}, "10.0.1.0"}, {{" 7", "-0", "+1", "255"}, "7.0.1.255"},
        {{"x", "1", "1", "1"}, ""},    {{"7 ", "1", "1", "1"}, ""},        {{"256", "1", "1", "1"}, ""},
        {{"-1", "1", "1", "1"}, ""},   {{"-", "1", "1", "1"}, ""},         {{"1.2", "1", "1", "1"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PrefNameServerText(c.fields), c.text) << c.fields[0];
}

TEST_F(GeneralPrefs, OkChecksTheNameServerBeforeStoringAnything) {
    struct Case {
        const char* name;
        const char* stored;     // NameServer before
        std::string fields[4];  // typed into empty fields (null: as filled)
        bool typeFields;
        const char* answer;  // to question 529, or null when it must not come
        bool closes;
        const char* after;  // NameServer after
    };
    const Case cases[] = {
        {"all empty, Yes", nullptr, {}, false, "Yes", true, "0.0.0.0"},
        {"all empty, No", nullptr, {}, false, "No", false, "(none)"},
        {"three numbers stored", "10.0.1", {}, false, nullptr, true, "10.0.1.0"},
        {"four typed", nullptr, {"1", "2", "3", "4"}, true, nullptr, true, "1.2.3.4"},
    };
    for (const Case& c : cases) {
        // The settings are globals that the case before may have stored into, so every case starts
        // from a reset, and NameServer is set only after it.
        shelltest::PrefsHome::Reset();
        if (c.stored) NameServer = StrDup(c.stored);
        Run([&](WINDOW dlg) {
            if (c.stored) {
                std::vector<std::string> shown;
                for (long id = GENERAL_PREFS_SERVER_FIRST; id <= GENERAL_PREFS_SERVER_LAST; ++id)
                    shown.push_back(kittest::text(Ctl(dlg, id)));
                EXPECT_EQ(shown, (std::vector<std::string>{"10", "0", "1", ""}));
            }
            if (c.typeFields) TypeServer(dlg, c.fields);
            // The mail address is a witness: it has nothing to do with the name server, yet it may
            // be stored only in the cases where OK goes through.
            kittest::type_text(Ctl(dlg, GENERAL_PREFS_MAIL), "ann@example.org");
            size_t questions = app().script().shown().size();
            std::vector<std::string> texts;
            // The answer has to be waiting before OK is clicked, since that click is what brings
            // up the question.
            if (c.answer) testsupport::AnswerNextQuestionKeeping(app(), c.answer, &texts);
            Click(dlg, GENERAL_PREFS_OK);
            app().run_pending();
            // The question came when it had to, with its text and buttons.
            size_t asked = app().script().shown().size() - questions;
            EXPECT_EQ(asked, c.answer ? 1u : 0u) << c.name;
            if (c.answer) {
                std::string all;
                // A bar follows each text, so "|Yes|" matches only a complete text with another
                // one before it, not a word inside the message.
                for (const std::string& t : texts) all += t + "|";
                EXPECT_NE(all.find("A Name Server was not specified."), std::string::npos) << all;
                EXPECT_NE(all.find("|Yes|"), std::string::npos) << all;
                EXPECT_NE(all.find("|No|"), std::string::npos) << all;
            }
            EXPECT_EQ(kittest::valid(dlg), !c.closes) << c.name;
            if (kittest::valid(dlg)) {
                // Every entry stays as typed.
                EXPECT_EQ(kittest::text(Ctl(dlg, GENERAL_PREFS_MAIL)), "ann@example.org") << c.name;
                Click(dlg, 2);
            }
        });
        EXPECT_EQ(Text(NameServer), c.after) << c.name;
        // Storing is all or nothing: when the dialog stayed open and was cancelled, the address
        // typed into it is lost and the preferences are not dirty.
        EXPECT_EQ(Text(MailAddress), c.closes ? "ann@example.org" : "(none)") << c.name;
        EXPECT_EQ(PrefIsDirty(), c.closes) << c.name;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GeneralPrefs, ABadFieldAtOkGivesTheBoxAndStoresNothing) {
    Run([&](WINDOW dlg) {
        TypeServer(dlg, {"1", "2", "3", "4"});
        // Not typed but there: the check at OK catches it all the same.
        SetText(dlg, GENERAL_PREFS_SERVER_FIRST + 2, "x");
        // A second change beside the bad field: the setting has to be still 1 at the end, which
        // shows that OK stores none of the entries when one of them fails.
        Click(dlg, GENERAL_PREFS_REMOTE_IMAGES);
        Click(dlg, GENERAL_PREFS_OK);
        app().run_pending();
        EXPECT_TRUE(kittest::valid(dlg));
        EXPECT_EQ(kittest::text(Ctl(dlg, GENERAL_PREFS_SERVER_FIRST + 2)), "x");
        Click(dlg, 2);
    });
    // Exactly one box: the four good numbers raised none as they were typed, and OK raised a
    // single one for the "x".
    EXPECT_EQ(Errors(), std::vector<std::string>{BAD_NAME_SERVER});
    EXPECT_EQ(NameServer, nullptr);
    EXPECT_EQ(PrefLoadRemoteImages, 1);
    EXPECT_FALSE(PrefIsDirty());
}

TEST_F(GeneralPrefs, TheProxyExceptionsFollowTheProxyAndBox9) {
    // Set before the dialog opens, so the box starts out ticked although there is no proxy.
    AlwaysProxy = 1;
    Run([&](WINDOW dlg) {
        WINDOW box = Ctl(dlg, GENERAL_PREFS_ALWAYS_PROXY);
        WINDOW exceptions = Ctl(dlg, GENERAL_PREFS_NEVER_PROXY);
        WINDOW proxy = Ctl(dlg, GENERAL_PREFS_PROXY);
        // The three values are the tick, whether the box is enabled, and whether the exceptions
        // field is enabled. The box needs some proxy text; the exceptions need both that text and
        // the tick.
        auto state = [&] {
            return std::vector<bool>{kittest::checked(box), xvt_vobj_is_enabled(box) != 0,
                                     xvt_vobj_is_enabled(exceptions) != 0};
        };
        // No proxy: both off, the tick kept.
        EXPECT_EQ(state(), (std::vector<bool>{true, false, false}));
        kittest::type_text(proxy, "p");
        EXPECT_EQ(state(), (std::vector<bool>{true, true, true}));
        Click(dlg, GENERAL_PREFS_ALWAYS_PROXY);
        EXPECT_EQ(state(), (std::vector<bool>{false, true, false}));
        Click(dlg, GENERAL_PREFS_ALWAYS_PROXY);
        EXPECT_EQ(state(), (std::vector<bool>{true, true, true}));
        // The proxy is the single letter "p", so one Backspace empties it and both controls are
        // greyed again.
        kittest::press_key(proxy, Qt::Key_Backspace);
        EXPECT_EQ(kittest::text(proxy), "");
        EXPECT_EQ(state(), (std::vector<bool>{true, false, false}));
        // With the server filled in, OK does not stop to ask about a missing one.
        TypeServer(dlg, {"1", "2", "3", "4"});
        Click(dlg, GENERAL_PREFS_OK);
    });
    // The tick is stored even though its box was greyed at OK, and the emptied proxy field is
    // stored as null rather than as an empty string.
    EXPECT_EQ(AlwaysProxy, 1);
    EXPECT_EQ(Proxy, nullptr);
}

TEST_F(GeneralPrefs, EachControlReachesItsLineOfTheFile) {
    struct Case {
        const char* name;
        std::function<void(WINDOW)> act;
        std::vector<std::string> lines;  // each one whole line of the file
    };
    // The last case gives the lines of an untouched dialog, against which the others can be read.
    // Delete key, remote images and prefetching share one line, "1 1 0" at the start, so each of
    // the first three clicks turns over one number of it.
    const Case cases[] = {
        {"Unix Style Delete", [](WINDOW d) { Click(d, GENERAL_PREFS_UNIX_DELETE); }, {"0 1 0"}},
        {"Load Remote Images", [](WINDOW d) { Click(d, GENERAL_PREFS_REMOTE_IMAGES); }, {"1 0 0"}},
        {"Prefetch Pages", [](WINDOW d) { Click(d, GENERAL_PREFS_PREFETCH); }, {"1 1 1"}},
        {"Short Menus", [](WINDOW d) { Click(d, GENERAL_PREFS_SHORT_MENUS); }, {"Menutype: 1"}},
        {"Macintosh", [](WINDOW d) { Click(d, GENERAL_PREFS_MAC_NAMES); }, {"Nametype: 1"}},
        {"Sitebox start", [](WINDOW d) { Click(d, GENERAL_PREFS_SITEBOX_START); }, {"Startup type: 1"}},
        {"Tutorial Page", [](WINDOW d) { Click(d, GENERAL_PREFS_TUTORIAL); }, {"Startup type: 2"}},
        {"One space", [](WINDOW d) { Click(d, GENERAL_PREFS_ONE_SPACE); }, {"Multiple spaces: 0"}},
        {"Mail Address",
         [](WINDOW d) { kittest::type_text(Ctl(d, GENERAL_PREFS_MAIL), "ann@example.org"); },
         {"MailAddress: ann@example.org"}},
        {"Proxy and its exceptions",
         [](WINDOW d) {
             // The order matters: the box is greyed until a proxy is typed, and the exceptions
             // field is greyed until the box is ticked.
             kittest::type_text(Ctl(d, GENERAL_PREFS_PROXY), "proxy.example:3128");
             Click(d, GENERAL_PREFS_ALWAYS_PROXY);
             kittest::type_text(Ctl(d, GENERAL_PREFS_NEVER_PROXY), "example.org,example.net");
         },
         {"Proxy: proxy.example:3128", "AlwaysProxy: 1", "NeverProxy: example.org,example.net"}},
        {"nothing changed",
         [](WINDOW) {},
         {"1 1 0", "AlwaysProxy: 0", "Nametype: 0", "Menutype: 0", "Startup type: 0", "Multiple spaces: 1"}},
    };
    for (const Case& c : cases) {
        // Without the reset, a line changed by one case would still be changed in the next, and
        // the last case could not find its start-up values.
        shelltest::PrefsHome::Reset();
        Run([&](WINDOW dlg) {
            c.act(dlg);
            TypeServer(dlg, {"127", "0", "0", "1"});
            Click(dlg, GENERAL_PREFS_OK);
        });
        // The newline put in front lets the first line of the file be matched as a whole line like
        // the rest.
        std::string file = "\n" + Written();
        for (const std::string& line : c.lines)
            EXPECT_NE(file.find("\n" + line + "\n"), std::string::npos) << c.name << ": " << line << "\n" << file;
        EXPECT_NE(file.find("\nNameServer: 127.0.0.1\n"), std::string::npos) << c.name;
        // This holds for "nothing changed" too, where the name server is all that was typed.
        EXPECT_TRUE(PrefIsDirty()) << c.name;
    }
}

TEST_F(GeneralPrefs, TheDialogShowsTheSettingsAndCancelChangesNothing) {
    // Each of these values differs from its start-up state, so a dialog that showed the defaults
    // instead of the settings would fail below.
    PrefDeleteKey = 0;
    PrefLoadRemoteImages = 0;
    PrefPrefetchPages = 1;
    PrefMenuType = 1;
    PrefNameType = 1;
    PrefStartupType = 2;
    PrefMultipleSpaces = 0;
    AlwaysProxy = 1;
    Proxy = StrDup("proxy.example");
    NeverProxy = StrDup("example.org");
    MailAddress = StrDup("ann@example.org");
    // Read whole, however long.
    std::string longServer = std::string(60, '1') + ".2.3.4.5";
    // The text has five numbers for four fields: the first field shows all 60 ones, though far
    // above 255, the next three show 2, 3 and 4, and the 5 appears nowhere.
    NameServer = StrDup(longServer.c_str());
    const std::string before = Written();
    Run([&](WINDOW dlg) {
        std::vector<long> ticked;
        // These are the controls that can be ticked. The ids found ticked are gathered in this
        // order, so the comparison also proves that the others are off.
        for (long id : {9L, 12L, 13L, 14L, 15L, 16L, 22L, 23L, 25L, 26L, 27L, 28L})
            if (kittest::checked(Ctl(dlg, id))) ticked.push_back(id);
        EXPECT_EQ(ticked, (std::vector<long>{9, 13, 14, 16, 22, 27, 28}));
        EXPECT_TRUE(xvt_vobj_is_enabled(Ctl(dlg, GENERAL_PREFS_UNIX_DELETE)));
        std::vector<std::string> texts;
        // By id: 4 is the mail address, 5 to 8 are the name server, 10 is the proxy and 11 its
        // exceptions.
        for (long id : {4L, 5L, 6L, 7L, 8L, 10L, 11L}) texts.push_back(kittest::text(Ctl(dlg, id)));
        EXPECT_EQ(texts, (std::vector<std::string>{"ann@example.org", std::string(60, '1'), "2", "3", "4",
                                                   "proxy.example", "example.org"}));
        EXPECT_EQ(kittest::focused(), Ctl(dlg, GENERAL_PREFS_MAIL));
        // Changed, then cancelled.
        Click(dlg, GENERAL_PREFS_SHORT_MENUS);
        kittest::type_text(Ctl(dlg, GENERAL_PREFS_MAIL), "x");
        Click(dlg, 2);
    });
    // The whole file text is compared with the one taken before the dialog opened, so a change to
    // any setting written there would show, not just to the two touched.
    EXPECT_EQ(Written(), before);
    EXPECT_FALSE(PrefIsDirty());
}

TEST(GeneralPrefsMenus, ShortMenusSwitchEveryOpenWindowAtOk) {
    // The run starts with Menutype 0, so the menu bars seen at the end can only come from the
    // change made in the dialog.
    shelltest::ProgramRun run({"-page"}, "1 1 0\nMenutype: 0\n\nCopyURLs 0\n\n");
    run.app().run_pending();
    ASSERT_NE(DocNewPage(nullptr), NULL_WIN);
    run.app().run_pending();
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    ASSERT_EQ(count, 2);
    // The windows are copied now, so the check at the end goes over the two that were open before
    // the dialog came up.
    std::vector<WINDOW> pages(wins, wins + count);
    // The script is laid down before the menu command is chosen, because the dialog is modal and
    // its body has to be ready when it shows.
    run.app().script().dialog(
        [&](WINDOW dlg) {
            Click(dlg, GENERAL_PREFS_SHORT_MENUS);
            TypeServer(dlg, {"127", "0", "0", "1"});
            Click(dlg, GENERAL_PREFS_OK);
        },
        GENERAL_PREFS_DIALOG);
    ASSERT_TRUE(kittest::choose(CMD_PAGE_PREFS_GENERAL));
    run.app().run_pending();
    // The page windows and the task window have different short menu bars, so each kind is checked
    // against its own number.
    for (WINDOW page : pages) EXPECT_EQ(kittest::menu_bar(page), 1291);
    EXPECT_EQ(kittest::menu_bar(run.app().task()), 1239);
    EXPECT_EQ(PrefMenuType, 1);
}

}  // namespace
