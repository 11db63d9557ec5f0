// HTML context help: the topic of each window, control and menu item, the
// page opened from the home's help folder or else from the web help base,
// and the kit help front-end with its queue of topic bindings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "res/resources.h"
#include "shell/services.h"
#include "shell/winhandlers.h"
#include "tests/shell/prefshome.h"
#include "tests/shell/programrun.h"
#include "tests/support/nginx.h"
#include "tests/support/tempfolder.h"

namespace {

using shelltest::ProgramRun;

// Only the run of the whole program in the last test starts from these preferences; the fixture
// tests take their home from PrefsHome.
const char PREFS[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// Gives a missing topic a printable form, so that a null result can be compared and reported like
// any other; building a std::string straight from a null pointer is undefined.
std::string Topic(const char* page) { return page ? page : "(none)"; }

// The Docs opened since the mark (a count of Docs), oldest first, as
// "URL#fragment" with the home written "@HOME".
std::vector<std::string> OpenedSince(size_t mark) {
    // The list is walked from DocFirst and each entry goes in at the front, which turns the walk's
    // order round. A mark taken earlier with DocCount therefore skips the entries that were
    // already there: with a mark of 2 and three Docs now, only the third is returned.
    std::vector<std::string> all;
    for (Doc* doc = DocFirst(); doc; doc = doc->next) {
        std::string url = doc->url ? doc->url : "";
        std::string home = AppHomeDir();
        // The slash is part of the test but not of what is cut, so a home of "/tmp/h" turns
        // "/tmp/h/help/a.htm" into "@HOME/help/a.htm" and leaves "/tmp/h2/a.htm" alone.
        if (url.rfind(home + "/", 0) == 0) url = "@HOME" + url.substr(home.size());
        // An empty fragment counts as none, so no bare '#' ends up in the expected strings.
        if (doc->fragment && *doc->fragment) url += std::string("#") + doc->fragment;
        all.insert(all.begin(), url);
    }
    // The mark is held to the size of the list: if Docs have gone since it was taken, the result
    // is empty instead of a range that starts past the end.
    return std::vector<std::string>(all.begin() + long(std::min(mark, all.size())), all.end());
}

// Taken before an action, this count is the mark to hand to OpenedSince after it.
size_t DocCount() {
    size_t n = 0;
    for (Doc* doc = DocFirst(); doc; doc = doc->next) ++n;
    return n;
}

// A window of the task window, with a button, that wears the handler only
// while the body runs: the help looks windows up by their handlers, and the
// handler's own work must not run on a window it did not make.
class HandledWindow {
public:
    // The window is created with ignore_events and the real handler is only remembered, so that
    // handler never sees the creation. The button gives the tests a control inside the window to
    // ask about.
    HandledWindow(kittest::App& app, EVENT_HANDLER handler) : handler_(handler) {
        RCT r{10, 10, 110, 210};
        win_ = xvt_win_create(WIN_DOC, &r, "w", 0, app.task(), 0, 0, kittest::ignore_events, 0);
        WIN_DEF def{CTL_BUTTON, {5, 5, 25, 65}, "OK", 1, 0, 0};
        ctl_ = xvt_ctl_create_def(&def, win_, 0);
    }
    // The body of a test may have destroyed the window already, hence the check. As has put
    // ignore_events back by now, so the borrowed handler does not see this destruction either.
    ~HandledWindow() {
        if (xvt_vobj_is_valid(win_)) xvt_vobj_destroy(win_);
    }
    // Puts the handler on, runs the body and hands back whatever it returns, which may be nothing.
    // Every lookup that depends on the window's handler has to be made inside the body; outside it
    // the window is a plain one.
    template <class Body>
    auto As(Body body) {
        xvt_win_set_handler(win_, handler_);
        // The destructor takes the handler off again after the body's result has been worked out,
        // and also when the body leaves by an exception. A window the body destroyed is left
        // alone.
        struct Back {
            WINDOW win;
            ~Back() {
                if (xvt_vobj_is_valid(win)) xvt_win_set_handler(win, kittest::ignore_events);
            }
        } back{win_};
        return body();
    }
    WINDOW win() const { return win_; }
    WINDOW ctl() const { return ctl_; }

private:
    EVENT_HANDLER handler_;
    WINDOW win_, ctl_;
};

class ContextHelp : public ::testing::Test {
protected:
    // The help pages are copied into the home first, so a lookup finds them there unless a test
    // removes some. The Doc list is emptied so that OpenedSince(0) sees nothing but what the test
    // itself opened.
    void SetUp() override {
        testsupport::CopyHelpPages(home_.folder().path());
        ResRegisterAll();
        DocReset();
        app_ = std::make_unique<kittest::App>();
    }
    // Requests still under way are ended while the kit application exists; after that the
    // application goes, and the Docs last.
    void TearDown() override {
        shelltest::EndRequests();
        app_.reset();
        DocReset();
    }
    kittest::App& app() { return *app_; }

    shelltest::PrefsHome home_;
    std::unique_ptr<kittest::App> app_;
};

// Each row is asked twice, once for the window and once for its button, on a window made for that
// row alone. The answer can come only from the handler worn at that moment, since the windows are
// otherwise alike.
TEST_F(ContextHelp, EachWindowHasTheTopicOfItsHandler) {
    struct Case {
        EVENT_HANDLER handler;
        const char* topic;
    };
    const Case cases[] = {
        {SiteboxWinEventHandler, "webwin.htm"},         {NewStyleDlgEventHandler, "newstyle.htm"},
        {ImageFieldDlgEventHandler, "ImgField.htm"},    {SpecialCharsDlgEventHandler, "splchar.htm"},
        {SourceWinEventHandler, "showhtml.htm"},        {ChooserDlgEventHandler, "Chooser.htm"},
        {MapEdWinEventHandler, "mapmaker.htm"},         {AuthDlgEventHandler, "auth.htm"},
        {ImportOptionsDlgEventHandler, "ImprtOpt.htm"}, {FormDlgEventHandler, "form.htm"},
        {HotlistWinEventHandler, "hotlist.htm"},        {ImageDlgEventHandler, "inspict.htm"},
        {RadioButtonDlgEventHandler, "radio.htm"},      {LinkDlgEventHandler, "Link.htm"},
        {FileFormatDlgEventHandler, "filefrmt.htm"},    {CheckLinkDlgEventHandler, "linkchck.htm"},
        {PeliLinksDlgEventHandler, "pelilink.htm"},     {TextFieldDlgEventHandler, "textfld.htm"},
        {FormPaletteWinEventHandler, "palet.htm"},      {SelectionListDlgEventHandler, "SelList.htm"},
        {TextAreaWinEventHandler, "textarea.htm"},      {SubmitDlgEventHandler, "button.htm"},
        {FindReplaceDlgEventHandler, "findrpl.htm"},    {GeneralPrefsDlgEventHandler, "prefs.htm"},
        {StylesSheetDlgEventHandler, "stylelst.htm"},   {EditStyleDlgEventHandler, "edtstyle.htm"},
        {PageWinEventHandler, "keyboard.htm"},
        // No topic of their own.
        {AboutWinEventHandler, nullptr},                {HistoryDlgEventHandler, nullptr},
        {HtmlErrorDlgEventHandler, nullptr},            {DestinationDlgEventHandler, nullptr},
        {PrefListDlgEventHandler, nullptr},             {kittest::ignore_events, nullptr},
    };
    for (const Case& c : cases) {
        HandledWindow w(app(), c.handler);
        EXPECT_EQ(w.As([&] { return Topic(HelpTopicForWindow(w.win(), w.win())); }), Topic(c.topic));
        // A control climbs to its window.
        EXPECT_EQ(w.As([&] { return Topic(HelpTopicForWindow(w.ctl(), w.ctl())); }), Topic(c.topic));
    }
    // The task window, which wears none of the handlers above, has no topic.
    EXPECT_EQ(Topic(HelpTopicForWindow(app().task(), app().task())), Topic(nullptr));
}

TEST_F(ContextHelp, ThePageToolbarsEditingButtonsHaveTheGlyphsPage) {
    // A real page is needed here, not a HandledWindow, because the topic depends on the toolbar
    // and the buttons in it.
    WINDOW page = DocNewPage(nullptr);
    ASSERT_TRUE(page);
    WINDOW toolbar = xvtcm_get_ctl_window(page, PAGE_CTL_TOOLBAR);
    ASSERT_TRUE(toolbar);
    struct Case {
        long button;  // 0: the toolbar itself
        const char* topic;
    };
    // Cut, Copy and Paste are 1 to 3; Copy URL (17), Reload (43) and Back (20) are not editing buttons.
    const Case cases[] = {{0, "glyphs.htm"},    {1, "glyphs.htm"},    {2, "glyphs.htm"},  {3, "glyphs.htm"},
                          {17, "keyboard.htm"}, {43, "keyboard.htm"}, {20, "keyboard.htm"}};
    for (const Case& c : cases) {
        WINDOW obj = c.button ? toolbar_get_ctl_window(toolbar, c.button) : toolbar;
        ASSERT_TRUE(obj) << c.button;
        EXPECT_EQ(Topic(HelpTopicForWindow(page, obj)), Topic(c.topic)) << c.button;
    }
    // The view inside the page is no toolbar button, so it gets the page window's own topic.
    EXPECT_EQ(Topic(HelpTopicForWindow(page, PageWinViewOf(page)->viewWindow)), "keyboard.htm");
}

TEST_F(ContextHelp, MenuItemsHaveTheTopicsOfTheirMenus) {
    // All three windows live through the whole table, but each wears its handler only during its
    // own lookups, inside As.
    HandledWindow pageWin(app(), PageWinEventHandler);
    HandledWindow siteboxWin(app(), SiteboxWinEventHandler);
    HandledWindow hotlistWin(app(), HotlistWinEventHandler);
    HandledWindow* page = &pageWin;
    HandledWindow* sitebox = &siteboxWin;
    HandledWindow* hotlist = &hotlistWin;
    struct Case {
        HandledWindow* win;  // null: the task window
        long command;
        const char* topic;
    };
    // The numbers sit on the edges of the command ranges: 3999 is just below the markers and gets
    // the bare page, 4000 and 4999 are the first and last marker, 5000 and 5999 the first and last
    // window item. The site box has no marker section, so 4999 gets its bare page there. The hot
    // list has a window topic but none for its menu.
    const Case cases[] = {
        {page, CMD_OPEN, "PageMenu.htm#File_Open"},
        {page, CMD_PAGE_ELEMENT_MENU, "PageMenu.htm#Insert"},
        {page, CMD_PAGE_IMPORT, "PageMenu.htm#Insert_File"},
        {page, CMD_PAGE_UNDO, "PageMenu.htm#Edit_Undo"},
        {page, CMD_PAGE_REDO, "PageMenu.htm#Edit_Redo"},
        {page, CMD_CUT, "PageMenu.htm#Edit_Cut"},
        {page, CMD_COPY, "PageMenu.htm#Edit_Copy"},
        {page, CMD_COPY_URL, "PageMenu.htm#Edit_CopyURL"},
        {page, CMD_PASTE, "PageMenu.htm#Edit_Paste"},
        {page, CMD_PAGE_ADD_TO_HOTLIST, "PageMenu.htm"},
        {page, 3999, "PageMenu.htm"},
        {page, 4000, "PageMenu.htm#Go_Marker"},
        {page, 4999, "PageMenu.htm#Go_Marker"},
        {page, 5000, "PageMenu.htm#Window"},
        {page, 5999, "PageMenu.htm#Window"},
        // The Help menu's items are not the Window menu's.
        {page, CMD_HELP_CONTENTS, "PageMenu.htm"},
        {sitebox, CMD_OPEN, "WebMenu.htm"},
        {sitebox, 4999, "WebMenu.htm"},
        {sitebox, 5000, "WebMenu.htm#Window"},
        {sitebox, CMD_HELP_CONTENTS, "WebMenu.htm"},
        {hotlist, CMD_OPEN, nullptr},
        {nullptr, CMD_TASK_HOTLIST, nullptr},
    };
    for (const Case& c : cases) {
        // The rows of the task window call the lookup directly, since there is no HandledWindow to
        // lend a handler.
        auto topic = [&] { return Topic(HelpTopicForMenu(c.win ? c.win->win() : app().task(), c.command)); };
        EXPECT_EQ(c.win ? c.win->As(topic) : topic(), Topic(c.topic)) << c.command;
    }
}

TEST_F(ContextHelp, ARequestOpensItsTopicInTheReferFolderAtItsAnchor) {
    HandledWindow page(app(), PageWinEventHandler);
    HandledWindow history(app(), HistoryDlgEventHandler);
    struct Case {
        HandledWindow* win;
        EVENT ev;
        std::string opened;
    };
    // An event names either a window or, with NULL_WIN, a menu command. The last two rows show the
    // fallback: a window without a topic, and a request that names neither, both open Refer.htm.
    const Case cases[] = {
        {&page, kittest::help_event(page.win(), 0), "@HOME/help/Refer/keyboard.htm"},
        {&page, kittest::help_event(NULL_WIN, CMD_PAGE_UNDO), "@HOME/help/Refer/PageMenu.htm#Edit_Undo"},
        {&history, kittest::help_event(history.win(), 0), "@HOME/help/Refer/Refer.htm"},
        {&page, kittest::help_event(NULL_WIN, 0), "@HOME/help/Refer/Refer.htm"},
    };
    for (const Case& c : cases) {
        // Each round starts with no requests and no Docs, so the single entry expected below must
        // come from this row's event.
        shelltest::EndRequests();
        DocReset();
        // The hook takes a pointer to an event it may change, and the table is const, so it gets a
        // copy.
        EVENT ev = c.ev;
        // A result of 0 means the hook has dealt with the event; 1, as for the command further
        // down, lets it go on to the window.
        EXPECT_EQ(c.win->As([&] { return HelpContextHook(nullptr, c.win->win(), &ev); }), 0);
        EXPECT_EQ(OpenedSince(0), std::vector<std::string>{c.opened});
    }
    // Anything else goes on to the window: the Help menu's commands too.
    shelltest::EndRequests();
    DocReset();
    EVENT command = kittest::command_event(CMD_HELP_CONTENTS);
    EXPECT_EQ(page.As([&] { return HelpContextHook(nullptr, page.win(), &command); }), 1);
    EXPECT_EQ(DocCount(), 0u);
    // A Help button: the window's topic.
    history.As([&] { HelpShowWindowTopic(history.win()); });
    EXPECT_EQ(OpenedSince(0), std::vector<std::string>{"@HOME/help/Refer/Refer.htm"});
}

TEST_F(ContextHelp, APageTheHomeLacksComesFromTheWebHelpBase) {
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("Pelicarte/Refer/hotlist.htm", "<TITLE>Hot List</TITLE><P>from the web");
    nginx.Put("Pelicarte/Refer/PageMenu.htm", "<TITLE>Menus</TITLE><P><A NAME=\"Edit_Undo\">Undo</A>");
    nginx.Put("Pelicarte/faq.htm", "<TITLE>FAQ</TITLE>");
    // SetUp copied these pages into the home, where they would be found first. With them gone the
    // lookup has to turn to the web base, while contents.htm stays to show that the home still
    // wins.
    std::filesystem::remove(home_.folder() / "help/Refer/hotlist.htm");
    std::filesystem::remove(home_.folder() / "help/Refer/PageMenu.htm");
    std::filesystem::remove(home_.folder() / "help/faq.htm");
    // Without the variable, the fixed base that never resolves.
    unsetenv("PELICARTE_HELP_URL");
    EXPECT_EQ(HelpWebBase(), "http://help.pelicarte.invalid/Pelicarte/");
    setenv("PELICARTE_HELP_URL", nginx.Url("/Pelicarte").c_str(), 1);
    EXPECT_EQ(HelpWebBase(), nginx.Url("/Pelicarte/")) << "a '/' is added";
    HelpShowPage("Refer", "hotlist.htm");
    HelpShowPage("Refer", "PageMenu.htm#Edit_Undo");
    HelpShowPage(nullptr, "faq.htm");
    HelpShowPage(nullptr, "contents.htm");  // the home has it
    // The extra parentheses keep the macro from taking the commas between the braces as separators
    // of its own arguments.
    EXPECT_EQ(OpenedSince(0), (std::vector<std::string>{nginx.Url("/Pelicarte/Refer/hotlist.htm"),
                                                         nginx.Url("/Pelicarte/Refer/PageMenu.htm#Edit_Undo"),
                                                         nginx.Url("/Pelicarte/faq.htm"), "@HOME/help/contents.htm"}));
    // The Docs exist at once, but their requests go out as the passes run. The loop ends when the
    // server has logged three, or after 400 rounds, so a request that never comes fails the
    // comparison below instead of hanging the test.
    for (int i = 0; i < 400 && nginx.Requests().size() < 3; ++i) {
        CrudRunPass();
        CrudWaitIdle(5);
    }
    std::vector<std::string> asked = nginx.Requests();
    // The requests may arrive in any order. Sorting is by character code, which puts "PageMenu"
    // before "hotlist" and "Refer/" before "faq".
    std::sort(asked.begin(), asked.end());
    // The fragment "Edit_Undo" belongs to the Doc and is not sent to the server, and contents.htm,
    // found in the home, causes no request.
    EXPECT_EQ(asked, (std::vector<std::string>{"GET /Pelicarte/Refer/PageMenu.htm", "GET /Pelicarte/Refer/hotlist.htm",
                                                "GET /Pelicarte/faq.htm"}));
    // The variable belongs to the process, so it is removed again for the tests that run after
    // this one.
    unsetenv("PELICARTE_HELP_URL");
}

TEST_F(ContextHelp, HelpInEditStyleClosesItAndTheStylesSheetDialogThenOpensItsPage) {
    // A sheet of a file: the built-in one is not edited.
    testsupport::TempFolder folder;
    StyleSheet* sheet = StyleLoad(folder.Write("kept.stl", "STYLE\n").c_str(), NULL_WIN, nullptr, nullptr);
    ASSERT_TRUE(sheet);
    WINDOW page = DocNewPage(nullptr);
    ASSERT_TRUE(page);
    PageWinViewOf(page)->styleSheet = PageWinViewOf(page)->doc->styleSheet = sheet;
    // Set on NULL_WIN, the hook serves the whole application, so the F1 pressed in the dialog
    // below reaches HelpContextHook.
    xvt_vobj_set_attr(NULL_WIN, ATTR_HELP_HOOK, reinterpret_cast<long>(HelpContextHook));
    // Taken after the page was made, so that the page's own Doc is not counted among those the
    // help opens.
    size_t docs = DocCount();
    WINDOW sheetDialog = NULL_WIN, edit = NULL_WIN;
    // Starts as true so that the check below passes only if the first script step really ran and
    // found the dialog gone.
    bool sheetAfterHelp = true;
    // The steps are queued before the modal dialog opens, and they nest: the click on the Edit
    // button in the first brings up the Edit Style dialog, where the second presses F1. Only when
    // that dialog is finished does the click return and the first step look at its own dialog.
    app().script()
        .dialog(
            [&](WINDOW dlg) {
                sheetDialog = dlg;
                kittest::click(xvt_win_get_ctl(dlg, STYLE_DLG_EDIT));
                sheetAfterHelp = kittest::valid(dlg);
            },
            STYLES_SHEET_DIALOG)
        .dialog(
            [&](WINDOW dlg) {
                edit = dlg;
                kittest::press_key(dlg, Qt::Key_F1);
            },
            EDIT_STYLE_DIALOG);
    WinCreateDialog(WIN_MODAL, STYLES_SHEET_DIALOG, 0, StylesSheetDlgEventHandler,
                    reinterpret_cast<long>(PageWinViewOf(page)));
    app().run_pending();
    EXPECT_FALSE(kittest::valid(edit));
    EXPECT_FALSE(sheetAfterHelp) << "the Styles Sheet dialog went with it";
    EXPECT_FALSE(kittest::valid(sheetDialog));
    // One page only, and the topic is that of the Edit Style dialog, where the key was pressed,
    // not that of the Styles Sheet dialog beneath it.
    EXPECT_EQ(OpenedSince(docs), std::vector<std::string>{"@HOME/help/Refer/edtstyle.htm"});
    EXPECT_TRUE(app().boxes().boxes().empty());
}

// The kit help front-end, from its start.
class KitHelpFrontEnd : public ContextHelp {
protected:
    // The queue and the open help file are kept outside the fixture, so they are reset before each
    // test and again after it, the second time while the kit application still exists.
    void SetUp() override {
        ContextHelp::SetUp();
        HelpFrontEndReset();
    }
    void TearDown() override {
        HelpFrontEndReset();
        ContextHelp::TearDown();
    }
};

TEST_F(KitHelpFrontEnd, TheQueueGrowsByFiftyAndADestroyedWindowsSlotsAreReused) {
    RCT r{10, 10, 110, 210};
    // This window wears its real handler from the start, because the test relies on what that
    // handler does when the window is destroyed.
    WINDOW going = xvt_win_create(WIN_DOC, &r, "about", 0, app().task(), 0, 0, AboutWinEventHandler, 0);
    HandledWindow staying(app(), kittest::ignore_events);
    for (int i = 0; i < 3; ++i) HelpSetAssoc(going, i, 100 + i, HELP_ASSOC_CONTROL);
    // With the three bindings above this makes 3 + 47 = 50, exactly one block, so the capacity has
    // not had to grow yet.
    for (int i = 0; i < 47; ++i) HelpSetAssoc(staying.win(), i, 200 + i, HELP_ASSOC_CONTROL);
    EXPECT_EQ(HelpQueueCapacity(), HELP_ASSOC_BLOCK);
    EXPECT_EQ(HelpQueuedCount(), 50);
    xvt_vobj_destroy(going);  // its handler drops its bindings
    EXPECT_EQ(HelpQueuedCount(), 47);
    // 47 bindings are left and three more make 50 again, which fits only if the slots of the
    // destroyed window are used; otherwise the capacity would have gone to 100.
    for (int i = 0; i < 3; ++i) HelpSetAssoc(staying.win(), 47 + i, 300 + i, HELP_ASSOC_CONTROL);
    EXPECT_EQ(HelpQueueCapacity(), 50) << "the freed slots were taken again";
    HelpSetAssoc(staying.win(), 99, 399, HELP_ASSOC_WINDOW);
    EXPECT_EQ(HelpQueueCapacity(), 100) << "the 51st binding";
    EXPECT_EQ(HelpQueuedCount(), 51);
    EXPECT_TRUE(kittest::help_calls().empty()) << "nothing reaches the kit while no file is open";
}

TEST_F(KitHelpFrontEnd, TheFirstRequestFindsTheFileThenHandsTheKitTheQueuedBindings) {
    kittest::TempHome cwd;  // the kit's default folder holds no "Pelicart"
    testsupport::TempFolder files;
    const std::string helpFile = files.Write("manual.html", "<HTML><BODY><A NAME=\"7\">Seven</A></BODY></HTML>");
    const std::string folder = files.MakeDir("a folder");
    HandledWindow w(app(), kittest::ignore_events);
    // These four bindings are queued because no help file is open. Control 1 is the button that
    // HandledWindow creates, so the second one has something to attach to.
    HelpSetAssoc(w.win(), 0, 7, HELP_ASSOC_WINDOW);
    HelpSetAssoc(w.win(), 1, 8, HELP_ASSOC_CONTROL);
    HelpSetAssoc(w.win(), CMD_PAGE_ADD_TO_HOTLIST, 9, HELP_ASSOC_MENU);
    HelpSetAssoc(w.win(), 42, 10, HELP_ASSOC_CONTROL);  // no control 42: dropped
    HelpInstallKitHook();
    // Not a help request: left to the kit, no file looked for.
    EVENT other = kittest::char_event('a');
    EXPECT_EQ(HelpKitHook(nullptr, w.win(), &other), 1);
    // The three answers are used in order. The unreadable file and the folder each bring an error
    // box and another search, and the third answer ends it; hence two box texts and three dialogs
    // below.
    app().script()
        .file_open(FL_NOT_READABLE, files / "locked.html")
        .file_open(FL_IS_DIR, folder)
        .file_open(FL_OK, helpFile);
    // The window with topic 7 has the focus, so that is the topic the request shows once the file
    // is open.
    kittest::focus(w.win());
    kittest::press_key(w.win(), Qt::Key_F1);
    app().run_pending();
    EXPECT_EQ(app().boxes().texts(KIT_BOX_ERROR),
              (std::vector<std::string>{"Help file is unreadable, please choose another.",
                                        "Invalid help file, please choose another."}));
    ASSERT_EQ(app().script().shown().size(), 3u);
    EXPECT_EQ(app().script().shown()[0].text, "Please Find and Open help file...");
    ASSERT_TRUE(HelpOpenFile());
    std::vector<std::string> calls;
    // Each recorded call is flattened to a line of text, with the target window or the menu tag
    // added, so that one comparison covers the calls, their order and their targets.
    for (const kittest::HelpCall& c : kittest::help_calls()) {
        std::string what = c.call + " " + std::to_string(c.topic);
        if (c.call == "win_assoc") what += c.win == w.win() ? " window" : c.win == w.ctl() ? " control" : " other";
        if (c.call == "menu_assoc") what += " " + std::to_string(c.tag);
        calls.push_back(what);
    }
    // The first open is of "Pelicart" in the default folder, which is not there.
    EXPECT_EQ(calls, (std::vector<std::string>{"open 0", "open 0", "win_assoc 7 window", "win_assoc 8 control",
                                               "menu_assoc 9 1125", "show 7"}));
    EXPECT_EQ(HelpQueueCapacity(), 0) << "the queue is spent";
    // From now on bindings go straight to the kit.
    HelpSetAssoc(w.win(), 0, 11, HELP_ASSOC_WINDOW);
    EXPECT_EQ(kittest::help_calls().back().call, "win_assoc");
    HelpCloseFile();
    EXPECT_FALSE(HelpOpenFile());
    EXPECT_EQ(kittest::help_calls().back().call, "close");
}

TEST_F(KitHelpFrontEnd, ACancelledSearchLeavesTheRequestToTheKit) {
    kittest::TempHome cwd;
    HelpInstallKitHook();
    app().script().file_open(FL_CANCEL);
    EVENT help = kittest::help_event(app().task(), 0);
    // Giving up the search is not an error: the hook returns 1, no file is open and no message
    // appears.
    EXPECT_EQ(HelpKitHook(nullptr, app().task(), &help), 1);
    EXPECT_FALSE(HelpOpenFile());
    EXPECT_TRUE(app().boxes().boxes().empty());
}

TEST(HelpRoad, TheHelpKeyOpensThePagesOfThePageWindowItsToolbarAndItsMenuItems) {
    ProgramRun run({"-page"}, PREFS);
    kittest::App& app = run.app();
    app.run_pending();
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    ASSERT_EQ(count, 1);
    WINDOW page = wins[0];
    // Waits until some page window holds a fully loaded document whose address ends as given. The
    // windows are fetched anew on each try, since the help opens its page while the program ticks.
    // The address carries no fragment, so a page opened at an anchor matches by its file name.
    auto shown = [&](const std::string& end) {
        return run.TickUntil([&] {
            int n = 0;
            WINDOW* all = WinGetPageWins(&n);
            for (int i = 0; i < n; ++i) {
                PageView* v = PageWinViewOf(all[i]);
                if (v && v->doc && v->doc->url && (v->doc->flags & DOC_LOADED) && !(v->doc->flags & DOC_LOADING) &&
                    std::string(v->doc->url).ends_with(end))
                    return true;
            }
            return false;
        });
    };
    // F1 in the page itself.
    kittest::focus(PageWinViewOf(page)->viewWindow);
    kittest::press_key(NULL_WIN, Qt::Key_F1);
    EXPECT_TRUE(shown("/help/Refer/keyboard.htm"));
    // The help key on the toolbar's Cut button.
    WINDOW cut = toolbar_get_ctl_window(xvtcm_get_ctl_window(page, PAGE_CTL_TOOLBAR), 1);
    ASSERT_TRUE(cut);
    kittest::focus(cut);
    kittest::press_key(NULL_WIN, Qt::Key_F1);
    EXPECT_TRUE(shown("/help/Refer/glyphs.htm"));
    // The help key on an item of the Edit menu: the menus page, scrolled to
    // the item's section.
    xvt_vobj_raise(page);
    app.run_pending();
    // Undo stays greyed until the page has something to undo, and a greyed
    // item takes no help key: Copy, whose section lies further down.
    ASSERT_TRUE(kittest::menu_item(page, CMD_COPY).enabled);
    ASSERT_TRUE(kittest::help_key_on_item(CMD_COPY));
    ASSERT_TRUE(shown("/help/Refer/PageMenu.htm")) << ::testing::PrintToString(OpenedSince(0));
    PageView* menus = nullptr;
    // The list is fetched again because the help pages were opened after the first call.
    wins = WinGetPageWins(&count);
    for (int i = 0; i < count; ++i)
        if (std::string(PageWinViewOf(wins[i])->doc->url).ends_with("PageMenu.htm")) menus = PageWinViewOf(wins[i]);
    ASSERT_TRUE(menus);
    // The page can be loaded before it has been scrolled to its anchor, so the test waits for the
    // view to leave the top before it compares positions.
    ASSERT_TRUE(run.TickUntil([&] { return menus->yOrigin > 0; }));
    const AnchorEntry* copy = nullptr;
    for (int32_t i = 0; i < menus->anchorCount; ++i)
        if (std::string(menus->anchors[i].name) == "Edit_Copy") copy = &menus->anchors[i];
    ASSERT_TRUE(copy);
    // The scroll stops a margin above the anchor, and at 0 when the anchor is nearer to the top
    // than that margin.
    EXPECT_EQ(menus->yOrigin, std::max(0, copy->y - PAGE_ANCHOR_MARGIN));
    // The HTML help never opens the kit's help file.
    for (const kittest::HelpCall& c : kittest::help_calls()) EXPECT_NE(c.call, "open");
    // The message is put together only when the check fails, so the first box is not read from an
    // empty list.
    EXPECT_TRUE(app.boxes().boxes().empty()) << app.boxes().boxes()[0].text;
}

}  // namespace
