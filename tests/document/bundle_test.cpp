#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "res/resources.h"
#include "sitebox/services.h"
#include "tests/support/daemon.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

namespace {

using testsupport::NginxServer;
using testsupport::TempFolder;

struct Part {
    std::string name, type, content;
};

// Splits a bundle by its header lines and the lengths they announce; an
// empty list when it does not split whole.
std::vector<Part> Split(const std::string& bundle) {
    std::vector<Part> parts;
    size_t at = 0;
    while (at < bundle.size()) {
        Part part;
        size_t length = 0;
        for (;;) {
            size_t end = bundle.find("\r\n", at);
            if (end == std::string::npos) return {};
            std::string line = bundle.substr(at, end - at);
            at = end + 2;
            if (line.empty()) break;
            if (line.rfind("Content-Name: ", 0) == 0) part.name = line.substr(14);
            else if (line.rfind("Content-Type: ", 0) == 0) part.type = line.substr(14);
            else if (line.rfind("Content-Length: ", 0) == 0) length = std::stoul(line.substr(16));
            else return {};
        }
        if (at + length > bundle.size()) return {};
        part.content = bundle.substr(at, length);
        at += length;
        parts.push_back(part);
    }
    return parts;
}

std::string Manifest(Sitebox* box) {
    std::string out;
    ManifestWrite(
        box, [](void* context, int c) { return static_cast<std::string*>(context)->push_back(char(c)), c; }, &out);
    return out;
}

std::vector<std::string> Names(const std::vector<Part>& parts) {
    std::vector<std::string> names;
    for (const Part& p : parts) names.push_back(p.name);
    return names;
}

class Bundles : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        DocReset();
        harness_ = std::make_unique<testsupport::ViewHarness>();
        folder_.Write("site/a.htm", "<P>page a\n");
        // Bytes a line reader would stop at: the length counts them all.
        folder_.Write("site/b.gif", std::string("GIF89a\r\n\0\x01\r\n", 12));
        box_ = SiteboxNew((folder_ / "site").c_str());
        SiteboxAddPage(box_, "a.htm", nullptr, nullptr);
        SiteboxAddPage(box_, "b.gif", nullptr, nullptr);
        // A page the bundle never carries: named outside the base.
        SiteboxAddPage(box_, "../outside.htm", nullptr, nullptr);
        SiteboxMarkDirty(box_);
    }
    void TearDown() override {
        CrudRunAll();
        harness_.reset();
        SiteboxFreeAll();
        DocReset();
    }

    TempFolder folder_;
    Sitebox* box_ = nullptr;
    testsupport::NetworkPrefs prefs_;
    std::unique_ptr<testsupport::ViewHarness> harness_;
};

}  // namespace

TEST_F(Bundles, APublishedBundleSplitsIntoThePagesAndTheManifest) {
    NginxServer nginx;
    SaveSiteboxBundle(box_, nginx.Url("/pub/site.wad").c_str(), 1);
    CrudRunAll();
    std::vector<Part> parts = Split(nginx.Read("pub/site.wad"));
    ASSERT_EQ(Names(parts), (std::vector<std::string>{"a.htm", "b.gif", "document.qdx"}));
    EXPECT_EQ(parts[0].content, folder_.Read("site/a.htm"));
    EXPECT_EQ(parts[0].type, "text/html");
    EXPECT_EQ(parts[1].content, folder_.Read("site/b.gif"));
    EXPECT_EQ(parts[1].type, "image/gif");
    EXPECT_EQ(parts[2].type, "application/x-pelidoc");
    EXPECT_EQ(parts[2].content, Manifest(box_));
    EXPECT_FALSE(box_->flags & SITEBOX_DIRTY);
    // The local back-end unpacks the same files into a new folder.
    SaveSiteboxBundle(box_, (folder_ / "copy").c_str(), 1);
    CrudRunAll();
    for (const Part& part : parts) EXPECT_EQ(folder_.Read("copy/" + part.name), part.content) << part.name;
}

TEST_F(Bundles, SavingLeavesAModifiedPageOutAndSavesItAfter) {
    std::string url = folder_ / "site/a.htm";
    testsupport::ViewPage& page = harness_->Open("<P>page a, changed", url.c_str());
    Doc* doc = page.doc();
    doc->flags = uint16_t((doc->flags & ~DOC_FAILED) | DOC_EDITABLE | DOC_MODIFIED);
    SiteboxFindPage(box_, "a.htm")->document = doc;
    // Into a new folder: the page lands beside the others, saved, and the
    // Sitebox lives there now.
    SaveSiteboxBundle(box_, (folder_ / "copy").c_str(), 0);
    CrudRunAll();
    EXPECT_EQ(folder_.Read("copy/b.gif"), folder_.Read("site/b.gif"));
    EXPECT_NE(folder_.Read("copy/a.htm").find("changed"), std::string::npos);
    EXPECT_EQ(folder_.Read("copy/document.qdx"), Manifest(box_));
    EXPECT_EQ(doc->url, folder_ / "copy/a.htm");
    EXPECT_FALSE(doc->flags & DOC_MODIFIED);
    EXPECT_STREQ(box_->base, (folder_ / "copy").c_str());

    // To a server that keeps the bundle as a file: the page is not in it,
    // and its own store comes after the bundle's (and fails under a file).
    NginxServer nginx;
    DocSetModified(doc, 1);
    testsupport::AnswerNextQuestion(harness_->app(), "Cancel");
    std::string target = nginx.Url("/save/site");
    SaveSiteboxBundle(box_, target.c_str(), 0);
    CrudRunAll();
    EXPECT_EQ(Names(Split(nginx.Read("save/site"))), (std::vector<std::string>{"b.gif", "document.qdx"}));
    std::vector<std::string> answers = nginx.AnswersOnceLogged(4);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].rfind("HEAD /save/site ", 0), 0u) << answers[0];
    EXPECT_EQ(answers[1].rfind("PUT /save/site ", 0), 0u) << answers[1];
    std::sort(answers.begin() + 2, answers.end());
    EXPECT_EQ(answers[2].rfind("PUT /save/site/a.htm ", 0), 0u) << answers[2];
    EXPECT_EQ(answers[3].rfind("PUT /save/site/document.qdx ", 0), 0u) << answers[3];
    EXPECT_TRUE(doc->flags & DOC_MODIFIED);
}

TEST_F(Bundles, AProbeRedirectMovesTheTargetOnItsOwnServerOnly) {
    uint16_t other = testsupport::FreeLoopbackPort();
    NginxServer nginx("location = /moved { return 302 /pub/site.wad; }\n"
                      "location = /away { return 302 http://127.0.0.1:" + std::to_string(other) + "/pub/site.wad; }\n");
    SaveSiteboxBundle(box_, nginx.Url("/moved").c_str(), 1);
    CrudRunAll();
    EXPECT_EQ(Names(Split(nginx.Read("pub/site.wad"))), (std::vector<std::string>{"a.htm", "b.gif", "document.qdx"}));
    // The probe, the probe of the place it names, the store; nginx logs each
    // after its reply, so the lines are waited for.
    EXPECT_EQ(nginx.RequestsOnceLogged(3),
              (std::vector<std::string>{"HEAD /moved", "HEAD /pub/site.wad", "PUT /pub/site.wad"}));

    // To another port: nothing is stored, the manifest stays unsaved.
    SiteboxMarkDirty(box_);
    size_t before = nginx.Requests().size();
    SaveSiteboxBundle(box_, nginx.Url("/away").c_str(), 1);
    CrudRunAll();
    std::vector<std::string> after = nginx.AnswersOnceLogged(before + 1);
    EXPECT_EQ(after.size(), before + 1) << "only the probe";
    EXPECT_TRUE(box_->flags & SITEBOX_DIRTY);
}
