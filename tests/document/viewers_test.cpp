/*
 * Checks what becomes of a reply that is not shown as a page: it goes to the viewer program set
 * for its type, raises a question, or is offered for saving. A local nginx serves the file, and a
 * shell script written by the test plays the viewer, leaving files in a temporary folder that tell
 * what it received. The remaining tests call the extension and saving functions directly. Dialog
 * answers are queued in the app's script first, and checks that none is left over prove that the
 * dialogs came.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/xlocal/tempdir.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using testsupport::NginxServer;
using testsupport::TempFolder;

// Bytes of every value, line ends of both kinds among them.
std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += char(i);
    // The result has 256 + 4 + 256 = 516 bytes, zero bytes among them, so it has to be handled by
    // its length and not as a C string.
    return bytes + "\r\n\n\r" + bytes;
}

// A viewer program: it writes its arguments, one a line, to "args" beside
// itself and copies the file it was given (its last argument) to "got".
std::string WriteViewer(const TempFolder& folder, const std::string& name) {
    std::string dir = folder.MakeDir("view ers");
    // The order of the script matters, because the test waits for "args". The arguments are first
    // written to another name, the copy to "got" is finished next, and only then does the rename
    // make "args" appear. Once it exists, both files are complete. The folder's path stands in
    // single quotes and must not contain one.
    std::string script =
        "#!/bin/sh\n"
        "dir='" + dir + "'\n"
        "for a; do printf '%s\\n' \"$a\"; last=$a; done > \"$dir/args.part\"\n"
        "cp \"$last\" \"$dir/got\"\n"
        "mv \"$dir/args.part\" \"$dir/args\"\n";
    return folder.Write("view ers/" + name, script, 0755);
}

// The lines of a file of the folder once it exists (the viewer runs beside
// the test).
std::vector<std::string> LinesOnceWritten(const TempFolder& folder, const std::string& name) {
    // Waits at most 1000 times 10 ms, about ten seconds, so a viewer that never runs fails the
    // test instead of hanging it.
    for (int i = 0; i < 1000 && !std::filesystem::exists(folder.Path(name)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    std::string text = folder.Read(name);
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The next question is answered with the button of that text; its title and
// its text (the lines the box wrapped it into joined again) are kept.
void AnswerKeeping(kittest::App& app, const std::string& button, std::string* title, std::string* text) {
    // The function returns before the dialog is shown, so title and text must stay alive until
    // then; the lambda keeps copies of the pointers. The text objects are sorted by their top edge
    // because the kit's list need not follow the reading order. The click comes last, as it may
    // close the dialog being read.
    app.script().dialog(
        [=](WINDOW dlg) {
            *title = kittest::text(dlg);
            std::vector<kittest::ObjectInfo> lines;
            for (const kittest::ObjectInfo& o : kittest::objects())
                if (o.parent == dlg && o.type == CTL_TEXT) lines.push_back(o);
            std::sort(lines.begin(), lines.end(),
                      [](const auto& a, const auto& b) { return a.rect.top < b.rect.top; });
            text->clear();
            for (const auto& o : lines) *text += (text->empty() ? "" : " ") + kittest::text(o.handle);
            testsupport::ClickButton(dlg, button);
        },
        MSG_BOX_DIALOG);
}

// Builds a viewer table for LoadSetViewers(). The strings are duplicated because those in rows are
// gone once the calling statement ends, while the viewers are looked up later. There is room for
// one row beyond those given, which the loop does not fill.
PrefPair* Rows(const std::vector<std::pair<std::string, std::string>>& rows) {
    auto* table = static_cast<PrefPair*>(myalloc(sizeof(PrefPair) * (rows.size() + 1)));
    for (size_t i = 0; i < rows.size(); ++i) {
        table[i].first = StrDup(rows[i].first.c_str());
        table[i].second = StrDup(rows[i].second.c_str());
    }
    return table;
}

class Viewers : public ::testing::Test {
protected:
    void SetUp() override {
        kittest::Options options;
        app_ = std::make_unique<kittest::App>(nullptr, options);
        ResRegisterAll();
        DocReset();
        StyleInit(nullptr);
    }
    void TearDown() override {
        // Pending tasks are run out while their windows and the app still exist, and the windows
        // go before the app. The state kept outside the app, such as viewers, documents and
        // styles, is cleared after it, so the next test starts afresh.
        RunTasks();
        for (WINDOW w : windows_) xvt_vobj_destroy(w);
        app_.reset();
        LoadSetViewers(nullptr);
        DocReset();
        StyleFreeAll();
        KitResClearStrings();
    }
    PageView* NewView() {
        Doc* blank = DocCreateEmpty("blank.htm", "", nullptr, nullptr);
        blank->flags |= DOC_LOADED;
        WINDOW win = PageWinOpen(blank);
        windows_.push_back(win);
        return PageWinViewOf(win);
    }
    std::vector<std::string> Errors() const { return app_->boxes().texts(KIT_BOX_ERROR); }
    std::vector<kittest::Shown> Shown(kittest::ModalKind kind) const {
        std::vector<kittest::Shown> out;
        for (const kittest::Shown& s : app_->script().shown())
            if (s.kind == kind) out.push_back(s);
        return out;
    }

    testsupport::NetworkPrefs prefs_;
    std::unique_ptr<kittest::App> app_;
    std::vector<WINDOW> windows_;
};

TEST_F(Viewers, AReplyGoesToTheViewerOfItsExactTypeElseToTheSaveOffer) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    std::string movie = AllBytes();
    nginx.Put("clips/film.mpg", movie);
    TempFolder folder;
    std::string viewer = WriteViewer(folder, "it's a viewer.sh");
    // The command quotes its program's path (blanks and a quote in it) and
    // an argument of its own.
    std::string command = "\"" + viewer + "\" 'say \"hi\"'";
    // The row's type is compared with its case, so Video/MPEG finds no viewer for video/mpeg and
    // leads to the question, as does a program that does not exist. With LOAD_KIND_SAVE a matching
    // row is passed over and the save dialog comes at once.
    struct Case {
        const char* rowType;
        std::string command;
        int16_t kind;
        bool runs;      // the viewer gets the copy
        bool asked;     // "Unknown file type" is asked (answered No)
        bool saveOffer; // the save dialog comes (cancelled)
    };
    const Case cases[] = {
        {"video/mpeg", command, LOAD_KIND_DEFAULT, true, false, false},
        {"Video/MPEG", command, LOAD_KIND_DEFAULT, false, true, false},
        {"video/mpeg", folder.Path("no such viewer"), LOAD_KIND_DEFAULT, false, true, false},
        {"video/mpeg", command, LOAD_KIND_SAVE, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rowType) + " " + c.command + " kind " + std::to_string(c.kind));
        // A file left by an earlier case would end the wait too soon or look like a viewer that
        // ran.
        std::filesystem::remove(folder.Path("view ers/args"));
        LoadSetViewers(Rows({{"text/x-other", "true"}, {c.rowType, c.command}}));
        std::string title, question;
        if (c.asked) AnswerKeeping(*app_, "No", &title, &question);
        if (c.saveOffer) app_->script().file_save(FL_CANCEL);
        // The script remembers dialogs of earlier cases too, so only the growth of this count says
        // whether one came now.
        size_t saves = Shown(kittest::MODAL_FILE_SAVE).size();
        PageView* view = NewView();
        SubmitURL(nginx.Url("/clips/film.mpg").c_str(), view, 0, c.kind, 0, "title");
        RunTasks();
        EXPECT_EQ(app_->script().unused(), 0u);
        if (c.asked) {
            EXPECT_EQ(title, "Unknown file type");
            EXPECT_EQ(question, "Can't display this file.  Attempt to save it locally?");
        }
        EXPECT_EQ(Shown(kittest::MODAL_FILE_SAVE).size(), saves + (c.saveOffer ? 1 : 0));
        if (!c.runs) {
            EXPECT_FALSE(std::filesystem::exists(folder.Path("view ers/args")));
            continue;
        }
        std::vector<std::string> args = LinesOnceWritten(folder, "view ers/args");
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(args[0], "say \"hi\"");
        // The viewer's own copy, in the private folder, named with the URL's extension.
        std::string dir = NameTempDir();
        EXPECT_EQ(args[1].substr(0, dir.size() + 1), dir + "/");
        // No further slash: the copy lies directly in the private folder.
        EXPECT_EQ(args[1].find('/', dir.size() + 1), std::string::npos);
        EXPECT_EQ(std::filesystem::path(args[1]).extension(), ".mpg");
        EXPECT_EQ(folder.Read("view ers/got"), movie);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Viewers, TheViewerCopyTakesTheUrlsExtensionElseTheTypesOwn) {
    // The URL's extension wins over the type and keeps its case, without the query: film.MPEG?x=1
    // gives .MPEG even for text/plain. One with a blank in it is refused, so the type decides, and
    // a dot in a folder's name does not count. With neither, the result is empty.
    struct Case {
        const char* url;
        const char* type;
        const char* ext;
    };
    const Case cases[] = {
        {"http://h/a/film.mpg", "video/mpeg", ".mpg"},
        {"http://h/a/film.MPEG?x=1", "text/plain", ".MPEG"},
        {"http://h/a/play", "video/mpeg", ".mpg"},
        {"http://h/a/play.m p", "text/plain", ".txt"},
        {nullptr, "application/x-unknown-thing", ""},
        {"http://h/a/x.a/b", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "(null)");
        EXPECT_EQ(LoadViewerCopyExt(c.url, c.type), c.ext);
    }
}

TEST_F(Viewers, SavingLocallyCopiesTheBytesWholeOrLeavesTheOldFile) {
    TempFolder folder;
    std::string bytes = AllBytes();
    std::string source = folder.Write("reply.tmp", bytes);
    struct Case {
        const char* name;
        const char* url;
        const char* type;
        const char* proposed;  // the name the dialog starts with
    };
    const Case cases[] = {
        {"plain.txt", "http://h/dir/notes.txt", "text/plain", "notes.txt"},
        {"data.bin", "http://h/dir/data.bin", "application/octet-stream", "data.bin"},
        {"unnamed", nullptr, "*/*", "ftp.ftp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app_->script().file_save(FL_OK, folder.Path(c.name));
        EXPECT_EQ(LoadSaveLocally(source.c_str(), c.url, c.type, LOAD_KIND_SAVE), 1);
        kittest::Shown shown = Shown(kittest::MODAL_FILE_SAVE).back();
        EXPECT_EQ(shown.text, "Save " + std::string(c.proposed) + " as...");
        EXPECT_EQ(std::filesystem::path(shown.start).filename(), c.proposed);
        EXPECT_EQ(folder.Read(c.name), bytes) << "a byte copy, text or not";
    }
    EXPECT_EQ(app_->script().unused(), 0u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Viewers, AnExistingFileIsAskedAboutAndKeptWholeWhenTheCopyFails) {
    TempFolder folder;
    // 516 + 4096 = 4612 bytes, so the limit of 1024 set below breaks off the copy.
    std::string bytes = AllBytes() + std::string(4096, 'x');
    std::string source = folder.Write("reply.tmp", bytes);
    std::string target = folder.Write("old.bin", "the old file");

    // NewName shows the dialog again; Cancel there saves nothing.
    std::string title, question;
    app_->script().file_save(FL_OK, target);
    AnswerKeeping(*app_, "NewName", &title, &question);
    app_->script().file_save(FL_CANCEL);
    // The three answers are used up in order: a name, NewName, then Cancel. The result is 1
    // although nothing was saved, since cancelling is no failure; the failed copies below return
    // 0.
    EXPECT_EQ(LoadSaveLocally(source.c_str(), "http://h/old.bin", "application/octet-stream", LOAD_KIND_SAVE), 1);
    EXPECT_EQ(title, "Save");
    EXPECT_EQ(question, "This file " + target.substr(0, 20) + " already exists, save anyway?");
    EXPECT_EQ(Shown(kittest::MODAL_FILE_SAVE).size(), 2u);
    EXPECT_EQ(folder.Read("old.bin"), "the old file");

    // Save over it while the disk is full: "No write access", the old file whole.
    {
        testsupport::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok());
        app_->script().file_save(FL_OK, target);
        testsupport::AnswerNextQuestion(*app_, "Save");
        EXPECT_EQ(LoadSaveLocally(source.c_str(), "http://h/old.bin", "application/octet-stream", LOAD_KIND_SAVE), 0);
    }
    EXPECT_EQ(folder.Read("old.bin"), "the old file");
    EXPECT_EQ(Errors(), std::vector<std::string>{"No write access to " + target});

    // A source that cannot be read writes nothing.
    app_->script().file_save(FL_OK, folder.Path("new.bin"));
    EXPECT_EQ(LoadSaveLocally(folder.Path("gone.tmp").c_str(), "http://h/new.bin", "application/octet-stream",
                              LOAD_KIND_SAVE),
              0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("new.bin")));
    // A source that cannot be read is reported by its URL, not by the temporary file's path.
    EXPECT_EQ(Errors().back(), "Cannot read http://h/new.bin.");
    EXPECT_EQ(app_->script().unused(), 0u);
}

}  // namespace
