// The hot list: its section of pelicart.ini read and written, entries added,
// the Hot List window's buttons and keys, the page kwx://hotlist, and Add To
// Hot List from a page window.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crud.h"
#include "res/menus.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/shell/prefshome.h"
#include "tests/shell/programrun.h"
#include "tests/support/questions.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/nginx.h"
#include "tests/support/replies.h"
#include "tests/support/tempfolder.h"
#include "tests/support/chooserdriver.h"

namespace {

using shelltest::ProgramRun;

// Tests the hot list from its file up to whole program runs. The first tests read and write the
// section directly in a temporary home, the HotlistWin fixture drives the window's list, buttons
// and keys inside an App, and the last ones run the program against a local web server or across
// two runs. Entries and Hotlist convert between the program's HotlistEntry and the comparable
// Entry used for expectations. The list in memory, HotlistWindow and the clipboard are shared by
// the program's functions, so the order of adding, opening and selecting decides where an entry
// lands.
const char LINK_TYPE[] = "application/x-pelikit-LINK";
// The parentheses matter: this is the count-and-character constructor, giving 34 dashes, where
// braces would give a string of two characters.
const std::string SEPARATOR_TITLE(34, '-');

struct Entry {
    std::string title, date, url;
    uint16_t flags;
    // The defaulted comparison covers the four fields, so a wrong date or flag fails a test just
    // as a wrong title does.
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by argument lookup and uses it when a comparison fails; without it an
// Entry would be printed as raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{\"" << e.title << "\", \"" << e.date << "\", \"" << e.url << "\", " << e.flags << "}";
}

std::vector<Entry> Entries(const std::vector<HotlistEntry>& list) {
    std::vector<Entry> out;
    for (const HotlistEntry& e : list) out.push_back({e.title, e.date, e.url, e.flags});
    return out;
}

std::vector<HotlistEntry> Hotlist(const std::vector<Entry>& list) {
    std::vector<HotlistEntry> out;
    for (const Entry& e : list) out.push_back({e.title, e.date, e.url, e.flags});
    return out;
}

// ctime's form: "Thu Jan  4 09:05:01 2024".
bool CtimeForm(const std::string& date) {
    // The whole string must match, so a newline at the end, which ctime itself adds, is refused.
    // The day is two characters wide with a blank in front of a single digit, as in "Jan  4".
    return std::regex_match(date, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                             "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                             "[ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}"));
}

// The page kwx://hotlist as its request answers it.
std::string HotlistPageText() {
    std::string text;
    StoreReader* reader = StoreOpen(HotlistPage(), nullptr);
    // The character is held in an int so that the negative end value stays apart from the bytes of
    // the page.
    for (int c; (c = StoreGetc(reader)) >= 0;) text += static_cast<char>(c);
    StoreClose(reader);
    return text;
}

const char DATE[] = "Mon Jan  1 10:00:00 2024";

TEST(HotlistFile, ReadsEachKindOfEntryAndOnlyTheCountedKeys) {
    struct Case {
        const char* name;
        std::string ini;
        std::vector<Entry> entries;
    };
    // In these files defaultN holds the URL and the date, split at a blank, and TitleN the title.
    // A value that starts with a blank has an empty URL, and the '-' or '+' after it tells a label
    // from a separator. "/a Mon" gives the URL "/a" and the date "Mon".
    const Case cases[] = {
        {"a label: its value starts with a blank and '-'",
         "[default]\ndefault0= -Mon Jan  1 10:00:00 2024\nTitle0=--- News ---\nNumEntries=1\n",
         {{"--- News ---", DATE, "", HOTLIST_LABEL}}},
        {"a separator: '+'", "[default]\ndefault0= +Mon Jan  1 10:00:00 2024\nTitle0=" + SEPARATOR_TITLE +
                                 "\nNumEntries=1\n",
         {{SEPARATOR_TITLE, DATE, "", HOTLIST_SEPARATOR}}},
        {"a page", "[default]\ndefault0=http://a.example/x.html Mon Jan  1 10:00:00 2024\nTitle0=X\nNumEntries=1\n",
         {{"X", DATE, "http://a.example/x.html", 0}}},
        {"a value without a blank is all URL", "[default]\ndefault0=/srv/p.html\nTitle0=P\nNumEntries=1\n",
         {{"P", "", "/srv/p.html", 0}}},
        {"a title missing or empty reads Untitled",
         "[default]\ndefault0=/a Mon\ndefault1=/b Tue\nTitle2=\ndefault2=/c Wed\nNumEntries=3\n",
         {{"Untitled", "Mon", "/a", 0}, {"Untitled", "Tue", "/b", 0}, {"Untitled", "Wed", "/c", 0}}},
        {"keys past the count are never read",
         "[default]\ndefault0=/a Mon\nTitle0=A\ndefault1=/b Tue\nTitle1=B\nNumEntries=1\n", {{"A", "Mon", "/a", 0}}},
        {"keys and sections without regard to case",
         "[DEFAULT]\nDEFAULT0=/a Mon\ntitle0=A\nnumentries=1\n", {{"A", "Mon", "/a", 0}}},
        {"no count: empty", "[default]\ndefault0=/a Mon\nTitle0=A\n", {}},
        {"a count of -1: empty", "[default]\ndefault0=/a Mon\nTitle0=A\nNumEntries=-1\n", {}},
        {"a count of 99999: empty", "[default]\ndefault0=/a Mon\nTitle0=A\nNumEntries=99999\n", {}},
        {"another section's keys are not the list", "[other]\ndefault0=/a Mon\nTitle0=A\nNumEntries=1\n", {}},
    };
    testsupport::ProgramHome home;
    for (const Case& c : cases) {
        // The cases share one home, and each overwrites pelicart.ini before it is read. The
        // section is asked for as "default", also where the file spells it "[DEFAULT]".
        home.Write("pelicart.ini", c.ini);
        EXPECT_EQ(Entries(HotlistReadSection("default")), c.entries) << c.name;
    }
}

TEST(HotlistFile, WritesTheSectionInOneGoAndReadsItBackWhole) {
    testsupport::ProgramHome home;
    // An older, longer list, and a section of another program's.
    home.Write("pelicart.ini",
               "[default]\ndefault0=/old0 Mon\nTitle0=Old0\ndefault1=/old1 Mon\nTitle1=Old1\n"
               "default2=/old2 Mon\nTitle2=Old2\nNumEntries=3\n\n[other]\nkey=kept\n");
    const std::vector<Entry> entries = {
        {"--- News ---", DATE, "", HOTLIST_LABEL},
        {"My Page", DATE, "/srv/My Page.html", 0},
    };
    // The new list has two entries and the old one three, so default2 and Title2 must disappear as
    // well, while the section that follows stays as it was.
    ASSERT_TRUE(HotlistWriteSection("default", Hotlist(entries)));
    EXPECT_EQ(home.Read("pelicart.ini"),
              "[default]\ndefault0= -Mon Jan  1 10:00:00 2024\nTitle0=--- News ---\n"
              "default1=/srv/My%20Page.html Mon Jan  1 10:00:00 2024\nTitle1=My Page\nNumEntries=2\n"
              "\n[other]\nkey=kept\n");
    // The blank is written as %20, so the date stays the date and the
    // address names the same file.
    std::vector<Entry> back = Entries(HotlistReadSection("default"));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], entries[0]);
    // Reading does not turn %20 back into a blank, so for such an address the round trip gives an
    // equivalent URL and not the same string.
    EXPECT_EQ(back[1], (Entry{"My Page", DATE, "/srv/My%20Page.html", 0}));
}

TEST(HotlistFile, AFailedWriteAnswersFalseAndLeavesTheFileWhole) {
    testsupport::ProgramHome home;
    const std::string before = "[default]\ndefault0=/a Mon\nTitle0=A\nNumEntries=1\n";
    home.Write("pelicart.ini", before);
    std::vector<Entry> many;
    // Fifty entries with a date of 24 characters each come to well over the 200 bytes allowed
    // below, so the write cannot complete.
    for (int i = 0; i < 50; ++i) many.push_back({"Title " + std::to_string(i), DATE, "/page" + std::to_string(i), 0});
    {
        // The limit holds only inside this block. It is lifted before the file is read back and
        // before later tests write files.
        testsupport::FileSizeLimit limit(200);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(HotlistWriteSection("default", Hotlist(many)));
    }
    EXPECT_EQ(home.Read("pelicart.ini"), before);
}

TEST(HotlistPage, IsOneLineOfTheEntriesWithTheirTextsEscaped) {
    testsupport::ProgramHome home;
    // Drops a list that an earlier test may have left in memory, so that the page is built from
    // the file written next.
    HotlistReset();
    home.Write("pelicart.ini", "[default]\ndefault0= -Mon\nTitle0=--- News ---\n"
                               "default1=http://a.example/?q=1&r=\"2\" Tue <b>\nTitle1=<b>\"x\"&\n"
                               "default2= +Wed\nTitle2=-\nNumEntries=3\n");
    // The label becomes a heading, the page its date and a link, and the separator a rule. The URL
    // ends at the first blank, so "Tue <b>" is the date; date, title and URL are each escaped, the
    // quotes in the URL too, since they would otherwise end the HREF.
    EXPECT_EQ(HotlistPageText(),
              "<HTML><HEAD><TITLE>Pelicarte Hotlist</TITLE></HEAD><BODY><H1>--- News ---</H1>"
              "Tue &lt;b&gt; <A HREF=\"http://a.example/?q=1&amp;r=&quot;2&quot;\">&lt;b&gt;&quot;x&quot;&amp;</A><BR>"
              "<HR></BODY></HTML>");
    HotlistReset();
}

// The program's windows and resources, with a home of its own; the hot list
// starts empty.
class HotlistWin : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        app_ = std::make_unique<kittest::App>();
    }
    // The window goes first, while the App it belongs to still exists; then requests are ended,
    // the App is dropped, and only then are the Docs reset.
    void TearDown() override {
        if (HotlistWindow) xvt_vobj_destroy(HotlistWindow);
        shelltest::EndRequests();
        app_.reset();
        DocReset();
        kittest::clipboard_clear();
    }
    kittest::App& app() { return *app_; }
    // Pending events are run before returning, so the tests find the window with its rows and
    // first selection in place.
    WINDOW Open() {
        HotlistOpenWindow();
        app().run_pending();
        return HotlistWindow;
    }
    WINDOW Control(long id) { return xvt_win_get_ctl(HotlistWindow, id); }
    WINDOW List() { return Control(HOTLIST_LIST); }
    std::vector<std::string> Rows() { return kittest::rows(List()); }
    std::vector<int> Selected() { return kittest::selected_rows(List()); }
    // Reads the program's list and not the window's rows. Tests that check both Titles and Rows
    // prove that the two stay in step.
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (const HotlistEntry& e : HotlistLoad()) titles.push_back(e.title);
        return titles;
    }
    void Add(const char* title, const char* url) { HotlistAddEntry(title, url, 0, 0); }

    shelltest::PrefsHome home_;
    std::unique_ptr<kittest::App> app_;
};

// The place of a new entry depends on the window: at the end when it is closed, before the
// selected line when there is one, and at the head when nothing is selected.
TEST_F(HotlistWin, AnEntryGoesFirstBeforeTheSelectionOrLastWithTheWindowClosed) {
    Add("one", "/one");
    Add("two", "/two");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"one", "two"})) << "closed: at the end";
    ASSERT_TRUE(Open());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"one   (/one)", "two   (/two)"}));
    EXPECT_EQ(Selected(), std::vector<int>{0}) << "the first line is chosen at the start";
    kittest::pick_row(List(), 1);
    Add("before two", "/b");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"one", "before two", "two"}));
    EXPECT_EQ(Selected(), std::vector<int>{1}) << "the new line is selected";
    xvt_list_set_sel(List(), 1, FALSE);
    ASSERT_TRUE(Selected().empty());
    // With a null title the entry is named after its URL, of which 70 of the 100 characters are
    // kept inside "Untitled (...)".
    Add(nullptr, std::string(100, 'u').c_str());
    EXPECT_EQ(Titles()[0], "Untitled (" + std::string(70, 'u') + ")") << "no selection: first";
    EXPECT_EQ(Rows().size(), 4u);
    EXPECT_TRUE(CtimeForm(HotlistLoad()[0].date)) << HotlistLoad()[0].date;
}

TEST_F(HotlistWin, ButtonsFollowTheSelectedEntry) {
    Add("page", "/page");
    // The entry has an empty URL and a last argument of 1, which makes it a label. It stands in
    // the middle, so both moves are possible and only Fetch and Copy URL are off.
    HotlistAddEntry("--- Label ---", "", 0, 1);
    Add("last", "/last");
    ASSERT_TRUE(Open());
    struct Case {
        int row;  // -1: none selected
        bool fetch, copy, up, down, remove;
    };
    // Row 0 cannot go up and row 2, the last, cannot go down. With no selection the five buttons
    // are off.
    const Case cases[] = {
        {0, true, true, false, true, true},
        {1, false, false, true, true, true},
        {2, true, true, true, false, true},
        {-1, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        if (c.row >= 0) {
            kittest::pick_row(List(), c.row);
        } else {
            for (int i : Selected()) xvt_list_set_sel(List(), i, FALSE);
            // The selection is taken off by a direct call on the list and not by a user's pick, so
            // the test asks for the buttons to be brought up to date itself.
            HotlistEnableButtons(HotlistWindow);
        }
        // The control's answer is compared with TRUE to get a real bool, which can then be
        // compared with the table.
        auto enabled = [&](long id) { return xvt_vobj_is_enabled(Control(id)) == TRUE; };
        EXPECT_EQ(enabled(HOTLIST_FETCH), c.fetch) << c.row;
        EXPECT_EQ(enabled(HOTLIST_COPY_URL), c.copy) << c.row;
        EXPECT_EQ(enabled(HOTLIST_MOVE_UP), c.up) << c.row;
        EXPECT_EQ(enabled(HOTLIST_MOVE_DOWN), c.down) << c.row;
        EXPECT_EQ(enabled(HOTLIST_REMOVE), c.remove) << c.row;
    }
}

// The list is followed through one chain of steps: a b c, then b a c, b c a and again b a c, and
// finally b c, b and empty. The selection travels with the moved entry, so each step acts on the
// result of the one before.
TEST_F(HotlistWin, MovesBeepAtTheEndsAndRemoveSelectsTheNeighbour) {
    for (const char* t : {"a", "b", "c"}) Add(t, (std::string("/") + t).c_str());
    ASSERT_TRUE(Open());
    long beeps = kittest::beeps();
    // The click on the disabled button adds no beep; the single beep counted below comes from the
    // direct call after it.
    kittest::click(Control(HOTLIST_MOVE_UP));  // row 0 is selected: Move Up is greyed, the key beeps
    HotlistMoveUp(HotlistWindow);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    kittest::click(Control(HOTLIST_MOVE_DOWN));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(Rows()[0], "b   (/b)");
    kittest::click(Control(HOTLIST_MOVE_DOWN));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_FALSE(xvt_vobj_is_enabled(Control(HOTLIST_MOVE_DOWN)));
    // "a" is now the last line, so this direct call moves nothing and gives the second beep.
    HotlistMoveDown(HotlistWindow);
    EXPECT_EQ(kittest::beeps(), beeps + 2);
    kittest::click(Control(HOTLIST_MOVE_UP));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b", "a", "c"}));
    // Remove takes the line out and selects the one now there, or the one
    // before when it was the last.
    kittest::click(Control(HOTLIST_REMOVE));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(Selected(), std::vector<int>{1});
    kittest::click(Control(HOTLIST_REMOVE));
    EXPECT_EQ(Selected(), std::vector<int>{0});
    kittest::click(Control(HOTLIST_REMOVE));
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(xvt_vobj_is_enabled(Control(HOTLIST_REMOVE)));
    HotlistRemove(HotlistWindow);  // nothing selected: nothing, not even a beep
    EXPECT_EQ(kittest::beeps(), beeps + 2);
}

TEST_F(HotlistWin, KeysCopyRemoveAndFetchAndOthersBeep) {
    Add("Page", "/no/such/page.html");
    Add("Other", "/other.html");
    ASSERT_TRUE(Open());
    kittest::pick_row(List(), 0);
    struct Case {
        int qtKey;
        const char* does;
    };
    // The copying keys come first and leave the list alone. Each removing key needs the Page entry
    // at the selected line, which the end of the loop puts back.
    const Case cases[] = {
        {Qt::Key_Insert, "copies"}, {Qt::Key_Copy, "copies"}, {Qt::Key_X, "beeps"},
        {Qt::Key_Backspace, "removes"}, {Qt::Key_Delete, "removes"},
    };
    for (const Case& c : cases) {
        kittest::clipboard_clear();
        size_t count = HotlistLoad().size();
        long beeps = kittest::beeps();
        kittest::focus(List());
        // The key X is sent with its text, as a typed letter would be; the other keys carry none.
        kittest::press_key(List(), c.qtKey, Qt::NoModifier, c.qtKey == Qt::Key_X ? "x" : QString());
        app().run_pending();
        std::string does = c.does;
        EXPECT_EQ(kittest::beeps() - beeps, does == "beeps" ? 1 : 0) << c.qtKey;
        EXPECT_EQ(HotlistLoad().size(), does == "removes" ? count - 1 : count) << c.qtKey;
        if (does == "copies") {
            EXPECT_EQ(kittest::clipboard_data("text/plain"), "/no/such/page.html");
            EXPECT_NE(kittest::clipboard_data(LINK_TYPE).find("/no/such/page.html"), std::string::npos);
        }
        if (does == "removes") Add("Page", "/no/such/page.html");
    }
    // Enter fetches: the page opens as a new document.
    kittest::pick_row(List(), 0);
    kittest::press_key(List(), Qt::Key_Return);
    app().run_pending();
    // The file does not exist, so the check is only that a document for the entry's URL was made,
    // not that it loaded.
    EXPECT_TRUE(DocFindURL(HotlistLoad()[0].url.c_str(), "", nullptr));
}

TEST_F(HotlistWin, TheListFollowsTheWindowsSizeAndTheWindowKeepsItsLeastSize) {
    ASSERT_TRUE(Open());
    RCT list, fetch, outer;
    xvt_vobj_get_outer_rect(List(), &list);
    xvt_vobj_get_outer_rect(Control(HOTLIST_FETCH), &fetch);
    // The fields run top, left, bottom, right, so the width is 500 - 40 = 460 and the height 340 -
    // 40 = 300.
    RCT place{40, 40, 340, 500};  // 460 wide, 300 high
    xvt_vobj_move(HotlistWindow, &place);
    app().run_pending();
    RCT list2, fetch2, copy2;
    xvt_vobj_get_outer_rect(List(), &list2);
    xvt_vobj_get_outer_rect(Control(HOTLIST_FETCH), &fetch2);
    xvt_vobj_get_outer_rect(Control(HOTLIST_COPY_URL), &copy2);
    // With a client width of 460 the button ends at 446, and with a height of 300 the list ends at
    // 284.
    EXPECT_EQ(copy2.right, 460 - 14) << "Copy URL's right edge keeps its distance";
    EXPECT_EQ(list2.bottom, 300 - 16);
    // Both differences are taken against the places before the resize, so the check holds whatever
    // width the window opened with.
    EXPECT_EQ(list2.right - list.right, fetch2.left - fetch.left) << "buttons move as far as the list widens";
    EXPECT_EQ(fetch2.top, fetch.top);
    EXPECT_EQ(list2.left, list.left);
    // Narrower than the list's left edge + 180: the window is made that wide.
    RCT tiny{40, 40, 60, 100};
    xvt_vobj_move(HotlistWindow, &tiny);
    app().run_pending();
    RCT client;
    xvt_vobj_get_client_rect(HotlistWindow, &client);
    EXPECT_GE(client.right, list.left + 180);
    EXPECT_GE(client.bottom, list.top + 58);
    xvt_vobj_get_outer_rect(HotlistWindow, &outer);
}

TEST_F(HotlistWin, LabelsAskForANameAndSeparatorsAreDashes) {
    ASSERT_TRUE(Open());
    // The answer is set up before the click, because the question is asked while the click is
    // being handled.
    testsupport::AnswerNextQuestion(app(), "Cancel");
    kittest::click(Control(HOTLIST_ADD_LABEL));
    EXPECT_TRUE(HotlistLoad().empty()) << "cancelled: nothing";
    // The typed name is given bare; the dashes around it in the row below are added by the
    // program.
    app().script().dialog(
        [](WINDOW dlg) {
            EXPECT_EQ(kittest::text(dlg), "Label Name");
            kittest::type_text(xvt_win_get_ctl(dlg, MSG_BOX_ENTRY), "Reading");
            kittest::click(xvt_win_get_ctl(dlg, 1));
        },
        MSG_BOX_DIALOG);
    kittest::click(Control(HOTLIST_ADD_LABEL));
    kittest::click(Control(HOTLIST_ADD_SEPARATOR));
    EXPECT_EQ(Rows(), (std::vector<std::string>{SEPARATOR_TITLE, "--- Reading ---"}));
    EXPECT_EQ(Entries(HotlistLoad())[1].flags, HOTLIST_LABEL);
    EXPECT_EQ(Entries(HotlistLoad())[0].flags, HOTLIST_SEPARATOR);
    long beeps = kittest::beeps();
    HotlistFetch(HotlistWindow);
    HotlistCopyURL(HotlistWindow);
    // Two calls and one beep: Fetch refuses the separator, while Copy URL goes through without a
    // sound.
    EXPECT_EQ(kittest::beeps(), beeps + 1) << "a separator is not fetched; its link is copied as given";
}

TEST_F(HotlistWin, AddingAnUntitledPageRunsSaveAsAndAddsNothing) {
    WINDOW page = DocNewPage(nullptr);
    ASSERT_TRUE(page);
    PageView* view = PageWinViewOf(page);
    // Makes sure the page is of the kind that has no name yet, since that is what sends
    // HotlistAddPage to Save As.
    ASSERT_TRUE(view->doc->flags & DOC_UNTITLED);
    // The user cancels the Save As: the page stays unnamed.
    testsupport::CancelNextChooser(app());
    HotlistAddPage(view);
    // Exactly one dialog was shown, the chooser. Cancelling it brings up no message box, adds no
    // entry and writes nothing to pelicart.ini.
    ASSERT_EQ(app().script().shown().size(), 1u);
    EXPECT_EQ(app().script().shown()[0].res_id, CHOOSER_RES);
    EXPECT_EQ(app().script().shown()[0].text, "Save As");
    EXPECT_TRUE(app().boxes().boxes().empty());
    EXPECT_TRUE(HotlistLoad().empty());
    EXPECT_EQ(home_.folder().Read("pelicart.ini"), "");
}

TEST_F(HotlistWin, AddingAnUntitledPageSavedUnderANameAddsThatName) {
    testsupport::TempFolder local;
    WINDOW page = DocNewPage(nullptr);
    ASSERT_TRUE(page);
    PageView* view = PageWinViewOf(page);
    // The chooser is given a path in a folder of its own, away from the program's home.
    testsupport::AnswerNextChooser(app(), local / "named.htm");
    HotlistAddPage(view);
    EXPECT_TRUE(app().boxes().boxes().empty());
    // The page must really have been saved, and the entry must carry the path chosen and not
    // whatever the page had before.
    EXPECT_NE(local.Read("named.htm").find("<BODY"), std::string::npos);
    std::vector<HotlistEntry> entries = HotlistLoad();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].url, local / "named.htm");
    EXPECT_STREQ(view->statusText, "Added to hotlist");
}

TEST_F(HotlistWin, AFailedWriteOfAnAddedPageSaysSoAndKeepsTheOldFile) {
    const std::string before = "[default]\ndefault0=/a Mon\nTitle0=A\nNumEntries=1\n";
    home_.folder().Write("pelicart.ini", before);
    testsupport::TempFolder local;
    shelltest::PageWindow page(app(), local.Write("saved.html", "<P>saved").c_str());
    {
        // The old text fits with ten bytes to spare, but not with a second entry, whose date alone
        // takes 24.
        testsupport::FileSizeLimit limit(before.size() + 10);
        ASSERT_TRUE(limit.ok());
        HotlistAddPage(page.view());
    }
    EXPECT_EQ(app().boxes().texts(KIT_BOX_ERROR), std::vector<std::string>{"The hot list could not be written."});
    // The failed write must leave the old text byte for byte, not a shortened file, and the status
    // line must not claim success.
    EXPECT_EQ(home_.folder().Read("pelicart.ini"), before);
    EXPECT_STRNE(page.view()->statusText, "Added to hotlist");
    // The entry stays, changed, for the write at exit.
    ASSERT_EQ(HotlistLoad().size(), 2u);
    // The limit is gone by now, so the entry kept in memory reaches the file and the count there
    // becomes 2.
    HotlistSave();
    EXPECT_NE(home_.folder().Read("pelicart.ini").find("NumEntries=2"), std::string::npos);
}

// The page windows open now, in the registry's order.
std::vector<WINDOW> PageWindows() {
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    return std::vector<WINDOW>(wins, wins + count);
}

// Answers "" for a window without a view, Doc or URL, so it can be polled while a page is still
// opening.
std::string ShownUrl(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view && view->doc && view->doc->url ? view->doc->url : "";
}

const char PREFS[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

TEST(HotlistFetch, AnOpenPageIsShownInTheCurrentWindowAnotherIsFetchedIntoANewOne) {
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("open.html", "<TITLE>Open</TITLE><P>open");
    nginx.Put("new.html", "<TITLE>New</TITLE><P>new");
    ProgramRun run({nginx.Url("/open.html")}, PREFS);
    // Waiting for the request as well as for the end of loading makes sure that no late request of
    // the first page is counted against the steps below.
    ASSERT_TRUE(run.TickUntil([&] {
        return PageWindows().size() == 1 && ShownUrl(PageWindows()[0]) == nginx.Url("/open.html") &&
               !(PageWinViewOf(PageWindows()[0])->doc->flags & DOC_LOADING) && nginx.Requests().size() == 1;
    }));
    WINDOW page = PageWindows()[0];
    // The open page is made the current window, the one in which the double click must show it.
    PageWinActivate(page);
    HotlistAddEntry("Open", nginx.Url("/open.html").c_str(), 0, 0);
    HotlistAddEntry("New", nginx.Url("/new.html").c_str(), 0, 0);
    HotlistOpenWindow();
    run.app().run_pending();
    ASSERT_TRUE(HotlistWindow);
    WINDOW list = xvt_win_get_ctl(HotlistWindow, HOTLIST_LIST);
    size_t asked = nginx.Requests().size();

    kittest::double_click_row(list, 0);
    // The condition is never true, so the program simply runs on for the given limit. A window or
    // request started by mistake would have time to show up before the checks.
    run.TickUntil([] { return false; }, 10);
    EXPECT_EQ(PageWindows(), std::vector<WINDOW>{page}) << "shown where it is";
    EXPECT_EQ(nginx.Requests().size(), asked) << "an open page is not fetched again";

    kittest::pick_row(list, 1);
    kittest::click(xvt_win_get_ctl(HotlistWindow, HOTLIST_FETCH));
    ASSERT_TRUE(run.TickUntil([&] { return PageWindows().size() == 2 && nginx.Requests().size() > asked; }));
    EXPECT_EQ(ShownUrl(PageWindows()[1]), nginx.Url("/new.html"));
    EXPECT_EQ(ShownUrl(page), nginx.Url("/open.html"));
    std::vector<std::string> requests = nginx.Requests();
    // Only the requests made after the count was taken are compared, so the first page's own
    // request does not matter.
    EXPECT_EQ(std::vector<std::string>(requests.begin() + long(asked), requests.end()),
              std::vector<std::string>{"GET /new.html"});
}

// The first run builds the list through the menus and leaves by the Exit command; the text of its
// pelicart.ini is then checked line by line and handed to a second run. Only that text and the
// local page pass from one run to the other.
TEST(HotlistRoad, AddedLabelledAndMovedInOneRunListedAndFetchedInTheNext) {
    testsupport::TempFolder local;
    const std::string path = local.Write("kept.html", "<TITLE>Kept Page</TITLE><P>A page worth keeping.");
    // Declared outside the block because the first run and its home are gone by the time the text
    // is needed.
    std::string ini;
    {
        ProgramRun run({path}, PREFS);
        kittest::App& app = run.app();
        ASSERT_TRUE(run.TickUntil([&] {
            return PageWindows().size() == 1 && PageWinViewOf(PageWindows()[0])->doc &&
                   (PageWinViewOf(PageWindows()[0])->doc->flags & DOC_LOADED);
        }));
        WINDOW page = PageWindows()[0];
        xvt_vobj_raise(page);
        app.run_pending();
        ASSERT_TRUE(kittest::choose(CMD_PAGE_ADD_TO_HOTLIST));
        app.run_pending();
        EXPECT_STREQ(PageWinViewOf(page)->statusText, "Added to hotlist");
        // Read while the program still runs, so the entry must have been saved on adding and not
        // at exit.
        EXPECT_NE(run.home().folder().Read("pelicart.ini").find("Title0=Kept Page"), std::string::npos)
            << "written at once";

        ASSERT_TRUE(kittest::choose(CMD_PAGE_HOTLIST));
        app.run_pending();
        ASSERT_TRUE(HotlistWindow);
        WINDOW list = xvt_win_get_ctl(HotlistWindow, HOTLIST_LIST);
        EXPECT_EQ(kittest::rows(list), std::vector<std::string>{"Kept Page   (" + path + ")"});
        app.script().dialog(
            [](WINDOW dlg) {
                kittest::type_text(xvt_win_get_ctl(dlg, MSG_BOX_ENTRY), "Mine");
                kittest::click(xvt_win_get_ctl(dlg, 1));
            },
            MSG_BOX_DIALOG);
        kittest::click(xvt_win_get_ctl(HotlistWindow, HOTLIST_ADD_LABEL));
        EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{"--- Mine ---", "Kept Page   (" + path + ")"}));
        kittest::pick_row(list, 1);
        kittest::click(xvt_win_get_ctl(HotlistWindow, HOTLIST_MOVE_UP));
        EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{"Kept Page   (" + path + ")", "--- Mine ---"}));

        xvt_vobj_raise(page);
        app.run_pending();
        ASSERT_TRUE(kittest::choose(CMD_PAGE_EXIT));
        // Leaving takes further turns of the event loop, so the test ticks until the App is
        // destroyed and only then reads the final file.
        ASSERT_TRUE(run.TickUntil([&] { return app.destroyed(); }));
        EXPECT_TRUE(app.boxes().boxes().empty());
        ini = run.home().folder().Read("pelicart.ini");
    }
    std::vector<std::string> lines;
    // A last piece without a newline would not be collected, so six lines here means that the
    // sixth was ended properly as well.
    for (size_t at = 0, end; (end = ini.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(ini.substr(at, end - at));
    ASSERT_EQ(lines.size(), 6u) << ini;
    EXPECT_EQ(lines[0], "[default]");
    // rfind with position 0 looks only at the start of the line, so this is a prefix test. What
    // follows the prefix is the date, checked on its own because its value changes from run to
    // run.
    EXPECT_EQ(lines[1].rfind("default0=" + path + " ", 0), 0u) << lines[1];
    EXPECT_TRUE(CtimeForm(lines[1].substr(("default0=" + path + " ").size()))) << lines[1];
    EXPECT_EQ(lines[2], "Title0=Kept Page");
    // The label has no URL, so its value starts with the blank and the '-' directly after the
    // equals sign.
    EXPECT_EQ(lines[3].rfind("default1= -", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "Title1=--- Mine ---");
    EXPECT_EQ(lines[5], "NumEntries=2");

    ProgramRun next({"-page"}, PREFS);
    // Each run has a home of its own. The saved text must be in place before the Hot List command
    // below, which shows its two entries in their saved order.
    next.home().folder().Write("pelicart.ini", ini);
    ASSERT_TRUE(kittest::choose(CMD_PAGE_HOTLIST));
    next.app().run_pending();
    ASSERT_TRUE(HotlistWindow);
    WINDOW list = xvt_win_get_ctl(HotlistWindow, HOTLIST_LIST);
    EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{"Kept Page   (" + path + ")", "--- Mine ---"}));
    size_t windows = PageWindows().size();
    kittest::pick_row(list, 0);
    kittest::click(xvt_win_get_ctl(HotlistWindow, HOTLIST_FETCH));
    // Counted from the windows open before the fetch, so the number the program starts with does
    // not matter. The fetched page is in the newest window, the last of the list.
    ASSERT_TRUE(next.TickUntil([&] { return PageWindows().size() == windows + 1; }));
    EXPECT_EQ(ShownUrl(PageWindows().back()), path);
}

}  // namespace
