/*
 * Saves a Sitebox's manifest to disk and over HTTP, then checks the stored bytes, the Sitebox's
 * marks and what lies in the folder. The tests build a changed Sitebox, pass it to
 * SaveSiteboxManifest, which queues a store, and drain the queue with CrudRunAll before they look
 * at the result. The expected text comes from ManifestWrite on the same Sitebox, so it follows the
 * manifest format by itself. A store that succeeds must leave SITEBOX_SAVED alone of the three
 * marks watched; one that fails must leave the Sitebox dirty and modified and the old manifest
 * whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/services.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/strings.h"
#include "sitebox/services.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::NginxServer;

// A manifest without pages whose title differs from the one Changed sets, so a file still equal to
// it was not overwritten.
const char kOld[] = "pelidoc 1.0\ngraph=1\nnametype=0\ntitle=Old\nstyle=\ntemplate=\nPages:\nGhosts:\nRefs:\n";

// ManifestWrite hands out one character at a time; the callback appends it to the string passed as
// context and, through the comma operator, returns the character itself.
std::string Written(Sitebox* box) {
    std::string out;
    ManifestWrite(
        box, [](void* context, int c) { return static_cast<std::string*>(context)->push_back(char(c)), c; }, &out);
    return out;
}

// The order of directory_iterator is unspecified, so the result can be compared directly only
// where a single entry is expected.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

class ManifestSaves : public ::testing::Test {
protected:
    void TearDown() override {
        // Queued requests run out first, so none is left over for the next test, and only then do
        // the Siteboxes go.
        CrudRunAll();
        SiteboxFreeAll();
    }

    // A changed Sitebox of a home page linking to a page and an image, with
    // the titles given.
    static Sitebox* Changed(const std::string& base, const std::string& title = "Home") {
        Sitebox* box = SiteboxNew(base.c_str());
        box->title = StrDup("Saved box");
        SiteboxPage* home = SiteboxAddPage(box, "index.htm", nullptr, nullptr);
        home->title = StrDup(title.c_str());
        SiteboxPage* page = SiteboxAddPage(box, "a.htm", nullptr, nullptr);
        SiteboxPage* image = SiteboxAddGhost(box, "logo.gif");
        // Each link is recorded at both ends. The old list head goes in and the result becomes the
        // new head, so home ends up with two outgoing links and each target with one incoming
        // link.
        for (SiteboxPage* target : {page, image}) {
            home->linksOut = SiteboxNewLink(target, home->linksOut, 0, target == image, 0, 0, 0);
            target->linksIn = SiteboxNewLink(home, target->linksIn, 0, target == image, 0, 0, 0);
        }
        SiteboxMarkDirty(box);
        return box;
    }
    // Saves at the Sitebox's base and waits for the store.
    static void Save(Sitebox* box) {
        SaveSiteboxManifest(box, nullptr);
        CrudRunAll();
    }
    // Other flag bits are masked out, so a result of exactly SITEBOX_SAVED also proves that the
    // dirty and modified marks were cleared.
    static uint16_t Marks(const Sitebox* box) {
        return uint16_t(box->flags & (SITEBOX_DIRTY | SITEBOX_MODIFIED | SITEBOX_SAVED));
    }

    // As a member it is in place before the test body and outlives TearDown, where requests may
    // still run.
    testsupport::NetworkPrefs prefs_;
};

}  // namespace

TEST_F(ManifestSaves, ALocalSaveWritesTheManifestOverTheOldOne) {
    testsupport::TempFolder folder;
    folder.Write("site/document.qdx", kOld);
    Sitebox* box = Changed(folder / "site");
    Save(box);
    EXPECT_EQ(folder.Read("site/document.qdx"), Written(box));
    EXPECT_EQ(Marks(box), SITEBOX_SAVED);
    EXPECT_EQ(Entries(folder / "site"), std::vector<std::string>{"document.qdx"});

    // Saved elsewhere, into a folder of its own.
    folder.MakeDir("copy");
    // The Sitebox is no longer dirty at this point, so this also shows that a save does not depend
    // on that mark.
    SaveSiteboxManifest(box, (folder / "copy").c_str());
    CrudRunAll();
    EXPECT_EQ(folder.Read("copy/document.qdx"), Written(box));
}

TEST_F(ManifestSaves, AFullDiskLeavesTheOldManifestAndTheSiteboxChanged) {
    testsupport::TempFolder folder;
    folder.Write("site/document.qdx", kOld);
    struct Case {
        const char* what;
        std::string title;
        // Bytes a file may grow to. Even kOld, with no pages, takes 79 bytes, so no manifest of
        // this form fits into 64; a title of 200000 characters cannot fit into 100000.
        rlim_t limit;
        bool submitted;
    };
    // The small manifest reaches the disk only when it is stored; the large
    // one already while it is written (past the store's memory), and is then
    // not submitted at all.
    const Case cases[] = {
        {"a store that does not fit", "Home", 64, true},
        {"a manifest that does not fit", std::string(200000, 'h'), 100000, false},
    };
    for (const Case& c : cases) {
        Sitebox* box = Changed(folder / "site", c.title);
        {
            // The limit has to cover both calls below, as the large manifest fails in the first
            // and the small one in the second.
            testsupport::FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.ok());
            SaveSiteboxManifest(box, nullptr);
            // An empty queue has the sentinel at its head; another kind there means that a store
            // is waiting.
            EXPECT_EQ(CrudRunQueue()->kind != CRUD_SENTINEL, c.submitted) << c.what;
            CrudRunAll();
        }
        EXPECT_EQ(folder.Read("site/document.qdx"), kOld) << c.what;
        EXPECT_EQ(Entries(folder / "site"), std::vector<std::string>{"document.qdx"}) << c.what << ": no file left beside it";
        EXPECT_EQ(Marks(box), SITEBOX_DIRTY | SITEBOX_MODIFIED) << c.what;
        SiteboxDelete(box);
    }
}

TEST_F(ManifestSaves, AServedSaveIsAPutThatARefusalLeavesChanged) {
    // limit_except GET answers a PUT with 403. The /away redirect leads back to the same port, but
    // under the name localhost.
    NginxServer nginx(
        "location /locked/ { limit_except GET { deny all; } }\n"
        "location = /moved/document.qdx { return 301 /site/document.qdx; }\n"
        "location = /away/document.qdx { return 301 http://localhost:@PORT@/site/document.qdx; }\n");
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("locked/document.qdx", kOld);
    struct Case {
        const char* base;
        const char* stored;  // where the manifest should be now, or null
        std::vector<std::string> answers;
    };
    // The order matters: the first PUT creates the file and gets 201, and the later ones to the
    // same place, the redirected one included, replace it and get 204.
    const Case cases[] = {
        {"/site", "site/document.qdx", {"PUT /site/document.qdx 201"}},
        {"/site", "site/document.qdx", {"PUT /site/document.qdx 204"}},
        {"/locked", nullptr, {"PUT /locked/document.qdx 403"}},
        {"/moved", "site/document.qdx", {"PUT /moved/document.qdx 301", "PUT /site/document.qdx 204"}},
        // Another host name is another server: a store does not follow it there.
        {"/away", nullptr, {"PUT /away/document.qdx 301"}},
    };
    for (const Case& c : cases) {
        Sitebox* box = Changed(nginx.Url(c.base));
        // Only answers after this mark belong to the case. For /moved three are logged already, so
        // five are waited for and the last two compared.
        size_t mark = nginx.Answers().size();
        Save(box);
        std::vector<std::string> all = nginx.AnswersOnceLogged(mark + c.answers.size());
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(mark), all.end()), c.answers) << c.base;
        if (c.stored) {
            EXPECT_EQ(nginx.Read(c.stored), Written(box)) << c.base;
            EXPECT_EQ(Marks(box), SITEBOX_SAVED) << c.base;
        } else {
            EXPECT_EQ(Marks(box), SITEBOX_DIRTY | SITEBOX_MODIFIED) << c.base;
        }
        SiteboxDelete(box);
    }
    EXPECT_EQ(nginx.Read("locked/document.qdx"), kOld);
}

TEST_F(ManifestSaves, ASiteboxGoneBeforeItsStoreEndsIsLeftAlone) {
    testsupport::TempFolder folder;
    Sitebox* box = Changed(folder / "site");
    folder.MakeDir("site");
    SaveSiteboxManifest(box, nullptr);
    // The Sitebox goes between the submit and the run, so the store must work from bytes it
    // already holds and its end must not touch the Sitebox.
    SiteboxDelete(box);
    CrudRunAll();
    EXPECT_FALSE(folder.Read("site/document.qdx").empty()) << "the store itself went on";
    EXPECT_EQ(SiteboxListHead(), nullptr);
}
