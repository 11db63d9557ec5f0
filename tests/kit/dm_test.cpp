/*
 * Drives the standard dialogs through a kittest::App and checks what each call returns, what it
 * leaves in the caller's record and what the app logged. File, font and page setup answers are
 * queued on app.script() before the call that takes them, and are used up in the order queued.
 * Those dialogs then appear in shown(), while message boxes need no queued answer and are read
 * back from boxes(). Each test makes its own App and compares whole logs, so it relies on them
 * starting empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/support/tempfolder.h"

namespace {

std::string PathOf(const FILE_SPEC& spec) { return std::string(spec.dir.path) + "/" + spec.name; }

}  // namespace

TEST(KitStandardDialogs, KitBoxesAreLoggedAndAnsweredAndFatalEndsTheCall) {
    kittest::App app;
    xvt_dm_post_note("%s", "Saved.");
    xvt_dm_post_error("%s %d", "Error", 5);
    xvt_dm_post_warning("%s", "This font may not be portable");
    xvt_dm_post_message("%s", "Save Failed!");
    // The fatal box ends the call by throwing, so the test can carry on; its text must still be in
    // the log compared below, which means it is recorded before the throw.
    EXPECT_THROW(xvt_dm_post_fatal_exit("%s", "out of memory"), kittest::FatalExit);
    std::vector<std::pair<KitBoxKind, std::string>> got;
    for (const kittest::Box& b : app.boxes().boxes()) got.push_back({b.kind, b.text});
    EXPECT_EQ(got, (std::vector<std::pair<KitBoxKind, std::string>>{{KIT_BOX_NOTE, "Saved."},
                                                                    {KIT_BOX_ERROR, "Error 5"},
                                                                    {KIT_BOX_WARNING, "This font may not be portable"},
                                                                    {KIT_BOX_MESSAGE, "Save Failed!"},
                                                                    {KIT_BOX_FATAL, "out of memory"}}));
}

TEST(KitStandardDialogs, FileDialogsAnswerTheScriptedChoiceAndTestTheFile) {
    testsupport::TempFolder dir;
    std::string page = dir.Write("page.html", "<p>");
    std::string folder = dir.MakeDir("pics");
    // The 300-character last component makes the name too long for the file record: the scripted
    // FL_OK must come back as FL_BAD with the name left empty.
    std::string deep = dir.path() + "/" + std::string(300, 'n');
    kittest::App app;
    struct Case {
        const char* what;
        bool save;
        FL_STATUS scripted;
        std::string path;
        FL_STATUS want;
        std::string want_path;  // what the file record holds afterwards
    };
    // A scripted FL_OK is only the user's choice; opening then tests the path, so a folder gives
    // FL_IS_DIR and a missing file FL_NOT_READABLE, both with the path still filled in. Saving
    // accepts a path that does not exist yet.
    const Case cases[] = {
        {"a file", false, FL_OK, page, FL_OK, page},
        {"cancel", false, FL_CANCEL, "", FL_CANCEL, ""},
        {"failure", false, FL_BAD, "", FL_BAD, ""},
        {"a directory", false, FL_OK, folder, FL_IS_DIR, folder},
        {"a file that is not there", false, FL_OK, dir.Path("gone.gif"), FL_NOT_READABLE, dir.Path("gone.gif")},
        {"reported unreadable", false, FL_NOT_READABLE, page, FL_NOT_READABLE, page},
        {"a name too long", false, FL_OK, deep, FL_BAD, ""},
        {"a new file to save", true, FL_OK, dir.Path("new.html"), FL_OK, dir.Path("new.html")},
        {"save cancelled", true, FL_CANCEL, "", FL_CANCEL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A zeroed record for each case keeps the name of an earlier choice from hiding a failure
        // in the empty-name check.
        FILE_SPEC spec{};
        xvt_fsys_convert_str_to_dir(dir.path().c_str(), &spec.dir);
        std::strcpy(spec.type, "gif");
        if (c.save) app.script().file_save(c.scripted, c.path);
        else app.script().file_open(c.scripted, c.path);
        FL_STATUS got = c.save ? xvt_dm_post_file_save(&spec, "Save as file...") : xvt_dm_post_file_open(&spec, "Icon Location:");
        EXPECT_EQ(got, c.want);
        if (!c.want_path.empty()) EXPECT_EQ(PathOf(spec), c.want_path);
        else EXPECT_STREQ(spec.name, "");
        EXPECT_EQ(app.script().shown().back().text, c.save ? "Save as file..." : "Icon Location:");
        EXPECT_EQ(app.script().shown().back().kind, c.save ? kittest::MODAL_FILE_SAVE : kittest::MODAL_FILE_OPEN);
    }
    // Nine cases queue nine answers, and a leftover would mean a call returned without taking its
    // own.
    EXPECT_EQ(app.script().unused(), 0u);
}

TEST(KitStandardDialogs, FontDialogChangesFamilySizeBoldAndItalicOnly) {
    kittest::App app;
    FONT_OBJ font = xvt_font_create();
    xvt_font_set_family(font, "times");
    xvt_font_set_size(font, 12);
    xvt_font_set_style(font, FS_ITALIC | 0x8000);
    // Two answers are queued: the first call takes the cancel and must leave the font alone, the
    // second takes the new font.
    app.script().font_cancel().font("helvetica", 18, FS_BOLD | 0x10000);
    EXPECT_FALSE(xvt_dm_post_font_sel(font));
    char family[80];
    EXPECT_STREQ(xvt_font_get_family(font, family, sizeof family), "times");
    EXPECT_TRUE(xvt_dm_post_font_sel(font));
    EXPECT_STREQ(xvt_font_get_family(font, family, sizeof family), "helvetica");
    EXPECT_EQ(xvt_font_get_size(font), 18);
    // Italic gives way to the chosen bold, 0x8000 survives from the old style, and 0x10000 from
    // the answer is dropped.
    EXPECT_EQ(xvt_font_get_style(font), FS_BOLD | 0x8000);  // the program's own bits stay
    xvt_font_destroy(font);
    ASSERT_EQ(app.script().shown().size(), 2u);
    EXPECT_EQ(app.script().shown()[0].answer, "cancel");
    // The logged text is the family the dialog opened with, still "times" because the cancelled
    // call changed nothing.
    EXPECT_EQ(app.script().shown()[1].text, "times");
}

TEST(KitStandardDialogs, PageSetupIsAnsweredAndValidityCanBeForcedOff) {
    kittest::App app;
    PRINT_RCD* rec = xvt_print_create();
    EXPECT_TRUE(xvt_print_is_valid(rec));
    app.script().page_setup(true).page_setup(false);
    EXPECT_TRUE(xvt_dm_post_page_setup(rec));
    EXPECT_FALSE(xvt_dm_post_page_setup(rec));
    kittest::force_print_invalid(true);
    EXPECT_FALSE(xvt_print_is_valid(rec));
    // Turning the override off makes the same record valid again, so forcing does not alter the
    // record itself.
    kittest::force_print_invalid(false);
    EXPECT_TRUE(xvt_print_is_valid(rec));
    xvt_print_destroy(rec);
    std::vector<std::string> answers;
    for (const kittest::Shown& s : app.script().shown()) answers.push_back(s.answer);
    EXPECT_EQ(answers, (std::vector<std::string>{"ok", "cancel"}));
}
