// The life of a Sitebox in folders on disk: its default names, Save As with
// its refusals and its move to the new base, and the close with its
// questions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crudtask.h"
#include "lib/tasks.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/oncetask.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"

namespace {

// F_OK asks for existence alone, so this is true for a folder as well as for a file, whatever its
// permissions.
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class SiteboxLife : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        SiteboxLifecycleReset();
    }
    void TearDown() override {
        SiteboxFreeAll();
        DocReset();
        TaskReset();
    }

    // A named, saved Sitebox in the folder of the name, with member pages
    // whose files exist.
    Sitebox* Named(const std::string& name, const std::vector<std::string>& pages) {
        // Builds the state most tests start from: page files on disk, a member page for each, and
        // a manifest that lists them. Each file holds "<P>" and its own name, which lets a test
        // tell later which file was copied where.
        std::string folder = files_.MakeDir(name);
        Sitebox* box = SiteboxNew(folder.c_str());
        box->nameType = SITEBOX_NAMES_LONG;
        for (const std::string& page : pages) {
            files_.Write(name + "/" + page, "<P>" + page);
            SiteboxAddPage(box, page.c_str(), "text/html", nullptr);
        }
        SaveSiteboxManifest(box, nullptr);
        // The save finishes in the tasks. They are run here so that a test may read document.qdx
        // as soon as it has the Sitebox.
        RunTasks();
        // Adding pages and saving must not count as a change made by the test, so both flags are
        // cleared. The cast is there because ~ works on an int and the flags are 16 bits wide.
        box->flags &= uint16_t(~(SITEBOX_DIRTY | SITEBOX_MODIFIED));
        return box;
    }

    // The next question box is answered with the button; its texts are kept.
    void Answer(const std::string& button) {
        // Queues one answer for one message box. Several calls in a row answer the questions in
        // the order of the calls, so a test must queue them before the action that asks.
        app_.script().dialog(
            [this, button](WINDOW dlg) {
                std::string all;
                // A message may be spread over several text controls. They are joined with single
                // spaces so that a test can compare the whole question as one string.
                for (const kittest::ObjectInfo& o : kittest::objects())
                    if (o.parent == dlg && o.type == CTL_TEXT) all += (all.empty() ? "" : " ") + kittest::text(o.handle);
                // The texts are kept before the click, since the click may end the dialog and take
                // its controls with it.
                questions_.push_back(all);
                testsupport::ClickButton(dlg, button);
            },
            MSG_BOX_DIALOG);
    }

    // Members are destroyed in reverse order, so the App goes before the two temporary folders do.
    // SiteboxDefaultName gives paths inside cwd_, while files_ holds the folders that Named makes.
    kittest::TempHome cwd_;
    testsupport::TempFolder files_;
    kittest::App app_;
    std::vector<std::string> questions_;
};

}  // namespace

TEST_F(SiteboxLife, DefaultNamesSkipWhatExistsOrIsOpen) {
    EXPECT_EQ(std::string(SiteboxDefaultName()), cwd_ / "SB1");
    // An empty plain file is enough to take the name; it need not be a Sitebox folder.
    std::fclose(std::fopen((cwd_ / "SB1").c_str(), "w"));
    EXPECT_EQ(std::string(SiteboxDefaultName()), cwd_ / "SB2") << "a file of the name";
    SiteboxNew((cwd_ / "SB2").c_str());
    EXPECT_EQ(std::string(SiteboxDefaultName()), cwd_ / "SB3") << "an open Sitebox of the name";
}

TEST_F(SiteboxLife, ANewSiteboxAskedForDuringAPassComesAtTheNextTick) {
    // Inside a pass the call only notes the request. SiteboxCreateDeferred stands for the next
    // tick here and carries it out.
    testsupport::RunInPass([] { SiteboxCreateEmpty(); });
    EXPECT_EQ(SiteboxFind((cwd_ / "SB1").c_str()), nullptr);
    SiteboxCreateDeferred();
    Sitebox* box = SiteboxFind((cwd_ / "SB1").c_str());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->flags & SITEBOX_UNNAMED);
    EXPECT_TRUE(box->window);
    EXPECT_TRUE(Exists(cwd_ / "SB1/document.qdx"));
    // The first call used the request up. If the request were kept, this second call would make
    // another Sitebox under the next free name, SB2.
    SiteboxCreateDeferred();
    EXPECT_EQ(SiteboxFind((cwd_ / "SB2").c_str()), nullptr) << "asked for once";
}

TEST_F(SiteboxLife, SaveAsRefusesAPlaceInUseOrInsideAnotherSiteboxAndReportsABadName) {
    Sitebox* box = Named("site", {"index.html"});
    files_.Write("taken", "x");
    Named("other", {"a.html"});
    // Onto its own base: saved in place.
    box->flags |= SITEBOX_DIRTY;
    EXPECT_EQ(SiteboxSaveAsChosen(box, box->base, nullptr), 1);
    RunTasks();
    EXPECT_FALSE(box->flags & SITEBOX_DIRTY);
    EXPECT_TRUE(box->flags & SITEBOX_SAVE_AS_STARTED);

    Answer("Don't Save");
    EXPECT_EQ(SiteboxSaveAsChosen(box, (files_ / "taken").c_str(), nullptr), 0);
    // An ASSERT, because the next line reads element 0 and would be out of range if no question
    // had come.
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_NE(questions_[0].find("already exists"), std::string::npos);

    // The place lies below the folder of the Sitebox named other. This refusal comes as an error
    // box, not as a question, so no answer is queued for it.
    EXPECT_EQ(SiteboxSaveAsChosen(box, (files_ / "other/inner").c_str(), nullptr), 0);
    // The escape ends after \x01 because n is no hex digit. The call returns 1 here though nothing
    // is saved, so a result of 1 does not prove a save; the error text and the unchanged base
    // below carry the check.
    EXPECT_EQ(SiteboxSaveAsChosen(box, (files_ / "bad\x01name").c_str(), nullptr), 1);
    EXPECT_EQ(app_.boxes().texts(KIT_BOX_ERROR),
              (std::vector<std::string>{"You may not save a sitebox inside another sitebox",
                                        "This name contains illegal characters or is too long."}));
    EXPECT_FALSE(Exists(files_ / "other/inner"));
    EXPECT_STREQ(box->base, (files_ / "site").c_str());
}

TEST_F(SiteboxLife, SaveAsOfAnUnnamedSiteboxMovesItsPagesAndDocsAndDropsTheDefaultFolder) {
    Sitebox* box = Named("SB1", {"index.html", "logo.gif"});
    // With this flag the folder SB1 counts as a default one, which Save As removes after the move.
    // A named Sitebox would be the wrong start for this test.
    box->flags |= SITEBOX_UNNAMED;
    SiteboxAddPage(box, "http://example.org/x.html", nullptr, nullptr);
    Doc* member = DocCreate((files_ / "SB1/index.html").c_str(), nullptr, nullptr, nullptr);
    Doc* outside = DocCreate("http://example.org/x.html", nullptr, nullptr, nullptr);
    // The Docs are hung on their pages by hand, one on a member and one on an external page, so
    // that the move has an address to change and another to leave alone.
    SiteboxFindPage(box, "index.html")->document = member;
    SiteboxFindPage(box, "http://example.org/x.html")->document = outside;
    const std::string target = files_ / "mysite";

    EXPECT_EQ(SiteboxSaveAsChosen(box, target.c_str(), nullptr), 1);
    // The bundle's probe, fetches and store, then the save of the manifest.
    for (int round = 0; round < 3; ++round) {
        // Each round runs the queued tasks and then drives the transfers until none is active,
        // waiting only when a pass had nothing to do. Three rounds are needed because one stage
        // queues the next. The limit of 4000 turns makes a stuck transfer end in a failed check
        // instead of an endless loop.
        RunTasks();
        for (int i = 0; i < 4000 && CrudActiveCount() != 0; ++i)
            if (!CrudRunPass()) CrudWaitIdle(5);
    }
    EXPECT_STREQ(box->base, target.c_str());
    // The text was written by Named under SB1, so finding it here shows that the file itself was
    // carried over and not just listed.
    EXPECT_EQ(files_.Read("mysite/index.html"), "<P>index.html");
    EXPECT_EQ(files_.Read("mysite/logo.gif"), "<P>logo.gif");
    std::string manifest = files_.Read("mysite/document.qdx");
    EXPECT_NE(manifest.find("\"index.html\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("\"logo.gif\""), std::string::npos) << manifest;
    EXPECT_FALSE(Exists(files_ / "SB1")) << "the default folder goes";
    EXPECT_STREQ(member->url, (target + "/index.html").c_str());
    // A second address left here could still name the old folder, which is gone by now.
    EXPECT_EQ(member->askedUrl, nullptr);
    EXPECT_STREQ(outside->url, "http://example.org/x.html") << "an external page keeps its address";
    EXPECT_FALSE(box->flags & (SITEBOX_UNNAMED | SITEBOX_DIRTY));
}

TEST_F(SiteboxLife, CloseAsksAsTheSiteboxStateNeeds) {
    // Unnamed and empty: its folder goes unasked, a file it never listed stays.
    std::string sb1 = files_.MakeDir("SB1");
    Sitebox* empty = SiteboxNew(sb1.c_str());
    // The manifest is written first so that the folder holds a file of the Sitebox's own, which
    // the close has to remove before the folder can go.
    SaveSiteboxManifest(empty, nullptr);
    RunTasks();
    empty->flags |= SITEBOX_UNNAMED;
    EXPECT_EQ(SiteboxClose(empty), 1);
    EXPECT_FALSE(Exists(sb1));
    EXPECT_TRUE(questions_.empty());

    std::string sb2 = files_.MakeDir("SB2");
    files_.Write("SB2/notes.txt", "mine");
    Sitebox* kept = SiteboxNew(sb2.c_str());
    SaveSiteboxManifest(kept, nullptr);
    RunTasks();
    kept->flags |= SITEBOX_UNNAMED;
    EXPECT_EQ(SiteboxClose(kept), 1);
    // Only the Sitebox's own file is removed. The folder must then stay, because notes.txt is
    // still in it.
    EXPECT_FALSE(Exists(sb2 + "/document.qdx"));
    EXPECT_TRUE(Exists(sb2 + "/notes.txt"));

    // Named and modified: Save, Cancel, Don't Save.
    Sitebox* box = Named("site", {"index.html"});
    // The id is taken now because a successful close may free the Sitebox. Looking it up by id
    // afterwards does not touch the old pointer.
    uint32_t id = box->id;
    const std::string manifest = files_.Read("site/document.qdx");
    // A new page that is also the new home changes both the content and the order of the manifest,
    // so a save that should not happen would show in the file.
    SiteboxSetHome(box, SiteboxAddPage(box, "new.html", "text/html", nullptr));
    SiteboxMarkDirty(box);
    Answer("Cancel");
    EXPECT_EQ(SiteboxClose(box), 0);
    Answer("Don't Save");
    // The Cancel before it returned 0 and left the Sitebox dirty, which is why the same question
    // comes a second time. Now 1 is returned and the file must still equal the bytes read before
    // the change.
    EXPECT_EQ(SiteboxClose(box), 1);
    EXPECT_EQ(files_.Read("site/document.qdx"), manifest);
    EXPECT_EQ(SiteboxFindById(id), nullptr) << "no page is shown: it goes";
    ASSERT_EQ(questions_.size(), 2u);
    // The / binds tighter than the +, so files_ / "site" makes the full path first and the two
    // texts are then put around it.
    EXPECT_EQ(questions_[0], "Save " + files_ / "site" + " and everything in it?");

    // Changed only by itself: saved unasked.
    box = Named("alone", {"index.html"});
    SiteboxAddPage(box, "map.map", "application/x-map", nullptr);
    // This flag is what separates the case from the one above: the Sitebox is dirty in both, but
    // here the close saves without a question. The count therefore stays at 2.
    box->flags |= SITEBOX_CHANGED_ALONE;
    SiteboxMarkDirty(box);
    EXPECT_EQ(SiteboxClose(box), 1);
    EXPECT_EQ(questions_.size(), 2u);
    EXPECT_NE(files_.Read("alone/document.qdx").find("map.map"), std::string::npos);
}

TEST_F(SiteboxLife, AFailedSaveAtCloseAsksWhetherToCloseAnyway) {
    Sitebox* box = Named("site", {"index.html"});
    const std::string manifest = files_.Read("site/document.qdx");
    // The new names alone come to 430 characters: ten names of 10 characters such as page0.html
    // and thirty of 11 such as page10.html. That is far more than the 16 bytes by which the limit
    // below exceeds the old manifest, so the write must fail.
    for (int i = 0; i < 40; ++i)
        SiteboxAddPage(box, ("page" + std::to_string(i) + ".html").c_str(), "text/html", nullptr);
    SiteboxMarkDirty(box);
    testsupport::FileSizeLimit limit(manifest.size() + 16);
    ASSERT_TRUE(limit.ok());
    Answer("Save");
    // One close asks twice: first whether to save, then, after the failure, whether to close
    // anyway. Both answers have to be queued before the close.
    Answer("Don't Close");
    EXPECT_EQ(SiteboxClose(box), 0);
    // A failed write must not leave a cut-off manifest: the old one has to be there byte for byte.
    EXPECT_EQ(files_.Read("site/document.qdx"), manifest);
    // The Sitebox must stay dirty after the failure, or the second close below would not ask to
    // save.
    EXPECT_TRUE(box->flags & SITEBOX_DIRTY);
    Answer("Save");
    Answer("Close");
    EXPECT_EQ(SiteboxClose(box), 1);
    ASSERT_EQ(questions_.size(), 4u);
    EXPECT_EQ(questions_[1], "Save Failed! Close Sitebox anyway?");
    EXPECT_EQ(files_.Read("site/document.qdx"), manifest);
    EXPECT_FALSE(box->flags & SITEBOX_DIRTY);
}

TEST_F(SiteboxLife, AFailedPageSaveAtCloseBringsThePageUpInAWindow) {
    Sitebox* box = Named("site", {"index.html"});
    // The page's file cannot be written: a folder stands in its place.
    std::remove(files_.Path("site/index.html").c_str());
    files_.MakeDir("site/index.html");
    Doc* doc = DocCreate(files_.Path("site/index.html").c_str(), nullptr, nullptr, nullptr);
    // Nothing is loaded from disk, so the flags of a loaded, editable page are set by hand.
    doc->flags |= DOC_LOADED | DOC_EDITABLE;
    doc->sitebox = box;
    SiteboxFindPage(box, "index.html")->document = doc;
    DocSetModified(doc, true);
    // The change was made on the Doc. This call carries it to the Sitebox, so that the close sees
    // that something in it needs saving.
    SiteboxUpdateModified(box);
    // The Doc is looked up by its id after the close, so the test does not depend on the old
    // pointer still being good.
    int64_t id = doc->id;
    // Three questions come in one close. The Cancel goes to the one between the save question and
    // the last, whose text is checked at the end.
    Answer("Save");
    Answer("Cancel");
    Answer("Don't Close");
    EXPECT_EQ(SiteboxClose(box), 0);
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    ASSERT_EQ(count, 1) << "the changed page comes up";
    EXPECT_EQ(PageWinViewOf(wins[0])->doc, DocFindById(id));
    EXPECT_EQ(questions_.back(), "Save Failed! Close Sitebox anyway?");
}
