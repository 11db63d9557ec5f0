// Links to what the program cannot show, and to a page not there yet, in the
// program as the user starts it: a movie goes to the configured viewer, an
// unknown file is saved where the user says, and a missing page in a
// writable folder is created, typed into and saved.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/mime.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using shelltest::ProgramRun;
using testsupport::NginxServer;
using testsupport::TempFolder;

// A preferences file with the built-in extension table and one viewer row.
std::string PrefsWithViewer(const std::string& type, const std::string& command) {
    // Each list that follows is a line with its count, then its rows with a tab between the two
    // columns, then an empty line.
    std::string text = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";
    int count = 0;
    std::string rows;
    // Rows and count are gathered in one loop because the count has to be written ahead of the
    // rows.
    for (const PrefPair* row = MimeGetExtTable(); row->first; ++row, ++count)
        rows += std::string(row->first) + "\t" + row->second + "\n";
    text += std::to_string(count) + "\n" + rows + "\n";
    text += "1\n" + type + "\t" + command + "\n\n";
    // The extensions are list 0 and the viewers list 1, so lists 2 to 5 are written as empty.
    for (int list = 2; list < 6; ++list) text += "0\n\n";
    return text;
}

// Gives 512 bytes, 255 down to 0 twice over. Zero, carriage return and line feed are among them,
// so a copy cut at a zero byte or changed as text would not compare equal.
std::string Bytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += char(255 - i);
    return bytes + bytes;
}

// The program started on a local page of links.
struct Program {
    // The window can be asked for only once run is up, hence the assignment in the body; the tests
    // assert win before using it.
    Program(const std::string& page, const std::string& prefs) : run({page}, prefs) { win = run.TickUntilPageShown(); }
    PageView* view() const { return PageWinViewOf(win); }
    // Runs the pending events even when no such link was found, and reports whether it was
    // clicked.
    bool Click(const std::string& url) {
        bool clicked = shelltest::ClickLink(view(), url);
        run.app().run_pending();
        return clicked;
    }
    ProgramRun run;
    WINDOW win = NULL_WIN;
};

}  // namespace

TEST(ViewerLinks, AMovieGoesToItsViewerAndAnUnknownFileIsSavedWhereTheUserSays) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    std::string bytes = Bytes();
    nginx.Put("film.mpg", bytes);
    nginx.Put("data.bin", bytes);
    TempFolder folder;
    // The script copies its argument to seen.part and then renames it, so a file called seen
    // exists only when it is complete. The test waits for that name and can read it without
    // catching half a copy. Mode 0755 lets the script be run as a command.
    std::string viewer = folder.Write("viewer.sh",
                                      "#!/bin/sh\ncp \"$1\" '" + folder.Path("seen.part") + "'\nmv '" +
                                          folder.Path("seen.part") + "' '" + folder.Path("seen") + "'\n",
                                      0755);
    std::string page = folder.Write("links.html", "<P><A HREF=\"" + nginx.Url("/film.mpg") + "\">Film</A> <A HREF=\"" +
                                                      nginx.Url("/data.bin") + "\">Data</A>");
    Program program(page, PrefsWithViewer("video/mpeg", viewer));
    ASSERT_TRUE(program.win);

    ASSERT_TRUE(program.Click(nginx.Url("/film.mpg")));
    ASSERT_TRUE(program.run.TickUntil([&] { return std::filesystem::exists(folder.Path("seen")); }));
    EXPECT_EQ(folder.Read("seen"), bytes);

    // Both answers are queued before the click: Yes to the question about the unknown file, then
    // the path for the save dialog.
    testsupport::AnswerNextQuestion(program.run.app(), "Yes");
    program.run.app().script().file_save(FL_OK, folder.Path("saved.bin"));
    ASSERT_TRUE(program.Click(nginx.Url("/data.bin")));
    // The queue is empty once the question and the save dialog have both been answered.
    ASSERT_TRUE(program.run.TickUntil([&] { return program.run.app().script().unused() == 0; }));
    EXPECT_EQ(folder.Read("saved.bin"), bytes);
    EXPECT_EQ(PageWinViewOf(program.win)->doc->url, page) << "the window keeps its page";
}

TEST(ViewerLinks, AMissingPageInAWritableFolderIsCreatedTypedIntoAndSaved) {
    TempFolder folder;
    std::string page = folder.Write("links.html", "<P><A HREF=\"new.htm\">New</A>");
    // No movie is opened here, so the viewer row only fills the list.
    Program program(page, PrefsWithViewer("video/mpeg", "true"));
    ASSERT_TRUE(program.win);
    testsupport::AnswerNextQuestion(program.run.app(), "OK");
    // The link may be known by its full path or as written in the page. The second form is tried
    // only if the first was not found, so the link is clicked once.
    ASSERT_TRUE(program.Click(folder.Path("new.htm")) || program.Click("new.htm"));
    PageView* view = nullptr;
    ASSERT_TRUE(program.run.TickUntil([&] {
        // Looked up again on each turn of the wait, and kept for the checks after it.
        view = PageWinViewOf(program.win);
        return view && view->doc && view->doc->url && std::string(view->doc->url) == folder.Path("new.htm");
    }));
    EXPECT_TRUE(view->doc->flags & DOC_IS_NEW);
    kittest::focus(view->viewWindow);
    for (char c : std::string("typed")) {
        // The key code is counted from the letter, so only a to z will do: t is 19 after a and
        // gives Qt::Key_T. The character itself goes along as the key's text.
        kittest::press_key(view->viewWindow, Qt::Key(Qt::Key_A + (c - 'a')), Qt::NoModifier, QString(QChar(c)));
    }
    program.run.app().run_pending();
    kittest::press_key(view->viewWindow, Qt::Key_S, Qt::ControlModifier);
    program.run.app().run_pending();
    // Waits for the text in the file on disk, not for the key to be handled; the save must then
    // have cleared the modified flag.
    ASSERT_TRUE(program.run.TickUntil([&] { return folder.Read("new.htm").find("typed") != std::string::npos; }));
    EXPECT_FALSE(view->doc->flags & DOC_MODIFIED);
}
