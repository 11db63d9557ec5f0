/*
 * Follows the preferences from text to settings and back: PrefRead or PrefReadText fills global
 * variables and list tables, and PrefShutdown writes the file when something changed and then
 * releases them. Because the settings are global, loops that share one home call PrefsHome::Reset
 * between cases. A place of the task window that differs from the saved one is itself a change, so
 * many tests first move the window to the rectangle their file names, and others rely on the
 * difference to force a write. The later tests run the whole program through ProgramRun and end it
 * with AppQuit or the session's end.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/memory.h"
#include "lib/mime.h"
#include "lib/sock.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/shell/prefshome.h"
#include "tests/shell/programrun.h"
#include "tests/support/filesizelimit.h"
#include "view/services.h"

namespace {

using shelltest::PrefsHome;

// The task window's client area on the screen.
RCT TaskClient(WINDOW task) {
    RCT c;
    xvt_vobj_get_client_rect(task, &c);
    PNT origin{0, 0};
    // The client rectangle supplies the size and the translated origin supplies the place;
    // together they make a rectangle in screen coordinates.
    xvt_vobj_translate_points(task, reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)),
                              &origin, 1);
    return RCT{origin.v, origin.h, static_cast<short>(origin.v + c.bottom), static_cast<short>(origin.h + c.right)};
}

// Uses the order of the file's Location line, left, top, right, bottom, whereas RCT is filled top,
// left, bottom, right. RCT{30, 20, 450, 620} therefore reads 20, 30, 620, 450 here.
std::vector<int> Edges(const RCT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The pending events are run so that the new place has taken effect before a later PrefShutdown
// compares it with the saved one.
void MoveTask(kittest::App& app, RCT client) {
    xvt_vobj_move(app.task(), &client);
    app.run_pending();
}

// Makes a null text comparable and keeps it apart from an empty one, a difference the list tests
// depend on.
std::string Text(const char* s) { return s ? s : "(null)"; }

// A table ends at the first row whose first text is null. An empty first text is an ordinary row
// and does not stop the loop.
std::vector<std::pair<std::string, std::string>> Rows(const PrefPair* rows) {
    std::vector<std::pair<std::string, std::string>> out;
    for (; rows->first; ++rows) out.push_back({rows->first, Text(rows->second)});
    return out;
}

// What the file holds after a first run that changed nothing, in the task
// window at (20, 30) to (620, 450): the written keys only, then the lists.
std::string DefaultsFile(const std::string& mail) {
    std::string text =
        "1 1 0\nAlwaysProxy: 0\nMailAddress: " + mail +
        "\nNametype: 0\nMenutype: 0\nStartup type: 0\nMultiple spaces: 1\nLocation: 20,30,620,450, 640,480\n\n"
        "CopyURLs 0\n\n";
    int count = 0;
    std::string rows;
    // The extension list is built from the live table, so the expected text follows that table
    // when it changes; the other five lists are expected to be written empty.
    for (const PrefPair* row = MimeGetExtTable(); row->first; ++row, ++count)
        rows += std::string(row->first) + "\t" + row->second + "\n";
    text += std::to_string(count) + "\n" + rows + "\n";
    for (int list = 1; list < 6; ++list) text += "0\n\n";
    return text;
}

// Every part of the format in the order it is written: the flags line, the keys up to an empty
// line, the recent links with two lines apiece, then six lists. Each list is a count, its rows and
// an empty line. The lists are extensions, viewers, save filters, input filters, icons and
// servers. Altered cuts its variants from this text, so a changed line here has to be changed
// there too.
const char FULL_FILE[] =
    "0 0 1\n"
    "Proxy: proxy.example:3128\n"
    "AlwaysProxy: 1\n"
    "NeverProxy: .example.org,intra\n"
    "NameServer: 10.1.2.3\n"
    "MailAddress: user@example.org\n"
    "Nametype: 1\n"
    "Menutype: 1\n"
    "Startup type: 2\n"
    "Multiple spaces: 0\n"
    "Location: 20,30,620,450, 640,480\n"
    "\n"
    "CopyURLs 2\n"
    "http://a.example/one.html\n"
    "One\n"
    "http://b.example/two.html\n"
    "Two\n"
    "\n"
    "2\n"
    ".html\ttext/html\n"
    ".png\timage/png\n"
    "\n"
    "1\n"
    "image/png\tdisplay\n"
    "\n"
    "1\n"
    "Plain text\tfmt -w 72\n"
    "\n"
    "1\n"
    "\tcat\n"
    "\n"
    "1\n"
    "image/\t/icons/image.png\n"
    "\n"
    "2\n"
    "http://merrow.example\n"
    "http://merrow.example:8080\n"
    "\n";

}  // namespace

TEST(PreferencesFile, AFullFileIsReadAndWrittenBackByteForByte) {
    PrefsHome home;
    kittest::App app;
    home.Write(FULL_FILE);
    PrefRead();
    EXPECT_EQ((std::vector<int>{PrefDeleteKey, PrefLoadRemoteImages, PrefPrefetchPages}),
              (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(Text(Proxy), "proxy.example:3128");
    EXPECT_EQ(AlwaysProxy, 1);
    EXPECT_EQ(Text(NeverProxy), ".example.org,intra");
    EXPECT_EQ(Text(NameServer), "10.1.2.3");
    EXPECT_EQ(Text(MailAddress), "user@example.org");
    EXPECT_EQ((std::vector<int>{PrefNameType, PrefMenuType, PrefStartupType, PrefMultipleSpaces}),
              (std::vector<int>{1, 1, 2, 0}));
    EXPECT_EQ(Edges(PrefSavedLocation), (std::vector<int>{20, 30, 620, 450}));
    // Reading the location does more than store it: the task window itself has been moved there.
    EXPECT_EQ(Edges(TaskClient(app.task())), (std::vector<int>{20, 30, 620, 450}));
    EXPECT_EQ(ClipRecentLinkCount(), 2);
    using R = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Rows(MimeGetExtTable()), (R{{".html", "text/html"}, {".png", "image/png"}}));
    EXPECT_EQ(Rows(LoadGetViewers()), (R{{"image/png", "display"}}));
    EXPECT_EQ(Rows(SaveGetFilters()), (R{{"Plain text", "fmt -w 72"}}));
    EXPECT_EQ(Rows(LoadGetInputFilters()), (R{{"", "cat"}}));
    EXPECT_EQ(Rows(GraphGetUserIcons()), (R{{"image/", "/icons/image.png"}}));
    EXPECT_EQ(Rows(PrefGetServers()),
              (R{{"http://merrow.example", "(null)"}, {"http://merrow.example:8080", "(null)"}}));
    // The recent links marked the settings changed, so the file is written again.
    PrefShutdown();
    EXPECT_EQ(home.Read(), FULL_FILE);
    // Shutdown frees the texts and nulls their pointers, and the tables checked below are empty
    // again, so nothing may use the settings after it.
    EXPECT_EQ(Proxy, nullptr);
    EXPECT_EQ(MailAddress, nullptr);
    EXPECT_EQ(Rows(PrefGetServers()), R{});
    EXPECT_EQ(Rows(GraphGetUserIcons()), R{});
}

TEST(PreferencesFile, WithoutAFileTheDefaultsAreWrittenAtShutdown) {
    PrefsHome home;
    kittest::App app;
    MoveTask(app, RCT{30, 20, 450, 620});
    PrefRead();
    std::string from = SockDefaultFrom();
    ASSERT_FALSE(from.empty());
    EXPECT_EQ(Text(MailAddress), from);
    // The settings alone give no reason to write at this point, so the write at shutdown has to
    // come from another cause.
    EXPECT_FALSE(PrefIsDirty());
    // The saved place of four zeros differs from the window's.
    PrefShutdown();
    EXPECT_EQ(home.Read(), DefaultsFile(from));
}

TEST(PreferencesFile, KeysMatchWithoutCaseAndOnlyWithTheirBlank) {
    struct Case {
        const char* line;
        const char* proxy;
        int nameType;
    };
    // The colon must follow the name directly and a blank must follow the colon; a key that misses
    // either is passed over. A value that is not a number leaves the setting at 0.
    const Case cases[] = {
        {"Proxy: p.example:8080", "p.example:8080", 0},
        {"proxy: lower.example", "lower.example", 0},
        {"PROXY: upper.example", "upper.example", 0},
        {"Proxy:tight.example", nullptr, 0},
        {"Proxy : spaced.example", nullptr, 0},
        {"nametype: 1", nullptr, 1},
        {"Nametype:1", nullptr, 0},
        {"Nametype: one", nullptr, 0},
        {"Unknown: 1", nullptr, 0},
    };
    PrefsHome home;
    for (const Case& c : cases) {
        PrefsHome::Reset();
        // PrefReadText takes the text itself, so these cases need neither a file nor an App.
        PrefReadText(std::string("1 1 0\n") + c.line + "\n\n");
        EXPECT_EQ(Text(Proxy), Text(c.proxy)) << c.line;
        EXPECT_EQ(PrefNameType, c.nameType) << c.line;
    }
}

TEST(PreferencesFile, AnEmptyLineEndsTheKeysAndWhatFollowsIsNotAList) {
    PrefsHome home;
    // After the empty line the reader expects the recent links but finds a key. It takes nothing
    // from there on, so the well-formed link section and the list behind it are not read either.
    PrefReadText("1 0 0\nProxy: first.example\n\nNametype: 1\nMailAddress: late@example.org\n"
                 "CopyURLs 0\n\n1\n.x\tx/y\n\n");
    EXPECT_EQ(Text(Proxy), "first.example");
    EXPECT_EQ(PrefLoadRemoteImages, 0);
    EXPECT_EQ(PrefNameType, 0);
    // No mail address was read: the default From address stands in.
    EXPECT_EQ(Text(MailAddress), SockDefaultFrom());
    EXPECT_NE(Text(MailAddress), "late@example.org");
    EXPECT_EQ(ClipRecentLinkCount(), 0);
    EXPECT_NE(std::string(MimeGetExtTable()[0].first), ".x");
}

TEST(PreferencesFile, ASavedPlaceTheScreenCannotHoldLeavesTheWindowAndIsRewritten) {
    struct Case {
        const char* location;
        std::vector<int> window;  // where the task window's client area ends up
        bool rewritten;
    };
    // The last two numbers must equal the screen size of 640 by 480. A width of 641 is refused
    // although the rectangle itself would fit. A line with too few numbers and a rectangle without
    // area are refused as well, and just one of the five places is taken over.
    const Case cases[] = {
        {"Location: 100,80,1000,700, 1024,768", {20, 30, 620, 450}, true},
        {"Location: 40,50,600,400, 640,480", {40, 50, 600, 400}, false},
        {"Location: 40,50,600,400, 641,480", {20, 30, 620, 450}, true},
        {"Location: 40,50,600", {20, 30, 620, 450}, true},
        {"Location: 40,50,40,50, 640,480", {20, 30, 620, 450}, true},
    };
    for (const Case& c : cases) {
        PrefsHome home;
        kittest::App app;
        // This is where the window stays if the location is refused, and it is also the place then
        // written to the file.
        MoveTask(app, RCT{30, 20, 450, 620});
        std::string file = std::string("1 1 0\nMailAddress: me@example.org\n") + c.location + "\n\nCopyURLs 0\n\n";
        home.Write(file);
        PrefRead();
        app.run_pending();
        EXPECT_EQ(Edges(TaskClient(app.task())), c.window) << c.location;
        PrefShutdown();
        std::string written = home.Read();
        // The file leaves out keys such as AlwaysProxy that a write would add, so equal text means
        // that no write took place.
        EXPECT_EQ(written != file, c.rewritten) << c.location;
        if (c.rewritten) {
            EXPECT_NE(written.find("Location: 20,30,620,450, 640,480\n"), std::string::npos) << c.location;
        }
    }
}

TEST(PreferencesFile, ListRowsKeepEmptyTextsAndServerRowsTheTextAfterATab) {
    PrefsHome home;
    kittest::App app;
    MoveTask(app, RCT{30, 20, 450, 620});
    const std::string head = "1 1 0\nMailAddress: me@example.org\nLocation: 20,30,620,450, 640,480\n\nCopyURLs 0\n\n";
    // The second list has a row with nothing before its tab and one without a tab. The server list
    // has a label before a tab, a bare name, and a row with two tabs, of which just the first one
    // separates.
    home.Write(head +
               "0\n\n"
               "3\n\tviewer-for-nothing\nno-tab-here\ntext/plain\tless\n\n"
               "0\n\n0\n\n0\n\n"
               "3\nlabel\thttp://tabbed.example\nhttp://plain.example\nx\tserver\twith a tab\n\n");
    PrefRead();
    using R = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Rows(LoadGetViewers()), (R{{"", "viewer-for-nothing"}, {"no-tab-here", ""}, {"text/plain", "less"}}));
    // The first text is empty but must not be null, or the row would be taken for the end of the
    // table.
    ASSERT_NE(LoadGetViewers()[0].first, nullptr);
    EXPECT_EQ(Rows(PrefGetServers()), (R{{"http://tabbed.example", "(null)"},
                                         {"http://plain.example", "(null)"},
                                         {"server\twith a tab", "(null)"}}));
    // The window is where the file says and nothing else was changed, so the write has to be asked
    // for.
    PrefSetDirty();
    PrefShutdown();
    const std::string written =
        "1 1 0\nAlwaysProxy: 0\nMailAddress: me@example.org\nNametype: 0\nMenutype: 0\nStartup type: 0\n"
        "Multiple spaces: 1\nLocation: 20,30,620,450, 640,480\n\nCopyURLs 0\n\n";
    // The row without a tab gains one at its end. A server name that contains a tab gets an extra
    // one in front, so that reading it again cuts at that first tab and gives the same name.
    EXPECT_EQ(home.Read(), written +
                               "0\n\n"
                               "3\n\tviewer-for-nothing\nno-tab-here\t\ntext/plain\tless\n\n"
                               "0\n\n0\n\n0\n\n"
                               "3\nhttp://tabbed.example\nhttp://plain.example\n\tserver\twith a tab\n\n");
}

TEST(PreferencesFile, RecentLinksKeepTheirOrderAndTheNewestSeven) {
    struct Case {
        int links;  // in the file
        int kept;   // the newest, last in the file
    };
    for (Case c : {Case{7, 7}, Case{9, 7}, Case{1, 1}}) {
        PrefsHome home;
        kittest::App app;
        MoveTask(app, RCT{30, 20, 450, 620});
        // Writes the links from first up to but not including last. With nine in the file and
        // seven kept, the result must equal section(2, 9), links 2 to 8 in their old order.
        auto section = [](int first, int last) {
            std::string s = "CopyURLs " + std::to_string(last - first) + "\n";
            for (int i = first; i < last; ++i)
                s += "http://example.org/" + std::to_string(i) + "\nLink " + std::to_string(i) + "\n";
            return s + "\n";
        };
        const std::string head = "1 1 0\nAlwaysProxy: 0\nMailAddress: me@example.org\nNametype: 0\nMenutype: 0\n"
                                 "Startup type: 0\nMultiple spaces: 1\nLocation: 20,30,620,450, 640,480\n\n";
        const std::string lists = "0\n\n0\n\n0\n\n0\n\n0\n\n0\n\n";
        home.Write(head + section(0, c.links) + lists);
        PrefRead();
        EXPECT_EQ(ClipRecentLinkCount(), c.kept);
        // Reading recent links marks the settings changed, so no PrefSetDirty is needed before the
        // shutdown.
        EXPECT_TRUE(PrefIsDirty());
        PrefShutdown();
        EXPECT_EQ(home.Read(), head + section(c.links - c.kept, c.links) + lists) << c.links;
    }
}

TEST(PreferencesFile, ABadListCountKeepsTheBuiltInListsFromThereOn) {
    struct Case {
        const char* lists;
        std::vector<int> rows;  // of lists 0 to 5 (-1: the built-in table)
    };
    // A count that is negative, too large, no number or beyond the range of an integer stops the
    // reading there. In the first case the third list is well formed, yet it stays built in
    // because the second count was bad. A list with a good count but too few rows keeps those it
    // has: of the five promised, v1 and v2 remain.
    const Case cases[] = {
        {"1\n.a\ta/a\n\n-1\nx\ty\n\n1\nz\tz\n\n", {1, -1, -1, -1, -1, -1}},
        {"1\n.a\ta/a\n\n20000\nx\ty\n\n", {1, -1, -1, -1, -1, -1}},
        {"1\n.a\ta/a\n\nmany\nx\ty\n\n", {1, -1, -1, -1, -1, -1}},
        {"99999999999999999999\n.a\ta/a\n\n", {-1, -1, -1, -1, -1, -1}},
        // Cut short by the end of the file: the rows there are kept.
        {"1\n.a\ta/a\n\n5\nv1\tone\nv2\ttwo", {1, 2, -1, -1, -1, -1}},
        {"0\n\n0\n\n0\n\n0\n\n0\n\n4\nhttp://s1\n", {0, 0, 0, 0, 0, 1}},
        {"", {-1, -1, -1, -1, -1, -1}},
    };
    PrefsHome home;
    // Taken before the first read, while the built-in tables are in place. The loop compares these
    // addresses, since equal rows alone would not show that a table was left untouched.
    const PrefPair* builtins[6] = {MimeGetExtTable(),    LoadGetViewers(),    SaveGetFilters(),
                                   LoadGetInputFilters(), GraphGetUserIcons(), PrefGetServers()};
    for (const Case& c : cases) {
        PrefsHome::Reset();
        PrefReadText(std::string("1 1 0\nMailAddress: me@example.org\n\nCopyURLs 0\n\n") + c.lists);
        const PrefPair* now[6] = {MimeGetExtTable(),    LoadGetViewers(),    SaveGetFilters(),
                                  LoadGetInputFilters(), GraphGetUserIcons(), PrefGetServers()};
        for (int list = 0; list < 6; ++list) {
            if (c.rows[list] < 0)
                EXPECT_EQ(now[list], builtins[list]) << c.lists << " list " << list;
            else
                EXPECT_EQ(Rows(now[list]).size(), size_t(c.rows[list])) << c.lists << " list " << list;
        }
    }
}

TEST(PreferencesFile, LongValuesAndCrLfLinesAreKeptWhole) {
    PrefsHome home;
    kittest::App app;
    MoveTask(app, RCT{30, 20, 450, 620});
    // Grows by whole host names until it has at least 500 characters, which makes a long value out
    // of entries that all differ.
    std::string never;
    while (never.size() < 500) never += "host" + std::to_string(never.size()) + ".example.org,";
    std::string style(300, 's');
    home.Write("1 1 0\r\nNeverProxy: " + never + "\r\nMailAddress: me@example.org\r\n\r\nCopyURLs 0\r\n\r\n"
               "0\r\n\r\n1\r\ntext/x-long\t" + style + "\r\n\r\n");
    PrefRead();
    EXPECT_EQ(Text(NeverProxy), never);
    EXPECT_EQ(Text(LoadGetViewers()[0].second), style);
    PrefSetDirty();
    PrefShutdown();
    std::string written = home.Read();
    EXPECT_NE(written.find("\nNeverProxy: " + never + "\n"), std::string::npos);
    EXPECT_NE(written.find("\ntext/x-long\t" + style + "\n"), std::string::npos);
    // The carriage returns are dropped on reading and not put back, so a file with CR LF line ends
    // comes out with plain line feeds.
    EXPECT_EQ(written.find('\r'), std::string::npos);
}

TEST(PreferencesFile, LineBreaksInsideValuesCannotAddLines) {
    PrefsHome home;
    kittest::App app;
    MoveTask(app, RCT{30, 20, 450, 620});
    PrefRead();
    // Written as it stands, the title would put a Nametype line of its own into the file. The
    // proxy below tries the same with both line break characters.
    ClipAddRecentLink("http://example.org/", "A title\nNametype: 1");
    // The variable owns its text and shutdown frees it, so the old text is released and the new
    // one is a heap copy, not a literal.
    MemFree(Proxy);
    Proxy = StrDup("p.example\r\nMenutype: 1");
    // There was no file, so the saved place differs from the window's and the write happens
    // without PrefSetDirty.
    PrefShutdown();
    // Clears the settings still in memory, so that what is checked next can have come from the
    // file alone.
    PrefsHome::Reset();
    PrefRead();
    // Two blanks, one for the carriage return and one for the line feed.
    EXPECT_EQ(Text(Proxy), "p.example  Menutype: 1");
    EXPECT_EQ(PrefMenuType, 0);
    EXPECT_EQ(PrefNameType, 0);
    EXPECT_EQ(ClipRecentLinkCount(), 1);
}

TEST(PreferencesFile, NothingChangedLeavesTheFileUntouched) {
    PrefsHome home;
    kittest::App app;
    MoveTask(app, RCT{30, 20, 450, 620});
    std::string file = "1 1 0\nMailAddress: me@example.org\nLocation: 20,30,620,450, 640,480\n\nCopyURLs 0\n\n";
    home.Write(file);
    // The inode would change if a new file took the place of the old one, and the modification
    // time if the old one were written in place. Equal contents alone would show neither.
    struct stat before;
    ASSERT_EQ(stat(home.prf().c_str(), &before), 0);
    PrefRead();
    PrefShutdown();
    struct stat after;
    ASSERT_EQ(stat(home.prf().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(home.Read(), file);
}

TEST(PreferencesFile, AFailedWriteKeepsTheOldFileAndSaysSo) {
    ResRegisterAll();
    PrefsHome home;
    kittest::App app;
    MoveTask(app, RCT{30, 20, 450, 620});
    std::string file = "1 1 0\nMailAddress: me@example.org\nLocation: 20,30,620,450, 640,480\n\nCopyURLs 0\n\n";
    home.Write(file);
    PrefRead();
    PrefNameType = 1;
    PrefSetDirty();
    {
        // The settings need far more than 64 bytes, so the write fails part of the way through.
        // The block ends the limit before the checks, which must not run under it.
        testsupport::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.ok());
        PrefShutdown();
    }
    // Holds only if the old file is left alone until the new text has been written completely.
    EXPECT_EQ(home.Read(), file);
    EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR), (std::vector<std::string>{"No write access to preferences."}));
}

TEST(PreferencesFile, SomethingElseInTheFilesPlaceIsNoFileAndCannotBeWritten) {
    ResRegisterAll();
    // A folder cannot be read as a file, and opening a FIFO for reading can block until somebody
    // writes, so the two take different ways to the same result.
    for (bool fifo : {false, true}) {
        PrefsHome home;
        kittest::App app;
        if (fifo)
            ASSERT_EQ(mkfifo(home.prf().c_str(), 0600), 0);
        else
            home.folder().MakeDir("Pelicart.prf");
        // Read as no file, without waiting for a writer.
        PrefRead();
        EXPECT_EQ(Text(MailAddress), SockDefaultFrom());
        // With nothing read, the saved place differs from the window's, so a write is tried
        // although no setting was touched.
        PrefShutdown();
        EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR), (std::vector<std::string>{"No write access to preferences."}));
    }
}

TEST(PreferencesFile, TheDefaultStyleSheetIsNamedWhenItIsNotTheBuiltInOne) {
    PrefsHome home;
    struct Case {
        const char* file;
        std::optional<std::string> style;
    };
    // Style follows the rules of the other keys: upper and lower case are alike, the blank after
    // the colon is required, and the line must stand before the empty one.
    const Case cases[] = {
        {"1 1 0\nStyle: /home/ann/site.stl\n\n", "/home/ann/site.stl"},
        {"1 1 0\nstyle: http://example.org/house.stl\n\n", "http://example.org/house.stl"},
        {"1 1 0\nStyle:/home/ann/site.stl\n\n", std::nullopt},
        {"1 1 0\n\nStyle: /home/ann/site.stl\n", std::nullopt},
    };
    for (const Case& c : cases) {
        PrefsHome::Reset();
        // The name is handed back to the caller as the result, and no value at all means that the
        // text held no Style line.
        EXPECT_EQ(PrefReadText(c.file), c.style) << c.file;
    }

    kittest::App app;
    MoveTask(app, RCT{30, 20, 450, 620});
    home.Write("1 1 0\nMailAddress: me@example.org\nLocation: 20,30,620,450, 640,480\n\nCopyURLs 0\n\n");
    PrefRead();
    EXPECT_EQ(StyleDefault, StyleBuiltIn());
    StyleDefault = StyleCopyAndAppend("/home/ann/site.stl", StyleBuiltIn(), NULL_WIN);
    PrefSetDirty();
    PrefShutdown();
    // The neighbouring lines are part of the search, which fixes the place of the style between
    // MailAddress and Nametype.
    EXPECT_NE(home.Read().find("\nMailAddress: me@example.org\nStyle: /home/ann/site.stl\nNametype: 0\n"),
              std::string::npos)
        << home.Read();
    // Releases the sheet made above, so that StyleDefault does not carry it into a later test.
    StyleFreeAll();
}

TEST(PreferencesFile, TheStyleLineSurvivesAReadAndAWrite) {
    PrefsHome home;
    ResRegisterAll();
    kittest::App app;
    MoveTask(app, RCT{30, 20, 450, 620});
    std::string local = home.folder().Write("site.stl", "STYLE\nNormal: \"times\" 14 0x0 0 0 12 0 \"-\"\n");
    // One sheet lies in the home folder, the other is named by a web address that nothing in this
    // test serves. Both names must come back unchanged, and without a message box.
    const std::string sheets[] = {local, "http://127.0.0.1:9/styles/house.stl"};
    for (const std::string& sheet : sheets) {
        SCOPED_TRACE(sheet);
        PrefsHome::Reset();
        home.Write("1 1 0\nMailAddress: me@example.org\nStyle: " + sheet +
                   "\nLocation: 20,30,620,450, 640,480\n\nCopyURLs 0\n\n");
        PrefRead();
        // An assertion that stops the test, because the next line looks into the sheet and would
        // say little about the built-in one.
        ASSERT_NE(StyleDefault, StyleBuiltIn());
        EXPECT_EQ(Text(StyleDefault->name), sheet);
        PrefSetDirty();
        PrefShutdown();
        EXPECT_NE(home.Read().find("\nMailAddress: me@example.org\nStyle: " + sheet + "\n"), std::string::npos)
            << home.Read();
        StyleFreeAll();
    }
    EXPECT_TRUE(app.boxes().boxes().empty());
}

namespace {

// FULL_FILE with one line replaced, or one inserted before the line given.
std::string Altered(const std::string& line, const std::string& replacement, bool insert = false) {
    std::string text = FULL_FILE;
    size_t at = text.find(line);
    if (at == std::string::npos) return "";
    return text.replace(at, insert ? 0 : line.size(), replacement);
}

// A missing file gives "(none)", which keeps it apart from one that is there but empty.
std::string ReadIfThere(const testsupport::TempFolder& folder, const std::string& name) {
    struct stat st;
    if (stat(folder.Path(name).c_str(), &st) != 0) return "(none)";
    return folder.Read(name);
}

}  // namespace

// The program as a user starts it: a file with a line it cannot read, the
// task window moved, then Exit or the session's end.  The old file is kept
// whole beside the new one before anything is written, and stderr says so.
TEST(PreferencesFile, AFileWithRefusedLinesIsKeptAsABackupBeforeItIsWritten) {
    ResRegisterAll();
    // Refused means that something in the file could not be taken over and would be lost by a
    // rewrite. An unknown key and lines after the last list count as such, while a known key in
    // another case does not.
    struct Case {
        const char* what;
        std::string file;
        bool refused;
    } cases[] = {
        {"a list count damaged", Altered("1\nimage/png\tdisplay\n", "x1\nimage/png\tdisplay\n"), true},
        {"a key it does not know", Altered("Nametype: 1\n", "Colour: red\n", true), true},
        {"a number that does not read", Altered("Menutype: 1\n", "Menutype: one\n"), true},
        {"a flags line cut short", Altered("0 0 1\n", "0 0\n"), true},
        {"a location that does not read", Altered("Location: 20,30,620,450, 640,480\n", "Location: left\n"), true},
        {"a list cut short", Altered("2\nhttp://merrow.example\n", "5\nhttp://merrow.example\n"), true},
        {"lines after the last list", std::string(FULL_FILE) + "Proxy: late.example\n", true},
        {"a key in other case is read", Altered("Proxy: ", "proxy: "), false},
        {"the file as written", FULL_FILE, false},
    };
    for (bool sessionEnds : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (sessionEnds ? ", the session ends" : ", Exit"));
            ASSERT_FALSE(c.file.empty());
            // Capturing starts before the program and ends after it is gone, so that messages from
            // the start, the shutdown and the clean-up are all included.
            testing::internal::CaptureStderr();
            {
                shelltest::ProgramRun run({"-page"}, c.file);
                // An older backup is replaced.
                run.home().folder().Write("Pelicart.prf.bak", "an older backup\n");
                // Gives the cases without refused lines a reason to write as well. The rectangle
                // is top first, so the file must then say 50,40,500,400.
                MoveTask(run.app(), RCT{40, 50, 400, 500});
                if (sessionEnds) {
                    EXPECT_TRUE(run.app().quit(FALSE));
                } else {
                    AppQuit();
                }
                EXPECT_TRUE(run.app().destroyed());
                // No box is expected on either way out, and if one came up its text becomes the
                // failure message.
                for (const kittest::Box& box : run.app().boxes().boxes()) ADD_FAILURE() << box.text;
                std::string written = run.home().Read();
                EXPECT_NE(written.find("\nLocation: 50,40,500,400, "), std::string::npos) << written;
                // With refused lines the backup holds the damaged file exactly as it was and has
                // replaced the older one. Otherwise the older backup is still there, so an
                // ordinary write does not touch it.
                EXPECT_EQ(ReadIfThere(run.home().folder(), "Pelicart.prf.bak"),
                          c.refused ? c.file : "an older backup\n");
            }
            std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(said.find("the old file is kept as Pelicart.prf.bak") != std::string::npos, c.refused) << said;
        }
    }
}

// Without the copy the file is not written: nothing the user had is lost.
TEST(PreferencesFile, WhenTheBackupCannotBeMadeTheFileIsNotWritten) {
    ResRegisterAll();
    std::string file = Altered("1\nimage/png\tdisplay\n", "x1\nimage/png\tdisplay\n");
    shelltest::ProgramRun run({"-page"}, file);
    // A folder with the backup's name stands in the way of the copy.
    run.home().folder().MakeDir("Pelicart.prf.bak");
    MoveTask(run.app(), RCT{40, 50, 400, 500});
    AppQuit();
    EXPECT_EQ(run.home().Read(), file);
    EXPECT_EQ(run.app().boxes().texts(KIT_BOX_ERROR), (std::vector<std::string>{"No write access to preferences."}));
}

// A value over 64 KB, and as long a list row, come in whole at start-up
// without the allocator's box, and go out whole.
TEST(PreferencesFile, ValuesOver64KBAreReadWholeWithoutABox) {
    // Both texts exceed 65536 characters, and the viewer is set in place of the word "display",
    // whose first occurrence is in the viewer row.
    std::string never;
    while (never.size() < 70000) never += "host" + std::to_string(never.size()) + ".example.org,";
    std::string viewer = "viewer " + std::string(70000, 'v');
    std::string file = Altered(".example.org,intra", never);
    file = file.replace(file.find("display"), 7, viewer);
    shelltest::ProgramRun run({"-page"}, file);
    EXPECT_TRUE(run.app().boxes().boxes().empty());
    EXPECT_EQ(Text(NeverProxy), never);
    EXPECT_EQ(Text(LoadGetViewers()[0].second), viewer);
    // One known change, so the expected file differs from the old one in a single digit; all the
    // rest, the long texts included, has to match exactly.
    PrefMenuType = 0;
    PrefSetDirty();
    EXPECT_TRUE(run.app().quit(FALSE));
    EXPECT_TRUE(run.app().boxes().boxes().empty());
    std::string expected = file;
    expected.replace(expected.find("Menutype: 1"), 11, "Menutype: 0");
    EXPECT_EQ(run.home().Read(), expected);
}

// An end of the session before the file was read (or while it is being
// read) must not write the settings the program has so far.
TEST(PreferencesFile, NothingIsWrittenBeforeTheFileWasReadWhole) {
    PrefsHome home;
    kittest::App app;
    home.Write(FULL_FILE);
    // The moved window and the dirty mark are both reasons to write, yet without a PrefRead before
    // it the shutdown must leave the file alone and say why.
    MoveTask(app, RCT{40, 50, 400, 500});
    PrefSetDirty();
    testing::internal::CaptureStderr();
    PrefShutdown();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(home.Read(), FULL_FILE);
    EXPECT_NE(said.find("not been read whole"), std::string::npos) << said;
}

// The session's end asks nothing: a preferences file it cannot write is
// said on stderr, and the program ends all the same.  (Root writes into a
// read-only folder, so a folder and a FIFO in the file's place stand in.)
TEST(PreferencesFile, TheSessionsEndReportsAFailedWriteOnStandardError) {
    ResRegisterAll();
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
        testing::internal::CaptureStderr();
        {
            // The program starts with a free place for the file, and the obstacle is put there
            // afterwards, so it is the write and not the read that meets it.
            shelltest::ProgramRun run({"-page"});
            if (fifo) {
                ASSERT_EQ(mkfifo(run.home().prf().c_str(), 0600), 0);
            } else {
                run.home().folder().MakeDir("Pelicart.prf");
            }
            PrefSetDirty();
            EXPECT_TRUE(run.app().quit(FALSE));
            EXPECT_TRUE(run.app().destroyed());
            // The same failure that brings up a box after a direct PrefShutdown must stay off the
            // screen here, where nobody may be left to answer it.
            EXPECT_TRUE(run.app().boxes().boxes().empty());
        }
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("pelicart: No write access to preferences.\n"), std::string::npos) << said;
    }
}
