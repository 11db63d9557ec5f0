/*
 * Saves one page that refers to images, a background and links through Save As, and checks where
 * the copies go, which references change and what the Doc holds afterwards. The first fixture sets
 * up an old and a new folder; a test opens the page in old/, queues the answers to the questions
 * it expects, calls SaveAsChosen and then runs the queued store to its end. Answers have to be
 * queued first, because the questions come up inside those calls. Two tests skip the chooser and
 * run the tag rewriting directly, to look at its undo records and its size limit. The second
 * fixture needs a network of its own and sends the page to a mail address instead. PageText, taken
 * before and after, is the measure of whether the Doc changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/netns.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/smtpserver.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"
#include "tests/document/pagetext.h"

namespace {

using testsupport::TempFolder;

// A page that names images, a background and links every way a page can:
// bare names, names in a folder, a name above, a URL, a fragment.
const char kPage[] =
    "<HTML><HEAD><TITLE>Rebased</TITLE></HEAD><BODY BACKGROUND=sub/bg.gif TEXT=#102030>\n"
    "<P><IMG SRC=pic.gif ALT=\"A pic\" WIDTH=10><IMG SRC=pic.gif><IMG SRC=sub/deep.gif USEMAP=#m>\n"
    "<P><A HREF=b.htm TARGET=_top>bare</A> <A HREF=sub/c.htm#part>folder</A>\n"
    "<A NAME=here HREF=../up.htm TITLE=t>named</A> <A HREF=http://h/x>url</A> <A HREF=#top>frag</A>\n"
    "</BODY></HTML>";

// Lists the regular files below the folder as sorted relative names, so a file in sub/ shows up as
// "sub/name". The directory iterator promises no order, hence the sort; an expected list has to be
// in sorted order too. A folder that does not exist gives an empty list instead of an exception.
std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(folder)) return names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), folder));
    std::sort(names.begin(), names.end());
    return names;
}

// An empty part counts as found in any text.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Holds the temporary folder, the view harness and the helpers that open the page and save it
// under a new name. The images in old/ are the ones kPage names, so a relative copy has real files
// to find.
class SaveAs : public ::testing::Test {
protected:
    // Each image has its own text, so a test can tell from the bytes which source a copy came
    // from. new/ starts out empty: what is listed there later was put there by the test or by the
    // save.
    void SetUp() override {
        ResRegisterAll();
        DocReset();
        harness_ = std::make_unique<testsupport::ViewHarness>();
        folder_.Write("old/pic.gif", "GIF89a pic");
        folder_.Write("old/sub/deep.gif", "GIF89a deep");
        folder_.Write("old/sub/bg.gif", "GIF89a bg");
        folder_.MakeDir("new");
    }
    // Tasks still queued are run while the harness is alive, since they may work on its pages.
    // Only then are the harness, the siteboxes and the Docs let go.
    void TearDown() override {
        CrudRunAll();
        harness_.reset();
        SiteboxFreeAll();
        DocReset();
    }
    kittest::App& app() { return harness_->app(); }

    // Writes the text to old/page.htm and opens the same text under that path, so the page in the
    // window and the file on disk agree at the start.
    testsupport::ViewPage& OldPage(const std::string& html = kPage) {
        std::string path = folder_.Write("old/page.htm", html);
        testsupport::ViewPage& page = harness_->Open(html, path.c_str());
        // DOC_MODIFIED is set by hand so that the flag tells the outcomes apart: a finished save
        // clears it, while a failed, cancelled or mailed one leaves it. The cast is needed because
        // the flag arithmetic is done in int.
        page.doc()->flags = uint16_t((page.doc()->flags & ~DOC_FAILED) | DOC_EDITABLE | DOC_MODIFIED);
        page.Layout();
        return page;
    }
    // The chooser's answer with the Options dialog's choices (none: not used).
    static ChooserState Chosen(int copying, int fullUrls) {
        // The initial state may carry choices of its own, so the image and full URL bits are
        // cleared before the wanted ones are set.
        ChooserState state = ChooserStateInit(CHOOSER_SAVE_PAGE);
        state.flags &= uint16_t(~(CHOOSER_IMAGES_MASK | CHOOSER_FULL_URLS));
        // SAVE_COPY_NONE sets neither image bit.
        state.flags |= uint16_t(copying == SAVE_COPY_ALL ? CHOOSER_IMAGES_ALL
                                : copying == SAVE_COPY_RELATIVE ? CHOOSER_IMAGES_RELATIVE : 0);
        if (fullUrls == SAVE_FULL_URLS_ON) state.flags |= CHOOSER_FULL_URLS;
        // With SAVE_FULL_URLS_NOT_CHOSEN the options count as unused, which differs from choosing
        // off: in the table below the same relative copy then writes b.htm as a full address,
        // while off leaves it bare.
        if (fullUrls != SAVE_FULL_URLS_NOT_CHOSEN) state.flags |= CHOOSER_OPTIONS_USED;
        return state;
    }
    // Save As the name with the choices, the store waited for; the chooser's answer.
    int SaveAsName(testsupport::ViewPage& page, const std::string& name, int copying, int fullUrls) {
        // The returned number is SaveAsChosen's and is fixed before CrudRunAll finishes the store.
        // It says whether the chooser closes, not whether the file was written:
        // AFailedSaveAsPutsEveryTagBack gets 1 as well.
        ChooserState state = Chosen(copying, fullUrls);
        int closes = SaveAsChosen(page.view(), name.c_str(), &state);
        CrudRunAll();
        return closes;
    }

    TempFolder folder_;
    testsupport::NetworkPrefs prefs_;
    std::unique_ptr<testsupport::ViewHarness> harness_;
};

}  // namespace

// Runs four saves of the same page. Without copying, the references stay and a BASE tag points
// back to the old page. With relative copying the images land side by side in new/, so
// sub/deep.gif is written as deep.gif, and links the move would break get full addresses:
// ../up.htm, seen from old/, becomes up.htm in the folder above it.
TEST_F(SaveAs, TheNewPlaceDecidesWhatIsCopiedAndRewritten) {
    const std::string old = folder_.path() + "/old/";
    const struct {
        const char* what;
        const char* target;
        int copying, fullUrls;
        // Compared with the sorted result of Files, so the names must be in order. It is checked
        // for targets in new/ only.
        std::vector<std::string> copied;  // into new/
        std::vector<std::string> written;  // parts of the page written, in order
        std::vector<std::string> absent;
    } cases[] = {
        {"the same folder with relative copying", "old/same.htm", SAVE_COPY_RELATIVE, SAVE_FULL_URLS_NOT_CHOSEN, {},
         {"<BODY BACKGROUND=sub/bg.gif", "<IMG SRC=pic.gif ALT=\"A pic\" WIDTH=10>", "<A HREF=sub/c.htm#part>",
          "<A NAME=here HREF=../up.htm TITLE=t>"},
         {"<BASE"}},
        {"another folder, nothing copied, links as they are", "new/page.htm", SAVE_COPY_NONE, SAVE_FULL_URLS_OFF,
         {"page.htm"},
         {"<BASE HREF=" + old + "page.htm>", "<IMG SRC=pic.gif ALT=\"A pic\" WIDTH=10>", "<A HREF=sub/c.htm#part>"},
         {}},
        {"another folder with relative copying", "new/page.htm", SAVE_COPY_RELATIVE, SAVE_FULL_URLS_OFF,
         {"bg.gif", "deep.gif", "page.htm", "pic.gif"},
         {"<BODY BACKGROUND=bg.gif TEXT=#102030>", "<IMG SRC=pic.gif ALT=\"A pic\" WIDTH=10><IMG SRC=pic.gif>",
          "<IMG SRC=deep.gif USEMAP=#m>", "<A HREF=b.htm TARGET=_top>", "<A HREF=" + old + "sub/c.htm#part>",
          "<A NAME=here HREF=" + folder_.path() + "/up.htm TITLE=t>", "<A HREF=http://h/x>", "<A HREF=#top>"},
         {"<BASE"}},
        {"another folder with full URLs", "new/page.htm", SAVE_COPY_RELATIVE, SAVE_FULL_URLS_NOT_CHOSEN,
         {"bg.gif", "deep.gif", "page.htm", "pic.gif"},
         {"<IMG SRC=pic.gif ALT=\"A pic\" WIDTH=10>", "<A HREF=" + old + "b.htm TARGET=_top>",
          "<A HREF=" + old + "sub/c.htm#part>"},
         {"<BASE"}},
    };
    for (const auto& c : cases) {
        testsupport::ViewPage& page = OldPage();
        Doc* doc = page.doc();
        std::string target = folder_ / c.target;
        EXPECT_EQ(SaveAsName(page, target, c.copying, c.fullUrls), 1) << c.what;
        EXPECT_TRUE(app().boxes().boxes().empty()) << c.what;
        std::string stored = folder_.Read(c.target);
        size_t at = 0;
        // Each search starts where the last match ended, so the parts must occur in the listed
        // order. After a miss the position stays put, and the remaining parts are still checked.
        for (const std::string& part : c.written) {
            size_t found = stored.find(part, at);
            EXPECT_NE(found, std::string::npos) << c.what << ": " << part << "\n" << stored;
            if (found != std::string::npos) at = found + part.size();
        }
        for (const std::string& part : c.absent) EXPECT_FALSE(Has(stored, part)) << c.what << ": " << part;
        // rfind with position 0 can match only at the start, so this asks whether the target lies
        // in new/.
        if (std::string(c.target).rfind("new/", 0) == 0) {
            EXPECT_EQ(Files(folder_ / "new"), c.copied) << c.what;
            bool copiedPic = std::count(c.copied.begin(), c.copied.end(), "pic.gif") > 0;
            // Read gives an empty string for a file that is not there, which is what the cases
            // that copy nothing expect.
            EXPECT_EQ(folder_.Read("new/pic.gif"), copiedPic ? "GIF89a pic" : "") << c.what;
        }
        // The Doc moved there, saved, with the rewrites it was written with.
        EXPECT_EQ(doc->url, target) << c.what;
        EXPECT_EQ(doc->flags & (DOC_MODIFIED | DOC_LOCKED), 0) << c.what;
        // The head forced for the links' sake is in the file only.
        if (!Has(stored, "<BASE")) {
            // The page in memory must write out exactly as the stored file does, which shows that
            // the rewrites stayed in the Doc after the save.
            EXPECT_TRUE(documenttest::PageText(doc) == stored) << c.what;
        }
        EXPECT_EQ(doc->undo, nullptr) << c.what << ": the rewrites cannot be undone";
        page.Close();
        // Both places are emptied for the next case. A file left over would bring up a question
        // with no answer queued and would show up in the next listing.
        std::filesystem::remove_all(folder_ / "new");
        folder_.MakeDir("new");
        std::filesystem::remove(folder_ / "old/same.htm");
    }
    // Copied whole.
}

// Makes the store fail after the references were rewritten, and checks that the text, the body
// attributes, the address and the flags are back as they were before.
TEST_F(SaveAs, AFailedSaveAsPutsEveryTagBack) {
    testsupport::ViewPage& page = OldPage();
    Doc* doc = page.doc();
    std::string before = documenttest::PageText(doc);
    std::string bodyBefore = doc->bodyAttrs;
    // A folder where the page's file would go: it cannot be replaced.
    folder_.MakeDir("new/page.htm");
    // The answers are used in the order they are queued: the first lets the save go ahead over the
    // existing name, the second ends it once the store has failed.
    testsupport::AnswerNextQuestion(app(), "Save");    // File Exists
    testsupport::AnswerNextQuestion(app(), "Cancel");  // Save of ... failed, try another location?
    // The result is 1 although nothing is saved, because the failure comes only while the store
    // runs.
    EXPECT_EQ(SaveAsName(page, folder_ / "new/page.htm", SAVE_COPY_RELATIVE, SAVE_FULL_URLS_ON), 1);
    EXPECT_EQ(documenttest::PageText(doc), before);
    EXPECT_EQ(doc->bodyAttrs, bodyBefore);
    EXPECT_EQ(doc->url, folder_ / "old/page.htm");
    EXPECT_EQ(doc->flags & (DOC_MODIFIED | DOC_LOCKED), DOC_MODIFIED);
    // Neither the mark of pending rewrites nor the name list may outlive the failed save, or the
    // next save would start from stale state.
    EXPECT_FALSE(doc->flags2 & (DOC2_SAVE_AS_REWRITES | DOC2_SAVE_IN_PLACE));
    EXPECT_EQ(doc->saveAsNames, nullptr);
    // The page's own undo history is as it was: the rewrites are gone from it.
    EXPECT_EQ(doc->undo, nullptr);
}

// new/page.htm does not exist yet, so the one question comes from pic.gif, which the relative copy
// would replace. Cancelling it has to stop the whole save: the other two images and the page
// itself must not appear either.
TEST_F(SaveAs, CancelInAnImagesQuestionWritesNothing) {
    testsupport::ViewPage& page = OldPage();
    Doc* doc = page.doc();
    std::string before = documenttest::PageText(doc);
    folder_.Write("new/pic.gif", "someone else's");
    testsupport::AnswerNextQuestion(app(), "Cancel");
    EXPECT_EQ(SaveAsName(page, folder_ / "new/page.htm", SAVE_COPY_RELATIVE, SAVE_FULL_URLS_OFF), 0);
    EXPECT_EQ(Files(folder_ / "new"), std::vector<std::string>{"pic.gif"});
    EXPECT_EQ(folder_.Read("new/pic.gif"), "someone else's");
    EXPECT_EQ(documenttest::PageText(doc), before);
    EXPECT_EQ(doc->url, folder_ / "old/page.htm");
    EXPECT_EQ(doc->flags & (DOC_MODIFIED | DOC_LOCKED), DOC_MODIFIED);
}

// Goes through the three answers to the question about an existing file. Don't Save keeps the
// chooser open with 0, Rename saves under the new name, and Save replaces the old file.
TEST_F(SaveAs, AnExistingTargetIsAskedAbout) {
    const struct {
        const char* what;
        const char* answer;
        const char* renamed;  // typed into "Rename to:", or null
        const char* savedAs;  // null when nothing is saved
    } cases[] = {
        {"Don't Save", "Don't Save", nullptr, nullptr},
        {"Rename", "Rename", "other.htm", "new/other.htm"},
        {"Save", "Save", nullptr, "new/page.htm"},
    };
    for (const auto& c : cases) {
        // Written again in every round, because the end of the loop removes new/ with all it
        // holds; Write makes the folder anew.
        folder_.Write("new/page.htm", "old target");
        testsupport::ViewPage& page = OldPage();
        testsupport::AnswerNextQuestion(app(), c.answer);
        // Only the Rename answer leads to a second dialog. Its handler is queued after the first
        // answer and checks that the entry starts with the old name, without the folder, before it
        // types the new one.
        if (c.renamed)
            app().script().dialog(
                [&](WINDOW dlg) {
                    EXPECT_EQ(kittest::text(dlg), "Rename");
                    WINDOW entry = xvt_win_get_ctl(dlg, MSG_BOX_ENTRY);
                    EXPECT_EQ(kittest::text(entry), "page.htm");
                    xvt_vobj_set_title(entry, c.renamed);
                    kittest::click(xvt_win_get_ctl(dlg, 1));
                },
                MSG_BOX_DIALOG);
        int closes = SaveAsName(page, folder_ / "new/page.htm", SAVE_COPY_NONE, SAVE_FULL_URLS_OFF);
        EXPECT_EQ(closes, c.savedAs ? 1 : 0) << c.what;
        if (c.savedAs) {
            EXPECT_EQ(page.doc()->url, folder_ / c.savedAs) << c.what;
            EXPECT_TRUE(Has(folder_.Read(c.savedAs), "Rebased")) << c.what;
        }
        // The old target must survive both when nothing is saved and when the page went to another
        // name.
        if (!c.savedAs || c.renamed) {
            EXPECT_EQ(folder_.Read("new/page.htm"), "old target") << c.what;
        }
        page.Close();
        std::filesystem::remove_all(folder_ / "new");
    }
}

// The name is refused because a window shows that file, not because the file exists: the result is
// 0 with an error box, and both the file and the saving page stay unchanged.
TEST_F(SaveAs, ATargetOpenInAWindowIsRefused) {
    testsupport::ViewPage& page = OldPage();
    std::string target = folder_.Write("new/open.htm", "<P>shown");
    testsupport::ViewPage& other = harness_->Open("<P>shown", target.c_str());
    // Clears the failed mark so that the second window counts as properly showing its page.
    other.doc()->flags &= uint16_t(~DOC_FAILED);
    EXPECT_EQ(SaveAsName(page, target, SAVE_COPY_NONE, SAVE_FULL_URLS_OFF), 0);
    // The message quotes no more than the first 40 characters of the path, so the expected text is
    // cut the same way.
    EXPECT_EQ(app().boxes().texts(KIT_BOX_ERROR),
              std::vector<std::string>{target.substr(0, 40) + " is already open, specify a different name."});
    EXPECT_EQ(folder_.Read("new/open.htm"), "<P>shown");
    EXPECT_EQ(page.doc()->url, folder_ / "old/page.htm");
}

// Full URLs are asked for, but a local path gives no address that a server's readers could follow,
// so the user is asked first. Save goes on with the links left relative; Cancel stores nothing.
TEST_F(SaveAs, ALocalPageSavedToAServerAsksBeforeItLeavesLinksRelative) {
    testsupport::NginxServer nginx;
    const struct {
        const char* answer;
        bool saved;
    } cases[] = {{"Cancel", false}, {"Save", true}};
    // Cancel has to come first: the server keeps its files between the rounds, and after a Save
    // the check for an empty page.htm would fail.
    for (const auto& c : cases) {
        testsupport::ViewPage& page = OldPage();
        app().script().dialog(
            [&](WINDOW dlg) {
                EXPECT_EQ(kittest::text(dlg), "Can't make an URL from a local filename");
                // The button is looked up by its text among the dialog's children, so the handler
                // does not depend on control numbers.
                for (const kittest::ObjectInfo& o : kittest::objects())
                    if (o.parent == dlg && o.type == CTL_BUTTON && kittest::text(o.handle) == c.answer)
                        kittest::click(o.handle);
            },
            MSG_BOX_DIALOG);
        std::string url = nginx.Url("/site/page.htm");
        EXPECT_EQ(SaveAsName(page, url, SAVE_COPY_RELATIVE, SAVE_FULL_URLS_ON), c.saved ? 1 : 0) << c.answer;
        if (c.saved) {
            std::string stored = nginx.Read("site/page.htm");
            // Copies went beside it; the links stayed relative.
            EXPECT_EQ(nginx.Read("site/pic.gif"), "GIF89a pic");
            EXPECT_TRUE(Has(stored, "<A HREF=b.htm TARGET=_top>")) << stored;
            EXPECT_TRUE(Has(stored, "<IMG SRC=pic.gif ALT=\"A pic\" WIDTH=10>")) << stored;
            EXPECT_EQ(page.doc()->url, url);
        } else {
            EXPECT_EQ(nginx.Read("site/page.htm"), "");
            EXPECT_EQ(page.doc()->url, folder_ / "old/page.htm");
        }
        page.Close();
    }
}

// Calls the tag walk without any store, so that the undo records it leaves can be counted and
// taken back one by one.
TEST_F(SaveAs, RewritesAreUndoRecordsTakenBackByteForByte) {
    testsupport::ViewPage& page = OldPage();
    Doc* doc = page.doc();
    std::string before = documenttest::PageText(doc);
    std::string body = doc->bodyAttrs;
    SaveRewriteContext context{};
    context.flags = SAVE_COPY_NONE | SAVE_REWRITE_FULL_URLS;
    context.sourceKind = context.targetKind = 2;
    context.base = doc->url;
    context.target = folder_ / "new/page.htm";
    // The walk needs a name list in its context; the test made it, so the test frees it once the
    // walk is done.
    context.names = FormNew(nullptr, nullptr, 0);
    ASSERT_TRUE(SaveWalkTags(doc, SaveRewriteTag, &context, nullptr));
    FormFree(context.names);
    std::string after = documenttest::PageText(doc);
    // With nothing copied and full URLs wanted, even image references become full addresses, so
    // the page would still find its pictures from new/.
    EXPECT_TRUE(Has(after, "<IMG SRC=" + folder_.path() + "/old/pic.gif ALT=\"A pic\" WIDTH=10>")) << after;
    EXPECT_TRUE(Has(after, "BACKGROUND=" + folder_.path() + "/old/sub/bg.gif")) << after;
    EXPECT_TRUE(doc->flags2 & DOC2_SAVE_AS_REWRITES);
    // One record a tag, newest first: popped one by one, the page is back.
    int records = 0;
    // Each call takes one record off the list, and the loop ends when doc->undo is null. The count
    // therefore equals the number of tags that were changed.
    while (doc->undo) {
        SavePopUndo(doc);
        ++records;
    }
    // Three images, three links (the URL and the fragment stay), the background.
    EXPECT_EQ(records, 7);
    EXPECT_EQ(documenttest::PageText(doc), before);
    EXPECT_EQ(doc->bodyAttrs, body);
}

// A rewrite that does not fit is skipped, and the walk still reports success: the page stays byte
// for byte the same and carries no mark of rewrites.
TEST_F(SaveAs, AReferenceTooLongForItsParagraphIsLeftAlone) {
    // The image's full address pushes its paragraph (as long as a page's
    // paragraph grows) past 65,535 bytes.
    std::string padding(65400, 'x');
    testsupport::ViewPage& page = OldPage("<P><IMG SRC=pic.gif>" + padding);
    Doc* doc = page.doc();
    std::string before = documenttest::PageText(doc);
    SaveRewriteContext context{};
    context.flags = SAVE_COPY_NONE | SAVE_REWRITE_FULL_URLS;
    // The folder name alone has 1,600 characters, so pic.gif would become an address of 1,609.
    // Added to 65,400 bytes of padding that makes 67,009, well over the limit, while the paragraph
    // as opened still fits.
    context.base = "/" + std::string(1600, 'd') + "/page.htm";
    context.target = folder_ / "new/page.htm";
    context.names = FormNew(nullptr, nullptr, 0);
    ASSERT_TRUE(SaveWalkTags(doc, SaveRewriteTag, &context, nullptr));
    FormFree(context.names);
    // Compared inside EXPECT_TRUE, so a failure does not print two pages of 65,000 characters.
    EXPECT_TRUE(documenttest::PageText(doc) == before);
    EXPECT_FALSE(doc->flags2 & DOC2_SAVE_AS_REWRITES);
}

namespace {

// Fixture for the mail test, which needs the private network for its own SMTP server.
class SaveAsMail : public testsupport::PrivateNetworkTest {
protected:
    void SetUp() override {
        PrivateNetworkTest::SetUp();
        // The base class may skip the test where such a network cannot be had. Then harness_ stays
        // null; gtest still calls TearDown, where resetting a null pointer does nothing.
        if (IsSkipped()) return;
        ResRegisterAll();
        DocReset();
        harness_ = std::make_unique<testsupport::ViewHarness>();
    }
    void TearDown() override {
        CrudRunAll();
        harness_.reset();
        DocReset();
    }
    testsupport::NetworkPrefs prefs_;
    std::unique_ptr<testsupport::ViewHarness> harness_;
};

}  // namespace

// A mail address as the target sends a copy of the page. The BASE tag is in the mail only, so the
// text taken beforehand must still match the Doc afterwards.
TEST_F(SaveAsMail, SavingToAMailAddressSendsThePageWithItsHead) {
    testsupport::SmtpServer server;
    TempFolder folder;
    std::string path = folder.Write("page.htm", kPage);
    testsupport::ViewPage& page = harness_->Open(kPage, path.c_str());
    Doc* doc = page.doc();
    doc->flags = uint16_t((doc->flags & ~DOC_FAILED) | DOC_EDITABLE | DOC_MODIFIED);
    std::string before = documenttest::PageText(doc);
    ChooserState state = ChooserStateInit(CHOOSER_SAVE_PAGE);
    EXPECT_EQ(SaveAsChosen(page.view(), "mailto:ann@127.0.0.1", &state), 1);
    CrudRunAll();
    auto mails = server.WaitForMail(1);
    // Stops here when no mail came, because the checks below read mails[0].
    ASSERT_EQ(mails.size(), 1u) << server.Log();
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"ann"});
    // Sent as it stands, links unchanged, with a head that says where it lives.
    EXPECT_TRUE(Has(mails[0].content, "<BASE HREF=" + path + ">")) << mails[0].content;
    EXPECT_TRUE(Has(mails[0].content, "<IMG SRC=pic.gif ALT=\"A pic\" WIDTH=10>")) << mails[0].content;
    // Mailing is no save: the page stays where it was, as it was.
    EXPECT_EQ(doc->url, path);
    // Still modified, since the user's changes have not reached the page's file, and no longer
    // locked.
    EXPECT_EQ(doc->flags & (DOC_MODIFIED | DOC_LOCKED), DOC_MODIFIED);
    EXPECT_EQ(documenttest::PageText(doc), before);
    EXPECT_EQ(folder.Read("page.htm"), kPage);
    EXPECT_EQ(DocFindURL("mailto:ann@127.0.0.1", nullptr, nullptr), nullptr) << "the copy sent is gone";
    EXPECT_TRUE(harness_->app().boxes().boxes().empty());
}
