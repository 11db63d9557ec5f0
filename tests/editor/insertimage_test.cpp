/*
 * Checks how images get into a page: the advice on copying a file beside the page, the direct
 * insertion of an IMG or an image field, and the two dialogs that lead to the same result. A
 * temporary folder holds the page under site/ and pictures inside or outside it, so a test can
 * compare the tag written with the files left on disk. Answers to questions and file choosers are
 * queued before the call or click that raises them. One test uses a web server in place of the
 * folder for the page's copies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/test_driver.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/strings.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::PutCaret;
using edittest::PutSelection;
using edittest::UndoLines;
using testsupport::AnswerNextQuestion;
using testsupport::TempFolder;
using testsupport::ViewPage;

namespace {

const char kGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                    "\x00\x02\x02\x44\x01\x00;";
// The bytes include zeros, so the length comes from sizeof, less one for the closing zero. Built
// from the pointer alone, the string would end at the first zero, after 7 bytes.
std::string Gif() { return std::string(kGif, sizeof kGif - 1); }

class InsertImages : public ::testing::Test {
protected:
    // Tasks still waiting are run here, in the destructor's body, because the members are
    // destroyed after it: first the folder, then the harness, then the resources.
    ~InsertImages() override { RunTasks(); }
    // The address matters as much as the HTML: relative image names and the place for copies are
    // judged by it.
    ViewPage& Open(const std::string& html, const std::string& url) {
        ViewPage& page = harness.Open(html, url.c_str());
        page.doc()->flags |= DOC_EDITABLE;
        page.Layout();
        ViewRepaint(page.view());
        edittest::GiveEditMenu(page.frame());
        harness.app().run_pending();
        return page;
    }
    // Writes the page to disk as well as opening it, so that the folder site/ exists to receive
    // copies.
    ViewPage& OpenLocal(const std::string& html) {
        folder.Write("site/page.html", html);
        return Open(html, folder / "site/page.html");
    }
    // Gives the texts of the error boxes raised so far in the test, so an empty result means that
    // nothing was refused with an error.
    std::vector<std::string> Errors() { return harness.app().boxes().texts(KIT_BOX_ERROR); }

    edittest::Resources resources;
    testsupport::ViewHarness harness;
    TempFolder folder;
};

// One row for ImageImportAdvice: the image, the kind of page it goes into and the two results
// expected.
struct AdviceCase {
    const char* name;
    const char* source;  // "@" stands for the temporary folder
    bool remotePage;
    // Gives the page a siteboxUrl that names the page's own folder.
    bool inSitebox;
    // The value returned: 1 advises a copy beside the page, 0 advises none.
    int advice;
    // The value written through the pointer: 1 leaves the copy to the user, 0 means the advice is
    // no choice.
    int mayChoose;
};

// The same image gives different results by page. "@/other/pic.gif" is advised for copying in its
// three rows, yet the user may decline only on the local page outside a Sitebox. The missing
// "sub/pic.gif" gives 0 and 1 on that page, 1 and 0 on a local Sitebox page, and 1 and 1 on a
// remote one.
const AdviceCase ADVICE[] = {
    {"a bare name that is missing", "pic.gif", false, false, 0, 0},
    {"missing, local Sitebox page", "sub/pic.gif", false, true, 1, 0},
    {"missing, local page", "sub/pic.gif", false, false, 0, 1},
    {"missing, remote Sitebox page", "sub/pic.gif", true, true, 1, 1},
    {"a file of the page's folder", "@/site/here.gif", false, false, 0, 0},
    {"another folder, remote page", "@/other/pic.gif", true, false, 1, 0},
    {"another folder, local Sitebox page", "@/other/pic.gif", false, true, 1, 0},
    {"a URL", "http://elsewhere.test/pic.gif", false, false, 0, 1},
    {"another folder, local page", "@/other/pic.gif", false, false, 1, 1},
};

}  // namespace

TEST_F(InsertImages, ImportAdviceFollowsWhereTheImageAndThePageAre) {
    folder.Write("site/here.gif", Gif());
    folder.Write("other/pic.gif", Gif());
    for (const AdviceCase& c : ADVICE) {
        SCOPED_TRACE(c.name);
        // The HTML is handed over with the address, so the remote page is not fetched; its URL
        // serves to make it count as remote.
        ViewPage& page = c.remotePage ? Open("<P>x", "http://127.0.0.1:9/site/page.html")
                                      : Open("<P>x", folder / "site/page.html");
        // A copy is stored because the local path comes from a temporary string that is gone at
        // the end of this statement.
        if (c.inSitebox) page.doc()->siteboxUrl = StrDup(c.remotePage ? "http://127.0.0.1:9/site/" : (folder / "site/").c_str());
        std::string source = c.source;
        // Swaps the leading @ for the folder's path, so "@/other/pic.gif" becomes that path
        // followed by "/other/pic.gif". Other sources stay as written.
        if (source[0] == '@') source = folder.path() + source.substr(1);
        // Starts at -1, which no row expects, so a call that leaves the value unwritten fails the
        // check.
        int choose = -1;
        EXPECT_EQ(ImageImportAdvice(page.view(), source.c_str(), &choose), c.advice);
        EXPECT_EQ(choose, c.mayChoose);
    }
    int choose = -1;
    // Without a view the advice is 0, and the choice is still written rather than left at -1.
    EXPECT_EQ(ImageImportAdvice(nullptr, "pic.gif", &choose), 0);
    EXPECT_EQ(choose, 0);
}

TEST_F(InsertImages, AMissingImageAsksAndInsertWritesTheTagAnyway) {
    ViewPage& page = OpenLocal("<P>ab");
    PutCaret(page, 0, 1);
    // The question comes up inside InsertImageTag, so its answer has to be queued first.
    AnswerNextQuestion(harness.app(), "Cancel");
    // The second argument picks the tag: 1 writes an IMG, 0 an image field that takes its name
    // from the fourth. The sixth is the alignment, the seventh asks for a copy and the last is the
    // ALT text. A cancelled question returns 0.
    EXPECT_EQ(InsertImageTag(page.view(), 1, "gone.gif", nullptr, 0, "", 0, nullptr), 0);
    EXPECT_EQ(Body(page.doc()), "<P>ab\n");
    AnswerNextQuestion(harness.app(), "Insert");
    EXPECT_EQ(InsertImageTag(page.view(), 1, "gone.gif", nullptr, 0, "Middle", 0, "a b"), 1);
    // The ALT text is quoted because of its blank; the plain name and alignment go unquoted.
    EXPECT_EQ(Body(page.doc()), "<P>a<IMG ALIGN=Middle SRC=gone.gif ALT=\"a b\">b\n");
    // One step after two calls: the cancelled one left nothing to undo.
    EXPECT_EQ(UndoLines(page.doc()->undo).size(), 1u);
}

// The copy lands beside the page under the image's own name; a file of
// that name holding other bytes stays, and the copy takes a number.
TEST_F(InsertImages, AnImageFromAnotherFolderIsCopiedBesideThePageNeverOverAnotherFile) {
    const std::string source = folder.Write("other/pic.gif", Gif());
    ViewPage& page = OpenLocal("<P>ab");
    PutCaret(page, 0, 1);
    ASSERT_EQ(InsertImageTag(page.view(), 1, source.c_str(), nullptr, 0, "", 1, nullptr), 1);
    EXPECT_EQ(folder.Read("site/pic.gif"), Gif());
    // The tag names the copy relative to the page and not the source's full path.
    EXPECT_EQ(Body(page.doc()), "<P>a<IMG SRC=pic.gif>b\n");

    // The same bytes there already: taken as they stand.
    PutCaret(page, 0, 0);
    ASSERT_EQ(InsertImageTag(page.view(), 1, source.c_str(), nullptr, 0, "", 1, nullptr), 1);
    // A numbered copy must not appear while the bytes match; otherwise each further use of one
    // picture would add a file.
    EXPECT_EQ(folder.Read("site/pic1.gif"), "");

    // Puts other bytes under the wanted name, so the next copy has to become pic1.gif, with the
    // number before the extension.
    folder.Write("site/pic.gif", "mine");
    PutCaret(page, 0, 0);
    ASSERT_EQ(InsertImageTag(page.view(), 1, source.c_str(), nullptr, 0, "", 1, nullptr), 1);
    EXPECT_EQ(folder.Read("site/pic.gif"), "mine");
    EXPECT_EQ(folder.Read("site/pic1.gif"), Gif());
    // The later two went in at offset 0, so they stand newest first: pic1.gif, pic.gif, then the a
    // and the first image.
    EXPECT_EQ(Body(page.doc()), "<P><IMG SRC=pic1.gif><IMG SRC=pic.gif>a<IMG SRC=pic.gif>b\n");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(InsertImages, ASourceWithoutAPlainLastNameIsRefused) {
    // The folder exists, so the refusals below come from the missing file name and not from a
    // missing place.
    folder.MakeDir("other");
    ViewPage& page = OpenLocal("<P>ab");
    PutCaret(page, 0, 1);
    // One source ends in ".." and one in a slash; neither leaves a name to give the copy. Both
    // calls fail, raise an error box and leave the page as it was.
    for (const std::string& source : {folder / "other/..", folder / "other/"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(InsertImageTag(page.view(), 1, source.c_str(), nullptr, 0, "", 1, nullptr), 0);
    }
    EXPECT_EQ(Body(page.doc()), "<P>ab\n");
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(InsertImages, AnImageFieldOfATakenNameIsRefused) {
    folder.Write("site/b.gif", Gif());
    ViewPage& page = OpenLocal("<FORM><P>x<INPUT TYPE=image NAME=go SRC=b.gif>y</FORM>");
    int para = edittest::ParaWith(page, "y");
    // Stands after the y but still inside the form, where the name "go" is already taken.
    PutCaret(page, para, edittest::OffsetIn(page, "y") + 1);
    EXPECT_EQ(InsertImageTag(page.view(), 0, "b.gif", "go", 0, "", 0, nullptr), 0);
    EXPECT_EQ(Errors().size(), 1u);
    // Same picture and same caret with a free name, which shows that the name alone caused the
    // refusal.
    EXPECT_EQ(InsertImageTag(page.view(), 0, "b.gif", "stop", 0, "Top", 0, nullptr), 1);
    EXPECT_NE(Body(page.doc()).find("<INPUT ALIGN=Top TYPE=image NAME=stop SRC=b.gif>"), std::string::npos)
        << Body(page.doc());
}

TEST_F(InsertImages, TheImageDialogShowsTheSelectedImagesAlignmentAndBareSource) {
    folder.Write("site/b.gif", Gif());
    ViewPage& page = OpenLocal("<P>a<IMG ALIGN=absmiddle SRC=b.gif>z");
    // Offset 1 follows the a and the end is where z starts, so the selection holds just the image.
    PutSelection(page, 0, 1, 0, edittest::OffsetIn(page, "z"));
    EditUpdateForSel(page.view());
    WINDOW dlg = InsertImageDlgOpen(page.frame());
    harness.app().run_pending();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(dlg, IMAGE_DLG_LOCATION)), "b.gif");
    // The page says absmiddle, and the dialog shows it as Middle.
    EXPECT_TRUE(xvt_ctl_is_checked(xvt_win_get_ctl(dlg, IMAGE_DLG_MIDDLE)));
    EXPECT_FALSE(xvt_ctl_is_checked(xvt_win_get_ctl(dlg, IMAGE_DLG_BOTTOM)));
    // A file of the page's folder is not copied, and that is no choice.
    EXPECT_FALSE(xvt_ctl_is_checked(xvt_win_get_ctl(dlg, IMAGE_DLG_IMPORT)));
    EXPECT_FALSE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, IMAGE_DLG_IMPORT)));
    EXPECT_EQ(InsertImageDlgOpen(page.frame()), dlg);

    // OK puts the image with its alignment in place of the selected one.
    kittest::click(xvt_win_get_ctl(dlg, IMAGE_DLG_TOP));
    kittest::click(xvt_win_get_ctl(dlg, IMAGE_DLG_OK));
    harness.app().run_pending();
    // The alignment chosen replaces the old one in the new tag, so absmiddle is gone and the image
    // is not doubled.
    EXPECT_EQ(Body(page.doc()), "<P>a<IMG ALIGN=Top SRC=b.gif>z\n");
    EXPECT_EQ(page.view()->tools->imageDialog, NULL_WIN);
}

// The field dialog opens on its own (the field palettes open it); OK waits
// for both the location and the form tag.
TEST_F(InsertImages, TheImageFieldDialogNeedsALocationAndAFormTag) {
    folder.Write("site/b.gif", Gif());
    ViewPage& page = OpenLocal("<FORM><P>xy</FORM>");
    PutCaret(page, edittest::ParaWith(page, "xy"), edittest::OffsetIn(page, "y"));
    WINDOW dlg = InsertInputImageDlgOpen(page.frame());
    harness.app().run_pending();
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_OK)));
    kittest::type_text(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_LOCATION), "b.gif");
    harness.app().run_pending();
    // A location alone is not enough; OK comes on once the name is typed too.
    EXPECT_FALSE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_OK)));
    kittest::type_text(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_NAME), "go");
    harness.app().run_pending();
    ASSERT_TRUE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_OK)));
    kittest::click(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_OK));
    harness.app().run_pending();
    // With the alignment left untouched, no ALIGN is written.
    EXPECT_NE(Body(page.doc()).find("x<INPUT TYPE=image NAME=go SRC=b.gif>y"), std::string::npos) << Body(page.doc());
    EXPECT_EQ(page.view()->tools->imageFieldDialog, NULL_WIN);
}

// A page of a server takes a copy of its image beside it, read from the
// server (or from a local file) and stored there by PUT.
TEST_F(InsertImages, AnImageIsCopiedBesideAPageOfAServer) {
    testsupport::NetworkPrefs prefs;
    testsupport::NginxServer server;
    server.Put("art/pic.gif", Gif());
    const std::string local = folder.Write("mine/own.gif", Gif());
    ViewPage& page = Open("<P>ab", server.Url("/site/page.html"));
    PutCaret(page, 0, 1);
    ASSERT_EQ(InsertImageTag(page.view(), 1, server.Url("/art/pic.gif").c_str(), nullptr, 0, "", 1, nullptr), 1)
        << server.Log();
    EXPECT_EQ(server.Read("site/pic.gif"), Gif());
    // The log is asked for once it holds 3 requests, as the server may write it later than the
    // call returns.
    std::vector<std::string> requests = server.RequestsOnceLogged(3);
    auto get = std::find(requests.begin(), requests.end(), "GET /art/pic.gif");
    auto put = std::find(requests.begin(), requests.end(), "PUT /site/pic.gif");
    // Both must be found before their positions are compared. The picture has to be read before it
    // can be stored, so the GET comes first.
    EXPECT_TRUE(get != requests.end() && put != requests.end() && get < put);

    // A local image must be copied to reach a page of a server: no choice.
    int choose = -1;
    EXPECT_EQ(ImageImportAdvice(page.view(), local.c_str(), &choose), 1);
    EXPECT_EQ(choose, 0);
    ASSERT_EQ(InsertImageTag(page.view(), 1, local.c_str(), nullptr, 0, "", 1, nullptr), 1);
    EXPECT_EQ(server.Read("site/own.gif"), Gif());
    // The caret was not placed again after the first image, so own.gif follows pic.gif.
    EXPECT_EQ(Body(page.doc()), "<P>a<IMG SRC=pic.gif><IMG SRC=own.gif>b\n");
    EXPECT_TRUE(Errors().empty());
}

// Browse writes the chosen file into the location and advises its copy
// again: from another folder into a page outside any Sitebox, copied, and
// the user may say otherwise.
TEST_F(InsertImages, BrowseFillsTheLocationAndAdvisesTheCopy) {
    const std::string picture = folder.Write("other/pic.gif", Gif());
    ViewPage& page = OpenLocal("<P>ab");
    PutCaret(page, 0, 1);
    WINDOW dlg = InsertImageDlgOpen(page.frame());
    harness.app().run_pending();
    ASSERT_TRUE(dlg);
    // The chooser's answer is scripted before Browse is clicked, which opens it.
    harness.app().script().file_open(FL_OK, picture);
    kittest::click(xvt_win_get_ctl(dlg, IMAGE_DLG_BROWSE));
    harness.app().run_pending();
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(dlg, IMAGE_DLG_LOCATION)), picture);
    EXPECT_TRUE(xvt_ctl_is_checked(xvt_win_get_ctl(dlg, IMAGE_DLG_IMPORT)));
    EXPECT_TRUE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, IMAGE_DLG_IMPORT)));
    EXPECT_TRUE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, IMAGE_DLG_OK)));
    // The user's choice stands while the location is edited: here to
    // another picture of that folder, named with a query the page keeps.
    kittest::click(xvt_win_get_ctl(dlg, IMAGE_DLG_IMPORT));
    // Typing adds to the end of the field, so the location becomes the chosen path followed by
    // "?v=2".
    kittest::type_text(xvt_win_get_ctl(dlg, IMAGE_DLG_LOCATION), "?v=2");
    harness.app().run_pending();
    EXPECT_FALSE(xvt_ctl_is_checked(xvt_win_get_ctl(dlg, IMAGE_DLG_IMPORT)));
    kittest::click(xvt_win_get_ctl(dlg, IMAGE_DLG_OK));
    harness.app().run_pending();
    // With the copy declined, the tag keeps the full path and its query, and nothing is written
    // under site/.
    EXPECT_NE(Body(page.doc()).find("<IMG SRC=" + picture + "?v=2>"), std::string::npos) << Body(page.doc());
    EXPECT_EQ(folder.Read("site/pic.gif"), "");
}

// On a selected image field the dialog shows its form tag and location,
// and OK with a new form tag puts a field of that name in its place.
TEST_F(InsertImages, TheImageFieldDialogEditsTheSelectedField) {
    folder.Write("site/b.gif", Gif());
    ViewPage& page = OpenLocal("<FORM><P>x<INPUT TYPE=image NAME=go SRC=b.gif ALIGN=top>y</FORM>");
    int para = edittest::ParaWith(page, "y");
    // From just after the x to the y, which covers the field and none of the text around it.
    PutSelection(page, para, edittest::OffsetIn(page, "x") + 1, para, edittest::OffsetIn(page, "y"));
    EditUpdateForSel(page.view());
    WINDOW dlg = InsertInputImageDlgOpen(page.frame());
    harness.app().run_pending();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_NAME)), "go");
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_LOCATION)), "b.gif");
    EXPECT_TRUE(xvt_ctl_is_checked(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_TOP)));
    EXPECT_TRUE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_OK)));
    // Adds to the name already shown, turning "go" into "go2".
    kittest::type_text(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_NAME), "2");
    kittest::click(xvt_win_get_ctl(dlg, IMAGE_FIELD_DLG_OK));
    harness.app().run_pending();
    // The old field is replaced, not joined by a second one, and its lower-case alignment comes
    // back as Top.
    EXPECT_NE(Body(page.doc()).find("x<INPUT ALIGN=Top TYPE=image NAME=go2 SRC=b.gif>y"), std::string::npos)
        << Body(page.doc());
}
