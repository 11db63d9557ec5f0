/*
 * Runs the program on two local pages and carries text between their windows through the
 * clipboard, by mouse, keys and menu as a user would. Text offsets are turned into window points
 * so that clicks land on chosen letters, and results are read both from the clipboard and from the
 * target page's HTML. The steps build on each other: the undo must restore the target before the
 * second paste.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

using shelltest::ProgramRun;

namespace {

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// The page window showing the local file, once it is loaded whole.
WINDOW WindowOf(const std::string& path) {
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    for (int i = 0; i < count; ++i) {
        PageView* view = PageWinViewOf(wins[i]);
        // The view, its document and the URL may each be missing while a page is loading, so they
        // are tested in that order. Being loaded is not enough: a locked page is passed over too.
        if (view && view->doc && view->doc->url && path == view->doc->url && (view->doc->flags & DOC_LOADED) &&
            !(view->doc->flags & DOC_LOCKED))
            return wins[i];
    }
    return NULL_WIN;
}

// Where the offset of the view's first paragraph is drawn, halfway down
// its line, in the drawing window.
PNT PointAt(PageView* view, int32_t offset) {
    TextPos at{};
    at.vpara = ViewFirstLeaf(view->root);
    at.offset = offset;
    // Marks the paragraph and offset as the known half of the position; ViewPositionToGeometry
    // then fills in x, y and the line's ascent.
    at.flags = POS_PARA_VALID;
    ViewPositionToGeometry(view, &at);
    // Taking off the scroll origins turns page coordinates into window ones. The vertical part
    // comes first in a PNT.
    return PNT{short(at.y - view->yOrigin + at.lineAscent / 2), short(at.x - view->xOrigin)};
}

int32_t OffsetOf(PageView* view, const std::string& what) {
    // The element's text is read by its length, not up to a terminating zero.
    const Elem* e = ViewFirstLeaf(view->root)->elem;
    return int32_t(std::string(e->text, size_t(e->length)).find(what));
}

}  // namespace

// A bold word copied from one page window and pasted into another keeps its
// style; Edit > Undo takes it out; text another program put on the
// clipboard pastes as paragraphs.
TEST(PageClipboard, AUserCopiesABoldWordIntoAnotherPageAndPastesAnotherProgramsLines) {
    testsupport::TempFolder folder;
    const std::string from = folder.Write("from.html", "<HTML><BODY><P>plain <B>bold</B> words</P></BODY></HTML>");
    const std::string to = folder.Write("to.html", "<HTML><BODY><P>target</P></BODY></HTML>");
    ProgramRun run({from, to}, kPrefs);
    kittest::App& app = run.app();
    ASSERT_TRUE(run.TickUntil([&] { return WindowOf(from) && WindowOf(to); }));
    PageView* source = PageWinViewOf(WindowOf(from));
    PageView* target = PageWinViewOf(WindowOf(to));

    // One past the start puts the point inside the word and not on its edge.
    PNT word = PointAt(source, OffsetOf(source, "bold") + 1);
    kittest::mouse(source->viewWindow, E_MOUSE_DOWN, word);
    kittest::mouse(source->viewWindow, E_MOUSE_UP, word);
    kittest::mouse(source->viewWindow, E_MOUSE_DBL, word);
    kittest::mouse(source->viewWindow, E_MOUSE_UP, word);
    app.run_pending();
    ASSERT_FALSE(source->selection.start.flags & POS_COLLAPSED);
    kittest::focus(source->viewWindow);
    kittest::press_key(source->viewWindow, Qt::Key_C, Qt::ControlModifier);
    app.run_pending();
    EXPECT_EQ(kittest::clipboard_data("text/plain").substr(0, 4), "bold");

    PNT end = PointAt(target, OffsetOf(target, "target") + 6);
    kittest::mouse(target->viewWindow, E_MOUSE_DOWN, end);
    kittest::mouse(target->viewWindow, E_MOUSE_UP, end);
    app.run_pending();
    kittest::focus(target->viewWindow);
    kittest::press_key(target->viewWindow, Qt::Key_V, Qt::ControlModifier);
    app.run_pending();
    const std::string pasted = testsupport::PageBody(target->doc);
    EXPECT_NE(pasted.find("target<B>bold</B>"), std::string::npos) << pasted;

    // The menu command goes to the window that owns the shown menu, so that must be the target
    // before Undo is chosen.
    ASSERT_EQ(kittest::shown_menu_owner(), WindowOf(to));
    ASSERT_TRUE(kittest::choose(CMD_PAGE_UNDO));
    app.run_pending();
    EXPECT_EQ(testsupport::PageBody(target->doc), "<P>target\n");

    kittest::clipboard_set({{"text/plain", "one\ntwo"}});
    kittest::focus(target->viewWindow);
    kittest::press_key(target->viewWindow, Qt::Key_V, Qt::ControlModifier);
    app.run_pending();
    // The first line joins the paragraph at the caret, and the newline begins a new paragraph for
    // the second.
    EXPECT_EQ(testsupport::PageBody(target->doc), "<P>targetone\n<P>two\n");
    EXPECT_EQ(kittest::beeps(), 0);
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_NOTE).empty());
}
